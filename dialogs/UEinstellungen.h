// The settings dialog "Einstellungen": edits a working copy of the main
// window's current settings on three pages, with a live preview of a chosen
// function at the main picture's aspect, rulers included. One binding table
// ties every control to its settings field for filling and reading.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_support.h"
#include "dialogs/main_access.h"
#include "settings/u_vtr_settings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

class TFEinstellungen : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* SettingsFileFilter = "Einstellungsdatei (*.ini)|*.ini";
  static constexpr const char* SettingsFileExt = ".ini";
  static constexpr int PreviewSize = 180;
  static constexpr int PreviewLeft = 560;
  static constexpr int PreviewTop = 76;
  static constexpr int RulerThickness = 12;

  explicit TFEinstellungen(tMainAccess& main, QWidget* parent = nullptr);
  ~TFEinstellungen() override;

  /// Working copy into the controls and the preview; only once the preview
  /// object exists.
  void FillControls();
  /// Controls into the working copy with the checks of the range, the
  /// densities and the units; only after the first fill.
  void ReadControls();

  const tGlobalSet& WorkingCopy() const { return Working; }
  bool Filled() const { return IsFilled; }
  bool HasPreviewPainter() const { return Painter != nullptr; }

  /// The logarithmic blur scale of TB_unsharpnes: position 1..60 to pixels
  /// per step (below 1: 0, dynamic), and back (clamped to 1..60).
  static double BlurOfPosition(int position);
  static int PositionOfBlur(double blur);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void done(int result) override;

 private:
  // One control bound to its field: how it shows the field and how it reads
  // it back. Fields behind a check (range, densities, units) have no Read;
  // ReadControls checks them as groups from the same tables.
  struct tBinding {
    QWidget* Control;
    std::function<void(const tGlobalSet&)> Fill;
    std::function<void(tGlobalSet&)> Read;
  };
  struct tNumberEdit {
    QLineEdit* Edit;
    double tGlobalSet::*Field;
  };
  struct tTextEdit {
    QLineEdit* Edit;
    std::string tGlobalSet::*Field;
    size_t MaxBytes;
  };

  tMainAccess& Main;
  tGlobalSet Working;
  tGlobalSet Preview;
  std::unique_ptr<tPreviewPainter> Painter;
  bool IsFilled = false;
  bool Shown = false;
  bool Busy = false;       // a read with its boxes is running
  bool OkRunning = false;  // "Ok" acts once

  std::vector<tBinding> Bindings;
  std::vector<tNumberEdit> RangeEdits;    // xmin, xmax, ymin, ymax
  std::vector<tNumberEdit> DensityEdits;  // grid, ruler, tick densities
  std::vector<tNumberEdit> UnitValueEdits;
  std::vector<tTextEdit> UnitTextEdits;   // signs (5 bytes), names (16 bytes)

  QTabWidget* Pages = nullptr;
  QSlider* TB_AA_Mode = nullptr;
  QLabel* LB_AAMode = nullptr;
  QSpinBox* SE_AA_hor = nullptr;
  QSpinBox* SE_AA_ver = nullptr;
  QCheckBox* CB_distrFree = nullptr;
  QButtonGroup* DistrFreeGroup = nullptr;
  QCheckBox* CB_dynamicGrid = nullptr;
  QCheckBox* CB_Userdef_unit = nullptr;
  QCheckBox* CB_DrwUSignRul = nullptr;
  QGroupBox* GB_RulCol = nullptr;
  QComboBox* CB_PrevCurv = nullptr;
  QPushButton* SB_PEdit = nullptr;
  QLabel* Img_Preview = nullptr;
  QLabel* Img_RulVer_prev = nullptr;
  QLabel* Img_RulHor_prev = nullptr;
  QLabel* Img_Ico_prev = nullptr;

  void BuildForm();
  QWidget* BuildColourPage();
  QWidget* BuildQualityPage();
  QWidget* BuildCoordinatePage();
  QWidget* BuildActions();
  void LayoutPreview();

  // Binding helpers: each creates the control's fill and read from its field.
  tColourShape* BindColour(const char* name, int32_t tGlobalSet::*field, QWidget* parent);
  QComboBox* BindGradient(const char* name, int8_t tGlobalSet::*field, QWidget* parent);
  QSlider* BindFontScale(const char* name, const char* prefix, float tGlobalSet::*field, QWidget* parent,
                         QLabel*& label);
  QSpinBox* BindSpin(const char* name, int lo, int hi, std::function<int(const tGlobalSet&)> get,
                     std::function<void(tGlobalSet&, int)> set, QWidget* parent);
  QCheckBox* BindCheck(const char* name, const char* text, bool tGlobalSet::*field, QWidget* parent);
  QLineEdit* BindNumberEdit(const char* name, double tGlobalSet::*field, std::vector<tNumberEdit>& group,
                            QWidget* parent);
  QLineEdit* BindTextEdit(const char* name, std::string tGlobalSet::*field, size_t maxBytes, QWidget* parent);
  void WatchExit(QWidget* w);

  // Reads a number edit: the field's exact value while its text is what the
  // fill wrote, else the strict decimal-comma reading; false if it fails.
  bool ReadNumber(const tNumberEdit& e, double& out) const;
  void ReadRange(tGlobalSet& w);
  void ReadDensities(tGlobalSet& w);
  void ReadUnits(tGlobalSet& w);
  void ApplyEnabling();
  void DrawPreview();

  // "ReadControls, then FillControls", the answer to most user events.
  void ReadAndFill();
  void AaLevelLeft(bool horizontal);
  void AaModeMoved();
  void DistortionFreeClicked();
  void ChooseShapeColour(tColourShape* shape);
  void EditPoints();

  void Ok();
  void Discard();
  void StartSettings();
  void BaseSettingsAction();
  void LoadSet();
  void SaveSetAs();
};
