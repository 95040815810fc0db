// Speed of the picture export.
//
// Process/*: the whole command `veltrana --plot "3,2*cos(x^2)*sin(x)" --size
// WxH --out a.png` as a user runs it (the veltrana binary beside this
// benchmark), with the built-in settings: rulers on, 4x4 anti-aliasing.
// Gnuplot/*: the same function into a PNG of the same size by gnuplot's
// pngcairo terminal, only when gnuplot is installed.
// The in-process benchmarks split one export into its shares: start-up,
// background, curve, overlay, rulers and encoding.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph/UDrawClass.h"
#include "graph/plot_pipeline.h"

extern char** environ;

namespace {

const char* const Term = "3,2*cos(x^2)*sin(x)";

std::string Dir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

std::string TempDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/vtr_export_bench_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

// Runs a program with arguments in TempDir(), its output discarded; true on exit code 0.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, TempDir().c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Size(const benchmark::State& state) {
  return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

void Process(benchmark::State& state) {
  const std::string bin = Dir() + "/veltrana";
  for (auto _ : state)
    if (!Run({bin, "--plot", Term, "--size", Size(state), "--out", "a.png"})) {
      state.SkipWithError("veltrana --plot failed (is the veltrana target built?)");
      break;
    }
}
BENCHMARK(Process)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up and shut-down alone: the smallest picture.
void ProcessStartup(benchmark::State& state) {
  const std::string bin = Dir() + "/veltrana";
  for (auto _ : state)
    if (!Run({bin, "--plot", "1", "--size", "1x1", "--out", "s.png"})) {
      state.SkipWithError("veltrana --plot failed");
      break;
    }
}
BENCHMARK(ProcessStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

void Gnuplot(benchmark::State& state) {
  if (!Run({"sh", "-c", "command -v gnuplot"})) {
    state.SkipWithError("gnuplot is not installed");
    return;
  }
  const std::string script = "set terminal pngcairo size " + std::to_string(state.range(0)) + "," +
                             std::to_string(state.range(1)) +
                             "; set output 'g.png'; set samples " + std::to_string(state.range(0)) +
                             "; set grid; set xrange [-9:9]; set yrange [-5:5]; plot 3.2*cos(x**2)*sin(x)";
  for (auto _ : state)
    if (!Run({"gnuplot", "-e", script})) {
      state.SkipWithError("gnuplot failed");
      break;
    }
}
BENCHMARK(Gnuplot)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// --- shares of one export, in process ----------------------------------

tGlobalSet Settings(const benchmark::State& state) {
  tGlobalSet s;
  s.DrawResX = static_cast<uint16_t>(state.range(0));
  s.DrawResY = static_cast<uint16_t>(state.range(1));
  return s;
}

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "export_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

void Background(benchmark::State& state) {
  App();
  tDrawClass d;
  d.SetSingleFunction(Term, Settings(state));
  for (auto _ : state) d.DrawBackground();
}
BENCHMARK(Background)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole graph (background, curve, axis sign); the curve's share is this
// minus Background.
void GraphWithCurve(benchmark::State& state) {
  App();
  tDrawClass d;
  d.SetSingleFunction(Term, Settings(state));
  QImage img;
  for (auto _ : state) d.Draw(img);
}
BENCHMARK(GraphWithCurve)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

void GraphWithOverlay(benchmark::State& state) {
  App();
  tGlobalSet s = Settings(state);
  s.statistics = true;
  s.TermOut = 0;
  tDrawClass d;
  d.SetSingleFunction(Term, s);
  QImage img;
  for (auto _ : state) d.Draw(img);
}
BENCHMARK(GraphWithOverlay)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

void Rulers(benchmark::State& state) {
  App();
  tDrawClass d;
  d.SetSingleFunction(Term, Settings(state));
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int t = ExportRulerThickness(w, h, 1);
  QImage hor(w, t, QImage::Format_RGB888), ver(t, h, QImage::Format_RGB888), icon(t, t, QImage::Format_RGB888);
  for (auto _ : state) d.DrawRulers(hor, ver, icon);
}
BENCHMARK(Rulers)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// The finished picture of the benchmark's size (first two arguments).
QImage RenderedPicture(benchmark::State& state) {
  App();
  tExportJob job;
  job.Item = Term;
  job.Settings = Settings(state);
  job.Width = static_cast<int>(state.range(0));
  job.Height = static_cast<int>(state.range(1));
  QImage pic;
  RenderExportPicture(job, pic);
  return pic;
}

// PNG encoding of the finished picture at Qt's quality setting (third
// argument; -1 = the encoder's default level, higher = faster and larger).
void EncodePng(benchmark::State& state) {
  const QImage pic = RenderedPicture(state);
  const int quality = static_cast<int>(state.range(2));
  qint64 size = 0;
  for (auto _ : state) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    pic.save(&buf, "PNG", quality);
    size = out.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(EncodePng)
    ->ArgsProduct({{852}, {380}, {-1, 0, 50, 80, 90, 100}})
    ->ArgsProduct({{3840}, {2160}, {-1, 0, 50, 80, 90, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the export uses.
void EncodeExport(benchmark::State& state) {
  const QImage pic = RenderedPicture(state);
  for (auto _ : state) {
    QByteArray out;
    EncodePicture(pic, tPictureFormat::Png, 95, out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(EncodeExport)->Args({852, 380})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
