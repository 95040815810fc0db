// The function list editor driven offscreen with the scripted dialog double.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "dialog_fakes.h"
#include "dialogs/UPointEdit.h"
#include "dialogs/uFuncEdit.h"
#include "platform/random.h"
#include "platform/textfile.h"

namespace {

// Fixture on top of the scripted dialog fixture, with helpers to trigger menu items by caption, to
// force the anti-aliasing controls to exact values and to read the store's terms back in order.
class FuncEditTest : public tDialogFixture<TFFuncEdit> {
 protected:
  // Finds a menu action by its caption and triggers it. The ASSERT only leaves this helper, so
  // after a failed lookup the calling test goes on running.
  void Menu(const char* text) {
    QAction* a = Window->MenuAction(QString::fromUtf8(text));
    ASSERT_NE(a, nullptr) << text;
    a->trigger();
  }
  // Blocks signals from the method slider and both level boxes, so the three values land exactly
  // as given and the editor does not check or rescale them here. Tests use this to set up a
  // combination that the editor would otherwise correct, then start the check on purpose.
  void SetLevels(int mode, int hor, int ver) {
    const QSignalBlocker b1(C<QSlider>("TB_AA_Mode_Fedit")), b2(C<QSpinBox>("SE_AA_hor")),
        b3(C<QSpinBox>("SE_AA_ver"));
    C<QSlider>("TB_AA_Mode_Fedit")->setValue(mode);
    C<QSpinBox>("SE_AA_hor")->setValue(hor);
    C<QSpinBox>("SE_AA_ver")->setValue(ver);
  }
  // Returns (horizontal, vertical) so a result can be compared with std::make_pair in one
  // expectation.
  std::pair<int, int> Levels() { return {C<QSpinBox>("SE_AA_hor")->value(), C<QSpinBox>("SE_AA_ver")->value()}; }
  // An entry with only the term set and every other field left at its default.
  static tFuncSet Entry(const std::string& term) {
    tFuncSet f;
    f.funcString = term;
    return f;
  }
  // Copies the store through GetFuncs and keeps only the terms, in store order.
  std::vector<std::string> StoreTerms() {
    tFunclist list;
    Main.Store.GetFuncs(list);
    std::vector<std::string> out;
    for (const auto& f : list) out.push_back(f.funcString);
    return out;
  }
};

TEST_F(FuncEditTest, OpensWithSquareAndDefaultEntryAndPreviewShapedLikeMainPicture) {
  // The main picture size is set before Open because the preview's shape is taken from it when the
  // editor opens.
  Main.Current.DrawResX = 852;
  Main.Current.DrawResY = 380;
  Open();
  EXPECT_EQ(C<QLineEdit>("LE_FuncText")->text(), "x^2");
  EXPECT_EQ(C<QSpinBox>("SE_AA_hor")->value(), 4);
  EXPECT_EQ(C<QSpinBox>("SE_AA_ver")->value(), 3);
  // The form writes numbers with a decimal comma, so the default blur value reads "0,1".
  EXPECT_EQ(C<QLineEdit>("E_Unsharp")->text(), "0,1");
  EXPECT_EQ(C<QLabel>("LB_TCount")->text(), "4 Threads");
  EXPECT_EQ(C<QLabel>("LB_AA_Mode_Fedit")->text(), "gepuffertes Hexagon");
  // Take-over and delete start disabled; the take-over test shows that selecting a row enables
  // SB_OK.
  EXPECT_FALSE(C<QPushButton>("SB_OK")->isEnabled());
  EXPECT_FALSE(C<QPushButton>("SB_del")->isEnabled());
  // Preview on by default: one painter, the picture 160 x round(160 / (852/380)) = 160 x 71.
  EXPECT_TRUE(Window->HasPreviewPainter());
  EXPECT_EQ(Paint.Painters, 1);
  EXPECT_GE(Paint.Curves, 1);
  EXPECT_EQ(Paint.Term, "x^2");
  EXPECT_EQ(Paint.Size, QSize(160, 71));
  EXPECT_EQ(Paint.Settings.DrawResX, 160);
  EXPECT_EQ(Paint.Settings.DrawResY, 71);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FuncEditTest, PreviewOffMeansNoPainterAndHiddenPicture) {
  tListOptions o;
  // Preview is switched off through the store options before Open, so the editor starts without a
  // painter.
  o.Preview = false;
  Main.Store.SetOptions(o);
  Open();
  EXPECT_FALSE(Window->HasPreviewPainter());
  EXPECT_EQ(Paint.Curves, 0);
  EXPECT_FALSE(C<QLabel>("Img_Preview")->isVisible());
  Menu("Vorschau");
  EXPECT_TRUE(Window->HasPreviewPainter());
  EXPECT_TRUE(Main.Store.GetOptions().Preview);
  EXPECT_TRUE(C<QLabel>("Img_Preview")->isVisible());
  // Toggling "Vorschau" a second time switches the preview off again, and the painter is
  // destroyed, so none is alive.
  Menu("Vorschau");
  EXPECT_EQ(Paint.Alive, 0);
}

TEST_F(FuncEditTest, TallMainPictureGivesTallPreview) {
  Main.Current.DrawResX = 300;
  Main.Current.DrawResY = 400;
  Open();
  // For a 300 x 400 picture the height becomes 160 and the width 160 * 300 / 400 = 120.
  EXPECT_EQ(Paint.Size, QSize(120, 160));
}

// One case: method, starting levels, which level box has focus when focus leaves, and the levels
// expected afterwards.
struct tAaLeaveCase {
  int Mode, Hor, Ver;
  bool LeaveHor;
  int WantHor, WantVer;
};

TEST_F(FuncEditTest, LeavingALevelKeepsItAndReducesTheOther) {
  // The product of the two levels is capped: at 64 for methods 2 and 3 and at 255 for method 1.
  // The level that is left stays, and the other is cut to fit. For example, 10 x 10 under method 2
  // becomes 10 x 6, because 60 fits and 10 x 7 = 70 does not. Likewise 20 x 20 under method 1
  // becomes 20 x 12 (240, while 260 would be too much).
  const tAaLeaveCase cases[] = {
      {2, 10, 10, true, 10, 6},
      {2, 10, 10, false, 6, 10},
      {1, 20, 20, true, 20, 12},
      {3, 100, 2, true, 64, 1},  // capped at 64 for the buffered methods
      {1, 15, 17, true, 15, 17}, // 255 fits method 1
  };
  Open();
  for (const auto& c : cases) {
    QSpinBox* left = C<QSpinBox>(c.LeaveHor ? "SE_AA_hor" : "SE_AA_ver");
    // Focus goes into the box before the blocked values are set, so the check runs only when focus
    // moves to the name field below.
    FocusTo(left);
    SetLevels(c.Mode, c.Hor, c.Ver);
    FocusTo(C<QLineEdit>("LE_FuncName"));
    EXPECT_EQ(Levels(), std::make_pair(c.WantHor, c.WantVer))
        << "method " << c.Mode << " levels " << c.Hor << "x" << c.Ver << " leaving " << (c.LeaveHor ? "hor" : "ver");
  }
}

TEST_F(FuncEditTest, ArrowStepOnALevelIsCheckedLikeATypedValue) {
  Open();
  SetLevels(2, 64, 1);
  QSpinBox* ver = C<QSpinBox>("SE_AA_ver");
  FocusTo(ver);
  // Up raises the vertical level from 1 to 2, giving 64 x 2 = 128 under method 2. The stepped
  // level is kept and the horizontal one drops to 32, so 32 x 2 = 64.
  QTest::keyClick(ver, Qt::Key_Up);
  EXPECT_EQ(Levels(), std::make_pair(32, 2));
}

TEST_F(FuncEditTest, MethodChangeScalesLevelsWithLabelPreviewOnOrOff) {
  for (bool preview : {true, false}) {
    tListOptions o;
    o.Preview = preview;
    Main.Store.SetOptions(o);
    Open();
    SetLevels(1, 16, 16);
    QSlider* bar = C<QSlider>("TB_AA_Mode_Fedit");
    // A held slider stands for a mouse drag: while it is down, the levels are rescaled at once. 16
    // x 16 = 256 becomes 8 x 8 = 64 for the 64 cap of method 3.
    bar->setSliderDown(true);
    bar->setValue(3);
    EXPECT_EQ(Levels(), std::make_pair(8, 8)) << "preview " << preview;
    EXPECT_EQ(C<QLabel>("LB_AA_Mode_Fedit")->text(), "gepufferter Kreis (max. 64xAA)");
    bar->setSliderDown(false);  // mouse-up reads the form
    tFuncSet e;
    // ReadEntry fills e from the form; the method must be 3 once the slider is released.
    ASSERT_TRUE(Window->ReadEntry(e));
    EXPECT_EQ(e.AA_Mode, 3);
  }
}

TEST_F(FuncEditTest, KeyboardMethodChangeNeverLeavesALevelAtZero) {
  Open();
  SetLevels(1, 200, 1);
  C<QSlider>("TB_AA_Mode_Fedit")->setValue(2);  // not dragged: a keyboard step
  // Going from method 1 to 2, the level 200 is cut to 64, and the vertical level stays at 1 rather
  // than dropping to 0.
  EXPECT_EQ(Levels(), std::make_pair(64, 1));
}

TEST_F(FuncEditTest, ReversedIntervalWarnsOnceWhenFocusLeavesTheIntervalAndResets) {
  Open();
  TypeInto(C<QLineEdit>("E_Xmin"), "5");
  // Moving between the two interval fields does not check the pair; only leaving both does.
  TypeInto(C<QLineEdit>("E_Xmax"), "2");  // moving inside the pair: no check yet
  EXPECT_TRUE(Boxes().empty());
  FocusTo(C<QLineEdit>("LE_FuncName"));
  EXPECT_EQ(CountBoxes("!Warnung!",
                       "Das Intervall-Minimum muss kleiner oder gleich(=>ohne Beschränkung) Intervall-Maximum sein. "
                       "Es folgt eine Zurücksetzung"),
            1);
  // One box in all, not one per field.
  EXPECT_EQ(Boxes().size(), 1u);
  // Both bounds go back to 0 after the warning.
  EXPECT_EQ(C<QLineEdit>("E_Xmin")->text(), "0");
  EXPECT_EQ(C<QLineEdit>("E_Xmax")->text(), "0");
}

TEST_F(FuncEditTest, IntervalTypedInOrderIsTaken) {
  Open();
  // The minimum is typed with a decimal comma and stored as -2.5.
  TypeInto(C<QLineEdit>("E_Xmin"), "-2,5");
  TypeInto(C<QLineEdit>("E_Xmax"), "7");
  // SpeedButton5 appends the form as a new entry.
  Click("SpeedButton5");
  ASSERT_EQ(Main.Store.Count(), 1);
  tFunclist list;
  Main.Store.GetFuncs(list);
  EXPECT_EQ(list[0].IntMin, -2.5L);
  EXPECT_EQ(list[0].IntMax, 7.0L);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(FuncEditTest, RefusedFieldsKeepTheStoreUnchanged) {
  // tRefusalCase gives the field, the text put into it and the message expected. Numbers written
  // with a dot ("0.5", "1.5") are refused like letters.
  const tRefusalCase cases[] = {
      {"E_Unsharp", "0", "Nur Zahlen >0 bitte!"},
      {"E_Unsharp", "-1", "Nur Zahlen >0 bitte!"},
      {"E_Unsharp", "abc", "Für die Unschärfe darf nur eine positive reele Zahl eingetragen werden"},
      {"E_Unsharp", "0.5", "Für die Unschärfe darf nur eine positive reele Zahl eingetragen werden"},
      {"E_Xmin", "x", "Für den Intervall-Beginn darf nur eine reele Zahl eingetragen werden"},
      {"E_Xmax", "1.5", "Für das Intervall-Ende darf nur eine reele Zahl eingetragen werden"},
      {"LE_FuncText", "sin(x", "Eingabefehler bzgl. der Klammersetzung"},
      {"LE_FuncText", "x++2", "Fehler mit der Verknüpfung (+,-,*,/,^)"},
  };
  for (const auto& c : cases) {
    // Each case opens the editor again and clears the records, so only the box raised by this
    // click is counted.
    Open();
    Dlg.Records.clear();
    {
      QLineEdit* e = C<QLineEdit>(c.Field);
      // The text is set with signals blocked, so the refusal comes from the click and not from an
      // edit check.
      const QSignalBlocker block(e);
      e->setText(QString::fromUtf8(c.Text));
    }
    Click("SpeedButton5");
    EXPECT_EQ(Main.Store.Count(), 0) << c.Field << " = " << c.Text;
    EXPECT_EQ(CountBoxes("*Eingabefehler*", c.Message), 1) << c.Field << " = " << c.Text;
  }
}

TEST_F(FuncEditTest, EnterInTheTermFieldReadsButAddsNothing) {
  Open();
  // No button is an auto-default button, so Return in a line edit cannot press one; otherwise
  // Enter could add an entry.
  for (QPushButton* b : Window->findChildren<QPushButton*>()) EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
  QLineEdit* term = C<QLineEdit>("LE_FuncText");
  TypeInto(term, "sin(x)");
  QTest::keyClick(term, Qt::Key_Return);
  EXPECT_EQ(Main.Store.Count(), 0);
  // Return still reads the term, which reaches the preview.
  EXPECT_EQ(Paint.Term, "sin(x)");
}

TEST_F(FuncEditTest, NewAppendsAndTableShowsEveryColumn) {
  Open();
  TypeInto(C<QLineEdit>("LE_FuncText"), "sin(x)");
  TypeInto(C<QLineEdit>("LE_FuncName"), "Welle");
  Click("SpeedButton5");
  ASSERT_EQ(StoreTerms(), std::vector<std::string>{"sin(x)"});
  auto* grid = C<QTableWidget>("SG_Func");
  ASSERT_EQ(grid->rowCount(), 1);
  ASSERT_EQ(grid->columnCount(), 11);
  // The expected row for a new entry with default settings. Column 0 holds the store index, column
  // 1 the term and column 10 the name.
  const char* want[] = {"0", "sin(x)", "", "1,5", "0,1", "0", "0", "4", "4x3 r", "ja", "Welle"};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(grid->item(0, c)->text().toStdString(), want[c]) << "column " << c;
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Funktionsterm oder Zeichenbefehl");
  // After an add, no row is selected (-1).
  EXPECT_EQ(Window->Selection(), -1);
}

TEST_F(FuncEditTest, TakeOverReplacesTheSelectedEntry) {
  for (const char* t : {"a", "b", "c"}) Main.Store.PutFunc(-1, Entry(t));
  Open();
  QTableWidget* grid = C<QTableWidget>("SG_Func");
  // Clicking table row 1 gives Selection 2, so Selection counts rows from 1.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 1)).center());
  EXPECT_EQ(Window->Selection(), 2);
  EXPECT_EQ(C<QLineEdit>("LE_FuncText")->text(), "b");
  ASSERT_TRUE(C<QPushButton>("SB_OK")->isEnabled());
  TypeInto(C<QLineEdit>("LE_FuncText"), "cos(x)");
  Click("SB_OK");
  // SB_OK replaces the selected entry in place: the middle term becomes cos(x) and the order
  // stays.
  EXPECT_EQ(StoreTerms(), (std::vector<std::string>{"a", "cos(x)", "c"}));
  // After the take-over the selection is dropped, so SB_OK is disabled again.
  EXPECT_FALSE(C<QPushButton>("SB_OK")->isEnabled());
  EXPECT_TRUE(C<QCheckBox>("CB_Active")->isChecked());
}

TEST_F(FuncEditTest, DeleteUsesTheIndexInThePosCell) {
  for (const char* t : {"f0", "f1", "f2", "f3"}) Main.Store.PutFunc(-1, Entry(t));
  Open();
  Window->SelectRow(3);  // the row whose "Pos" reads 2
  EXPECT_EQ(C<QTableWidget>("SG_Func")->item(2, 0)->text(), "2");
  // SB_del removes store index 2 ("f2"), as read from the Pos cell, and the table shrinks to three
  // rows.
  Click("SB_del");
  EXPECT_EQ(StoreTerms(), (std::vector<std::string>{"f0", "f1", "f3"}));
  EXPECT_EQ(C<QTableWidget>("SG_Func")->rowCount(), 3);
}

TEST_F(FuncEditTest, EntryFromAFileIsClampedBeforeShowingAndPreviewing) {
  // Every field here is out of its range, as a hand-edited list file could hold.
  tFuncSet bad = Entry("x");
  bad.ThreadCount = 0;
  bad.AA_Mode = 9;
  bad.AA_Level_hor = 0;
  bad.AA_Level_ver = 200;
  bad.CurvGrad = 7;
  bad.CurvWidth = 99;
  bad.Unsharpnes = -3;
  Main.Store.PutFunc(-1, bad);
  Open();
  // Loading the entry into the form clamps it: thread count 0 becomes 1, method 9 becomes 4,
  // gradient 7 becomes index 0 and width 99 becomes 15. The levels 0 x 200 end with the horizontal
  // level at least 1 and a product of at most 64. The preview is drawn with the clamped values.
  Window->SelectRow(1);
  EXPECT_EQ(C<QSlider>("TB_TCount")->value(), 1);
  EXPECT_EQ(C<QSlider>("TB_AA_Mode_Fedit")->value(), 4);
  EXPECT_EQ(C<QComboBox>("CB_Gradient")->currentIndex(), 0);
  EXPECT_EQ(Paint.Settings.ThreadCount, 1);
  EXPECT_EQ(Paint.Settings.AA_Mode, 4);
  EXPECT_GE(Paint.Settings.AA_Level_hor, 1);
  EXPECT_LE(Paint.Settings.AA_Level_hor * Paint.Settings.AA_Level_ver, 64);
  EXPECT_EQ(Paint.Settings.CurvWidth, 15.0);
  EXPECT_GT(Paint.Settings.unsharpnes, 0.0);
}

TEST_F(FuncEditTest, DrawListOnEmptyListSaysSoAndStaysOpen) {
  Open();
  // With nothing in the list, drawing the list only shows the box: the editor stays open and
  // nothing is drawn.
  Menu("Liste zeichnen");
  EXPECT_EQ(CountBoxes("*Leere Liste*",
                       "Die aktive Liste muss mindestens eine eingetragene Funktion aufweisen, damit diese gezeichnet "
                       "werden kann."),
            1);
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Main.Draws, 0);
}

TEST_F(FuncEditTest, DrawListSwitchesToListSettingsAndRedraws) {
  Main.Store.PutFunc(-1, Entry("x"));
  // CurvWidth 7 makes the list settings differ from the current ones, so the copy into Current can
  // be seen.
  Main.ListSource.CurvWidth = 7;
  Open();
  // Drawing the list closes the editor, makes the list the source, takes its settings, draws once
  // and destroys the preview painter.
  Menu("Liste zeichnen");
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(Main.ListSelected);
  EXPECT_EQ(Main.Current, Main.ListSource);
  EXPECT_EQ(Main.Draws, 1);
  EXPECT_EQ(Paint.Alive, 0);
}

TEST_F(FuncEditTest, ClosingWithEmptyListReturnsMainWindowToItsInputLine) {
  Main.ListSelected = true;
  Main.MainSource.CurvWidth = 3;
  Open();
  // Closing with an empty list switches back to the main input line and its settings and draws
  // once.
  Window->reject();
  EXPECT_FALSE(Main.ListSelected);
  EXPECT_EQ(Main.Current, Main.MainSource);
  EXPECT_EQ(Main.Draws, 1);
  EXPECT_EQ(Paint.Alive, 0);
}

TEST_F(FuncEditTest, ClosingWithEntriesLeavesTheSourceAlone) {
  Main.ListSelected = true;
  Main.Store.PutFunc(-1, Entry("x"));
  Open();
  // With entries in the list, closing changes neither the source nor the picture.
  Window->reject();
  EXPECT_TRUE(Main.ListSelected);
  EXPECT_EQ(Main.Draws, 0);
}

TEST_F(FuncEditTest, FinalExpressionReplacesTheTextOrKeepsItWithTheError) {
  Open();
  QLineEdit* term = C<QLineEdit>("LE_FuncText");
  term->setText("2+3");
  // A valid term is replaced by its evaluated result, "2+3" by "5"; a term that fails keeps its
  // text and shows the parse error.
  Menu("aktuelle Eingabe als Endausdruck");
  EXPECT_EQ(term->text(), "5");
  term->setText("(2+3");
  Menu("aktuelle Eingabe als Endausdruck");
  EXPECT_EQ(term->text(), "(2+3");
  EXPECT_EQ(CountBoxes("*Eingabefehler*", "Eingabefehler bzgl. der Klammersetzung"), 1);
}

TEST_F(FuncEditTest, ActiveFileBoxNamesTheFileOrReminds) {
  Open();
  // With no file loaded, the box reminds the user to save instead of naming a file.
  Menu("zeige aktive Datei");
  EXPECT_EQ(CountBoxes("Aktive Datei",
                       "Es ist keine Liste aus einer Datei geladen. Bitte das Speichern nicht vergessen, falls frische "
                       "Liste erstellt!"),
            1);
}

TEST_F(FuncEditTest, SaveAsThenReopenWithAndWithoutTheCompanion) {
  std::string list = TempPath("kurven.vfl");
  Main.Store.PutFunc(-1, Entry("sin(x)"));
  Main.Store.PutFunc(-1, Entry("x^3"));
  Main.ListSource.CurvWidth = 4.5;
  Main.ListSource.xmin = -3;
  Open();
  // Answers are queued in the order the prompts come: first the file name for the save dialog,
  // then Yes to the companion question.
  Dlg.AnswerText(list);                     // save dialog
  Dlg.AnswerButton(tDlgResult::Yes);        // companion too
  Menu("speichern unter");
  EXPECT_EQ(Main.Store.GetFileName(), list);
  // The companion settings file is named after the list with "set" appended: kurven.vfl gives
  // kurven.vflset.
  EXPECT_TRUE(FileExists(TempPath("kurven.vflset")));
  EXPECT_EQ(CountBoxes("?Frage?", "Soll auch die Settings-Datei angelegt werden?"), 1);
  tGlobalSet saved = Main.ListSource;

  // Reopen answering Yes: the list settings come from the companion.
  Menu("neue Liste beginnen");
  EXPECT_EQ(Main.Store.Count(), 0);
  // The list settings are cleared, so that the reload from the companion can be seen.
  Main.ListSource = tGlobalSet();
  // The main settings get a distinct width, so that the No answer below can be told apart.
  Main.MainSource.CurvWidth = 2;
  Dlg.AnswerText(list);
  Dlg.AnswerButton(tDlgResult::Yes);
  Menu("Liste Öffnen");
  EXPECT_EQ(StoreTerms(), (std::vector<std::string>{"sin(x)", "x^3"}));
  EXPECT_EQ(Main.ListSource, saved);
  EXPECT_EQ(C<QTableWidget>("SG_Func")->rowCount(), 2);

  // Answering No takes the input line's settings.
  Dlg.AnswerText(list);
  Dlg.AnswerButton(tDlgResult::No);
  Menu("Liste Öffnen");
  EXPECT_EQ(Main.ListSource, Main.MainSource);

  // Without a companion nothing is asked and the list settings stay.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(TempPath("kurven.vflset"))));
  // With the companion removed, a changed width must survive the reopen unchanged, and no question
  // may be added.
  Main.ListSource.CurvWidth = 9;
  tGlobalSet before = Main.ListSource;
  size_t asked = Boxes().size();
  Dlg.AnswerText(list);
  Menu("Liste Öffnen");
  EXPECT_EQ(Boxes().size(), asked);
  EXPECT_EQ(Main.ListSource, before);
}

TEST_F(FuncEditTest, SaveAfterSaveAsWritesTheNewFileNotTheOriginal) {
  std::string original = TempPath("a.vfl"), copy = TempPath("b.vfl");
  {
    // The seed list is written by a separate store, so the editor opens a real file.
    tFunclistDB seed;
    seed.PutFunc(-1, Entry("x"));
    ASSERT_TRUE(seed.SaveList(original));
  }
  std::vector<std::string> originalLines;
  ASSERT_TRUE(ReadTextLines(original, originalLines));
  ASSERT_TRUE(Main.Store.OpenList(original));
  Open();
  Dlg.AnswerText(copy);
  // No to the companion question, so only the list is written.
  Dlg.AnswerButton(tDlgResult::No);
  Menu("speichern unter");
  EXPECT_EQ(Main.Store.GetFileName(), copy);
  TypeInto(C<QLineEdit>("LE_FuncText"), "x^5");
  Click("SpeedButton5");
  // This queued No answers the companion question that plain save asks.
  Dlg.AnswerButton(tDlgResult::No);
  Menu("speichern");
  std::vector<std::string> now;
  ASSERT_TRUE(ReadTextLines(original, now));
  // Plain save after save-as writes to the copy, so the original's lines are unchanged; the copy
  // holds both entries.
  EXPECT_EQ(now, originalLines);
  tFunclist reread;
  tListOptions options;
  ASSERT_TRUE(tFunclistDB::LoadListFile(copy, reread, options));
  EXPECT_EQ(reread.size(), 2u);
  EXPECT_EQ(CountBoxes("?Frage?", "Soll auch die Settings-Datei gespeichert bzw. eine angelegt werden?"), 1);
}

TEST_F(FuncEditTest, SaveWithoutFileSaysSoAndAsksNothing) {
  Main.Store.PutFunc(-1, Entry("x"));
  Open();
  Menu("speichern");
  EXPECT_EQ(CountBoxes("*Info*",
                       "Keine geöffnete Datei gefunden! Versuchen Sie es bitte mit dem Befehl \"speichern unter\"."),
            1);
  // No queued answer is left over, so saving without a file asks nothing.
  EXPECT_EQ(Dlg.Unanswered, 0);
}

TEST_F(FuncEditTest, JunkListFileLoadsWhatItCanWithoutCrashing) {
  std::string path = TempPath("junk.vfl");
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    // Each of the 5000 blocks holds one valid term, out-of-range or unparsable fields, and a line
    // of raw bytes.
    bytes += "new function\n5000 #funcString| x^" + std::to_string(i % 7) + "\n";
    bytes += "5011 #ThreadCount| 0\n5010 #AA_Mode| 200\n5001 #IntMin| abc\n";
    // The length 14 is passed explicitly because the bytes contain a zero, where a plain C string
    // would end.
    bytes += std::string("\x01\xff\x00garbage|#@\n", 14);
  }
  ASSERT_TRUE(WriteFileAtomic(path, bytes));
  Open();
  Dlg.AnswerText(path);
  Menu("Liste Öffnen");
  // Every block still yields one entry, so there are 5000 rows.
  EXPECT_EQ(Main.Store.Count(), 5000);
  EXPECT_EQ(C<QTableWidget>("SG_Func")->rowCount(), 5000);
  // Selecting the last row loads that entry clamped: thread count 0 becomes 1.
  Window->SelectRow(5000);
  EXPECT_EQ(Paint.Settings.ThreadCount, 1);
}

