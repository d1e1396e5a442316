/*
 * Finds one key of one section in INI text line by line. Before that, iniTextFromBytes turns the
 * raw file into Windows-1252 according to its byte-order mark: UTF-8, or UTF-16 little or big
 * endian. readLanguageName chains the two over the game directory's cfg.ini. UTF-16 is first
 * rebuilt as UTF-8 and then passed to the UTF-8 converter, so the same '?' rules apply. Name
 * matching folds ASCII letters only, so every other byte must match exactly.
 */
#include "platform/game_config.h"

#include "platform/cp1252.h"
#include "platform/file_bytes.h"
#include "platform/path_resolver.h"

namespace dodari {
namespace {

std::string_view trim(std::string_view text)
{
    // Carriage returns count as blanks, so lines ending in CR LF lose their CR here.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameAsciiCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpperChar(a[i]) != asciiUpperChar(b[i]))
            return false;
    }
    return true;
}

// UTF-16 code units to Windows-1252 via UTF-8; unpaired surrogates become '?'.
std::string cp1252FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string utf8;
    // An odd trailing byte makes no unit and is dropped.
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        // After the mark FF FE, the bytes 41 00 give unit 0x0041; after FE FF, 00 41 give the
        // same.
        return static_cast<char32_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t cp = unitAt(i);
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // The unmatched next unit is not consumed, so it is read again on its own.
                cp = '?';
            }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone low surrogate, or a high surrogate in the last unit, becomes '?'.
            cp = '?';
        }
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (cp >> 18));
            utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Code points with no Windows-1252 byte, like the 0x1F600 above, come out as '?'.
    return cp1252FromUtf8(utf8);
}

} // namespace

std::string iniTextFromBytes(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return cp1252FromUtf8(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return cp1252FromUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return cp1252FromUtf16(bytes.substr(2), true);
    // Without a mark the bytes are already taken as Windows-1252 and are returned unchanged.
    return std::string(bytes);
}

std::optional<std::string> iniValue(std::string_view iniText, std::string_view section,
                                    std::string_view key)
{
    // Before runs until the matching header, Inside looks for the key, and After ends the loop.
    enum class State { Before, Inside, After } state = State::Before;
    std::size_t pos = 0;
    // Using <= lets a last line without a newline be read; text ending in '\n' adds one empty
    // line, which is skipped.
    while (pos <= iniText.size() && state != State::After) {
        std::size_t end = iniText.find('\n', pos);
        if (end == std::string_view::npos)
            end = iniText.size();
        const std::string_view line = trim(iniText.substr(pos, end - pos));
        // After the last line pos passes the size, which ends the loop.
        pos = end + 1;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // "[ LANGUAGE ]" gives LANGUAGE; a header with no ']' takes the rest of the line as
            // its name.
            const std::string_view name =
                trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            // Any header after the matching section ends the search, even one of the same name.
            if (state == State::Inside)
                state = State::After; // only the first section of that name counts
            else if (sameAsciiCaseless(name, section))
                state = State::Inside;
            continue;
        }
        if (state != State::Inside)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // The first matching key returns: the line `string = "English"` gives `"English"`, quotes
        // included.
        if (sameAsciiCaseless(trim(line.substr(0, eq)), key))
            return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::string readLanguageName(const std::string& gameDir)
{
    const std::optional<std::string> path = resolveExisting(gameDir, "cfg.ini");
    if (!path)
        return {};
    std::string bytes;
    std::string reason;
    if (!readFileBytes(*path, bytes, reason))
        return {};
    const std::optional<std::string> value = iniValue(iniTextFromBytes(bytes), "LANGUAGE", "string");
    // The value needs at least two characters, and the first and last are removed whatever they
    // are: `"English"` gives English.
    if (!value || value->size() < 2)
        return {};
    return value->substr(1, value->size() - 2);
}

} // namespace dodari
