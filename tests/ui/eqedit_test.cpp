// The linear-system editor driven through its widgets offscreen, with the
// scripted dialog double answering and recording every box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/uEqEdit.h"
#include "dialogs/vglsys_file.h"
#include "platform/userdialog.h"
#include "tests/ui/grid_testing.h"

namespace {

using tRows = std::vector<std::vector<std::string>>;

// Texts the tests expect verbatim from the dialog: a single changed character, umlaut or quote in
// the dialog's wording fails every comparison that uses them.
const std::string Code1Text =
    "Die linke Seite ist linear Abhängig, die rechte nicht => keine wahre Aussage.";
const std::string ThankYouText =
    "Sie haben sich viel Mühe bei der Suche nach Fehlern gegeben! Dafür bedanken wir uns bei Ihnen und würden "
    "uns über Ihr Feedback freuen!";
const std::string EmptyCellsText = "Es gibt leere Felder. \"Yes\"=leere Felder=0, \"No\"=Abbruch für Korrektur";
const std::string InvalidNumberText =
    "Mindestens ein Feld beeinhaltet keine zulässige Zahl. Bitte wiederholen Sie den Vorgang nach Korrektur des "
    "unzulässigen Eintrags!";
const std::string SizeFirstText =
    "Bitte legen Sie zuerst die Systemgröße fest und bestätigen Sie mit Enter oder \"Ok\". Dann erst kann die "
    "Tabelle editiert werden.";
const std::string NoSizeText =
    "In der zu öffnenden Datei fehlt die Information über die Gleichungssystemgröße! Ladevorgang wird "
    "abgebrochen!";

// Writes raw bytes and truncates any earlier file, so the bad-file cases can put malformed content
// in place without going through the vglsys helpers.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  // A failed read counts as a test failure but still returns whatever was read, so the test goes
  // on.
  EXPECT_TRUE(ReadVglsysBytes(path, bytes)) << path;
  return bytes;
}

// Each test gets a fresh dialog, so the counts of recorded boxes, and any state the dialog keeps
// between solves, start from nothing.
class EqEditTest : public ::testing::Test {
 protected:
  tScriptedDialog script;
  // Declared before the dialog, so the scripted double is installed while the dialog is built.
  // Members are destroyed in reverse order, so the double also outlives the dialog.
  tUserDialogScope scope{script};
  TFEqEdit dlg;
  // Looked up by object name right after the dialog is built; SetUp fails the test if either
  // control is missing.
  QTableWidget* grid = dlg.findChild<QTableWidget*>("SG_Eq");
  QSpinBox* spin = dlg.findChild<QSpinBox*>("SE_EqSize");
  QTemporaryDir dir;

  void SetUp() override {
    ASSERT_TRUE(grid && spin);
    dlg.show();
  }

  // Returns null for an unknown name. Click turns that into a failed assertion, which returns only
  // from the helper, not from the test.
  QPushButton* Button(const char* name) { return dlg.findChild<QPushButton*>(name); }

