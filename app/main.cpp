// Command line of the program: --help, --version, --console and the picture
// export (--plot, --list).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "console/UKonsole.h"
#include "dialogs/QtUserDialog.h"
#include "graph/UMain.h"
#include "graph/plot_pipeline.h"
#include "platform/random.h"

namespace {

const char* const HelpText =
    "Veltrana - mathematics workbench\n"
    "\n"
    "usage: veltrana [option]\n"
    "  (none)      open the main window\n"
    "  --console   answer console lines read from standard input, one answer\n"
    "              line per input line\n"
    "  --plot ITEM --out FILE [--size WxH] [--settings FILE.ini] [--quality N]\n"
    "              draw ITEM (a term, drwint(...) or pointcloud(...)) into a\n"
    "              picture; FILE ends in .bmp, .jpg, .jpeg or .png; the size\n"
    "              and view come from the settings file (default: defaults.ini\n"
    "              in the working directory, else built-in settings);\n"
    "              --quality 1..100 for JPEG (default 95)\n"
    "  --list FILE.vfl --out FILE [--size WxH] [--settings FILE.ini] [--quality N]\n"
    "              draw a function list the same way (settings default to the\n"
    "              list's .vflset file when it exists, then as above)\n"
    "  --help      show this text\n"
    "  --version   show the version\n";

// The line as the console page hands it over: cut before the first "@" and
// lower-cased (ASCII letters only, other bytes unchanged).
std::string PrepareConsoleLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto at = line.find('@');
  if (at != std::string::npos) line.erase(at);
  for (char& c : line)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return line;
}

int RunConsole() {
  bool interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  // One console for the whole run: the decimal mode carries over.
  tKonsole konsole;
  std::string line;
  for (;;) {
    if (interactive) {
      std::fputs("> ", stdout);
      std::fflush(stdout);
    }
    if (!std::getline(std::cin, line)) break;
    std::string answer = konsole.Execute(PrepareConsoleLine(line));
    // one answer line per input line, whatever the answer contains
    for (char& c : answer)
      if (c == '\n' || c == '\r') c = ' ';
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  return 0;
}

// The main window; messages go through real message boxes.
int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  tQtUserDialog dialog;
  tUserDialogScope scope(dialog);
  int rc = 0;
  {
    TFMain window;
    window.show();
    rc = app.exec();
  }
  // A console line the user abandoned may still be computing; it holds only
  // its own objects, so the process may end without it.
  if (!WaitForBackgroundWork(2000)) {
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  RandomReseed();  // once per run, for "zufallszahl(" and the random witnesses
  std::string opt = argc > 1 ? argv[1] : "";
  if (opt == "--help" || opt == "-h") {
    std::fputs(HelpText, stdout);
    return 0;
  }
  if (opt == "--version") {
    std::printf("veltrana %s\n", VTR_VERSION);
    return 0;
  }
  if (opt == "--console") return RunConsole();
  if (opt.empty()) return RunWindow(argc, argv);
  if (opt == "--plot" || opt == "--list") return RunExportCommand(std::vector<std::string>(argv + 1, argv + argc));
  std::fprintf(stderr, "veltrana: unknown option %s\n\n%s", opt.c_str(), HelpText);
  return 2;
}
