/*
 * Implements the small text rules the script engine applies to single lines and whole files. These
 * are byte-value trimming, ASCII upper-casing, cutting at "//", splitting into lines, and the
 * brace and label scans. The brace and label scans and isExecutableText look at a line only after
 * cutComment, so "//" always ends the code part.
 */
#include "script/script_text.h"

namespace dodari {

std::string_view trimView(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // Any byte up to 0x20 counts as blank, so tabs, CR, LF and other control characters are
    // trimmed. The unsigned cast keeps bytes 0x80 and above, which would be negative as signed
    // char in Windows-1252 text.
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

std::string trimmed(std::string_view s)
{
    return std::string(trimView(s));
}

void upperAsciiInPlace(std::string& s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
}

std::string upperAscii(std::string_view s)
{
    std::string r(s);
    upperAsciiInPlace(r);
    return r;
}

std::string_view cutComment(std::string_view s)
{
    const std::size_t at = s.find("//");
    return at == std::string_view::npos ? s : s.substr(0, at);
}

bool isExecutableText(std::string_view line)
{
    // Example: "   // note" trims to "// note", cuts to "", so it is not executable; "GOTO x // y"
    // cuts to "GOTO x " and is.
    return !trimView(cutComment(trimView(line))).empty();
}

std::vector<std::string> splitLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char ch = bytes[i];
        if (ch == '\r' || ch == '\n') {
            lines.emplace_back(bytes.substr(start, i - start));
            // A CR directly followed by LF is one line end, so "a\r\nb" gives "a" and "b" with no
            // empty line between them.
            if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Only a non-empty tail adds a line, so "a\n" gives one line and "" gives none.
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));
    return lines;
}

void tabsToBlanks(std::string& s)
{
    for (char& ch : s)
        if (ch == '\t')
            ch = ' ';
}

int braceDelta(std::string_view line)
{
    const std::string_view code = cutComment(line);
    int d = 0;
    // Only presence counts, not number: "{ {" gives +1 and "{ }" gives 0.
    if (code.find('{') != std::string_view::npos)
        ++d;
    if (code.find('}') != std::string_view::npos)
        --d;
    return d;
}

bool hasOpenBrace(std::string_view line)
{
    return cutComment(line).find('{') != std::string_view::npos;
}

std::string labelNameOf(std::string_view line)
{
    const std::string_view code = cutComment(trimView(line));
    const std::size_t at = code.find(">>");
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = trimView(code.substr(at + 2));
    std::string_view word;
    // Example: "A >>start  // c" cuts to "A >>start  ", so rest is "start" and the result is
    // "START". A quoted word keeps both quotes, and an unclosed quote takes the whole rest.
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        word = close == std::string_view::npos ? rest : rest.substr(0, close + 1);
    } else {
        word = rest.substr(0, rest.find(' '));
    }
    return upperAscii(word);
}

} // namespace dodari
