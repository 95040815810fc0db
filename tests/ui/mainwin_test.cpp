// The main window driven as a user would, offscreen, with the scripted dialog:
// navigation, pop-up prompts, wheel and keys, undo, resizing, the console page,
// export sizes, and the files written at close.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QToolButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "console/UKonsole.h"
#include "graph/UMain.h"
#include "platform/numtext.h"
#include "platform/textfile.h"
#include "platform/userdialog.h"

namespace {

// Reads the whole file in binary mode, so bytes compare exactly; a file that cannot be read yields
// an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A message box that keeps the event loop running while it is open, as a
// real modal box does: timers fire meanwhile.
class tModalScriptedDialog : public tScriptedDialog {
 public:
  // Keeps processing events for 250 ms before recording the box, so timers can fire while it is
  // "open".
  tDlgResult MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                        tDlgButtons buttons) override {
    QTest::qWait(250);
    return tScriptedDialog::MessageBox(title, text, icon, buttons);
  }
};

// Each test runs in a fresh temporary directory made the working directory, where the window reads
// and writes defaults.ini and LastFuncs.lstf. Prompts go to the scripted dialog.
class MainWin : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString oldCwd;
  tModalScriptedDialog dlg;
  // Routes every user dialog to dlg while it exists.
  std::unique_ptr<tUserDialogScope> scope;
  std::unique_ptr<TFMain> w;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldCwd = QDir::currentPath();
    // The working directory is switched before any window is made, so the start and close files go
    // to the temporary directory.
    QDir::setCurrent(dir.path());
    scope = std::make_unique<tUserDialogScope>(dlg);
  }
  void TearDown() override {
    // The window is destroyed and background work awaited while the scripted dialog and the
    // temporary working directory are still in place; only then are they removed.
    w.reset();
    EXPECT_TRUE(WaitForBackgroundWork(120000));
    scope.reset();
    QDir::setCurrent(oldCwd);
  }

  std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

  TFMain& Open() {
    w = std::make_unique<TFMain>();
    w->show();
    // Lets the events from showing the window run before the test goes on.
    QCoreApplication::processEvents();
    return *w;
  }
  template <class T>
  T* Find(const char* name) {
    // EXPECT rather than ASSERT: a missing child is recorded and null is returned.
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QWidget* Graph() { return Find<QWidget>("Im_MainGraph"); }
  QComboBox* MainInput() { return Find<QComboBox>("CB_Mainfunc"); }

  // Resizes the window until the picture is width x height, then draws once
  // (which also stops the resize timer).
  void SetPictureSize(int width, int height) {
    w->setMinimumSize(0, 0);  // the example picture is smaller than the smallest window
    // At most four passes: each lays out the page and resizes the window by the remaining
    // difference. For example, a picture 620 wide that should be 500 makes the window 120
    // narrower.
    for (int i = 0; i < 4; ++i) {
      w->LayoutMainPage();
      int dx = width - w->CurrentSettings().DrawResX, dy = height - w->CurrentSettings().DrawResY;
      if (dx == 0 && dy == 0) break;
      w->resize(w->width() + dx, w->height() + dy);
      QCoreApplication::processEvents();
    }
    w->DrawGraph();
    ASSERT_EQ(w->CurrentSettings().DrawResX, width);
    ASSERT_EQ(w->CurrentSettings().DrawResY, height);
  }

  // The Part's example picture: 500 x 300, view -10..10 x -5..5, no rulers.
  void OpenExampleView() {
    Open();
    tGlobalSet& s = w->CurrentSettings();
    s.RulerMode = -1;
    s.xmin = -10;
    s.xmax = 10;
    s.ymin = -5;
    s.ymax = 5;
    SetPictureSize(500, 300);
    // Prompts from opening are dropped, so tests count only their own.
    dlg.Records.clear();
  }

  void ExpectView(double xmin, double xmax, double ymin, double ymax) {
    const tGlobalSet& s = w->CurrentSettings();
    EXPECT_NEAR(s.xmin, xmin, 1e-9);
    EXPECT_NEAR(s.xmax, xmax, 1e-9);
    EXPECT_NEAR(s.ymin, ymin, 1e-9);
    EXPECT_NEAR(s.ymax, ymax, 1e-9);
  }

  // Sent directly: QTest takes the point (0, 0) for "the middle of the widget".
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // The local point is mapped to global coordinates for the event as well.
    QMouseEvent e(type, QPointF(at), Graph()->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(Graph(), &e);
  }
  void Drag(QPoint from, QPoint to) {
    // Press, a move with the left button held, and release: the whole gesture, sent straight to
    // the graph.
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }

  // Right click at `at`; returns the caption the pop-up's navigation item got.
  std::string RightClick(QPoint at) {
    QTest::mousePress(Graph(), Qt::RightButton, {}, at);
    QTest::mouseRelease(Graph(), Qt::RightButton, {}, at);
    // The pop-up is hidden so no menu stays open; PM_Navi got its caption when the pop-up opened.
    Find<QMenu>("PM_ImgMain")->hide();
    return Find<QAction>("PM_Navi")->text().toStdString();
  }

  int Messages(const std::string& title) const {
    int n = 0;
    // Counts only message boxes, not text prompts or file dialogs, with the given title.
    for (const auto& r : dlg.Records) n += r.Kind == tDlgKind::Message && r.Title == title;
    return n;
  }
};

