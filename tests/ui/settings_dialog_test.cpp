// The settings dialog driven offscreen with the scripted dialog double.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <random>

#include "dialog_fakes.h"
#include "dialogs/UEinstellungen.h"
#include "platform/textfile.h"

namespace {

class SettingsDialogTest : public tDialogFixture<TFEinstellungen> {
 protected:
  // Types into an edit and leaves it for another field.
  void TypeAndLeave(const char* edit, const QString& text) {
    TypeInto(C<QLineEdit>(edit), text);
    FocusTo(C<QComboBox>("CB_PrevCurv"));
  }
  std::pair<int, int> Levels() { return {C<QSpinBox>("SE_AA_hor")->value(), C<QSpinBox>("SE_AA_ver")->value()}; }
};

// Settings the dialog can show exactly, drawn at random: the values the bars
// can stand for, numbers and texts within the dialog's ranges.
tGlobalSet RandomValidSettings(std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto text = [&](size_t maxLen) {
    std::string s;
    size_t n = static_cast<size_t>(pick(0, static_cast<int>(maxLen)));
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(pick('a', 'z'));
    return s;
  };
  tGlobalSet s;
  for (int32_t* c : {&s.bgrdCol, &s.bgrdCol2, &s.CurvCol, &s.CurvCol2, &s.GridCol, &s.PinCol, &s.AxisCol,
                     &s.AxisCrossCol, &s.RulBgrdCol, &s.RulTextCol})
    *c = pick(0, 0xFFFFFF);
  s.BgrdGrad = static_cast<int8_t>(pick(-1, 1));
  s.CurvGrad = static_cast<int8_t>(pick(-1, 1));
  s.ThreadCount = static_cast<uint8_t>(pick(1, 32));
  s.CurvWidth = pick(0, 145) / 10.0 + 0.5;
  s.AA_Mode = static_cast<uint16_t>(pick(1, 4));
  int cap = s.AA_Mode == 1 ? 255 : 64;
  s.AA_Level_hor = static_cast<uint8_t>(pick(1, s.AA_Mode == 1 ? 255 : 64));
  s.AA_Level_ver = static_cast<uint8_t>(pick(1, cap / s.AA_Level_hor));
  // The bar's value at a position, computed here from the formula itself.
  s.unsharpnes = static_cast<double>(8.2e-5L * std::pow(10.0L, 0.084746L * pick(1, 60)));
  s.TermOut = static_cast<int8_t>(pick(-1, 2));
  s.TermKoordX = pick(1, 95);
  s.TermKoordY = pick(1, 95);
  s.statistics = pick(0, 1);
  s.xmin = real(-1e6, 1e6);
  s.xmax = s.xmin + real(1e-3, 1e6);
  s.ymin = real(-1e3, 1e3);
  s.ymax = s.ymin + real(1e-6, 1e3);
  s.DistortionFree = static_cast<int8_t>(pick(-1, 3));
  s.AxisSign = pick(0, 1);
  for (double* d : {&s.RulDensX, &s.RulDensY, &s.GridDensX, &s.GridDensY, &s.PinSubDensX, &s.PinSubDensY})
    *d = pick(0, 4) == 0 ? 0.0 : real(0, 50);
  s.RulerMode = static_cast<int8_t>(pick(-1, 1));
  s.DynamicGrid = pick(0, 1);
  s.UseUsrDefUnits = pick(0, 1);
  s.UnitValueX = real(1e-9, 1e9);
  s.UnitValueY = real(1e-9, 1e9);
  s.UnitSignX = text(5);
  s.UnitSignY = text(5);
  s.UnitNameX = text(16);
  s.UnitNameY = text(16);
  s.DrwUSingRul = pick(0, 1);
  s.DrawResX = static_cast<uint16_t>(pick(100, 2000));
  s.DrawResY = static_cast<uint16_t>(pick(100, 2000));
  s.MainWidth = static_cast<uint16_t>(pick(100, 3000));
  s.MainHeight = static_cast<uint16_t>(pick(100, 3000));
  s.Maximized = pick(0, 1);
  for (float* f : {&s.StatsFontScale, &s.RulFontScale, &s.AxisFontScale})
    *f = static_cast<float>(pick(0, 38) * 0.1 + 0.2);
  return s;
}

// Forty random settings are each filled into the dialog and read back. Every field must come back
// unchanged, and no box may appear, because each value lies within what the controls can show.
TEST_F(SettingsDialogTest, FillThenReadKeepsEveryFieldOfRandomValidSettings) {
  // With no picture, distortion-free settings cannot move xmin or another bound while the controls
  // are read.
  Main.PictureWidth = 0;  // no free bound to recompute
  Main.PictureHeight = 0;
  // A fixed seed makes the forty cases the same on every run, so a failing case number can be
  // replayed.
  std::mt19937 rng(20261213);
  for (int i = 0; i < 40; ++i) {
    tGlobalSet s = RandomValidSettings(rng);
    Main.Current = s;
    Open();
    Window->ReadControls();
    const tGlobalSet& got = Window->WorkingCopy();
    // Comparing the settings-file lines first reports a mismatch line by line. The full equality
    // after it also covers anything the file lines leave out.
    ASSERT_EQ(tVtrSettings::SettingsFileLines(got), tVtrSettings::SettingsFileLines(s)) << "case " << i;
    ASSERT_TRUE(got == s) << "case " << i;
    // The message is only streamed on failure, so front() is only called when the list holds at
    // least one box.
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  }
}

TEST_F(SettingsDialogTest, OkWithoutChangesMovesBlurToTheBarsValueAndAppliesOnce) {
  Open();
  // A second click waiting in the event queue is met while "Ok" processes
  // pending events; it must not apply again.
  QPushButton* ok = C<QPushButton>("SB_Ok");
  QPointF at = QRectF(ok->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(ok, new QMouseEvent(type, at, ok->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
  ok->click();
  // Apart from the blur, the expected result is the default set. The default blur 0.1078 sits
  // between two bar positions, and Ok snaps it to the value of position 37.
  tGlobalSet want;
  want.unsharpnes = TFEinstellungen::BlurOfPosition(37);
  // Position 37 gives about 0.11205, not the 0.1078 the dialog started with.
  EXPECT_NEAR(Main.Current.unsharpnes, 0.11205, 5e-6);
  EXPECT_EQ(Main.Current, want);
  // Exactly one history entry and one redraw show that the queued second click did not apply
  // again. The entry holds the settings that were current before Ok.
  EXPECT_EQ(Main.SettingsObj.HistoryCount(true), 1);
  EXPECT_EQ(Main.SettingsObj.MainHistory.back(), tGlobalSet());
  EXPECT_EQ(Main.Draws, 1);
  EXPECT_FALSE(Window->isVisible());
  // After closing, no preview painter may remain alive.
  EXPECT_EQ(Paint.Alive, 0);
}

// While the list is the source, Ok records history in the list's history only, not in the main
// one.
TEST_F(SettingsDialogTest, OkPushesOntoTheListHistoryWhileTheListIsTheSource) {
  Main.ListSelected = true;
  Open();
  Click("SB_Ok");
  EXPECT_EQ(Main.SettingsObj.HistoryCount(false), 1);
  EXPECT_EQ(Main.SettingsObj.HistoryCount(true), 0);
}

// Position 0 means dynamic blur and gives 0. PositionOfBlur clamps to the range 1 to 60: -1 gives
// 1, and 1e9 gives 60.
TEST_F(SettingsDialogTest, BlurScaleEnds) {
  EXPECT_NEAR(TFEinstellungen::BlurOfPosition(1), 0.0000997, 1e-7);
  EXPECT_NEAR(TFEinstellungen::BlurOfPosition(60), 9.967, 1e-3);
  EXPECT_EQ(TFEinstellungen::BlurOfPosition(0), 0.0);
  // 0.1078 lies nearest to bar position 37, the same position the opened dialog shows.
  EXPECT_EQ(TFEinstellungen::PositionOfBlur(0.1078), 37);
  EXPECT_EQ(TFEinstellungen::PositionOfBlur(-1), 1);
  EXPECT_EQ(TFEinstellungen::PositionOfBlur(1e9), 60);
}

// The label shows the blur with a decimal comma and a unit. A blur of 0 reads "dynamisch" and puts
// the bar at position 1.
TEST_F(SettingsDialogTest, BlurLabelShowsValueOrDynamic) {
  Open();
  EXPECT_EQ(C<QLabel>("LB_unsharpnes")->text(), "0,1078 Pixel/Schritt");
  EXPECT_EQ(C<QSlider>("TB_unsharpnes")->value(), 37);
  Window.reset();
  Main.Current.unsharpnes = 0;
  Open();
  EXPECT_EQ(C<QLabel>("LB_unsharpnes")->text(), "dynamisch");
  EXPECT_EQ(C<QSlider>("TB_unsharpnes")->value(), 1);
}

// Each case starts from the range x -9..5 and y -5..5. Equal minimum and maximum count as refused,
// like a minimum above its maximum. "1.5" counts as no number. After a refusal all four bounds
// stay as they were.
TEST_F(SettingsDialogTest, RefusedRangeKeepsTheOldRange) {
  const tRefusalCase cases[] = {
      {"E_xMin", "5",
       "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende Maximalwert"},
      {"E_yMax", "-5",
       "Es wird nichts geändert, da mindestens ein Minimalwert größer ist als der entsprechende Maximalwert"},
      {"E_xMax", "abc",
       "In die Felder zur Bestimmung des Sichtbereichs sind ausschließlich reele Zahlen einzutragen!"},
      {"E_yMin", "1.5",
       "In die Felder zur Bestimmung des Sichtbereichs sind ausschließlich reele Zahlen einzutragen!"},
  };
  for (const auto& c : cases) {
    Main.Current = tGlobalSet();
    Main.Current.xmax = 5;
    Open();
    // Clearing the records first lets the count see only the box raised by this one edit.
    Dlg.Records.clear();
    TypeAndLeave(c.Field, QString::fromUtf8(c.Text));
    EXPECT_EQ(CountBoxes("*Eingabefehler*", c.Message), 1) << c.Field << " = " << c.Text;
    const tGlobalSet& w = Window->WorkingCopy();
    EXPECT_EQ(w.xmin, -9);
    EXPECT_EQ(w.xmax, 5);
    EXPECT_EQ(w.ymin, -5);
    EXPECT_EQ(w.ymax, 5);
    Window.reset();
  }
}

// All six densities start at 1.0. One bad value refuses the whole read.
TEST_F(SettingsDialogTest, RefusedDensityKeepsAllSix) {
  const tRefusalCase cases[] = {
      {"E_RulDensX", "-1", "Gitternetz-Dichte und die Teilstrich-Subdichte müssen größer oder gleich 0 sein!"},
      {"E_RulDensY", "-1", "Gitternetz-Dichte und die Teilstrich-Subdichte müssen größer oder gleich 0 sein!"},
      {"E_PinDens_x", "zwei",
       "In die Felder zur Bestimmung der Koordinatensystemeinteilung sind ausschließlich positive reele Zahlen "
       "einzutragen!"},
  };
  for (const auto& c : cases) {
    Main.Current = tGlobalSet();
    // Dynamic grid is switched off so that the grid and ruler density edits are enabled and their
    // values are read.
    Main.Current.DynamicGrid = false;
    Open();
    Dlg.Records.clear();
    // Another density typed in the same read must not be taken either.
    C<QLineEdit>("E_GridDens_x")->setText("3");
    TypeAndLeave(c.Field, QString::fromUtf8(c.Text));
    EXPECT_EQ(CountBoxes("*Eingabefehler*", c.Message), 1) << c.Field << " = " << c.Text;
    const tGlobalSet& w = Window->WorkingCopy();
    for (double d : {w.GridDensX, w.GridDensY, w.RulDensX, w.RulDensY, w.PinSubDensX, w.PinSubDensY})
      EXPECT_EQ(d, 1.0) << c.Field;
    Window.reset();
  }
}

// With the default dynamic grid on, the four grid and ruler density edits are disabled, but the
// pin subdensity edit stays enabled. Clicking the box enables them and clears DynamicGrid in the
// working copy.
TEST_F(SettingsDialogTest, DynamicGridDisablesTheFourDensityEdits) {
  Open();
  for (const char* e : {"E_GridDens_x", "E_GridDens_y", "E_RulDensX", "E_RulDensY"})
    EXPECT_FALSE(C<QLineEdit>(e)->isEnabled()) << e;
  EXPECT_TRUE(C<QLineEdit>("E_PinDens_x")->isEnabled());
  // By default the unit name edit and the unit-sign ruler box are disabled.
  EXPECT_FALSE(C<QLineEdit>("E_UnitNameX")->isEnabled());
  EXPECT_FALSE(C<QCheckBox>("CB_DrwUSignRul")->isEnabled());
  C<QCheckBox>("CB_dynamicGrid")->click();
  EXPECT_TRUE(C<QLineEdit>("E_GridDens_x")->isEnabled());
  EXPECT_FALSE(Window->WorkingCopy().DynamicGrid);
}

// Mode 0 recomputes xmin from the main picture's 852 x 380 pixels, not from DrawRes. With y
// spanning 10, xmin = 9 - 852 / 38 = 9 - 22.42 = -13.42.
TEST_F(SettingsDialogTest, DistortionFreeRecomputesWithTheMainPictureSize) {
  Main.Current.DistortionFree = 0;
  Main.Current.DrawResX = 100;  // as a loaded file might say; the picture is 852 x 380
  Main.Current.DrawResY = 100;
  Open();
  TypeAndLeave("E_xMax", "9");
  EXPECT_NEAR(Window->WorkingCopy().xmin, 9 - 852 / (380 / 10.0), 1e-12);
  EXPECT_NEAR(Window->WorkingCopy().xmin, -13.42, 0.01);
  EXPECT_EQ(Window->WorkingCopy().DrawResX, 100);
}

// Without a picture width, distortion-free mode leaves xmin at its default of -9.
TEST_F(SettingsDialogTest, DistortionFreeDoesNothingWithoutAPicture) {
  Main.PictureWidth = 0;
  Main.Current.DistortionFree = 0;
  Open();
  TypeAndLeave("E_xMax", "9");
  EXPECT_EQ(Window->WorkingCopy().xmin, -9);
}

// By default distortion-free is off (-1). Ticking it with no bound chosen selects the xmin button
// and stores mode 0.
TEST_F(SettingsDialogTest, TickingDistortionFreeWithoutABoundPreselectsXMin) {
  Open();
  ASSERT_EQ(Window->WorkingCopy().DistortionFree, -1);
  C<QCheckBox>("CB_distrFree")->click();
  EXPECT_TRUE(C<QCheckBox>("CB_distrFree")->isChecked());
  EXPECT_TRUE(C<QRadioButton>("RG_DistrFree_0")->isChecked());
  EXPECT_EQ(Window->WorkingCopy().DistortionFree, 0);
}

// One leave case: the method, the levels set before leaving, the spin box that is left, and the
// levels expected afterwards.
struct tAaCase {
  int Mode, Hor, Ver;
  const char* Leave;
  int WantHor, WantVer;
};

// The product of the two levels may not exceed 255 for method 1 and 64 otherwise. The level left
// is kept and the other is cut to the cap divided by it, e.g. 64 / 10 = 6 and 255 / 20 = 12. In
// the last case the vertical level of 200 is itself above 64 and is cut to 64.
TEST_F(SettingsDialogTest, LeavingALevelKeepsItAndReducesTheOther) {
  const tAaCase cases[] = {
      {2, 10, 10, "SE_AA_hor", 10, 6},
      {2, 10, 10, "SE_AA_ver", 6, 10},
      {1, 20, 20, "SE_AA_hor", 20, 12},
      {4, 1, 200, "SE_AA_ver", 1, 64},
  };
  Open();
  for (const auto& c : cases) {
    QSpinBox* left = C<QSpinBox>(c.Leave);
    // Focus goes into the field first, so that moving focus away afterwards counts as leaving it.
    FocusTo(left);
    {
      // The signals are blocked so that setting the method and levels starts no reduction before
      // the field is left.
      const QSignalBlocker b1(C<QSlider>("TB_AA_Mode")), b2(C<QSpinBox>("SE_AA_hor")), b3(C<QSpinBox>("SE_AA_ver"));
      C<QSlider>("TB_AA_Mode")->setValue(c.Mode);
      C<QSpinBox>("SE_AA_hor")->setValue(c.Hor);
      C<QSpinBox>("SE_AA_ver")->setValue(c.Ver);
    }
    // Moving focus to the preview function box leaves the field, and only then are the levels
    // reduced.
    FocusTo(C<QComboBox>("CB_PrevCurv"));
    EXPECT_EQ(Levels(), std::make_pair(c.WantHor, c.WantVer)) << c.Mode << " " << c.Hor << "x" << c.Ver << " " << c.Leave;
    EXPECT_EQ(Window->WorkingCopy().AA_Level_hor, c.WantHor);
    EXPECT_EQ(Window->WorkingCopy().AA_Level_ver, c.WantVer);
  }
}

// Method 1 starts at 20 x 12 = 240. While the bar is dragged to method 3, the levels change to 10
// x 6 = 60, within its cap of 64. The working copy is checked once the bar is released.
TEST_F(SettingsDialogTest, MethodOneTwentyByTwentyThenMethodThree) {
  Main.Current.AA_Mode = 1;
  Main.Current.AA_Level_hor = 20;
  Main.Current.AA_Level_ver = 12;
  Open();
  EXPECT_EQ(C<QLabel>("LB_AAMode")->text(), "ungepuffertes Tetragon (max. 255xAA)");
  EXPECT_EQ(C<QLabel>("LB_AA")->text(), "240x AA");
  QSlider* bar = C<QSlider>("TB_AA_Mode");
  bar->setSliderDown(true);
  bar->setValue(3);
  EXPECT_EQ(Levels(), std::make_pair(10, 6));
  EXPECT_EQ(C<QLabel>("LB_AAMode")->text(), "gepufferter Kreis (max. 64xAA)");
  bar->setSliderDown(false);
  EXPECT_EQ(Window->WorkingCopy().AA_Mode, 3);
  EXPECT_EQ(Window->WorkingCopy().AA_Level_hor, 10);
  EXPECT_EQ(Window->WorkingCopy().AA_Level_ver, 6);
}

// The arrow key moves the method from 1 to 2. The horizontal level of 200 is then cut to that
// method's cap of 64.
TEST_F(SettingsDialogTest, KeyboardMethodChangeUsesTheMethodTheBarShows) {
  Main.Current.AA_Mode = 1;
  Main.Current.AA_Level_hor = 200;
  Main.Current.AA_Level_ver = 1;
  Open();
  QSlider* bar = C<QSlider>("TB_AA_Mode");
  FocusTo(bar);
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_EQ(Window->WorkingCopy().AA_Mode, 2);
  EXPECT_EQ(Levels(), std::make_pair(64, 1));
  EXPECT_EQ(Window->WorkingCopy().AA_Level_hor, 64);
}

// Basis settings reset every field to its default except the drawing resolution, main window size
// and maximized flag. The working copy changes, while Main.Current keeps its curve width.
TEST_F(SettingsDialogTest, BasisKeepsTheSizingFields) {
  tGlobalSet& cur = Main.Current;
  cur.DrawResX = 1000;
  cur.DrawResY = 500;
  cur.MainWidth = 1200;
  cur.MainHeight = 700;
  cur.Maximized = true;
  cur.CurvWidth = 3;
  cur.bgrdCol = 0x123456;
  Open();
  Click("SB_BaseSettings");
  tGlobalSet want;
  want.DrawResX = 1000;
  want.DrawResY = 500;
  want.MainWidth = 1200;
  want.MainHeight = 700;
  want.Maximized = true;
  EXPECT_EQ(Window->WorkingCopy(), want);
  EXPECT_EQ(Main.Current.CurvWidth, 3);  // only "Ok" applies
}

// Runs a test body inside the temporary folder as working directory.
class tWorkingDirScope {
 public:
  // The current directory is remembered before switching, so the destructor can restore it even
  // when an assertion leaves the test early.
  explicit tWorkingDirScope(const QString& dir) : Previous(QDir::currentPath()) { QDir::setCurrent(dir); }
  ~tWorkingDirScope() { QDir::setCurrent(Previous); }

 private:
  QString Previous;
};

// With no start file in the temporary folder, start settings give the plain defaults. Unlike basis
// settings, this also resets the sizing fields, to 852 x 380 and 900 x 520, and it raises no box.
TEST_F(SettingsDialogTest, StartSettingsWithoutFileGivesTheBasisDefaults) {
  tWorkingDirScope cd(Temp.path());
  Main.Current.DrawResX = 1000;
  Main.Current.MainWidth = 1100;
  Main.Current.CurvWidth = 3;
  Open();
  Click("SB_StartSettings");
  const tGlobalSet& w = Window->WorkingCopy();
  EXPECT_EQ(w, tGlobalSet());
  EXPECT_EQ(w.DrawResX, 852);
  EXPECT_EQ(w.DrawResY, 380);
  EXPECT_EQ(w.MainWidth, 900);
  EXPECT_EQ(w.MainHeight, 520);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SettingsDialogTest, StartSettingsReadsTheStartFile) {
  tWorkingDirScope cd(Temp.path());
  // The start file has a single line that sets only ThreadCount. Every other field stays at its
  // default.
  ASSERT_TRUE(WriteTextLinesAtomic("defaults.ini", {"1000 #ThreadCount| 8"}));
  Open();
  Click("SB_StartSettings");
  tGlobalSet want;
  want.ThreadCount = 8;
  EXPECT_EQ(Window->WorkingCopy(), want);
}

// A file that does not exist leaves the working copy as it was and raises exactly one error box.
// The file dialog was offered the settings filter and the .ini extension.
TEST_F(SettingsDialogTest, LoadSetFailingLeavesTheWorkingCopy) {
  Main.Current.CurvWidth = 3;
  Open();
  Dlg.AnswerText(TempPath("fehlt.ini"));
  Click("SB_LoadSet");
  EXPECT_EQ(Window->WorkingCopy().CurvWidth, 3);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].substr(0, 10), "!Fehler!|D");
  EXPECT_EQ(Dlg.Records[0].Filter, "Einstellungsdatei (*.ini)|*.ini");
  EXPECT_EQ(Dlg.Records[0].DefaultExt, ".ini");
}

// Saving asks before overwriting and writes the working copy without applying it. After a basis
// reset, loading the same file brings the saved values back.
TEST_F(SettingsDialogTest, SaveSetWritesTheWorkingCopyAndLoadSetReadsItBack) {
  Main.Current.CurvWidth = 4.5;
  Main.Current.ThreadCount = 9;
  Open();
  std::string file = TempPath("set.ini");
  Dlg.AnswerText(file);
  Click("SB_SaveSet");
  EXPECT_TRUE(Dlg.Records.back().AskOverwrite);
  tGlobalSet reread;
  ASSERT_TRUE(Main.SettingsObj.LoadFromFile(reread, file));
  EXPECT_EQ(reread, Window->WorkingCopy());
  EXPECT_EQ(Main.Current.ThreadCount, 9);  // saving applies nothing

  Click("SB_BaseSettings");
  Dlg.AnswerText(file);
  Click("SB_LoadSet");
  EXPECT_EQ(Window->WorkingCopy().ThreadCount, 9);
  EXPECT_EQ(Window->WorkingCopy().CurvWidth, 4.5);
}

// Discard sets the working copy back to Main.Current after both a basis reset and a later click.
TEST_F(SettingsDialogTest, DiscardReturnsToTheCurrentSettings) {
  Open();
  Click("SB_BaseSettings");
  C<QCheckBox>("CB_AxisCross")->click();
  EXPECT_FALSE(Window->WorkingCopy().AxisSign);
  Click("SB_Discard");
  EXPECT_EQ(Window->WorkingCopy(), Main.Current);
}

// Unit names are cut to 16 characters, so the 20 typed letters keep "abcdefghijklmnop". Unit signs
// allow 5 characters, which "Meter" fits.
TEST_F(SettingsDialogTest, UnitTextsAreCutAndUnitValuesChecked) {
  Main.Current.UseUsrDefUnits = true;
  Open();
  TypeAndLeave("E_UnitNameX", "abcdefghijklmnopqrst");
  TypeAndLeave("E_UnitSignY", "Meter");
  EXPECT_EQ(Window->WorkingCopy().UnitNameX, "abcdefghijklmnop");
  EXPECT_EQ(Window->WorkingCopy().UnitSignY, "Meter");
  TypeAndLeave("E_UnitValueX", "0");
  EXPECT_EQ(CountBoxes("*Eingabefehler*", "Wertigkeiten müssen größer als 0 sein!"), 1);
  // A unit value of 0 is refused, and the value stays at 1.
  EXPECT_EQ(Window->WorkingCopy().UnitValueX, 1);
  // A value that is no number keeps the names too.
  C<QLineEdit>("E_UnitNameY")->setText("Zeit");
  // The name typed without leaving is read together with this value. Because the value is refused,
  // the name stays empty as well.
  TypeAndLeave("E_UnitValueY", "x");
  EXPECT_EQ(CountBoxes("*Eingabefehler*", "Die Wertigkeiten müssen reele Zahlen >0 sein!"), 1);
  EXPECT_EQ(Window->WorkingCopy().UnitNameY, "");
}

// With rulers off, the three ruler previews are hidden and no ruler is painted. Choosing the third
// ruler button stores mode 1, shows and paints the rulers, and marks the ruler colour group
// active.
TEST_F(SettingsDialogTest, RulersHiddenWithRulerModeOff) {
  Main.Current.RulerMode = -1;
  Open();
  for (const char* img : {"Img_RulVer_prev", "Img_RulHor_prev", "Img_Ico_prev"})
    EXPECT_FALSE(C<QLabel>(img)->isVisible()) << img;
  EXPECT_EQ(Paint.Rulers, 0);
  EXPECT_EQ(C<QGroupBox>("GB_RulCol")->title(), "eigene Linealfarbe - inaktiv");
  C<QRadioButton>("RG_rul_2")->click();
  EXPECT_EQ(Window->WorkingCopy().RulerMode, 1);
  for (const char* img : {"Img_RulVer_prev", "Img_RulHor_prev", "Img_Ico_prev"})
    EXPECT_TRUE(C<QLabel>(img)->isVisible()) << img;
  EXPECT_GE(Paint.Rulers, 1);
  EXPECT_EQ(C<QGroupBox>("GB_RulCol")->title(), "eigene Linealfarbe - aktiv");
}

// The preview is 180 wide and 852 / 380 = 2.242 gives a height of 80. The horizontal ruler sits 1
// pixel below it at y 157, and the vertical ruler 1 pixel to the left at x 547. The preview is
// painted at 180 x 80 with a resolution of 180.
TEST_F(SettingsDialogTest, PreviewLaidOutAtTheMainPictureAspect) {
  Open();  // 852 x 380: 180 x round(180 / 2.242) = 180 x 80
  EXPECT_EQ(C<QLabel>("Img_Preview")->geometry(), QRect(560, 76, 180, 80));
  EXPECT_EQ(C<QLabel>("Img_RulHor_prev")->geometry(), QRect(560, 157, 180, 12));
  EXPECT_EQ(C<QLabel>("Img_RulVer_prev")->geometry(), QRect(547, 76, 12, 80));
  EXPECT_EQ(C<QLabel>("Img_Ico_prev")->geometry(), QRect(547, 157, 12, 12));
  EXPECT_EQ(Paint.Size, QSize(180, 80));
  EXPECT_EQ(Paint.Settings.DrawResX, 180);
  EXPECT_EQ(Paint.Term, "sin(x)");
}

// Codes outside their controls' ranges fall back when filling: DistortionFree, BgrdGrad, RulerMode
// and TermOut become -1. AA_Mode 9 becomes 4 and ThreadCount 0 becomes 1. The painter sees the
// clamped values too.
TEST_F(SettingsDialogTest, ValuesNoControlCanShowAreClampedBeforeFillingAndDrawing) {
  tGlobalSet& cur = Main.Current;
  cur.DistortionFree = 100;
  cur.BgrdGrad = 5;
  cur.RulerMode = 7;
  cur.TermOut = 9;
  cur.AA_Mode = 9;
  cur.ThreadCount = 0;
  cur.AA_Level_hor = 0;
  Open();
  const tGlobalSet& w = Window->WorkingCopy();
  EXPECT_EQ(w.DistortionFree, -1);
  EXPECT_EQ(w.BgrdGrad, -1);
  EXPECT_EQ(w.RulerMode, -1);
  EXPECT_EQ(w.TermOut, -1);
  EXPECT_EQ(w.AA_Mode, 4);
  EXPECT_EQ(w.ThreadCount, 1);
  EXPECT_GE(w.AA_Level_hor, 1);
  EXPECT_EQ(Paint.Settings.ThreadCount, 1);
  EXPECT_FALSE(C<QCheckBox>("CB_distrFree")->isChecked());
}

// Rejecting after a basis reset applies nothing, draws nothing and frees the preview painter.
TEST_F(SettingsDialogTest, ClosingWithoutOkChangesNothingAndFreesThePreview) {
  tGlobalSet before = Main.Current;
  Open();
  Click("SB_BaseSettings");
  Window->reject();
  EXPECT_EQ(Main.Current, before);
  EXPECT_EQ(Paint.Alive, 0);
  EXPECT_EQ(Main.Draws, 0);
}

// Without Open the dialog is not yet filled, so reading ignores the changed box and the working
// copy stays equal to Main.Current.
TEST_F(SettingsDialogTest, NothingIsReadBeforeTheFirstFill) {
  Window = std::make_unique<TFEinstellungen>(Main);
  EXPECT_FALSE(Window->Filled());
  C<QCheckBox>("CB_AxisCross")->setChecked(false);
  Window->ReadControls();
  EXPECT_EQ(Window->WorkingCopy(), Main.Current);
}

// Return in the preview function box draws the typed term and adds it to the list, which then
// holds three entries.
TEST_F(SettingsDialogTest, PreviewFunctionTypedIsDrawn) {
  Open();
  QComboBox* f = C<QComboBox>("CB_PrevCurv");
  FocusTo(f);
  f->setEditText("x^3");
  QTest::keyClick(f, Qt::Key_Return);
  EXPECT_EQ(Paint.Term, "x^3");
  EXPECT_EQ(f->count(), 3);
}

// Ticking the box with index 1 stores TermOut 1. Adding the box with index 0 stores 2. The box
// with index 2 sets statistics instead of TermOut.
TEST_F(SettingsDialogTest, CheckGroupCodesTermOut) {
  Open();
  C<QCheckBox>("CG_TermOut_1")->click();
  EXPECT_EQ(Window->WorkingCopy().TermOut, 1);
  C<QCheckBox>("CG_TermOut_0")->click();
  EXPECT_EQ(Window->WorkingCopy().TermOut, 2);
  C<QCheckBox>("CG_TermOut_2")->click();
  EXPECT_TRUE(Window->WorkingCopy().statistics);
}

// The colour dialog is offered the current grid colour, 0xC0C0C0 by default. The chosen colour
// goes into the working copy and the preview painter.
TEST_F(SettingsDialogTest, ColourShapeTakesTheChosenColour) {
  Open();
  Dlg.AnswerColour(0x00FF00);
  QTest::mouseClick(C<tColourShape>("S_GridCol"), Qt::LeftButton);
  EXPECT_EQ(Window->WorkingCopy().GridCol, 0x00FF00);
  EXPECT_EQ(Dlg.Records.back().Colour, 0xC0C0C0);
  EXPECT_EQ(Paint.Settings.GridCol, 0x00FF00);
}

}  // namespace

namespace {

// Without the fixture, a dialog shown over a fake main window must paint more than 20 clearly blue
// pixels into its 180 x 80 preview, paint a 180 x 12 ruler, and raise no dialog.
TEST(SettingsDialogDrawing, PreviewAndRulersDrawnByTheDrawingClass) {
  tFakeMain main;
  tScriptedDialog dlg;
  tUserDialogScope scope(dlg);
  TFEinstellungen dialog(main);
  ShowActive(dialog);
  QImage picture = Child<QLabel>(dialog, "Img_Preview")->pixmap().toImage();
  ASSERT_EQ(picture.size(), QSize(180, 80));
  int blue = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      QColor c = picture.pixelColor(x, y);
      // A pixel counts when its blue is above 200 and its red and green are both below 100.
      blue += c.blue() > 200 && c.red() < 100 && c.green() < 100;
    }
  EXPECT_GT(blue, 20);
  QImage ruler = Child<QLabel>(dialog, "Img_RulHor_prev")->pixmap().toImage();
  EXPECT_EQ(ruler.size(), QSize(180, 12));
  EXPECT_TRUE(dlg.Records.empty());
}

}  // namespace
