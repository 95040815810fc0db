// The headless export from the command line:
//   veltrana --plot ITEM --out FILE [--size WxH] [--settings FILE.ini] [--quality N]
//   veltrana --list FILE.vfl --out FILE [--size WxH] [--settings FILE.ini] [--quality N]
// Errors go to standard error with a non-zero exit code, and the output file
// is only ever replaced by a complete picture.
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <memory>

#include "graph/plot_pipeline.h"
#include "platform/numtext.h"
#include "platform/textfile.h"

namespace {

struct tExportArgs {
  std::string Plot, List, Out, Size, SettingsFile, Quality;
  bool HasPlot = false, HasList = false, HasSize = false, HasSettings = false, HasQuality = false;
};

// Qt's own notes (for example about a missing runtime directory) would mix
// into the command's standard error, which scripts read as our messages; only
// Qt's critical and fatal messages are passed on.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

struct tQuietQt {
  QtMessageHandler Previous = qInstallMessageHandler(QuietQtMessages);
  ~tQuietQt() { qInstallMessageHandler(Previous); }
};

int Fail(const std::string& text, int code = 1) {
  std::fprintf(stderr, "veltrana: %s\n", text.c_str());
  return code;
}

// False with a message for an unknown option, a missing value or an option
// given twice.
bool ParseArgs(const std::vector<std::string>& args, tExportArgs& a, std::string& error) {
  struct tOpt {
    const char* Name;
    std::string* Value;
    bool* Seen;
  };
  const tOpt opts[] = {{"--plot", &a.Plot, &a.HasPlot},          {"--list", &a.List, &a.HasList},
                       {"--out", &a.Out, nullptr},               {"--size", &a.Size, &a.HasSize},
                       {"--settings", &a.SettingsFile, &a.HasSettings}, {"--quality", &a.Quality, &a.HasQuality}};
  bool outSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const tOpt* found = nullptr;
    for (const tOpt& o : opts)
      if (args[i] == o.Name) found = &o;
    if (!found) {
      error = "unknown option " + args[i];
      return false;
    }
    if (i + 1 >= args.size()) {
      error = std::string("missing value after ") + found->Name;
      return false;
    }
    bool& seen = found->Seen ? *found->Seen : outSeen;
    if (seen) {
      error = std::string(found->Name) + " given twice";
      return false;
    }
    seen = true;
    *found->Value = args[++i];
  }
  if (a.HasPlot == a.HasList) {
    error = "give either --plot ITEM or --list FILE";
    return false;
  }
  if (!outSeen || a.Out.empty()) {
    error = "missing --out FILE";
    return false;
  }
  return true;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args) {
  tExportArgs a;
  std::string error;
  if (!ParseArgs(args, a, error)) return Fail(error + " (see veltrana --help)", 2);

  tPictureFormat format;
  if (!PictureFormatFromFileName(a.Out, format))
    return Fail("unknown picture format of " + a.Out + " (use .bmp, .jpg, .jpeg or .png)", 2);
  int quality = 95;
  if (a.HasQuality) {
    int64_t q = 0;
    if (!TextToInt(a.Quality, q) || q < 1 || q > 100) return Fail("--quality must be a whole number from 1 to 100", 2);
    quality = static_cast<int>(q);
  }

  // Text and fonts need a GUI application; no display is used.
  const tQuietQt quiet;
  std::unique_ptr<QGuiApplication> app;
  if (!QGuiApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "veltrana";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }

  // Settings: the given file, else a list's companion file, else the start
  // settings in the working directory, else the built-in defaults.
  tVtrSettings store;
  tGlobalSet set;
  std::string settingsFile = a.SettingsFile;
  if (!a.HasSettings) {
    if (a.HasList && FileExists(tFunclistDB::CompanionName(a.List)))
      settingsFile = tFunclistDB::CompanionName(a.List);
    else if (FileExists(DefaultsFileName))
      settingsFile = DefaultsFileName;
  }
  if (!settingsFile.empty()) {
    if (!FileExists(settingsFile)) return Fail("settings file not found: " + settingsFile);
    if (!store.LoadFromFile(set, settingsFile)) return Fail("settings file could not be read: " + settingsFile);
  }

  int width = set.DrawResX, height = set.DrawResY;
  if (a.HasSize && !ParsePictureSize(a.Size, width, height)) return Fail("--size must look like 1280x1024", 2);
  if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide)
    return Fail(ExportStatusText(tExportStatus::BadSize));
  const bool viewOk = std::isfinite(set.xmax - set.xmin) && std::isfinite(set.ymax - set.ymin) &&
                      set.xmax > set.xmin && set.ymax > set.ymin;
  if (!viewOk) return Fail("the settings give an empty view (xmin < xmax and ymin < ymax needed)");
  set.DrawResX = static_cast<uint16_t>(width);
  set.DrawResY = static_cast<uint16_t>(height);
  // As the main window does after laying out its picture.
  set = store.ApplyDistortionFree(set);

  tExportJob job;
  job.Settings = set;
  job.Width = width;
  job.Height = height;
  if (a.HasPlot) {
    tKonsole konsole;
    int code = 0;
    job.Item = PreparePlotInput(konsole, a.Plot, code);
    if (job.Item.empty()) return Fail("Eingabefehler: " + tKonsole::ErrorText(code));
  } else {
    if (!FileExists(a.List)) return Fail("list file not found: " + a.List);
    tFunclistDB db;
    if (!db.OpenList(a.List)) return Fail("list file could not be read: " + a.List);
    if (db.Count() == 0) return Fail("the list has no entries: " + a.List);
    job.ListMode = true;
    db.EffectiveList(job.List, set);
  }

  const tExportStatus st = ExportPictureFile(job, format, quality, a.Out);
  if (st != tExportStatus::Ok) return Fail(std::string(ExportStatusText(st)) + ": " + a.Out);
  return 0;
}