// ---------------------------------------------------------------------------
// Menus and controls
// ---------------------------------------------------------------------------
TEST_F(MainWin, EveryMenuItemHasItsCaption) {
  Open();
  // Object name and expected caption for every menu and pop-up item.
  struct {
    const char* name;
    const char* caption;
  } const items[] = {
      {"MM_Vtr_Close", "Programm beenden"},      {"MM_File_export", "Abbildung exportieren"},
      {"MM_File_Bmp", "als Bitmap"},             {"MM_File_Jgeg", "als Jpeg"},
      {"MM_File_png", "als PNG"},                {"MM_Module_FuncEdit", "Funktionseditor"},
      {"MM_Module_EqEdit", "Gleichungseditor"},  {"MM_Einstellungen", "Einstellungen"},
      {"MM_opt_FuncSource", "Funktionsquelle"},  {"MM_opt_Source_Main", "Haupteingabefeld"},
      {"MM_opt_Source_List", "Funktionsliste"},  {"MM_Opt_Navigator", "Navigator"},
      {"MM_opt_navi_move", "Verschiebe-Modus"},  {"MM_opt_navi_zoom", "Zoom-Modus"},
      {"MM_Info_about", "über Veltrana"},        {"PM_undo", "Settings zurück"},
      {"PM_Navi", "Zoom-Faktor"},                {"PM_refresh", "aktualisieren"},
      {"PM_Navigator", "Navigator"},             {"PM_MoveMode", "Verschiebe-Modus"},
      {"PM_ZoomMode", "Zoom-Modus"},
  };
  for (const auto& it : items) {
    QAction* a = w->findChild<QAction*>(it.name);
    ASSERT_NE(a, nullptr) << it.name;
    EXPECT_EQ(a->text().toStdString(), it.caption) << it.name;
  }
  for (const char* menu : {"MM_File", "MM_Module", "MM_Optionen", "MM_Info"})
    EXPECT_NE(w->findChild<QMenu*>(menu), nullptr) << menu;
  EXPECT_EQ(MainInput()->currentText(), "sin(x)");
  EXPECT_EQ(Find<QPushButton>("Button1")->text(), "Zeichnen");
  EXPECT_EQ(Find<QComboBox>("CB_Konsole")->currentText(), "Bitte Befehl eingeben");
  EXPECT_EQ(w->windowTitle(), "-Veltrana-");
  // The minimum window size is at least 540 x 400.
  EXPECT_GE(w->minimumWidth(), 540);
  EXPECT_GE(w->minimumHeight(), 400);
  EXPECT_TRUE(Find<QAction>("MM_opt_Source_Main")->isChecked());
  EXPECT_TRUE(Find<QAction>("MM_opt_navi_move")->isChecked());

  // The about item shows the version info box.
  Find<QAction>("MM_Info_about")->trigger();
  ASSERT_FALSE(dlg.Records.empty());
  EXPECT_EQ(dlg.Records.back().Title, "*Info*");
  EXPECT_EQ(dlg.Records.back().Text, "Version 1.1.1; vtr_Kernel: 2.3.83.110");
}

TEST_F(MainWin, MenusAndTheDotsButtonOpenTheirDialogs) {
  Open();
  struct {
    const char* control;
    const char* title;
  } const cases[] = {
      {"MM_Module_FuncEdit", "Funktionseditor"},
      {"MM_Module_EqEdit", "Gleichungssystem-Editor"},
      {"MM_Einstellungen", "Einstellungen"},
      {"SB_PEdit", "Punkte-Editor"},
  };
  for (const auto& c : cases) {
    QString seen;
    // The dialog runs its own event loop; look at it from there and close it.
    QTimer poll;
    poll.setInterval(20);
    // Every 20 ms the poll looks for a modal widget, records its title and rejects it if it is a
    // dialog. trigger() and click() return only after that.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (QWidget* m = QApplication::activeModalWidget()) {
        seen = m->windowTitle();
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      }
    });
    poll.start();
    // Most controls are actions; SB_PEdit is a tool button.
    if (QAction* a = w->findChild<QAction*>(c.control))
      a->trigger();
    else
      Find<QToolButton>(c.control)->click();
    poll.stop();
    EXPECT_EQ(seen.toStdString(), c.title) << c.control;
  }
}

