// One slice of one curve: sampling, the four anti-aliasing rasterizers, the
// pixel store and the colouring of the finished pixels. tGraphCom runs this on
// its worker thread; tests run it directly.
//
// Everything here works on the object's own fields; the only outside data it
// reads are the point cloud (shared, read-only) and the stop flag.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "graph/graph_types.h"
#include "kernel/u_vtr_kernel.h"
#include "settings/u_vtr_settings.h"

// Job kinds of a slice.
enum : uint8_t {
  jkTerm = 0,
  jkIntegral = 1,
  jkPoints = 2,
};

/// Position of each touched pixel in the pixel list, by column (relative to
/// the slice's first column) and row. Stored in tiles that are allocated on
/// first touch, so a tall, wide picture costs memory only where the curve
/// runs; reads and writes stay constant-time.
class tPixelIndex {
 public:
  static constexpr int32_t Untouched = 2147483647;

  /// Forgets every entry; `cols` x `rows` cells, all untouched.
  void Reset(int cols, int rows);
  int Columns() const { return Cols; }
  int Rows() const { return RowCount; }
  /// Cell (c, r), 0 <= c < Columns(), 0 <= r < Rows().
  int32_t Get(int c, int r) const {
    const int32_t* t = Tiles[(r >> TileBits) * TilesX + (c >> TileBits)].get();
    return t ? t[((r & TileMask) << TileBits) | (c & TileMask)] : Untouched;
  }
  void Set(int c, int r, int32_t v);

 private:
  static constexpr int TileBits = 6;
  static constexpr int TileSide = 1 << TileBits;
  static constexpr int TileMask = TileSide - 1;
  int Cols = 0, RowCount = 0, TilesX = 0;
  std::vector<std::unique_ptr<int32_t[]>> Tiles;
};

/// Limits applied to values that may come unchecked from files.
inline constexpr int MaxThreadCount = 32;
/// Widest stroke drawn, in pixels (the editors offer up to 15).
inline constexpr double MaxCurveWidth = 64.0;
/// Smallest step in pixels; the settings dialog's smallest is about 1e-4.
inline constexpr double MinUnsharpnes = 5e-5;
/// Largest column or row a tPix can hold.
inline constexpr int MaxPixelPosition = 32767;
/// Pixel rows beyond the picture to which a sample's y is clamped.
inline constexpr double TetragonYLimit = 800.0;
inline constexpr double BufferedYLimit = 1500.0;

/// Clamps the fields of a settings record that the curve computation reads
/// to what it can draw: ThreadCount 1..32, each level at least 1 and their
/// product within the store of AA_Mode, CurvWidth 0..MaxCurveWidth (not a
/// number: 0), unsharpnes not a number: -1 (nothing drawn), positive values
/// at least MinUnsharpnes.
void ClampCurveSettings(tGlobalSet& s);

class tCurveRaster {
 public:
  double SliceStartX = 0;
  double SliceEndX = 0;
  double IntegralStart = 0;
  double ScaleX = 0;
  double ScaleY = 0;
  double IntervalMin = 0;
  double IntervalMax = 0;
  uint16_t SliceColumns = 0;
  int32_t SliceFirstColumn = 0;
  tGlobalSet Settings;
  std::string Term;
  /// The slice's own kernel with the term prepared (job kinds 0 and 1); not
  /// owned. tGraphCom sets it for the time of Execute.
  tAnalyse* Kernel = nullptr;
  uint8_t ThreadIndex = 0;
  uint8_t JobKind = jkTerm;
  bool Active = false;
  tPixArray Pixels;
  tPixelIndex PixelIndex;
  std::vector<uint8_t> Coverage;
  std::vector<uint32_t> Masks32;
  std::vector<uint64_t> Masks64;
  /// Points of a point cloud (job kind 2), shared read-only with the caller.
  std::shared_ptr<const tPointCloud> Points;
  int32_t t_postfx = 0;
  int32_t t_init = 0;
  int32_t t_render = 0;
  int32_t t_parser = 0;
  int64_t values = 0;
  /// When set (not owned) and true, sampling stops soon; the pixels found so
  /// far are kept. StopFlag does the same for this slice alone.
  const std::atomic<bool>* Cancel = nullptr;
  std::atomic<bool> StopFlag{false};

