/*
 * Shows a text input prefilled with the proposed Windows-1252 text converted to UTF-8, then
 * converts the accepted text back to Windows-1252 one character at a time; cancelling gives no
 * value, while accepting an empty box gives an empty string.
 */
#include "app/find_text_dialog.h"

#include <QInputDialog>

#include "platform/cp1252.h"

namespace dodari {

std::optional<std::string> askFindTextDialog(QWidget* parent, const std::string& proposed)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgFindText"));
    dialog.setWindowTitle(QStringLiteral("Find text"));
    dialog.setLabelText(QStringLiteral("Text to find :"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString::fromStdString(utf8FromCp1252(proposed)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::string out;
    // Characters beyond U+FFFF are skipped. A converted '?' is kept only when the typed character
    // was '?' itself, so a '?' produced for an unmappable character is dropped.
    for (const char32_t cp : dialog.textValue().toUcs4()) {
        if (cp > 0xFFFF)
            continue;
        std::string utf8;
        appendUtf8(utf8, cp);
        const std::string byte = cp1252FromUtf8(utf8);
        if (byte.size() == 1 && (byte[0] != '?' || cp == U'?'))
            out += byte;
    }
    return out;
}

} // namespace dodari
