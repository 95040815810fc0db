// Small helpers shared by the dialogs: colours, buttons, string grids.
#pragma once

#include <cstdint>

#include <QAbstractItemView>
#include <QColor>
#include <QPushButton>
#include <QString>

/// A colour of the $00BBGGRR layout as a QColor.
inline QColor ColourFromBGR(int32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

/// A push button named `name` (its object name) with a UTF-8 caption. It is
/// never a default button, so Enter in an edit or a cell presses nothing.
inline QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

/// How a string grid's cells are edited: typing into a cell, F2, a double
/// click or a click on the current cell.
constexpr QAbstractItemView::EditTriggers TypingEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
    QAbstractItemView::AnyKeyPressed;

/// Writes the text of a cell editor that is still open into its cell and
/// closes the editor, so a button acts on what the user sees.
inline void CommitOpenEditor(QAbstractItemView& view) {
  QWidget* editor = view.indexWidget(view.currentIndex());
  if (!editor) return;
  QAbstractItemDelegate* delegate = view.itemDelegateForIndex(view.currentIndex());
  emit delegate->commitData(editor);
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

/// The dialogs show their texts at 9 points.
inline void SetFontSize9(QWidget& widget) {
  QFont f = widget.font();
  f.setPointSize(9);
  widget.setFont(f);
}
