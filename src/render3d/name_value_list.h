#pragma once
// An ordered list of name=value pairs with case-insensitive names, as the object's animation table
// keeps them (animation name -> TEA file name).
#include <string>
#include <utility>
#include <vector>

namespace dodari {

class TNameValueList {
public:
    // Sets the value of name, appending the pair when the name is new; an empty value removes it.
    void SetValue(const std::string& name, const std::string& value);
    // The value stored under name (any letter case), or an empty string.
    std::string Value(const std::string& name) const;
    int IndexOfName(const std::string& name) const;
    void Clear() { pairs_.clear(); }

    int Count() const { return static_cast<int>(pairs_.size()); }
    const std::string& Name(int i) const { return pairs_.at(static_cast<std::size_t>(i)).first; }
    const std::string& ValueAt(int i) const { return pairs_.at(static_cast<std::size_t>(i)).second; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

} // namespace dodari
