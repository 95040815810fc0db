// The main window: the graph page (picture, rulers, input line) and the console
// page, the menus, navigation with the mouse, wheel and arrow keys, undo,
// delayed redraw after resizing, picture export, and the start and end of the
// program (settings and recent terms).
//
// Drawings and console lines run on a worker thread while the window stays
// painted and shows that it works; Esc or the "Abbrechen" button abandons the
// work (its answer is discarded, nothing else changes). Input other than that
// is ignored meanwhile, so the window's state cannot change under the worker.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/main_access.h"
#include "graph/UDrawClass.h"
#include "graph/plot_pipeline.h"
#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

class QAction;
class QComboBox;
class QEventLoop;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class tKonsole;

/// A widget that shows a finished picture and nothing else.
class tImageView : public QWidget {
  Q_OBJECT
 public:
  explicit tImageView(QWidget* parent = nullptr);
  /// Kept as RGB32, so that the navigation figure can be drawn in not-xor mode.
  QImage Picture;
  void SetPicture(const QImage& image);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

/// The view after the picture was dragged from `from` to `to` (it follows the
/// mouse); the picture size is DrawResX x DrawResY.
tGlobalSet MovedView(const tGlobalSet& set, QPoint from, QPoint to);
/// The view shown by the rectangle with the corners p1 and p2 of the picture.
tGlobalSet ZoomedView(const tGlobalSet& set, QPoint p1, QPoint p2);

/// Waits up to `ms` milliseconds for abandoned work still running in the
/// background; true when none is left. Called once before the program ends.
bool WaitForBackgroundWork(int ms);

class TFMain : public QMainWindow, public tMainAccess {
  Q_OBJECT
 public:
  /// Runs FormCreate: loads "defaults.ini" and "LastFuncs.lstf" from the
  /// working directory.
  explicit TFMain(QWidget* parent = nullptr);
  ~TFMain() override;

  static constexpr const char* ProductCaption = "-Veltrana-";
  static constexpr const char* BusySuffix = "  -  in Arbeit";

  // ---- tMainAccess
  tGlobalSet& CurrentSettings() override { return CurrentSet; }
  tGlobalSet& MainSourceSettings() override { return MainSourceSet; }
  tGlobalSet& ListSourceSettings() override { return ListSourceSet; }
  tVtrSettings& SettingsObject() override { return Settings; }
  tFunclistDB& FunctionList() override { return Funclist; }
  bool ListSourceSelected() const override;
  void SelectListSource(bool list) override;
  std::string MainInputText() const override;
  void SetMainInputText(const std::string& text) override;
  int MainPictureWidth() const override;
  int MainPictureHeight() const override;
  /// Runs on the worker like a drawing; `error` is -1 when the user abandoned it.
  std::string PreparePlotInput(const std::string& text, int& error) override;
  /// Prepares the input, lays out the page and draws on the worker; the
  /// window's caption then shows the time taken. A call while a drawing runs
  /// is remembered and done after it.
  void DrawGraph() override;

  // ---- operations
  void LayoutMainPage();
  /// kind 0 BMP, 1 JPEG, 2 PNG.
  void ExportPicture(int kind);
  void ExecuteConsoleLine();
  /// Draws (or, called again with the same points, erases) the navigation
  /// figure between DragStart and DragEnd on the shown picture.
  void DrawNavigation();

  // ---- navigation state
  bool Dragging = false;
  QPoint DragStart, DragEnd;
  bool MoveMode = true;
  int64_t ResizeStamp = 0;  // MilliClock of the last resize
  std::string StatusText;

  /// Drawings finished and shown since the start (for tests and benchmarks).
  int DrawingsShown = 0;
  /// True while a drawing or console line runs on the worker.
  bool Working() const { return Busy; }
  /// Abandons the running work, as Esc does.
  void AbandonWork();

  // ---- steps used by the events, public so tests and benchmarks can drive them
  /// Zooms by `factor` (> 1 magnifies) around the picture point `at`; one
  /// undo step.
  void ZoomAt(QPointF at, double factor);
  /// Moves the view by the fractions of its width and height (right and up
  /// positive); one undo step.
  void Pan(double fx, double fy);
  void Undo();

