#pragma once
// How the interpreter cuts a line into words, shared by its files: the command table, the
// conditions and the commands that read arguments of their own.
#include <string>
#include <string_view>

#include "script/script_numbers.h"
#include "script/script_text.h"

namespace dodari {

// Cuts the first word off `rest`: a quoted word runs to its closing quote (or the end), any other
// word to the next blank. What follows, trimmed, stays in `rest`.
inline std::string takeWord(std::string& rest)
{
    std::size_t end;
    if (!rest.empty() && rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        end = close == std::string::npos ? rest.size() : close + 1;
    } else {
        end = rest.find(' ');
        if (end == std::string::npos)
            end = rest.size();
    }
    std::string word = rest.substr(0, end);
    rest = trimmed(std::string_view(rest).substr(end));
    return word;
}

// The next word with its quotes (if any) removed.
inline std::string takeArgument(std::string& rest)
{
    return std::string(unquoted(takeWord(rest)));
}

} // namespace dodari
