/*
 * Implements the settings dialog, which edits a working copy of the program's global settings and
 * redraws a small preview after every committed change. Each control is registered as a binding: a
 * fill function that copies one setting into the control, and usually a read function that copies
 * it back. Number and text fields have no read function; group readers parse and check them.
 * FillControls pushes Working into all controls and redraws, and ReadControls pulls them back.
 * Both do nothing until the first show has created the preview painter and the first fill has
 * happened. Ok writes Working into the main settings and closes; the other action buttons replace
 * Working and refill.
 */
#include "dialogs/UEinstellungen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "graph/graph_types.h"
#include "platform/numtext.h"
#include "platform/textfile.h"
#include "platform/userdialog.h"
#include "settings/aa_levels.h"
#include "settings/keyed_lines.h"

namespace {

using S = tGlobalSet;

// Combo index is the stored gradient plus one, so the stored values -1, 0 and 1 mean kein,
// vertikal and horizontal.
const char* const GradientItems[] = {"kein", "vertikal", "horizontal"};
const char* const PreviewFunctions[] = {"sin(x)", "tan(x)", "3,2*cos(x^2)*sin(x)"};

// The blur scale: u = 8.2e-5 * 10^(0.084746 * p).
constexpr long double BlurBase = 8.2e-5L;
// Position 1 gives about 9.97e-5 and position 60 about 9.97, so each slider step multiplies the
// blur by about 1.2155.
constexpr long double BlurStep = 0.084746L;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Str(const QString& s) { return s.toStdString(); }

// round(v * 10) / 10 as text: one decimal at most.
std::string OneDecimal(double v) { return FloatToText(RoundHalfEven(v * 10) / 10); }

// Rounds to five decimals; position 1's 9.967e-5 becomes 9.967, then 10, then 0.0001.
std::string BlurLabel(double u) { return FloatToText(std::round(u * 1e5) / 1e5); }

QSlider* MakeBar(const char* name, int lo, int hi, QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(lo, hi);
  // One slider step per page click, so clicking beside the handle moves the value by one.
  bar->setPageStep(1);
  return bar;
}

QLabel* MakeLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

// A group of exclusive radio buttons in a captioned box; button ids 0..n-1.
QGroupBox* MakeRadioGroup(const char* name, const char* caption, std::initializer_list<const char*> items,
                          QButtonGroup*& group, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(QString::fromUtf8(item), box);
    // Each button gets a unique object name made of the group's name and its id.
    radio->setObjectName(QString::fromUtf8(name) + "_" + QString::number(id));
    group->addButton(radio, id++);
    layout->addWidget(radio);
  }
  return box;
}

// Selects button `id` of an exclusive group, or none for an id outside it.
void SelectRadio(QButtonGroup* group, int id) {
  QAbstractButton* b = group->button(id);
  if (b) {
    b->setChecked(true);
    return;
  }
  // An exclusive group will not let its checked button be unchecked, so exclusivity is turned off
  // while every button is cleared.
  group->setExclusive(false);
  for (QAbstractButton* x : group->buttons()) x->setChecked(false);
  group->setExclusive(true);
}

}  // namespace

// Positions below 1 mean blur 0, which the label shows as "dynamisch"; the slider's own range
// starts at 1.
double TFEinstellungen::BlurOfPosition(int position) {
  if (position < 1) return 0;
  return static_cast<double>(BlurBase * std::pow(10.0L, BlurStep * position));
}

int TFEinstellungen::PositionOfBlur(double blur) {
  // Zero, negative and NaN blur all land on the slider's first position.
  if (!(blur > 0)) return 1;
  // Inverts BlurOfPosition; for a blur of 1.0, log10(1 / 8.2e-5) is about 4.086, and 4.086 /
  // 0.084746 is about 48.2, giving position 48.
  long double p = std::log10(static_cast<long double>(blur) / BlurBase) / BlurStep;
  return RoundToInt(static_cast<double>(p), 1, 60);
}

TFEinstellungen::TFEinstellungen(tMainAccess& main, QWidget* parent) : QDialog(parent), Main(main) {
  setWindowTitle(QString::fromUtf8("Einstellungen"));
  // Working is a copy, so nothing reaches the main settings until Ok. Controls stay unfilled until
  // the first show creates the preview painter.
  Working = Main.CurrentSettings();
  BuildForm();
}

TFEinstellungen::~TFEinstellungen() = default;

// ---------------------------------------------------------------------------
// Binding helpers
// ---------------------------------------------------------------------------

tColourShape* TFEinstellungen::BindColour(const char* name, int32_t S::*field, QWidget* parent) {
  auto* shape = new tColourShape(name, parent);
  // The fill copies the setting's colour into the swatch and the read copies it back, both through
  // the same pointer to member.
  Bindings.push_back({shape, [shape, field](const S& s) { shape->SetColour(s.*field); },
                      [shape, field](S& s) { s.*field = shape->Colour(); }});
  // Releasing the swatch opens the colour chooser. The new colour goes straight into Working by a
  // read and refill.
  connect(shape, &tColourShape::Released, this, [this, shape] { ChooseShapeColour(shape); });
  return shape;
}

QComboBox* TFEinstellungen::BindGradient(const char* name, int8_t S::*field, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (const char* item : GradientItems) combo->addItem(QString::fromUtf8(item));
  // The read treats "no item" (index -1) as index 0, so it stores -1, the same as "kein".
  Bindings.push_back({combo, [combo, field](const S& s) { combo->setCurrentIndex(s.*field + 1); },
                      [combo, field](S& s) { s.*field = static_cast<int8_t>(std::max(combo->currentIndex(), 0) - 1); }});
  // activated fires only on a user choice, so a programmatic fill does not trigger a read.
  connect(combo, &QComboBox::activated, this, [this] { ReadAndFill(); });
  return combo;
}

