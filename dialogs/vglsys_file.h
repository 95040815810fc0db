// The equation-system file (.vglsys): an XML document with the root element
// "CONFIG" holding the table's layout and its non-empty cells. Reading and
// writing need no widgets, so the reader can be fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One non-empty table cell.
struct tVglsysCell {
  int Column = 0;
  int Row = 0;
  std::string Text;
};

/// What a system file holds: the table size and its cells.
struct tVglsysGrid {
  int ColumnCount = 0;  // n + 2
  int RowCount = 0;     // n + 3
  int DefaultColWidth = 66;
  int DefaultRowHeight = 20;
  std::vector<int> ColumnWidths;
  std::vector<tVglsysCell> Cells;
};

/// Sizes a system file may state: n from 2 to 16000.
constexpr int64_t VglsysMinSize = 2;
constexpr int64_t VglsysMaxSize = 16000;

/// Files above this are refused before they are read: a full table at the
/// largest size the editor shows stays far below it.
constexpr int64_t VglsysMaxFileBytes = 64 * 1024 * 1024;

/// The row count of the first line that contains `rowcount="`: the digits up
/// to the next double quote or the line end as a decimal integer; 0 when the
/// text is missing or does not convert.
int64_t ReadSizeFromText(const std::string& bytes);

/// The document for `grid`; cells with an empty text are left out.
std::string WriteVglsys(const tVglsysGrid& grid);

enum class tVglsysError : uint8_t {
  None,
  NotXml,        // not well-formed or truncated; line and column in the result
  NoTable,       // no CONFIG root or no grid/design element with the counts
  SizeMismatch,  // the design's counts do not fit the expected size n
};

struct tVglsysReadResult {
  tVglsysError Error = tVglsysError::None;
  int64_t Line = 0;    // position of an XML error
  int64_t Column = 0;
};

/// Reads the document into `grid` for a system of size `n` (checked against
/// the design's column and row counts). Cells come back as they stand in the
/// file, including cells outside the table; the caller places those that fit.
/// Nothing is allocated from a count in the file.
tVglsysReadResult ReadVglsys(const std::string& bytes, int64_t n, tVglsysGrid& grid);

/// Reads a whole file of at most VglsysMaxFileBytes; false when it cannot be
/// read, is not a regular file or is larger.
bool ReadVglsysBytes(const std::string& path, std::string& bytes);
