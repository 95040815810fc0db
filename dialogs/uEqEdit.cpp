/*
 * A dialog for typing a system of n linear equations into a table, solving it, and saving or
 * loading it as a .vglsys file. The table has n + 2 columns and n + 3 rows. Row 0, column 0 and
 * row n + 2 hold labels; rows 1..n hold the coefficients in columns 1..n and the right-hand sides
 * in column n + 1; row n + 1 shows the solution. The size must be confirmed with Enter or OK
 * before cells can be edited, and reset unlocks it again. Solving reads the cells into Matrix,
 * keeps a copy, lets Numerik solve, and checks the result before showing it.
 */
#include "dialogs/uEqEdit.h"

#include <cmath>
#include <limits>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dialogs/dialog_helpers.h"
#include "dialogs/vglsys_file.h"
#include "platform/numtext.h"
#include "platform/textfile.h"
#include "platform/userdialog.h"

namespace {

// Width of the label and coefficient columns; only the right-hand-side column n + 1 gets
// ResultColumnWidth.
constexpr int ColumnWidth = 66;
constexpr int ResultColumnWidth = 86;
constexpr int GridMargin = 8;

constexpr int32_t FixedColour = 0x80FFFF;      // light yellow
constexpr int32_t AlternateColour = 0xFFF0E1;  // pale blue
constexpr int32_t SolutionColour = 0xFF0000;   // blue
// Same value as FixedColour; it colours the repeated labels in the bottom row.
constexpr int32_t LastRowColour = 0x80FFFF;

// Both file choosers get this filter together with FileExt.
const char* const FileFilter = "Gleichungssystem (*.vglsys)|*.vglsys";
const char* const FileExt = ".vglsys";

const char* const TitleInfo = "*Info*";
const char* const TitleInputError = "*Eingabefehler*";
const char* const TitleException = "*Ausnahme-Fehler*";

// The solver's failure texts, indexed by its result code.
const char* const CodeTexts[] = {
    "",
    "Die linke Seite ist linear Abhängig, die rechte nicht => keine wahre Aussage.",
    "Eine Gleichung ist komplett linear abhängig von einer anderen => Dieses Gleichungssystem kann nur gelöst "
    "werden, falls auch ein Spalt komplett=0 (oder null-Variable). In diesem Fall geben Sie bitte ein neues "
    "Gleichungssystem ein ohne die null-Variable und streichen Sie eine der linear abhängigen Gleichungen. "
    "Veltrana kann das NOCH nicht, da hierfür eine Änderung des Gleichungssystems erforderlich ist.",
    "Die Gleichung enthält eine null-Zeile. Überdenken Sie bitte Ihre Eingabe bezüglich der Systemgröße und "
    "versuchen Sie es erneut. Falls KEINE Null-Variable vorliegt, kann DIESES System sowieso nicht gelöst werden.",
    "Die Gleichung enthält einen null-Spalt. Somit liegen mehr Gleichungen als Variablen vor. Die Systemgröße "
    "passt nicht zu Ihren Vorgaben!",
    "Mindestens eine Gleichung =0, deren Ergebnis<>0. Keine Wahre Aussage! Gleichung ist korrupt.",
    "Bei der Berechnung ist leider ein unvorhergesehener Fehler aufgetreten. Bitte teilen Sie uns mit, falls "
    "diese Meldung auftaucht, damit wir den Bug so schnell wie möglich beheben.",
};

// Shown once every failure text that ReportCode tracks has been seen; see ReportCode.
const char* const ThankYouText =
    "Sie haben sich viel Mühe bei der Suche nach Fehlern gegeben! Dafür bedanken wir uns bei Ihnen und würden "
    "uns über Ihr Feedback freuen!";
const char* const NoUniqueSolutionText =
    "Das Gleichungssystem hat keine eindeutige Lösung: Mindestens eine Gleichung hängt linear von den anderen "
    "ab. Es werden keine Werte angezeigt.";
const char* const SizeFirstText =
    "Bitte legen Sie zuerst die Systemgröße fest und bestätigen Sie mit Enter oder \"Ok\". Dann erst kann die "
    "Tabelle editiert werden.";
const char* const EmptyCellsText = "Es gibt leere Felder. \"Yes\"=leere Felder=0, \"No\"=Abbruch für Korrektur";
const char* const InvalidNumberText =
    "Mindestens ein Feld beeinhaltet keine zulässige Zahl. Bitte wiederholen Sie den Vorgang nach Korrektur des "
    "unzulässigen Eintrags!";
const char* const NoSizeInFileText =
    "In der zu öffnenden Datei fehlt die Information über die Gleichungssystemgröße! Ladevorgang wird "
    "abgebrochen!";

// Below this share of its column's largest typed coefficient (or of the
// smallest equation, when that is smaller) a pivot counts as zero: the
// system is singular up to rounding, and the values the elimination
// produced from it are noise.
constexpr double PivotTolerance = 1e-12;
// A solution must satisfy every typed equation up to this share of the
// magnitudes involved.
constexpr double ResidualTolerance = 1e-9;

// Items are enabled and selectable but not editable, so labels and solution cells cannot be typed
// over; the colours are $00BBGGRR values.
QTableWidgetItem* FixedItem(const QString& text, int32_t background, int32_t foreground = 0x000000) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setBackground(ColourFromBGR(background));
  item->setForeground(ColourFromBGR(foreground));
  return item;
}

}  // namespace

