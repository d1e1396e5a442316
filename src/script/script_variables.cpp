// Script variables: a list of NAME=value pairs, and how operands read them.
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Index of the pair for `upperName`, or npos.
std::size_t findPair(const std::vector<std::string>& vars, const std::string& upperName)
{
    // A pair matches when its first name-length characters, upper-cased, equal the name and are
    // followed by "=". Example: "HP=10" matches "HP" but not "H".
    for (std::size_t i = 0; i < vars.size(); ++i) {
        const std::string& v = vars[i];
        if (v.size() > upperName.size() && v[upperName.size()] == '=' &&
            upperAscii(std::string_view(v).substr(0, upperName.size())) == upperName)
            return i;
    }
    return std::string::npos;
}

constexpr char kSection = static_cast<char>(0xA7); // "§"
constexpr char kPound = static_cast<char>(0xA3);   // "£"

} // namespace

void TScriptObj::setVariable(const std::string& name, const std::string& value)
{
    const std::string key = upperAscii(name);
    // An empty name changes nothing.
    if (key.empty())
        return;
    const std::size_t at = findPair(variables, key);
    // An empty value removes the pair, so storedVariable then returns nothing rather than an empty
    // string.
    if (value.empty()) {
        if (at != std::string::npos)
            variables.erase(variables.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    // Keys are stored upper-cased, so a lookup in any letter case finds them.
    if (at != std::string::npos)
        variables[at] = key + "=" + value;
    else
        variables.push_back(key + "=" + value);
}

std::optional<std::string> TScriptObj::storedVariable(const std::string& name) const
{
    const std::string key = upperAscii(name);
    const std::size_t at = findPair(variables, key);
    if (at == std::string::npos)
        return std::nullopt;
    return variables[at].substr(key.size() + 1);
}

std::string TScriptObj::getVariable(const std::string& name) const
{
    return storedVariable(name).value_or(std::string());
}

std::string TScriptObj::resolveOperand(const std::string& token) const
{
    // Quoted strings and tokens starting with a digit are literals and come back unchanged.
    if (token.empty() || token[0] == '"' || (token[0] >= '0' && token[0] <= '9'))
        return token;
    // The lookup uses the whole token, prefix included.
    const std::optional<std::string> value = storedVariable(token);
    switch (token[0]) {
    // An unset "#", "&", "@" or "§" variable reads as "0". "$" and "£" values come back quoted, as
    // "\"\"" when unset. Any other token falls back to itself.
    case '#':
    case '&':
    case '@':
    case kSection:
        return value.value_or("0");
    case '$':
    case kPound:
        return "\"" + value.value_or(std::string()) + "\"";
    default:
        return value.value_or(token);
    }
}

} // namespace dodari