QSlider* TFEinstellungen::BindFontScale(const char* name, const char* prefix, float S::*field, QWidget* parent,
                                        QLabel*& label) {
  QSlider* bar = MakeBar(name, 0, 38, parent);
  label = MakeLabel((std::string("LB_") + name).c_str(), parent);
  QLabel* l = label;
  std::string p = prefix;
  Bindings.push_back({bar,
                      [bar, l, p, field](const S& s) {
                        // Slider 0..38 covers 0.2..4.0 in steps of 0.1; a scale of 1.0 gives
                        // position (1.0 - 0.2) * 10 = 8, and reading 8 gives 1.0.
                        bar->setValue(RoundToInt((s.*field - 0.2) * 10, 0, 38));
                        l->setText(Q(p + OneDecimal(s.*field)));
                      },
                      [bar, field](S& s) { s.*field = static_cast<float>(bar->value() * 0.1 + 0.2); }});
  ConnectTrackBar(
      bar,
      [this, bar, l, p] {
        if (Painter) l->setText(Q(p + OneDecimal(bar->value() * 0.1 + 0.2)));
      },
      [this] { ReadAndFill(); });
  return bar;
}

// Takes getter and setter functions rather than a pointer to member, because the spun fields
// differ in type and need conversion.
QSpinBox* TFEinstellungen::BindSpin(const char* name, int lo, int hi, std::function<int(const S&)> get,
                                    std::function<void(S&, int)> set, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(lo, hi);
  Bindings.push_back({spin, [spin, get](const S& s) { spin->setValue(get(s)); },
                      [spin, set](S& s) { set(s, spin->value()); }});
  return spin;
}

QCheckBox* TFEinstellungen::BindCheck(const char* name, const char* text, bool S::*field, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(name);
  Bindings.push_back({box, [box, field](const S& s) { box->setChecked(s.*field); },
                      [box, field](S& s) { s.*field = box->isChecked(); }});
  connect(box, &QCheckBox::clicked, this, [this] { ReadAndFill(); });
  return box;
}

QLineEdit* TFEinstellungen::BindNumberEdit(const char* name, double S::*field, std::vector<tNumberEdit>& group,
                                           QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  Bindings.push_back({edit,
                      [edit, field](const S& s) {
                        // MarkFilledText records what was put in, so ReadNumber can recognise an
                        // untouched field and keep the stored double exactly instead of reparsing
                        // the printed text.
                        QString text = Q(FloatToText(s.*field));
                        edit->setText(text);
                        MarkFilledText(edit, text);
                      },
                      nullptr});
  // The order of pushes matters: the group readers index the vectors by position.
  group.push_back({edit, field});
  WatchExit(edit);
  return edit;
}

QLineEdit* TFEinstellungen::BindTextEdit(const char* name, std::string S::*field, size_t maxBytes,
                                         QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // Read later by ReadUnits, which also cuts the text to maxBytes.
  Bindings.push_back({edit, [edit, field](const S& s) { edit->setText(Q(s.*field)); }, nullptr});
  UnitTextEdits.push_back({edit, field, maxBytes});
  WatchExit(edit);
  return edit;
}

void TFEinstellungen::WatchExit(QWidget* w) {
  // The event filter catches leaving the field, which commits it like Return does.
  w->installEventFilter(this);
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    connect(edit, &QLineEdit::returnPressed, this, [this] { ReadAndFill(); });
}

// ---------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------

void TFEinstellungen::BuildForm() {
  Pages = new QTabWidget(this);
  Pages->setObjectName("PageControl");
  Pages->addTab(BuildColourPage(), QString::fromUtf8("Farben/Schrift"));
  Pages->addTab(BuildQualityPage(), QString::fromUtf8("Visuelle Qualität/Leistung"));
  Pages->addTab(BuildCoordinatePage(), QString::fromUtf8("Koordinatensystem"));
  // The dialog uses fixed geometry: tabs on the left, and the preview and action box in a column
  // starting at PreviewLeft.
  Pages->setGeometry(8, 8, 540, 520);

  auto* prevLabel = new QLabel(QString::fromUtf8("Vorschaufunktion"), this);
  prevLabel->setGeometry(PreviewLeft, 8, 180, 20);
  CB_PrevCurv = new QComboBox(this);
  CB_PrevCurv->setObjectName("CB_PrevCurv");
  CB_PrevCurv->setEditable(true);
  // Typed preview functions are used but never added to the list.
  CB_PrevCurv->setInsertPolicy(QComboBox::NoInsert);
  for (const char* f : PreviewFunctions) CB_PrevCurv->addItem(QString::fromUtf8(f));
  CB_PrevCurv->setCurrentIndex(0);
  CB_PrevCurv->setGeometry(PreviewLeft, 30, 180, 26);
  SB_PEdit = NewButton(this, "SB_PEdit", "...");
  SB_PEdit->setGeometry(PreviewLeft + 184, 30, 30, 26);
  CB_PrevCurv->installEventFilter(this);
  // A listed function picked by the user first reads the controls, so edits still pending are not
  // lost when the preview is redrawn.
  connect(CB_PrevCurv, &QComboBox::activated, this, [this] {
    ReadControls();
    FillControls();
  });
  connect(CB_PrevCurv->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    // Return redraws with the typed function but does not read the settings. An empty text leaves
    // the old preview in place.
    if (!CB_PrevCurv->currentText().isEmpty()) FillControls();
  });
  connect(SB_PEdit, &QPushButton::clicked, this, &TFEinstellungen::EditPoints);

  Img_Preview = MakeLabel("Img_Preview", this);
  Img_RulVer_prev = MakeLabel("Img_RulVer_prev", this);
  Img_RulHor_prev = MakeLabel("Img_RulHor_prev", this);
  Img_Ico_prev = MakeLabel("Img_Ico_prev", this);

  QWidget* actions = BuildActions();
  // The action box sits below the preview area, starting 13 pixels left of it, in line with the
  // vertical ruler.
  actions->setGeometry(PreviewLeft - 13, 300, 230, 228);
  setFixedSize(PreviewLeft + 232, 536);
}