TEST_F(MainWin, ModeItemsOfBothMenusStayInStep) {
  Open();
  Find<QAction>("PM_ZoomMode")->trigger();
  EXPECT_FALSE(w->MoveMode);
  EXPECT_TRUE(Find<QAction>("MM_opt_navi_zoom")->isChecked());
  EXPECT_FALSE(Find<QAction>("MM_opt_navi_move")->isChecked());
  // The items behave as a pair of choices: triggering the checked one leaves it checked instead of
  // clearing it.
  Find<QAction>("PM_ZoomMode")->trigger();  // clicking a checked item keeps it checked
  EXPECT_TRUE(Find<QAction>("PM_ZoomMode")->isChecked());
  // Switching in the main menu updates the pop-up items too, and the reverse.
  Find<QAction>("MM_opt_navi_move")->trigger();
  EXPECT_TRUE(w->MoveMode);
  EXPECT_TRUE(Find<QAction>("PM_MoveMode")->isChecked());
  EXPECT_FALSE(Find<QAction>("PM_ZoomMode")->isChecked());
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
TEST_F(MainWin, DrawingShowsThePictureTheCaptionAndRemovesTheBusyText) {
  Open();
  std::vector<QString> texts;
  QObject::connect(MainInput(), &QComboBox::editTextChanged, [&](const QString& t) { texts.push_back(t); });
  // The text edit emitted during the setup is cleared, so only the two changes made by drawing
  // remain.
  MainInput()->setEditText("x^2");
  texts.clear();
  w->DrawGraph();
  ASSERT_EQ(texts.size(), 2u);
  // During the drawing the input line carries the busy suffix; afterwards the plain term comes
  // back.
  EXPECT_EQ(texts[0], "x^2  -  in Arbeit");
  EXPECT_EQ(texts[1], "x^2");
  EXPECT_EQ(w->MainPictureWidth(), w->CurrentSettings().DrawResX);
  EXPECT_EQ(w->MainPictureHeight(), w->CurrentSettings().DrawResY);
  const std::string caption = w->windowTitle().toStdString();
  // rfind(…, 0) == 0 checks that the caption starts with the text; the total time follows and the
  // caption ends in " ms".
  EXPECT_EQ(caption.rfind("-Veltrana-  Gesamtzeit: ", 0), 0u) << caption;
  EXPECT_EQ(caption.substr(caption.size() - 3), " ms") << caption;
  EXPECT_EQ(w->SettingsObject().RecentTerms.back(), "x^2");
}

TEST_F(MainWin, InputTheConsoleCannotPlotShowsItsErrorAndDrawsNothing) {
  Open();
  w->DrawGraph();
  const int shown = w->DrawingsShown;
  MainInput()->setEditText("sin(");
  // Input that does not parse raises one error box and draws nothing; the text stays for
  // correcting.
  w->DrawGraph();
  EXPECT_EQ(w->DrawingsShown, shown);
  ASSERT_EQ(Messages("*Eingabefehler*"), 1);
  EXPECT_EQ(dlg.Records.back().Icon, tDlgIcon::Error);
  EXPECT_FALSE(dlg.Records.back().Text.empty());
  EXPECT_EQ(MainInput()->currentText(), "sin(");
}

TEST_F(MainWin, EnterInTheInputLineDrawsAndRefillsTheRecentTerms) {
  Open();
  const int shown = w->DrawingsShown;
  MainInput()->setEditText("x^3");
  // Return draws once and adds the term as the last item of the input line.
  QTest::keyClick(MainInput(), Qt::Key_Return);
  EXPECT_EQ(w->DrawingsShown, shown + 1);
  ASSERT_GE(MainInput()->count(), 1);
  EXPECT_EQ(MainInput()->itemText(MainInput()->count() - 1), "x^3");
  EXPECT_EQ(MainInput()->currentText(), "x^3");
  MainInput()->setEditText("");
  // An empty line makes Return do nothing.
  QTest::keyClick(MainInput(), Qt::Key_Return);  // empty: nothing
  EXPECT_EQ(w->DrawingsShown, shown + 1);
}

TEST_F(MainWin, AbandonedDrawingKeepsTheOldPictureAndRemovesTheBusyText) {
  Open();
  w->DrawGraph();
  const int shown = w->DrawingsShown;
  const QImage before = Find<tImageView>("Im_MainGraph")->Picture;
  bool armed = false;
  // When the input line first shows the busy suffix, a drawing is running. The zero timer then
  // sends Escape from inside that drawing's event processing.
  QObject::connect(MainInput(), &QComboBox::editTextChanged, [&](const QString& t) {
    if (!armed && t.endsWith(TFMain::BusySuffix)) {
      armed = true;
      QTimer::singleShot(0, [&] { QTest::keyClick(Graph(), Qt::Key_Escape); });
    }
  });
  // Pan starts the drawing that gets abandoned.
  w->Pan(0.5, 0);
  EXPECT_TRUE(armed);
  EXPECT_FALSE(w->Working());
  EXPECT_EQ(w->DrawingsShown, shown);
  EXPECT_EQ(MainInput()->currentText(), "sin(x)");
  // The abandoned drawing leaves the old picture, the plain term and the count of shown drawings
  // as they were.
  EXPECT_TRUE(Find<tImageView>("Im_MainGraph")->Picture == before);
  // The window draws again afterwards.
  w->DrawGraph();
  EXPECT_EQ(w->DrawingsShown, shown + 1);
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------
TEST_F(MainWin, DraggingMovesTheViewWithTheMouse) {
  OpenExampleView();
  // 50 px of 500 across 20 units is 2 units, and 30 px of 300 across 10 units is 1 unit. The view
  // follows the mouse: x goes to -12..8 and y to -4..6. That is one undo step.
  Drag({100, 50}, {150, 80});
  ExpectView(-12, 8, -4, 6);
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 1);
}

TEST_F(MainWin, ZoomRectangleShowsItsRange) {
  OpenExampleView();
  Find<QAction>("MM_opt_navi_zoom")->trigger();
  // The rectangle (0,0)-(250,150) covers the left half and the top half: x -10..0 and y 0..5.
  Drag({0, 0}, {250, 150});
  ExpectView(-10, 0, 0, 5);
  // A flat rectangle changes nothing and pushes no undo step.
  Drag({10, 10}, {10, 100});
  ExpectView(-10, 0, 0, 5);
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 1);
}

TEST_F(MainWin, ClickWithoutMovingChangesNothing) {
  OpenExampleView();
  const int shown = w->DrawingsShown;
  // Press and release at the same point neither moves the view nor draws, and dragging ends.
  Drag({100, 50}, {100, 50});
  ExpectView(-10, 10, -5, 5);
  EXPECT_EQ(w->DrawingsShown, shown);
  EXPECT_FALSE(w->Dragging);
}