TEST_F(FuncEditTest, IntegrateNeedsAFileNameAndAppends) {
  std::string other = TempPath("other.vfl"), own = TempPath("own.vfl");
  {
    tFunclistDB seed;
    seed.PutFunc(-1, Entry("o1"));
    seed.PutFunc(-1, Entry("o2"));
    ASSERT_TRUE(seed.SaveList(other));
  }
  Main.Store.PutFunc(-1, Entry("m"));
  Open();
  // While the store has no file name, integrating does nothing and opens no file dialog.
  Menu("bestehende Liste integrieren");  // no file name: nothing asked
  EXPECT_TRUE(Dlg.Records.empty());
  // Once the store has been saved to a file, integrating asks for the other list.
  ASSERT_TRUE(Main.Store.SaveList(own));
  Dlg.AnswerText(other);
  Menu("bestehende Liste integrieren");
  // The other list's entries are appended after the existing one.
  EXPECT_EQ(StoreTerms(), (std::vector<std::string>{"m", "o1", "o2"}));
  EXPECT_EQ(C<QTableWidget>("SG_Func")->rowCount(), 3);
}

TEST_F(FuncEditTest, IgnoreChecksSetTheStoreOptions) {
  Open();
  Menu("Farben ignorieren");
  Menu("Leistungsmerkmale ignorieren");
  tListOptions o = Main.Store.GetOptions();
  EXPECT_TRUE(o.IgnoreCols);
  EXPECT_TRUE(o.IgnorePerfSettings);
  // Only the two toggled flags change; IgnoreInts stays off and Preview stays on.
  EXPECT_FALSE(o.IgnoreInts);
  EXPECT_TRUE(o.Preview);
}

