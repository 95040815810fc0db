/*
 * Turns a point-cloud term into an editable table of x and y values and back. LoadTable parses the
 * term with tNumerik::ParsePointCloud into PointList and fills one row per point, plus an empty
 * last row. BuildTerm reads the rows back into "PointCloud(x|y;…;order;connection)" and asks the
 * user what to do about faulty, incomplete or duplicate entries. ReadyClick passes the result
 * either to the main window's input line or to the WriteBack of the dialog that opened the editor.
 * CellEventsOn is false while the code itself rebuilds rows, so the auto-grow in
 * CurrentCellChanged reacts only to the user's steps.
 */
#include "dialogs/UPointEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/dialog_helpers.h"
#include "dialogs/main_access.h"
#include "platform/numtext.h"
#include "platform/userdialog.h"

// The table's header is the title row ("Nr.", "x", "y"); table row i holds
// point i + 1, and the last row is kept empty for typing.
namespace {

// Logical column indices, so moving the header sections does not change which cell holds x or y.
constexpr int ColNr = 0;
constexpr int ColX = 1;
constexpr int ColY = 2;

// The connection-type combo texts; BuildTerm compares currentText() with them to pick the option
// letter "n" or "l".
const char* const Lose = "lose";
const char* const Linear = "linear";

// Sets CellEventsOn to false for a scope and restores it after.
class tCellEventsOff {
 public:
  // Saving the previous value lets the guards nest: ReadyClick's guard wraps BuildTerm, whose
  // CleanRows sets its own, and only the outermost restores true.
  explicit tCellEventsOff(bool& flag) : flag(flag), previous(flag) { flag = false; }
  ~tCellEventsOff() { flag = previous; }
  tCellEventsOff(const tCellEventsOff&) = delete;
  tCellEventsOff& operator=(const tCellEventsOff&) = delete;

 private:
  bool& flag;
  bool previous;
};

// `value` with 15 significant digits and the decimal comma, but never in
// exponent form: the point reader takes digits, commas and a sign only.
std::string PlainNumberText(double value) {
  // Example trace: a mantissa "1,5" with exponent -3 has its comma at 1, digits "15" and point -2,
  // giving "0,0015"; "1,25" with exponent 5 gives point 6 and "125000".
  std::string s = FloatToText(value, 15);
  size_t e = s.find('E');
  // Text without an exponent, and infinities or NaN, are returned as FloatToText wrote them.
  if (e == std::string::npos || !std::isfinite(value)) return s;
  int exponent = std::stoi(s.substr(e + 1));
  std::string mantissa = s.substr(0, e);
  bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  size_t comma = mantissa.find(',');
  std::string digits = mantissa;
  if (comma != std::string::npos) digits.erase(comma, 1);
  // The comma position after shifting it by the exponent; at or below 0 the number is below one,
  // and at or past the digit count zeros are appended.
  long point = static_cast<long>(comma == std::string::npos ? mantissa.size() : comma) + exponent;
  std::string out;
  if (point <= 0)
    out = "0," + std::string(static_cast<size_t>(-point), '0') + digits;
  else if (static_cast<size_t>(point) >= digits.size())
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  else
    out = digits.substr(0, static_cast<size_t>(point)) + "," + digits.substr(static_cast<size_t>(point));
  return negative ? "-" + out : out;
}

// Case-insensitive test, so "PointCloud(" and "pointcloud(" both count.
bool ContainsPointCloud(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("pointcloud(") != std::string::npos;
}

}  // namespace

TFPointEdit::TFPointEdit(tMainAccess& main, QWidget* parent)
    : QDialog(parent), Caller(0), StartText(main.MainInputText()), Main(&main) {
  Build();
}

// This form leaves Main null, so ReadyClick can only hand its result to writeBack.
TFPointEdit::TFPointEdit(int callerCode, const std::string& startText, tFieldWriter writeBack, QWidget* parent)
    : QDialog(parent), Caller(callerCode), StartText(startText), WriteBack(std::move(writeBack)) {
  Build();
}

TFPointEdit::~TFPointEdit() = default;