// Numerik is owned by the dialog and used only by SolveClick.
TFEqEdit::TFEqEdit(QWidget* parent) : QDialog(parent), Numerik(std::make_unique<tNumerik>()) {
  setObjectName("TFEqEdit");
  setWindowTitle("Gleichungssystem-Editor");

  SG_Eq = new QTableWidget(this);
  SG_Eq->setObjectName("SG_Eq");
  SG_Eq->horizontalHeader()->hide();
  SG_Eq->verticalHeader()->hide();
  SG_Eq->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
  SG_Eq->setAlternatingRowColors(true);
  QPalette palette = SG_Eq->palette();
  // setAlternatingRowColors paints every second row with AlternateBase, so the palette entry sets
  // that colour.
  palette.setColor(QPalette::AlternateBase, ColourFromBGR(AlternateColour));
  SG_Eq->setPalette(palette);

  L_EqSize = new QLabel("Systemgröße:", this);
  L_EqSize->setObjectName("L_EqSize");
  SE_EqSize = new QSpinBox(this);
  SE_EqSize->setObjectName("SE_EqSize");
  // The spin box allows the whole file range; sizes above MaxEditableSize are turned away later by
  // RefuseSize.
  SE_EqSize->setRange(static_cast<int>(VglsysMinSize), static_cast<int>(VglsysMaxSize));
  SE_EqSize->setValue(2);
  // Typing only counts on Enter; arrows and the wheel follow at once.
  SE_EqSize->setKeyboardTracking(false);
  // The filter catches Enter in the spin box; see eventFilter.
  SE_EqSize->installEventFilter(this);

  SB_EqSize = NewButton(this, "SB_EqSize", "OK");
  SB_SolveEq = NewButton(this, "SB_SolveEq", "Lösung");
  SB_SaveEq = NewButton(this, "SB_SaveEq", "System speichern");
  SB_LoadEq = NewButton(this, "SB_LoadEq", "System laden");
  SB_EqReset = NewButton(this, "SB_EqReset", "reset");

  auto* upper = new QHBoxLayout;
  upper->addWidget(SB_LoadEq);
  upper->addWidget(SB_EqReset);
  upper->addWidget(L_EqSize);
  upper->addStretch();
  auto* lower = new QHBoxLayout;
  lower->addWidget(SE_EqSize);
  lower->addWidget(SB_EqSize);
  lower->addWidget(SB_SolveEq);
  lower->addWidget(SB_SaveEq);
  lower->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(GridMargin, GridMargin, GridMargin, GridMargin);
  layout->addWidget(SG_Eq, 1);
  layout->addLayout(upper);
  layout->addLayout(lower);

  connect(SB_EqSize, &QPushButton::clicked, this, [this] { SetupGrid(true); });
  connect(SB_SolveEq, &QPushButton::clicked, this, &TFEqEdit::SolveClick);
  connect(SB_SaveEq, &QPushButton::clicked, this, &TFEqEdit::SaveClick);
  connect(SB_LoadEq, &QPushButton::clicked, this, &TFEqEdit::LoadClick);
  connect(SB_EqReset, &QPushButton::clicked, this, &TFEqEdit::ResetClick);
  // While the size is unconfirmed, each spin change rebuilds the empty table at the new size.
  connect(SE_EqSize, &QSpinBox::valueChanged, this, &TFEqEdit::SpinChanged);
  connect(SG_Eq, &QTableWidget::cellClicked, this, &TFEqEdit::GridClick);
  // cellChanged clears a stale solution; every programmatic fill blocks the table's signals, so
  // only user edits reach CellEdited.
  connect(SG_Eq, &QTableWidget::cellChanged, this, &TFEqEdit::CellEdited);

  // Builds the initial layout at the spin box's value of 2, unconfirmed.
  SetupGrid(false);
}

