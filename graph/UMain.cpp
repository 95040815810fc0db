/*
 * Builds the main window: a graph page with the picture, two rulers, a corner square and a term
 * input row, and a console page with a table of past lines. Every long task (term evaluation,
 * drawing, console lines, picture export) goes through RunOffGui, which runs it on a new thread
 * inside a nested event loop. While that loop runs, an application-wide event filter lets only Esc
 * and the abort button through. Navigation by drag, wheel, arrow keys or the popup menu builds a
 * new view and passes it to Navigate, which pushes the old view onto the history and redraws.
 * Resizes restart Timer1, and the graph is redrawn once the size has stayed unchanged for more
 * than 500 ms.
 */
#include "graph/UMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "console/UKonsole.h"
#include "dialogs/UEinstellungen.h"
#include "dialogs/UPointEdit.h"
#include "dialogs/uEqEdit.h"
#include "dialogs/uFuncEdit.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "platform/userdialog.h"

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Work abandoned by the user that has not ended yet. Owned by the user-interface
// thread; a finished thread is freed the next time the list is looked at.
std::vector<std::unique_ptr<QThread>>& AbandonedThreads() {
  // Created on first use and shared by RunOffGui, ReapAbandoned and WaitForBackgroundWork, all on
  // the user-interface thread.
  static std::vector<std::unique_ptr<QThread>> list;
  return list;
}

// Each worker counts itself out as the last thing it does. Reading the count
// after QThread::wait orders everything the worker did before what the waiting
// thread does next, in a way the race checker can follow (it cannot see into
// Qt's own wait): an abandoned console line may have read tables that are
// freed at program exit.
std::atomic<unsigned> WorkersEnded{0};
// The acq_rel increment is the last action of every worker thread started by RunOffGui, run after
// its work whether or not that work threw.
void WorkerEnds() { WorkersEnded.fetch_add(1, std::memory_order_acq_rel); }
// The loaded value is thrown away; only the acquire ordering against the worker's increment is
// wanted.
void WorkerJoined() { (void)WorkersEnded.load(std::memory_order_acquire); }

// Only threads that have already finished are removed; wait() on them returns at once, and each is
// then joined in the race checker's sense. Running threads stay in the list.
void ReapAbandoned() {
  auto& list = AbandonedThreads();
  std::erase_if(list, [](const std::unique_ptr<QThread>& t) {
    if (!t->isFinished()) return false;
    t->wait();
    WorkerJoined();
    return true;
  });
}

// A console that can be told to stop early gets the flag; otherwise an
// abandoned line runs to its end in the background.
template <class K>
void SetKonsoleCancel(K& konsole, const std::atomic<bool>* flag) {
  // Checked at compile time: when the console type has no SetCancelFlag the call disappears and
  // this does nothing.
  if constexpr (requires { konsole.SetCancelFlag(flag); }) konsole.SetCancelFlag(flag);
}

// The console line as the console page hands it over: cut before the first
// "@" and lower-cased (ASCII letters; other bytes unchanged).
std::string ConsoleLineOf(const std::string& text) {
  // Without an "@", find gives npos and substr keeps the whole text. "Diff(X;x) @ Ableitung"
  // becomes "diff(x;x) ", keeping the blank before the "@".
  std::string line = text.substr(0, text.find('@'));
  for (char& c : line)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return line;
}

// Typed numbers: decimal comma, blanks around allowed, finite only.
bool ReadTypedNumber(const std::string& text, double& value) {
  std::string t = text;
  // The cast to unsigned char keeps std::isspace away from negative char values.
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  t.erase(t.begin(), std::find_if(t.begin(), t.end(), notSpace));
  t.erase(std::find_if(t.rbegin(), t.rend(), notSpace).base(), t.end());
  double v = 0;
  // On failure `value` keeps whatever it held before.
  if (!TextToFloat(t, v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// NaN fails every comparison, so NaN, infinite bounds and empty or reversed ranges are all
// refused.
bool RangeIsValid(const tGlobalSet& s) {
  return std::isfinite(s.xmin) && std::isfinite(s.xmax) && std::isfinite(s.ymin) && std::isfinite(s.ymax) &&
         s.xmin < s.xmax && s.ymin < s.ymax;
}

// The input line while work runs: yellow with a text of its own; colour and
// `restored` come back however the work ends.
class tBusyInput {
 public:
  // The palette is copied before the colour change so the destructor can put the original back.
  tBusyInput(QComboBox* box, const QString& shown, const QString& restored)
      : box(box), palette(box->palette()), restored(restored) {
    QPalette busy = palette;
    busy.setColor(QPalette::Base, QColor(255, 255, 0));
    box->setPalette(busy);
    box->setEditText(shown);
  }
  // Runs on every way out of the enclosing scope, early returns included.
  ~tBusyInput() {
    box->setPalette(palette);
    box->setEditText(restored);
  }
  tBusyInput(const tBusyInput&) = delete;
  tBusyInput& operator=(const tBusyInput&) = delete;

 private:
  QComboBox* box;
  QPalette palette;
  QString restored;
};

// Saturates instead of wrapping: 70000 gives 65535, -5 gives 0.
uint16_t ToU16(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }

// Command templates of the console page: command text, " @", what it does.
const char* const KonsoleTemplates[] = {
    "diff(x^3*sin(x);x) @ Ableitung nach x",
    "diff(x^5;x;3) @ dritte Ableitung nach x",
    "entw((x+1)^3) @ Term ausmultiplizieren",
    "loese(x^2-4=0;x) @ Gleichung nach x lösen",
    "taylor(sin(x);x;0;5) @ Taylorpolynom (Term; Variable; Stelle; Grad)",
    "numint(x^2;0;1;1000) @ numerisches Integral (Term; von; bis; Schritte)",
    "ggt(12;18) @ größter gemeinsamer Teiler",
    "kgv(12;18) @ kleinstes gemeinsames Vielfaches",
    "div(17;5) @ ganzzahlige Division",
    "mod(17;5) @ Rest der Division",
    "fakultaet(20) @ Fakultät",
    "nueberk(49;6) @ Binomialkoeffizient n über k",
    "potenzmodulo(2;100;7) @ Potenz modulo m",
    "istprim(97) @ Primzahltest",
    "millerrabinprim(97;2) @ eine Miller-Rabin-Runde (Zahl; Basis)",
    "primdanach(100) @ nächste Primzahl",
    "primdavor(100) @ vorige Primzahl",
    "primzahlliste(1;50) @ Primzahlen von a bis b",
    "primfaktorzerlegung(360) @ Primfaktorzerlegung",
    "basiswechsel(10;2;255) @ Zahl von Basis a in Basis b umrechnen",
    "zufallszahl(100) @ Zufallszahl kleiner n",
    "dezimalbruch(10) @ Ausgabe mit 10 Stellen (0 = exakt)",
};

}  // namespace

// One deadline is shared by all abandoned threads, so each wait gets only the time left and a
// deadline already passed gives a zero wait. True only when every abandoned thread has finished
// and been reaped.
bool WaitForBackgroundWork(int ms) {
  int64_t end = MilliClock() + ms;
  for (auto& t : AbandonedThreads()) {
    int64_t left = std::max<int64_t>(0, end - MilliClock());
    t->wait(QDeadlineTimer(left));
  }
  ReapAbandoned();
  return AbandonedThreads().empty();
}

// ---------------------------------------------------------------------------
// tImageView
// ---------------------------------------------------------------------------
tImageView::tImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// Any format other than RGB888 is left to Qt's own conversion to RGB32.
void tImageView::SetPicture(const QImage& image) {
  if (image.format() != QImage::Format_RGB888) {
    Picture = image.convertToFormat(QImage::Format_RGB32);
  } else {
    // By hand: Qt converts large pictures on its thread pool, which the race
    // checker cannot follow.
    Picture = QImage(image.size(), QImage::Format_RGB32);
    // Each row is fetched with its own scan-line pointer because rows may be padded. RGB888 stores
    // three bytes per pixel in red, green, blue order, so src steps by 3.
    for (int y = 0; y < image.height(); ++y) {
      const uchar* src = image.constScanLine(y);
      auto* dst = reinterpret_cast<QRgb*>(Picture.scanLine(y));
      for (int x = 0; x < image.width(); ++x, src += 3) dst[x] = qRgb(src[0], src[1], src[2]);
    }
  }
  update();
}

// The widget is marked as painting every pixel itself (WA_OpaquePaintEvent), so the area outside
// the picture is filled here rather than left with stale contents.
void tImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!Picture.isNull()) p.drawImage(0, 0, Picture);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------
TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
  // FormCreate fills and focuses CB_Mainfunc, so the controls must exist before it runs.
  setObjectName("FMain");
  BuildControls();
  BuildMenus();
  FormCreate();
}

