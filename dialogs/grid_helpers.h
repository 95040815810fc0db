// Small helpers shared by the dialogs' string grids.
#pragma once

#include <cstdint>

#include <QAbstractItemView>
#include <QColor>

/// A colour of the $00BBGGRR layout as a QColor.
inline QColor ColourFromBGR(int32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

/// Writes the text of a cell editor that is still open into its cell and
/// closes the editor, so a button acts on what the user sees.
inline void CommitOpenEditor(QAbstractItemView& view) {
  QWidget* editor = view.indexWidget(view.currentIndex());
  if (!editor) return;
  QAbstractItemDelegate* delegate = view.itemDelegateForIndex(view.currentIndex());
  emit delegate->commitData(editor);
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}