QWidget* TFEinstellungen::BuildColourPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  // Two colours and their gradient, for the background and for the curve.
  const struct {
    const char* Caption;
    const char* Shape1;
    int32_t S::*Colour1;
    const char* Shape2;
    int32_t S::*Colour2;
    const char* Combo;
    int8_t S::*Gradient;
  } pairs[] = {
      {"Hintergrund", "S_bgrdCol", &S::bgrdCol, "S_bgrd2Col", &S::bgrdCol2, "CB_grad_bgrd", &S::BgrdGrad},
      {"Funktion", "S_CurvCol", &S::CurvCol, "S_CurvCol2", &S::CurvCol2, "CB_grad_func", &S::CurvGrad},
  };
  // Both groups are built from the same table, and each row binds two colour swatches and one
  // gradient combo.
  for (const auto& p : pairs) {
    auto* box = new QGroupBox(QString::fromUtf8(p.Caption), page);
    auto* boxLayout = new QGridLayout(box);
    boxLayout->addWidget(new QLabel(QString::fromUtf8("Farbe 1"), box), 0, 0);
    boxLayout->addWidget(BindColour(p.Shape1, p.Colour1, box), 0, 1);
    boxLayout->addWidget(new QLabel(QString::fromUtf8("Farbe 2"), box), 0, 2);
    boxLayout->addWidget(BindColour(p.Shape2, p.Colour2, box), 0, 3);
    boxLayout->addWidget(BindGradient(p.Combo, p.Gradient, box), 0, 4);
    layout->addWidget(box);
  }

  auto* system = new QGroupBox(QString::fromUtf8("Koordinatensystem"), page);
  auto* systemLayout = new QGridLayout(system);
  const std::pair<const char*, std::pair<const char*, int32_t S::*>> shapes[] = {
      {"Netzlinien", {"S_GridCol", &S::GridCol}},
      {"Teilstriche", {"S_PinCol", &S::PinCol}},
      {"Achsen", {"S_AxisCol", &S::AxisCol}},
      {"Kreuzchen", {"S_AxisCrossCol", &S::AxisCrossCol}},
  };
  int col = 0;
  // Label and swatch take alternate grid columns, so the four pairs fill columns 0 to 7 of one
  // row.
  for (const auto& [text, shape] : shapes) {
    systemLayout->addWidget(new QLabel(QString::fromUtf8(text), system), 0, col++);
    systemLayout->addWidget(BindColour(shape.first, shape.second, system), 0, col++);
  }
  layout->addWidget(system);

  // Kept as a member because FillControls retitles it whenever RulerMode changes.
  GB_RulCol = new QGroupBox(QString::fromUtf8("Lineal (benutzerdef.)"), page);
  GB_RulCol->setObjectName("GB_RulCol");
  auto* rulLayout = new QGridLayout(GB_RulCol);
  rulLayout->addWidget(new QLabel(QString::fromUtf8("Hintergrund"), GB_RulCol), 0, 0);
  rulLayout->addWidget(BindColour("S_RulbgrdCol", &S::RulBgrdCol, GB_RulCol), 0, 1);
  rulLayout->addWidget(new QLabel(QString::fromUtf8("Schrift"), GB_RulCol), 0, 2);
  rulLayout->addWidget(BindColour("S_RulTextCol", &S::RulTextCol, GB_RulCol), 0, 3);
  layout->addWidget(GB_RulCol);

  auto* fonts = new QGroupBox(QString::fromUtf8("Schriftgrößen"), page);
  auto* fontLayout = new QGridLayout(fonts);
  const struct {
    const char* Name;
    const char* Prefix;
    float S::*Field;
  } scales[] = {{"TB_Scale_rul_font", "Lineal: ", &S::RulFontScale},
                {"TB_Scale_stats_font", "Statistik: ", &S::StatsFontScale},
                {"TB_Scale_Cross_font", "Kreuzchen: ", &S::AxisFontScale}};
  int row = 0;
  for (const auto& s : scales) {
    QLabel* label = nullptr;
    QSlider* bar = BindFontScale(s.Name, s.Prefix, s.Field, fonts, label);
    fontLayout->addWidget(label, row, 0);
    fontLayout->addWidget(bar, row++, 1);
  }
  layout->addWidget(fonts);
  layout->addStretch();
  return page;
}