void TFPointEdit::Build() {
  // Created first because LoadTable, called at the end of Build, parses with it.
  Numerik = std::make_unique<tNumerik>();
  setObjectName("TFPointEdit");
  setWindowTitle("Punkte-Editor");

  SG_PEdit = new QTableWidget(0, 3, this);
  SG_PEdit->setObjectName("SG_PEdit");
  SG_PEdit->setHorizontalHeaderLabels({"Nr.", "x", "y"});
  SG_PEdit->verticalHeader()->hide();
  SG_PEdit->horizontalHeader()->setSectionsMovable(true);
  SG_PEdit->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  SG_PEdit->setTabKeyNavigation(true);
  SG_PEdit->setEditTriggers(TypingEditTriggers);
  SG_PEdit->setContextMenuPolicy(Qt::CustomContextMenu);

  CB_ordered = new QCheckBox("Punkte sortiert", this);
  CB_ordered->setObjectName("CB_ordered");
  CB_ordered->setChecked(true);
  auto* typeLabel = new QLabel("Verbindungstyp", this);
  CB_ctype = new QComboBox(this);
  CB_ctype->setObjectName("CB_ctype");
  CB_ctype->addItems({Lose, Linear});
  CB_ctype->setCurrentText(Linear);

  SB_reset = NewButton(this, "SB_reset", "Startwerte");
  SpeedButton1 = NewButton(this, "SpeedButton1", "alles löschen");
  SB_Ready = NewButton(this, "SB_Ready", "fertig");

  PM_PEdit = new QMenu(this);
  PM_PEdit->setObjectName("PM_PEdit");
  QAction* deleteRow = PM_PEdit->addAction("Zeile löschen");
  QAction* insertRow = PM_PEdit->addAction("neue Zeile darunter");
  QAction* sortView = PM_PEdit->addAction("Ansicht sortieren");

  auto* options = new QHBoxLayout;
  options->addWidget(CB_ordered);
  options->addWidget(typeLabel);
  options->addWidget(CB_ctype);
  options->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SB_reset);
  buttons->addWidget(SpeedButton1);
  buttons->addStretch();
  buttons->addWidget(SB_Ready);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SG_PEdit, 1);
  layout->addLayout(options);
  layout->addLayout(buttons);

  // "Startwerte" discards all edits and shows the points of the opening text again.
  connect(SB_reset, &QPushButton::clicked, this, [this] { LoadTable(StartText); });
  connect(SpeedButton1, &QPushButton::clicked, this, &TFPointEdit::ClearAllClick);
  connect(SB_Ready, &QPushButton::clicked, this, &TFPointEdit::ReadyClick);
  connect(deleteRow, &QAction::triggered, this, &TFPointEdit::DeleteRowClick);
  connect(insertRow, &QAction::triggered, this, &TFPointEdit::InsertRowClick);
  connect(sortView, &QAction::triggered, this, &TFPointEdit::SortViewClick);
  // The connection type can be chosen only while the points are marked as sorted.
  connect(CB_ordered, &QCheckBox::toggled, CB_ctype, &QComboBox::setEnabled);
  connect(SG_PEdit, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { CurrentCellChanged(row, column); });
  connect(SG_PEdit, &QTableWidget::customContextMenuRequested, this, &TFPointEdit::ContextMenu);
  // The whole row is marked while the menu is open, so it is clear which row
  // "Zeile löschen" takes.
  connect(PM_PEdit, &QMenu::aboutToShow, this,
          [this] { SG_PEdit->setSelectionBehavior(QAbstractItemView::SelectRows); });
  connect(PM_PEdit, &QMenu::aboutToHide, this,
          [this] { SG_PEdit->setSelectionBehavior(QAbstractItemView::SelectItems); });

  LoadTable(StartText);
}

void TFPointEdit::showEvent(QShowEvent* event) {
  SetFontSize9(*this);
  // Each time the dialog is shown it starts again from StartText, so edits from an earlier showing
  // are dropped.
  LoadTable(StartText);
  QDialog::showEvent(event);
}

void TFPointEdit::mousePressEvent(QMouseEvent* event) {
  // A click on the dialog's background first commits the open cell, then tidies the rows and
  // reports those with only one value.
  CommitOpenEditor(*SG_PEdit);
  CleanRows(false);
  QDialog::mousePressEvent(event);
}

std::string TFPointEdit::CellText(int row, int column) const {
  QTableWidgetItem* item = SG_PEdit->item(row, column);
  // A cell without an item counts as empty, the same as one with empty text.
  return item ? item->text().toStdString() : std::string();
}

void TFPointEdit::SetCellText(int row, int column, const std::string& text) {
  QTableWidgetItem* item = SG_PEdit->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    SG_PEdit->setItem(row, column, item);
  }
  item->setText(QString::fromStdString(text));
}

void TFPointEdit::SetRowCount(int rows) {
  SG_PEdit->setRowCount(rows);
  // Renumbering after every change of the row count keeps the "Nr." column equal to row + 1.
  Renumber();
}

