/*
 * Helpers the editor dialogs share. They convert between QColor and packed $00BBGGRR integers,
 * provide a clickable colour swatch, and turn spin box and slider signals into handler calls. They
 * also hold a replaceable factory for preview painters, sanitize settings and list entries before
 * they are shown, and offer small widget utilities. The clamp functions take and return their
 * structs by value, so the caller's original stays untouched. SetSpins writes the level boxes
 * under signal blockers, so handlers wired to their valueChanged do not run again for those
 * writes.
 */
#include "dialogs/dialog_support.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "graph/graph_types.h"
#include "platform/userdialog.h"
#include "settings/aa_levels.h"

#if __has_include("dialogs/UPointEdit.h")
#include "dialogs/UPointEdit.h"
#endif

// Red goes into the low byte, green into the next, blue into the third, and the top byte stays 0:
// red 0x12, green 0x34, blue 0x56 give 0x00563412.
int32_t FromQColor(const QColor& colour) {
  return static_cast<int32_t>((colour.red() & 0xFF) | ((colour.green() & 0xFF) << 8) |
                              ((colour.blue() & 0xFF) << 16));
}

tColourShape::tColourShape(const QString& name, QWidget* parent) : QFrame(parent) {
  setObjectName(name);
  setFrameShape(QFrame::Box);
  // The box frame and a 28 x 20 minimum keep an empty swatch visible; the pointing cursor marks it
  // as clickable.
  setMinimumSize(28, 20);
  setCursor(Qt::PointingHandCursor);
}

void tColourShape::SetColour(int32_t colour) {
  Value = colour;
  // update() schedules a repaint, so the fill follows the new value.
  update();
}

void tColourShape::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // Released fires only when the left button is let go inside the frame, so pressing and then
  // dragging out cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Released();
}

void tColourShape::paintEvent(QPaintEvent* event) {
  {
    // The painter lives in its own block so it has finished before QFrame::paintEvent draws the
    // box frame over the fill.
    QPainter p(this);
    p.fillRect(rect(), ColourFromBGR(Value));
  }
  QFrame::paintEvent(event);
}

void ConnectCommittedValue(QAbstractSpinBox* box, std::function<void()> handler) {
  // Without keyboard tracking, typed text reaches valueChanged only on Enter or focus loss, not on
  // every keystroke.
  box->setKeyboardTracking(false);
  // The text of the value handled last: leaving the box right after an
  // Enter or an arrow step must not check the same value a second time.
  auto handled = std::make_shared<QString>();
  // True when the last handler call came from a value change; only then may the next
  // editingFinished be skipped.
  auto fresh = std::make_shared<bool>(false);
  // byValue is true for valueChanged. Trace: an arrow step to 5 calls the handler, stores "5" and
  // sets fresh. Leaving the box then finds the same text and only clears fresh. Leaving it again
  // without a change calls the handler.
  auto run = [box, handler, handled, fresh](bool byValue) {
    if (!byValue && *fresh && *handled == box->text()) {
      *fresh = false;
      return;
    }
    *fresh = byValue;
    handler();
    *handled = box->text();
  };
  QObject::connect(box, &QAbstractSpinBox::editingFinished, box, [run] { run(false); });
  // Only QSpinBox and QDoubleSpinBox get the value path; any other QAbstractSpinBox reports
  // through editingFinished alone.
  if (auto* spin = qobject_cast<QSpinBox*>(box))
    QObject::connect(spin, &QSpinBox::valueChanged, box, [run] { run(true); });
  else if (auto* fspin = qobject_cast<QDoubleSpinBox*>(box))
    QObject::connect(fspin, &QDoubleSpinBox::valueChanged, box, [run] { run(true); });
}

void ConnectTrackBar(QSlider* bar, std::function<void()> moving, std::function<void()> committed) {
  QObject::connect(bar, &QSlider::valueChanged, bar, [bar, moving, committed] {
    // moving always runs before committed, so committed sees the state moving has already updated.
    moving();
    // Keyboard, wheel and page clicks end their change at once; a drag ends
    // on release.
    if (!bar->isSliderDown()) committed();
  });
  // Ends a drag; it fires on release even when the drag left the value where it was.
  QObject::connect(bar, &QSlider::sliderReleased, bar, [committed] { committed(); });
}