QWidget* TFEinstellungen::BuildQualityPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);

  auto* blurBox = new QGroupBox(QString::fromUtf8("Unschärfe (pixelbezogen)"), page);
  auto* blurLayout = new QHBoxLayout(blurBox);
  QSlider* blur = MakeBar("TB_unsharpnes", 1, 60, blurBox);
  QLabel* blurLabel = MakeLabel("LB_unsharpnes", blurBox);
  blurLayout->addWidget(blur, 1);
  blurLayout->addWidget(blurLabel);
  // A blur of 0 is shown as position 1 with the label "dynamisch". The read always stores the blur
  // of the slider's position.
  Bindings.push_back({blur,
                      [blur, blurLabel](const S& s) {
                        blur->setValue(PositionOfBlur(s.unsharpnes));
                        blurLabel->setText(s.unsharpnes > 0 ? Q(BlurLabel(s.unsharpnes) + " Pixel/Schritt")
                                                            : QString::fromUtf8("dynamisch"));
                      },
                      [blur](S& s) { s.unsharpnes = BlurOfPosition(blur->value()); }});
  ConnectTrackBar(
      blur,
      [this, blur, blurLabel] {
        if (Painter)
          blurLabel->setText(blur->value() < 1 ? QString::fromUtf8("dynamisch")
                                               : Q(BlurLabel(BlurOfPosition(blur->value()))));
      },
      [this] { ReadAndFill(); });
  layout->addWidget(blurBox);

  auto* widthBox = new QGroupBox(QString::fromUtf8("Strichstärke"), page);
  auto* widthLayout = new QHBoxLayout(widthBox);
  QSlider* width = MakeBar("TB_CurvWidth", 0, 145, widthBox);
  QLabel* widthLabel = MakeLabel("LB_CurvWidth", widthBox);
  widthLayout->addWidget(width, 1);
  widthLayout->addWidget(widthLabel);
  Bindings.push_back({width,
                      [width, widthLabel](const S& s) {
                        // Slider 0..145 covers widths 0.5..15.0 pixels; a width of 2.0 gives 2.0 *
                        // 10 - 5 = 15, and reading 15 gives 15 / 10 + 0.5 = 2.0.
                        width->setValue(RoundToInt(s.CurvWidth * 10 - 5, 0, 145));
                        widthLabel->setText(Q(OneDecimal(s.CurvWidth) + " Pixel"));
                      },
                      [width](S& s) { s.CurvWidth = width->value() / 10.0 + 0.5; }});
  ConnectTrackBar(
      width,
      [this, width, widthLabel] {
        if (Painter) widthLabel->setText(Q(OneDecimal(width->value() / 10.0 + 0.5)));
      },
      [this] { ReadAndFill(); });
  layout->addWidget(widthBox);

  auto* aaBox = new QGroupBox(QString::fromUtf8("Anti-Aliasing"), page);
  auto* aaLayout = new QGridLayout(aaBox);
  SE_AA_hor = BindSpin("SE_AA_hor", 1, 255, [](const S& s) { return int(s.AA_Level_hor); },
                       [](S& s, int v) { s.AA_Level_hor = static_cast<uint8_t>(v); }, aaBox);
  SE_AA_ver = BindSpin("SE_AA_ver", 1, 255, [](const S& s) { return int(s.AA_Level_ver); },
                       [](S& s, int v) { s.AA_Level_ver = static_cast<uint8_t>(v); }, aaBox);
  QLabel* product = MakeLabel("LB_AA", aaBox);
  // Display-only binding showing the product of the two levels; for example 4 and 2 give "8x AA".
  Bindings.push_back({product,
                      [product](const S& s) {
                        product->setText(QString::number(int(s.AA_Level_hor) * int(s.AA_Level_ver)) + "x AA");
                      },
                      nullptr});
  // A committed level change goes through AaLevelLeft, which adjusts the other spin for the
  // current method before reading.
  ConnectCommittedValue(SE_AA_hor, [this] { AaLevelLeft(true); });
  ConnectCommittedValue(SE_AA_ver, [this] { AaLevelLeft(false); });
  TB_AA_Mode = MakeBar("TB_AA_Mode", 1, 4, aaBox);
  LB_AAMode = MakeLabel("LB_AAMode", aaBox);
  Bindings.push_back({TB_AA_Mode,
                      [this](const S& s) {
                        TB_AA_Mode->setValue(s.AA_Mode);
                        LB_AAMode->setText(Q(AaModeText(s.AA_Mode, true)));
                      },
                      [this](S& s) { s.AA_Mode = static_cast<uint16_t>(TB_AA_Mode->value()); }});
  // Moving the method bar rescales both level spins at once. The setting itself is read only when
  // the move is committed.
  ConnectTrackBar(TB_AA_Mode, [this] { AaModeMoved(); }, [this] { ReadAndFill(); });
  aaLayout->addWidget(new QLabel(QString::fromUtf8("horizontal"), aaBox), 0, 0);
  aaLayout->addWidget(SE_AA_hor, 0, 1);
  aaLayout->addWidget(new QLabel(QString::fromUtf8("vertikal"), aaBox), 1, 0);
  aaLayout->addWidget(SE_AA_ver, 1, 1);
  aaLayout->addWidget(product, 0, 2, 2, 1);
  aaLayout->addWidget(new QLabel(QString::fromUtf8("Anti-Aliasing-Verfahren"), aaBox), 2, 0);
  aaLayout->addWidget(TB_AA_Mode, 2, 1);
  aaLayout->addWidget(LB_AAMode, 3, 0, 1, 3);
  layout->addWidget(aaBox);

  auto* threadBox = new QGroupBox(QString::fromUtf8("Thread-Zahl"), page);
  auto* threadLayout = new QHBoxLayout(threadBox);
  QSlider* threads = MakeBar("TB_ThreadCount", 1, 32, threadBox);
  QLabel* threadLabel = MakeLabel("LB_ThreadCount", threadBox);
  threadLayout->addWidget(threads, 1);
  threadLayout->addWidget(threadLabel);
  Bindings.push_back({threads,
                      [threads, threadLabel](const S& s) {
                        threads->setValue(s.ThreadCount);
                        threadLabel->setText(QString::number(s.ThreadCount) + " Threads");
                      },
                      [threads](S& s) { s.ThreadCount = static_cast<uint8_t>(threads->value()); }});
  ConnectTrackBar(
      threads,
      [this, threads, threadLabel] {
        if (Painter) threadLabel->setText(QString::number(threads->value()));
      },
      [this] { ReadAndFill(); });
  layout->addWidget(threadBox);

  auto* termOut = new QGroupBox(QString::fromUtf8("Textausgabe"), page);
  termOut->setObjectName("CG_TermOut");
  auto* termLayout = new QGridLayout(termOut);
  // Plain local array; each lambda below captures it by copy, so the pointers outlive this
  // function.
  QCheckBox* items[3];
  const char* texts[] = {"Funktionsterme", "Funktionsnamen", "Rechenstatistik"};
  for (int i = 0; i < 3; ++i) {
    items[i] = new QCheckBox(QString::fromUtf8(texts[i]), termOut);
    items[i]->setObjectName(QString("CG_TermOut_%1").arg(i));
    termLayout->addWidget(items[i], i, 0);
    connect(items[i], &QCheckBox::clicked, this, [this] { ReadAndFill(); });
  }
  Bindings.push_back({termOut,
                      [items](const S& s) {
                        // TermOut -1 means no text, 0 terms, 1 names, 2 both. Other values leave
                        // the two boxes as they were.
                        if (s.TermOut >= -1 && s.TermOut <= 2) {
                          items[0]->setChecked(s.TermOut == 0 || s.TermOut == 2);
                          items[1]->setChecked(s.TermOut == 1 || s.TermOut == 2);
                        }
                        items[2]->setChecked(s.statistics);
                      },
                      [items](S& s) {
                        // Inverse of the fill: both boxes ticked give -1 + 1 + 2 = 2, and only
                        // names give -1 + 2 = 1.
                        s.TermOut = static_cast<int8_t>(-1 + (items[0]->isChecked() ? 1 : 0) +
                                                        (items[1]->isChecked() ? 2 : 0));
                        s.statistics = items[2]->isChecked();
                      }});
  // Text position in percent of the picture, limited to 1..95.
  QSpinBox* xOut = BindSpin("SE_xOut", 1, 95, [](const S& s) { return int(s.TermKoordX); },
                            [](S& s, int v) { s.TermKoordX = v; }, termOut);
  QSpinBox* yOut = BindSpin("SE_YOut", 1, 95, [](const S& s) { return int(s.TermKoordY); },
                            [](S& s, int v) { s.TermKoordY = v; }, termOut);
  for (QSpinBox* spin : {xOut, yOut}) ConnectCommittedValue(spin, [this] { ReadAndFill(); });
  termLayout->addWidget(new QLabel(QString::fromUtf8("von links [%]:"), termOut), 0, 1);
  termLayout->addWidget(xOut, 0, 2);
  termLayout->addWidget(new QLabel(QString::fromUtf8("von oben [%]:"), termOut), 1, 1);
  termLayout->addWidget(yOut, 1, 2);
  layout->addWidget(termOut);
  layout->addStretch();
  return page;
}

