/*
 * Looks up one string value in the text of a Wine registry file. registryStringValue walks the
 * text line by line and uses decodeEscaped for section names, value names and values. Key paths
 * are compared after normalisedKey and sameCaseless, and the search stops at the end of the wanted
 * key's first section.
 */
#include "platform/wine_registry.h"

#include "platform/cp1252.h"

namespace dodari {
namespace {


int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes an escaped string starting at text[pos] up to (not including) the unescaped terminator.
// On success pos is left on the terminator.
bool decodeEscaped(std::string_view text, std::size_t& pos, char terminator, std::string& out)
{
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == terminator)
            return true;
        if (c != '\\') {
            out += c;
            ++pos;
            continue;
        }
        if (++pos >= text.size())
            return false;
        const char e = text[pos++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e': out += '\x1B'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        // Up to four hex digits are read, so "\x41" appends "A" as UTF-8. A \x with no hex digit
        // appends a plain 'x'.
        case 'x': {
            char32_t cp = 0;
            int digits = 0;
            while (digits < 4 && pos < text.size() && hexDigit(text[pos]) >= 0) {
                cp = cp * 16 + static_cast<char32_t>(hexDigit(text[pos++]));
                ++digits;
            }
            if (digits == 0)
                out += 'x';
            else
                appendUtf8(out, cp);
            break;
        }
        default:
            // Up to three octal digits in all, so "\101" appends "A" and a fourth digit stays
            // ordinary text.
            if (e >= '0' && e <= '7') {
                char32_t cp = static_cast<char32_t>(e - '0');
                for (int digits = 1; digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7';
                     ++digits)
                    cp = cp * 8 + static_cast<char32_t>(text[pos++] - '0');
                appendUtf8(out, cp);
            } else {
                out += e; // \\ and \" and anything unknown stand for themselves
            }
        }
    }
    // Reached when the terminator never appears in the rest of the text.
    return false;
}

bool sameCaseless(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so strings of different lengths are never upper-cased.
    return a.size() == b.size() && asciiUpper(a) == asciiUpper(b);
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Drops leading, doubled and trailing backslashes, so "\Software\\Wine\" becomes "Software\Wine"
// and both spellings of a key compare equal.
std::string normalisedKey(std::string_view key)
{
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue; // doubled and leading separators
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

} // namespace

std::optional<std::string> registryStringValue(std::string_view regText, std::string_view keyPath,
                                               std::string_view valueName)
{
    const std::string wantedKey = normalisedKey(keyPath);
    bool inKey = false;
    bool keySeen = false;
    std::size_t pos = 0;
    while (pos < regText.size()) {
        std::size_t end = regText.find('\n', pos);
        if (end == std::string_view::npos)
            end = regText.size();
        std::string_view line = regText.substr(pos, end - pos);
        // This steps past the newline. On a last line without one, pos passes the size and the
        // loop ends.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimLeft(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;

        // A section header. Its name is decoded up to the closing ']', so the timestamp after it
        // is ignored.
        if (line.front() == '[') {
            if (keySeen)
                return std::nullopt; // the first section of the key had no such value
            std::size_t at = 1;
            std::string name;
            // keySeen turns true at the wanted key's first section, so the next header ends the
            // search.
            inKey = decodeEscaped(line, at, ']', name) && sameCaseless(normalisedKey(name), wantedKey);
            keySeen = inKey;
            continue;
        }
        if (!inKey)
            continue;

        std::string name;
        std::size_t at = 0;
        // Only lines starting with @ or a quoted name are values; any other line in the key is
        // skipped.
        if (line.front() == '@') {
            name = "@";
            at = 1;
        } else if (line.front() == '"') {
            at = 1;
            if (!decodeEscaped(line, at, '"', name))
                continue;
            // Steps over the closing quote of the name.
            ++at;
        } else {
            continue;
        }
        if (!sameCaseless(name, valueName))
            continue;
        std::string_view rest = trimLeft(line.substr(at));
        // The first line with the wanted name decides. Without '=' the result is nothing, and
        // later lines are not tried.
        if (rest.empty() || rest.front() != '=')
            return std::nullopt;
        rest = trimLeft(rest.substr(1));
        // The str(2): prefix is dropped, so such a value reads like a plain quoted string.
        if (rest.substr(0, 7) == "str(2):")
            rest.remove_prefix(7);
        if (rest.empty() || rest.front() != '"')
            return std::nullopt; // a number or binary value
        std::size_t valueAt = 1;
        std::string value;
        if (!decodeEscaped(rest, valueAt, '"', value))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace dodari
