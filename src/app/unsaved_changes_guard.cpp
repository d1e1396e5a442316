/*
 * Skips the question when nothing is edited; otherwise askUser returns the test hook's answer if
 * one is set, else the choice made in a modal message box, and confirm turns that choice into go
 * on or stay.
 */
#include "app/unsaved_changes_guard.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/cp1252.h"

namespace dodari {

QString UnsavedChangesGuard::question(const std::string& scriptName)
{
    // The script name is converted from Windows-1252 to UTF-8 before it becomes a QString.
    return QStringLiteral("Save changes to ") + QString::fromStdString(utf8FromCp1252(scriptName)) +
           QStringLiteral("?");
}

UnsavedChoice UnsavedChangesGuard::askUser(const QString& text) const
{
    if (ask_)
        return ask_(text);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("DodAri Viewer"), text, QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("dlgUnsavedChanges"));
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedChoice::Save;
    if (box.clickedButton() == discard)
        return UnsavedChoice::Discard;
    // Any way of closing the box other than Save or Discard counts as Cancel.
    return UnsavedChoice::Cancel;
}

bool UnsavedChangesGuard::confirm(bool edited, const std::string& scriptName, const std::function<bool()>& save)
{
    if (!edited)
        return true;
    switch (askUser(question(scriptName))) {
    case UnsavedChoice::Save:
        // An empty save function counts as a failed save, so the caller stays.
        return save && save();
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        return false;
    }
    return false;
}

} // namespace dodari