TEST_F(MainWin, NavigationFigureIsErasedByDrawingItAgain) {
  OpenExampleView();
  auto* view = Find<tImageView>("Im_MainGraph");
  const QImage before = view->Picture;
  for (bool move : {true, false}) {
    w->MoveMode = move;
    w->DragStart = {30, 40};
    w->DragEnd = {200, 170};
    // Drawing the same figure a second time restores the exact pixels, in both modes.
    w->DrawNavigation();
    EXPECT_FALSE(view->Picture == before) << "figure drawn, move mode " << move;
    w->DrawNavigation();
    EXPECT_TRUE(view->Picture == before) << "figure erased, move mode " << move;
  }
}

TEST_F(MainWin, PopupItemNamesTheBoundNearTheClick) {
  OpenExampleView();
  struct {
    QPoint at;
    const char* caption;
  } const cases[] = {
      {{10, 150}, "xmin"}, {{490, 150}, "xmax"}, {{250, 10}, "ymax"},
      {{250, 290}, "ymin"}, {{10, 10}, "Zoom"},  {{250, 150}, "Zoom"},
  };
  // Points near an edge name that bound; corners and the middle give "Zoom".
  for (const auto& c : cases) EXPECT_EQ(RightClick(c.at), c.caption) << c.at.x() << "," << c.at.y();
}

TEST_F(MainWin, ZoomFactorKeepsTheMiddle) {
  OpenExampleView();
  EXPECT_EQ(RightClick({250, 150}), "Zoom");
  // Factor 2 halves both ranges around the middle (x -5..5, y -2.5..2.5); the prompt offers 1.
  dlg.AnswerText("2");
  Find<QAction>("PM_Navi")->trigger();
  ASSERT_EQ(dlg.Records.size(), 1u);
  EXPECT_EQ(dlg.Records[0].Title, "Zoom-Faktor Eingabe");
  EXPECT_EQ(dlg.Records[0].Text, "Bitte eine reele Zahl größer 0 eingeben");
  EXPECT_EQ(dlg.Records[0].Value, "1");
  ExpectView(-5, 5, -2.5, 2.5);
  // Factor 0,5 doubles them back.
  dlg.AnswerText("0,5");
  Find<QAction>("PM_Navi")->trigger();
  ExpectView(-10, 10, -5, 5);
}

TEST_F(MainWin, ZoomFactorRefusesWhatIsNoPositiveFiniteNumber) {
  OpenExampleView();
  EXPECT_EQ(RightClick({250, 150}), "Zoom");
  // Refused: zero, letters, negatives, infinity, NaN, an overflowing number and a number written
  // with a dot.
  for (const char* answer : {"0", "abc", "-2", "inf", "nan", "1E999", "2.5"}) {
    dlg.Records.clear();
    dlg.AnswerText(answer);
    Find<QAction>("PM_Navi")->trigger();
    ASSERT_EQ(dlg.Records.size(), 2u) << answer;
    EXPECT_EQ(dlg.Records[1].Title, "!Eingabefehler!") << answer;
    EXPECT_EQ(dlg.Records[1].Text,
              "Ungültige Eingabe; nichts wird unternommen! Zoomwerte>1=Vergrößerung, 1>Zoomwerte>0=Verkleinerung")
        << answer;
    EXPECT_EQ(dlg.Records[1].Icon, tDlgIcon::Information);
    ExpectView(-10, 10, -5, 5);
  }
  // A refused answer pushes no undo step.
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 0);
  // A cancelled prompt does nothing.
  dlg.Records.clear();
  // Cancel shows only the prompt and changes nothing.
  dlg.AnswerCancel();
  Find<QAction>("PM_Navi")->trigger();
  EXPECT_EQ(dlg.Records.size(), 1u);
  ExpectView(-10, 10, -5, 5);
}

TEST_F(MainWin, BoundPromptsCheckTheOtherBound) {
  OpenExampleView();
  struct {
    QPoint at;
    const char* answer;
    const char* refusal;  // "" when accepted
    double xmin, xmax, ymin, ymax;
  } const cases[] = {
      {{10, 150}, "10", "Der Minimalwert darf nicht größer als der Maximalwert (10) sein", -10, 10, -5, 5},
      {{10, 150}, "abc", "Ungültige Eingabe, nur Zahlen werden akzeptiert; nichts wird unternommen!", -10, 10, -5, 5},
      {{10, 150}, "-1E999", "Ungültige Eingabe, nur Zahlen werden akzeptiert; nichts wird unternommen!", -10, 10, -5,
       5},
      {{490, 150}, "-10", "Der Maximalwert darf nicht kleiner als der Minimalwert (-10) sein", -10, 10, -5, 5},
      {{250, 290}, "5", "Der Minimalwert darf nicht größer als der Maximalwert (5) sein", -10, 10, -5, 5},
      {{250, 10}, "-5", "Der Maximalwert darf nicht kleiner als der Minimalwert (-5) sein", -10, 10, -5, 5},
      {{10, 150}, "-2,5", "", -2.5, 10, -5, 5},
  };
  for (const auto& c : cases) {
    RightClick(c.at);
    dlg.Records.clear();
    dlg.AnswerText(c.answer);
    Find<QAction>("PM_Navi")->trigger();
    ASSERT_GE(dlg.Records.size(), 1u);
    // The caption read after the prompt names the bound being edited.
    const std::string bound = Find<QAction>("PM_Navi")->text().toStdString();
    EXPECT_EQ(dlg.Records[0].Title, "Neudefinition von " + bound);
    EXPECT_EQ(dlg.Records[0].Text, "Bitte eine reele Zahl eingeben");
    if (*c.refusal) {
      ASSERT_EQ(dlg.Records.size(), 2u) << c.answer;
      EXPECT_EQ(dlg.Records[1].Title, "!Eingabefehler!");
      EXPECT_EQ(dlg.Records[1].Text, c.refusal);
    } else {
      EXPECT_EQ(dlg.Records.size(), 1u) << c.answer;
    }
    ExpectView(c.xmin, c.xmax, c.ymin, c.ymax);
  }
  // Only the accepted -2,5 adds an undo step.
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 1);
}