void TFPointEdit::Renumber() {
  for (int r = 0; r < SG_PEdit->rowCount(); ++r) {
    QTableWidgetItem* item = SG_PEdit->item(r, ColNr);
    if (!item) {
      item = new QTableWidgetItem;
      // The number column is fixed: shown, never edited.
      item->setFlags(Qt::ItemIsEnabled);
      item->setBackground(palette().color(QPalette::Button));
      SG_PEdit->setItem(r, ColNr, item);
    }
    item->setText(QString::number(r + 1));
  }
}

void TFPointEdit::LoadTable(const std::string& text) {
  // Without this, setCurrentCell and SetRowCount below would trigger the auto-grow.
  tCellEventsOff off(CellEventsOn);
  // The list always starts empty, so a reload never doubles the points.
  PointList.clear();
  // Any text without the case-insensitive "pointcloud(", or of 14 characters or fewer, yields an
  // empty table with one typing row.
  if (ContainsPointCloud(text) && text.size() > 14) {
    std::string term = text;
    // Defaults used if the parser sets neither letter: sorted and linear.
    char order = 's', connection = 'l';
    Numerik->ParsePointCloud(term, PointList, order, connection);
    // The toggled signal is blocked, so the combo's enabled state is set explicitly on the next
    // lines; a connection letter other than 'l' or 'n' leaves the combo's text as it is.
    QSignalBlocker blockOrdered(CB_ordered);
    QSignalBlocker blockType(CB_ctype);
    CB_ordered->setChecked(order == 's');
    CB_ctype->setEnabled(order == 's');
    if (connection == 'l') CB_ctype->setCurrentText(Linear);
    if (connection == 'n') CB_ctype->setCurrentText(Lose);
  }
  SG_PEdit->clearContents();
  SetRowCount(static_cast<int>(PointList.size()) + 1);
  for (size_t i = 0; i < PointList.size(); ++i) {
    SetCellText(static_cast<int>(i), ColX, PlainNumberText(PointList[i].X));
    SetCellText(static_cast<int>(i), ColY, PlainNumberText(PointList[i].Y));
  }
  SG_PEdit->setCurrentCell(0, ColX);
}

void TFPointEdit::CleanRows(bool quiet) {
  int incomplete = 0;
  {
    tCellEventsOff off(CellEventsOn);
    SG_PEdit->setCurrentCell(0, ColX);
    // Walking from the bottom up keeps removeRow from shifting rows that are still to be checked.
    for (int r = SG_PEdit->rowCount() - 1; r >= 0; --r) {
      bool xEmpty = CellText(r, ColX).empty(), yEmpty = CellText(r, ColY).empty();
      if (xEmpty && yEmpty)
        SG_PEdit->removeRow(r);
      else if (xEmpty || yEmpty)
        ++incomplete;
    }
    // The single empty row is added after all empty rows are removed; a table emptied completely
    // ends with just that row.
    SetRowCount(SG_PEdit->rowCount() + 1);
    SG_PEdit->setCurrentCell(0, ColX);
  }
  // The message comes after the guard's scope ends, so cell events are on again while it is open.
  if (incomplete > 0 && !quiet)
    UserDialog().ShowMessage("*Info*",
                             "Es gibt " + std::to_string(incomplete) + " unvollständige Zeile" +
                                 (incomplete > 1 ? "n" : "") +
                                 ". Bleibt diese unvollständig, wird sie nicht weiter berücksichtigt.",
                             tDlgIcon::Information);
}

