// Pieces the function list editor and the settings dialog share: colours at
// the Qt boundary, the colour shape, spin boxes and track bars that report
// user changes once, the preview painter, the clamping of settings and list
// entries that came from files, and the hook to the point-cloud editor.
#pragma once

#include <QFrame>
#include <QImage>
#include <QSlider>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/dialog_helpers.h"
#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

class QAbstractSpinBox;
class QEvent;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QLabel;
class QWidget;

/// QColor -> $00BBGGRR (the other way is ColourFromBGR of dialog_helpers.h).
int32_t FromQColor(const QColor& colour);

/// A filled rectangle showing one colour; emits Released on a left mouse-up.
class tColourShape : public QFrame {
  Q_OBJECT
 public:
  explicit tColourShape(const QString& name, QWidget* parent = nullptr);
  int32_t Colour() const { return Value; }
  void SetColour(int32_t colour);

 signals:
  void Released();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t Value = 0;
};

/// Calls `handler` once for each value the user commits in `box`: typed text
/// when it is committed (Enter or leaving the box), each step of the arrows,
/// the keyboard or the wheel. Leaving the box without a change calls it too,
/// unless that value was just handled. Keyboard tracking is switched off.
void ConnectCommittedValue(QAbstractSpinBox* box, std::function<void()> handler);

/// Track bar signals split the way the dialogs react: `moving` for every
/// change of the value (dragging included), `committed` when a change is
/// finished: the mouse released, or a step by keyboard, wheel or click beside
/// the handle. Programmatic changes under a QSignalBlocker report nothing.
void ConnectTrackBar(QSlider* bar, std::function<void()> moving, std::function<void()> committed);

/// Draws previews. The dialogs hold one while their preview is on; the real
/// one owns a drawing class, tests install a recording one.
class tPreviewPainter {
 public:
  virtual ~tPreviewPainter() = default;
  /// One curve (term or drawing command) on [min, max] (both 0: the whole
  /// view) with `settings`; `target` takes the picture of DrawResX x DrawResY.
  virtual void DrawCurve(const std::string& term, double min, double max, const tGlobalSet& settings,
                         QImage& target) = 0;
  /// The rulers and the corner piece of the last DrawCurve, sized to the
  /// three images passed in.
  virtual void DrawRulers(QImage& hor, QImage& ver, QImage& icon) = 0;
};

using tPreviewPainterFactory = std::function<std::unique_ptr<tPreviewPainter>()>;

/// A new painter from the installed factory (the drawing class by default).
std::unique_ptr<tPreviewPainter> MakePreviewPainter();
/// Installs a factory (tests); an empty one restores the default. Returns the
/// previous one.
tPreviewPainterFactory SetPreviewPainterFactory(tPreviewPainterFactory factory);

/// Settings as the dialogs can show and draw them: choices outside their
/// codes become -1 (TermOut, gradients, DistortionFree, RulerMode), numbers are
/// clamped into the dialog ranges (threads 1-32, method 1-4, levels at least 1
/// and within the method's cap, curve width 0.5-15, overlay origin 1-95, font
/// scales 0.2-4), densities below 0 or not numbers become 0, unit values that
/// are not above 0 become 1, a blur that is not a number the Basis default.
/// Valid settings come back unchanged.
tGlobalSet ClampSettingsForDialog(tGlobalSet set);

/// A list entry as the editor can show and draw it: threads 1-32, method 1-4,
/// levels as in the settings, curve width 0.5-15, gradient -1 to 1 (else -1),
/// a blur that is not above 0 the default entry's, an interval that is not
/// numbers or runs backwards none (0, 0).
tFuncSet ClampEntryForDialog(tFuncSet entry);

/// The text of the method label: "ungepuffertes Tetragon" etc. for 1 to 4;
/// with `withCap` followed by " (max. 255xAA)" or " (max. 64xAA)".
std::string AaModeText(int mode, bool withCap);

/// The look of the editors at form show: 9-point font, background
/// RGB(240,240,240), white page control.
void ApplyFormLook(QWidget& form, QTabWidget& pages);

/// The preview's size for a main picture of DrawResX x DrawResY: `side`
/// pixels along the longer direction, the other one round(side / r) or
/// round(side * r) with r = DrawResX / DrawResY; a square without a picture.
QSize PreviewSizeFor(const tGlobalSet& main, int side);

/// The level rules on the two level spin boxes: `LimitAaLevelsKeeping` for
/// the box just left (`horizontal` or not), `ScaleAaLevelsToMode` after a
/// change of method. The boxes are set without signals.
void LimitAaSpinsKeeping(int mode, QSpinBox* hor, QSpinBox* ver, bool horizontal);
void ScaleAaSpinsToMode(int mode, QSpinBox* hor, QSpinBox* ver);

/// True for a focus-out that leaves a field for another one of the window;
/// a message box or another window taking the focus does not count.
bool LeavesField(const QEvent* event);

/// Opens the point-cloud editor for `text` (caller 1: list editor, 2: settings
/// dialog). True with the new term in `text` when the user finished it.
bool EditPointCloud(QWidget* parent, int caller, std::string& text);

/// Loads a settings file into `target` only when it was read completely;
/// otherwise `target` stays as it was and a "!Fehler!" box has said why.
bool LoadSettingsInto(tVtrSettings& settings, const std::string& fileName, tGlobalSet& target);

/// Shows `image` in `label` at the image's size.
void ShowImage(QLabel* label, const QImage& image);

/// Remembers `text` as what `edit`-like widget `w` was filled with, so a read
/// can tell an untouched field (whose exact value is kept) from a typed one.
void MarkFilledText(QWidget* w, const QString& text);
bool TextUnchangedSinceFill(QWidget* w, const QString& text);
