// The user-dialog interface shown with real Qt boxes: message boxes with their
// title, icon and buttons, text prompts, the colour chooser and the file
// choosers with their filters and default extensions.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/userdialog.h"

class QWidget;

class tQtUserDialog : public tUserDialog {
 public:
  /// Boxes open over `parent` (may be null: the active window is used).
  explicit tQtUserDialog(QWidget* parent = nullptr) : parent(parent) {}

  tDlgResult MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                        tDlgButtons buttons) override;
  bool PromptText(const std::string& title, const std::string& prompt, std::string& value) override;
  bool ChooseColour(int32_t& colour) override;
  bool ChooseOpenFile(const std::string& filter, const std::string& defaultExt, std::string& fileName) override;
  bool ChooseSaveFile(const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                      std::string& fileName) override;

  /// "Bitmaps (*.bmp)|*.bmp|Alle (*.*)|*.*" -> "Bitmaps (*.bmp);;Alle (*.*)": the
  /// description of each pair names its patterns already.
  static QString FilterToQt(const std::string& filter);

 private:
  QWidget* parent;
  QWidget* Parent() const;
  bool ChooseFile(bool save, const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                  std::string& fileName);
};