TFEqEdit::~TFEqEdit() = default;

void TFEqEdit::showEvent(QShowEvent* event) {
  SetFontSize9(*this);
  // The count of seen failure texts restarts with each showing. SetupGrid(false) lays out a new
  // table only while the size is unconfirmed, so a confirmed system survives closing and
  // reopening.
  SeenCodes.fill(false);
  SetupGrid(false);
  QDialog::showEvent(event);
}

bool TFEqEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SE_EqSize && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      {
        // Take the typed value without the unconfirmed rebuild it would cause.
        QSignalBlocker block(SE_EqSize);
        SE_EqSize->interpretText();
      }
      SetupGrid(true);
      // Returning true keeps the Enter from going further, so it only confirms the size.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TFEqEdit::RefuseSize(int64_t size) {
  // Returns true when refused. The spin box is set back to the current size under a blocker, so
  // SpinChanged does not rebuild the table.
  if (size <= MaxEditableSize) return false;
  UserDialog().ShowMessage("!Fehler!",
                           "Ein Gleichungssystem mit " + std::to_string(size) +
                               " Gleichungen ist zu groß für die Tabelle. Bitte wählen Sie höchstens " +
                               std::to_string(MaxEditableSize) + " Gleichungen.",
                           tDlgIcon::Error);
  QSignalBlocker block(SE_EqSize);
  SE_EqSize->setValue(EqSize);
  return true;
}

// There are three cases. If unconfirmed, the table is rebuilt from the spin value and locked when
// confirm is set. If already confirmed and confirm is set, the controls are locked again and
// EqSize is taken back from the table as columnCount - 2, so 5 columns give 3. If confirmed
// without confirm, nothing changes.
void TFEqEdit::SetupGrid(bool confirm) {
  if (!SizeConfirmed) {
    int size = SE_EqSize->value();
    if (RefuseSize(size)) return;
    EqSize = size;
    // LayoutForSize discards all cells, so typed values are lost on every unconfirmed rebuild.
    LayoutForSize(size);
    if (confirm) SizeConfirmed = true;
    SetSizeControls(confirm);
  } else if (confirm) {
    SetSizeControls(true);
    EqSize = SG_Eq->columnCount() - 2;
    QSignalBlocker block(SE_EqSize);
    SE_EqSize->setValue(EqSize);
  }
}