TEST_F(MainWin, BoundPromptOffersTheCurrentValue) {
  OpenExampleView();
  RightClick({10, 150});
  dlg.AnswerCancel();
  Find<QAction>("PM_Navi")->trigger();
  ASSERT_EQ(dlg.Records.size(), 1u);
  // The prompt offers the bound's current value.
  EXPECT_EQ(dlg.Records[0].Value, "-10");
}

TEST_F(MainWin, UndoIsDisabledWhenEmptyAndStepsBack) {
  OpenExampleView();
  RightClick({250, 150});
  EXPECT_FALSE(Find<QAction>("PM_undo")->isEnabled());
  Drag({100, 50}, {150, 80});
  // Drag and pan give two undo steps; each undo goes back one of them.
  w->Pan(0.1, 0);
  RightClick({250, 150});
  EXPECT_TRUE(Find<QAction>("PM_undo")->isEnabled());
  Find<QAction>("PM_undo")->trigger();
  ExpectView(-12, 8, -4, 6);
  Find<QAction>("PM_undo")->trigger();
  ExpectView(-10, 10, -5, 5);
  RightClick({250, 150});
  EXPECT_FALSE(Find<QAction>("PM_undo")->isEnabled());
}

TEST_F(MainWin, WheelZoomKeepsThePointUnderTheCursor) {
  OpenExampleView();
  const QPointF at(125, 75);
  // Turns the cursor pixel into view coordinates, with y counted downwards from ymax.
  auto world = [&](const tGlobalSet& s) {
    return QPointF(s.xmin + at.x() * (s.xmax - s.xmin) / s.DrawResX, s.ymax - at.y() * (s.ymax - s.ymin) / s.DrawResY);
  };
  const QPointF before = world(w->CurrentSettings());
  // 120 is one notch: the point under the cursor stays after each wheel turn.
  for (int delta : {120, 240, -360}) {
    QWheelEvent e(at, Graph()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Graph(), &e);
    const QPointF after = world(w->CurrentSettings());
    EXPECT_NEAR(after.x(), before.x(), 1e-9) << delta;
    EXPECT_NEAR(after.y(), before.y(), 1e-9) << delta;
  }
  // Up by one notch magnifies by 1.25, up by two more by 1.25^2, down by three undoes both.
  ExpectView(-10, 10, -5, 5);
  // Each wheel event is one undo step.
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 3);
  Find<QAction>("PM_undo")->trigger();
  const tGlobalSet& s = w->CurrentSettings();
  // Undoing the -360 step restores the view magnified by 1.25 three times: width 20 / 1.25^3 =
  // 10.24.
  EXPECT_NEAR(s.xmax - s.xmin, 20 / std::pow(1.25, 3), 1e-9);
}

TEST_F(MainWin, ArrowKeysPanTheView) {
  OpenExampleView();
  Graph()->setFocus();
  // Each arrow pans by a tenth of the range: 2 units in x and 1 in y.
  QTest::keyClick(Graph(), Qt::Key_Right);
  ExpectView(-8, 12, -5, 5);
  QTest::keyClick(Graph(), Qt::Key_Up);
  ExpectView(-8, 12, -4, 6);
  QTest::keyClick(Graph(), Qt::Key_Left);
  QTest::keyClick(Graph(), Qt::Key_Down);
  ExpectView(-10, 10, -5, 5);
  // Four keys are four undo steps.
  EXPECT_EQ(w->SettingsObject().HistoryCount(true), 4);
}

TEST_F(MainWin, SwitchingToAnEmptyListIsRefused) {
  Open();
  // With an empty list, the source stays the input line and an info box says why.
  Find<QAction>("MM_opt_Source_List")->trigger();
  EXPECT_FALSE(w->ListSourceSelected());
  EXPECT_TRUE(Find<QAction>("MM_opt_Source_Main")->isChecked());
  ASSERT_EQ(dlg.Records.size(), 1u);
  EXPECT_EQ(dlg.Records[0].Title, "*Info*");
  EXPECT_EQ(dlg.Records[0].Text, "Es ist keine Funktionsliste geladen oder erstellt. Quelle wird nicht geändert.");
}

TEST_F(MainWin, EachSourceKeepsItsSettings) {
  Open();
  tFuncSet f;
  f.funcString = "x^2";
  f.active = true;
  // One active entry makes switching to the list allowed.
  w->FunctionList().PutFunc(-1, f);
  w->CurrentSettings().xmin = -3;
  w->DrawGraph();
  Find<QAction>("MM_opt_Source_List")->trigger();
  ASSERT_TRUE(w->ListSourceSelected());
  EXPECT_FALSE(MainInput()->isVisible());
  w->CurrentSettings().xmin = -7;
  w->DrawGraph();
  Find<QAction>("MM_opt_Source_Main")->trigger();
  EXPECT_FALSE(w->ListSourceSelected());
  EXPECT_TRUE(MainInput()->isVisible());
  // Each source keeps its own view: the input line -3 and the list -7.
  EXPECT_EQ(w->CurrentSettings().xmin, -3);
  Find<QAction>("MM_opt_Source_List")->trigger();
  EXPECT_EQ(w->CurrentSettings().xmin, -7);
}

