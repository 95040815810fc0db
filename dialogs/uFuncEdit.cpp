/*
 * A dialog that edits a list of function entries (tFuncSet): a form on two tab pages shows one
 * entry, a table lists every entry copied into Funcs, and an optional preview draws the entry in
 * the form. Entries flow from the list store reached through Main into Funcs and the table
 * (Refill, FillGrid), from a selected row into the form (SelectRow, ShowEntry), and from the form
 * back through ReadEntry to the store when a button is pressed. Leaving an edit or committing a
 * control reads the form and redraws the preview through ReadAndShow. The flags Shown, Busy and
 * Closed gate that reading: nothing is read before the first show, while a read is running, or
 * after done. SelectedRow is one-based, and -1 means no row.
 */
#include "dialogs/uFuncEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cctype>
#include <cmath>

#include "console/UKonsole.h"
#include "graph/graph_types.h"
#include "platform/numtext.h"
#include "platform/random.h"
#include "platform/textfile.h"
#include "platform/userdialog.h"
#include "settings/aa_levels.h"

namespace {

// Column indices of SG_Func. ColumnTitles and the cells array in FillGrid must keep this order and
// the count of 11.
enum tColumn { colPos, colFunc, colColour, colWidth, colUnsharp, colXmin, colXmax, colCpus, colAA, colActive, colName };
const char* const ColumnTitles[] = {"Pos",  "Funktionsterm oder Zeichenbefehl", "Farbe", "Br.", "Unsch.", "Xmin",
                                    "Xmax", "CPUs", "AA", "Aktiv", "Bezeichnung"};
// Combo index i stands for CurvGrad i-1. So "kein" is -1, "vertikal" 0 and "horizontal" 1 (see
// ReadEntry and ShowEntry).
const char* const GradientItems[] = {"kein", "vertikal", "horizontal"};

// Item data roles for the colour cell. FillGrid stores both colours and the gradient here, and
// tColourCellDelegate reads them back.
constexpr int RoleColour1 = Qt::UserRole;
constexpr int RoleColour2 = Qt::UserRole + 1;
constexpr int RoleGradient = Qt::UserRole + 2;
// Passed through ColourFromBGR like the entry colours, which the table stores the same way.
constexpr int32_t AlternateRowColour = 0xC3FFD0;

// The "Farbe" cell: the entry's colour, or its gradient from colour 1 to 2.
class tColourCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Cells without RoleColour1, such as headers or empty items, get the default painting. The
  // rectangle is inset by one pixel so the cell border stays visible.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QVariant c1 = index.data(RoleColour1);
    if (!c1.isValid()) return QStyledItemDelegate::paint(painter, option, index);
    QColor from = ColourFromBGR(c1.toInt()), to = ColourFromBGR(index.data(RoleColour2).toInt());
    QRectF r = QRectF(option.rect).adjusted(1, 1, -1, -1);
    int grad = index.data(RoleGradient).toInt();
    // Gradient 0 runs from top to bottom and 1 from left to right. Any other value, such as -1 for
    // "kein", fills with colour 1 only.
    if (grad == 0 || grad == 1) {
      QLinearGradient g(r.topLeft(), grad == 0 ? r.bottomLeft() : r.topRight());
      g.setColorAt(0, from);
      g.setColorAt(1, to);
      painter->fillRect(r, g);
    } else {
      painter->fillRect(r, from);
    }
  }
};