void TFEqEdit::SetSizeControls(bool confirmed) {
  SE_EqSize->setEnabled(!confirmed);
  SB_EqSize->setEnabled(!confirmed);
  SB_SolveEq->setEnabled(confirmed);
  SB_SaveEq->setEnabled(confirmed);
  // Cells become editable only after confirmation.
  SG_Eq->setEditTriggers(confirmed ? TypingEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TFEqEdit::LayoutForSize(int n) {
  // Signals are blocked so creating items does not run CellEdited.
  QSignalBlocker block(SG_Eq);
  // Only the fixed cells, the solution row and the last row get items; the
  // n x (n + 1) input cells get theirs when typed into.
  SG_Eq->setRowCount(0);
  // Setting both counts to 0 first drops every old item, typed cells included, before the new size
  // is laid out.
  SG_Eq->setColumnCount(0);
  // For n = 3 this gives 5 columns and 6 rows.
  SG_Eq->setColumnCount(n + 2);
  SG_Eq->setRowCount(n + 3);
  SG_Eq->setColumnWidth(n + 1, ResultColumnWidth);
  SG_Eq->setItem(0, 0, FixedItem("", FixedColour));
  for (int k = 1; k <= n; ++k) {
    QString x = QString("x%1").arg(k);
    SG_Eq->setItem(0, k, FixedItem(x, FixedColour));
    SG_Eq->setItem(k, 0, FixedItem(QString("Gl. %1").arg(k), FixedColour));
    SG_Eq->setItem(n + 1, k, FixedItem("", SolutionColour, 0xFFFFFF));
    SG_Eq->setItem(n + 2, k, FixedItem(x, LastRowColour));
  }
  SG_Eq->setItem(0, n + 1, FixedItem("(=)Ergebnisse", FixedColour));
  SG_Eq->setItem(n + 1, 0, FixedItem("Lösungen", FixedColour));
  SG_Eq->setItem(n + 1, n + 1, FixedItem("", SolutionColour, 0xFFFFFF));
  SG_Eq->setItem(n + 2, 0, FixedItem("", FixedColour));
  SG_Eq->setItem(n + 2, n + 1, FixedItem("", LastRowColour));

  // The dialog grows with the table up to the screen, less a margin.
  QScreen* s = screen();
  // Without a screen, a 1024 x 768 area is assumed.
  QSize available = s ? s->availableGeometry().size() : QSize(1024, 768);
  // The frame size is the window frame less the client area; subtracting it keeps the whole window
  // on screen.
  int frameW = frameGeometry().width() - width();
  int frameH = frameGeometry().height() - height();
  int rowHeight = SG_Eq->verticalHeader()->defaultSectionSize();
  // Computed in 64 bits. For n = 2 the width is 3 * 66 + 2 * 8 + 86 = 300 before the screen limit,
  // and the final size is never below 200 x 150.
  int64_t clientW = int64_t(n + 1) * ColumnWidth + 2 * GridMargin + ResultColumnWidth;
  int64_t clientH = int64_t(n + 3) * rowHeight + 2 * GridMargin + L_EqSize->sizeHint().height() +
                    SE_EqSize->sizeHint().height() + 18;
  clientW = std::min<int64_t>(clientW, available.width() - frameW - 120);
  clientH = std::min<int64_t>(clientH, available.height() - frameH - 180);
  resize(static_cast<int>(std::max<int64_t>(clientW, 200)), static_cast<int>(std::max<int64_t>(clientH, 150)));
}

void TFEqEdit::ResetClick() {
  // Unlocks the size, so the table is rebuilt from the spin value and its cells are dropped.
  SizeConfirmed = false;
  SetupGrid(false);
}

void TFEqEdit::SpinChanged() {
  // Once the size is confirmed, this guard leaves the table alone.
  if (!SizeConfirmed) SetupGrid(false);
}

void TFEqEdit::GridClick(int, int) {
  // A click before confirmation only explains what to do. Any click clears a shown solution, with
  // the first solution cell as the marker that one is shown.
  if (!SizeConfirmed) UserDialog().ShowMessage("Veltrana", SizeFirstText, tDlgIcon::None);
  QTableWidgetItem* first = SG_Eq->item(EqSize + 1, 1);
  if (first && !first->text().isEmpty()) ClearSolution();
}

void TFEqEdit::CellEdited(int row, int) {
  // Any change of the system makes a shown solution stale.
  if (row >= 1 && row <= EqSize) ClearSolution();
}

void TFEqEdit::ClearSolution() {
  QSignalBlocker block(SG_Eq);
  // Clears row n + 1 in columns 1..n + 1; the column-count bound keeps k inside the table.
  for (int k = 1; k <= EqSize + 1 && k < SG_Eq->columnCount(); ++k)
    if (QTableWidgetItem* item = SG_Eq->item(EqSize + 1, k)) item->setText("");
}

bool TFEqEdit::ReadMatrix() {
  const int n = EqSize;
  // Matrix[k] is table column k + 1: Matrix[0..n-1] hold the coefficients of x1..xn and Matrix[n]
  // the right-hand sides, each indexed by equation. Index n of each column is not read from the
  // table and stays 0. After solving, x(k+1) is read from Matrix[k][n].
  Matrix.assign(n + 1, std::vector<double>(n + 1, 0.0));
  // The question about empty cells is asked at most once per read; Yes makes every empty cell 0.
  bool emptyAllowed = false;
  for (int column = 1; column <= n + 1; ++column) {
    for (int row = 1; row <= n; ++row) {
      QTableWidgetItem* item = SG_Eq->item(row, column);
      std::string text = item ? item->text().toStdString() : std::string();
      if (text.empty()) {
        if (!emptyAllowed) {
          // No clears Matrix, so ShowSolution's size check stops it from showing anything.
          if (!UserDialog().AskYesNo(TitleInfo, EmptyCellsText)) {
            Matrix.clear();
            return false;
          }
          emptyAllowed = true;
        }
        continue;  // stays 0
      }
      double value = 0.0;
      // Infinities and NaN are refused, as is text TextToFloat cannot read.
      if (!TextToFloat(text, value) || !std::isfinite(value)) {
        UserDialog().ShowMessage(TitleInputError, InvalidNumberText, tDlgIcon::Error);
        Matrix.clear();
        return false;
      }
      Matrix[column - 1][row - 1] = value;
    }
  }
  return true;
}

void TFEqEdit::ShowSolution() {
  const int n = EqSize;
  // Guards against a Matrix that was never read or was cleared.
  if (Matrix.size() != size_t(n) + 1) return;
  QSignalBlocker block(SG_Eq);
  for (int k = 0; k < n; ++k)
    if (QTableWidgetItem* item = SG_Eq->item(n + 1, k + 1))
      item->setText(QString::fromStdString(FloatToText(Matrix[k][n], 15)));
}

bool TFEqEdit::UniqueSolution(const tEquationMatrix& typed, const tEquationMatrix& solved) const {
  // typed is Matrix as read and solved is what the solver left; both have n + 1 columns.
  const size_t n = typed.size() - 1;
  // The smallest equation scale: an equation typed a million times smaller
  // than the others leaves pivots that small without any dependence.
  double smallestRow = std::numeric_limits<double>::infinity();
  for (size_t r = 0; r < n; ++r) {
    // The largest absolute coefficient of each equation; smallestRow keeps the smallest of these.
    double rowMax = 0.0;
    for (size_t k = 0; k < n; ++k) rowMax = std::max(rowMax, std::fabs(typed[k][r]));
    smallestRow = std::min(smallestRow, rowMax);
  }
  for (size_t k = 0; k < n; ++k) {
    if (!std::isfinite(solved[k][n])) return false;
    // After the elimination solved[k][k] is the k-th pivot.
    double columnMax = 0.0;
    for (size_t r = 0; r < n; ++r) columnMax = std::max(columnMax, std::fabs(typed[k][r]));
    // The pivot must exceed PivotTolerance times the smaller of its column's largest coefficient
    // and smallestRow; the negated test also rejects a NaN pivot. Example: coefficients 1 and 2 in
    // column 1 with smallestRow 1 give a threshold of 1e-12, so a pivot of 1e-15 fails.
    if (!(std::fabs(solved[k][k]) > PivotTolerance * std::min(columnMax, smallestRow))) return false;
  }
  for (size_t r = 0; r < n; ++r) {
    // Residual check per equation: sum is a·x - b and scale is |b| + Σ|a·x|. For x1 + x2 = 2 and
    // x1 - x2 = 0 with x = (1, 1), both sums are 0 and pass; a NaN sum fails the negated test.
    double sum = -typed[n][r], scale = std::fabs(typed[n][r]);
    for (size_t k = 0; k < n; ++k) {
      sum += typed[k][r] * solved[k][n];
      scale += std::fabs(typed[k][r] * solved[k][n]);
    }
    if (!(std::fabs(sum) <= ResidualTolerance * scale)) return false;
  }
  return true;
}

void TFEqEdit::ReportCode(int32_t code) {
  // Codes outside the known range are reported as the unexpected failure.
  if (code < lsContradiction || code > lsUnexpectedFailure) code = lsUnexpectedFailure;
  UserDialog().ShowMessage(TitleInfo, CodeTexts[code], tDlgIcon::Information);
  // Codes above lsFalseEquation are shown but not counted toward the thank-you.
  if (code > lsFalseEquation) return;
  // Marks this code as seen; once every entry is marked, the thank-you appears and the marks
  // restart.
  SeenCodes[code - 1] = true;
  for (bool seen : SeenCodes)
    if (!seen) return;
  UserDialog().ShowMessage(TitleInfo, ThankYouText, tDlgIcon::Information);
  SeenCodes.fill(false);
}

void TFEqEdit::SolveClick() {
  CommitOpenEditor(*SG_Eq);
  // The old solution is cleared before reading, so a failed solve leaves the row empty.
  ClearSolution();
  if (!ReadMatrix()) return;
  // A copy of the typed values for UniqueSolution, taken before the solver works on Matrix.
  const tEquationMatrix typed = Matrix;
  int32_t code = Numerik->SolveLinearSystem(Matrix);
  // Any code other than lsSolved shows its text and leaves the solution row empty.
  if (code != lsSolved) {
    ReportCode(code);
    return;
  }
  // A singular system can pass the structural checks and come back with
  // infinite values, or with rounding noise from a pivot that should be 0.
  if (!UniqueSolution(typed, Matrix)) {
    UserDialog().ShowMessage(TitleInfo, NoUniqueSolutionText, tDlgIcon::Information);
    return;
  }
  ShowSolution();
  SG_Eq->setEnabled(false);
  SG_Eq->setEnabled(true);
}

void TFEqEdit::SaveClick() {
  CommitOpenEditor(*SG_Eq);
  std::string name;
  if (!UserDialog().ChooseSaveFile(FileFilter, FileExt, true, name) || name.empty()) return;
  tVglsysGrid grid;
  // The snapshot holds every non-empty cell, labels and a shown solution included, plus all column
  // widths.
  grid.ColumnCount = SG_Eq->columnCount();
  grid.RowCount = SG_Eq->rowCount();
  grid.DefaultColWidth = ColumnWidth;
  grid.DefaultRowHeight = SG_Eq->verticalHeader()->defaultSectionSize();
  for (int c = 0; c < grid.ColumnCount; ++c) grid.ColumnWidths.push_back(SG_Eq->columnWidth(c));
  for (int r = 0; r < grid.RowCount; ++r)
    for (int c = 0; c < grid.ColumnCount; ++c)
      if (QTableWidgetItem* item = SG_Eq->item(r, c); item && !item->text().isEmpty())
        grid.Cells.push_back({c, r, item->text().toStdString()});
  if (!WriteFileAtomic(name, WriteVglsys(grid)))
    UserDialog().ShowMessage("!Fehler!",
                             "Das Gleichungssystem konnte nicht in der Datei \"" + name +
                                 "\" gespeichert werden! Die Datei ist unverändert.",
                             tDlgIcon::Error);
}

int64_t TFEqEdit::ReadSizeFromFile(const std::string& fileName) {
  std::string bytes;
  return ReadVglsysBytes(fileName, bytes) ? ReadSizeFromText(bytes) : 0;
}

void TFEqEdit::LoadClick() {
  CommitOpenEditor(*SG_Eq);
  std::string name;
  // Cancel or an empty name ends the load without a message.
  if (!UserDialog().ChooseOpenFile(FileFilter, FileExt, name) || name.empty()) return;
  auto refuse = [](const std::string& text) {
    UserDialog().ShowMessage(TitleException, text + " Ladevorgang wird abgebrochen!", tDlgIcon::Error);
  };
  std::string bytes;
  if (!ReadVglsysBytes(name, bytes)) {
    refuse("Die Datei \"" + name + "\" kann nicht gelesen werden oder ist zu groß!");
    return;
  }
  // The file gives the table's row count, which is n + 3; 0 means no size was found.
  int64_t rows = ReadSizeFromText(bytes);
  if (rows == 0) {
    UserDialog().ShowMessage(TitleException, NoSizeInFileText, tDlgIcon::Error);
    return;
  }
  // The row-count bounds are the size bounds plus 3 for the header, solution and bottom label
  // rows.
  if (rows < VglsysMinSize + 3 || rows > VglsysMaxSize + 3) {
    refuse("Die Datei gibt eine Zeilenzahl von " + std::to_string(rows) +
           " an; zulässig sind Gleichungssysteme der Größe 2 bis 16000!");
    return;
  }
  const int n = static_cast<int>(rows - 3);
  // RefuseSize shows the size message and sets the spin box back to the current size.
  if (n > MaxEditableSize) {
    RefuseSize(n);
    return;
  }
  tVglsysGrid grid;
  // ReadVglsys checks the table against n; each failure names its reason and leaves the current
  // table as it was.
  tVglsysReadResult read = ReadVglsys(bytes, n, grid);
  switch (read.Error) {
    case tVglsysError::None:
      break;
    case tVglsysError::NotXml:
      refuse("Die Datei ist kein lesbares XML-Dokument (Fehler in Zeile " + std::to_string(read.Line) +
             ", Spalte " + std::to_string(read.Column) + ")!");
      return;
    case tVglsysError::NoTable:
      refuse("Die Datei enthält keine Tabelle eines Gleichungssystems!");
      return;
    case tVglsysError::SizeMismatch:
      refuse("Spalten- und Zeilenzahl der Tabelle in der Datei passen nicht zur Gleichungssystemgröße!");
      return;
  }

  {
    // The spin box is set without signals so SpinChanged does not rebuild first. SizeConfirmed is
    // then cleared so SetupGrid(true) always rebuilds at n and confirms, even if a size was
    // confirmed before.
    QSignalBlocker block(SE_EqSize);
    SE_EqSize->setValue(n);
  }
  SizeConfirmed = false;
  SetupGrid(true);
  // The labels are rebuilt from n; the file's cells go to rows 1..n + 1 and
  // columns 1..n + 1 only.
  int unplaced = 0;
  {
    QSignalBlocker block(SG_Eq);
    for (const tVglsysCell& cell : grid.Cells) {
      // Example with n = 2: the table is 4 columns by 5 rows, so a cell at row 5 or column 4
      // counts as unplaced.
      if (cell.Row < 0 || cell.Row >= n + 3 || cell.Column < 0 || cell.Column >= n + 2) {
        ++unplaced;
        continue;
      }
      // Label cells are skipped because the rebuild created them; cells in solution row n + 1 are
      // loaded like the others.
      if (cell.Row == 0 || cell.Row == n + 2 || cell.Column == 0) continue;
      QTableWidgetItem* item = SG_Eq->item(cell.Row, cell.Column);
      if (item)
        item->setText(QString::fromStdString(cell.Text));
      else
        SG_Eq->setItem(cell.Row, cell.Column, new QTableWidgetItem(QString::fromStdString(cell.Text)));
    }
  }
  SG_Eq->setEnabled(false);
  SG_Eq->setEnabled(true);
  // The warning text switches between singular and plural with the count.
  if (unplaced > 0)
    UserDialog().ShowMessage("!Warnung!",
                             std::to_string(unplaced) +
                                 (unplaced == 1 ? " Zelle der Datei liegt" : " Zellen der Datei liegen") +
                                 " außerhalb der Tabelle und wurde" + (unplaced == 1 ? "" : "n") +
                                 " nicht geladen.",
                             tDlgIcon::Warning);
}