QWidget* TFEinstellungen::BuildCoordinatePage() {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);

  auto* range = new QGroupBox(QString::fromUtf8("Sichtbereich"), page);
  auto* rangeLayout = new QFormLayout(range);
  // The four range edits must be pushed in this order: ReadRange takes index 0..3 as xmin, xmax,
  // ymin, ymax.
  rangeLayout->addRow("x-Min:", BindNumberEdit("E_xMin", &S::xmin, RangeEdits, range));
  rangeLayout->addRow("x-Max:", BindNumberEdit("E_xMax", &S::xmax, RangeEdits, range));
  rangeLayout->addRow("y-Min:", BindNumberEdit("E_yMin", &S::ymin, RangeEdits, range));
  rangeLayout->addRow("y-Max:", BindNumberEdit("E_yMax", &S::ymax, RangeEdits, range));
  layout->addWidget(range, 0, 0);

  auto* distortion = new QWidget(page);
  auto* distortionLayout = new QVBoxLayout(distortion);
  CB_distrFree = new QCheckBox(QString::fromUtf8("verzerrungsfrei"), distortion);
  CB_distrFree->setObjectName("CB_distrFree");
  QGroupBox* open = MakeRadioGroup("RG_DistrFree", "offen", {"x-min", "x-max", "y-min", "y-max"}, DistrFreeGroup,
                                   distortion);
  distortionLayout->addWidget(CB_distrFree);
  distortionLayout->addWidget(open);
  Bindings.push_back({CB_distrFree,
                      [this](const S& s) {
                        // DistortionFree -1 means off; 0..3 name the bound (x-min, x-max, y-min,
                        // y-max) left free to keep the aspect. For -1, SelectRadio clears the
                        // group.
                        CB_distrFree->setChecked(s.DistortionFree >= 0);
                        SelectRadio(DistrFreeGroup, s.DistortionFree);
                      },
                      [this](S& s) {
                        // If the box is ticked but no bound is chosen, checkedId gives -1 and the
                        // setting reads as off; DistortionFreeClicked prevents that for user
                        // clicks.
                        s.DistortionFree = static_cast<int8_t>(CB_distrFree->isChecked() ? DistrFreeGroup->checkedId() : -1);
                      }});
  connect(CB_distrFree, &QCheckBox::clicked, this, &TFEinstellungen::DistortionFreeClicked);
  layout->addWidget(distortion, 0, 1);

  auto* density = new QGroupBox(QString::fromUtf8("Einteilung"), page);
  auto* densityLayout = new QGridLayout(density);
  const struct {
    const char* Text;
    const char* NameX;
    double S::*FieldX;
    const char* NameY;
    double S::*FieldY;
  } densities[] = {
      {"Gitterdichte in x:", "E_GridDens_x", &S::GridDensX, "E_GridDens_y", &S::GridDensY},
      {"Linealdichte in x:", "E_RulDensX", &S::RulDensX, "E_RulDensY", &S::RulDensY},
      {"Pins pro Gitterlinie in x:", "E_PinDens_x", &S::PinSubDensX, "E_PinDens_y", &S::PinSubDensY},
  };
  // Six edits are pushed into DensityEdits in row order (grid x, grid y, ruler x, ruler y, pins x,
  // pins y); ReadDensities reads them into an array of six.
  int densityRow = 0;
  for (const auto& d : densities) {
    densityLayout->addWidget(new QLabel(QString::fromUtf8(d.Text), density), densityRow, 0);
    densityLayout->addWidget(BindNumberEdit(d.NameX, d.FieldX, DensityEdits, density), densityRow, 1);
    densityLayout->addWidget(new QLabel(QString::fromUtf8("y:"), density), densityRow, 2);
    densityLayout->addWidget(BindNumberEdit(d.NameY, d.FieldY, DensityEdits, density), densityRow++, 3);
  }
  CB_dynamicGrid = BindCheck("CB_dynamicGrid", "dynamische Dichteanpassung", &S::DynamicGrid, density);
  densityLayout->addWidget(CB_dynamicGrid, densityRow, 0, 1, 4);
  layout->addWidget(density, 1, 0);

  auto* axes = new QWidget(page);
  auto* axesLayout = new QVBoxLayout(axes);
  axesLayout->addWidget(BindCheck("CB_AxisCross", "Achsenbeschriftung", &S::AxisSign, axes));
  QButtonGroup* rulerGroup = nullptr;
  QGroupBox* ruler = MakeRadioGroup("RG_rul", "Lineal", {"Lineal aus", "farblich angepasst", "aus \"Farben/Schrift\""},
                                    rulerGroup, axes);
  // Button ids 0..2 stand for RulerMode -1..1, so "Lineal aus" is -1 and the colours from
  // "Farben/Schrift" are 1.
  Bindings.push_back({ruler, [rulerGroup](const S& s) { SelectRadio(rulerGroup, s.RulerMode + 1); },
                      [rulerGroup](S& s) {
                        // With no button checked, the stored RulerMode is kept.
                        if (rulerGroup->checkedId() >= 0) s.RulerMode = static_cast<int8_t>(rulerGroup->checkedId() - 1);
                      }});
  connect(rulerGroup, &QButtonGroup::buttonClicked, this, [this] { ReadAndFill(); });
  axesLayout->addWidget(ruler);
  layout->addWidget(axes, 1, 1);

  auto* units = new QGroupBox(QString::fromUtf8("Einheiten"), page);
  auto* unitLayout = new QGridLayout(units);
  CB_Userdef_unit = BindCheck("CB_Userdef_unit", "Benutzerdefinierte Einheiten", &S::UseUsrDefUnits, units);
  unitLayout->addWidget(CB_Userdef_unit, 0, 0, 1, 4);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("x-Einheit:"), units), 1, 0);
  // Unit signs are cut to 5 bytes and unit names, below, to 16.
  unitLayout->addWidget(BindTextEdit("E_UnitSignX", &S::UnitSignX, 5, units), 1, 1);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("y-Einheit:"), units), 1, 2);
  unitLayout->addWidget(BindTextEdit("E_UnitSignY", &S::UnitSignY, 5, units), 1, 3);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("x-Wertigkeit:"), units), 2, 0);
  unitLayout->addWidget(BindNumberEdit("E_UnitValueX", &S::UnitValueX, UnitValueEdits, units), 2, 1);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("y-Wertigkeit:"), units), 2, 2);
  unitLayout->addWidget(BindNumberEdit("E_UnitValueY", &S::UnitValueY, UnitValueEdits, units), 2, 3);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("Bezeichnung x:"), units), 3, 0);
  unitLayout->addWidget(BindTextEdit("E_UnitNameX", &S::UnitNameX, 16, units), 3, 1);
  unitLayout->addWidget(new QLabel(QString::fromUtf8("Bezeichnung y:"), units), 3, 2);
  unitLayout->addWidget(BindTextEdit("E_UnitNameY", &S::UnitNameY, 16, units), 3, 3);
  CB_DrwUSignRul = BindCheck("CB_DrwUSignRul", "Einheiten in Lineal abbilden", &S::DrwUSingRul, units);
  unitLayout->addWidget(CB_DrwUSignRul, 4, 0, 1, 4);
  layout->addWidget(units, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);
  return page;
}

