// Navigation as the user feels it: a wheel step, an arrow-key pan and an undo
// of the default 852 x 380 view with 4 x 4 anti-aliasing, each from the event
// to the picture shown (console preparation, layout, drawing on the worker,
// rulers). Target: 50 ms each on a 2-core machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "graph/UMain.h"
#include "platform/userdialog.h"

namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "mainwin_bench";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
  }
}

// The window with the default settings and a picture of the default size.
struct tBenchWindow {
  tScriptedDialog dialog;
  tUserDialogScope scope{dialog};
  TFMain window;

  tBenchWindow() {
    window.show();
    window.setMinimumSize(0, 0);
    const int wantX = 852, wantY = 380;
    for (int i = 0; i < 4; ++i) {
      window.LayoutMainPage();
      const int dx = wantX - window.CurrentSettings().DrawResX, dy = wantY - window.CurrentSettings().DrawResY;
      if (dx == 0 && dy == 0) break;
      window.resize(window.width() + dx, window.height() + dy);
      QCoreApplication::processEvents();
    }
    window.DrawGraph();
  }
};

std::unique_ptr<tBenchWindow> OpenWindow(benchmark::State& state) {
  EnsureApplication();
  auto w = std::make_unique<tBenchWindow>();
  const tGlobalSet& s = w->window.CurrentSettings();
  state.counters["width"] = s.DrawResX;
  state.counters["height"] = s.DrawResY;
  state.counters["aa"] = s.AA_Level_hor * s.AA_Level_ver;
  return w;
}

void BM_WheelStep(benchmark::State& state) {
  auto w = OpenWindow(state);
  const QPointF at(300, 150);
  bool in = true;
  for (auto _ : state) {
    w->window.ZoomAt(at, in ? 1.25 : 0.8);
    in = !in;
  }
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArrowPan(benchmark::State& state) {
  auto w = OpenWindow(state);
  bool right = true;
  for (auto _ : state) {
    w->window.Pan(right ? 0.1 : -0.1, 0);
    right = !right;
  }
}
BENCHMARK(BM_ArrowPan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Undo(benchmark::State& state) {
  auto w = OpenWindow(state);
  for (auto _ : state) {
    state.PauseTiming();
    w->window.SettingsObject().PushHistory(true, w->window.CurrentSettings());
    state.ResumeTiming();
    w->window.Undo();
  }
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
