// The point-cloud reader on arbitrary text: it must not crash, and whatever it
// accepts it writes in a canonical form that reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/u_vtr_numerik.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tNumerik numerik;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (size % 2 == 0) text = "pointcloud(" + text;  // reach the argument walk often
  tPointCloud points;
  char order = 0, connection = 0;
  numerik.ParsePointCloud(text, points, order, connection);
  if (numerik.GetError() != 0) return 0;

  std::string again = text;
  tPointCloud reread;
  numerik.ParsePointCloud(again, reread, order, connection);
  if (numerik.GetError() != 0 || again != text || reread.size() != points.size()) std::abort();
  return 0;
}
