#pragma once
// Numbers as script text. Scripts were written on machines with either decimal separator, so both
// "," and "." are read as one; numbers are always written with ".", whatever the user's locale,
// so that a script gives the same results everywhere.
#include <optional>
#include <string>
#include <string_view>

namespace dodari {

// The text without one leading and one trailing double quote, when present.
std::string_view unquoted(std::string_view text);

// The value of a numeric text: digits, an optional "-" in front, at most one separator ("," or
// "."). Anything else (empty text, quotes, letters, "1-2", "1.2.3") is no number.
std::optional<double> parseScriptNumber(std::string_view text);

// General format with up to 15 significant digits: "3", "-0.5", "1.01", "1E20", "1E-7".
std::string formatScriptNumber(double value);

} // namespace dodari
