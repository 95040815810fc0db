// What the dialogs may see and do of the main window. The main window
// implements it; dialog tests use a small fake, so every dialog can be tested
// without the whole window.
#pragma once

#include <string>

#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

class tMainAccess {
 public:
  virtual ~tMainAccess() = default;

  /// The settings for the next drawing, and those last used with each source.
  virtual tGlobalSet& CurrentSettings() = 0;
  virtual tGlobalSet& MainSourceSettings() = 0;
  virtual tGlobalSet& ListSourceSettings() = 0;

  /// The one settings object (files, undo histories, recent terms) and the one
  /// function list store.
  virtual tVtrSettings& SettingsObject() = 0;
  virtual tFunclistDB& FunctionList() = 0;

  /// True while the function list is the function source.
  virtual bool ListSourceSelected() const = 0;
  /// Switches the source menu to the list (true) or the input line without
  /// drawing; CurrentSettings is not touched here.
  virtual void SelectListSource(bool list) = 0;

  /// The text of the main input line, and replacing it.
  virtual std::string MainInputText() const = 0;
  virtual void SetMainInputText(const std::string& text) = 0;

  /// Width and height of the main picture in pixels (0 while it has none).
  virtual int MainPictureWidth() const = 0;
  virtual int MainPictureHeight() const = 0;

  /// The console's evaluation of a typed plot input: the plot item, or "" when
  /// the input cannot be plotted (the console's error code then in `error`).
  virtual std::string PreparePlotInput(const std::string& text, int& error) = 0;

  /// Redraws the main picture with CurrentSettings and the selected source.
  virtual void DrawGraph() = 0;
};