QWidget* TFEinstellungen::BuildActions() {
  auto* box = new QGroupBox(QString::fromUtf8("Aktionen"), this);
  auto* layout = new QVBoxLayout(box);
  const struct {
    const char* Name;
    const char* Text;
    void (TFEinstellungen::*Action)();
  } actions[] = {
      {"SB_Ok", "Ok", &TFEinstellungen::Ok},
      {"SB_Discard", "Änderungen verwerfen", &TFEinstellungen::Discard},
      {"SB_StartSettings", "Start-Einstellungen", &TFEinstellungen::StartSettings},
      {"SB_BaseSettings", "Basis-Einstellungen", &TFEinstellungen::BaseSettingsAction},
      {"SB_LoadSet", "Set Laden", &TFEinstellungen::LoadSet},
      {"SB_SaveSet", "Set speichern unter", &TFEinstellungen::SaveSetAs},
  };
  for (const auto& a : actions) {
    QPushButton* b = NewButton(box, a.Name, a.Text);
    // The member pointer is copied out of the local table so that the lambda owns it.
    auto action = a.Action;
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    layout->addWidget(b);
  }
  return box;
}

void TFEinstellungen::LayoutPreview() {
  // The preview size follows the main program's current settings, not Working.
  QSize size = PreviewSizeFor(Main.CurrentSettings(), PreviewSize);
  int w = size.width(), h = size.height();
  Img_Preview->setGeometry(PreviewLeft, PreviewTop, w, h);
  Img_RulHor_prev->setGeometry(PreviewLeft, PreviewTop + h + 1, w, RulerThickness);
  // The vertical ruler and the corner icon sit 13 pixels left of the preview, and the horizontal
  // ruler one pixel below it.
  Img_RulVer_prev->setGeometry(PreviewLeft - 13, PreviewTop, RulerThickness, h);
  Img_Ico_prev->setGeometry(PreviewLeft - 13, PreviewTop + h + 1, RulerThickness, RulerThickness);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void TFEinstellungen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Setup runs only on the first show, so later shows keep the controls and the painter as they
  // are.
  if (Shown) return;
  Shown = true;
  ApplyFormLook(*this, *Pages);
  // The preview labels are sized first because DrawPreview takes its resolution from the label
  // size. The painter is created next, and only then can FillControls run.
  LayoutPreview();
  Painter = MakePreviewPainter();
  FillControls();
}

bool TFEinstellungen::eventFilter(QObject* watched, QEvent* event) {
  if (LeavesField(event)) {
    // The preview function is not a setting, so leaving its box only redraws; leaving any other
    // watched field reads and refills.
    if (watched == CB_PrevCurv)
      FillControls();
    else
      ReadAndFill();
  }
  // The event is always passed on, never consumed.
  return QDialog::eventFilter(watched, event);
}

void TFEinstellungen::done(int result) {
  // After the reset every handler that checks Painter returns at once, so events that come during
  // closing do nothing.
  Painter.reset();
  QDialog::done(result);
}

void TFEinstellungen::ReadAndFill() {
  // The guard also stops a focus loss caused by an error box from running the same read again and
  // showing the message a second time.
  if (Busy) return;  // a box of this read moved the focus
  Busy = true;
  ReadControls();
  FillControls();
  Busy = false;
}

void TFEinstellungen::AaLevelLeft(bool horizontal) {
  if (!Painter) return;
  // The method the bar shows, which a keyboard change has already moved.
  LimitAaSpinsKeeping(TB_AA_Mode->value(), SE_AA_hor, SE_AA_ver, horizontal);
  ReadAndFill();
}

void TFEinstellungen::AaModeMoved() {
  if (!Painter) return;
  int mode = TB_AA_Mode->value();
  LB_AAMode->setText(Q(AaModeText(mode, true)));
  // Only the label and the spins change while dragging; Working is updated on commit by
  // ReadAndFill.
  ScaleAaSpinsToMode(mode, SE_AA_hor, SE_AA_ver);
}