// Conversions between std::string, used by the store and the console, and QString, used by the
// widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Setting the object name lets the edits be found and styled by name.
QLineEdit* MakeEdit(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

// A finite number from an edit, or false.
bool EditNumber(const QLineEdit* edit, long double& value) {
  // The text is trimmed before parsing. On failure or a non-finite result `value` keeps what the
  // caller put in, so callers set their own defaults.
  long double v = 0;
  if (!TextToLongDouble(S(edit->text().trimmed()), v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace

// RandomReseed serves the "Zufallfarben" button. Funcs is a copy of the store's entries, refreshed
// only by Refill. BuildForm must run before ConnectEvents, since the connections need the widgets
// it creates.
TFFuncEdit::TFFuncEdit(tMainAccess& main, QWidget* parent) : QDialog(parent), Main(main) {
  setWindowTitle(QString::fromUtf8("Funktionseditor"));
  RandomReseed();
  Main.FunctionList().GetFuncs(Funcs);
  SelectedRow = -1;
  PreviewSettings = Main.CurrentSettings();
  BuildForm();
  ConnectEvents();
}

TFFuncEdit::~TFFuncEdit() = default;

// Creates every widget and layout and sets their ranges. No signals are connected here, so the
// setValue and setText calls do not trigger reads.
void TFFuncEdit::BuildForm() {
  auto* root = new QVBoxLayout(this);
  auto* bar = new QMenuBar(this);
  BuildMenu(bar);
  root->setMenuBar(bar);

  Pages = new QTabWidget(this);
  Pages->setObjectName("PageControl");

  // Page "Grundeinstellungen".
  auto* basic = new QWidget;
  auto* basicLayout = new QVBoxLayout(basic);
  auto* funcRow = new QHBoxLayout;
  auto* funcLabel = new QLabel(QString::fromUtf8("Funktionsterm oder Zeichenbefehl "), basic);
  LE_FuncText = MakeEdit("LE_FuncText", basic);
  LE_FuncText->setStyleSheet("QLineEdit { background: yellow; }");
  funcLabel->setBuddy(LE_FuncText);
  SB_PEdit = NewButton(basic, "SB_PEdit", "...");
  funcRow->addWidget(LE_FuncText, 1);
  funcRow->addWidget(SB_PEdit);
  basicLayout->addWidget(funcLabel);
  basicLayout->addLayout(funcRow);

  auto* colours = new QGroupBox(QString::fromUtf8("Farbeinstellungen"), basic);
  auto* colourLayout = new QHBoxLayout(colours);
  // The two colour shapes hold colour 1 and colour 2 of the entry. Their Released signal opens the
  // colour chooser (ConnectEvents).
  S_Col_1 = new tColourShape("S_Col_1", colours);
  S_Col_2 = new tColourShape("S_Col_2", colours);
  CB_Gradient = new QComboBox(colours);
  CB_Gradient->setObjectName("CB_Gradient");
  for (const char* item : GradientItems) CB_Gradient->addItem(QString::fromUtf8(item));
  SB_RandomCol = NewButton(colours, "SB_RandomCol", "Zufallfarben");
  colourLayout->addWidget(new QLabel(QString::fromUtf8("Farbe 1"), colours));
  colourLayout->addWidget(S_Col_1);
  colourLayout->addWidget(new QLabel(QString::fromUtf8("Farbe 2"), colours));
  colourLayout->addWidget(S_Col_2);
  colourLayout->addWidget(new QLabel(QString::fromUtf8("Farbverlauf"), colours));
  colourLayout->addWidget(CB_Gradient);
  colourLayout->addWidget(SB_RandomCol);
  basicLayout->addWidget(colours);

  auto* interval = new QGroupBox(QString::fromUtf8("Intervall"), basic);
  interval->setObjectName("GB_Interval");
  auto* intervalLayout = new QHBoxLayout(interval);
  E_Xmin = MakeEdit("E_Xmin", interval);
  E_Xmax = MakeEdit("E_Xmax", interval);
  E_Xmin->setText("0");
  E_Xmax->setText("0");
  intervalLayout->addWidget(new QLabel("xMin", interval));
  intervalLayout->addWidget(E_Xmin);
  intervalLayout->addWidget(new QLabel("xMax", interval));
  intervalLayout->addWidget(E_Xmax);
  basicLayout->addWidget(interval);

  CB_Active = new QCheckBox(QString::fromUtf8("aktiviert"), basic);
  CB_Active->setObjectName("CB_Active");
  basicLayout->addWidget(CB_Active);
  basicLayout->addStretch();
  Pages->addTab(basic, QString::fromUtf8("Grundeinstellungen"));

  // Page "erweiterte Einstellungen".
  auto* extended = new QWidget;
  auto* form = new QFormLayout(extended);
  LE_FuncName = MakeEdit("LE_FuncName", extended);
  form->addRow(QString::fromUtf8("Funktionsname (optional)"), LE_FuncName);
  FSE_CurvWidth = new QDoubleSpinBox(extended);
  FSE_CurvWidth->setObjectName("FSE_CurvWidth");
  FSE_CurvWidth->setRange(0.5, 15.0);
  FSE_CurvWidth->setSingleStep(0.1);
  FSE_CurvWidth->setDecimals(1);
  // The German locale makes the spin box show and accept a comma as decimal separator.
  FSE_CurvWidth->setLocale(QLocale(QLocale::German));
  form->addRow(QString::fromUtf8("Strichbreite"), FSE_CurvWidth);
  E_Unsharp = MakeEdit("E_Unsharp", extended);
  E_Unsharp->setText("0,1");
  form->addRow(QString::fromUtf8("Unschärfe (Pixel pro Rechenschritt)"), E_Unsharp);
  auto* threadRow = new QHBoxLayout;
  TB_TCount = new QSlider(Qt::Horizontal, extended);
  TB_TCount->setObjectName("TB_TCount");
  // The range 1..32 fits the uint8_t ThreadCount that ReadEntry stores.
  TB_TCount->setRange(1, 32);
  LB_TCount = new QLabel(extended);
  LB_TCount->setObjectName("LB_TCount");
  threadRow->addWidget(TB_TCount, 1);
  threadRow->addWidget(LB_TCount);
  form->addRow(QString::fromUtf8("Thread-Zahl (CPUs)"), threadRow);

  auto* aa = new QGroupBox(QString::fromUtf8("Anti-Aliasing"), extended);
  auto* aaLayout = new QFormLayout(aa);
  SE_AA_hor = new QSpinBox(aa);
  SE_AA_hor->setObjectName("SE_AA_hor");
  SE_AA_ver = new QSpinBox(aa);
  SE_AA_ver->setObjectName("SE_AA_ver");
  // The range 1..255 matches the uint8_t AA levels in tFuncSet.
  for (QSpinBox* s : {SE_AA_hor, SE_AA_ver}) s->setRange(1, 255);
  TB_AA_Mode_Fedit = new QSlider(Qt::Horizontal, aa);
  TB_AA_Mode_Fedit->setObjectName("TB_AA_Mode_Fedit");
  // Mode 1 is the only mode shown without " r" in the table, and the only one whose AaModeText
  // call passes false in AaModeMoved.
  TB_AA_Mode_Fedit->setRange(1, 4);
  TB_AA_Mode_Fedit->setPageStep(1);
  LB_AA_Mode_Fedit = new QLabel(aa);
  LB_AA_Mode_Fedit->setObjectName("LB_AA_Mode_Fedit");
  aaLayout->addRow(QString::fromUtf8("horizontal"), SE_AA_hor);
  aaLayout->addRow(QString::fromUtf8("vertikal"), SE_AA_ver);
  aaLayout->addRow(TB_AA_Mode_Fedit);
  aaLayout->addRow(LB_AA_Mode_Fedit);
  form->addRow(aa);
  Pages->addTab(extended, QString::fromUtf8("erweiterte Einstellungen"));

  // Beside the pages: preview and the three buttons.
  auto* side = new QVBoxLayout;
  Img_Preview = new QLabel(this);
  Img_Preview->setObjectName("Img_Preview");
  // Starts square. SetPreview later sets the size from PreviewSizeFor, and ShowEntry draws at the
  // label's current size.
  Img_Preview->setFixedSize(PreviewSize, PreviewSize);
  side->addWidget(Img_Preview, 0, Qt::AlignHCenter);
  SB_OK = NewButton(this, "SB_OK", "übernehmen");
  SpeedButton5 = NewButton(this, "SpeedButton5", "neu");
  SB_del = NewButton(this, "SB_del", "entf");
  // Both buttons act on the selected row. Only SelectRow enables them, and FillGrid disables them
  // again.
  SB_OK->setEnabled(false);
  SB_del->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {SB_OK, SpeedButton5, SB_del}) buttons->addWidget(b);
  side->addLayout(buttons);
  side->addStretch();

  auto* top = new QHBoxLayout;
  top->addWidget(Pages, 1);
  top->addLayout(side);
  root->addLayout(top);

  SG_Func = new QTableWidget(this);
  SG_Func->setObjectName("SG_Func");
  SG_Func->setColumnCount(11);
  SG_Func->verticalHeader()->hide();
  // The table is read-only. Entries change only through the form and the three buttons.
  SG_Func->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SG_Func->setSelectionMode(QAbstractItemView::SingleSelection);
  SG_Func->setAlternatingRowColors(true);
  QPalette pal = SG_Func->palette();
  pal.setColor(QPalette::AlternateBase, ColourFromBGR(AlternateRowColour));
  SG_Func->setPalette(pal);
  SG_Func->setItemDelegateForColumn(colColour, new tColourCellDelegate(SG_Func));
  SG_Func->horizontalHeader()->setStretchLastSection(true);
  // Only the first ten columns get fixed widths, because the last column, "Bezeichnung",
  // stretches.
  const int widths[] = {40, 220, 50, 40, 60, 60, 60, 45, 60, 45};
  for (int c = 0; c < 10; ++c) SG_Func->setColumnWidth(c, widths[c]);
  root->addWidget(SG_Func, 1);
  resize(820, 560);
}

void TFFuncEdit::BuildMenu(QMenuBar* bar) {
  // Binds a menu item to a parameterless member function, so each menu line below is a single
  // call.
  auto add = [this](QMenu* menu, const char* text, void (TFFuncEdit::*slot)()) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
  };
  QMenu* file = bar->addMenu(QString::fromUtf8("Datei"));
  add(file, "neue Liste beginnen", &TFFuncEdit::NewList);
  add(file, "Liste Öffnen", &TFFuncEdit::OpenListFile);
  add(file, "speichern", &TFFuncEdit::SaveListFile);
  add(file, "speichern unter", &TFFuncEdit::SaveListFileAs);
  add(file, "bestehende Liste integrieren", &TFFuncEdit::IntegrateListFile);

  QMenu* options = bar->addMenu(QString::fromUtf8("Optionen"));
  // Creates checkable items under "Optionen". Their state is stored in the list store through
  // OptionsFromChecks.
  auto check = [options](const char* text) {
    QAction* a = options->addAction(QString::fromUtf8(text));
    a->setCheckable(true);
    return a;
  };
  MI_Preview = check("Vorschau");
  MI_IgnoreInts = check("Intervalle ignorieren");
  MI_IgnoreCols = check("Farben ignorieren");
  MI_IgnoreCurvWidths = check("Strichbreite ignorieren");
  MI_IgnoreUnsharpnes = check("Unschärfe ignorieren");
  MI_IgnorePerfSettings = check("Leistungsmerkmale ignorieren");
  // The preview item goes through SetPreview, which also creates or frees the painter. SetPreview
  // ends with OptionsFromChecks, so the options are stored in both paths.
  connect(MI_Preview, &QAction::triggered, this, [this](bool on) { SetPreview(on); });
  for (QAction* a : {MI_IgnoreInts, MI_IgnoreCols, MI_IgnoreCurvWidths, MI_IgnoreUnsharpnes, MI_IgnorePerfSettings})
    connect(a, &QAction::triggered, this, [this] { OptionsFromChecks(); });

  QMenu* tasks = bar->addMenu(QString::fromUtf8("Aufgaben"));
  add(tasks, "Liste zeichnen", &TFFuncEdit::DrawList);
  add(tasks, "zeige aktive Datei", &TFFuncEdit::ShowActiveFile);
  add(tasks, "aktuelle Eingabe als Endausdruck", &TFFuncEdit::EvaluateInput);
}

QAction* TFFuncEdit::MenuAction(const QString& text) const {
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

void TFFuncEdit::ConnectEvents() {
  // Leaving an edit reads the form; the two interval fields are read as a
  // pair when focus leaves both (see eventFilter).
  for (QLineEdit* e : {LE_FuncText, LE_FuncName, E_Xmin, E_Xmax, E_Unsharp}) e->installEventFilter(this);
  // Return in an empty function field is ignored. In the other edits Return always reads, so their
  // errors still show.
  connect(LE_FuncText, &QLineEdit::returnPressed, this, [this] {
    if (!LE_FuncText->text().isEmpty()) ReadAndShow();
  });
  for (QLineEdit* e : {LE_FuncName, E_Xmin, E_Xmax, E_Unsharp})
    connect(e, &QLineEdit::returnPressed, this, [this] { ReadAndShow(); });
  // activated fires only on a choice by the user, so the combo value that ShowEntry sets does not
  // start another read.
  connect(CB_Gradient, &QComboBox::activated, this, [this] { ReadAndShow(); });
  ConnectCommittedValue(FSE_CurvWidth, [this] { ReadAndShow(); });
  ConnectCommittedValue(SE_AA_hor, [this] { AaLevelLeft(true); });
  ConnectCommittedValue(SE_AA_ver, [this] { AaLevelLeft(false); });
  // The first lambda only updates the thread label. The second one reads the form.
  ConnectTrackBar(
      TB_TCount, [this] { LB_TCount->setText(QString::number(TB_TCount->value()) + " Threads"); },
      [this] { ReadAndShow(); });
  ConnectTrackBar(TB_AA_Mode_Fedit, [this] { AaModeMoved(); }, [this] { ReadAndShow(); });
  connect(S_Col_1, &tColourShape::Released, this, [this] { ChooseShapeColour(S_Col_1); });
  connect(S_Col_2, &tColourShape::Released, this, [this] { ChooseShapeColour(S_Col_2); });
  // Each colour channel is drawn with RandomBelow(256). Both shapes change before the single read.
  connect(SB_RandomCol, &QPushButton::clicked, this, [this] {
    for (tColourShape* s : {S_Col_1, S_Col_2})
      s->SetColour(MakeColour(int(RandomBelow(256)), int(RandomBelow(256)), int(RandomBelow(256))));
    ReadAndShow();
  });
  connect(SB_OK, &QPushButton::clicked, this, &TFFuncEdit::TakeOver);
  connect(SpeedButton5, &QPushButton::clicked, this, &TFFuncEdit::NewEntry);
  connect(SB_del, &QPushButton::clicked, this, &TFFuncEdit::DeleteEntry);
  connect(SB_PEdit, &QPushButton::clicked, this, &TFFuncEdit::EditPoints);
  // Qt gives a zero-based row, stored here one-based: row 0 becomes 1. No current cell (-1) stays
  // -1.
  connect(SG_Func, &QTableWidget::currentCellChanged, this, [this](int row) { SelectedRow = row >= 0 ? row + 1 : -1; });
  // The viewport receives the mouse events and the table receives the keys. eventFilter tells them
  // apart by `watched`.
  SG_Func->viewport()->installEventFilter(this);
  SG_Func->installEventFilter(this);
}

// Clicks and key moves in the table show the entry through SelectRow. Focus leaving an edit reads
// the form, except when focus moves within the interval pair.
bool TFFuncEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SG_Func->viewport()) {
    // FillGrid resets to item selection so no row looks selected after a refill. The first press
    // switches to whole-row selection again.
    if (event->type() == QEvent::MouseButtonPress) SG_Func->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (event->type() == QEvent::MouseButtonRelease) {
      // The base filter runs first and its result is returned, so the release is still delivered.
      // SelectedRow already holds the row that currentCellChanged set.
      bool handled = QDialog::eventFilter(watched, event);
      SelectRow(SelectedRow);
      return handled;
    }
  } else if (watched == SG_Func) {
    // Moving through the table by keyboard shows the entry as a click does,
    // so "übernehmen" never replaces an entry other than the one shown.
    if (event->type() == QEvent::KeyRelease && SelectedRow >= 1) SelectRow(SelectedRow);
  } else if (LeavesField(event)) {
    QWidget* next = QApplication::focusWidget();
    // Without this, typing xMin 5 while xMax is still 0 would meet ReadEntry's hi < lo check and
    // reset both fields to 0 before xMax could be typed.
    bool withinInterval = (watched == E_Xmin || watched == E_Xmax) && (next == E_Xmin || next == E_Xmax);
    if (!withinInterval) ReadAndShow();
  }
  return QDialog::eventFilter(watched, event);
}

void TFFuncEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The setup runs once. Later shows only call the base class.
  if (Shown) return;
  Shown = true;
  ApplyFormLook(*this, *Pages);
  ChecksFromOptions();
  // The form starts with the default entry and "x^2" as its function.
  tFuncSet start = tFunclistDB::DefaultFunc();
  start.funcString = "x^2";
  ShowEntry(start);
  // SetPreview runs before FillGrid. SelectedRow is still -1, so SetPreview reads and shows the
  // form rather than a row.
  SetPreview(MI_Preview->isChecked());
  FillGrid();
}

