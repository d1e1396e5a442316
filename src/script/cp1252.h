#pragma once
// Windows-1252 <-> QString at the Qt boundary, so that "£" (163) and "§" (167) and the other
// characters of script text survive a round trip through the toolkit.
#include <QString>
#include <string>
#include <string_view>

namespace dodari {

QString cp1252ToQString(std::string_view bytes);
// Characters with no Windows-1252 code become '?'.
std::string qStringToCp1252(const QString& text);
char16_t cp1252ToUnicode(unsigned char byte);

} // namespace dodari
