// Command line of the program: --help, --version and --console.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <QApplication>

#include "console/UKonsole.h"
#include "dialogs/QtUserDialog.h"
#include "graph/UMain.h"

namespace {

const char* const HelpText =
    "Veltrana - mathematics workbench\n"
    "\n"
    "usage: veltrana [option]\n"
    "  (none)      open the main window\n"
    "  --console   answer console lines read from standard input, one answer\n"
    "              line per input line\n"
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
  std::fprintf(stderr, "veltrana: unknown option %s\n\n%s", opt.c_str(), HelpText);
  return 2;
}