// Fills `entry` from the form and shows one error message for each field that fails. A field that
// fails leaves its member of `entry` unchanged, and the result is false if any field failed.
bool TFFuncEdit::ReadEntry(tFuncSet& entry) {
  tUserDialog& dlg = UserDialog();
  auto refuse = [&dlg](const char* text) { dlg.ShowMessage("*Eingabefehler*", text, tDlgIcon::Error); };
  bool ok = true;
  entry.AA_Level_hor = static_cast<uint8_t>(SE_AA_hor->value());
  entry.AA_Level_ver = static_cast<uint8_t>(SE_AA_ver->value());
  entry.ThreadCount = static_cast<uint8_t>(TB_TCount->value());
  entry.AA_Mode = static_cast<uint8_t>(TB_AA_Mode_Fedit->value());
  ScaleAaLevelsToMode(entry.AA_Mode, entry.AA_Level_hor, entry.AA_Level_ver);
  entry.CurvWidth = FSE_CurvWidth->value();
  entry.CurvCol = S_Col_1->Colour();
  entry.CurvCol2 = S_Col_2->Colour();
  int grad = CB_Gradient->currentIndex();
  // Combo index 0..2 maps to -1..1. No selection (-1) or any other index gives -1.
  entry.CurvGrad = grad >= 0 && grad <= 2 ? grad - 1 : -1;

  long double lo = 0, hi = 0;
  bool loOk = EditNumber(E_Xmin, lo), hiOk = EditNumber(E_Xmax, hi);
  if (loOk) {
    entry.IntMin = lo;
  } else {
    refuse("Für den Intervall-Beginn darf nur eine reele Zahl eingetragen werden");
    ok = false;
  }
  if (hiOk) {
    entry.IntMax = hi;
  } else {
    refuse("Für das Intervall-Ende darf nur eine reele Zahl eingetragen werden");
    ok = false;
  }
  // Equal bounds pass. Inverted bounds, such as 5 and 2, become 0 and 0 with a warning, but `ok`
  // stays true, so the entry is still accepted.
  if (loOk && hiOk && hi < lo) {
    entry.IntMin = entry.IntMax = 0;
    dlg.ShowMessage("!Warnung!",
                    "Das Intervall-Minimum muss kleiner oder gleich(=>ohne Beschränkung) Intervall-Maximum sein. "
                    "Es folgt eine Zurücksetzung",
                    tDlgIcon::Error);
  }

  long double blur = 0;
  if (!EditNumber(E_Unsharp, blur)) {
    refuse("Für die Unschärfe darf nur eine positive reele Zahl eingetragen werden");
    ok = false;
  } else if (blur <= 0) {
    refuse("Nur Zahlen >0 bitte!");
    ok = false;
  } else {
    entry.Unsharpnes = blur;
  }

  entry.active = CB_Active->isChecked();

  // The console decides what can be plotted; an error code is the failure
  // even when some text came back.
  std::string typed = S(LE_FuncText->text());
  int error = 0;
  std::string prepared = Main.PreparePlotInput(typed, error);
  // The plot counts as accepted only when PreparePlotInput returns text and sets error to 0. When
  // the code has no text, for example error 0 with an empty result, the message for ecEmptyConsole
  // is shown instead.
  if (!prepared.empty() && error == 0) {
    entry.funcString = typed;
  } else {
    entry.funcString.clear();
    std::string text = tKonsole::ErrorText(error);
    if (text.empty()) text = tKonsole::ErrorText(ecEmptyConsole);
    dlg.ShowMessage("*Eingabefehler*", text, tDlgIcon::Error);
    ok = false;
  }
  entry.funcName = S(LE_FuncName->text());
  return ok;
}

