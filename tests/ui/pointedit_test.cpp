// The point-cloud editor driven through its widgets offscreen, with the
// scripted dialog double answering the questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "console/u_vtr_numerik.h"
#include "dialogs/UPointEdit.h"
#include "dialogs/main_access.h"
#include "platform/userdialog.h"
#include "tests/ui/grid_testing.h"

namespace {

using tRows = std::vector<std::pair<std::string, std::string>>;

const std::string FirstQuestionStart = "Die Eingabe ist nicht einwandfrei. Es gibt ";
// Expected when a linear connection meets one x with several y values. It is compared character
// for character, including the missing spaces after the sentence ends.
const std::string DuplicateQuestion =
    "Um Punkte verbinden zu können, dürfen nicht einem bestimmten x-Wert mehrere y-Werte zugewiesen "
    "werden.\"Yes\" drücken um Verbindungstyp auf \"lose\" zu setzen und fortzufahren oder \"No\" zum "
    "bearbeiten.";

// Builds the exact text of the input-error question: the two counts are inserted as decimals, so
// FirstQuestion(5, 0) puts 5 before the faulty-number phrase and 0 before the incomplete-pair
// phrase. The expected lists compare it whole, so any change in the editor's wording fails those
// cases.
std::string FirstQuestion(int faulty, int incomplete) {
  return FirstQuestionStart + std::to_string(faulty) + " fehlerhafte Zahlen und " + std::to_string(incomplete) +
         " unvollstängige Wertepaare. Drücken Sie bitte auf \"Yes\" um fehlerhafte Einträge zu "
         "ignorieren.Drücken Sie \"No\" um die Einträge zu überarbeiten.";
}

// The main window as the editor sees it: an input line and a redraw count.
class tFakeMain : public tMainAccess {
 public:
  // MainInputText reads this and SetMainInputText overwrites it, so a test seeds the start term
  // here and later reads back the term the editor wrote.
  std::string Input;
  // Incremented by DrawGraph only, so the test can require exactly one redraw per accepted edit.
  int Draws = 0;
  // Plain members handed out by reference, so the editor can read and change settings without a
  // real main window.
  tGlobalSet Current, MainSource, ListSource;
  tVtrSettings Settings;
  tFunclistDB List;

  tGlobalSet& CurrentSettings() override { return Current; }
  tGlobalSet& MainSourceSettings() override { return MainSource; }
  tGlobalSet& ListSourceSettings() override { return ListSource; }
  tVtrSettings& SettingsObject() override { return Settings; }
  tFunclistDB& FunctionList() override { return List; }
  bool ListSourceSelected() const override { return false; }
  void SelectListSource(bool) override {}
  std::string MainInputText() const override { return Input; }
  void SetMainInputText(const std::string& text) override { Input = text; }
  int MainPictureWidth() const override { return 0; }
  int MainPictureHeight() const override { return 0; }
  // Passes the text through unchanged with error 0, so the editor's term reaches Input exactly as
  // built.
  std::string PreparePlotInput(const std::string& text, int& error) override {
    error = 0;
    return text;
  }
  void DrawGraph() override { ++Draws; }
};

// Each test opens the editor with a start text and a callback that records the written term. The
// scripted dialog answers questions from a queue and keeps a record of every question asked.
class PointEditTest : public ::testing::Test {
 protected:
  tScriptedDialog script;
  // Declared after script because members are built in declaration order: script exists when scope
  // takes it and is destroyed after scope.
  tUserDialogScope scope{script};
  std::optional<std::string> written;  // what reached the caller's field
  std::unique_ptr<TFPointEdit> dlg;
  QTableWidget* grid = nullptr;

  // Replaces dlg and resets written on each call, so one test can reopen the editor several times.
  // The default caller is 1.
  void Open(const std::string& startText, int caller = 1) {
    written.reset();
    // The callback captures this and writes into written. dlg is a member, so the dialog is
    // destroyed with the fixture that the lambda refers to.
    dlg = std::make_unique<TFPointEdit>(caller, startText, [this](const std::string& t) { written = t; });
    dlg->show();
    // Widgets are found by object name, so renaming one in the editor breaks these lookups.
    grid = dlg->findChild<QTableWidget*>("SG_PEdit");
    ASSERT_TRUE(grid);
  }

  QCheckBox* Ordered() { return dlg->findChild<QCheckBox*>("CB_ordered"); }
  QComboBox* Type() { return dlg->findChild<QComboBox*>("CB_ctype"); }

