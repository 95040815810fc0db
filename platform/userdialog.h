// The user-dialog interface: every message box, question, text prompt, colour
// chooser and file chooser of the program goes through one tUserDialog, so the
// layers below the windows can talk to the user without knowing the toolkit,
// and tests can assert each German text and script the answers.
//
// The dialog in use is process-wide (UserDialog / SetUserDialog) and belongs
// to the user-interface thread; computation threads never show boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum class tDlgIcon : uint8_t { None, Information, Warning, Error, Question };
enum class tDlgButtons : uint8_t { OK, YesNo };
enum class tDlgResult : uint8_t { OK, Yes, No, Cancel };

class tUserDialog {
 public:
  virtual ~tUserDialog() = default;

  /// Modal message box; returns the button pressed (Cancel when closed otherwise).
  virtual tDlgResult MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                                tDlgButtons buttons) = 0;

  /// Text prompt; `value` holds the default answer and, on OK, the typed text.
  /// Returns false when cancelled (`value` unchanged).
  virtual bool PromptText(const std::string& title, const std::string& prompt, std::string& value) = 0;

  /// Colour chooser starting at `colour` ($00BBGGRR); false when cancelled.
  virtual bool ChooseColour(int32_t& colour) = 0;

  /// Open-file chooser. `filter` as "Einstellungsdatei (*.ini)|*.ini", `defaultExt`
  /// as ".ini"; `fileName` holds the start name and, on OK, the chosen one.
  virtual bool ChooseOpenFile(const std::string& filter, const std::string& defaultExt,
                              std::string& fileName) = 0;

  /// Save-file chooser like ChooseOpenFile; with `askOverwrite` an existing file
  /// must be confirmed before it counts as chosen.
  virtual bool ChooseSaveFile(const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                              std::string& fileName) = 0;

  /// A box with one OK button.
  void ShowMessage(const std::string& title, const std::string& text, tDlgIcon icon) {
    MessageBox(title, text, icon, tDlgButtons::OK);
  }

  /// A Yes/No question with the question icon; true for Yes.
  bool AskYesNo(const std::string& title, const std::string& text) {
    return MessageBox(title, text, tDlgIcon::Question, tDlgButtons::YesNo) == tDlgResult::Yes;
  }
};

/// The dialog in use. Never null: until one is installed, a fallback writes each
/// message to standard error and answers OK, No or cancel.
tUserDialog& UserDialog();

/// Installs `dialog` (not owned; nullptr restores the fallback) and returns the
/// previous one (nullptr for the fallback).
tUserDialog* SetUserDialog(tUserDialog* dialog);

/// Installs a dialog for the lifetime of the scope, then restores the previous one.
class tUserDialogScope {
 public:
  explicit tUserDialogScope(tUserDialog& dialog) : previous(SetUserDialog(&dialog)) {}
  ~tUserDialogScope() { SetUserDialog(previous); }
  tUserDialogScope(const tUserDialogScope&) = delete;
  tUserDialogScope& operator=(const tUserDialogScope&) = delete;

 private:
  tUserDialog* previous;
};

// ---------------------------------------------------------------------------
// Scripted double for tests
// ---------------------------------------------------------------------------
enum class tDlgKind : uint8_t { Message, Prompt, Colour, OpenFile, SaveFile };

/// One request as the double saw it.
struct tDlgRecord {
  tDlgKind Kind = tDlgKind::Message;
  std::string Title;         // message, prompt
  std::string Text;          // message text, prompt text
  tDlgIcon Icon = tDlgIcon::None;
  tDlgButtons Buttons = tDlgButtons::OK;
  std::string Value;         // prompt default, start file name
  std::string Filter;        // file choosers
  std::string DefaultExt;    // file choosers
  bool AskOverwrite = false; // save chooser
  int32_t Colour = 0;        // colour chooser start
};

/// One scripted answer: the button, and the text, file name or colour chosen.
struct tDlgAnswer {
  tDlgResult Result = tDlgResult::OK;
  std::string Text;
  int32_t Colour = 0;
};

/// Records every request and answers from a queue. Boxes with only an OK
/// button take nothing from the queue (there is nothing to choose); every other
/// request takes the next answer, and finds "cancel" (No for a question) when
/// the queue is empty, counted in Unanswered.
class tScriptedDialog : public tUserDialog {
 public:
  std::vector<tDlgRecord> Records;
  std::deque<tDlgAnswer> Answers;
  int Unanswered = 0;

  void AnswerButton(tDlgResult result) { Answers.push_back({result, "", 0}); }
  void AnswerText(const std::string& text) { Answers.push_back({tDlgResult::OK, text, 0}); }
  void AnswerColour(int32_t colour) { Answers.push_back({tDlgResult::OK, "", colour}); }
  void AnswerCancel() { Answers.push_back({tDlgResult::Cancel, "", 0}); }

  tDlgResult MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                        tDlgButtons buttons) override;
  bool PromptText(const std::string& title, const std::string& prompt, std::string& value) override;
  bool ChooseColour(int32_t& colour) override;
  bool ChooseOpenFile(const std::string& filter, const std::string& defaultExt, std::string& fileName) override;
  bool ChooseSaveFile(const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                      std::string& fileName) override;

 private:
  // The next answer, or a cancel when the script has run out.
  tDlgAnswer Next();
  bool ChooseFile(tDlgKind kind, const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                  std::string& fileName);
};
