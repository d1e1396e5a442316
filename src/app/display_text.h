#pragma once
// Text on its way to the screen, by where it comes from: the game's own names (Windows-1252),
// messages that may quote them or the system (UTF-8 where they are valid UTF-8, else the game's),
// and native file names.
#include <QFile>
#include <QString>

#include <string>

#include "platform/cp1252.h"

namespace dodari {

inline QString fromGame(const std::string& cp1252) {
    return QString::fromStdString(utf8FromCp1252(cp1252));
}

inline QString messageText(const std::string& text) {
    return QString::fromStdString(isValidUtf8(text) ? text : utf8FromCp1252(text));
}

inline QString nativeName(const std::string& native) {
    return QFile::decodeName(QByteArray::fromStdString(native));
}

} // namespace dodari