// The entry is clamped first so every value fits the widget ranges. The signal blockers stop the
// setters from firing reads that would run ReadAndShow again.
void TFFuncEdit::ShowEntry(const tFuncSet& raw) {
  const tFuncSet e = ClampEntryForDialog(raw);
  {
    const QSignalBlocker b1(SE_AA_hor), b2(SE_AA_ver), b3(TB_TCount), b4(TB_AA_Mode_Fedit), b5(FSE_CurvWidth),
        b6(CB_Gradient), b7(CB_Active), b8(LE_FuncText), b9(LE_FuncName), b10(E_Xmin), b11(E_Xmax),
        b12(E_Unsharp);
    SE_AA_hor->setValue(e.AA_Level_hor);
    SE_AA_ver->setValue(e.AA_Level_ver);
    TB_TCount->setValue(e.ThreadCount);
    LB_TCount->setText(QString::number(e.ThreadCount) + " Threads");
    TB_AA_Mode_Fedit->setValue(e.AA_Mode);
    LB_AA_Mode_Fedit->setText(Q(AaModeText(e.AA_Mode, false)));
    FSE_CurvWidth->setValue(e.CurvWidth);
    S_Col_1->SetColour(e.CurvCol);
    S_Col_2->SetColour(e.CurvCol2);
    CB_Gradient->setCurrentIndex(e.CurvGrad + 1);
    E_Xmin->setText(Q(FloatToText(static_cast<double>(e.IntMin))));
    E_Xmax->setText(Q(FloatToText(static_cast<double>(e.IntMax))));
    E_Unsharp->setText(Q(FloatToText(static_cast<double>(e.Unsharpnes))));
    CB_Active->setChecked(e.active);
    LE_FuncText->setText(Q(e.funcString));
    LE_FuncName->setText(Q(e.funcName));
  }
  if (!MI_Preview->isChecked()) {
    Img_Preview->hide();
    return;
  }
  Img_Preview->show();
  // With the preview on but no painter, the label is shown empty.
  if (!Painter) return;  // drawn once the preview object exists
  // The preview starts from the list settings, then takes the drawing properties of the shown
  // entry and the label's pixel size.
  PreviewSettings = ClampSettingsForDialog(Main.ListSourceSettings());
  PreviewSettings.DrawResX = static_cast<uint16_t>(Img_Preview->width());
  PreviewSettings.DrawResY = static_cast<uint16_t>(Img_Preview->height());
  PreviewSettings.CurvCol = e.CurvCol;
  PreviewSettings.CurvCol2 = e.CurvCol2;
  PreviewSettings.CurvGrad = static_cast<int8_t>(e.CurvGrad);
  PreviewSettings.AA_Level_hor = e.AA_Level_hor;
  PreviewSettings.AA_Level_ver = e.AA_Level_ver;
  PreviewSettings.AA_Mode = e.AA_Mode;
  PreviewSettings.ThreadCount = e.ThreadCount;
  PreviewSettings.unsharpnes = static_cast<double>(e.Unsharpnes);
  PreviewSettings.CurvWidth = e.CurvWidth;
  // A white picture of the preview size. DrawCurve paints onto it before the label shows it.
  QImage picture(PreviewSettings.DrawResX, PreviewSettings.DrawResY, QImage::Format_RGB888);
  picture.fill(Qt::white);
  Painter->DrawCurve(e.funcString, static_cast<double>(e.IntMin), static_cast<double>(e.IntMax), PreviewSettings,
                     picture);
  ShowImage(Img_Preview, picture);
}

