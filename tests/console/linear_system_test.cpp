/*
 * These tests cover the solver's outcome codes, its treatment of malformed and refused matrices,
 * and the accuracy of its solutions. Equations are written row by row and turned into the solver's
 * column-first matrix by FromRows. After SolveLinearSystem returns lsSolved, each test reads
 * unknown k from the extra last entry of column k. CheckLinearSystem and SolveLinearSystem are
 * expected to agree on every code except where the solver actually solves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "console/u_vtr_numerik.h"

namespace {

using tRows = std::vector<std::vector<double>>;  // each row: coefficients, then right side

// The solver's column-first matrix for equations given row by row.
tEquationMatrix FromRows(const tRows& rows) {
  size_t n = rows.size();
  // One more column than unknowns holds the right sides, and each column gets one spare entry, so
  // n equations give an (n+1) by (n+1) matrix.
  tEquationMatrix M(n + 1, std::vector<double>(n + 1, 0.0));
  for (size_t r = 0; r < n; ++r)
    for (size_t c = 0; c <= n; ++c) M[c][r] = rows[r][c];
  return M;
}

// Prints each equation in brackets, for example "[ 1 1 3 ][ 1 -1 1 ]", so a failure message shows
// the system that caused it.
std::string Show(const tRows& rows) {
  std::ostringstream out;
  for (const auto& row : rows) {
    out << "[";
    for (double v : row) out << " " << v;
    out << " ]";
  }
  return out.str();
}

// Pairs a description and an equation list with the code that both solver calls must return.
struct tCodeCase {
  const char* behaviour;
  tRows rows;
  int32_t code;
};

const tCodeCase CodeCases[] = {
    {"unique solution", {{1, 1, 3}, {1, -1, 1}}, lsSolved},
    {"proportional with right side", {{1, 1, 2}, {2, 2, 4}}, lsDependent},
    {"proportional left, other right", {{1, 1, 2}, {2, 2, 5}}, lsContradiction},
    {"zero equation 0 = 0", {{1, 1, 1}, {0, 0, 0}}, lsZeroEquation},
    {"false equation 0 = 1", {{1, 1, 1}, {0, 0, 1}}, lsFalseEquation},
    {"unknown z in no equation", {{1, 1, 0, 1}, {1, -1, 0, 0}, {2, 1, 0, 3}}, lsZeroUnknown},
    {"without y, contradicting", {{1, 0, 1}, {2, 0, 3}}, lsContradiction},
    {"without y, dependent", {{1, 0, 1}, {2, 0, 2}}, lsDependent},
    // The ratio comes from the last coefficient, so the pair is never marked
    // as agreeing; the unknown x that occurs nowhere is found instead.
    {"ratio at last coefficient, agreeing", {{0, 1, 1}, {0, 2, 2}}, lsZeroUnknown},
    {"ratio at last coefficient, right side differs", {{0, 1, 1}, {0, 2, 5}}, lsContradiction},
    {"pairs come before zero equations", {{1, 1, 0, 2}, {2, 2, 0, 4}, {0, 0, 0, 0}},
     lsDependent},
    {"zero equations come before zero unknowns", {{1, 0, 1}, {0, 0, 0}}, lsZeroEquation},
    {"two false equations are not a pair", {{0, 0, 1}, {0, 0, 2}}, lsFalseEquation},
    {"difference below tolerance agrees", {{1, 1, 2}, {2, 2 + 1e-12, 4}}, lsDependent},
    {"difference at tolerance does not", {{1, 1, 2}, {2, 2 + 2e-10, 4}}, lsSolved},
    {"one unknown", {{2, 4}}, lsSolved},
    {"one unknown, 0 = 1", {{0, 1}}, lsFalseEquation},
    {"one unknown, 0 = 0", {{0, 0}}, lsZeroEquation},
    {"no equations", {}, lsSolved},
};

TEST(LinearSystem, CodesOfIllPosedSystems) {
  tNumerik numerik;
  for (const auto& c : CodeCases) {
    tEquationMatrix M = FromRows(c.rows);
    // Check runs first on the same matrix. Only Solve may write into M, and for lsSolved cases its
    // results are not read.
    EXPECT_EQ(numerik.CheckLinearSystem(M), c.code) << c.behaviour << ": " << Show(c.rows);
    EXPECT_EQ(numerik.SolveLinearSystem(M), c.code) << c.behaviour << ": " << Show(c.rows);
  }
}

TEST(LinearSystem, RefusedSystemIsNotTouched) {
  tNumerik numerik;
  tEquationMatrix M = FromRows({{1, 1, 2}, {2, 2, 5}});
  tEquationMatrix before = M;
  EXPECT_EQ(numerik.SolveLinearSystem(M), lsContradiction);
  // Vector equality compares every entry exactly, so even one rewritten coefficient after the
  // refusal fails this.
  EXPECT_EQ(M, before);
}

TEST(LinearSystem, MalformedMatrixIsUnexpectedFailure) {
  tNumerik numerik;
  tEquationMatrix empty;
  // The empty matrix has no columns, the ragged one has a second column that is one entry short,
  // and tooFewColumns has two columns of length three where three are needed.
  tEquationMatrix ragged = {{1, 2, 0}, {1, 0}, {3, 1, 0}};
  tEquationMatrix tooFewColumns = {{1, 2, 0}, {3, 1, 0}};
  for (tEquationMatrix* M : {&empty, &ragged, &tooFewColumns}) {
    EXPECT_EQ(numerik.CheckLinearSystem(*M), lsUnexpectedFailure);
    EXPECT_EQ(numerik.SolveLinearSystem(*M), lsUnexpectedFailure);
  }
}

TEST(LinearSystem, SmallSystemsSolveExactly) {
  struct Case {
    tRows rows;
    std::vector<double> solution;
  } cases[] = {
      {{{1, 1, 3}, {1, -1, 1}}, {2, 1}},
      {{{2, 4}}, {2}},
      {{{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}}, {2, 3, -1}},
      // Largest first-column entry in the last equation: exchanged to the top.
      {{{1, 2, 5}, {4, 1, 6}}, {1, 2}},
  };
  tNumerik numerik;
  for (const auto& c : cases) {
    tEquationMatrix M = FromRows(c.rows);
    // ASSERT ends the test on a refusal, so no solution is read from a matrix the solver did not
    // fill.
    ASSERT_EQ(numerik.SolveLinearSystem(M), lsSolved) << Show(c.rows);
    size_t n = c.rows.size();
    for (size_t k = 0; k < n; ++k)
      EXPECT_NEAR(M[k][n], c.solution[k], 1e-12) << Show(c.rows) << " unknown " << k + 1;
  }
}

TEST(LinearSystem, SingularSystemPassingTheChecksGivesNonFiniteValues) {
  // The third equation is the sum of the first two.
  tNumerik numerik;
  // No two equations are proportional, no equation is zero and every unknown occurs, so none of
  // the code checks fire even though the system is singular.
  tEquationMatrix M = FromRows({{1, 1, 1, 1}, {1, -1, 1, 2}, {2, 0, 2, 3}});
  EXPECT_EQ(numerik.SolveLinearSystem(M), lsSolved);
  bool anyNonFinite = false;
  // At least one of the three values must be infinite or NaN.
  for (size_t k = 0; k < 3; ++k) anyNonFinite = anyNonFinite || !std::isfinite(M[k][3]);
  EXPECT_TRUE(anyNonFinite);
}

// Random systems with a known solution, checked by the residual of the
// original equations and by the distance to the known solution.
TEST(LinearSystem, RandomSystemsHaveSmallResiduals) {
  // A fixed seed makes every run draw the same systems.
  std::mt19937_64 rng(20240517);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  tNumerik numerik;
  for (size_t n : {1, 2, 3, 4, 7, 12, 25, 60}) {
    for (int trial = 0; trial < 20; ++trial) {
      tRows rows(n, std::vector<double>(n + 1));
      std::vector<double> known(n);
      for (double& v : known) v = entry(rng);
      for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < n; ++c) rows[r][c] = entry(rng);
        // Diagonal dominance keeps the system well conditioned; the row
        // shuffle below makes the pivot search do the work.
        rows[r][r] += (rows[r][r] < 0 ? -1 : 1) * 10.0 * static_cast<double>(n);
        double rhs = 0;
        // Builds the right side from the known solution, so the exact answer is known.
        for (size_t c = 0; c < n; ++c) rhs += rows[r][c] * known[c];
        rows[r][n] = rhs;
      }
      // The shuffle runs after the right sides are set, so each equation moves with its own right
      // side.
      std::shuffle(rows.begin(), rows.end(), rng);
      tEquationMatrix M = FromRows(rows);
      ASSERT_EQ(numerik.SolveLinearSystem(M), lsSolved) << "n=" << n << " trial " << trial;
      double residual = 0, scale = 0;
      for (size_t r = 0; r < n; ++r) {
        double lhs = 0;
        // Substitutes the solver's values into the original, unshuffled-by-solver equations.
        for (size_t c = 0; c < n; ++c) lhs += rows[r][c] * M[c][n];
        residual = std::max(residual, std::fabs(lhs - rows[r][n]));
        // Adding 1 keeps the bound above zero when every right side is near 0.
        scale = std::max(scale, std::fabs(rows[r][n]) + 1.0);
      }
      EXPECT_LT(residual, 1e-11 * scale * static_cast<double>(n)) << "n=" << n << " trial " << trial;
      for (size_t k = 0; k < n; ++k)
        EXPECT_NEAR(M[k][n], known[k], 1e-9) << "n=" << n << " trial " << trial << " unknown " << k;
    }
  }
}

// Exchanging equations changes the pivot order but not the solution.
TEST(LinearSystem, EquationOrderDoesNotChangeTheSolution) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> entry(-5.0, 5.0);
  tNumerik numerik;
  for (int trial = 0; trial < 30; ++trial) {
    // Sizes cycle from 2 to 7.
    size_t n = 2 + trial % 6;
    tRows rows(n, std::vector<double>(n + 1));
    for (auto& row : rows)
      for (double& v : row) v = entry(rng);
    tRows reversed(rows.rbegin(), rows.rend());
    tEquationMatrix A = FromRows(rows), B = FromRows(reversed);
    int32_t codeA = numerik.SolveLinearSystem(A), codeB = numerik.SolveLinearSystem(B);
    ASSERT_EQ(codeA, codeB) << Show(rows);
    // Random coefficients may yield an ill-posed code. Only equal codes are required then, and no
    // values are compared.
    if (codeA != lsSolved) continue;
    for (size_t k = 0; k < n; ++k)
      EXPECT_NEAR(A[k][n], B[k][n], 1e-8 * (1 + std::fabs(A[k][n]))) << Show(rows) << " unknown " << k;
  }
}

}  // namespace
