// The function list editor "Funktionseditor": the list of the main window's
// store in a table, one entry at a time in a form with a live preview, list
// files with their settings companions, the list options, and drawing the list
// in the main window.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "dialogs/dialog_support.h"
#include "dialogs/main_access.h"
#include "settings/uFunclistDB.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class tKonsole;

class TFFuncEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* ListFileFilter = "Veltrana Function List (*.vfl)|*.vfl";
  static constexpr const char* ListFileExt = ".vfl";
  static constexpr int PreviewSize = 160;

  explicit TFFuncEdit(tMainAccess& main, QWidget* parent = nullptr);
  ~TFFuncEdit() override;

  /// Controls into an entry with every check and its message boxes; true on
  /// success.
  bool ReadEntry(tFuncSet& entry);
  /// An entry into the controls and, while the preview is on, the preview.
  void ShowEntry(const tFuncSet& entry);
  /// The table from the local copy; no row selected afterwards.
  void FillGrid();
  /// Preview on or off (see the "Vorschau" option).
  void SetPreview(bool on);

  /// The local copy of the list and the selected table row (-1: none; row r
  /// shows entry r - 1, as row 0 holds the titles).
  const tFunclist& LocalList() const { return Funcs; }
  int Selection() const { return SelectedRow; }
  /// A mouse-up on table row `row` (1 = first entry).
  void SelectRow(int row);
  /// True while the preview drawing object exists.
  bool HasPreviewPainter() const { return Painter != nullptr; }
  /// A menu action by its text, for the window's own tests and shortcuts.
  QAction* MenuAction(const QString& text) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void done(int result) override;

 private:
  tMainAccess& Main;
  tFunclist Funcs;
  int SelectedRow = -1;
  std::unique_ptr<tPreviewPainter> Painter;
  tGlobalSet PreviewSettings;
  std::unique_ptr<tKonsole> Konsole;
  bool Shown = false;
  bool Busy = false;    // a read with its boxes is running
  bool Closed = false;

  QTabWidget* Pages = nullptr;
  QLineEdit* LE_FuncText = nullptr;
  QPushButton* SB_PEdit = nullptr;
  tColourShape* S_Col_1 = nullptr;
  tColourShape* S_Col_2 = nullptr;
  QComboBox* CB_Gradient = nullptr;
  QPushButton* SB_RandomCol = nullptr;
  QLineEdit* E_Xmin = nullptr;
  QLineEdit* E_Xmax = nullptr;
  QCheckBox* CB_Active = nullptr;
  QLineEdit* LE_FuncName = nullptr;
  QDoubleSpinBox* FSE_CurvWidth = nullptr;
  QLineEdit* E_Unsharp = nullptr;
  QSlider* TB_TCount = nullptr;
  QLabel* LB_TCount = nullptr;
  QSpinBox* SE_AA_hor = nullptr;
  QSpinBox* SE_AA_ver = nullptr;
  QSlider* TB_AA_Mode_Fedit = nullptr;
  QLabel* LB_AA_Mode_Fedit = nullptr;
  QLabel* Img_Preview = nullptr;
  QPushButton* SB_OK = nullptr;
  QPushButton* SpeedButton5 = nullptr;
  QPushButton* SB_del = nullptr;
  QTableWidget* SG_Func = nullptr;
  QAction* MI_Preview = nullptr;
  QAction* MI_IgnoreInts = nullptr;
  QAction* MI_IgnoreCols = nullptr;
  QAction* MI_IgnoreCurvWidths = nullptr;
  QAction* MI_IgnoreUnsharpnes = nullptr;
  QAction* MI_IgnorePerfSettings = nullptr;

  void BuildForm();
  void BuildMenu(class QMenuBar* bar);
  void ConnectEvents();

  // "ReadEntry; if it succeeds, ShowEntry of the entry read".
  void ReadAndShow();
  void Refill();
  void ChecksFromOptions();
  void OptionsFromChecks();
  void AaLevelLeft(bool horizontal);
  void AaModeMoved();
  void ChooseShapeColour(tColourShape* shape);

  void TakeOver();      // "übernehmen"
  void NewEntry();      // "neu"
  void DeleteEntry();   // "entf"
  void EditPoints();    // SB_PEdit
  void NewList();
  void OpenListFile();
  void SaveListFile();
  void SaveListFileAs();
  void IntegrateListFile();
  void DrawList();
  void ShowActiveFile();
  void EvaluateInput();
  // Asks whether to write the list's settings companion of `listFile`.
  void OfferCompanionSave(const std::string& listFile, const char* question);
};