void TFEinstellungen::DistortionFreeClicked() {
  // A tick without a chosen bound would read as "off": offer x-min instead.
  if (CB_distrFree->isChecked() && DistrFreeGroup->checkedId() < 0) DistrFreeGroup->button(0)->setChecked(true);
  ReadAndFill();
}

void TFEinstellungen::ChooseShapeColour(tColourShape* shape) {
  if (!Painter) return;
  int32_t colour = shape->Colour();
  // A cancelled chooser leaves both the swatch and Working unchanged.
  if (!UserDialog().ChooseColour(colour)) return;
  shape->SetColour(colour);
  ReadAndFill();
}

void TFEinstellungen::EditPoints() {
  std::string text = Str(CB_PrevCurv->currentText());
  // The edited text replaces the preview function only when EditPointCloud returns true.
  if (EditPointCloud(this, 2, text)) CB_PrevCurv->setEditText(Q(text));
}

// ---------------------------------------------------------------------------
// Filling and reading
// ---------------------------------------------------------------------------

void TFEinstellungen::FillControls() {
  if (!Painter) return;
  // Values a file brought in that no control can show are brought into range
  // first, so what is shown, drawn and applied is the same.
  Working = ClampSettingsForDialog(Working);
  for (const tBinding& b : Bindings) {
    // Blocking the control's signals keeps a fill from firing handlers that would read controls
    // still holding old values.
    const QSignalBlocker block(b.Control);
    b.Fill(Working);
  }
  ApplyEnabling();
  GB_RulCol->setTitle(QString::fromUtf8(Working.RulerMode == 1 ? "eigene Linealfarbe - aktiv"
                                                                 : "eigene Linealfarbe - inaktiv"));
  // Negative RulerMode means rulers off, so the ruler images are hidden.
  bool rulers = Working.RulerMode >= 0;
  for (QLabel* l : {Img_RulVer_prev, Img_RulHor_prev, Img_Ico_prev}) l->setVisible(rulers);
  DrawPreview();
  // Reads are allowed only from here on, so controls built but never filled can't overwrite
  // Working.
  IsFilled = true;
}

void TFEinstellungen::ApplyEnabling() {
  for (const tNumberEdit& e : DensityEdits)
    if (e.Field != &S::PinSubDensX && e.Field != &S::PinSubDensY) e.Edit->setEnabled(!Working.DynamicGrid);
  for (const tNumberEdit& e : UnitValueEdits) e.Edit->setEnabled(Working.UseUsrDefUnits);
  for (const tTextEdit& e : UnitTextEdits) e.Edit->setEnabled(Working.UseUsrDefUnits);
  CB_DrwUSignRul->setEnabled(Working.UseUsrDefUnits);
}

void TFEinstellungen::DrawPreview() {
  // A separate copy, so the size and range replaced for drawing never reach Working.
  Preview = Working;
  Preview.DrawResX = static_cast<uint16_t>(Img_Preview->width());
  Preview.DrawResY = static_cast<uint16_t>(Img_Preview->height());
  // A range no control would accept still draws: the preview shows the Basis range.
  if (!(Preview.xmin < Preview.xmax) || !(Preview.ymin < Preview.ymax)) {
    const tGlobalSet basis;
    Preview.xmin = basis.xmin;
    Preview.xmax = basis.xmax;
    Preview.ymin = basis.ymin;
    Preview.ymax = basis.ymax;
  }
  QImage picture(Preview.DrawResX, Preview.DrawResY, QImage::Format_RGB888);
  picture.fill(Qt::white);
  Painter->DrawCurve(Str(CB_PrevCurv->currentText()), 0, 0, Preview, picture);
  ShowImage(Img_Preview, picture);
  if (Preview.RulerMode < 0) return;
  // The ruler images are drawn only when rulers are on; their labels are hidden otherwise.
  QImage hor(Img_RulHor_prev->size(), QImage::Format_RGB888), ver(Img_RulVer_prev->size(), QImage::Format_RGB888),
      icon(Img_Ico_prev->size(), QImage::Format_RGB888);
  Painter->DrawRulers(hor, ver, icon);
  ShowImage(Img_RulHor_prev, hor);
  ShowImage(Img_RulVer_prev, ver);
  ShowImage(Img_Ico_prev, icon);
}

