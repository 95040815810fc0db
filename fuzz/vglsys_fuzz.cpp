// Equation-system files of any content are read without a crash, and what
// reads as a system writes a document that reads back to the same cells.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/vglsys_file.h"

namespace {

// Aborts so the fuzzer records the input as a crash, after naming the broken property on stderr.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "vglsys_fuzz: %s\n", what);
    std::abort();
  }
}

// A refused read must leave the grid without cells. An accepted one must have n + 2 columns and n
// + 3 rows. Written back out, it must read again and give the same non-empty cells, in the same
// order, with the same column, row and text.
void RoundTrip(const std::string& bytes, int64_t n) {
  tVglsysGrid grid;
  tVglsysReadResult read = ReadVglsys(bytes, n, grid);
  if (read.Error != tVglsysError::None) {
    Check(grid.Cells.empty(), "a refused file left cells behind");
    return;
  }
  Check(grid.ColumnCount == n + 2 && grid.RowCount == n + 3, "counts differ from the size");
  std::string written = WriteVglsys(grid);
  Check(ReadSizeFromText(written) == n + 3, "written file does not state its size first");
  tVglsysGrid back;
  Check(ReadVglsys(written, n, back).Error == tVglsysError::None, "written file does not read back");
  size_t j = 0;
  for (const tVglsysCell& cell : grid.Cells) {
    if (cell.Text.empty()) continue;
    Check(j < back.Cells.size(), "a cell was lost");
    const tVglsysCell& b = back.Cells[j++];
    Check(b.Column == cell.Column && b.Row == cell.Row, "a cell moved");
    Check(b.Text == cell.Text, "a cell text changed");
  }
  Check(j == back.Cells.size(), "a cell appeared");
}

}  // namespace

// Tries the size the text states when its row count (size + 3) lies in the allowed range, then
// always size 2 as well, so inputs without a usable size are still read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int64_t rows = ReadSizeFromText(bytes);
  if (rows >= VglsysMinSize + 3 && rows <= VglsysMaxSize + 3) RoundTrip(bytes, rows - 3);
  RoundTrip(bytes, 2);
  return 0;
}