// ---------------------------------------------------------------------------
// Resizing and layout
// ---------------------------------------------------------------------------
TEST_F(MainWin, SeveralResizesWithinHalfASecondDrawOnce) {
  Open();
  // After show, the first drawing is awaited so the count starts from a settled window.
  QTest::qWait(700);  // the redraw of the first show
  const int shown = w->DrawingsShown;
  // Five resizes 50 ms apart keep restarting the resize timer, so nothing is drawn until they
  // stop.
  for (int i = 0; i < 5; ++i) {
    w->resize(700 + 10 * i, 500 + 5 * i);
    QTest::qWait(50);
  }
  EXPECT_EQ(w->DrawingsShown, shown);
  QTest::qWait(1200);
  EXPECT_EQ(w->DrawingsShown, shown + 1);
  // The last size, 700 + 40 by 500 + 20, is stored.
  EXPECT_EQ(w->CurrentSettings().MainWidth, 740);
  EXPECT_EQ(w->CurrentSettings().MainHeight, 520);
}

TEST_F(MainWin, ResizeTimerDoesNotFireIntoItsOwnMessage) {
  Open();
  QTest::qWait(700);
  // An unparsable term makes the resize redraw show an error box. More than one box would mean the
  // timer fired again while the box was open.
  MainInput()->setEditText("sin(");
  dlg.Records.clear();
  w->resize(720, 500);
  QTest::qWait(2000);  // the box stays open 250 ms, longer than the timer step
  EXPECT_EQ(Messages("*Eingabefehler*"), 1);
}

TEST_F(MainWin, RulersTakeTheirThicknessFromThePage) {
  Open();
  w->resize(900, 600);
  QCoreApplication::processEvents();
  w->CurrentSettings().RulerMode = -1;
  w->LayoutMainPage();
  const int wNo = w->CurrentSettings().DrawResX, hNo = w->CurrentSettings().DrawResY;
  w->CurrentSettings().RulerMode = 0;
  w->LayoutMainPage();
  const QWidget* page = Find<QWidget>("TS_graph");
  // The ruler thickness comes from the page size: t = round(sqrt(width x height) x 0.01812 +
  // 7.34). An 800 x 500 page gives about 632.5 x 0.01812 + 7.34 = 18.8, so t = 19.
  const int t = static_cast<int>(std::lround(std::sqrt(double(page->width()) * page->height()) * 0.01812 + 7.34));
  // Rulers take t + 2 pixels from each dimension of the picture, and the graph starts at x = t +
  // 3.
  EXPECT_EQ(w->CurrentSettings().DrawResX, wNo - (t + 2));
  EXPECT_EQ(w->CurrentSettings().DrawResY, hNo - (t + 2));
  EXPECT_EQ(Find<QWidget>("Im_ruler_ver")->width(), t);
  EXPECT_EQ(Find<QWidget>("Im_ruler_hor")->height(), t);
  EXPECT_EQ(Find<QWidget>("Im_ruler_hor")->y(), Graph()->y() + Graph()->height() + 2);
  EXPECT_EQ(Graph()->x(), t + 3);
}

// ---------------------------------------------------------------------------
// Start and close
// ---------------------------------------------------------------------------
TEST_F(MainWin, AnInvalidRangeIsReportedAndNeverDrawn) {
  // From the start file, or set by a dialog through the window's settings.
  ASSERT_TRUE(WriteFileAtomic(Path("defaults.ini"), "2000 #xmin| 5\n2001 #xmax| 1\n"));
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    const char* name;
    bool setView;  // false: the view as loaded
    double xmax, ymin;
  } const cases[] = {
      {"xmin 5, xmax 1 from defaults.ini", false, 0, 0},
      {"xmax infinite", true, inf, -1},
      {"ymin NaN", true, 1, nan},
  };
  for (const auto& c : cases) {
    dlg.Records.clear();
    Open();
    if (c.setView) {
      tGlobalSet& s = w->CurrentSettings();
      s.xmin = -1;
      s.xmax = c.xmax;
      s.ymin = c.ymin;
      s.ymax = 1;
    }
    w->DrawGraph();
    // Each invalid range raises one error box and is replaced by the default view from a
    // default-constructed tGlobalSet.
    EXPECT_EQ(Messages("*Eingabefehler*"), 1) << c.name;
    const tGlobalSet basis;
    ExpectView(basis.xmin, basis.xmax, basis.ymin, basis.ymax);
    EXPECT_EQ(w->MainPictureWidth(), w->CurrentSettings().DrawResX) << c.name;
    // Each case destroys the window, so the next Open starts fresh from defaults.ini.
    w.reset();
  }
}

TEST_F(MainWin, StartLoadsSettingsAndRecentTerms) {
  ASSERT_TRUE(WriteFileAtomic(Path("defaults.ini"), "2000 #xmin| -3\n3002 #MainWidth| 800\n"));
  ASSERT_TRUE(WriteTextLinesAtomic(Path("LastFuncs.lstf"), {"x^2", "cos(x)"}));
  Open();
  // The start file sets the view of both sources and the window width; the last recent term
  // becomes the input text.
  EXPECT_EQ(w->CurrentSettings().xmin, -3);
  EXPECT_EQ(w->MainSourceSettings().xmin, -3);
  EXPECT_EQ(w->ListSourceSettings().xmin, -3);
  EXPECT_EQ(w->width(), 800);
  ASSERT_EQ(MainInput()->count(), 2);
  EXPECT_EQ(MainInput()->currentText(), "cos(x)");
}

