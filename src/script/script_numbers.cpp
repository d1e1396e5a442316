/*
 * Reads and writes numbers as script text. Reading copies the text into a buffer, turning "," and
 * "." into "." and rejecting any other character, then lets from_chars demand that the whole
 * buffer is one fixed-format number. Writing handles zero and non-finite values by name, formats
 * the rest with 15 significant digits and rewrites the exponent into the scripts' "1E-7" form.
 */
#include "script/script_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace dodari {

std::string_view unquoted(std::string_view text)
{
    // Each quote is removed on its own, so a lone quote gives the empty text.
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return text;
}

std::optional<double> parseScriptNumber(std::string_view text)
{
    // The length bound matches the buffer: each character writes at most one byte.
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    char buffer[64];
    std::size_t n = 0;
    for (const char c : text) {
        // "1,5" becomes "1.5" and reads as 1.5.
        if (c == ',' || c == '.')
            buffer[n++] = '.';
        else if ((c >= '0' && c <= '9') || c == '-')
            buffer[n++] = c;
        else
            return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(buffer, buffer + n, value, std::chars_format::fixed);
    // The whole buffer must be consumed: "1-2" stops at "-" and "1.2.3" at the second ".", so both
    // are no number.
    if (ec != std::errc() || end != buffer + n)
        return std::nullopt;
    return value;
}

std::string formatScriptNumber(double value)
{
    // Negative zero equals zero and is written "0".
    if (value == 0.0 || !std::isfinite(value))
        return std::isnan(value) ? "NAN" : value == 0.0 ? "0" : value > 0 ? "INF" : "-INF";
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::general, 15);
    // A failed conversion gives the empty text.
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // to_chars writes "1e+20" / "1e-07"; scripts and the game's tools write "1E20" / "1E-7".
    const std::size_t e = out.find('e');
    if (e != std::string::npos) {
        // "1e+20": sign dropped, "20" kept, giving "1E20". "1e-07": sign "-", leading zeros
        // removed, giving "1E-7".
        std::string exponent = out.substr(e + 1);
        std::string sign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                sign = "-";
            exponent.erase(0, 1);
        }
        const std::size_t digits = exponent.find_first_not_of('0');
        exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
        out = out.substr(0, e) + "E" + sign + exponent;
    }
    return out;
}

} // namespace dodari