  void Click(const char* name) {
    QPushButton* b = Button(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Chooses the size with the spin edit's arrows and confirms with "OK".
  void Confirm(int n) {
    // setValue alone only resizes the unconfirmed table. The click on the size button is what
    // confirms it and enables solving.
    spin->setValue(n);
    Click("SB_EqSize");
  }

  // Types a cell as the user does: the table reports the change.
  void Type(int row, int column, const std::string& text) {
    TypeCell(*grid, row, column, text);
  }

  // Rows of {coefficients..., right-hand side} at a confirmed size.
  void Enter(const tRows& rows) {
    // Each row holds n coefficients and the right-hand side, so a system of 2 rows fills columns 1
    // to 3. The offsets of one skip the header row and the label column.
    Confirm(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) Type(int(r) + 1, int(c) + 1, rows[r][c]);
  }

  std::string Cell(int row, int column) const { return CellText(*grid, row, column); }

  std::vector<std::string> Solution() const {
    std::vector<std::string> values;
    // The solution sits in the row just below the n equations, one value per unknown in columns 1
    // to n; for size 2 that is row 3, columns 1 and 2.
    for (int k = 1; k <= dlg.SystemSize(); ++k) values.push_back(Cell(dlg.SystemSize() + 1, k));
    return values;
  }

  // n empty strings, which is how the solution row reads once it has been cleared.
  std::vector<std::string> EmptySolution() const { return std::vector<std::string>(dlg.SystemSize()); }

  void ClickCell(int row, int column) {
    // A real mouse click at the cell's centre in the viewport, so the table emits the same signals
    // as it does for a user, which setCurrentCell would not.
    QRect rect = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
  }

  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

  // Loads `path` through "System laden".
  void Load(const std::string& path) {
    // The answer is queued before the click, so the file chooser the button opens returns this
    // path. The chooser itself is recorded, which is why a load that reports something leaves two
    // records.
    script.AnswerText(path);
    Click("SB_LoadEq");
  }
};

// --- solving ---------------------------------------------------------------

struct tSolveCase {
  const char* name;
  tRows rows;
  std::vector<std::string> expected;
};

// Each expected value follows from its rows. For size 3: 2·2 + 3 − (−1) = 8, −3·2 − 3 + 2·(−1) =
// −11 and −2·2 + 3 + 2·(−1) = −3. Results are compared as displayed text with a decimal comma.
const tSolveCase SolveCases[] = {
    {"size 2", {{"1", "1", "3"}, {"1", "-1", "1"}}, {"2", "1"}},
    // Not symmetric: rows and columns swapped would give 6,5 and -0,5.
    {"row and column order", {{"1", "2", "5"}, {"3", "4", "11"}}, {"1", "2"}},
    {"decimal comma", {{"0,5", "1,5", "3,5"}, {"1", "-1", "-1"}}, {"1", "2"}},
    {"size 3", {{"2", "1", "-1", "8"}, {"-3", "-1", "2", "-11"}, {"-2", "1", "2", "-3"}}, {"2", "3", "-1"}},
    {"exponent in a cell", {{"1E3", "0", "2000"}, {"0", "1", "4"}}, {"2", "4"}},
    // Equations of very different scale are no sign of a singular system.
    {"rows of different scale", {{"1E-20", "1E-20", "2E-20"}, {"1", "-1", "0"}}, {"1", "1"}},
};

TEST_F(EqEditTest, SolvesAndShowsTheSolutionRow) {
  for (const tSolveCase& c : SolveCases) {
    // Reset before each case returns to choosing the size, so Enter can set a new size and start
    // from empty cells.
    Click("SB_EqReset");
    Enter(c.rows);
    Click("SB_SolveEq");
    EXPECT_EQ(Solution(), c.expected) << c.name;
  }
  // gtest streams the message only when the expectation fails, so Records[0] is read only when
  // there is a record to show.
  EXPECT_TRUE(script.Records.empty()) << script.Records[0].Text;
}

struct tCodeCase {
  const char* name;
  tRows rows;
  const char* textStart;
};

// Each row set triggers one solver code. In "contradiction" the left side of row 2 is twice row 1
// but 5 is not 2·2. In "dependent" the whole row doubles. In "zero unknown" the third column is
// all zero.
const tCodeCase CodeCases[] = {
    {"contradiction", {{"1", "1", "2"}, {"2", "2", "5"}}, "Die linke Seite ist linear Abhängig"},
    {"dependent", {{"1", "1", "2"}, {"2", "2", "4"}}, "Eine Gleichung ist komplett linear abhängig"},
    {"zero equation", {{"1", "1", "1"}, {"0", "0", "0"}}, "Die Gleichung enthält eine null-Zeile."},
    {"zero unknown",
     {{"1", "1", "0", "1"}, {"1", "-1", "0", "0"}, {"2", "1", "0", "3"}},
     "Die Gleichung enthält einen null-Spalt."},
    {"false equation", {{"1", "1", "1"}, {"0", "0", "1"}}, "Mindestens eine Gleichung =0, deren Ergebnis<>0."},
};

TEST_F(EqEditTest, SolverCodesShowTheirTextAndNoSolution) {
  for (const tCodeCase& c : CodeCases) {
    script.Records.clear();
    Click("SB_EqReset");
    Enter(c.rows);
    Click("SB_SolveEq");
    // The last of the five distinct codes brings the thank-you as well.
    ASSERT_EQ(script.Records.size(), &c == std::end(CodeCases) - 1 ? 2u : 1u) << c.name;
    EXPECT_EQ(script.Records[0].Title, "*Info*") << c.name;
    EXPECT_EQ(script.Records[0].Icon, tDlgIcon::Information) << c.name;
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(script.Records[0].Text.rfind(c.textStart, 0), 0u) << c.name << ": " << script.Records[0].Text;
    EXPECT_EQ(Solution(), EmptySolution()) << c.name;
  }
}

TEST_F(EqEditTest, Code1ShowsTheExactText) {
  Enter({{"1", "1", "2"}, {"2", "2", "5"}});
  Click("SB_SolveEq");
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Text, Code1Text);
}

TEST_F(EqEditTest, ThankYouAfterTheFifthDistinctCode) {
  // Codes in this order: 1, 2, 1, 3, 4, then 5 completes the set.
  const int order[] = {0, 1, 0, 2, 3};
  // The repeat of code 1 shows that duplicates do not count: five solves meet four distinct codes,
  // and no thank-you appears yet.
  for (int i : order) {
    Click("SB_EqReset");
    Enter(CodeCases[i].rows);
    Click("SB_SolveEq");
  }
  for (const tDlgRecord& r : script.Records) EXPECT_NE(r.Text, ThankYouText);
  script.Records.clear();
  Click("SB_EqReset");
  Enter(CodeCases[4].rows);
  Click("SB_SolveEq");
  ASSERT_EQ(script.Records.size(), 2u);
  EXPECT_EQ(script.Records[1].Title, "*Info*");
  EXPECT_EQ(script.Records[1].Text, ThankYouText);
  // The flags start again: one more code gives no second thank-you.
  script.Records.clear();
  // Solving the unchanged table again repeats code 5 and gives only its info box.
  Click("SB_SolveEq");
  EXPECT_EQ(script.Records.size(), 1u);
}

TEST_F(EqEditTest, SingularSystemsThatPassTheChecksShowNoValues) {
  // Each system passes the zero-row, zero-column and multiple-row checks of CodeCases, yet its
  // matrix is singular. In the first, 1+1=2, 1−1=0, 1+1=2 and 1+2=3 give the third row.
  const tRows singular[] = {
      // Third equation is the sum of the first two: an exact zero pivot.
      {{"1", "1", "1", "1"}, {"1", "-1", "1", "2"}, {"2", "0", "2", "3"}},
      // The same with decimals: the pivot is rounding noise, not zero.
      {{"0,1", "0,2", "0,3", "1"}, {"0,4", "0,5", "0,6", "2"}, {"0,5", "0,7", "0,9", "3"}},
      {{"0,1", "0,2", "0,3", "1"}, {"0,4", "0,5", "0,6", "2"}, {"0,5", "0,7", "0,9", "3,5"}},
  };
  for (const tRows& rows : singular) {
    script.Records.clear();
    Click("SB_EqReset");
    Enter(rows);
    Click("SB_SolveEq");
    // The third row's right-hand side, 3, 3 or 3,5, tells the three cases apart in a failure
    // message.
    ASSERT_EQ(script.Records.size(), 1u) << rows[2][3];
    EXPECT_EQ(script.Records[0].Text.rfind("Das Gleichungssystem hat keine eindeutige Lösung", 0), 0u)
        << script.Records[0].Text;
    EXPECT_EQ(Solution(), EmptySolution()) << rows[2][3];
  }
}

// --- reading the table -----------------------------------------------------

TEST_F(EqEditTest, EmptyCellsAskOnceAndYesMeansZero) {
  // Answering Yes turns the empty cells into 0, leaving x = 3 and −y = 1, so the solution is 3 and
  // −1.
  Enter({{"1", "", "3"}, {"", "-1", "1"}});
  script.AnswerButton(tDlgResult::Yes);
  Click("SB_SolveEq");
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Title, "*Info*");
  EXPECT_EQ(script.Records[0].Text, EmptyCellsText);
  EXPECT_EQ(script.Records[0].Icon, tDlgIcon::Question);
  EXPECT_EQ(script.Records[0].Buttons, tDlgButtons::YesNo);
  EXPECT_EQ(Solution(), (std::vector<std::string>{"3", "-1"}));
}

