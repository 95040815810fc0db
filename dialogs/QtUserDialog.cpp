/*
 * Implements the user dialog calls with modal Qt dialogs: message boxes, a text prompt, a colour
 * picker and open or save file choosers. Each dialog is parented through Parent, and strings cross
 * between std::string and QString as UTF-8 through Q. Outputs go through reference parameters and
 * are written only when the user accepts, so a cancelled dialog leaves them as they were. The file
 * choosers share ChooseFile, which turns a "|"-separated filter into Qt's ";;" form.
 */
#include "dialogs/QtUserDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon ToQtIcon(tDlgIcon icon) {
  switch (icon) {
    case tDlgIcon::Information: return QMessageBox::Information;
    case tDlgIcon::Warning: return QMessageBox::Warning;
    case tDlgIcon::Error: return QMessageBox::Critical;
    case tDlgIcon::Question: return QMessageBox::Question;
    case tDlgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Falls back to the active window when no parent is set; if none is active either, the dialog is
// shown top-level.
QWidget* tQtUserDialog::Parent() const { return parent ? parent : QApplication::activeWindow(); }

tDlgResult tQtUserDialog::MessageBox(const std::string& title, const std::string& text, tDlgIcon icon,
                                     tDlgButtons buttons) {
  QMessageBox box(ToQtIcon(icon), Q(title), Q(text), QMessageBox::NoButton, Parent());
  if (buttons == tDlgButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // For YesNo every code other than Yes, including Escape, maps to No; otherwise any code other
  // than Ok maps to Cancel.
  int r = box.exec();
  if (buttons == tDlgButtons::YesNo) return r == QMessageBox::Yes ? tDlgResult::Yes : tDlgResult::No;
  return r == QMessageBox::Ok ? tDlgResult::OK : tDlgResult::Cancel;
}

bool tQtUserDialog::PromptText(const std::string& title, const std::string& prompt, std::string& value) {
  bool ok = false;
  QString s = QInputDialog::getText(Parent(), Q(title), Q(prompt), QLineEdit::Normal, Q(value), &ok);
  if (!ok) return false;
  value = s.toStdString();
  return true;
}

// 0x00336699 opens as red 0x99, green 0x66, blue 0x33 and packs back the same way; the top byte is
// dropped.
bool tQtUserDialog::ChooseColour(int32_t& colour) {
  // $00BBGGRR <-> QColor
  QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  QColor c = QColorDialog::getColor(start, Parent());
  if (!c.isValid()) return false;
  colour = static_cast<int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
  return true;
}

QString tQtUserDialog::FilterToQt(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(';', ' ');
    // Qt takes the patterns from the parentheses of the description.
    if (desc.endsWith("(" + patterns + ")"))
      out << desc;
    else
      out << desc + " (" + patterns + ")";
  }
  // An unpaired non-blank last part is kept as a filter of its own.
  if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty()) out << parts.back().trimmed();
  return out.join(";;");
}

bool tQtUserDialog::ChooseFile(bool save, const std::string& filter, const std::string& defaultExt,
                               bool askOverwrite, std::string& fileName) {
  QFileDialog dlg(Parent());
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!filter.empty()) dlg.setNameFilter(FilterToQt(filter));
  QString ext = Q(defaultExt);
  // A leading dot is dropped, so ".txt" and "txt" give the same default suffix.
  if (ext.startsWith('.')) ext.remove(0, 1);
  // Qt adds the suffix before its overwrite question, so the question is asked
  // for the name that is really written.
  if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
  if (save && !askOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  // A preset name chooses the starting directory and preselects that file.
  if (!fileName.empty()) {
    QFileInfo fi(Q(fileName));
    if (!fi.absolutePath().isEmpty()) dlg.setDirectory(fi.absolutePath());
    dlg.selectFile(fi.fileName());
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  QStringList files = dlg.selectedFiles();
  // An accepted dialog with no file or an empty name counts as cancelled.
  if (files.isEmpty() || files.front().isEmpty()) return false;
  fileName = files.front().toStdString();
  return true;
}

bool tQtUserDialog::ChooseOpenFile(const std::string& filter, const std::string& defaultExt,
                                   std::string& fileName) {
  return ChooseFile(false, filter, defaultExt, false, fileName);
}

bool tQtUserDialog::ChooseSaveFile(const std::string& filter, const std::string& defaultExt, bool askOverwrite,
                                   std::string& fileName) {
  return ChooseFile(true, filter, defaultExt, askOverwrite, fileName);
}
