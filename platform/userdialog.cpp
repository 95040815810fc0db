/*
 * Routes every dialog request through UserDialog(), which uses the installed implementation if one
 * is set and otherwise a fallback that prints messages to standard error and declines every
 * choice. tScriptedDialog first appends each request to Records, then answers from the front of
 * Answers; once that queue is empty, Next counts the request in Unanswered and answers Cancel.
 * SetUserDialog swaps the installed dialog and returns the previous one, so a caller can restore
 * it.
 */
#include "platform/userdialog.h"

#include <cstdio>

namespace {

// Without a window nobody can answer: messages go to standard error (never to
// standard output, which carries console answers) and every choice is declined.
class tFallbackDialog : public tUserDialog {
 public:
  tDlgResult MessageBox(const std::string& title, const std::string& text, tDlgIcon,
                        tDlgButtons buttons) override {
    std::fprintf(stderr, "%s %s\n", title.c_str(), text.c_str());
    // An OK box has only one answer; any question is answered No.
    return buttons == tDlgButtons::OK ? tDlgResult::OK : tDlgResult::No;
  }
  bool PromptText(const std::string&, const std::string&, std::string&) override { return false; }
  bool ChooseColour(int32_t&) override { return false; }
  bool ChooseOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool ChooseSaveFile(const std::string&, const std::string&, bool, std::string&) override { return false; }
};

tFallbackDialog fallbackDialog;
tUserDialog* installedDialog = nullptr;

}  // namespace

tUserDialog& UserDialog() { return installedDialog ? *installedDialog : fallbackDialog; }

// Passing nullptr brings back the fallback; the pointer is not owned here, so the caller must keep
// it alive while it is installed.
tUserDialog* SetUserDialog(tUserDialog* dialog) {
  tUserDialog* previous = installedDialog;
  installedDialog = dialog;
  return previous;
}

tDlgAnswer tScriptedDialog::Next() {
  if (Answers.empty()) {
    ++Unanswered;
    // Cancel with empty text and colour 0 makes every caller return false or No.
    return {tDlgResult::Cancel, "", 0};
  }
  tDlgAnswer a = Answers.front();
  Answers.pop_front();
  return a;
}

tDlgResult tScriptedDialog::MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                                       tDlgButtons buttons) {
  tDlgRecord r;
  r.Kind = tDlgKind::Message;
  r.Title = title;
  r.Text = text;
  r.Icon = icon;
  r.Buttons = buttons;
  Records.push_back(r);
  // An OK box consumes no scripted answer, so the queue stays aligned with the questions that need
  // one.
  if (buttons == tDlgButtons::OK) return tDlgResult::OK;
  tDlgResult result = Next().Result;
  // A Yes/No box cannot be answered OK or cancelled: those mean No.
  return result == tDlgResult::Yes ? tDlgResult::Yes : tDlgResult::No;
}

bool tScriptedDialog::PromptText(const std::string& title, const std::string& prompt, std::string& value) {
  tDlgRecord r;
  r.Kind = tDlgKind::Prompt;
  r.Title = title;
  r.Text = prompt;
  // The value shown to the user is recorded before the answer replaces it.
  r.Value = value;
  Records.push_back(r);
  tDlgAnswer a = Next();
  // On any result other than OK, value keeps its prior content.
  if (a.Result != tDlgResult::OK) return false;
  value = a.Text;
  return true;
}

bool tScriptedDialog::ChooseColour(int32_t& colour) {
  tDlgRecord r;
  r.Kind = tDlgKind::Colour;
  r.Colour = colour;
  Records.push_back(r);
  tDlgAnswer a = Next();
  if (a.Result != tDlgResult::OK) return false;
  colour = a.Colour;
  return true;
}

bool tScriptedDialog::ChooseOpenFile(const std::string& filter, const std::string& defaultExt,
                                     std::string& fileName) {
  return ChooseFile(tDlgKind::OpenFile, filter, defaultExt, false, fileName);
}

bool tScriptedDialog::ChooseSaveFile(const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                                     std::string& fileName) {
  return ChooseFile(tDlgKind::SaveFile, filter, defaultExt, askOverwrite, fileName);
}

// Shared by both file choosers; only the Kind in the record tells them apart.
bool tScriptedDialog::ChooseFile(tDlgKind kind, const std::string& filter, const std::string& defaultExt,
                                 bool askOverwrite, std::string& fileName) {
  tDlgRecord r;
  r.Kind = kind;
  r.Value = fileName;
  r.Filter = filter;
  r.DefaultExt = defaultExt;
  r.AskOverwrite = askOverwrite;
  Records.push_back(r);
  tDlgAnswer a = Next();
  if (a.Result != tDlgResult::OK) return false;
  fileName = a.Text;
  return true;
}