  void Click(const char* name) {
    auto* b = dlg->findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Matches the action's visible text exactly and triggers it without opening the menu. FAIL
  // records a failure when no action matches.
  void Menu(const char* text) {
    for (QAction* a : dlg->findChild<QMenu*>("PM_PEdit")->actions())
      if (a->text() == QString::fromUtf8(text)) return a->trigger();
    FAIL() << text;
  }

  // Grows the grid when the row lies past the end, so Fill can type rows the editor has not added
  // yet.
  void Type(int row, int column, const std::string& text) {
    if (row >= grid->rowCount()) grid->setRowCount(row + 1);
    TypeCell(*grid, row, column, text);
  }

  // Column 0 holds the row number, so x goes into column 1 and y into column 2.
  void Fill(const tRows& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      Type(int(r), 1, rows[r].first);
      Type(int(r), 2, rows[r].second);
    }
  }

  std::string Cell(int row, int column) const { return CellText(*grid, row, column); }

  // Rows as shown, the last (empty) one included.
  std::vector<std::vector<std::string>> Table() const {
    // Column 0 is the number the editor shows, so the expected tables also check the numbering.
    std::vector<std::vector<std::string>> t;
    for (int r = 0; r < grid->rowCount(); ++r) t.push_back({Cell(r, 0), Cell(r, 1), Cell(r, 2)});
    return t;
  }
};

// --- loading ---------------------------------------------------------------

struct tLoadCase {
  const char* start;
  std::vector<std::vector<std::string>> table;
  bool ordered;
  const char* type;
};

// Loaded points appear sorted by x: 3|1;1|2 shows 1|2 first. "u;n" unchecks the ordered box and
// selects lose. Non-point or truncated text leaves one empty row. Pairs with an unreadable part
// are dropped, such as a|4 and 1.5|3 in the last case, and there -2,5|-0,25 sorts to the top.
const tLoadCase LoadCases[] = {
    {"pointcloud(3|1;1|2;s;l)", {{"1", "1", "2"}, {"2", "3", "1"}, {"3", "", ""}}, true, "linear"},
    {"PointCloud(1|2;3|4;u;n)", {{"1", "1", "2"}, {"2", "3", "4"}, {"3", "", ""}}, false, "lose"},
    {"sin(x)", {{"1", "", ""}}, true, "linear"},
    {"pointcloud(", {{"1", "", ""}}, true, "linear"},
    // Shown without an exponent, so that the table reads back as typed.
    {"pointcloud(1,5E-7|1E20;s;l)",
     {{"1", "0,00000015", "100000000000000000000"}, {"2", "", ""}},
     true,
     "linear"},
    {"pointcloud(\xff\x01|2;3|\x7f;3|4;\xc3|1)", {{"1", "3", "4"}, {"2", "", ""}}, true, "linear"},
    {"pointcloud(1|2;a|4;1.5|3;-2,5|-0,25)", {{"1", "-2,5", "-0,25"}, {"2", "1", "2"}, {"3", "", ""}}, true,
     "linear"},
};

// Loading must never ask a question, and the type box is enabled exactly when the ordered box is
// checked.
TEST_F(PointEditTest, StartTextFillsTheTable) {
  for (const tLoadCase& c : LoadCases) {
    Open(c.start);
    EXPECT_EQ(Table(), c.table) << c.start;
    EXPECT_EQ(Ordered()->isChecked(), c.ordered) << c.start;
    EXPECT_EQ(Type()->currentText().toStdString(), c.type) << c.start;
    EXPECT_EQ(Type()->isEnabled(), c.ordered) << c.start;
    EXPECT_TRUE(script.Records.empty()) << c.start;
  }
}

// Two resets after an edit still leave two points and three rows, not four or six. This shows a
// reload replaces the points rather than appending them, and the typed 7 is undone.
TEST_F(PointEditTest, StartValuesReloadWithoutDoubling) {
  Open("pointcloud(3|1;1|2;s;l)");
  Type(0, 1, "7");
  Click("SB_reset");
  Click("SB_reset");
  EXPECT_EQ(dlg->Points().size(), 2u);
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell(0, 1), "1");
}

// --- building the term ------------------------------------------------------

struct tTermCase {
  const char* name;
  tRows rows;
  bool ordered;
  const char* type;
  // Queued answers, used in order as the questions come.
  std::vector<tDlgResult> answers;
  std::vector<std::string> questions;  // texts asked, in order
  std::optional<std::string> term;     // nullopt: the editor stays open
};