  tCurveRaster() = default;
  tCurveRaster(const tCurveRaster&) = delete;
  tCurveRaster& operator=(const tCurveRaster&) = delete;

  /// Slice `index` of the curve over [min, max] (min >= max or not a number:
  /// the whole view) for the clamped settings `s`; inactive when the interval
  /// lies outside the view, the view is empty or the index is not below the
  /// thread count. Clears the pixel store.
  void SetupSlice(uint8_t index, double min, double max, const tGlobalSet& s);
  /// Sizes the pixel index to the slice, all untouched; sets t_init.
  void ResetPixelIndex();

  double XToPixel(double x) const { return (x - Settings.xmin) * ScaleX; }
  double YToPixel(double y) const { return (Settings.ymax - y) * ScaleY; }

  /// Runs the rasterizer of AA_Mode when the settings allow a curve: mode 1
  /// with unsharpnes >= 0 (0: adaptive step), modes 2 to 4 with unsharpnes
  /// > 0; an integral needs unsharpnes > 0 in every mode.
  void Rasterize();

  void RasterTetragon(uint8_t jobKind);
  void RasterHexagon(uint8_t jobKind);
  void RasterCircle(uint8_t jobKind);
  void RasterRoundRect(uint8_t jobKind);
  /// Blends the curve colour over the background by coverage into Color.
  void ColorizePixels();

  /// Full coverage F = AA_Level_hor * AA_Level_ver.
  int FullCoverage() const { return Settings.AA_Level_hor * Settings.AA_Level_ver; }
  bool StopRequested() const {
    return StopFlag.load(std::memory_order_relaxed) || (Cancel && Cancel->load(std::memory_order_relaxed));
  }

 private:
  struct tSample {
    double X = 0, Y = 0;  // pixels; Y clamped
    double WorldX = 0;
    bool Defined = false;
  };
  class tWalk;
  friend class tWalk;

  // Writable window: columns [ColLo, ColHi), rows [0, RowHi()). Pixel
  // positions are 16-bit, so a picture taller than 32767 rows is drawn in its
  // top 32767 rows only (and the columns likewise, in SetupSlice).
  int ColLo() const { return SliceFirstColumn; }
  int ColHi() const { return SliceFirstColumn + SliceColumns; }
  int RowHi() const { return std::min<int>(Settings.DrawResY, MaxPixelPosition + 1); }
  // Set by the buffered methods: new pixels get a mask too.
  bool Buffered = false;
  bool Visible(const tSample& s) const { return s.Y > -41 && s.Y < Settings.DrawResY + 40; }
  bool CanEvaluate(uint8_t jobKind) const;
  /// Start of every rasterizer: the subsample offsets for the levels, and
  /// whether there is anything to sample with the step w (world units).
  bool BeginRaster(uint8_t jobKind, double w, bool buffered);
  // Subsample offsets from the pixel centre, per level index.
  std::vector<double> SubX, SubY;
  tSample PointSample(size_t i, double yLimit) const;
  tSample TermSample(double x, double yLimit);
  /// Pixel index of (c, r) in the window; appends a new pixel when untouched.
  int32_t PixelAt(int c, int r, bool& isNew);
  void Finish(uint8_t jobKind, int64_t startMicros);

  // Buffered methods: coverage of one pixel from a shape test.
  // Stamps a shape on the pixels of a box: centreFull says the whole pixel is
  // inside, centreMiss that none of its subsamples can be, inside tests one
  // subsample.
  template <class tInside, class tCentre, class tMiss>
  void StampBuffered(int c0, int c1, int r0, int r1, double hw, tCentre centreFull, tMiss centreMiss,
                     tInside inside);
  void StampDisc(double px, double py, double hw);
  void StampBand(const tSample& q, const tSample& p, double hw, bool capQ, bool capP, bool roundEnds);
  void BufferedWalk(uint8_t jobKind, int method);
};
