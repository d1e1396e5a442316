#pragma once
// Read-only access to string values of a Wine registry file (system.reg, user.reg), which is where
// a Windows installation run under Wine keeps its registry on this system.
//
// The file is text: a section "[Key\\Path] timestamp" per key, followed by value lines such as
// "Folder"="C:\\Games\\Orv". Key names are matched without regard to ASCII case, as the registry
// does. String escapes (\\ \" \n \r \t \a \b \e \f \v, \xHHHH, octal \ooo) are decoded; characters
// written as \x escapes come back as UTF-8.
//
// Limits: only string values (REG_SZ and REG_EXPAND_SZ, the latter unexpanded) are read; the first
// section of a key and the first line of a value win.
#include <optional>
#include <string>
#include <string_view>

namespace dodari {

// The string value valueName ("@" for the default value) of keyPath ('\'-separated, relative to the
// file's root, e.g. "Software\Halvek Studios\Installed Apps\orv tenvar"). Nothing when the key or the
// value is missing or the value is not a string.
std::optional<std::string> registryStringValue(std::string_view regText, std::string_view keyPath,
                                               std::string_view valueName);

} // namespace dodari