// In "x kept as typed, y rewritten", x "1,50" stays while y "1,50" becomes "1,5" and "+2" becomes
// "2". The duplicate check compares numbers, so "1" and "1,0" clash. Exponents, a plus sign, a
// dot, two commas or a lone minus make x faulty (5 in that case). 1E999 makes y faulty. A dropped
// row with x 5 does not make x 0 a duplicate. With no valid point the editor still accepts and
// writes an empty term.
const tTermCase TermCases[] = {
    {"sorted and linear", {{"1", "2"}, {"3,5", "4"}}, true, "linear", {}, {}, "PointCloud(1|2;3,5|4;s;l)"},
    {"unsorted and loose", {{"3", "1"}, {"1", "2"}}, false, "lose", {}, {}, "PointCloud(3|1;1|2;u;n)"},
    {"x kept as typed, y rewritten", {{"1,50", "1,50"}, {"-0,0", "+2"}}, true, "linear", {}, {},
     "PointCloud(1,50|1,5;-0,0|2;s;l)"},
    {"y without an exponent", {{"1", "1e20"}, {"2", "1,5E-7"}}, true, "linear", {}, {},
     "PointCloud(1|100000000000000000000;2|0,00000015;s;l)"},
    {"duplicate x, Yes", {{"1", "2"}, {"1", "3"}}, true, "linear", {tDlgResult::Yes}, {DuplicateQuestion},
     "PointCloud(1|2;1|3;s;n)"},
    {"duplicate x, No", {{"1", "2"}, {"1,0", "3"}}, true, "linear", {tDlgResult::No}, {DuplicateQuestion},
     std::nullopt},
    {"duplicate x when loose", {{"1", "2"}, {"1", "3"}}, true, "lose", {}, {}, "PointCloud(1|2;1|3;s;n)"},
    {"incomplete row, Yes", {{"1", ""}, {"2", "3"}}, true, "linear", {tDlgResult::Yes}, {FirstQuestion(0, 1)},
     "PointCloud(2|3;s;l)"},
    {"incomplete row, No", {{"", "1"}, {"2", "3"}}, true, "linear", {tDlgResult::No}, {FirstQuestion(0, 1)},
     std::nullopt},
    {"incomplete then x 0 is no duplicate", {{"5", ""}, {"0", "1"}}, true, "linear", {tDlgResult::Yes},
     {FirstQuestion(0, 1)}, "PointCloud(0|1;s;l)"},
    {"faulty x forms", {{"1e3", "1"}, {"+2", "2"}, {"1.5", "2"}, {"1,2,3", "2"}, {"-", "2"}, {"3", "4"}}, true,
     "linear", {tDlgResult::Yes}, {FirstQuestion(5, 0)}, "PointCloud(3|4;s;l)"},
    {"faulty y", {{"1", "x"}, {"2", "1E999"}, {"3", "4"}}, true, "linear", {tDlgResult::Yes},
     {FirstQuestion(2, 0)}, "PointCloud(3|4;s;l)"},
    {"No then Yes still revises", {{"1", "2"}, {"1", "3"}, {"4", ""}}, true, "linear",
     {tDlgResult::No, tDlgResult::Yes}, {FirstQuestion(0, 1), DuplicateQuestion}, std::nullopt},
    {"no valid point", {{"a", "b"}}, true, "linear", {tDlgResult::Yes}, {FirstQuestion(1, 0)}, ""},
    {"empty table", {}, true, "linear", {}, {}, ""},
};

// Answers are queued before the click because the questions are asked during it. Every question
// must carry the error title and Yes/No buttons. The editor counts as accepted exactly when it
// wrote a term.
TEST_F(PointEditTest, ReadyTurnsTheTableIntoATerm) {
  for (const tTermCase& c : TermCases) {
    script.Records.clear();
    Open("sin(x)");
    Fill(c.rows);
    Ordered()->setChecked(c.ordered);
    Type()->setCurrentText(c.type);
    for (tDlgResult a : c.answers) script.AnswerButton(a);
    Click("SB_Ready");
    std::vector<std::string> asked;
    for (const tDlgRecord& r : script.Records) {
      EXPECT_EQ(r.Title, "*Eingabefehler*") << c.name;
      EXPECT_EQ(r.Buttons, tDlgButtons::YesNo) << c.name;
      asked.push_back(r.Text);
    }
    EXPECT_EQ(asked, c.questions) << c.name;
    EXPECT_EQ(written, c.term) << c.name;
    EXPECT_EQ(dlg->result() == QDialog::Accepted, c.term.has_value()) << c.name;
    EXPECT_EQ(script.Unanswered, 0) << c.name;
  }
}

