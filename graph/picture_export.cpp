// The picture export: a temporary drawing class draws the graph at the
// requested size, the rulers are composed around it, and the encoded file is
// saved in one atomic step.
#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graph/draw_helpers.h"
#include "graph/plot_pipeline.h"
#include "platform/textfile.h"

const char* ExportStatusText(tExportStatus status) {
  switch (status) {
    case tExportStatus::Ok:
      return "picture written";
    case tExportStatus::BadSize:
      // 32767 is MaxPictureSide.
      return "picture size must be 1 to 32767 pixels per side (rulers included)";
    case tExportStatus::BadQuality:
      return "JPEG quality must be 1 to 100";
    case tExportStatus::OutOfMemory:
      return "not enough memory for a picture of this size";
    case tExportStatus::Cancelled:
      return "cancelled";
    case tExportStatus::EncodeFailed:
      return "the picture could not be encoded";
    case tExportStatus::WriteFailed:
      return "the file could not be written";
  }
  return "unknown error";
}

int ExportRulerThickness(int width, int height, double rulFontScale) {
  // For 1280 x 1024 at scale 1: sqrt(1310720) = 1144.9, times 0.019041 gives 21.8, plus 7.2 gives
  // 29.0, so the rulers are 29 pixels thick.
  const double t = (std::sqrt(static_cast<double>(width) * height) * 0.019041 + 7.2) * rulFontScale;
  return std::max(1, RoundToInt(t, 1, MaxPictureSide + 1));
}

tExportStatus RenderExportPicture(const tExportJob& job, QImage& picture, const std::atomic<bool>* cancel) {
  const int w = job.Width, h = job.Height;
  // Checked before any allocation; 32767 also fits the uint16_t DrawResX and DrawResY.
  if (w < 1 || h < 1 || w > MaxPictureSide || h > MaxPictureSide) return tExportStatus::BadSize;
  tGlobalSet set = job.Settings;
  set.DrawResX = static_cast<uint16_t>(w);
  set.DrawResY = static_cast<uint16_t>(h);

  int t = 0;
  if (set.RulerMode != -1) {
    t = ExportRulerThickness(w, h, set.RulFontScale);
    // With rulers the whole picture is t + 3 pixels wider and taller, so a graph close to the
    // limit is refused here even though it passed the first check.
    if (w + t + 3 > MaxPictureSide || h + t + 3 > MaxPictureSide) return tExportStatus::BadSize;
  }

  tDrawClass dc;
  dc.Cancel = cancel;
  if (job.ListMode)
    dc.SetFunctionList(job.List, set);
  else
    dc.SetSingleFunction(job.Item, set);
  QImage graph;
  dc.Draw(graph);
  // A cancel during drawing can leave a partly drawn graph, so it is thrown away rather than
  // returned.
  if (cancel && cancel->load()) return tExportStatus::Cancelled;
  // A null graph, or one of another size, is reported as a failed allocation.
  if (graph.isNull() || graph.width() != w || graph.height() != h) return tExportStatus::OutOfMemory;
  if (set.RulerMode == -1) {
    picture = graph;
    return tExportStatus::Ok;
  }

  QImage hor(w, t, QImage::Format_RGB888), ver(t, h, QImage::Format_RGB888), icon(t, t, QImage::Format_RGB888);
  // Beside the 2-pixel gaps between rulers and graph, one more white column and row remain on the
  // right and bottom edges.
  QImage whole(w + t + 3, h + t + 3, QImage::Format_RGB888);
  if (hor.isNull() || ver.isNull() || icon.isNull() || whole.isNull()) return tExportStatus::OutOfMemory;
  dc.DrawRulers(hor, ver, icon);
  whole.fill(Qt::white);
  {
    QPainter p(&whole);
    // Source mode copies each part as is, with no blending over the white.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, ver);
    p.drawImage(t + 2, 0, graph);
    p.drawImage(0, h + 2, icon);
    p.drawImage(t + 2, h + 2, hor);
  }
  picture = whole;
  return tExportStatus::Ok;
}

// Qt's PNG "quality" 80 is zlib level 1: a quarter faster than the default
// level at 4K with files about 1.7 times as large, still far below raw size
// (quality 90 and above store the picture uncompressed).
constexpr int PngQuality = 80;

tExportStatus EncodePicture(const QImage& picture, tPictureFormat format, int quality, QByteArray& bytes) {
  const char* name = "BMP";
  // BMP keeps -1, which leaves Qt's default setting in place.
  int q = -1;
  if (format == tPictureFormat::Jpeg) {
    if (quality < 1 || quality > 100) return tExportStatus::BadQuality;
    name = "JPEG";
    q = quality;
  } else if (format == tPictureFormat::Png) {
    name = "PNG";
    q = PngQuality;
  }
  QByteArray out;
  QBuffer buffer(&out);
  if (!buffer.open(QIODevice::WriteOnly)) return tExportStatus::EncodeFailed;
  // An empty encoder output also counts as a failure, and `bytes` is assigned only after all
  // checks pass.
  if (picture.isNull() || !picture.save(&buffer, name, q) || out.isEmpty()) return tExportStatus::EncodeFailed;
  bytes = out;
  return tExportStatus::Ok;
}

tExportStatus ExportPictureFile(const tExportJob& job, tPictureFormat format, int quality,
                                const std::string& fileName, const std::atomic<bool>* cancel) {
  // The cheap checks first, so a bad quality costs no drawing.
  if (format == tPictureFormat::Jpeg && (quality < 1 || quality > 100)) return tExportStatus::BadQuality;
  QImage picture;
  tExportStatus st = RenderExportPicture(job, picture, cancel);
  if (st != tExportStatus::Ok) return st;
  QByteArray bytes;
  st = EncodePicture(picture, format, quality, bytes);
  if (st != tExportStatus::Ok) return st;
  // An empty file name is reported as a failed write, after the drawing and encoding have already
  // been done.
  if (fileName.empty() || !WriteFileAtomic(fileName, std::string(bytes.constData(), static_cast<size_t>(bytes.size()))))
    return tExportStatus::WriteFailed;
  return tExportStatus::Ok;
}