TEST_F(MainWin, CloseWritesTheSettingsOfTheInputLineAndTheRecentTerms) {
  OpenExampleView();
  Drag({100, 50}, {150, 80});
  w->close();
  tGlobalSet saved;
  tVtrSettings reader;
  ASSERT_TRUE(reader.LoadFromFile(saved, Path("defaults.ini")));
  // The dragged view (-12) and RulerMode -1 of the input line are written at close, and the recent
  // terms hold sin(x).
  EXPECT_NEAR(saved.xmin, -12, 1e-9);
  EXPECT_EQ(saved.RulerMode, -1);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(Path("LastFuncs.lstf"), lines));
  EXPECT_EQ(lines, std::vector<std::string>{"sin(x)"});
}

TEST_F(MainWin, AFailedWriteAtCloseKeepsTheOldFileAndClosingGoesOn) {
  const std::string old = "2000 #xmin| -4\n";
  ASSERT_TRUE(WriteFileAtomic(Path("defaults.ini"), old));
  Open();
  w->DrawGraph();
  // Files larger than 64 bytes cannot be written now: the settings file fails,
  // the short list of recent terms does not.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // SIGXFSZ is ignored, so a write beyond the limit fails with an error instead of ending the
  // process.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  w->close();
  // The limit and the handler are restored right after close.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  // The failed write leaves the old file byte for byte and shows one error box; the small
  // recent-terms file is still written, and the window closes.
  EXPECT_EQ(ReadAll(Path("defaults.ini")), old);
  EXPECT_EQ(Messages("!Fehler!"), 1);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(Path("LastFuncs.lstf"), lines));
  EXPECT_EQ(lines, std::vector<std::string>{"sin(x)"});
  EXPECT_FALSE(w->isVisible());
}

// ---------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------
TEST_F(MainWin, ExportSizesWithAndWithoutRulers) {
  Open();
  for (int rulerMode : {0, -1}) {
    w->CurrentSettings().RulerMode = static_cast<int8_t>(rulerMode);
    const std::string file = Path(rulerMode == 0 ? "with.png" : "without.png");
    dlg.Records.clear();
    // Answers are queued in the order asked: the size, then the file name.
    dlg.AnswerText("1280x1024");
    dlg.AnswerText(file);
    w->ExportPicture(2);
    ASSERT_EQ(dlg.Records.size(), 2u);
    EXPECT_EQ(dlg.Records[0].Title, "Hauptbild-Auflösung Eingeben");
    EXPECT_EQ(dlg.Records[0].Text, "Beispiel: \"1280x1024\"");
    EXPECT_EQ(dlg.Records[1].Kind, tDlgKind::SaveFile);
    EXPECT_EQ(dlg.Records[1].Filter, "portable Network Graphics (*.png)|*.png");
    EXPECT_EQ(dlg.Records[1].DefaultExt, ".png");
    EXPECT_TRUE(dlg.Records[1].AskOverwrite);
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    // With rulers, the picture grows by t + 3 with t = round(sqrt(1280 x 1024) x 0.019041 + 7.2).
    // That is round(28.9996) = 29, so the image is 1312 x 1056.
    const int t = rulerMode == 0 ? static_cast<int>(std::lround(std::sqrt(1280.0 * 1024) * 0.019041 + 7.2)) + 3 : 0;
    EXPECT_EQ(img.width(), 1280 + t);
    EXPECT_EQ(img.height(), 1024 + t);
  }
  // Exporting leaves the input line's text as it was.
  EXPECT_EQ(MainInput()->currentText(), "sin(x)");
}

TEST_F(MainWin, ExportRefusesABadSizeAndAsksForJpegQuality) {
  Open();
  // "12ax40" is no valid size: after the prompt, one box, and nothing is exported.
  dlg.AnswerText("12ax40");
  w->ExportPicture(0);
  ASSERT_EQ(dlg.Records.size(), 2u);
  EXPECT_EQ(dlg.Records[1].Title, "*Eingabefehler*");
  EXPECT_EQ(dlg.Records[1].Text, "Es wird nichts unternommen.");

  dlg.Records.clear();
  dlg.AnswerText("200x100");
  // For JPEG a quality prompt comes between size and file; it offers 95.
  dlg.AnswerText("95");
  dlg.AnswerText(Path("a.jpg"));
  w->ExportPicture(1);
  ASSERT_EQ(dlg.Records.size(), 3u);
  EXPECT_EQ(dlg.Records[1].Title, "Qualität Eingeben");
  EXPECT_EQ(dlg.Records[1].Text, "Bitte die Qualität in % angeben (natürliche Zahl von 1 bis 100)");
  EXPECT_EQ(dlg.Records[1].Value, "95");
  EXPECT_EQ(dlg.Records[2].Filter, "jpeg-bilder (*.jpg)|*.jpg");
  EXPECT_TRUE(FileExists(Path("a.jpg")));

  dlg.Records.clear();
  // A size without "x" stops after the prompt, without any box.
  dlg.AnswerText("200");  // no "x": nothing more happens
  w->ExportPicture(2);
  EXPECT_EQ(dlg.Records.size(), 1u);
}

