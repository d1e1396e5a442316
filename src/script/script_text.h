#pragma once
// Small text rules shared by the script engine. Script text is Windows-1252; upper-casing is ASCII
// only, and trimming drops every control character and blank at either end, as the game's tools did.
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

std::string_view trimView(std::string_view s);
std::string trimmed(std::string_view s);
std::string upperAscii(std::string_view s);
void upperAsciiInPlace(std::string& s);

// The text before the first "//" (the whole text when there is none).
std::string_view cutComment(std::string_view s);

// True when the line, trimmed and cut at "//", still holds something to execute.
bool isExecutableText(std::string_view line);

// Splits file bytes into lines: CR LF, LF and a lone CR all end a line; a final line end adds no
// empty line.
std::vector<std::string> splitLines(std::string_view bytes);

void tabsToBlanks(std::string& s);

// Brace balance contribution of a line: +1 when it holds "{", -1 when it holds "}", both or
// neither 0; text after "//" does not count.
int braceDelta(std::string_view line);
bool hasOpenBrace(std::string_view line);

// The label a line defines: the first word after its first ">>" (a leading quoted string is one
// word), upper-cased, comments ignored; empty when the line holds no ">>".
std::string labelNameOf(std::string_view line);

} // namespace dodari