// Threads still running stay in the static list; only finished ones are freed here.
TFMain::~TFMain() {
  // A drawing or console line still running belongs to its thread now; its
  // result is never read.
  ReapAbandoned();
}

// Positions are set later: TS_graphResize, TS_KonsoleResize and LayoutMainPage run from the Resize
// events seen by eventFilter and from resizeEvent.
void TFMain::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  setMinimumSize(540, 400);

  PC_Main = new QTabWidget(central);
  PC_Main->setObjectName("PC_Main");
  TS_graph = new QWidget;
  TS_graph->setObjectName("TS_graph");
  TS_Konsole = new QWidget;
  TS_Konsole->setObjectName("TS_Konsole");
  PC_Main->addTab(TS_graph, "Graph");
  PC_Main->addTab(TS_Konsole, "Konsole");
  connect(PC_Main, &QTabWidget::currentChanged, this, &TFMain::PC_MainChange);

  Im_MainGraph = new tImageView(TS_graph);
  Im_MainGraph->setObjectName("Im_MainGraph");
  Im_MainGraph->setMouseTracking(true);
  Im_MainGraph->setFocusPolicy(Qt::StrongFocus);
  // A right click is handled in GraphMouseDown, which opens PM_ImgMain itself.
  Im_MainGraph->setContextMenuPolicy(Qt::PreventContextMenu);
  // Mouse, wheel and key events of the picture go to the Graph* handlers through eventFilter. The
  // strong focus lets the arrow keys reach it.
  Im_MainGraph->installEventFilter(this);
  Im_ruler_hor = new tImageView(TS_graph);
  Im_ruler_hor->setObjectName("Im_ruler_hor");
  Im_ruler_ver = new tImageView(TS_graph);
  Im_ruler_ver->setObjectName("Im_ruler_ver");
  Im_ScaleIco = new tImageView(TS_graph);
  Im_ScaleIco->setObjectName("Im_ScaleIco");

  Label3 = new QLabel("f(x)=", TS_graph);
  Label3->setObjectName("Label3");
  CB_Mainfunc = new QComboBox(TS_graph);
  CB_Mainfunc->setObjectName("CB_Mainfunc");
  CB_Mainfunc->setEditable(true);
  CB_Mainfunc->setInsertPolicy(QComboBox::NoInsert);
  CB_Mainfunc->setMaxVisibleItems(20);
  // Inline completion would turn a typed "sin(" into a recent "sin(x)".
  CB_Mainfunc->setCompleter(nullptr);
  CB_Mainfunc->setEditText("sin(x)");
  // Keys reach the combo box, which hands them to its line edit directly.
  CB_Mainfunc->installEventFilter(this);
  CB_Mainfunc->lineEdit()->installEventFilter(this);
  // Choosing an entry from the drop-down list draws it at once.
  connect(CB_Mainfunc, qOverload<int>(&QComboBox::activated), this, &TFMain::CB_MainfuncSelect);
  Button1 = new QPushButton("Zeichnen", TS_graph);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, &TFMain::Button1Click);
  SB_PEdit = new QToolButton(TS_graph);
  SB_PEdit->setObjectName("SB_PEdit");
  SB_PEdit->setText("...");
  SB_PEdit->setToolTip("Punktewolken-Editor öffnen");
  connect(SB_PEdit, &QToolButton::clicked, this, &TFMain::SB_PEditClick);
  // The page's Resize events reach eventFilter, which lays out the input row.
  TS_graph->installEventFilter(this);

  // Starts with one empty row. ExecuteConsoleLine fills the last row and appends a new empty one,
  // so a blank row always stays at the bottom.
  SG_Konsole = new QTableWidget(1, 3, TS_Konsole);
  SG_Konsole->setObjectName("SG_Konsole");
  SG_Konsole->setHorizontalHeaderLabels({"Nr.", "Eingaben", "Ausgaben"});
  SG_Konsole->verticalHeader()->setVisible(false);
  SG_Konsole->setAlternatingRowColors(true);
  SG_Konsole->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG_Konsole->setSelectionBehavior(QAbstractItemView::SelectRows);
  SG_Konsole->setSelectionMode(QAbstractItemView::SingleSelection);
  SG_Konsole->setWordWrap(false);
  // The double-click handler takes no arguments, so the column of the last pressed cell is kept
  // here for SG_KonsoleDblClick.
  connect(SG_Konsole, &QTableWidget::cellPressed, this, [this](int, int col) { KonsoleClickedColumn = col; });
  connect(SG_Konsole, &QTableWidget::cellDoubleClicked, this, [this] { SG_KonsoleDblClick(); });
  CB_Konsole = new QComboBox(TS_Konsole);
  CB_Konsole->setObjectName("CB_Konsole");
  CB_Konsole->setEditable(true);
  CB_Konsole->setInsertPolicy(QComboBox::NoInsert);
  CB_Konsole->setCompleter(nullptr);
  // The text from " @" on is only a description; ConsoleLineOf cuts it off before the line runs.
  for (const char* t : KonsoleTemplates) CB_Konsole->addItem(QString::fromUtf8(t));
  // PC_MainChange selects this text when the page opens, so typing replaces it.
  CB_Konsole->setEditText("Bitte Befehl eingeben");
  CB_Konsole->installEventFilter(this);
  CB_Konsole->lineEdit()->installEventFilter(this);
  SpeedButton1 = new QPushButton("Eingabe ausführen", TS_Konsole);
  SpeedButton1->setObjectName("SpeedButton1");
  connect(SpeedButton1, &QPushButton::clicked, this, &TFMain::ExecuteConsoleLine);
  SpeedButton2 = new QPushButton("Inhalte löschen", TS_Konsole);
  SpeedButton2->setObjectName("SpeedButton2");
  connect(SpeedButton2, &QPushButton::clicked, this, &TFMain::SpeedButton2Click);
  TS_Konsole->installEventFilter(this);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // The timer only polls. Timer1Timer draws once more than 500 ms have passed since ResizeStamp,
  // so a resize in steps causes a single redraw.
  Timer1->setInterval(60);
  connect(Timer1, &QTimer::timeout, this, &TFMain::Timer1Timer);

  // Shown while work runs longer than a moment.
  BusyPanel = new QWidget(central);
  BusyPanel->setObjectName("BusyPanel");
  BusyPanel->setAutoFillBackground(true);
  BusyLabel = new QLabel(BusyPanel);
  BusyAbort = new QPushButton("Abbrechen", BusyPanel);
  BusyAbort->setObjectName("BusyAbort");
  connect(BusyAbort, &QPushButton::clicked, this, &TFMain::AbandonWork);
  BusyPanel->hide();
  BusyShowTimer = new QTimer(this);
  BusyShowTimer->setSingleShot(true);
  // Started with 300 ms by RunOffGui. When the work ends sooner, Busy is already false and the
  // panel never appears. The panel is as tall as its taller control plus 8 and sits 8 pixels from
  // the right and 30 from the top. With a label 100 wide and a button 80 wide it is 200 wide.
  connect(BusyShowTimer, &QTimer::timeout, this, [this] {
    if (!Busy) return;
    BusyLabel->adjustSize();
    BusyAbort->adjustSize();
    int h = std::max(BusyLabel->height(), BusyAbort->height()) + 8;
    BusyLabel->move(6, (h - BusyLabel->height()) / 2);
    BusyAbort->move(BusyLabel->width() + 14, (h - BusyAbort->height()) / 2);
    int w = BusyLabel->width() + BusyAbort->width() + 20;
    BusyPanel->setGeometry(centralWidget()->width() - w - 8, 30, w, h);
    BusyPanel->show();
    BusyPanel->raise();
  });
}

void TFMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  // Both helpers return what they create; sub also names the submenu's own action.
  auto add = [](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  auto sub = [](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
  };

  QMenu* file = bar->addMenu("Datei");
  file->setObjectName("MM_File");
  QMenu* exportMenu = sub(file, "MM_File_export", "Abbildung exportieren");
  // The numbers 0, 1 and 2 index Filters and Extensions in ExportPicture and are cast to
  // tPictureFormat there.
  connect(add(exportMenu, "MM_File_Bmp", "als Bitmap"), &QAction::triggered, this, [this] { ExportPicture(0); });
  connect(add(exportMenu, "MM_File_Jgeg", "als Jpeg"), &QAction::triggered, this, [this] { ExportPicture(1); });
  connect(add(exportMenu, "MM_File_png", "als PNG"), &QAction::triggered, this, [this] { ExportPicture(2); });
  connect(add(file, "MM_Vtr_Close", "Programm beenden"), &QAction::triggered, this, &QWidget::close);

  QMenu* modules = bar->addMenu("Module");
  modules->setObjectName("MM_Module");
  connect(add(modules, "MM_Module_FuncEdit", "Funktionseditor"), &QAction::triggered, this,
          &TFMain::MM_Module_FuncEditClick);
  connect(add(modules, "MM_Module_EqEdit", "Gleichungseditor"), &QAction::triggered, this,
          &TFMain::MM_Module_EqEditClick);

  QMenu* options = bar->addMenu("Optionen");
  options->setObjectName("MM_Optionen");
  connect(add(options, "MM_Einstellungen", "Einstellungen"), &QAction::triggered, this,
          &TFMain::MM_EinstellungenClick);
  QMenu* source = sub(options, "MM_opt_FuncSource", "Funktionsquelle");
  MM_opt_Source_Main = add(source, "MM_opt_Source_Main", "Haupteingabefeld");
  MM_opt_Source_List = add(source, "MM_opt_Source_List", "Funktionsliste");
  QMenu* navigator = sub(options, "MM_Opt_Navigator", "Navigator");
  MM_opt_navi_move = add(navigator, "MM_opt_navi_move", "Verschiebe-Modus");
  MM_opt_navi_zoom = add(navigator, "MM_opt_navi_zoom", "Zoom-Modus");

  QMenu* info = bar->addMenu("Info");
  info->setObjectName("MM_Info");
  connect(add(info, "MM_Info_about", "über Veltrana"), &QAction::triggered, this, &TFMain::MM_Info_aboutClick);

  PM_ImgMain = new QMenu(this);
  PM_ImgMain->setObjectName("PM_ImgMain");
  PM_undo = add(PM_ImgMain, "PM_undo", "Settings zurück");
  PM_Navi = add(PM_ImgMain, "PM_Navi", "Zoom-Faktor");
  PM_refresh = add(PM_ImgMain, "PM_refresh", "aktualisieren");
  QMenu* pmNavigator = sub(PM_ImgMain, "PM_Navigator", "Navigator");
  PM_MoveMode = add(pmNavigator, "PM_MoveMode", "Verschiebe-Modus");
  PM_ZoomMode = add(pmNavigator, "PM_ZoomMode", "Zoom-Modus");
  connect(PM_undo, &QAction::triggered, this, &TFMain::Undo);
  connect(PM_Navi, &QAction::triggered, this, &TFMain::PM_NaviClick);
  connect(PM_refresh, &QAction::triggered, this, &TFMain::DrawGraph);

  // The navigator mode appears twice, in the menu bar and in the popup, and SetMoveMode keeps both
  // pairs in step.
  for (QAction* a : {MM_opt_Source_Main, MM_opt_Source_List, MM_opt_navi_move, MM_opt_navi_zoom, PM_MoveMode,
                     PM_ZoomMode})
    a->setCheckable(true);
  MM_opt_Source_Main->setChecked(true);
  // Matches the MoveMode = true set in FormCreate.
  MM_opt_navi_move->setChecked(true);
  PM_MoveMode->setChecked(true);
  // Clicking a checked item leaves it checked: the handlers set the state.
  connect(MM_opt_Source_Main, &QAction::triggered, this, &TFMain::MM_opt_Source_MainClick);
  connect(MM_opt_Source_List, &QAction::triggered, this, &TFMain::MM_opt_Source_ListClick);
  // Each mode has one action in the menu bar and one in the popup, and both set the same state.
  for (QAction* a : {MM_opt_navi_move, PM_MoveMode})
    connect(a, &QAction::triggered, this, [this] { SetMoveMode(true); });
  for (QAction* a : {MM_opt_navi_zoom, PM_ZoomMode})
    connect(a, &QAction::triggered, this, [this] { SetMoveMode(false); });
}

void TFMain::FormCreate() {
  // Timer1Timer's 500 ms wait counts from here until the first resize.
  ResizeStamp = MilliClock();
  // Numbers shown by Qt widgets use the decimal comma, like the term language.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Held by shared pointers because worker lambdas copy them. An abandoned task keeps its object
  // alive while the window moves on to a new one.
  DrawObj = std::make_shared<tDrawClass>();
  Konsole = std::make_shared<tKonsole>();
  MoveMode = true;
  Dragging = false;

  Settings.LoadFromFile(CurrentSet, DefaultsFileName);
  std::vector<std::string> terms;
  // RefillRecentTerms reads the list back from Settings; here only whether it is non-empty
  // matters.
  if (Settings.LoadRecentTerms(terms, RecentTermsFileName) && !terms.empty()) {
    RefillRecentTerms();
  }
  // With an unusable stored view, a default-constructed set becomes the view that KeepValidRange
  // falls back to.
  LastValidView = RangeIsValid(CurrentSet) ? CurrentSet : tGlobalSet();
  // Both function sources start from the same view.
  ListSourceSet = MainSourceSet = CurrentSet;

  // At least the minimum size set in BuildControls. The window is then centred in the primary
  // screen's free area; without a screen it stays where Qt puts it.
  resize(std::max<int>(CurrentSet.MainWidth, 540), std::max<int>(CurrentSet.MainHeight, 400));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = screen->availableGeometry();
    move(r.center() - QPoint(width() / 2, height() / 2));
  }
  if (CurrentSet.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
  setWindowTitle(ProductCaption);
  CB_Mainfunc->setFocus();
}

void TFMain::FormClose() {
  // Each save reports its own failure ("!Fehler!") and the other still runs.
  Settings.SaveToFile(MainSourceSet, DefaultsFileName);
  Settings.SaveRecentTerms(RecentTermsFileName);
}