TEST_F(EqEditTest, EmptyCellAnsweredNoSolvesNothing) {
  Enter({{"1", "", "3"}, {"1", "-1", "1"}});
  script.AnswerButton(tDlgResult::No);
  Click("SB_SolveEq");
  EXPECT_EQ(script.Records.size(), 1u);
  // Answering No leaves the parsed matrix empty, so nothing from the aborted read is kept.
  EXPECT_TRUE(dlg.Matrix.empty());
  EXPECT_EQ(Solution(), EmptySolution());
}

TEST_F(EqEditTest, InvalidNumbersAreRefused) {
  // Each of these makes the whole read fail: a point as decimal separator, letters, two commas, a
  // value beyond the double range and a leading space.
  for (const char* bad : {"1.5", "abc", "1,2,3", "1E999", " 1"}) {
    script.Records.clear();
    Click("SB_EqReset");
    Enter({{"1", "1", "3"}, {"1", bad, "1"}});
    Click("SB_SolveEq");
    ASSERT_EQ(script.Records.size(), 1u) << bad;
    EXPECT_EQ(script.Records[0].Title, "*Eingabefehler*") << bad;
    EXPECT_EQ(script.Records[0].Icon, tDlgIcon::Error) << bad;
    EXPECT_EQ(script.Records[0].Text, InvalidNumberText) << bad;
    EXPECT_TRUE(dlg.Matrix.empty()) << bad;
    EXPECT_EQ(Solution(), EmptySolution()) << bad;
  }
}