 public slots:
  // Hooks for the modal dialogs built elsewhere; each is wired to its menu
  // item or button and does nothing until its dialog is connected here.
  void MM_Module_FuncEditClick();
  void MM_Module_EqEditClick();
  void MM_EinstellungenClick();
  void SB_PEditClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // owned objects
  std::shared_ptr<tDrawClass> DrawObj;
  std::shared_ptr<tKonsole> Konsole;
  tVtrSettings Settings;
  tFunclistDB Funclist;
  tGlobalSet CurrentSet, MainSourceSet, ListSourceSet;
  tGlobalSet LastValidView;  // the bounds of the last range that could be drawn
  bool Closing = false;
  bool ListSource = false;  // the function list is the source (the menu shows it)

  // controls
  QTabWidget* PC_Main = nullptr;
  QWidget* TS_graph = nullptr;
  QWidget* TS_Konsole = nullptr;
  tImageView* Im_MainGraph = nullptr;
  tImageView* Im_ruler_hor = nullptr;
  tImageView* Im_ruler_ver = nullptr;
  tImageView* Im_ScaleIco = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* CB_Mainfunc = nullptr;
  QPushButton* Button1 = nullptr;
  QToolButton* SB_PEdit = nullptr;
  QTableWidget* SG_Konsole = nullptr;
  QComboBox* CB_Konsole = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QTimer* Timer1 = nullptr;
  QMenu* PM_ImgMain = nullptr;
  QAction *PM_undo = nullptr, *PM_Navi = nullptr, *PM_refresh = nullptr;
  QAction *PM_MoveMode = nullptr, *PM_ZoomMode = nullptr;
  QAction *MM_opt_Source_Main = nullptr, *MM_opt_Source_List = nullptr;
  QAction *MM_opt_navi_move = nullptr, *MM_opt_navi_zoom = nullptr;
  QWidget* BusyPanel = nullptr;
  QLabel* BusyLabel = nullptr;
  QPushButton* BusyAbort = nullptr;
  QTimer* BusyShowTimer = nullptr;

  // worker state
  bool Busy = false;
  bool Abandoned = false;
  bool RedrawPending = false;
  QEventLoop* BusyLoop = nullptr;
  std::shared_ptr<std::atomic<bool>> CancelFlag;
  int KonsoleClickedColumn = -1;
  std::vector<std::string> ConsoleLines;  // typed console lines, oldest first
  int ConsoleLinePos = 0;                 // Up/Down position in ConsoleLines

  void BuildControls();
  void BuildMenus();
  void FormCreate();
  void FormClose();
  void TS_graphResize();
  void TS_KonsoleResize();
  void Timer1Timer();
  void PC_MainChange(int index);
  void Button1Click();
  void CB_MainfuncSelect(int index);
  void RefillRecentTerms();
  void PM_ImgMainPopup(QPoint globalPos);
  void PM_NaviClick();
  void NaviBoundPrompt(const std::string& bound);
  void SetMoveMode(bool move);
  void MM_opt_Source_MainClick();
  void MM_opt_Source_ListClick();
  void MM_Info_aboutClick();
  void SpeedButton2Click();
  void SG_KonsoleDblClick();
  void ResetConsoleTable();

  void GraphMouseDown(QMouseEvent* e);
  void GraphMouseMove(QMouseEvent* e);
  void GraphMouseUp(QMouseEvent* e);
  void GraphWheel(QWheelEvent* e);
  bool GraphKey(QKeyEvent* e);
  bool KonsoleKey(QKeyEvent* e);

  bool UsingMainHistory() const { return !ListSourceSelected(); }
  /// Pushes the current settings and draws `next` (a navigation step).
  void Navigate(const tGlobalSet& next);
  /// The range check of a layout; an invalid range is reported and the last
  /// valid one restored.
  void KeepValidRange();
  void ShowImages(const QImage& graph, const QImage& hor, const QImage& ver, const QImage& icon);

  /// Runs `work` on a worker thread and waits without blocking the window.
  /// False when the work was abandoned (its results must then be ignored).
  bool RunOffGui(const QString& what, std::function<void(const std::atomic<bool>& cancel)> work);
  /// A fresh console for the next line after one was abandoned; the decimal
  /// mode of the old one is kept.
  void ReplaceKonsole(uint16_t decimals);
};
