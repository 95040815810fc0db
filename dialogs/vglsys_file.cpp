#include "dialogs/vglsys_file.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/numtext.h"

namespace {

const std::string RowCountMark = "rowcount=\"";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// XML 1.0 cannot carry most control characters, not even escaped; a typed or
// pasted one is dropped so that the file stays readable.
std::string XmlSafe(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  }
  return out;
}

// An attribute as a non-negative int; false when missing or not a number.
bool IntAttribute(const QXmlStreamAttributes& attributes, const char* name, int64_t& value) {
  if (!attributes.hasAttribute(QLatin1String(name))) return false;
  return TextToInt(attributes.value(QLatin1String(name)).toString().toStdString(), value);
}

// "cell" followed by at least one digit: the name under which each cell is
// stored (cell1, cell2, ...).
bool IsCellElement(QStringView name) {
  if (name.size() <= 4 || !name.startsWith(QLatin1String("cell"))) return false;
  for (qsizetype i = 4; i < name.size(); ++i)
    if (!name[i].isDigit()) return false;
  return true;
}

}  // namespace

int64_t ReadSizeFromText(const std::string& bytes) {
  // The first occurrence lies on the first line that holds the text.
  size_t mark = bytes.find(RowCountMark);
  if (mark == std::string::npos) return 0;
  size_t from = mark + RowCountMark.size();
  size_t lineEnd = bytes.find('\n', from);
  if (lineEnd == std::string::npos) lineEnd = bytes.size();
  size_t to = bytes.find('"', from);
  if (to == std::string::npos || to > lineEnd) to = lineEnd;
  std::string digits = bytes.substr(from, to - from);
  if (!digits.empty() && digits.back() == '\r') digits.pop_back();
  int64_t value = 0;
  return TextToInt(digits, value) ? value : 0;
}

std::string WriteVglsys(const tVglsysGrid& grid) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeStartElement("CONFIG");
  w.writeStartElement("grid");
  w.writeAttribute("version", "3");
  w.writeStartElement("saveoptions");
  w.writeAttribute("create", "True");
  w.writeAttribute("content", "True");
  w.writeEndElement();
  // The design element carries the file's first "rowcount" attribute, which
  // the loader reads as the system size + 3.
  w.writeStartElement("design");
  w.writeAttribute("columncount", QString::number(grid.ColumnCount));
  w.writeAttribute("rowcount", QString::number(grid.RowCount));
  w.writeAttribute("fixedcols", "1");
  w.writeAttribute("fixedrows", "1");
  w.writeAttribute("defaultcolwidth", QString::number(grid.DefaultColWidth));
  w.writeAttribute("isdefaultrowheight", "True");
  w.writeAttribute("defaultrowheight", QString::number(grid.DefaultRowHeight));
  w.writeAttribute("color", "clWindow");
  w.writeStartElement("columns");
  w.writeAttribute("columncount", QString::number(grid.ColumnWidths.size()));
  for (size_t i = 0; i < grid.ColumnWidths.size(); ++i) {
    w.writeStartElement(QString("column%1").arg(i + 1));
    w.writeAttribute("index", QString::number(i));
    w.writeAttribute("width", QString::number(grid.ColumnWidths[i]));
    w.writeEndElement();
  }
  w.writeEndElement();  // columns
  w.writeEndElement();  // design
  w.writeStartElement("content");
  w.writeStartElement("cells");
  size_t count = 0;
  for (const tVglsysCell& c : grid.Cells) count += c.Text.empty() ? 0 : 1;
  w.writeAttribute("cellcount", QString::number(count));
  size_t k = 0;
  for (const tVglsysCell& c : grid.Cells) {
    if (c.Text.empty()) continue;
    w.writeStartElement(QString("cell%1").arg(++k));
    w.writeAttribute("column", QString::number(c.Column));
    w.writeAttribute("row", QString::number(c.Row));
    w.writeAttribute("text", Q(XmlSafe(c.Text)));
    w.writeEndElement();
  }
  w.writeEndElement();  // cells
  w.writeEndElement();  // content
  w.writeEndElement();  // grid
  w.writeEndElement();  // CONFIG
  w.writeEndDocument();
  return out.toStdString();
}

tVglsysReadResult ReadVglsys(const std::string& bytes, int64_t n, tVglsysGrid& grid) {
  grid = tVglsysGrid{};
  tVglsysReadResult result;
  QXmlStreamReader r(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Element names from the root down; only the paths below matter.
  std::vector<QString> path;
  bool rootSeen = false, designSeen = false;
  int64_t columnCount = -1, rowCount = -1;
  while (!r.atEnd()) {
    QXmlStreamReader::TokenType token = r.readNext();
    if (token == QXmlStreamReader::StartElement) {
      QStringView name = r.name();
      if (path.empty()) rootSeen = name == QLatin1String("CONFIG");
      path.emplace_back(name.toString());
      if (!rootSeen) continue;
      const QXmlStreamAttributes attributes = r.attributes();
      if (path.size() == 3 && path[1] == QLatin1String("grid") && name == QLatin1String("design") &&
          !designSeen) {
        designSeen = true;
        IntAttribute(attributes, "columncount", columnCount);
        IntAttribute(attributes, "rowcount", rowCount);
        int64_t v = 0;
        if (IntAttribute(attributes, "defaultcolwidth", v) && v > 0 && v < 10000)
          grid.DefaultColWidth = static_cast<int>(v);
        if (IntAttribute(attributes, "defaultrowheight", v) && v > 0 && v < 10000)
          grid.DefaultRowHeight = static_cast<int>(v);
      } else if (path.size() == 5 && path[1] == QLatin1String("grid") &&
                 path[2] == QLatin1String("content") && path[3] == QLatin1String("cells") &&
                 IsCellElement(name)) {
        int64_t column = -1, row = -1;
        // A cell whose position is not a number cannot be placed; it is kept
        // with an impossible position so the caller counts it as unplaced.
        if (!IntAttribute(attributes, "column", column) || column < 0 || column > INT32_MAX) column = -1;
        if (!IntAttribute(attributes, "row", row) || row < 0 || row > INT32_MAX) row = -1;
        grid.Cells.push_back({static_cast<int>(column), static_cast<int>(row),
                              attributes.value(QLatin1String("text")).toString().toStdString()});
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (!path.empty()) path.pop_back();
    }
  }
  if (r.hasError()) {
    grid = tVglsysGrid{};
    result.Error = tVglsysError::NotXml;
    result.Line = r.lineNumber();
    result.Column = r.columnNumber();
    return result;
  }
  if (!rootSeen || !designSeen || columnCount < 0 || rowCount < 0) {
    grid = tVglsysGrid{};
    result.Error = tVglsysError::NoTable;
    return result;
  }
  if (columnCount != n + 2 || rowCount != n + 3) {
    grid = tVglsysGrid{};
    result.Error = tVglsysError::SizeMismatch;
    return result;
  }
  grid.ColumnCount = static_cast<int>(columnCount);
  grid.RowCount = static_cast<int>(rowCount);
  return result;
}

bool ReadVglsysBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > VglsysMaxFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that grew while being read is refused like a large one.
  return !in.bad() && static_cast<int64_t>(bytes.size()) <= VglsysMaxFileBytes;
}
