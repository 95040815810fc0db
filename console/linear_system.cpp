// Linear equation systems: structural checks for the typical ill-posed inputs,
// then Gaussian elimination with partial pivoting and back substitution.
#include <cmath>
#include <exception>

#include "console/u_vtr_numerik.h"

namespace {

constexpr double Tolerance = 1e-10;

// n for a well-formed matrix of n+1 columns with n+1 entries each, else -1.
long SystemSize(const tEquationMatrix& M) {
  if (M.empty()) return -1;
  for (const auto& column : M)
    if (column.size() != M.size()) return -1;
  return static_cast<long>(M.size()) - 1;
}

// Compares equations k and j column by column (coefficients, then right
// side): 1 when the left sides are proportional and the right sides are not,
// 2 when they are proportional throughout, else 0.
int32_t CompareEquations(const tEquationMatrix& M, long n, long k, long j) {
  // The ratio comes from the first column where both entries are non-zero;
  // a column before it with exactly one zero rules proportionality out.
  long ratioColumn = -1;
  for (long c = 0; c <= n; ++c) {
    bool zeroK = M[c][k] == 0.0, zeroJ = M[c][j] == 0.0;
    if (!zeroK && !zeroJ) {
      ratioColumn = c;
      break;
    }
    if (zeroK != zeroJ) return lsSolved;
  }
  if (ratioColumn < 0) return lsSolved;
  double ratio = M[ratioColumn][j] / M[ratioColumn][k];
  // Agreement is only recorded at a coefficient column after the ratio
  // column, so a pair whose ratio column is the last coefficient never
  // counts as dependent here.
  bool agreeing = false;
  for (long c = ratioColumn + 1; c <= n; ++c) {
    if (std::fabs(M[c][k] * ratio - M[c][j]) >= Tolerance)
      return c == n ? lsContradiction : lsSolved;
    if (c < n) agreeing = true;
  }
  return agreeing ? lsDependent : lsSolved;
}

}  // namespace

int32_t tNumerik::CheckLinearSystem(const tEquationMatrix& M) const {
  long n = SystemSize(M);
  if (n < 0) return lsUnexpectedFailure;
  // Stage 1: pairs of proportional equations.
  for (long k = 0; k < n; ++k)
    for (long j = k + 1; j < n; ++j)
      if (int32_t code = CompareEquations(M, n, k, j)) return code;
  // Stage 2: equations without any coefficient.
  for (long r = 0; r < n; ++r) {
    bool allZero = true;
    for (long c = 0; c < n && allZero; ++c) allZero = M[c][r] == 0.0;
    if (allZero) return M[n][r] == 0.0 ? lsZeroEquation : lsFalseEquation;
  }
  // Stage 3: unknowns that occur in no equation.
  for (long k = 0; k < n; ++k) {
    bool allZero = true;
    for (long r = 0; r < n && allZero; ++r) allZero = M[k][r] == 0.0;
    if (allZero) return lsZeroUnknown;
  }
  return lsSolved;
}

int32_t tNumerik::SolveLinearSystem(tEquationMatrix& M) {
  try {
    if (int32_t code = CheckLinearSystem(M)) return code;
    long n = SystemSize(M);
    std::vector<double> factors(n);
    // Forward elimination. The matrix is stored column first, so each row
    // operation M[c][r] -= f_r * M[c][k] runs down the columns; the factors
    // are taken before column k itself is reduced, as row by row would.
    for (long k = 0; k + 1 < n; ++k) {
      long pivot = k;
      for (long r = k + 1; r < n; ++r)
        if (std::fabs(M[k][r]) > std::fabs(M[k][pivot])) pivot = r;
      if (pivot != k)
        for (long c = 0; c <= n; ++c) std::swap(M[c][pivot], M[c][k]);
      for (long r = k + 1; r < n; ++r) factors[r] = M[k][r] / M[k][k];
      for (long c = 0; c <= n; ++c) {
        auto& column = M[c];
        double pivotEntry = column[k];
        for (long r = k + 1; r < n; ++r) column[r] -= factors[r] * pivotEntry;
      }
    }
    // Back substitution into the solution row M[.][n]. A zero pivot is not
    // guarded: the values become INF or NAN and the editor shows them.
    for (long k = n - 1; k >= 0; --k) {
      double sum = 0.0;
      for (long c = k + 1; c < n; ++c) sum += M[c][n] * M[c][k];
      M[k][n] = (M[n][k] - sum) / M[k][k];
    }
    return lsSolved;
  } catch (const std::exception&) {
    return lsUnexpectedFailure;
  }
}
