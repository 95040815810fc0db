// From a typed plot input to a finished picture file, without a window.
//
// The main window, the dialogs and the command line all go through here:
// PreparePlotInput turns the text of the input line into a plot item, and
// ExportPictureFile draws an item or a function list at any size (with the
// rulers composed around the graph when rulers are on) and saves it as BMP,
// JPEG or PNG. Qt Gui only (QImage, QPainter, the image encoders); works on
// the offscreen platform.
#pragma once

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <string>
#include <vector>

#include "console/UKonsole.h"
#include "graph/UDrawClass.h"
#include "settings/uFunclistDB.h"
#include "settings/u_vtr_settings.h"

/// Largest side of an exported graph in pixels: curve pixels carry 16-bit
/// positions, and larger pictures would not fit in memory anyway.
inline constexpr int MaxPictureSide = 32767;

/// The plot item for a typed input, using `konsole` for the evaluation:
/// - a plain term (or a console command) comes back as the console's answer
///   for the text as typed;
/// - a "drwint(" input comes back as "DrwInt(" + the console's answer for the
///   inner term + the rest from the constant's ";" on + ")"; a ";" inside
///   brackets never separates the constant;
/// - a "pointcloud(" input comes back unchanged.
/// When the console cannot evaluate the term (it reports an error code, or its
/// answer is empty) the result is "" and `error` holds the console's code (14
/// for an empty answer without a code); otherwise `error` is 0. Never throws.
std::string PreparePlotInput(tKonsole& konsole, const std::string& text, int& error);

/// Picture formats, numbered as the main window's export menu items.
enum class tPictureFormat : int32_t { Bmp = 0, Jpeg = 1, Png = 2 };

/// The format for a file name's extension, any case: ".bmp", ".jpg" or
/// ".jpeg", ".png". False for anything else.
bool PictureFormatFromFileName(const std::string& fileName, tPictureFormat& format);

/// A size answer such as "1280x1024" (blanks around either number allowed):
/// true with both numbers when each is a plain decimal integer; the range is
/// checked by the export itself.
bool ParsePictureSize(const std::string& text, int& width, int& height);

/// What an export draws.
struct tExportJob {
  bool ListMode = false;  // false: Item; true: List
  std::string Item;       // a plot item as PreparePlotInput returns it
  tFunclist List;         // the effective list (tFunclistDB::EffectiveList)
  tGlobalSet Settings;    // view, colours, rulers; DrawResX/Y are replaced
  int Width = 0;          // graph size without rulers, 1..MaxPictureSide
  int Height = 0;
};

enum class tExportStatus {
  Ok,
  BadSize,        // a side outside 1..MaxPictureSide (graph or whole picture)
  BadQuality,     // JPEG quality outside 1..100
  OutOfMemory,    // the picture could not be allocated
  Cancelled,      // the cancel flag turned true while drawing
  EncodeFailed,   // the encoder refused the picture
  WriteFailed,    // the file could not be written; an old file is unchanged
};

/// A one-line English description of a status, for the command line.
const char* ExportStatusText(tExportStatus status);

/// Ruler thickness of an exported picture of the given graph size:
/// round((sqrt(width * height) * 0.019041 + 7.2) * rulFontScale), at least 1.
int ExportRulerThickness(int width, int height, double rulFontScale);

/// Draws the job: the graph alone (RulerMode -1, width x height), or the graph
/// with its rulers (t thick) and the scale icon on a white picture of
/// (width + t + 3) x (height + t + 3): vertical ruler at (0, 0), graph at
/// (t + 2, 0), icon at (0, height + 2), horizontal ruler at (t + 2, height + 2).
/// `picture` is replaced only on success.
tExportStatus RenderExportPicture(const tExportJob& job, QImage& picture,
                                  const std::atomic<bool>* cancel = nullptr);

/// The encoded file contents of `picture` (RGB888) in `format`; `quality`
/// 1..100 is used for JPEG only.
tExportStatus EncodePicture(const QImage& picture, tPictureFormat format, int quality,
                            QByteArray& bytes);

/// The whole export: RenderExportPicture, EncodePicture, then WriteFileAtomic
/// to `fileName`. Nothing is written unless drawing and encoding succeeded, and
/// a failed write leaves an existing file byte-identical. Shows no message:
/// the caller reports a status other than Ok.
tExportStatus ExportPictureFile(const tExportJob& job, tPictureFormat format, int quality,
                                const std::string& fileName,
                                const std::atomic<bool>* cancel = nullptr);

/// The command-line export, `args` without the program name:
///   --plot ITEM | --list FILE.vfl, --out FILE, optional --size WxH,
///   --settings FILE.ini (when absent: a list's .vflset companion, else
///   "defaults.ini" in the working directory, else the built-in defaults),
///   --quality N (JPEG, 1..100, default 95).
/// Creates an offscreen QGuiApplication when none exists. Errors are written
/// to standard error; returns 0, 1 (the export failed) or 2 (bad arguments).
/// FILE is replaced only by a complete picture.
int RunExportCommand(const std::vector<std::string>& args);