void TFMain::closeEvent(QCloseEvent* event) {
  if (Busy) {
    // Leave the waiting loop first; the close is done right after it.
    AbandonWork();
    event->ignore();
    // Queued so it runs after the nested loop in RunOffGui has returned.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  // Closing makes the settings save happen only once and makes DrawGraph refuse any later drawing.
  // Timer1 is stopped so no redraw fires after the save.
  if (!Closing) {
    Closing = true;
    Timer1->stop();
    FormClose();
  }
  event->accept();
}

// ---------------------------------------------------------------------------
// tMainAccess
// ---------------------------------------------------------------------------
bool TFMain::ListSourceSelected() const { return ListSource; }

// Exactly one of the two source actions stays checked.
void TFMain::SelectListSource(bool list) {
  ListSource = list;
  MM_opt_Source_List->setChecked(list);
  MM_opt_Source_Main->setChecked(!list);
}

std::string TFMain::MainInputText() const { return CB_Mainfunc->currentText().toStdString(); }

void TFMain::SetMainInputText(const std::string& text) { CB_Mainfunc->setEditText(Q(text)); }

// The size of the picture last shown, which can differ from DrawResX and DrawResY until the next
// drawing is shown.
int TFMain::MainPictureWidth() const { return Im_MainGraph->Picture.width(); }
int TFMain::MainPictureHeight() const { return Im_MainGraph->Picture.height(); }

std::string TFMain::PreparePlotInput(const std::string& text, int& error) {
  struct tResult {
    std::string Item;
    int Error = 0;
  };
  // The result lives in a shared object because an abandoned worker may still write into it after
  // this call has returned.
  auto result = std::make_shared<tResult>();
  auto konsole = Konsole;
  // Read before the work starts so a console put in place after abandonment keeps the same
  // setting.
  uint16_t decimals = konsole->Decimals;
  bool done = RunOffGui("Term wird ausgewertet …", [konsole, text, result](const std::atomic<bool>& cancel) {
    SetKonsoleCancel(*konsole, &cancel);
    result->Item = ::PreparePlotInput(*konsole, text, result->Error);
    SetKonsoleCancel(*konsole, nullptr);
  });
  if (!done) {
    // The abandoned thread still uses the old console, so later work gets a new one.
    ReplaceKonsole(decimals);
    error = -1;  // abandoned: no message
    return "";
  }
  error = result->Error;
  return result->Item;
}

// ---------------------------------------------------------------------------
// Work off the user-interface thread
// ---------------------------------------------------------------------------
bool TFMain::RunOffGui(const QString& what, std::function<void(const std::atomic<bool>& cancel)> work) {
  // Returns true only when the work ended by itself and was not abandoned. Callers read results
  // only then.
  ReapAbandoned();
  // Shared so the flag outlives this call for a thread that is left running.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // Exceptions are caught because one leaving the thread function would end the program.
  // WorkerEnds runs after the work either way.
  std::unique_ptr<QThread> thread(QThread::create([work = std::move(work), cancel] {
    try {
      work(*cancel);
    } catch (...) {
      // the result stays unset; nothing may leave a thread
    }
    WorkerEnds();
  }));
  // Term trees of long console lines nest deeply.
  thread->setStackSize(64u << 20);
  QEventLoop loop;
  // Connected before start(), so a worker that ends at once still ends the loop.
  connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

  // State read by AbandonWork and eventFilter while the loop runs; Abandoned starts false for each
  // task.
  CancelFlag = cancel;
  Busy = true;
  Abandoned = false;
  BusyLoop = &loop;
  BusyLabel->setText(what + "  (Esc bricht ab)");
  BusyShowTimer->start(300);
  // While the worker runs only Esc and the abort button get through.
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  thread->start();
  // Returns when the thread finishes or when AbandonWork quits the loop.
  loop.exec();
  // Undone in reverse order of the set-up, whichever way the loop ended.
  QApplication::restoreOverrideCursor();
  qApp->removeEventFilter(this);
  BusyShowTimer->stop();
  BusyPanel->hide();
  BusyLoop = nullptr;
  Busy = false;
  CancelFlag.reset();

  // A running QThread must not be destroyed, so an abandoned one is handed to the list and
  // ReapAbandoned frees it once it has ended.
  if (Abandoned && !thread->isFinished()) {
    AbandonedThreads().push_back(std::move(thread));
    return false;
  }
  // The finished signal can arrive before run() has fully returned. wait() makes sure the thread
  // is done before its results are read.
  thread->wait();
  WorkerJoined();
  return !Abandoned;
}

void TFMain::AbandonWork() {
  // Does nothing when no work runs or it is already abandoned, so Esc and the abort button
  // together stop the work only once.
  if (!Busy || Abandoned) return;
  Abandoned = true;
  if (CancelFlag) CancelFlag->store(true);
  // Quitting the loop lets RunOffGui return without waiting for the worker to notice the flag.
  if (BusyLoop) BusyLoop->quit();
}

void TFMain::ReplaceKonsole(uint16_t decimals) {
  // The old console stays alive through the abandoned worker's copy of the pointer until that
  // thread ends.
  Konsole = std::make_shared<tKonsole>();
  Konsole->Decimals = decimals;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void TFMain::KeepValidRange() {
  // A valid range goes through ApplyDistortionFree and is remembered only if it is still valid
  // afterwards.
  if (RangeIsValid(CurrentSet)) {
    CurrentSet = Settings.ApplyDistortionFree(CurrentSet);
    if (RangeIsValid(CurrentSet)) {
      LastValidView = CurrentSet;
      return;
    }
  } else if (!(CurrentSet.xmin < CurrentSet.xmax) || !(CurrentSet.ymin < CurrentSet.ymax)) {
    Settings.ApplyDistortionFree(CurrentSet);  // reports the range
  } else {
    UserDialog().ShowMessage(
        "*Eingabefehler*",
        "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende Maximalwert",
        tDlgIcon::Error);
  }
  // Never draw an invalid range: the last one that could be drawn returns.
  CurrentSet.xmin = LastValidView.xmin;
  CurrentSet.xmax = LastValidView.xmax;
  CurrentSet.ymin = LastValidView.ymin;
  CurrentSet.ymax = LastValidView.ymax;
}

void TFMain::LayoutMainPage() {
  // With the list source, the input row is hidden and its height (Button1's height plus 4) goes to
  // the picture.
  const bool list = ListSourceSelected();
  for (QWidget* w : std::initializer_list<QWidget*>{CB_Mainfunc, Button1, SB_PEdit, Label3}) w->setVisible(!list);
  const int e = list ? Button1->height() + 4 : 0;

  // The window size is kept in the settings, saturated to 16 bits.
  CurrentSet.MainWidth = ToU16(width());
  CurrentSet.MainHeight = ToU16(height());
  PC_Main->setGeometry(0, 0, centralWidget()->width() - 2, centralWidget()->height() - 2);

  const int cw = TS_graph->width();
  const int ch = TS_graph->height();
  const int top = 1;
  int left = 1;
  int h = 0;
  int t = 0;
  const bool rulers = CurrentSet.RulerMode != -1;
  if (!rulers) {
    h = ch + e - top - CB_Mainfunc->height() - 6;
  } else {
    // Ruler thickness grows with the square root of the page area. For 800 × 600: 692.8 × 0.01812
    // + 7.34 ≈ 19.9, times RulFontScale 1 gives 20, so the picture starts at x = 23.
    t = static_cast<int>(
        std::lround((std::sqrt(static_cast<double>(ch) * cw) * 0.01812 + 7.34) * CurrentSet.RulFontScale));
    t = std::clamp(t, 1, 2000);
    left = t + 3;
    h = ch + e - top - CB_Mainfunc->height() - t - 8;
  }
  int w = cw - left - 3;
  // The picture is never smaller than 1 × 1 or larger than MaxPictureSide on either side.
  w = std::clamp(w, 1, MaxPictureSide);
  h = std::clamp(h, 1, MaxPictureSide);
  Im_MainGraph->setGeometry(left, top, w, h);
  Im_ruler_hor->setVisible(rulers);
  Im_ruler_ver->setVisible(rulers);
  Im_ScaleIco->setVisible(rulers);
  if (rulers) {
    Im_ruler_ver->setGeometry(1, top, t, h);
    Im_ruler_hor->setGeometry(left, top + h + 2, w, t);
    Im_ScaleIco->setGeometry(1, top + h + 2, t, t);
  }
  // The view's pixel size follows the picture widget, and the range is checked again against it.
  CurrentSet.DrawResX = ToU16(w);
  CurrentSet.DrawResY = ToU16(h);
  KeepValidRange();
  // A drag in progress refers to the old layout, so it is dropped and nothing is left to erase.
  Dragging = false;
  DragEnd = DragStart;
}

void TFMain::ShowImages(const QImage& graph, const QImage& hor, const QImage& ver, const QImage& icon) {
  Im_MainGraph->SetPicture(graph);
  // With rulers off, their hidden widgets keep the pictures they had.
  if (CurrentSet.RulerMode != -1) {
    Im_ruler_hor->SetPicture(hor);
    Im_ruler_ver->SetPicture(ver);
    Im_ScaleIco->SetPicture(icon);
  }
}

void TFMain::DrawGraph() {
  // A request during running work is noted and carried out right after the current drawing is
  // shown.
  if (Busy) {
    RedrawPending = true;
    return;
  }
  if (Closing) return;
  // A resize must not fire into a message box shown below.
  Timer1->stop();
  const int64_t start = MilliClock();
  const bool list = ListSourceSelected();
  std::string item;
  tFunclist effective;
  if (!list) {
    int error = 0;
    item = PreparePlotInput(MainInputText(), error);
    // Even in this case the term is evaluated before layout, so the input is checked first.
    if (error < 0) return;  // abandoned
    if (item.empty()) {
      // An empty item means the term was refused, and `error` holds the console's code.
      UserDialog().ShowMessage("*Eingabefehler*", tKonsole::ErrorText(error), tDlgIcon::Error);
      return;
    }
    LayoutMainPage();
    MainSourceSet = CurrentSet;
    // While the history chosen by false is empty and the function list has no entries, the list
    // source's view follows the main one.
    if (Settings.HistoryCount(false) == 0 && Funclist.Count() == 0) ListSourceSet = CurrentSet;
    Settings.AddRecentTerm(item);
  } else {
    LayoutMainPage();
    ListSourceSet = CurrentSet;
    Funclist.EffectiveList(effective, CurrentSet);
  }

  const QString remembered = CB_Mainfunc->currentText();
  // During the drawing the input shows its text plus BusySuffix; the destructor restores it when
  // this function returns.
  tBusyInput busyInput(CB_Mainfunc, remembered + BusySuffix, remembered);

  struct tPictures {
    QImage Graph, Hor, Ver, Icon;
  };
  auto pictures = std::make_shared<tPictures>();
  // Copied into the lambda by value, so the worker never reads CurrentSet, which the window can
  // change meanwhile.
  const tGlobalSet set = CurrentSet;
  if (set.RulerMode != -1) {
    // Ruler pictures are sized to their widgets, at least 1 × 1, and DrawRulers draws them at
    // those sizes.
    pictures->Hor = QImage(std::max(1, Im_ruler_hor->width()), std::max(1, Im_ruler_hor->height()),
                           QImage::Format_RGB888);
    pictures->Ver = QImage(std::max(1, Im_ruler_ver->width()), std::max(1, Im_ruler_ver->height()),
                           QImage::Format_RGB888);
    pictures->Icon = QImage(std::max(1, Im_ScaleIco->width()), std::max(1, Im_ScaleIco->height()),
                            QImage::Format_RGB888);
  }
  auto draw = DrawObj;
  bool done = RunOffGui("Zeichnung läuft …", [draw, pictures, set, item, list,
                                              effective](const std::atomic<bool>& cancel) {
    // The drawing object gets the thread's own flag and gives it up again before the task ends.
    draw->Cancel = &cancel;
    if (list)
      draw->SetFunctionList(effective, set);
    else
      draw->SetSingleFunction(item, set);
    draw->Draw(pictures->Graph);
    // After a cancellation the rulers are not drawn.
    if (set.RulerMode != -1 && !cancel.load()) draw->DrawRulers(pictures->Hor, pictures->Ver, pictures->Icon);
    draw->Cancel = nullptr;
  });
  if (!done) {
    // The abandoned drawing keeps its drawing object; the next one gets a new.
    DrawObj = std::make_shared<tDrawClass>();
    // Requests made during an abandoned drawing are dropped with it.
    RedrawPending = false;
    return;
  }
  ShowImages(pictures->Graph, pictures->Hor, pictures->Ver, pictures->Icon);
  // The time covers term evaluation, layout and the wait, measured from the start of DrawGraph.
  StatusText = StatusTimeText(MilliClock() - start);
  setWindowTitle(Q(ProductCaption + StatusText));
  ++DrawingsShown;
  if (RedrawPending) {
    RedrawPending = false;
    // Queued so this call returns first instead of nesting a second drawing inside the first.
    QTimer::singleShot(0, this, &TFMain::DrawGraph);
  }
}

// ---------------------------------------------------------------------------
// Term input and function source
// ---------------------------------------------------------------------------
void TFMain::RefillRecentTerms() {
  // The combo box is rebuilt from the settings' list with its last entry selected and shown. An
  // empty list leaves the box as it is.
  std::vector<std::string> terms;
  Settings.GetRecentTerms(terms);
  if (terms.empty()) return;
  QString text = Q(terms.back());
  CB_Mainfunc->clear();
  for (const auto& t : terms) CB_Mainfunc->addItem(Q(t));
  CB_Mainfunc->setCurrentIndex(CB_Mainfunc->count() - 1);
  CB_Mainfunc->setEditText(text);
}

void TFMain::Button1Click() {
  // DrawGraph adds the term to the recent terms, so the list is refilled after it.
  DrawGraph();
  RefillRecentTerms();
}

void TFMain::CB_MainfuncSelect(int) { DrawGraph(); }

void TFMain::MM_opt_Source_ListClick() {
  // Triggering toggles the action's check mark, so SelectListSource puts the marks back first. A
  // click while the list is already the source, or while the function list is empty, only shows
  // the message.
  if (ListSourceSelected() || Funclist.Count() == 0) {
    SelectListSource(ListSourceSelected());
    UserDialog().ShowMessage("*Info*",
                             "Es ist keine Funktionsliste geladen oder erstellt. Quelle wird nicht geändert.",
                             tDlgIcon::Information);
    return;
  }
  SelectListSource(true);
  // Switching restores the view last used with the list source.
  CurrentSet = ListSourceSet;
  DrawGraph();
}

void TFMain::MM_opt_Source_MainClick() {
  // A click while the main input is already the source only puts the check marks back.
  if (!ListSourceSelected()) {
    SelectListSource(false);
    return;
  }
  SelectListSource(false);
  CurrentSet = MainSourceSet;
  DrawGraph();
}

void TFMain::MM_Info_aboutClick() {
  UserDialog().ShowMessage("*Info*", "Version 1.1.1; vtr_Kernel: 2.3.83.110", tDlgIcon::Information);
}

// The modal dialogs. Each works on the window through tMainAccess and draws
// again itself where its action asks for it ("Liste zeichnen", "Ok", "fertig").
void TFMain::MM_Module_FuncEditClick() {
  TFFuncEdit dlg(*this, this);
  dlg.exec();
}
void TFMain::MM_Module_EqEditClick() {
  // This editor gets only the parent window, not the main window as tMainAccess.
  TFEqEdit dlg(this);
  dlg.exec();
}
void TFMain::MM_EinstellungenClick() {
  TFEinstellungen dlg(*this, this);
  dlg.exec();
}
void TFMain::SB_PEditClick() {
  TFPointEdit dlg(*this, this);
  dlg.exec();
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------
void TFMain::SetMoveMode(bool move) {
  // Keeps the four navigator check marks in step with MoveMode.
  MoveMode = move;
  MM_opt_navi_move->setChecked(move);
  PM_MoveMode->setChecked(move);
  MM_opt_navi_zoom->setChecked(!move);
  PM_ZoomMode->setChecked(!move);
}

// Draws straight onto the shown picture with an XOR-like raster operation and a cosmetic black
// pen. Drawing the same shape twice restores the pixels, so a shape is erased by drawing it again.
void TFMain::DrawNavigation() {
  QImage& pic = Im_MainGraph->Picture;
  if (pic.isNull()) return;
  const QPoint a = DragStart, b = DragEnd;
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  p.setPen(QPen(Qt::black, 0));
  if (MoveMode) {
    p.drawLine(a, b);
    // a == b gives len 0, so the arrow head is skipped there.
    if (a != b) {
      // Arrow head: two lines from the tip back to points 16 pixels behind it
      // along the line and 5 pixels to either side.
      const double dx = a.x() - b.x(), dy = a.y() - b.y();
      // For a = (0,0) and b = (100,0): u = (-1,0), the base is (84,0), and the head lines end at
      // (84,-5) and (84,5).
      const double len = std::hypot(dx, dy);
      const double ux = dx / len, uy = dy / len;
      const double bx = b.x() + 16 * ux, by = b.y() + 16 * uy;
      const QPoint l(static_cast<int>(std::lround(bx - 5 * uy)), static_cast<int>(std::lround(by + 5 * ux)));
      const QPoint r(static_cast<int>(std::lround(bx + 5 * uy)), static_cast<int>(std::lround(by - 5 * ux)));
      p.drawLine(b, l);
      p.drawLine(b, r);
    }
  } else if (a.x() != b.x() && a.y() != b.y()) {
    // A flat rectangle draws nothing, which GraphMouseUp matches when such a drag ends.
    p.drawRect(QRect(a, b).normalized());
  }
  p.end();
  Im_MainGraph->update();
}

void TFMain::Navigate(const tGlobalSet& next) {
  // The view being left goes onto the history chosen by UsingMainHistory, which Undo pops.
  Settings.PushHistory(UsingMainHistory(), CurrentSet);
  CurrentSet = next;
  DrawGraph();
}

void TFMain::GraphMouseDown(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    Dragging = true;
    DragStart = DragEnd = p;
  } else if (e->button() == Qt::RightButton) {
    // A shape still shown is erased by one more XOR draw. The click point then becomes DragStart,
    // from which PM_ImgMainPopup picks its caption.
    if (Dragging && DragStart != DragEnd) DrawNavigation();
    DragStart = DragEnd = p;
    Dragging = false;
    PM_ImgMainPopup(e->globalPosition().toPoint());
  }
}

void TFMain::GraphMouseMove(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const tGlobalSet& s = CurrentSet;
  const double w = std::max<int>(1, s.DrawResX), h = std::max<int>(1, s.DrawResY);
  // Pixel to world: with x from -10 to 10 over 400 pixels, column 100 gives -10 + 100 × 20 / 400 =
  // -5. Rows grow downward, so y counts from ymax.
  const double x = s.xmin + p.x() * (s.xmax - s.xmin) / w;
  const double y = s.ymax - p.y() * (s.ymax - s.ymin) / h;
  // Rounded like the ruler labels: 3 - round(log10(range)) decimals.
  setWindowTitle(Q(ProductCaption + StatusText + " x: " + RulerLabelText(x, 1, s.xmax - s.xmin, "") +
                   " ;  y: " + RulerLabelText(y, 1, s.ymax - s.ymin, "")));
  if (Dragging) {
    // The old shape is erased, the end point moves, and the new shape is drawn.
    DrawNavigation();
    DragEnd = p;
    DrawNavigation();
  }
}

tGlobalSet MovedView(const tGlobalSet& s, QPoint from, QPoint to) {
  tGlobalSet n = s;
  // Pixels per world unit. Content dragged right by d pixels moves the view left by d / a. With
  // 400 pixels over 20 units, a 40-pixel drag shifts both x bounds by -2. Pixel y grows downward,
  // so the y bounds move the other way.
  const double a = s.DrawResX / (s.xmax - s.xmin);
  const double b = s.DrawResY / (s.ymax - s.ymin);
  n.xmin -= (to.x() - from.x()) / a;
  n.xmax -= (to.x() - from.x()) / a;
  n.ymin += (to.y() - from.y()) / b;
  n.ymax += (to.y() - from.y()) / b;
  return n;
}

tGlobalSet ZoomedView(const tGlobalSet& s, QPoint p1, QPoint p2) {
  tGlobalSet n = s;
  const double a = s.DrawResX / (s.xmax - s.xmin);
  const double b = s.DrawResY / (s.ymax - s.ymin);
  // The corners may be given in either order. The larger pixel row gives ymin. With 400 pixels
  // over -10..10, columns 100 and 300 give -5..5.
  n.xmin = s.xmin + std::min(p1.x(), p2.x()) / a;
  n.xmax = s.xmin + std::max(p1.x(), p2.x()) / a;
  n.ymin = s.ymax - std::max(p1.y(), p2.y()) / b;
  n.ymax = s.ymax - std::min(p1.y(), p2.y()) / b;
  return n;
}

void TFMain::GraphMouseUp(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A click without motion only ends the drag.
  if (!Dragging || DragStart == DragEnd) {
    Dragging = false;
    return;
  }
  Dragging = false;
  if (MoveMode) {
    Navigate(MovedView(CurrentSet, DragStart, DragEnd));
  } else if (DragStart.x() == DragEnd.x() || DragStart.y() == DragEnd.y()) {
    DrawNavigation();  // nothing was drawn for a flat rectangle; stays balanced
  } else {
    Navigate(ZoomedView(CurrentSet, DragStart, DragEnd));
  }
}

void TFMain::ZoomAt(QPointF at, double factor) {
  // Zero, negative, NaN and infinite factors are ignored.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const tGlobalSet& s = CurrentSet;
  const double w = std::max<int>(1, s.DrawResX), h = std::max<int>(1, s.DrawResY);
  // The world point under `at` stays where it is.
  const double x = s.xmin + at.x() * (s.xmax - s.xmin) / w;
  const double y = s.ymax - at.y() * (s.ymax - s.ymin) / h;
  tGlobalSet n = s;
  // Distances from the fixed point are divided by the factor, so a factor above 1 zooms in. Around
  // x = 0 with -10..10, factor 2 gives -5..5.
  n.xmin = x - (x - s.xmin) / factor;
  n.xmax = x + (s.xmax - x) / factor;
  n.ymin = y - (y - s.ymin) / factor;
  n.ymax = y + (s.ymax - y) / factor;
  if (!RangeIsValid(n)) return;  // beyond what doubles can tell apart
  Navigate(n);
}

void TFMain::Pan(double fx, double fy) {
  tGlobalSet n = CurrentSet;
  // The shift is a fraction of the current range: with a 20-unit range, fx = 0.1 moves both x
  // bounds by 2. A positive fy moves the view toward larger y.
  const double dx = (n.xmax - n.xmin) * fx, dy = (n.ymax - n.ymin) * fy;
  n.xmin += dx;
  n.xmax += dx;
  n.ymin += dy;
  n.ymax += dy;
  if (!RangeIsValid(n)) return;
  Navigate(n);
}

void TFMain::Undo() {
  // Any drag is dropped; the view that PopHistory returns replaces the current one and is drawn.
  Dragging = false;
  DragStart = DragEnd;
  CurrentSet = Settings.PopHistory(UsingMainHistory(), CurrentSet);
  DrawGraph();
}

void TFMain::GraphWheel(QWheelEvent* e) {
  // One notch is 120 units of angleDelta and zooms by 1.25. Two notches give 1.5625, and one notch
  // back gives 0.8, which zooms out. A purely horizontal wheel gives 0 and is ignored.
  const double steps = e->angleDelta().y() / 120.0;
  if (steps == 0) return;
  ZoomAt(e->position(), std::pow(1.25, steps));
}

bool TFMain::GraphKey(QKeyEvent* e) {
  // Arrow keys are consumed; any other key goes on to the normal handling.
  switch (e->key()) {
    case Qt::Key_Left: Pan(-0.1, 0); return true;
    case Qt::Key_Right: Pan(0.1, 0); return true;
    case Qt::Key_Up: Pan(0, 0.1); return true;
    case Qt::Key_Down: Pan(0, -0.1); return true;
    default: return false;
  }
}

void TFMain::PM_ImgMainPopup(QPoint globalPos) {
  PM_undo->setEnabled(Settings.HistoryCount(UsingMainHistory()) != 0);
  // DragStart holds the right-click point, set by GraphMouseDown. Within 40 pixels of an edge, and
  // away from the two other edges' 40-pixel bands, the caption names that edge's bound; corners
  // and the middle give "Zoom". PM_NaviClick reads this caption.
  const QPoint p = DragStart;
  const int wp = Im_MainGraph->width(), hp = Im_MainGraph->height();
  const bool midY = 40 < p.y() && p.y() < hp - 40;
  const bool midX = 40 < p.x() && p.x() < wp - 40;
  QString caption = "Zoom";
  if (p.x() < 40 && midY)
    caption = "xmin";
  else if (p.x() > wp - 40 && midY)
    caption = "xmax";
  else if (p.y() < 40 && midX)
    caption = "ymax";
  else if (p.y() > hp - 40 && midX)
    caption = "ymin";
  PM_Navi->setText(caption);
  PM_ImgMain->popup(globalPos);
}

void TFMain::PM_NaviClick() {
  const std::string caption = PM_Navi->text().toStdString();
  // Any caption other than "Zoom" is one of the four bound names set by PM_ImgMainPopup.
  if (caption != "Zoom") {
    NaviBoundPrompt(caption);
    return;
  }
  std::string answer = "1";
  if (!UserDialog().PromptText("Zoom-Faktor Eingabe", "Bitte eine reele Zahl größer 0 eingeben", answer)) return;
  double k = 0;
  if (!ReadTypedNumber(answer, k) || !(k > 0)) {
    UserDialog().ShowMessage("!Eingabefehler!",
                             "Ungültige Eingabe; nichts wird unternommen! Zoomwerte>1=Vergrößerung, "
                             "1>Zoomwerte>0=Verkleinerung",
                             tDlgIcon::Information);
    return;
  }
  tGlobalSet n = CurrentSet;
  auto scale = [k](double& lo, double& hi) {
    // Both ranges shrink about their centres by k: -10..10 with k = 2 becomes -5..5, and k = 0.5
    // gives -20..20.
    const double m = (lo + hi) / 2, half = std::abs(hi - m) / k;
    lo = m - half;
    hi = m + half;
  };
  scale(n.xmin, n.xmax);
  scale(n.ymin, n.ymax);
  Navigate(n);
}

void TFMain::NaviBoundPrompt(const std::string& bound) {
  // The first character picks the axis and the rest picks the end. lo, hi and target all refer
  // into the copy n, so CurrentSet changes only through Navigate.
  const bool isX = bound[0] == 'x';
  const bool isMin = bound.substr(1) == "min";
  tGlobalSet n = CurrentSet;
  double& lo = isX ? n.xmin : n.ymin;
  double& hi = isX ? n.xmax : n.ymax;
  double& target = isMin ? lo : hi;
  std::string answer = FloatToText(target);
  if (!UserDialog().PromptText("Neudefinition von " + bound, "Bitte eine reele Zahl eingeben", answer)) return;
  double v = 0;
  if (!ReadTypedNumber(answer, v)) {
    UserDialog().ShowMessage("!Eingabefehler!",
                             "Ungültige Eingabe, nur Zahlen werden akzeptiert; nichts wird unternommen!",
                             tDlgIcon::Information);
    return;
  }
  // A new minimum equal to the maximum is refused as well; the same holds for the maximum below.
  if (isMin && v >= hi) {
    UserDialog().ShowMessage("!Eingabefehler!",
                             "Der Minimalwert darf nicht größer als der Maximalwert (" + FloatToText(hi) + ") sein",
                             tDlgIcon::Information);
    return;
  }
  if (!isMin && v <= lo) {
    UserDialog().ShowMessage("!Eingabefehler!",
                             "Der Maximalwert darf nicht kleiner als der Minimalwert (" + FloatToText(lo) + ") sein",
                             tDlgIcon::Information);
    return;
  }
  target = v;
  Navigate(n);
}

// ---------------------------------------------------------------------------
// Resizing
// ---------------------------------------------------------------------------
void TFMain::resizeEvent(QResizeEvent* event) {
  // The tab widget follows at once, while the redraw waits for Timer1. While the console page is
  // shown, LayoutMainPage runs now so the stored sizes follow even though Timer1Timer will not
  // draw.
  QMainWindow::resizeEvent(event);
  PC_Main->setGeometry(0, 0, centralWidget()->width() - 2, centralWidget()->height() - 2);
  Dragging = false;
  ResizeStamp = MilliClock();
  Timer1->start();
  if (PC_Main->currentWidget() == TS_Konsole) LayoutMainPage();
}

void TFMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The maximized state is kept in the current view's settings.
  if (event->type() == QEvent::WindowStateChange) CurrentSet.Maximized = isMaximized();
}

void TFMain::PC_MainChange(int) {
  if (PC_Main->currentWidget() == TS_graph) {
    // On return to the graph page a redraw follows once the last resize is more than 500 ms old,
    // at most one 60 ms tick later.
    Timer1->start();
    CB_Mainfunc->setFocus();
  } else {
    // Typing goes to the console line; the template text is replaced by it.
    CB_Konsole->setFocus();
    CB_Konsole->lineEdit()->selectAll();
  }
}

void TFMain::Timer1Timer() {
  // Each resize sets ResizeStamp again, so a window being dragged wider keeps postponing the
  // redraw.
  if (MilliClock() - ResizeStamp <= 500) return;
  Timer1->stop();
  if (PC_Main->currentWidget() == TS_graph) DrawGraph();
}

// The input row sits at the bottom. For a page 800 wide: the combo box spans 40 to 686, Button1
// 723 to 798, and SB_PEdit 689 to 719.
void TFMain::TS_graphResize() {
  const int w = TS_graph->width(), h = TS_graph->height();
  const int cbH = CB_Mainfunc->sizeHint().height();
  const int cbTop = h - 4 - cbH;
  Label3->adjustSize();
  Label3->move(4, cbTop + 4);
  CB_Mainfunc->setGeometry(40, cbTop, std::max(40, w - 154), cbH);
  Button1->setGeometry(w - 2 - 75, cbTop, 75, cbH);
  SB_PEdit->setGeometry(Button1->x() - 34, cbTop, 30, cbH);
}

void TFMain::TS_KonsoleResize() {
  const int w = TS_Konsole->width(), h = TS_Konsole->height();
  const int bh = SpeedButton1->sizeHint().height();
  const int cbH = CB_Konsole->sizeHint().height();
  const int bw1 = SpeedButton1->sizeHint().width() + 10, bw2 = SpeedButton2->sizeHint().width() + 10;
  SpeedButton1->setGeometry(2, h - bh - 2, bw1, bh);
  SpeedButton2->setGeometry(bw1 + 6, h - bh - 2, bw2, bh);
  CB_Konsole->setGeometry(2, h - bh - cbH - 6, w - 4, cbH);
  // The buttons sit at the bottom with the console line above them, and the table takes the rest
  // but never less than 20 pixels.
  SG_Konsole->setGeometry(2, 2, w - 4, std::max(20, h - bh - cbH - 10));
  SG_Konsole->setColumnWidth(0, 40);
  SG_Konsole->setColumnWidth(2, 300);
  // The viewport follows the new size only later; its frame and scroll bar are known now.
  const int inner = SG_Konsole->width() - 2 * SG_Konsole->frameWidth() -
                    SG_Konsole->verticalScrollBar()->sizeHint().width();
  // Column 1 gets what is left after columns 0 and 2, but at least 60 pixels.
  SG_Konsole->setColumnWidth(1, std::max(60, inner - 40 - 300));
}

// ---------------------------------------------------------------------------
// Console page
// ---------------------------------------------------------------------------
void TFMain::ResetConsoleTable() {
  // Back to one empty row; numbering starts again at 1 with the next line.
  SG_Konsole->clearContents();
  SG_Konsole->setRowCount(1);
}

void TFMain::SpeedButton2Click() { ResetConsoleTable(); }

void TFMain::ExecuteConsoleLine() {
  const std::string full = CB_Konsole->currentText().toStdString();
  // Only the cut, lower-cased line runs. The full text, description included, goes into the
  // history and the table.
  const std::string line = ConsoleLineOf(full);
  auto konsole = Konsole;
  const uint16_t decimals = konsole->Decimals;
  struct tAnswer {
    std::string Text;
    int32_t Error = 0;
  };
  auto answer = std::make_shared<tAnswer>();
  bool done = RunOffGui("Berechnung läuft …", [konsole, line, answer](const std::atomic<bool>& cancel) {
    SetKonsoleCancel(*konsole, &cancel);
    answer->Text = konsole->Execute(line);
    answer->Error = konsole->GetError();
    SetKonsoleCancel(*konsole, nullptr);
  });
  // Abandoned lines can be recalled too.
  if (ConsoleLines.empty() || ConsoleLines.back() != full) ConsoleLines.push_back(full);
  // The position lands just past the newest line, so Up recalls the newest line first.
  ConsoleLinePos = static_cast<int>(ConsoleLines.size());
  if (!done) {
    // The answer is no longer wanted; the table stays as it was.
    ReplaceKonsole(decimals);
    return;
  }

  // The last row is the empty one left by the previous line, and a new empty row is appended after
  // it.
  const int row = SG_Konsole->rowCount() - 1;
  const std::string output =
      answer->Error != 0 ? "Eingabe-Fehler: " + tKonsole::ErrorText(answer->Error) : answer->Text;
  SG_Konsole->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
  SG_Konsole->setItem(row, 1, new QTableWidgetItem(Q(full)));
  SG_Konsole->setItem(row, 2, new QTableWidgetItem(Q(output)));
  SG_Konsole->insertRow(row + 1);
  SG_Konsole->scrollToBottom();
}

void TFMain::SG_KonsoleDblClick() {
  // Column 0, the number, is ignored. The text of the other columns is appended to the console
  // line, not put in its place.
  if (KonsoleClickedColumn != 1 && KonsoleClickedColumn != 2) return;
  const int row = SG_Konsole->currentRow();
  if (row < 0) return;
  const QTableWidgetItem* item = SG_Konsole->item(row, KonsoleClickedColumn);
  if (!item) return;
  CB_Konsole->setEditText(CB_Konsole->currentText() + item->text());
}

bool TFMain::KonsoleKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on an empty line is consumed without running anything.
      if (!CB_Konsole->currentText().isEmpty()) ExecuteConsoleLine();
      return true;
    case Qt::Key_Up:
      if (ConsoleLinePos > 0) {
        --ConsoleLinePos;
        CB_Konsole->setEditText(Q(ConsoleLines[ConsoleLinePos]));
      }
      return true;
    case Qt::Key_Down:
      if (ConsoleLinePos + 1 < static_cast<int>(ConsoleLines.size())) {
        ++ConsoleLinePos;
        CB_Konsole->setEditText(Q(ConsoleLines[ConsoleLinePos]));
      } else {
        // Past the newest line, the position goes to the end and the field is emptied for a new
        // line.
        ConsoleLinePos = static_cast<int>(ConsoleLines.size());
        CB_Konsole->setEditText("");
      }
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Picture export
// ---------------------------------------------------------------------------
void TFMain::ExportPicture(int kind) {
  // Each filter is in "description|pattern" form, indexed by kind together with Extensions.
  static const char* const Filters[] = {"Bitmaps (*.bmp)|*.bmp", "jpeg-bilder (*.jpg)|*.jpg",
                                        "portable Network Graphics (*.png)|*.png"};
  static const char* const Extensions[] = {".bmp", ".jpg", ".png"};
  if (kind < 0 || kind > 2) return;
  // The prompt starts from the current picture size, for example "800x600".
  std::string size = std::to_string(CurrentSet.DrawResX) + "x" + std::to_string(CurrentSet.DrawResY);
  if (!UserDialog().PromptText("Hauptbild-Auflösung Eingeben", "Beispiel: \"1280x1024\"", size)) return;

  auto refuse = [] { UserDialog().ShowMessage("*Eingabefehler*", "Es wird nichts unternommen.", tDlgIcon::Error); };
  const bool list = ListSourceSelected();
  int error = 0;
  // The term is evaluated in list mode too; there its result is only shown in the input during the
  // export.
  const std::string item = PreparePlotInput(MainInputText(), error);
  if (error < 0) return;  // abandoned
  tExportJob job;
  job.Settings = CurrentSet;
  // Text without an "x" ends the export without a message.
  if (size.find('x') == std::string::npos) return;
  if (!ParsePictureSize(size, job.Width, job.Height) || job.Width < 1 || job.Height < 1 ||
      job.Width > MaxPictureSide || job.Height > MaxPictureSide) {
    refuse();
    return;
  }
  // Only JPEG asks for a quality; the other formats are passed the 95 unchanged.
  int quality = 95;
  if (kind == 1) {
    std::string q = "95";
    if (!UserDialog().PromptText("Qualität Eingeben",
                                 "Bitte die Qualität in % angeben (natürliche Zahl von 1 bis 100)", q))
      return;
    int64_t v = 0;
    if (!TextToInt(q, v) || v < 1 || v > 100) {
      refuse();
      return;
    }
    quality = static_cast<int>(v);
  }
  std::string fileName;
  if (!UserDialog().ChooseSaveFile(Filters[kind], Extensions[kind], true, fileName) || fileName.empty()) return;
  // In main mode, a refused term ends the export silently, after the file has been chosen.
  if (!list && item.empty()) return;

  job.ListMode = list;
  job.Item = item;
  if (list) Funclist.EffectiveList(job.List, CurrentSet);

  tBusyInput busyInput(CB_Mainfunc, "Bitte warten, Abbildung wird gespeichert",
                       item.empty() ? CB_Mainfunc->currentText() : Q(item));

  // Starts as Cancelled, so a task that throws or is stopped early ends without any message.
  auto status = std::make_shared<tExportStatus>(tExportStatus::Cancelled);
  const auto format = static_cast<tPictureFormat>(kind);
  bool done = RunOffGui("Abbildung wird gespeichert …",
                        [job, format, quality, fileName, status](const std::atomic<bool>& cancel) {
                          *status = ExportPictureFile(job, format, quality, fileName, &cancel);
                        });
  if (!done || *status == tExportStatus::Cancelled) return;
  if (*status == tExportStatus::WriteFailed) {
    UserDialog().ShowMessage("!Fehler!", "Die Datei \"" + fileName + "\" konnte nicht geschrieben werden.",
                             tDlgIcon::Error);
  } else if (*status != tExportStatus::Ok) {
    refuse();
  }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------
bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // While work runs, this filter sees the events of every object. Every key press is swallowed,
  // and Esc also abandons the work. Clicks, wheel, context menus and shortcuts reach only the
  // abort button and its children. Other events, such as painting, pass so the window keeps
  // updating.
  if (Busy) {
    // Only Esc and the abort button reach the window while work runs.
    switch (type) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) AbandonWork();
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == BusyAbort || BusyAbort->isAncestorOf(w))) return false;
        return true;
      }
      default: break;
    }
    // Mouse moves over the picture are swallowed, so neither the coordinate title nor a drag shape
    // changes during work.
    if (watched == Im_MainGraph && type == QEvent::MouseMove) return true;
  }
  if (watched == Im_MainGraph) {
    switch (type) {
      case QEvent::MouseButtonPress: GraphMouseDown(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::MouseMove: GraphMouseMove(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::MouseButtonRelease: GraphMouseUp(static_cast<QMouseEvent*>(event)); return true;
      case QEvent::Wheel: GraphWheel(static_cast<QWheelEvent*>(event)); return true;
      // Only the arrow keys are consumed here, through GraphKey.
      case QEvent::KeyPress: return GraphKey(static_cast<QKeyEvent*>(event));
      default: break;
    }
  } else if ((watched == CB_Mainfunc || watched == CB_Mainfunc->lineEdit()) && type == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // An empty input is not drawn, but its Enter is still consumed.
      if (!CB_Mainfunc->currentText().isEmpty()) {
        DrawGraph();
        RefillRecentTerms();
      }
      return true;
    }
  } else if ((watched == CB_Konsole || watched == CB_Konsole->lineEdit()) && type == QEvent::KeyPress) {
    return KonsoleKey(static_cast<QKeyEvent*>(event));
  } else if (watched == TS_graph && type == QEvent::Resize) {
    TS_graphResize();
  } else if (watched == TS_Konsole && type == QEvent::Resize) {
    TS_KonsoleResize();
  }
  return QMainWindow::eventFilter(watched, event);
}