// Rebuilds the table from Funcs, not from the store, so Refill must update Funcs first. The
// selection, SelectedRow and both buttons are reset.
void TFFuncEdit::FillGrid() {
  // Clearing the current cell first makes currentCellChanged report -1 while the rows still exist.
  SG_Func->setCurrentCell(-1, -1);
  SG_Func->clearContents();
  SG_Func->setRowCount(0);
  SG_Func->setColumnCount(11);
  QStringList titles;
  for (const char* t : ColumnTitles) titles << QString::fromUtf8(t);
  SG_Func->setHorizontalHeaderLabels(titles);
  SG_Func->setRowCount(static_cast<int>(Funcs.size()));
  for (int i = 0; i < static_cast<int>(Funcs.size()); ++i) {
    const tFuncSet& f = Funcs[static_cast<size_t>(i)];
    // For example, levels 2 and 3 in mode 2 give "2x3 r".
    std::string aa = std::to_string(f.AA_Level_hor) + "x" + std::to_string(f.AA_Level_ver);
    if (f.AA_Mode != 1) aa += " r";
    const std::string cells[11] = {std::to_string(i),
                                   f.funcString,
                                   "",
                                   FloatToText(f.CurvWidth),
                                   FloatToText(static_cast<double>(f.Unsharpnes)),
                                   FloatToText(static_cast<double>(f.IntMin)),
                                   FloatToText(static_cast<double>(f.IntMax)),
                                   std::to_string(f.ThreadCount),
                                   aa,
                                   f.active ? "ja" : "nein",
                                   f.funcName};
    // The colour column gets an empty text. Its look comes from the three roles set next, painted
    // by tColourCellDelegate.
    for (int c = 0; c < 11; ++c) SG_Func->setItem(i, c, new QTableWidgetItem(Q(cells[c])));
    QTableWidgetItem* colour = SG_Func->item(i, colColour);
    colour->setData(RoleColour1, f.CurvCol);
    colour->setData(RoleColour2, f.CurvCol2);
    colour->setData(RoleGradient, f.CurvGrad);
  }
  SG_Func->setSelectionBehavior(QAbstractItemView::SelectItems);
  SG_Func->clearSelection();
  SelectedRow = -1;
  SB_OK->setEnabled(false);
  SB_del->setEnabled(false);
}