TEST_F(EqEditTest, OpenCellEditorIsCommittedBeforeSolving) {
  Enter({{"1", "1", "3"}, {"1", "-1", ""}});
  // Opens the cell editor and types into it without committing, so the value reaches the table
  // only if solving first closes the editor. With 1 in place the system gives 2 and 1.
  grid->setCurrentCell(2, 3);
  grid->edit(grid->model()->index(2, 3));
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(2, 3)));
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, "1");
  Click("SB_SolveEq");
  EXPECT_TRUE(script.Records.empty()) << script.Records[0].Text;
  EXPECT_EQ(Solution(), (std::vector<std::string>{"2", "1"}));
}

// --- states and clicks -----------------------------------------------------

TEST_F(EqEditTest, ClickingTheTableBeforeOkAsksForTheSize) {
  // Before confirmation, solving and saving are disabled, and a click into the table gives the
  // size-first box without an icon.
  EXPECT_FALSE(dlg.IsSizeConfirmed());
  EXPECT_FALSE(Button("SB_SolveEq")->isEnabled());
  EXPECT_FALSE(Button("SB_SaveEq")->isEnabled());
  ClickCell(1, 1);
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Text, SizeFirstText);
  EXPECT_EQ(script.Records[0].Icon, tDlgIcon::None);
  Click("SB_EqSize");
  EXPECT_TRUE(dlg.IsSizeConfirmed());
  EXPECT_FALSE(spin->isEnabled());
  EXPECT_TRUE(Button("SB_SolveEq")->isEnabled());
  ClickCell(1, 1);
  // Once the size is confirmed, clicking the table adds no further box.
  EXPECT_EQ(script.Records.size(), 1u);
}

TEST_F(EqEditTest, UnconfirmedTableFollowsTheSpinEdit) {
  spin->setValue(4);
  // Size 4 gives six columns: the label column, four unknowns and the result column. It gives
  // seven rows: header, four equations, the solution row and a row naming the unknowns.
  EXPECT_EQ(grid->columnCount(), 6);
  EXPECT_EQ(grid->rowCount(), 7);
  EXPECT_EQ(Cell(0, 4), "x4");
  EXPECT_EQ(Cell(0, 5), "(=)Ergebnisse");
  EXPECT_EQ(Cell(4, 0), "Gl. 4");
  EXPECT_EQ(Cell(5, 0), "Lösungen");
  EXPECT_EQ(Cell(6, 2), "x2");
  EXPECT_FALSE(dlg.IsSizeConfirmed());
}

