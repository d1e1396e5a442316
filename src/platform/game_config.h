#pragma once
// The game's own configuration file "cfg.ini" in the game directory, read as the game reads INI
// files: section and key names compared without regard to ASCII case, the first section and the
// first key of a name win, values trimmed of surrounding blanks, lines starting with ';' or '#'
// ignored. Files with a UTF-8 or UTF-16 byte-order mark are converted to Windows-1252; files
// without one are taken as Windows-1252 bytes.
#include <optional>
#include <string>
#include <string_view>

namespace dodari {

// The value of key in section of INI text, or nothing when the section or the key is missing.
std::optional<std::string> iniValue(std::string_view iniText, std::string_view section,
                                    std::string_view key);

// Bytes of an INI file turned into Windows-1252 text (byte-order marks honoured and removed).
std::string iniTextFromBytes(std::string_view bytes);

// The game's language: key "string" of section "LANGUAGE" in gameDir's cfg.ini (found whatever
// its case on disk) with its first and last character removed, since the game stores the value
// in quotes. A missing file, section or key, or an unreadable file, gives "".
std::string readLanguageName(const std::string& gameDir);

} // namespace dodari
