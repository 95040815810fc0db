// The drawing class: owns the off-screen pictures of the graph face and draws
// background, grid, axes, curves, axis sign, overlay and rulers into them.
// It knows no window: the main window, the dialogs' previews and the picture
// export (also from the command line) all draw through the same routines.
//
// Used from one thread at a time (usually the user-interface thread, or a
// drawing thread that owns it); the computation threads of a curve get copies
// of what they need.
#pragma once

#include <QImage>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "graph/graph_types.h"
#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

/// One ruler label: position along the ruler (column or row) and text.
struct tRulerLabel {
  int At = 0;
  std::string Text;
};

/// The labels of one ruler, the font height that fits them, and whether they
/// are drawn at all.
struct tRulerLayout {
  std::vector<tRulerLabel> Labels;
  int FontPixels = 0;
  bool Visible = false;
};

/// A ruler label: v / unit rounded to 3 - round(log10(range)) decimals, in
/// the shortest decimal form with a comma (never "-0"), then the suffix.
std::string RulerLabelText(double v, double unit, double range, const std::string& suffix);

/// One line of the text overlay: its line index, text and colour.
struct tOverlayLine {
  int Line = 0;
  std::string Text;
  int32_t Colour = 0;
};

class tDrawClass {
 public:
  QImage MainBitmap;       // the graph, DrawResX x DrawResY, RGB888
  QImage RulerHorBitmap;   // ruler below the graph
  QImage RulerVerBitmap;   // ruler left of the graph
  QImage ScaleIconBitmap;  // the square where the rulers meet
  tNumerik Numerik;        // point clouds and "drwint(" items
  tGlobalSet Settings;     // copy for the current drawing
  double ScaleX = 0, ScaleY = 0;
  double IntervalMin = 0, IntervalMax = 0;  // single curve; both 0: whole view
  tDrawList DrawList;
  tPointCloud Points;  // of the last "pointcloud(" item
  bool ListMode = false;
  std::vector<tFuncStats> Stats;
  int32_t t_Receive_Results = 0, t_convert_Results = 0, t_Ksystem = 0, t_frame = 0;

  /// When set (not owned), a drawing in progress stops soon after it turns
  /// true: the computation threads end early and the picture is incomplete.
  /// The caller then discards it.
  const std::atomic<bool>* Cancel = nullptr;

  tDrawClass();
  tDrawClass(const tDrawClass&) = delete;
  tDrawClass& operator=(const tDrawClass&) = delete;

  void SetSingleFunction(const std::string& term, const tGlobalSet& settings);
  void SetSingleFunctionInterval(const std::string& term, double min, double max, const tGlobalSet& settings);
  void SetFunctionList(const tFunclist& list, const tGlobalSet& settings);

  double XToPixel(double x) const { return (x - Settings.xmin) * ScaleX; }
  double YToPixel(double y) const { return (Settings.ymax - y) * ScaleY; }

  /// A 1-2-5 grid density for the dynamic grid: lines per user unit (per
  /// world unit without user units), at least the wanted spacing apart.
  double NiceGridDensity(bool horizontal) const;
  /// The user unit the grid counts in: UnitValueX/Y when user units are on
  /// and the axis has a unit sign (and the value is positive), else 1.
  double UserUnit(bool horizontal) const;

  void DrawBackground();
  void DrawAxisSign();
  /// Sizes the ruler bitmaps to the three images, draws them and copies them in.
  /// Does nothing when RulerMode is -1.
  void DrawRulers(QImage& hor, QImage& ver, QImage& icon);

  /// The labels of the horizontal (x) or vertical (y) ruler of the given
  /// thickness and length, with the fitted font height.
  tRulerLayout RulerLayout(bool horizontal, int thickness, int length) const;
  /// The unit the rulers count in: its value (1 without one) and the label
  /// suffix ("" without one).
  double RulerUnit(bool horizontal, std::string& suffix) const;

  /// Item kind (pkTerm, pkDrwInt, pkPointCloud), inner term, integration
  /// constant and option text; kind 2 fills Points.
  int32_t SplitPlotItem(const std::string& item, std::string& term, double& constant, std::string& options);

  /// Computes one curve with ThreadCount threads into `results` (one pixel list
  /// per thread) and fills the last entry of Stats.
  void ComputeCurve(const std::string& item, tAllThreadresults& results, double min, double max,
                    const tGlobalSet& settings);

  /// The whole picture: background, curves, axis sign, overlay; copied into
  /// `target` (sized to the picture).
  void Draw(QImage& target);

  /// The overlay's lines for the current list, statistics and timings; the
  /// drawing puts its own time into the "t_DrawStats: " line.
  std::vector<tOverlayLine> OverlayLines() const;

 private:
  /// True once the Cancel flag is set.
  bool Cancelled() const;
  void DrawCurves();
  void DrawOverlay();
  /// One ruler into `bmp` (its size gives thickness and length).
  void DrawRuler(QImage& bmp, bool horizontal) const;
};

/// The statistics part of a curve's overlay line: " | t_init:(a..b)ms" and
/// so on, with the smallest and largest value over the curve's threads.
std::string OverlayStatsText(const tFuncStats& stats);

/// The status text after a drawing: "  Gesamtzeit: " + milliseconds + " ms".
std::string StatusTimeText(int64_t milliseconds);
