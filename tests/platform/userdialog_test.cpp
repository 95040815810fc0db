/*
 * Tests the process-wide user dialog hook. tUserDialogScope installs a dialog for its lifetime and
 * puts back the one it replaced when it ends. The fallback in place outside any scope declines
 * every choice and leaves its in/out arguments alone. tScriptedDialog records each box it is asked
 * to show and answers from a queue filled beforehand, counting in Unanswered every asking call
 * that found the queue empty.
 */
#include "platform/userdialog.h"

#include <gtest/gtest.h>

namespace {

TEST(UserDialog, ScopeInstallsAndRestores) {
  // The dialog active before any scope is kept as the fallback, so the final check proves the
  // outer scope restored exactly that one.
  tUserDialog* fallback = &UserDialog();
  tScriptedDialog outer, inner;
  {
    tUserDialogScope a(outer);
    EXPECT_EQ(&UserDialog(), &outer);
    {
      // Scopes nest: when this inner scope ends it must hand back the outer dialog, not the
      // fallback.
      tUserDialogScope b(inner);
      EXPECT_EQ(&UserDialog(), &inner);
    }
    EXPECT_EQ(&UserDialog(), &outer);
  }
  EXPECT_EQ(&UserDialog(), fallback);
}

TEST(UserDialog, FallbackDeclinesEveryChoice) {
  tUserDialog& d = UserDialog();
  std::string text = "start";
  int32_t colour = 5;
  // Each call returns false, and the checks below show the text and colour arguments keep their
  // prior values.
  EXPECT_FALSE(d.AskYesNo("?Frage?", "Soll es?"));
  EXPECT_FALSE(d.PromptText("t", "p", text));
  EXPECT_FALSE(d.ChooseColour(colour));
  EXPECT_FALSE(d.ChooseOpenFile("Einstellungsdatei (*.ini)|*.ini", ".ini", text));
  EXPECT_FALSE(d.ChooseSaveFile("Einstellungsdatei (*.ini)|*.ini", ".ini", true, text));
  EXPECT_EQ(text, "start");
  EXPECT_EQ(colour, 5);
}

TEST(ScriptedDialog, RecordsBoxesAndAnswersFromQueue) {
  tScriptedDialog d;
  // Answers are taken in queued order, one per asking call, so these five match the five asking
  // calls below and Unanswered ends at 0.
  d.AnswerButton(tDlgResult::Yes);
  d.AnswerText("2,5");
  d.AnswerColour(0x00FF00);
  d.AnswerText("liste.vfl");
  d.AnswerCancel();

  d.ShowMessage("*Info*", "Hinweis", tDlgIcon::Information);  // takes nothing from the queue
  EXPECT_TRUE(d.AskYesNo("?Frage?", "Weiter?"));
  std::string value = "1";
  EXPECT_TRUE(d.PromptText("Zoom-Faktor Eingabe", "Bitte eine reele Zahl größer 0 eingeben", value));
  EXPECT_EQ(value, "2,5");
  int32_t colour = 0xFF;
  EXPECT_TRUE(d.ChooseColour(colour));
  EXPECT_EQ(colour, 0x00FF00);
  std::string file;
  EXPECT_TRUE(d.ChooseOpenFile("Veltrana Function List (*.vfl)|*.vfl", ".vfl", file));
  EXPECT_EQ(file, "liste.vfl");
  EXPECT_FALSE(d.ChooseSaveFile("Veltrana Function List (*.vfl)|*.vfl", ".vfl", true, file));
  EXPECT_EQ(file, "liste.vfl") << "a cancelled chooser leaves the name";
  EXPECT_EQ(d.Unanswered, 0);

  // Six records for six calls, since the message box is recorded though it takes no answer; each
  // record keeps the in/out value as it was on entry, e.g. Value "1" before the prompt replaced
  // it.
  ASSERT_EQ(d.Records.size(), 6u);
  EXPECT_EQ(d.Records[0].Kind, tDlgKind::Message);
  EXPECT_EQ(d.Records[0].Title, "*Info*");
  EXPECT_EQ(d.Records[0].Text, "Hinweis");
  EXPECT_EQ(d.Records[0].Icon, tDlgIcon::Information);
  EXPECT_EQ(d.Records[0].Buttons, tDlgButtons::OK);
  EXPECT_EQ(d.Records[1].Icon, tDlgIcon::Question);
  EXPECT_EQ(d.Records[1].Buttons, tDlgButtons::YesNo);
  EXPECT_EQ(d.Records[2].Kind, tDlgKind::Prompt);
  EXPECT_EQ(d.Records[2].Value, "1");
  EXPECT_EQ(d.Records[3].Kind, tDlgKind::Colour);
  EXPECT_EQ(d.Records[3].Colour, 0xFF);
  EXPECT_EQ(d.Records[4].Kind, tDlgKind::OpenFile);
  EXPECT_EQ(d.Records[4].Filter, "Veltrana Function List (*.vfl)|*.vfl");
  EXPECT_EQ(d.Records[4].DefaultExt, ".vfl");
  EXPECT_EQ(d.Records[5].Kind, tDlgKind::SaveFile);
  EXPECT_TRUE(d.Records[5].AskOverwrite);
  EXPECT_EQ(d.Records[5].Value, "liste.vfl");
}

TEST(ScriptedDialog, EmptyQueueCancelsAndCounts) {
  tScriptedDialog d;
  std::string v = "x";
  int32_t c = 1;
  // With nothing queued, a Yes/No box gives No and the prompt and colour chooser give false, each
  // adding one to Unanswered.
  EXPECT_EQ(d.MessageBox("?Frage?", "q", tDlgIcon::Question, tDlgButtons::YesNo), tDlgResult::No);
  EXPECT_FALSE(d.PromptText("t", "p", v));
  EXPECT_FALSE(d.ChooseColour(c));
  EXPECT_EQ(d.Unanswered, 3);
  EXPECT_EQ(v, "x");
  EXPECT_EQ(c, 1);
}

TEST(ScriptedDialog, YesNoBoxMapsOtherAnswersToNo) {
  tScriptedDialog d;
  // A queued OK and a cancel each use up an answer, yet AskYesNo counts neither as yes.
  d.AnswerButton(tDlgResult::OK);
  d.AnswerCancel();
  EXPECT_FALSE(d.AskYesNo("?Frage?", "a"));
  EXPECT_FALSE(d.AskYesNo("?Frage?", "b"));
  EXPECT_EQ(d.Unanswered, 0);
}

}  // namespace