TEST_F(FuncEditTest, NewListClearsStoreAndListHistory) {
  Main.Store.PutFunc(-1, Entry("x"));
  // One step is pushed to the history kept under false, which "neue Liste beginnen" must clear
  // along with the store.
  Main.SettingsObj.PushHistory(false, tGlobalSet());
  Open();
  Menu("neue Liste beginnen");
  EXPECT_EQ(Main.Store.Count(), 0);
  EXPECT_EQ(Main.SettingsObj.HistoryCount(false), 0);
  EXPECT_EQ(C<QTableWidget>("SG_Func")->rowCount(), 0);
}

TEST_F(FuncEditTest, PointEditorResultGoesIntoTheTermField) {
  Open();
  QLineEdit* term = C<QLineEdit>("LE_FuncText");
  term->setText("pointcloud(3|1;1|2;s;l)");
  std::string seen;
  // The point editor runs modally; finish it once it is up.
  QTimer::singleShot(0, [&seen] {
    auto* editor = qobject_cast<TFPointEdit*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    seen = editor->Points().size() == 2 ? "two points" : "wrong points";
    editor->findChild<QPushButton*>("SB_Ready")->click();
  });
  Click("SB_PEdit");
  EXPECT_EQ(seen, "two points");
  // The points come back ordered by their first coordinate (1|2 before 3|1), and the command name
  // is rewritten as PointCloud.
  EXPECT_EQ(term->text(), "PointCloud(1|2;3|1;s;l)");
}