namespace {

tPreviewPainterFactory& InstalledFactory() {
  // A function-local static, so the factory exists at first use from any file; it stays empty
  // until SetPreviewPainterFactory installs one.
  static tPreviewPainterFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<tPreviewPainter> MakeDrawClassPainter();  // preview_painter.cpp

std::unique_ptr<tPreviewPainter> MakePreviewPainter() {
  auto& factory = InstalledFactory();
  // An empty std::function tests false, so the drawing-class painter is the default.
  return factory ? factory() : MakeDrawClassPainter();
}

tPreviewPainterFactory SetPreviewPainterFactory(tPreviewPainterFactory factory) {
  // The current factory is moved out before the new one goes in, so the caller gets it back and
  // can restore it later.
  auto previous = std::move(InstalledFactory());
  InstalledFactory() = std::move(factory);
  return previous;
}

namespace {

template <class T>
T ClampNumber(T v, T lo, T hi, T fallback) {
  // NaN is tested first because std::clamp hands NaN back unchanged, all its comparisons being
  // false; infinities are clamped to lo or hi.
  if (std::isnan(static_cast<double>(v))) return fallback;
  return std::clamp(v, lo, hi);
}

// Codes outside [lo, hi] become -1: a TermOut of 5 with range -1..2 gives -1.
int8_t ValidChoice(int8_t v, int lo, int hi) { return v >= lo && v <= hi ? v : int8_t(-1); }

// Levels at least 1, then within the method's cap.
template <class T>
void ClampAa(T& mode, uint8_t& hor, uint8_t& ver) {
  // The mode is clamped before the levels are touched, so ScaleAaLevelsToMode always gets a method
  // from 1 to 4.
  mode = std::clamp<T>(mode, 1, 4);
  hor = std::max<uint8_t>(hor, 1);
  ver = std::max<uint8_t>(ver, 1);
  ScaleAaLevelsToMode(mode, hor, ver);
}

}  // namespace

tGlobalSet ClampSettingsForDialog(tGlobalSet s) {
  // A default-constructed set supplies the fallbacks for values that cannot be clamped.
  const tGlobalSet basis;
  s.BgrdGrad = ValidChoice(s.BgrdGrad, -1, 1);
  s.CurvGrad = ValidChoice(s.CurvGrad, -1, 1);
  s.TermOut = ValidChoice(s.TermOut, -1, 2);
  s.DistortionFree = ValidChoice(s.DistortionFree, -1, 3);
  s.RulerMode = ValidChoice(s.RulerMode, -1, 1);
  s.ThreadCount = std::clamp<uint8_t>(s.ThreadCount, 1, 32);
  ClampAa(s.AA_Mode, s.AA_Level_hor, s.AA_Level_ver);
  s.CurvWidth = ClampNumber(s.CurvWidth, 0.5, 15.0, basis.CurvWidth);
  // Only NaN and infinity are replaced; any finite blur, negative ones included, is kept.
  if (std::isnan(s.unsharpnes) || std::isinf(s.unsharpnes)) s.unsharpnes = basis.unsharpnes;
  s.TermKoordX = std::clamp(s.TermKoordX, 1, 95);
  s.TermKoordY = std::clamp(s.TermKoordY, 1, 95);
  // The negated test also catches NaN, since NaN >= 0 is false; NaN, negatives and infinities
  // become 0.
  for (double* d : {&s.RulDensX, &s.RulDensY, &s.GridDensX, &s.GridDensY, &s.PinSubDensX, &s.PinSubDensY})
    if (!(*d >= 0) || std::isinf(*d)) *d = 0;
  // Here 0 fails as well: a unit of 0, -2 or NaN becomes 1.
  for (double* d : {&s.UnitValueX, &s.UnitValueY})
    if (!(*d > 0) || std::isinf(*d)) *d = 1;
  for (float* f : {&s.StatsFontScale, &s.RulFontScale, &s.AxisFontScale}) *f = ClampNumber(*f, 0.2f, 4.0f, 1.0f);
  return s;
}

tFuncSet ClampEntryForDialog(tFuncSet e) {
  const tFuncSet def;
  e.ThreadCount = std::clamp<uint8_t>(e.ThreadCount, 1, 32);
  ClampAa(e.AA_Mode, e.AA_Level_hor, e.AA_Level_ver);
  e.CurvWidth = ClampNumber(e.CurvWidth, 0.5, 15.0, def.CurvWidth);
  if (e.CurvGrad < -1 || e.CurvGrad > 1) e.CurvGrad = -1;
  // "Not above 0" covers 0, negatives and NaN alike.
  if (!(e.Unsharpnes > 0) || std::isinf(e.Unsharpnes)) e.Unsharpnes = def.Unsharpnes;
  // NaN fails the <= test, so an interval with a NaN end becomes (0, 0), just as IntMin 5 with
  // IntMax 2 does.
  if (!(e.IntMin <= e.IntMax) || std::isinf(e.IntMin) || std::isinf(e.IntMax)) e.IntMin = e.IntMax = 0;
  return e;
}

std::string AaModeText(int mode, bool withCap) {
  static const char* const names[] = {"ungepuffertes Tetragon", "gepuffertes Hexagon", "gepufferter Kreis",
                                      "gepuffertes Rundeck"};
  // Out-of-range modes show the nearest name: 0 gives the first, 7 the fourth, and the cap text
  // follows the clamped mode.
  int m = std::clamp(mode, 1, 4);
  std::string text = names[m - 1];
  if (withCap) text += m == 1 ? " (max. 255xAA)" : " (max. 64xAA)";
  return text;
}

void ApplyFormLook(QWidget& form, QTabWidget& pages) {
  SetFontSize9(form);
  QPalette pal = form.palette();
  pal.setColor(QPalette::Window, QColor(240, 240, 240));
  form.setPalette(pal);
  pages.setStyleSheet("QTabWidget::pane { background: white; }");
}

QSize PreviewSizeFor(const tGlobalSet& main, int side) {
  int w = side, h = side;
  // Example: with side 200, a picture of 800 x 400 gives r = 2 and 200 x 100, and 300 x 600 gives
  // r = 0.5 and 100 x 200. The max(1, ...) keeps a very flat picture at least one pixel deep.
  if (main.DrawResX > 0 && main.DrawResY > 0) {
    double r = static_cast<double>(main.DrawResX) / main.DrawResY;
    if (r >= 1)
      h = std::max(1, RoundToInt(side / r));
    else
      w = std::max(1, RoundToInt(side * r));
  }
  return QSize(w, h);
}

namespace {

void SetSpins(QSpinBox* hor, QSpinBox* ver, uint8_t h, uint8_t v) {
  // The blockers keep these programmatic values from running the boxes' valueChanged handlers;
  // they end with the function.
  const QSignalBlocker b1(hor), b2(ver);
  hor->setValue(h);
  ver->setValue(v);
}

}  // namespace

void LimitAaSpinsKeeping(int mode, QSpinBox* hor, QSpinBox* ver, bool horizontal) {
  auto h = static_cast<uint8_t>(hor->value()), v = static_cast<uint8_t>(ver->value());
  // For the vertical box the arguments are swapped, so the level just left takes the first
  // parameter's place in both cases.
  if (horizontal)
    LimitAaLevelsKeeping(mode, h, v);
  else
    LimitAaLevelsKeeping(mode, v, h);
  SetSpins(hor, ver, h, v);
}

void ScaleAaSpinsToMode(int mode, QSpinBox* hor, QSpinBox* ver) {
  auto h = static_cast<uint8_t>(hor->value()), v = static_cast<uint8_t>(ver->value());
  ScaleAaLevelsToMode(mode, h, v);
  SetSpins(hor, ver, h, v);
}

bool LeavesField(const QEvent* event) {
  if (event->type() != QEvent::FocusOut) return false;
  auto reason = static_cast<const QFocusEvent*>(event)->reason();
  // Losing focus because the whole window turned inactive or a popup opened is not a move to
  // another field.
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool EditPointCloud(QWidget* parent, int caller, std::string& text) {
#if __has_include("dialogs/UPointEdit.h")
  bool finished = false;
  // finished turns true only when the editor calls back with a result; closing it any other way
  // leaves text as it was.
  TFPointEdit editor(caller, text, [&](const std::string& result) {
    text = result;
    finished = true;
  }, parent);
  editor.exec();
  return finished;
#else
  // HOOK(point editor): without the point-cloud editor the field stays as it is.
  (void)parent;
  (void)caller;
  (void)text;
  return false;
#endif
}

bool LoadSettingsInto(tVtrSettings& settings, const std::string& fileName, tGlobalSet& target) {
  // Loading into a fresh set keeps target untouched when the read fails.
  tGlobalSet loaded;
  // Cleared first so an error left over from an earlier call cannot suppress the message for this
  // one.
  settings.IOError.clear();
  if (settings.LoadFromFile(loaded, fileName)) {
    target = loaded;
    return true;
  }
  // A file that exists but cannot be read was reported by the settings object.
  if (settings.IOError.empty())
    UserDialog().ShowMessage("!Fehler!", "Die Datei \"" + fileName + "\" konnte nicht gelesen werden.",
                             tDlgIcon::Error);
  return false;
}

void ShowImage(QLabel* label, const QImage& image) {
  // Fixing the label to the image size keeps the pixmap at its own pixel size.
  label->setFixedSize(image.size());
  label->setPixmap(QPixmap::fromImage(image));
}

void MarkFilledText(QWidget* w, const QString& text) { w->setProperty("vtrFilledText", text); }

bool TextUnchangedSinceFill(QWidget* w, const QString& text) {
  QVariant v = w->property("vtrFilledText");
  // A widget that was never marked has no such property; the invalid QVariant makes the result
  // false.
  return v.isValid() && v.toString() == text;
}