// Creates the painter when the preview is switched on and frees it when it is switched off. Then
// it shows the selected row's entry, or else the form as read, hiding the preview if the read
// fails.
void TFFuncEdit::SetPreview(bool on) {
  if (on) {
    // The preview size follows the current drawing settings through PreviewSizeFor, with
    // PreviewSize passed along.
    Img_Preview->setFixedSize(PreviewSizeFor(Main.CurrentSettings(), PreviewSize));
    if (!Painter) Painter = MakePreviewPainter();
  } else {
    Painter.reset();
  }
  if (SelectedRow >= 1 && SelectedRow <= static_cast<int>(Funcs.size())) {
    ShowEntry(Funcs[static_cast<size_t>(SelectedRow - 1)]);
  } else {
    tFuncSet e;
    if (ReadEntry(e))
      ShowEntry(e);
    else
      Img_Preview->hide();
  }
  OptionsFromChecks();
}

void TFFuncEdit::SelectRow(int row) {
  SelectedRow = row;
  // Out-of-range rows are still stored, so TakeOver and DeleteEntry later test their own bounds.
  // Only rows 1..Funcs.size() fill the form and enable the buttons.
  if (row < 1 || row > static_cast<int>(Funcs.size())) return;
  ShowEntry(Funcs[static_cast<size_t>(row - 1)]);
  SB_OK->setEnabled(true);
  SB_del->setEnabled(true);
}

void TFFuncEdit::ReadAndShow() {
  // Shown blocks reads before the first showEvent. Closed blocks focus events that arrive while
  // the dialog closes, after done has freed the painter and Funcs.
  if (Busy || !Shown || Closed) return;  // a box of this read moved the focus
  Busy = true;
  tFuncSet e;
  if (ReadEntry(e)) ShowEntry(e);
  Busy = false;
}

