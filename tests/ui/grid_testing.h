// Reading and typing string-grid cells in widget tests.
#pragma once

#include <string>

#include <QTableWidget>

/// Sets a cell's text as typing does: the grid reports the change.
inline void TypeCell(QTableWidget& grid, int row, int column, const std::string& text) {
  QTableWidgetItem* item = grid.item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid.setItem(row, column, item);
  }
  item->setText(QString::fromStdString(text));
}

/// A cell's text, "" for a cell without an item.
inline std::string CellText(const QTableWidget& grid, int row, int column) {
  QTableWidgetItem* item = grid.item(row, column);
  return item ? item->text().toStdString() : "";
}
