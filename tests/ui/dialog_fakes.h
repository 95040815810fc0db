// Fakes for dialog tests: the main window's side, a recording preview
// painter, a temporary folder, and a few widget helpers.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_support.h"
#include "dialogs/main_access.h"
#include "platform/userdialog.h"

class tFakeMain : public tMainAccess {
 public:
  tGlobalSet Current, MainSource, ListSource;
  tVtrSettings SettingsObj;
  tFunclistDB Store;
  bool ListSelected = false;
  std::string Input;
  int PictureWidth = 852, PictureHeight = 380;
  int Draws = 0;
  int SourceSwitches = 0;

  tGlobalSet& CurrentSettings() override { return Current; }
  tGlobalSet& MainSourceSettings() override { return MainSource; }
  tGlobalSet& ListSourceSettings() override { return ListSource; }
  tVtrSettings& SettingsObject() override { return SettingsObj; }
  tFunclistDB& FunctionList() override { return Store; }
  bool ListSourceSelected() const override { return ListSelected; }
  void SelectListSource(bool list) override {
    ListSelected = list;
    ++SourceSwitches;
  }
  std::string MainInputText() const override { return Input; }
  void SetMainInputText(const std::string& text) override { Input = text; }
  int MainPictureWidth() const override { return PictureWidth; }
  int MainPictureHeight() const override { return PictureHeight; }
  // Plottable unless empty (code 14), with "++" (code 4) or with unbalanced
  // brackets (code 5).
  std::string PreparePlotInput(const std::string& text, int& error) override {
    int depth = 0;
    for (char c : text) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth < 0) break;
    }
    error = text.empty() ? 14 : text.find("++") != std::string::npos ? 4 : depth != 0 ? 5 : 0;
    return error ? "" : text;
  }
  void DrawGraph() override { ++Draws; }
};

/// Records what the dialogs ask to draw.
struct tPaintLog {
  int Painters = 0;  // painters created
  int Alive = 0;     // painters not yet destroyed
  int Curves = 0;
  int Rulers = 0;
  std::string Term;
  double Min = 0, Max = 0;
  tGlobalSet Settings;
  QSize Size;
};

class tRecordingPainter : public tPreviewPainter {
 public:
  explicit tRecordingPainter(tPaintLog& log) : Log(log) {
    ++Log.Painters;
    ++Log.Alive;
  }
  ~tRecordingPainter() override { --Log.Alive; }
  void DrawCurve(const std::string& term, double min, double max, const tGlobalSet& settings,
                 QImage& target) override {
    ++Log.Curves;
    Log.Term = term;
    Log.Min = min;
    Log.Max = max;
    Log.Settings = settings;
    Log.Size = target.size();
    target.fill(Qt::gray);
  }
  void DrawRulers(QImage& hor, QImage& ver, QImage& icon) override {
    ++Log.Rulers;
    hor.fill(Qt::black);
    ver.fill(Qt::black);
    icon.fill(Qt::black);
  }

 private:
  tPaintLog& Log;
};

template <class T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromUtf8(name));
  EXPECT_NE(w, nullptr) << "no control " << name;
  return w;
}

/// Shows the window and makes it the active one, so focus moves for real.
inline void ShowActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  w.activateWindow();
  QApplication::processEvents();
}

/// Installs the recording painter and the scripted dialog for one test.
class tDialogTestBase : public ::testing::Test {
 protected:
  tFakeMain Main;
  tScriptedDialog Dlg;
  tPaintLog Paint;
  std::unique_ptr<tUserDialogScope> DlgScope;
  tPreviewPainterFactory PreviousFactory;
  QTemporaryDir Temp;

  void SetUp() override {
    DlgScope = std::make_unique<tUserDialogScope>(Dlg);
    PreviousFactory = SetPreviewPainterFactory([this] { return std::make_unique<tRecordingPainter>(Paint); });
    ASSERT_TRUE(Temp.isValid());
  }
  void TearDown() override {
    SetPreviewPainterFactory(PreviousFactory);
    DlgScope.reset();
  }

  std::string TempPath(const std::string& name) const { return (Temp.path() + "/").toStdString() + name; }

  /// The message boxes shown so far, as "title|text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& r : Dlg.Records)
      if (r.Kind == tDlgKind::Message) out.push_back(r.Title + "|" + r.Text);
    return out;
  }
  int CountBoxes(const std::string& title, const std::string& text) const {
    int n = 0;
    for (const auto& b : Boxes()) n += b == title + "|" + text;
    return n;
  }
};


/// Moves the keyboard focus to `w` (the previous field is left).
inline void FocusTo(QWidget* w) {
  w->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
}

/// Types `text` into an edit as the user would: focus, replace, no leaving yet.
inline void TypeInto(QLineEdit* e, const QString& text) {
  FocusTo(e);
  e->selectAll();
  e->insert(text);
}

/// A field, the text typed into it and the message that refuses it.
struct tRefusalCase {
  const char* Field;
  const char* Text;
  const char* Message;
};

/// A dialog of type D opened on the fake main window, its controls by name.
template <class D>
class tDialogFixture : public tDialogTestBase {
 protected:
  std::unique_ptr<D> Window;

  D& Open() {
    Window = std::make_unique<D>(Main);
    ShowActive(*Window);
    return *Window;
  }
  void TearDown() override {
    Window.reset();
    tDialogTestBase::TearDown();
  }
  template <class T>
  T* C(const char* name) {
    return Child<T>(*Window, name);
  }
  void Click(const char* button) { C<QPushButton>(button)->click(); }
};
