/*
 * A function-local static holds the test chooser. While it is set, askSaveFileName returns its
 * answer and ignores the parent and the filter; an empty function falls back to the Qt save
 * dialog.
 */
#include "app/save_file_dialog.h"

#include <QFileDialog>

namespace dodari {

namespace {

SaveFileChooser& chooser() {
    static SaveFileChooser c;
    return c;
}

} // namespace

QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter) {
    if (chooser())
        return chooser()(title, suggestedName);
    return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
}

void setSaveFileChooser(SaveFileChooser c) {
    chooser() = std::move(c);
}

} // namespace dodari
