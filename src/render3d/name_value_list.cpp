/*
 * Keeps name/value pairs in insertion order in a vector and finds a name by a linear scan that
 * passes both sides through UpperAscii.
 */
#include "render3d/name_value_list.h"

#include "render3d/text_util.h"

namespace dodari {

int TNameValueList::IndexOfName(const std::string& name) const
{
    const std::string key = UpperAscii(name);
    for (std::size_t i = 0; i < pairs_.size(); ++i)
        if (UpperAscii(pairs_[i].first) == key)
            return static_cast<int>(i);
    return -1;
}

void TNameValueList::SetValue(const std::string& name, const std::string& value)
{
    const int i = IndexOfName(name);
    // Empty values are never stored, so an empty string from Value means the name is absent.
    if (value.empty()) {
        if (i >= 0)
            pairs_.erase(pairs_.begin() + i);
        return;
    }
    if (i >= 0)
        pairs_[static_cast<std::size_t>(i)].second = value;
    else
        pairs_.emplace_back(name, value);
}

std::string TNameValueList::Value(const std::string& name) const
{
    const int i = IndexOfName(name);
    return i >= 0 ? pairs_[static_cast<std::size_t>(i)].second : std::string();
}

} // namespace dodari