// The store is the authority. Each change goes there first and is copied back before the table is
// rebuilt.
void TFFuncEdit::Refill() {
  Main.FunctionList().GetFuncs(Funcs);
  FillGrid();
}

// Loads the menu checks from the store's options.
void TFFuncEdit::ChecksFromOptions() {
  tListOptions o = Main.FunctionList().GetOptions();
  MI_Preview->setChecked(o.Preview);
  MI_IgnoreInts->setChecked(o.IgnoreInts);
  MI_IgnoreCols->setChecked(o.IgnoreCols);
  MI_IgnoreCurvWidths->setChecked(o.IgnoreCurvWidths);
  MI_IgnoreUnsharpnes->setChecked(o.IgnoreUnsharpnes);
  MI_IgnorePerfSettings->setChecked(o.IgnorePerfSettings);
}

// Writes the menu checks back to the store's options. It is called after any check changes and at
// the end of SetPreview.
void TFFuncEdit::OptionsFromChecks() {
  tListOptions o;
  o.Preview = MI_Preview->isChecked();
  o.IgnoreInts = MI_IgnoreInts->isChecked();
  o.IgnoreCols = MI_IgnoreCols->isChecked();
  o.IgnoreCurvWidths = MI_IgnoreCurvWidths->isChecked();
  o.IgnoreUnsharpnes = MI_IgnoreUnsharpnes->isChecked();
  o.IgnorePerfSettings = MI_IgnorePerfSettings->isChecked();
  Main.FunctionList().SetOptions(o);
}

// `horizontal` tells LimitAaSpinsKeeping which spin was edited, then the form is read with the
// adjusted levels.
void TFFuncEdit::AaLevelLeft(bool horizontal) {
  LimitAaSpinsKeeping(TB_AA_Mode_Fedit->value(), SE_AA_hor, SE_AA_ver, horizontal);
  ReadAndShow();
}

// Moving the bar updates only the label and the spins. The read happens in the second
// ConnectTrackBar callback.
void TFFuncEdit::AaModeMoved() {
  int mode = TB_AA_Mode_Fedit->value();
  LB_AA_Mode_Fedit->setText(Q(AaModeText(mode, mode != 1)));
  // The method the bar shows, whether or not the preview is on.
  ScaleAaSpinsToMode(mode, SE_AA_hor, SE_AA_ver);
}

void TFFuncEdit::ChooseShapeColour(tColourShape* shape) {
  int32_t colour = shape->Colour();
  // A cancelled chooser leaves the colour as it was and skips the read.
  if (!UserDialog().ChooseColour(colour)) return;
  shape->SetColour(colour);
  ReadAndShow();
}

// Replaces the store entry at zero-based index SelectedRow-1. After Refill both buttons are
// disabled again, and "aktiviert" is ticked for the next entry.
void TFFuncEdit::TakeOver() {
  tFuncSet e;
  if (!ReadEntry(e)) return;
  Main.FunctionList().PutFunc(SelectedRow - 1, e);
  Refill();
  CB_Active->setChecked(true);
}

// SelectedRow is cleared before the store changes. PutFunc gets index -1, as in SaveListFileAs,
// which adds every entry this way.
void TFFuncEdit::NewEntry() {
  tFuncSet e;
  if (!ReadEntry(e)) return;
  SelectedRow = -1;
  Main.FunctionList().PutFunc(-1, e);
  Refill();
}

void TFFuncEdit::DeleteEntry() {
  // The guard also compares against the table's row count, since the table and Funcs are rebuilt
  // together.
  if (Funcs.empty() || SelectedRow < 1 || SelectedRow > SG_Func->rowCount()) return;
  QTableWidgetItem* pos = SG_Func->item(SelectedRow - 1, colPos);
  int64_t index = -1;
  // The index comes from the "Pos" text that FillGrid wrote (zero-based i). If that text does not
  // parse or is out of range, nothing is deleted, but the table is still refilled.
  if (pos && TextToInt(S(pos->text()), index) && index >= 0 && index <= INT32_MAX)
    Main.FunctionList().DeleteFunc(static_cast<int32_t>(index));
  Refill();
  CB_Active->setChecked(true);
}

void TFFuncEdit::EditPoints() {
  std::string text = S(LE_FuncText->text());
  // The point editor works on a copy. The field changes only when the editor returns true.
  if (EditPointCloud(this, 1, text)) LE_FuncText->setText(Q(text));
}

// The options are read back after Clear so the menu matches the cleared store. Then the preview is
// redrawn, and the settings history is cleared.
void TFFuncEdit::NewList() {
  Main.FunctionList().Clear();
  SelectedRow = -1;
  Refill();
  ChecksFromOptions();
  SetPreview(MI_Preview->isChecked());
  Main.SettingsObject().ClearHistory(false);
}

