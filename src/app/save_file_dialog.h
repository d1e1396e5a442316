#pragma once
// The one place the window asks where to save a file ("Save as PNG…", "Save as WAV…", "Export as
// glTF…"), so that tests can answer it without a dialog.
#include <QString>

#include <functional>

class QWidget;

namespace dodari {

// The chosen file, or empty when the user cancelled. suggestedName is the proposed file name.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter);

// Tests: answers every askSaveFileName with this function instead of a dialog (empty: dialogs again).
using SaveFileChooser = std::function<QString(const QString& title, const QString& suggestedName)>;
void setSaveFileChooser(SaveFileChooser chooser);

} // namespace dodari
