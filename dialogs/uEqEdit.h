// The editor for systems of n linear equations in n unknowns: a table of
// coefficients and right-hand sides, solved by tNumerik, saved to and loaded
// from .vglsys files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QDialog>

#include "console/u_vtr_numerik.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFEqEdit : public QDialog {
  Q_OBJECT

 public:
  /// The largest system the table is built for. Larger sizes (the spin edit
  /// goes to 16000) are refused with a message: a table of 16000 x 16000
  /// cells cannot be shown or edited.
  static constexpr int MaxEditableSize = 1000;

  explicit TFEqEdit(QWidget* parent = nullptr);
  ~TFEqEdit() override;

  /// Builds the table and the layout for the spin edit's size; with `confirm`
  /// the size is fixed and rows 1..n become editable.
  void SetupGrid(bool confirm);

  /// Fills Matrix from the table; false (Matrix empty) when the user aborts
  /// at an empty cell or a cell holds no number.
  bool ReadMatrix();

  /// Writes Matrix[k][n] into the solution row.
  void ShowSolution();

  /// The row count stored in a system file (n + 3), or 0.
  static int64_t ReadSizeFromFile(const std::string& fileName);

  int SystemSize() const { return EqSize; }
  bool IsSizeConfirmed() const { return SizeConfirmed; }

  /// The system as handed to the solver (empty after an abort).
  tEquationMatrix Matrix;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SolveClick();
  void SaveClick();
  void LoadClick();
  void ResetClick();
  void GridClick(int row, int column);
  void CellEdited(int row, int column);
  void SpinChanged();
  void ClearSolution();
  void SetSizeControls(bool confirmed);
  void LayoutForSize(int size);
  bool RefuseSize(int64_t size);
  bool UniqueSolution(const tEquationMatrix& typed, const tEquationMatrix& solved) const;
  void ReportCode(int32_t code);

  std::unique_ptr<tNumerik> Numerik;
  int EqSize = 2;
  bool SizeConfirmed = false;
  std::array<bool, 5> SeenCodes{};

  QTableWidget* SG_Eq = nullptr;
  QSpinBox* SE_EqSize = nullptr;
  QLabel* L_EqSize = nullptr;
  QPushButton* SB_EqSize = nullptr;
  QPushButton* SB_SolveEq = nullptr;
  QPushButton* SB_SaveEq = nullptr;
  QPushButton* SB_LoadEq = nullptr;
  QPushButton* SB_EqReset = nullptr;
};