TEST_F(EqEditTest, SolutionRowIsClearedByAClickAnEditAndAFailingSolve) {
  const tRows system = {{"1", "1", "3"}, {"1", "-1", "1"}};
  Enter(system);
  Click("SB_SolveEq");
  ASSERT_EQ(Solution(), (std::vector<std::string>{"2", "1"}));
  // A click into the table clears a shown solution.
  ClickCell(1, 1);
  EXPECT_EQ(Solution(), EmptySolution());

  Click("SB_SolveEq");
  ASSERT_EQ(Solution(), (std::vector<std::string>{"2", "1"}));
  // An edit the table reports clears it as well.
  Type(2, 3, "5");
  EXPECT_EQ(Solution(), EmptySolution());

  Type(2, 3, "1");
  Click("SB_SolveEq");
  ASSERT_EQ(Solution(), (std::vector<std::string>{"2", "1"}));
  {
    // A change the table does not report still leaves no stale solution
    // beside the error of the next "Lösung".
    QSignalBlocker quiet(grid);
    // Row 2 becomes 2, 2, 5 against 1, 1, 3: the left side doubles while 2·3 ≠ 5, which is code 1.
    grid->item(2, 1)->setText("2");
    grid->item(2, 2)->setText("2");
    grid->item(2, 3)->setText("5");
  }
  Click("SB_SolveEq");
  EXPECT_EQ(script.Records.back().Text, Code1Text);
  EXPECT_EQ(Solution(), EmptySolution());
}

TEST_F(EqEditTest, EnterInTheSpinEditConfirmsAndTooLargeSizesAreRefused) {
  spin->setFocus();
  // Selecting the editor's text first makes the typed digits replace the current value instead of
  // being appended to it.
  spin->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(spin, "16000");
  QTest::keyClick(spin, Qt::Key_Return);
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Title, "!Fehler!");
  EXPECT_FALSE(dlg.IsSizeConfirmed());
  // The refused size falls back to 2, the value before, and the table keeps its four columns.
  EXPECT_EQ(spin->value(), 2);
  EXPECT_EQ(grid->columnCount(), 4);

  spin->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(spin, "3");
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_TRUE(dlg.IsSizeConfirmed());
  EXPECT_EQ(dlg.SystemSize(), 3);
  EXPECT_EQ(grid->columnCount(), 5);
}

TEST_F(EqEditTest, ArrowsBeyondTheLargestTableAreRefused) {
  // The largest editable size is accepted without a box. One more is refused, and the spin edit is
  // set back to the largest.
  spin->setValue(TFEqEdit::MaxEditableSize);
  EXPECT_EQ(grid->columnCount(), TFEqEdit::MaxEditableSize + 2);
  EXPECT_TRUE(script.Records.empty());
  spin->setValue(TFEqEdit::MaxEditableSize + 1);
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Title, "!Fehler!");
  EXPECT_EQ(spin->value(), TFEqEdit::MaxEditableSize);
  EXPECT_EQ(grid->columnCount(), TFEqEdit::MaxEditableSize + 2);
}

TEST_F(EqEditTest, ResetReturnsToChoosingTheSize) {
  Enter({{"1", "1", "3"}, {"1", "-1", "1"}});
  Click("SB_EqReset");
  EXPECT_FALSE(dlg.IsSizeConfirmed());
  EXPECT_TRUE(spin->isEnabled());
  EXPECT_FALSE(Button("SB_SolveEq")->isEnabled());
  EXPECT_EQ(Cell(1, 1), "");
}

// --- files -------------------------------------------------------------------

