// Numeric services on doubles: the midpoint-rule integral of a plot term, the
// "pointcloud(" and "drwint(" plot items, and the linear equation solver.
// Plain C++, no Qt.
//
// One tNumerik object belongs to one thread. Failures are reported through
// Error (codes of the kernel's table); no exception leaves a public method.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/u_vtr_kernel.h"

/// A point of a point cloud in world units.
struct tVec2D {
  double X = 0.0;
  double Y = 0.0;
};

/// The points of a point cloud, in drawing order.
using tPointCloud = std::vector<tVec2D>;

/// A system of n linear equations in n unknowns, indexed column first:
/// M[k][r] is the coefficient of unknown k+1 in equation r+1 (k, r < n),
/// M[n][r] the right-hand side of equation r+1, M[k][n] the value of unknown
/// k+1 after solving. n+1 columns of n+1 doubles each.
using tEquationMatrix = std::vector<std::vector<double>>;

// Result codes of SolveLinearSystem and CheckLinearSystem.
enum : int32_t {
  lsSolved = 0,
  lsContradiction = 1,     // proportional left sides, right sides not
  lsDependent = 2,         // two equations proportional including right sides
  lsZeroEquation = 3,      // 0 = 0
  lsZeroUnknown = 4,       // an unknown with coefficient 0 everywhere
  lsFalseEquation = 5,     // 0 = c with c <> 0
  lsUnexpectedFailure = 6, // exception, or a matrix that is not (n+1)x(n+1)
};

// Plot item kinds, as told apart by PlotItemKind.
enum : int32_t {
  pkTerm = 0,
  pkDrwInt = 1,
  pkPointCloud = 2,
};

class tNumerik {
 public:
  uint16_t Error = 0;
  tAnalyse Kernel;

  /// Creates the kernel object; Error 0.
  tNumerik() = default;
  tNumerik(const tNumerik&) = delete;
  tNumerik& operator=(const tNumerik&) = delete;

  int32_t GetError() const { return Error; }
  void ClearError() { Error = 0; }

  /// Midpoint-rule integral of a plot term from a to b with `steps` steps; the
  /// integral of abs(f) unless `isSigned`; negated when signed and a > b.
  /// Leaves its outcome in Kernel.Error: a preparation code (3..6, 9, 17; the
  /// result is then 0) or the code of the last midpoint (1, 2, 13). Does not
  /// touch Error.
  long double Integrate(const std::string& term, int64_t steps, bool isSigned, long double a,
                        long double b);

  /// The console command "numint(": the integral as text with 15 significant
  /// digits and decimal comma, "" on failure. Resets Error, then sets 14
  /// (unreadable limit), 7 (unreadable step count), 9 (unknown option), the
  /// last failing check winning; when all pass, the kernel's code from this
  /// call's Integrate.
  std::string NumInt(const std::string& term, const std::string& a, const std::string& b,
                     const std::string& steps, const std::string& option);

  /// Reads a "pointcloud(" item into `points` (cleared first) and the order
  /// ('s'/'u') and connection ('l'/'n') letters; rewrites `text` in canonical
  /// form (spaces removed, points in input order). Points are sorted by x
  /// when the order is 's'. Error: 8 for a text no longer than the item name
  /// and 2 for ";)" at the end (text kept, no points in both cases); 2 for an
  /// empty argument or a bad letter, 5 for unbalanced brackets. Point arguments
  /// that are not numbers are dropped without an error.
  void ParsePointCloud(std::string& text, tPointCloud& points, char& order, char& connection);

  /// Canonical item text: pointcloud(x|y;...;order;connection), numbers with
  /// 15 significant digits and decimal comma.
  static std::string PointCloudText(const tPointCloud& points, char order, char connection);

  /// Splits a bracketed argument text "(a;b;...)" at its top-level ";".
  /// Error 2 for an empty argument, then 5 for unbalanced brackets.
  std::vector<std::string> SplitPointArguments(const std::string& text);

  /// True for digits and commas after one optional leading "-"; false for ""
  /// and "-".
  static bool IsSignedNumberText(const std::string& t);

  /// Exchange sort by X; points with equal X may change their order.
  static void SortPointsByX(tPointCloud& points);

  /// Checks M (CheckLinearSystem) and, when it passes, solves it in place by
  /// Gaussian elimination with partial pivoting; the solution goes to
  /// M[k][n]. A singular system that passes the checks yields INF/NAN values
  /// with code 0. Returns an ls* code; Error is not touched.
  int32_t SolveLinearSystem(tEquationMatrix& M);

  /// The structural checks: proportional equations (1, 2), zero equations
  /// (3, 5), zero unknowns (4), the first code found; 6 for a matrix that is
  /// not (n+1) columns of n+1 doubles; 0 when none applies.
  int32_t CheckLinearSystem(const tEquationMatrix& M) const;
};

// --- plot item syntax, shared by the plot pipeline and the editors ---------

/// pkDrwInt when the lower-case item contains "drwint(", else pkPointCloud
/// when it contains "pointcloud(", else pkTerm.
int32_t PlotItemKind(const std::string& item);

/// Position of the ";" that separates the term of a "drwint(" item from its
/// constant: the first ";" after the last ")" of `inner` (the text between
/// "drwint(" and the closing bracket); npos when there is none.
size_t DrwIntSeparator(const std::string& inner);

/// Splits a "drwint(" item (any case, surrounding blanks ignored) into its
/// lower-case term and constant; a constant that is missing or not a decimal
/// number counts as 0. False when the item is too short to hold a term.
bool SplitDrwIntItem(const std::string& item, std::string& term, double& constant);