// A No to the first question still leads to the duplicate question. A Yes there switches the type
// to lose but keeps the editor open, with CellEventsOn set again afterwards.
TEST_F(PointEditTest, ADuplicateAnsweredYesSwitchesToLoose) {
  Open("sin(x)");
  Fill({{"1", "2"}, {"1", "3"}, {"4", ""}});
  script.AnswerButton(tDlgResult::No);
  script.AnswerButton(tDlgResult::Yes);
  Click("SB_Ready");
  EXPECT_FALSE(written.has_value());
  EXPECT_EQ(Type()->currentText(), "lose");
  EXPECT_TRUE(dlg->CellEventsOn);
}

// Unordered, so rows go out in typed order and points[i] pairs with rows[i]. Exponents, a 14-digit
// integer part, a trailing zero in x and a small negative y must all parse back within
// EXPECT_DOUBLE_EQ's tolerance.
TEST_F(PointEditTest, TermsReadBackIntoTheSamePoints) {
  // Whatever the editor writes, the point reader takes every point of it.
  const tRows rows = {{"0,1", "1e-30"}, {"-7", "12345678901234,5"}, {"2,50", "-0,000001"}, {"1000", "3"}};
  Open("sin(x)");
  Fill(rows);
  Ordered()->setChecked(false);
  Click("SB_Ready");
  ASSERT_TRUE(written.has_value());
  std::string term = *written;
  tNumerik numerik;
  tPointCloud points;
  char order = 0, connection = 0;
  // Results come back through the reference arguments; failure shows only through GetError.
  numerik.ParsePointCloud(term, points, order, connection);
  EXPECT_EQ(numerik.GetError(), 0);
  ASSERT_EQ(points.size(), rows.size()) << *written;
  const double expected[][2] = {{0.1, 1e-30}, {-7, 12345678901234.5}, {2.5, -0.000001}, {1000, 3}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].X, expected[i][0]) << i;
    EXPECT_DOUBLE_EQ(points[i].Y, expected[i][1]) << i;
  }
}

// Uses the main-window constructor instead of a callback. Row 1 holds x 3 after sorting, so
// changing its y from 1 to 5 must reach Input with exactly one redraw.
TEST_F(PointEditTest, MainWindowGetsTheTermAndRedraws) {
  tFakeMain main;
  main.Input = "pointcloud(3|1;1|2;s;l)";
  TFPointEdit edit(main);
  edit.show();
  auto* table = edit.findChild<QTableWidget*>("SG_PEdit");
  table->item(1, 2)->setText("5");
  QTest::mouseClick(edit.findChild<QPushButton*>("SB_Ready"), Qt::LeftButton);
  EXPECT_EQ(main.Input, "PointCloud(1|2;3|5;s;l)");
  EXPECT_EQ(main.Draws, 1);
  EXPECT_EQ(edit.ResultText(), main.Input);
}

// x runs from 3000 down to 1 with y = i % 7. After sorting, x 1 comes from i 2999, whose y is 3,
// and x 2 from i 2998, whose y is 2. That gives the prefix "1|3;2|2;", and 3001 rows means 3000
// points plus the trailing empty row.
TEST_F(PointEditTest, ThousandsOfRowsRoundTrip) {
  std::string start = "pointcloud(";
  for (int i = 0; i < 3000; ++i) start += std::to_string(3000 - i) + "|" + std::to_string(i % 7) + ";";
  start += "s;l)";
  Open(start);
  EXPECT_EQ(grid->rowCount(), 3001);
  EXPECT_EQ(Cell(0, 1), "1");
  Click("SB_Ready");
  ASSERT_TRUE(written.has_value());
  // rfind with position 0 returns 0 only when the term starts with the prefix.
  EXPECT_EQ(written->rfind("PointCloud(1|3;2|2;", 0), 0u);
}

// --- editing the table ------------------------------------------------------

TEST_F(PointEditTest, OpenCellEditorIsCommittedByReady) {
  // The 9 is still in the open line editor when Ready is clicked. The expected term shows Ready
  // commits it, where reading the item would give the old 2. selectAll makes the typed 9 replace
  // the 2.
  Open("pointcloud(1|2;s;l)");
  grid->setCurrentCell(0, 2);
  grid->editItem(grid->item(0, 2));
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, 2)));
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClicks(editor, "9");
  Click("SB_Ready");
  EXPECT_EQ(written, "PointCloud(1|9;s;l)");
}