bool TFEinstellungen::ReadNumber(const tNumberEdit& e, double& out) const {
  QString text = e.Edit->text();
  // An untouched field returns the stored value without parsing.
  if (TextUnchangedSinceFill(e.Edit, text)) {
    out = Working.*e.Field;
    return true;
  }
  double v = 0;
  // Text that does not parse, or parses to an infinite or NaN value, fails and leaves out
  // unchanged.
  if (!TextToFloat(Str(text.trimmed()), v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

void TFEinstellungen::ReadControls() {
  if (!IsFilled || !Painter) return;
  // Bindings without a read function (number, text and display fields) are skipped here and
  // handled by the group readers below.
  for (const tBinding& b : Bindings)
    if (b.Read) b.Read(Working);
  // The AA levels are adjusted to the method after both have been read.
  ScaleAaLevelsToMode(Working.AA_Mode, Working.AA_Level_hor, Working.AA_Level_ver);
  // Each group fails on its own; the others are still stored.
  ReadRange(Working);
  ReadDensities(Working);
  ReadUnits(Working);
}

void TFEinstellungen::ReadRange(tGlobalSet& w) {
  double v[4];
  bool converted = true;
  // ReadNumber is written first so it still runs for every field after a failure; a short-circuit
  // would skip the rest.
  for (size_t i = 0; i < 4; ++i) converted = ReadNumber(RangeEdits[i], v[i]) && converted;
  tUserDialog& dlg = UserDialog();
  if (!converted) {
    dlg.ShowMessage("*Eingabefehler*",
                    "In die Felder zur Bestimmung des Sichtbereichs sind ausschließlich reele Zahlen einzutragen!",
                    tDlgIcon::Error);
    // On any bad field none of the four bounds is stored.
    return;
  }
  // The negated test also rejects NaN and equal bounds, for example xmin = xmax = 1.
  if (!(v[0] < v[1]) || !(v[2] < v[3])) {
    dlg.ShowMessage("*Eingabefehler*",
                    "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende "
                    "Maximalwert",
                    tDlgIcon::Error);
    return;
  }
  w.xmin = v[0];
  w.xmax = v[1];
  w.ymin = v[2];
  w.ymax = v[3];
  // The free bound follows the main picture's aspect; without a picture there
  // is nothing to follow.
  int pw = Main.MainPictureWidth(), ph = Main.MainPictureHeight();
  if (pw <= 0 || ph <= 0) return;
  tGlobalSet sized = w;
  // The main picture size is clamped to 65535 so it fits the 16-bit resolution fields.
  sized.DrawResX = static_cast<uint16_t>(std::min(pw, 65535));
  sized.DrawResY = static_cast<uint16_t>(std::min(ph, 65535));
  // ApplyDistortionFree may move the free bound to match that aspect; only the four bounds are
  // taken from its result.
  sized = Main.SettingsObject().ApplyDistortionFree(sized);
  w.xmin = sized.xmin;
  w.xmax = sized.xmax;
  w.ymin = sized.ymin;
  w.ymax = sized.ymax;
}

void TFEinstellungen::ReadDensities(tGlobalSet& w) {
  double v[6];
  bool converted = true;
  // The loop reads every field even after one fails, and assumes exactly six density edits.
  for (size_t i = 0; i < DensityEdits.size(); ++i) converted = ReadNumber(DensityEdits[i], v[i]) && converted;
  if (!converted) {
    UserDialog().ShowMessage("*Eingabefehler*",
                             "In die Felder zur Bestimmung der Koordinatensystemeinteilung sind ausschließlich "
                             "positive reele Zahlen einzutragen!",
                             tDlgIcon::Error);
    return;
  }
  // Zero is accepted; only negative densities are rejected, and then none of the six is stored.
  if (!std::all_of(v, v + 6, [](double d) { return d >= 0; })) {
    UserDialog().ShowMessage("*Eingabefehler*",
                             "Gitternetz-Dichte und die Teilstrich-Subdichte müssen größer oder gleich 0 sein!",
                             tDlgIcon::Error);
    return;
  }
  // Values are stored through the same pointers to member the edits were bound with, in the same
  // order.
  for (size_t i = 0; i < DensityEdits.size(); ++i) w.*DensityEdits[i].Field = v[i];
}

void TFEinstellungen::ReadUnits(tGlobalSet& w) {
  double v[2];
  bool converted = ReadNumber(UnitValueEdits[0], v[0]);
  converted = ReadNumber(UnitValueEdits[1], v[1]) && converted;
  if (!converted) {
    UserDialog().ShowMessage("*Eingabefehler*", "Die Wertigkeiten müssen reele Zahlen >0 sein!", tDlgIcon::Error);
    return;
  }
  // Both unit values must be positive; otherwise both keep their old values.
  if (v[0] > 0 && v[1] > 0) {
    w.*UnitValueEdits[0].Field = v[0];
    w.*UnitValueEdits[1].Field = v[1];
  } else {
    UserDialog().ShowMessage("*Eingabefehler*", "Wertigkeiten müssen größer als 0 sein!", tDlgIcon::Error);
  }
  // Unit texts are stored even when the numbers were rejected, each cut to its byte limit.
  for (const tTextEdit& e : UnitTextEdits) w.*e.Field = CutShortString(Str(e.Edit->text()), e.MaxBytes);
}

// ---------------------------------------------------------------------------
// Actions
// ---------------------------------------------------------------------------

void TFEinstellungen::Ok() {
  if (OkRunning) return;  // a second click while the first is applied
  OkRunning = true;
  // Pending events, such as a field's focus-leave commit, are handled before the final read;
  // OkRunning stops a click queued among them from running Ok again.
  QCoreApplication::processEvents();
  ReadControls();
  // The main settings are pushed to history before Working overwrites them, so the history holds
  // the state before Ok.
  Main.SettingsObject().PushHistory(!Main.ListSourceSelected(), Main.CurrentSettings());
  Main.CurrentSettings() = Working;
  QPalette busy = palette();
  busy.setColor(QPalette::Window, ColourFromBGR(0x008000));
  setPalette(busy);
  setAutoFillBackground(true);
  // repaint paints right away, unlike update, so the tinted, disabled dialog is visible before
  // DrawGraph runs.
  repaint();
  setEnabled(false);
  Main.DrawGraph();
  done(QDialog::Accepted);
}

void TFEinstellungen::Discard() {
  // Drops everything not yet applied with Ok and shows the main program's settings again.
  Working = Main.CurrentSettings();
  FillControls();
}

void TFEinstellungen::StartSettings() {
  tVtrSettings& settings = Main.SettingsObject();
  // The start file is used when present; otherwise Working gets the Basis settings.
  if (FileExists(DefaultsFileName))
    LoadSettingsInto(settings, DefaultsFileName, Working);
  else
    settings.BaseSettings(Working);  // no start file: the Basis defaults
  FillControls();
}

void TFEinstellungen::BaseSettingsAction() {
  tGlobalSet base;
  Main.SettingsObject().BaseSettings(base);
  const tGlobalSet& cur = Main.CurrentSettings();
  // Window size, resolution and maximised state come from the current settings rather than the
  // Basis settings.
  base.DrawResX = cur.DrawResX;
  base.DrawResY = cur.DrawResY;
  base.MainWidth = cur.MainWidth;
  base.MainHeight = cur.MainHeight;
  base.Maximized = cur.Maximized;
  Working = base;
  FillControls();
}

void TFEinstellungen::LoadSet() {
  std::string name;
  // A cancelled chooser or an empty name changes nothing.
  if (!UserDialog().ChooseOpenFile(SettingsFileFilter, SettingsFileExt, name) || name.empty()) return;
  LoadSettingsInto(Main.SettingsObject(), name, Working);
  FillControls();
}

void TFEinstellungen::SaveSetAs() {
  std::string name;
  if (!UserDialog().ChooseSaveFile(SettingsFileFilter, SettingsFileExt, true, name) || name.empty()) return;
  // Saves Working as it stands after the last read and refill.
  Main.SettingsObject().SaveToFile(Working, name);
}