std::string TFPointEdit::BuildTerm(bool forceSorted) {
  CleanRows(true);
  int faulty = 0, incomplete = 0;
  bool duplicateX = false;
  std::set<double> xs;  // -0 and 0 count as equal, like ==
  std::string pieces;
  // After CleanRows only the last row is empty, so the loop stops before it.
  for (int r = 0; r + 1 < SG_PEdit->rowCount(); ++r) {
    std::string xText = CellText(r, ColX), yText = CellText(r, ColY);
    if (xText.empty() != yText.empty()) {
      ++incomplete;
      continue;
    }
    if (xText.empty()) continue;
    double x = 0.0, y = 0.0;
    // x goes into the term as typed, so it must be what the point reader
    // takes: digits and commas after an optional "-" ("1e3" and "+2" are not).
    bool xOk = tNumerik::IsSignedNumberText(xText) && TextToFloat(xText, x) && std::isfinite(x);
    // y is written again by PlainNumberText, so any form TextToFloat accepts ends up in plain
    // form.
    bool yOk = TextToFloat(yText, y) && std::isfinite(y);
    if (!xOk || !yOk) {
      ++faulty;
      continue;
    }
    // The insert is on the left, so it runs for every valid x even after a duplicate has been
    // found.
    duplicateX = !xs.insert(x).second || duplicateX;
    // Example: x "1,5" with y 2 adds "1,5|2;".
    pieces += xText + "|" + PlainNumberText(y) + ";";
  }

  bool korrektur = false;
  if (faulty > 0 || incomplete > 0) {
    // "No" means revise; "Yes" drops the faulty and incomplete rows and goes on.
    korrektur = !UserDialog().AskYesNo(
        "*Eingabefehler*",
        "Die Eingabe ist nicht einwandfrei. Es gibt " + std::to_string(faulty) + " fehlerhafte Zahlen und " +
            std::to_string(incomplete) +
            " unvollstängige Wertepaare. Drücken Sie bitte auf \"Yes\" um fehlerhafte Einträge zu "
            "ignorieren.Drücken Sie \"No\" um die Einträge zu überarbeiten.");
  }
  // "Yes" switches the combo to "lose" without a signal, so the options below write "n"; "No"
  // means revise.
  if (duplicateX && CB_ctype->currentText() == Linear) {
    if (UserDialog().AskYesNo("*Eingabefehler*",
                              "Um Punkte verbinden zu können, dürfen nicht einem bestimmten x-Wert mehrere "
                              "y-Werte zugewiesen werden.\"Yes\" drücken um Verbindungstyp auf \"lose\" zu "
                              "setzen und fortzufahren oder \"No\" zum bearbeiten.")) {
      QSignalBlocker block(CB_ctype);
      CB_ctype->setCurrentText(Lose);
    } else {
      korrektur = true;
    }
  }
  // A request to revise wins even when no valid point remains.
  if (korrektur) return Korrektur;
  if (xs.empty()) return "";
  // Example: two points with sorted and linear give "PointCloud(1|2;3|4;s;l)".
  std::string options = CB_ordered->isChecked() || forceSorted ? "s;" : "u;";
  options += CB_ctype->currentText() == Lose ? "n" : "l";
  return "PointCloud(" + pieces + options + ")";
}

void TFPointEdit::CurrentCellChanged(int row, int) {
  // Auto-grow: stepping onto a filled last row adds a fresh empty one.
  if (!CellEventsOn || row < 0 || row != SG_PEdit->rowCount() - 1) return;
  if (CellText(row, ColX).empty() && CellText(row, ColY).empty()) return;
  tCellEventsOff off(CellEventsOn);
  SetRowCount(SG_PEdit->rowCount() + 1);
}

void TFPointEdit::ClearAllClick() {
  tCellEventsOff off(CellEventsOn);
  SG_PEdit->clearContents();
  // Leaves rows 1 and 2 empty and numbered.
  SetRowCount(2);
  SG_PEdit->setCurrentCell(0, ColX);
}

void TFPointEdit::DeleteRowClick() {
  tCellEventsOff off(CellEventsOn);
  int row = SG_PEdit->currentRow();
  if (row >= 0) SG_PEdit->removeRow(row);
  // There is always an empty row to type into.
  int rows = SG_PEdit->rowCount();
  // If the removal left no rows, or a filled last row, an empty row is appended.
  if (rows == 0 || !CellText(rows - 1, ColX).empty() || !CellText(rows - 1, ColY).empty())
    SG_PEdit->insertRow(rows);
  Renumber();
}

void TFPointEdit::InsertRowClick() {
  tCellEventsOff off(CellEventsOn);
  // With no current cell, currentRow() is -1 and the new row goes to the top.
  SG_PEdit->insertRow(SG_PEdit->currentRow() + 1);
  Renumber();
}

void TFPointEdit::SortViewClick() {
  CommitOpenEditor(*SG_PEdit);
  // forceSorted writes "s;", so the reload also ticks "Punkte sortiert".
  std::string term = BuildTerm(true);
  // Nothing to sort (no valid point) or the user revises: the table stays.
  if (term == Korrektur || term.empty()) return;
  LoadTable(term);
}

void TFPointEdit::ContextMenu(const QPoint& pos) {
  QModelIndex index = SG_PEdit->indexAt(pos);
  // The right-clicked cell becomes current, so the menu's actions act on its row.
  if (index.isValid()) SG_PEdit->setCurrentCell(index.row(), index.column());
  PM_PEdit->popup(SG_PEdit->viewport()->mapToGlobal(pos));
}

void TFPointEdit::ReadyClick() {
  CommitOpenEditor(*SG_PEdit);
  std::string term;
  {
    tCellEventsOff off(CellEventsOn);
    term = BuildTerm(false);
  }
  if (term == Korrektur) return;
  Result = term;
  // An empty term "" is handed over as well, and the dialog is accepted in every branch.
  if (Caller == 0 && Main) {
    Main->SetMainInputText(term);
    Main->DrawGraph();
  } else if (WriteBack) {
    WriteBack(term);
  }
  accept();
}