// A wholly empty row does not count: the first case reports 2 rows with the plural text, the
// second reports 1 with the singular text.
TEST_F(PointEditTest, BackgroundClickReportsIncompleteRows) {
  const struct {
    tRows rows;
    std::string text;
  } cases[] = {
      {{{"1", ""}, {"", "2"}, {"3", "4"}},
       "Es gibt 2 unvollständige Zeilen. Bleibt diese unvollständig, wird sie nicht weiter berücksichtigt."},
      {{{"1", ""}, {"", ""}, {"3", "4"}},
       "Es gibt 1 unvollständige Zeile. Bleibt diese unvollständig, wird sie nicht weiter berücksichtigt."},
  };
  for (const auto& c : cases) {
    script.Records.clear();
    Open("sin(x)");
    Fill(c.rows);
    // Clicks two pixels inside the dialog's bottom-right corner.
    QTest::mouseClick(dlg.get(), Qt::LeftButton, {}, QPoint(dlg->width() - 2, dlg->height() - 2));
    ASSERT_EQ(script.Records.size(), 1u);
    EXPECT_EQ(script.Records[0].Title, "*Info*");
    EXPECT_EQ(script.Records[0].Icon, tDlgIcon::Information);
    EXPECT_EQ(script.Records[0].Text, c.text);
  }
  // Empty rows went, the rest is renumbered with one empty row at the end.
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "1", ""}, {"2", "3", "4"}, {"3", "", ""}}));
}

// Leaving a cell of a filled last row adds an empty row numbered 2. Moving into that empty row
// adds nothing more.
TEST_F(PointEditTest, SteppingOntoAFilledLastRowAddsAnEmptyRow) {
  Open("sin(x)");
  ASSERT_EQ(grid->rowCount(), 1);
  grid->setCurrentCell(0, 1);
  Type(0, 1, "1");
  grid->setCurrentCell(0, 2);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Cell(1, 0), "2");
  grid->setCurrentCell(1, 1);  // the new row is empty: nothing more
  EXPECT_EQ(grid->rowCount(), 2);
}

// Clearing keeps two numbered empty rows and puts the cursor on the first x cell.
TEST_F(PointEditTest, ClearAllLeavesTwoNumberedRows) {
  Open("pointcloud(3|1;1|2;5|5;s;l)");
  Click("SpeedButton1");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "", ""}, {"2", "", ""}}));
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 1);
}

// Inserting below row 0 pushes 3|4 down to row 3. Deleting the trailing empty row changes nothing,
// and neither does deleting the only row of a fresh editor, so one empty row always stays at the
// end.
TEST_F(PointEditTest, RowsAreDeletedAndInsertedWithOneEmptyRowKept) {
  Open("pointcloud(1|2;3|4;s;l)");
  grid->setCurrentCell(0, 1);
  Menu("neue Zeile darunter");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{
                         {"1", "1", "2"}, {"2", "", ""}, {"3", "3", "4"}, {"4", "", ""}}));
  grid->setCurrentCell(3, 1);
  Menu("Zeile löschen");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "1", "2"}, {"2", "", ""}, {"3", "3", "4"},
                                                            {"4", "", ""}}));
  Open("sin(x)");
  grid->setCurrentCell(0, 1);
  Menu("Zeile löschen");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "", ""}}));
}

// Sorting also rewrites "1,50" as "1,5", checks the ordered box and keeps all three points without
// asking anything.
TEST_F(PointEditTest, SortViewShowsTheSortedPoints) {
  Open("sin(x)");
  Fill({{"3", "1"}, {"1,50", "2"}, {"-1", "0"}});
  Ordered()->setChecked(false);
  Menu("Ansicht sortieren");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{
                         {"1", "-1", "0"}, {"2", "1,5", "2"}, {"3", "3", "1"}, {"4", "", ""}}));
  EXPECT_TRUE(Ordered()->isChecked());
  EXPECT_EQ(dlg->Points().size(), 3u);
  EXPECT_TRUE(script.Records.empty());
}

// The incomplete row raises the first question, and No leaves the table as typed. Records is not
// cleared before the second part, so a total of 1 means sorting the empty table asked nothing.
TEST_F(PointEditTest, SortViewLeavesTheTableWhenRevisingOrWithoutPoints) {
  Open("sin(x)");
  Fill({{"3", "1"}, {"1", ""}});
  script.AnswerButton(tDlgResult::No);
  Menu("Ansicht sortieren");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "3", "1"}, {"2", "1", ""}, {"3", "", ""}}));

  Open("sin(x)");
  Menu("Ansicht sortieren");
  EXPECT_EQ(Table(), (std::vector<std::vector<std::string>>{{"1", "", ""}}));
  EXPECT_EQ(script.Records.size(), 1u);
}

// The type box follows the ordered box in both directions.
TEST_F(PointEditTest, OrderedBoxEnablesTheConnectionType) {
  Open("sin(x)");
  Ordered()->setChecked(false);
  EXPECT_FALSE(Type()->isEnabled());
  Ordered()->setChecked(true);
  EXPECT_TRUE(Type()->isEnabled());
}

}  // namespace