void TFFuncEdit::OpenListFile() {
  std::string name;
  // A cancelled dialog or an empty name does nothing.
  if (!UserDialog().ChooseOpenFile(ListFileFilter, ListFileExt, name) || name.empty()) return;
  tFunclistDB& store = Main.FunctionList();
  if (!store.OpenList(name)) {
    // A missing file changes nothing quietly; one that cannot be read is said.
    if (FileExists(name))
      UserDialog().ShowMessage("!Fehler!", "Die Liste \"" + name + "\" konnte nicht gelesen werden.",
                               tDlgIcon::Error);
    return;
  }
  tVtrSettings& settings = Main.SettingsObject();
  settings.ClearHistory(false);
  // The settings file that belongs to the list is looked for by tFunclistDB::CompanionName.
  // Without it the list settings stay as they were.
  std::string companion = tFunclistDB::CompanionName(name);
  if (FileExists(companion)) {
    if (UserDialog().AskYesNo("?Frage?",
                              "Es ist eine Settingsdatei zu dieser Liste vorhanden. Soll diese mitgeladen werden?")) {
      // Into a temporary: a file that fails to load leaves the list settings as they were.
      tGlobalSet loaded;
      if (LoadSettingsInto(settings, companion, loaded)) Main.ListSourceSettings() = ClampSettingsForDialog(loaded);
    } else {
      // Declining makes the list draw with the main settings.
      Main.ListSourceSettings() = Main.MainSourceSettings();
    }
  }
  Refill();
  ChecksFromOptions();
  SetPreview(MI_Preview->isChecked());
}

// Asks the question, and on yes writes the list settings next to `listFile`.
void TFFuncEdit::OfferCompanionSave(const std::string& listFile, const char* question) {
  if (UserDialog().AskYesNo("?Frage?", question))
    Main.SettingsObject().SaveToFile(Main.ListSourceSettings(), tFunclistDB::CompanionName(listFile));
}

void TFFuncEdit::SaveListFile() {
  tFunclistDB& store = Main.FunctionList();
  // The settings are offered only after the list itself was saved, and under the store's file
  // name.
  if (store.SaveList(""))
    OfferCompanionSave(store.GetFileName(), "Soll auch die Settings-Datei gespeichert bzw. eine angelegt werden?");
}

void TFFuncEdit::SaveListFileAs() {
  std::string name;
  if (!UserDialog().ChooseSaveFile(ListFileFilter, ListFileExt, true, name) || name.empty()) return;
  // The store keeps a file name it already has; a copy without one takes the
  // chosen name on success, so a later "speichern" writes to the new file and
  // never over the original.
  tFunclistDB& store = Main.FunctionList();
  tFunclistDB renamed;
  tFunclist entries;
  store.GetFuncs(entries);
  for (const tFuncSet& f : entries) renamed.PutFunc(-1, f);
  renamed.SetOptions(store.GetOptions());
  if (!renamed.SaveList(name)) return;
  // Assigning replaces the store's entries, options and file name with the copy.
  store = renamed;
  OfferCompanionSave(name, "Soll auch die Settings-Datei angelegt werden?");
}

void TFFuncEdit::IntegrateListFile() {
  tFunclistDB& store = Main.FunctionList();
  // Without a file name in the store, the menu item returns before any dialog.
  if (store.GetFileName().empty()) return;
  std::string name;
  if (UserDialog().ChooseOpenFile(ListFileFilter, ListFileExt, name) && !name.empty()) store.IntegrateList(name);
  Refill();
}

void TFFuncEdit::DrawList() {
  if (Main.FunctionList().Count() == 0) {
    UserDialog().ShowMessage("*Leere Liste*",
                             "Die aktive Liste muss mindestens eine eingetragene Funktion aufweisen, damit diese "
                             "gezeichnet werden kann.",
                             tDlgIcon::Information);
    return;
  }
  // done runs first, so its cleanup happens before drawing. The list is not empty here, so done
  // does not switch back to the main source.
  done(QDialog::Accepted);
  if (!Main.ListSourceSelected()) Main.SelectListSource(true);
  Main.CurrentSettings() = Main.ListSourceSettings();
  Main.DrawGraph();
}

void TFFuncEdit::ShowActiveFile() {
  std::string name = Main.FunctionList().GetFileName();
  if (name.empty())
    name =
        "Es ist keine Liste aus einer Datei geladen. Bitte das Speichern nicht vergessen, falls frische Liste erstellt!";
  UserDialog().ShowMessage("Aktive Datei", name, tDlgIcon::Information);
}

// The console is created on first use and kept for later calls.
void TFFuncEdit::EvaluateInput() {
  if (!Konsole) Konsole = std::make_unique<tKonsole>();
  // A console line: cut before its first "@", lower-cased.
  std::string line = S(LE_FuncText->text());
  // Everything from the first "@" on is dropped, and the rest is lower-cased, so "X^2@abc" becomes
  // "x^2".
  if (size_t at = line.find('@'); at != std::string::npos) line.erase(at);
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string answer = Konsole->Execute(line);
  if (int32_t error = Konsole->GetError(); error != 0) {
    // The typed text stays for correction.
    UserDialog().ShowMessage("*Eingabefehler*", tKonsole::ErrorText(error), tDlgIcon::Error);
    return;
  }
  LE_FuncText->setText(Q(answer));
}

// The cleanup runs once even if done is called again. A list left empty while it was the drawing
// source hands drawing back to the main settings and redraws. Setting Closed first stops
// ReadAndShow during the close.
void TFFuncEdit::done(int result) {
  if (!Closed) {
    Closed = true;
    if (Main.FunctionList().Count() == 0 && Main.ListSourceSelected()) {
      Main.SelectListSource(false);
      Main.CurrentSettings() = Main.MainSourceSettings();
      Main.DrawGraph();
    }
    Painter.reset();
    Funcs.clear();
  }
  QDialog::done(result);
}
