// Computing one curve with its threads, apart from the drawing class so that
// it can be driven (and tested) with just the objects it needs: the
// numerics object for integrals and point clouds, the point list, the
// statistics entry and an optional stop flag. tDrawClass::ComputeCurve and
// tDrawClass::SplitPlotItem forward here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "graph/graph_types.h"
#include "settings/u_vtr_settings.h"

/// Item kind (pkTerm, pkDrwInt, pkPointCloud) of a plot item, with its inner
/// term, its integration constant (0 unless a "drwint(" item gives one) and
/// its option text (the order and connection letters of a point cloud; empty
/// when the cloud could not be read). A point cloud's points go to `points`.
int32_t SplitPlotItemWith(tNumerik& numerik, tPointCloud& points, const std::string& item,
                          std::string& term, double& constant, std::string& options);

/// The anti-aliasing method a point cloud is drawn with: discs (3) for
/// unsorted or unconnected points, fewer than two points or unreadable
/// options, round-capped strokes (4) for sorted, connected points.
uint16_t PointCloudAaMode(const std::string& options, size_t pointCount);

/// The value of the antiderivative with value `constant` at x = 0 at the left
/// end of each of `n` equal slices of [a, b], for a step of `step` x units:
/// what each thread of a "drwint(" curve starts from.
std::vector<double> IntegralStarts(tNumerik& numerik, const std::string& term, double constant, double a,
                                   double b, int n, double step);

/// Computes one curve: ThreadCount threads (clamped to 1..32), one slice each,
/// started together and waited for in index order; `results` gets one pixel
/// list per thread and `stats` the threads' timings and the pixel count.
/// A term is passed through the console once for all threads. When `cancel`
/// turns true the threads stop early.
void ComputeCurveWith(tNumerik& numerik, tPointCloud& points, tFuncStats& stats,
                      const std::atomic<bool>* cancel, const std::string& item, tAllThreadresults& results,
                      double min, double max, const tGlobalSet& settings);
