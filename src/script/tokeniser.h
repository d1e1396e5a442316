#pragma once
// Cuts a script line into tokens. Nothing is dropped: the tokens joined give the line back, except
// that tabs inside blank runs come back as blanks.
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

std::vector<std::string> cutTokens(std::string_view line);

// Calls sink(token) for each token without building a list (the colouring pass runs this on
// every line of every loaded script).
template <typename Sink>
void forEachToken(std::string_view line, Sink&& sink);

namespace detail {
inline bool isBlankSep(char c) { return c == ' ' || c == '\t'; }
inline bool isSeparator(char c) { return isBlankSep(c) || c == '(' || c == ')'; }
} // namespace detail

template <typename Sink>
void forEachToken(std::string_view line, Sink&& sink)
{
    std::size_t i = 0;
    const std::size_t n = line.size();
    std::string token;
    while (i < n) {
        const std::size_t start = i;
        const char c = line[i];
        if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            i = close == std::string_view::npos ? n : close + 1;
            token.assign(line.substr(start, i - start));
        } else if (detail::isBlankSep(c)) {
            while (i < n && detail::isBlankSep(line[i]))
                ++i;
            token.assign(i - start, ' ');
        } else if (c == '(' || c == ')') {
            while (i < n && line[i] == c)
                ++i;
            token.assign(line.substr(start, i - start));
        } else {
            while (i < n && !detail::isSeparator(line[i]))
                ++i;
            token.assign(line.substr(start, i - start));
        }
        sink(static_cast<const std::string&>(token));
    }
}

} // namespace dodari
