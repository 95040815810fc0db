// The point-cloud editor: a table of x and y values that becomes a
// "PointCloud(" term for the field it was opened from.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "console/u_vtr_numerik.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;
class tMainAccess;

class TFPointEdit : public QDialog {
  Q_OBJECT

 public:
  /// Puts the finished term into the calling dialog's field.
  using tFieldWriter = std::function<void(const std::string&)>;

  /// BuildTerm's result when the user chose to revise the table.
  static constexpr const char* Korrektur = "korrektur";

  /// Opened from the main window (caller 0): starts with the input line's
  /// text; "fertig" replaces it and redraws.
  explicit TFPointEdit(tMainAccess& main, QWidget* parent = nullptr);
  /// Opened from the function list editor (caller 1) or the settings dialog
  /// (caller 2) with that dialog's term; "fertig" hands the result to
  /// `writeBack`.
  TFPointEdit(int callerCode, const std::string& startText, tFieldWriter writeBack, QWidget* parent = nullptr);
  ~TFPointEdit() override;

  /// Shows the points of a point-cloud term (an empty table for other texts).
  void LoadTable(const std::string& text);
  /// Deletes empty rows, keeps one empty row at the end and renumbers; unless
  /// `quiet`, reports rows with only one value.
  void CleanRows(bool quiet);
  /// The table as a point-cloud term, "" without any point, or Korrektur.
  std::string BuildTerm(bool forceSorted);

  /// The points read by the last LoadTable.
  const tPointCloud& Points() const { return PointList; }
  /// The term "fertig" handed to the caller.
  const std::string& ResultText() const { return Result; }

  /// False while the editor rebuilds the table itself.
  bool CellEventsOn = true;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Build();
  void ClearAllClick();
  void ReadyClick();
  void SortViewClick();
  void DeleteRowClick();
  void InsertRowClick();
  void CurrentCellChanged(int row, int column);
  void ContextMenu(const QPoint& pos);
  void SetRowCount(int rows);
  void Renumber();
  std::string CellText(int row, int column) const;
  void SetCellText(int row, int column, const std::string& text);

  int Caller = 0;
  std::string StartText;
  tMainAccess* Main = nullptr;
  tFieldWriter WriteBack;
  std::string Result;
  tPointCloud PointList;
  std::unique_ptr<tNumerik> Numerik;

  QTableWidget* SG_PEdit = nullptr;
  QCheckBox* CB_ordered = nullptr;
  QComboBox* CB_ctype = nullptr;
  QPushButton* SB_reset = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* SB_Ready = nullptr;
  QMenu* PM_PEdit = nullptr;
};