// ---------------------------------------------------------------------------
// Console page
// ---------------------------------------------------------------------------
class ConsolePage : public MainWin {
 protected:
  QTableWidget* table = nullptr;
  QComboBox* input = nullptr;
  void OpenConsole() {
    Open();
    Find<QTabWidget>("PC_Main")->setCurrentIndex(1);
    table = Find<QTableWidget>("SG_Konsole");
    input = Find<QComboBox>("CB_Konsole");
  }
  void Type(const QString& line) {
    input->setEditText(line);
    QTest::keyClick(input, Qt::Key_Return);
  }
  // Typed key by key into the combo box, as the keyboard does.
  void TypeKeys(const QString& line) {
    // Typed key by key, so whatever the combo box does with keystrokes takes part.
    input->setEditText("");
    QTest::keyClicks(input, line);
    QTest::keyClick(input, Qt::Key_Return);
  }
  // The events of a real double click: press, release, double click, release.
  void DoubleClick(int row, int col) {
    const QPoint at = table->visualItemRect(table->item(row, col)).center();
    // Sent straight to the viewport in the order a real double click produces.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
      const bool down = t != QEvent::MouseButtonRelease;
      QMouseEvent e(t, QPointF(at), table->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(table->viewport(), &e);
    }
  }
  // An empty string for a cell that has no item.
  QString Cell(int row, int col) const { return table->item(row, col) ? table->item(row, col)->text() : QString(); }
};

TEST_F(ConsolePage, LinesAreAnsweredWithoutTheirComment) {
  OpenConsole();
  // The table starts with one empty row, for the next input.
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Nr.");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Eingaben");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Ausgaben");
  Type("GGT(12;18) @ größter gemeinsamer Teiler");
  // Typing key by key must send exactly "ggt(12;", not a template that starts the same way.
  TypeKeys("ggt(12;");  // a template starts the same way; it must not complete the line
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "GGT(12;18) @ größter gemeinsamer Teiler");
  // Only the text before "@" is evaluated: GGT(12;18) gives 6.
  EXPECT_EQ(Cell(0, 2), "6");
  EXPECT_EQ(Cell(1, 0), "2");
  tKonsole k;
  k.Execute("ggt(12;");
  ASSERT_NE(k.GetError(), 0);
  // The error text is compared with what a separate console reports for the same line.
  EXPECT_EQ(Cell(1, 2).toStdString(), "Eingabe-Fehler: " + tKonsole::ErrorText(k.GetError()));
  EXPECT_EQ(Cell(2, 1), "");
}

TEST_F(ConsolePage, TemplatesAreCommandsWithADescription) {
  OpenConsole();
  ASSERT_GE(input->count(), 3);
  for (const char* cmd : {"diff(", "loese(", "taylor("}) {
    bool found = false;
    // Each of the three commands has a template that starts with it.
    for (int i = 0; i < input->count(); ++i) found |= input->itemText(i).startsWith(cmd);
    EXPECT_TRUE(found) << cmd;
  }
  // Every template answers without an error.
  for (int i = 0; i < input->count(); ++i) {
    const std::string t = input->itemText(i).toStdString();
    ASSERT_NE(t.find(" @"), std::string::npos) << t;
    tKonsole k;
    // Each template's text before "@" runs without an error.
    k.Execute(t.substr(0, t.find('@')));
    EXPECT_EQ(k.GetError(), 0) << t;
  }
}

TEST_F(ConsolePage, UpAndDownWalkThroughEarlierLines) {
  OpenConsole();
  Type("1+1");
  Type("2+2");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->currentText(), "2+2");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->currentText(), "1+1");
  // Up stops at the oldest line; Down past the newest gives an empty line.
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->currentText(), "1+1");
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->currentText(), "2+2");
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->currentText(), "");
}

TEST_F(ConsolePage, DoubleClickReusesACellAndClearingEmptiesTheTable) {
  OpenConsole();
  Type("ggt(12;18)");
  input->setEditText("kgv(");
  // Double-clicking an output cell appends it to the input: "kgv(" + "6".
  DoubleClick(0, 2);
  EXPECT_EQ(input->currentText(), "kgv(6");
  DoubleClick(0, 0);
  EXPECT_EQ(input->currentText(), "kgv(6");  // the number column is not reused
  // SpeedButton2 clears the table back to its single empty row.
  Find<QPushButton>("SpeedButton2")->click();
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "");
}

TEST_F(ConsolePage, EscAbandonsASlowLineAndTheConsoleGoesOn) {
  OpenConsole();
  // This sets the decimal mode used by the later line.
  Type("dezimalbruch(3)");
  const int rows = table->rowCount();
  // A product of two 30-digit primes: its factorisation takes far longer
  // than the 100 ms before Esc.
  const char* slow = "primfaktorzerlegung(85397342226735670654635508790584112503020721253533098926191)";
  // Esc comes after 100 ms, inside the slow line's processing.
  QTimer::singleShot(100, [&] { QTest::keyClick(input, Qt::Key_Escape); });
  Type(slow);
  EXPECT_FALSE(w->Working());
  // The abandoned line adds no row but stays in the input history.
  EXPECT_EQ(table->rowCount(), rows);
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->currentText(), slow);
  // The next line is answered at once, in the decimal mode set before.
  Type("1/3");
  EXPECT_EQ(table->rowCount(), rows + 1);
  // The answer row sits just above the empty input row: 1/3 with three decimals gives "0,333".
  EXPECT_EQ(Cell(rows - 1, 2), "0,333");
}

}  // namespace
