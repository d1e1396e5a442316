/*
 * Converts between Windows-1252 bytes and UTF-16 one character at a time; only 0x80..0x9F differ
 * from Latin-1, so one 32-entry table serves both directions.
 */
#include "script/cp1252.h"

#include <array>

namespace dodari {

namespace {

// 0x80..0x9F; the five codes the code page leaves undefined map to the C1 controls.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    // Every other byte equals its Unicode code point, for example 0xA3 gives U+00A3.
    return byte;
}

QString cp1252ToQString(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(cp1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string qStringToCp1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // ASCII and U+00A0..U+00FF pass through as single bytes; U+0080..U+009F fall through to
        // the table search.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // A linear search of the 32 entries finds the byte, for example U+20AC at index 0 becomes
        // 0x80; a character outside the BMP is two QChars and so becomes two '?'.
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == u) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

} // namespace dodari
