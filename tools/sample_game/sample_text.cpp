/*
 * Builds the byte buffers the sample content passes to addEntry. Text comes either as lines ended
 * by CR LF, each char copied as one byte with no re-encoding, or as UTF-16LE with a byte order
 * mark. Two PakEntryOptions presets sit beside them: raw() stores the entry, dictionary(n) sets
 * the dictionary size.
 */
#include "sample_content.h"

namespace dodari::sample {

namespace {

void appendLine(std::vector<std::uint8_t>& out, const std::string& line)
{
    // An empty line still yields just CR LF.
    for (const char c : line)
        out.push_back(static_cast<std::uint8_t>(c));
    out.push_back('\r');
    out.push_back('\n');
}

} // namespace

std::vector<std::uint8_t> crlfText(std::initializer_list<const char*> lines)
{
    std::vector<std::uint8_t> out;
    for (const char* line : lines)
        appendLine(out, line);
    return out;
}

std::vector<std::uint8_t> crlfText(const std::vector<std::string>& lines)
{
    std::vector<std::uint8_t> out;
    for (const std::string& line : lines)
        appendLine(out, line);
    return out;
}

std::vector<std::uint8_t> utf16Text(std::initializer_list<const char*> lines)
{
    // FF FE marks little-endian. Each char then becomes its byte followed by a zero byte, so "A"
    // gives 41 00.
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    for (const char* line : lines) {
        for (const char* c = line; *c; ++c) {
            out.push_back(static_cast<std::uint8_t>(*c));
            out.push_back(0);
        }
        for (const char c : {'\r', '\n'}) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
    }
    return out;
}

PakEntryOptions raw()
{
    PakEntryOptions o;
    o.store = true;
    return o;
}

PakEntryOptions dictionary(unsigned size)
{
    PakEntryOptions o;
    o.dictSize = size;
    return o;
}

} // namespace dodari::sample