TEST_F(EqEditTest, SaveAtSize3AndReload) {
  // Empty, tiny and non-numeric cells are saved as they stand; saving does not check the numbers.
  Enter({{"1", "2,5", "-3", "4"}, {"", "1E-7", "0", "x"}, {"7", "8", "9", "10"}});
  std::string path = Path("system.vglsys");
  script.AnswerText(path);
  Click("SB_SaveEq");
  // Only the chooser is recorded, because a successful save shows no box.
  ASSERT_EQ(script.Records.size(), 1u);
  EXPECT_EQ(script.Records[0].Kind, tDlgKind::SaveFile);
  EXPECT_TRUE(script.Records[0].AskOverwrite);
  EXPECT_EQ(script.Records[0].Filter, "Gleichungssystem (*.vglsys)|*.vglsys");
  EXPECT_EQ(script.Records[0].DefaultExt, ".vglsys");
  // The file's row count is the system size plus three (header, solution and label rows), so size
  // 3 gives 6. The column count is the size plus two, hence 4 and 5 for size 2 in Size2.
  EXPECT_EQ(TFEqEdit::ReadSizeFromFile(path), 6);
  std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes.find("<CONFIG>") != std::string::npos, true);

  TFEqEdit other;
  other.show();
  script.AnswerText(path);
  QTest::mouseClick(other.findChild<QPushButton*>("SB_LoadEq"), Qt::LeftButton);
  auto* otherGrid = other.findChild<QTableWidget*>("SG_Eq");
  EXPECT_EQ(other.findChild<QSpinBox*>("SE_EqSize")->value(), 3);
  EXPECT_TRUE(other.IsSizeConfirmed());
  EXPECT_FALSE(other.findChild<QSpinBox*>("SE_EqSize")->isEnabled());
  EXPECT_TRUE(other.findChild<QPushButton*>("SB_SolveEq")->isEnabled());
  // Every cell, labels included, must match between the saving and the loading dialog; a missing
  // item counts as empty.
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c) {
      QTableWidgetItem* item = otherGrid->item(r, c);
      EXPECT_EQ(item ? item->text().toStdString() : "", Cell(r, c)) << r << "," << c;
    }
  // One save chooser and one load chooser: a successful load adds no box either.
  EXPECT_EQ(script.Records.size(), 2u);
}