TEST_F(FuncEditTest, RandomColoursAndColourDialogReachTheEntry) {
  Open();
  // The queued colour answers the colour dialog that clicking the shape opens.
  Dlg.AnswerColour(0x123456);
  auto* shape = C<tColourShape>("S_Col_2");
  QTest::mouseClick(shape, Qt::LeftButton);
  EXPECT_EQ(shape->Colour(), 0x123456);
  EXPECT_EQ(Paint.Settings.CurvCol2, 0x123456);
  // A fixed seed makes the random colours repeat; the check compares against the shape, not a
  // fixed value.
  RandomSeed(7);
  Click("SB_RandomCol");
  tFuncSet e;
  ASSERT_TRUE(Window->ReadEntry(e));
  EXPECT_EQ(e.CurvCol, C<tColourShape>("S_Col_1")->Colour());
  EXPECT_EQ(Paint.Settings.CurvCol, e.CurvCol);
}

}  // namespace

namespace {

// Without the fake painter: the real drawing code paints the preview, and its pixels are
// inspected.
TEST(FuncEditDrawing, PreviewDrawnByTheDrawingClassShowsTheCurve) {
  tFakeMain main;
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  // The background is white and RulerMode is -1, so strongly blue pixels can only come from the
  // curve.
  main.ListSource.bgrdCol = 0xFFFFFF;
  main.ListSource.BgrdGrad = -1;
  main.ListSource.RulerMode = -1;
  TFFuncEdit editor(main);
  ShowActive(editor);
  ASSERT_TRUE(editor.HasPreviewPainter());
  QLabel* preview = Child<QLabel>(editor, "Img_Preview");
  QImage picture = preview->pixmap().toImage();
  ASSERT_EQ(picture.size(), QSize(160, 71));
  // Blue curve pixels: the curve colour dominates somewhere.
  int blue = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      QColor c = picture.pixelColor(x, y);
      // A pixel counts as curve when blue is above 200 and red and green are below 100.
      blue += c.blue() > 200 && c.red() < 100 && c.green() < 100;
    }
  EXPECT_GT(blue, 20);
  // A correct drawing shows no box.
  EXPECT_TRUE(dlg.Records.empty());
}

}  // namespace
