/*
 * Gathers every token that forEachToken yields into a vector, in line order.
 */
#include "script/tokeniser.h"

namespace dodari {

std::vector<std::string> cutTokens(std::string_view line)
{
    std::vector<std::string> tokens;
    forEachToken(line, [&](const std::string& t) { tokens.push_back(t); });
    return tokens;
}

} // namespace dodari