TEST_F(EqEditTest, FailedSaveIsReportedAndLeavesNoFile) {
  Enter({{"1", "1", "3"}, {"1", "-1", "1"}});
  std::string path = Path("missing/dir/system.vglsys");
  script.AnswerText(path);
  Click("SB_SaveEq");
  // The records are the chooser and an error box naming the path; the missing folder leaves no
  // file behind.
  ASSERT_EQ(script.Records.size(), 2u);
  EXPECT_EQ(script.Records[1].Title, "!Fehler!");
  EXPECT_NE(script.Records[1].Text.find(path), std::string::npos);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(EqEditTest, CancelledChoosersDoNothing) {
  Enter({{"1", "1", "3"}, {"1", "-1", "1"}});
  // No answer is queued, so both choosers are cancelled. Only the choosers are recorded, and the
  // entered system stays.
  Click("SB_SaveEq");
  Click("SB_LoadEq");
  EXPECT_EQ(script.Records.size(), 2u);
  EXPECT_EQ(Cell(1, 1), "1");
  EXPECT_TRUE(dlg.IsSizeConfirmed());
}

std::string SystemFile(const std::string& design, const std::string& cells) {
  // Builds a file in the saved layout from chosen design attributes and cells. The cellcount far
  // above the cells given is not relied on, since loads of such files succeed below.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <grid version=\"3\">\n    <design " + design +
         "/>\n    <content>\n      <cells cellcount=\"99999999\">\n" + cells +
         "      </cells>\n    </content>\n  </grid>\n</CONFIG>\n";
}

const std::string Size2 = "columncount=\"4\" rowcount=\"5\"";
const std::string TwoCells =
    "<cell1 column=\"1\" row=\"1\" text=\"7\"/>\n<cell2 column=\"3\" row=\"2\" text=\"-2,5\"/>\n";

struct tBadFileCase {
  const char* name;
  std::string bytes;
  const char* title;
  const char* textStart;
};

// Sizes follow from rowcount minus three: 4 gives 1, below the smallest size, and 100003 gives
// 100000. 16003 gives 16000, which is readable but too large for the table, hence the different
// title. The negative case is the smallest 64-bit value, echoed unchanged.
const tBadFileCase BadFiles[] = {
    {"not XML, no size", "hello\x01\xff world\n", "*Ausnahme-Fehler*", NoSizeText.c_str()},
    {"empty", "", "*Ausnahme-Fehler*", NoSizeText.c_str()},
    {"size not a number", SystemFile("columncount=\"4\" rowcount=\"fünf\"", ""), "*Ausnahme-Fehler*",
     NoSizeText.c_str()},
    {"size overflows", SystemFile("columncount=\"4\" rowcount=\"99999999999999999999999\"", ""),
     "*Ausnahme-Fehler*", NoSizeText.c_str()},
    {"not XML with a size", "rowcount=\"5\" <<< &&& >>>", "*Ausnahme-Fehler*", "Die Datei ist kein lesbares XML"},
    {"truncated", SystemFile(Size2, TwoCells).substr(0, 150), "*Ausnahme-Fehler*",
     "Die Datei ist kein lesbares XML"},
    {"size below 2", SystemFile("columncount=\"3\" rowcount=\"4\"", ""), "*Ausnahme-Fehler*",
     "Die Datei gibt eine Zeilenzahl von 4 an"},
    {"negative size", SystemFile("columncount=\"3\" rowcount=\"-9223372036854775808\"", ""), "*Ausnahme-Fehler*",
     "Die Datei gibt eine Zeilenzahl von -9223372036854775808 an"},
    {"size above 16000", SystemFile("columncount=\"100002\" rowcount=\"100003\"", ""), "*Ausnahme-Fehler*",
     "Die Datei gibt eine Zeilenzahl von 100003 an"},
    {"16000 cannot be shown", SystemFile("columncount=\"16002\" rowcount=\"16003\"", ""), "!Fehler!",
     "Ein Gleichungssystem mit 16000 Gleichungen ist zu groß"},
    {"column count does not match", SystemFile("columncount=\"9\" rowcount=\"5\"", TwoCells), "*Ausnahme-Fehler*",
     "Spalten- und Zeilenzahl"},
    {"no column count", SystemFile("rowcount=\"5\"", TwoCells), "*Ausnahme-Fehler*",
     "Die Datei enthält keine Tabelle"},
    {"other root", "<OTHER><grid><design columncount=\"4\" rowcount=\"5\"/></grid></OTHER>", "*Ausnahme-Fehler*",
     "Die Datei enthält keine Tabelle"},
};

TEST_F(EqEditTest, BadFilesAreRefusedAndChangeNothing) {
  // Bad files are loaded over a confirmed size-2 system, so each refusal can be checked to leave
  // its size, cell and rows untouched.
  Enter({{"1", "1", "3"}, {"1", "-1", "1"}});
  for (const tBadFileCase& c : BadFiles) {
    script.Records.clear();
    std::string path = Path("bad.vglsys");
    WriteFile(path, c.bytes);
    Load(path);
    ASSERT_EQ(script.Records.size(), 2u) << c.name;
    EXPECT_EQ(script.Records[1].Title, c.title) << c.name;
    EXPECT_EQ(script.Records[1].Icon, tDlgIcon::Error) << c.name;
    EXPECT_EQ(script.Records[1].Text.rfind(c.textStart, 0), 0u) << c.name << ": " << script.Records[1].Text;
    EXPECT_EQ(dlg.SystemSize(), 2) << c.name;
    EXPECT_EQ(spin->value(), 2) << c.name;
    EXPECT_EQ(Cell(1, 1), "1") << c.name;
    // Five rows at size 2: the header, two equations, the solution row and the label row.
    EXPECT_EQ(grid->rowCount(), 5) << c.name;
  }
}

TEST_F(EqEditTest, CellsOutsideTheTableAreSkippedAndReported) {
  // Row 500, column 2147483647, column −1 and column "x" lie outside the four-column table and
  // make up the count of 4. Column 0 is inside the grid and is not counted.
  std::string cells = TwoCells +
                      "<cell3 column=\"1\" row=\"500\" text=\"9\"/>\n"
                      "<cell4 column=\"2147483647\" row=\"1\" text=\"9\"/>\n"
                      "<cell5 column=\"-1\" row=\"1\" text=\"9\"/>\n"
                      "<cell6 column=\"x\" row=\"1\" text=\"9\"/>\n"
                      "<cell7 column=\"0\" row=\"1\" text=\"Fremd\"/>\n";
  std::string path = Path("outside.vglsys");
  WriteFile(path, SystemFile(Size2, cells));
  Load(path);
  ASSERT_EQ(script.Records.size(), 2u);
  EXPECT_EQ(script.Records[1].Title, "!Warnung!");
  EXPECT_EQ(script.Records[1].Text.rfind("4 Zellen der Datei liegen außerhalb der Tabelle", 0), 0u)
      << script.Records[1].Text;
  // Despite the warning the file loads, and the cells that fit keep their text.
  EXPECT_TRUE(dlg.IsSizeConfirmed());
  EXPECT_EQ(Cell(1, 1), "7");
  EXPECT_EQ(Cell(2, 3), "-2,5");
  EXPECT_EQ(Cell(1, 0), "Gl. 1");  // labels come from the size, not the file
  EXPECT_EQ(grid->rowCount(), 5);
}

TEST_F(EqEditTest, UnreadableFileIsRefused) {
  std::string path = Path("none.vglsys");
  // Nothing is written at this path, so both the load and the size read fail; the size reader
  // answers 0.
  Load(path);
  ASSERT_EQ(script.Records.size(), 2u);
  EXPECT_EQ(script.Records[1].Title, "*Ausnahme-Fehler*");
  EXPECT_EQ(TFEqEdit::ReadSizeFromFile(path), 0);
}

// --- the file helpers without widgets -------------------------------------

struct tSizeCase {
  const char* text;
  int64_t expected;
};

TEST(VglsysFile, ReadSizeTakesTheFirstRowCount) {
  // The first rowcount wins, and its value ends at the closing quote, a line end or a carriage
  // return. An empty value, a space inside it, spaces around the equals sign or a text with no
  // rowcount all yield 0.
  const tSizeCase cases[] = {
      {"<design rowcount=\"6\" columncount=\"5\"/>\n<x rowcount=\"9\"/>", 6},
      {"a\nb columncount=\"5\"\n c rowcount=\"12", 12},  // up to the line end
      {"rowcount=\"7\r\nx\"", 7},
      {"rowcount=\"\"", 0},
      {"rowcount=\"1 2\"", 0},
      {"rowcount = \"5\"", 0},
      {"no size here", 0},
  };
  for (const tSizeCase& c : cases) EXPECT_EQ(ReadSizeFromText(c.text), c.expected) << c.text;
}

TEST(VglsysFile, WriteThenReadKeepsEveryCell) {
  tVglsysGrid grid;
  grid.ColumnCount = 5;
  grid.RowCount = 6;
  grid.ColumnWidths = {66, 66, 66, 66, 86};
  // The last cell has empty text and is not read back, which is why four cells return. XML special
  // characters, umlauts, a tab and a newline must survive unchanged.
  grid.Cells = {{1, 1, "1,5"}, {4, 3, "<&\"'>"}, {2, 2, "ä ö ü ß"}, {3, 3, "a\tb\nc"}, {1, 2, ""}};
  std::string bytes = WriteVglsys(grid);
  EXPECT_EQ(ReadSizeFromText(bytes), 6);
  tVglsysGrid back;
  // The expected size 3 matches rowcount 6; passing 4 instead is reported as SizeMismatch.
  ASSERT_EQ(ReadVglsys(bytes, 3, back).Error, tVglsysError::None) << bytes;
  ASSERT_EQ(back.Cells.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.Cells[i].Column, grid.Cells[i].Column);
    EXPECT_EQ(back.Cells[i].Row, grid.Cells[i].Row);
    EXPECT_EQ(back.Cells[i].Text, grid.Cells[i].Text);
  }
  EXPECT_EQ(ReadVglsys(bytes, 4, back).Error, tVglsysError::SizeMismatch);
}

}  // namespace
