#pragma once
// What the catalogue's source files share and nobody else needs: the game's upper-casing and path
// helpers, and the directory-node list of one load or reload.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/catalogue.h"

namespace dodari {

namespace catalogue_detail {

// The game's upper-casing: ASCII letters only.
inline char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folders nested deeper than this are not scanned (a guard against link cycles on disk).
inline constexpr int kMaxScanDepth = 64;

inline bool equalsUpper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upperAscii(text[i]) != upper[i])
            return false;
    return true;
}

inline std::string_view stemOf(std::string_view text)
{
    const auto dot = text.rfind('.');
    return dot == std::string_view::npos ? text : text.substr(0, dot);
}

// Upper-cases, collapses doubled '\' and drops leading and trailing '\'.
inline std::string normalizedUpperPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out.push_back(upperAscii(c));
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

inline std::string fileNameOf(const std::string& nativeFile)
{
    const auto sep = nativeFile.find_last_of("/\\");
    return sep == std::string::npos ? nativeFile : nativeFile.substr(sep + 1);
}

} // namespace catalogue_detail

// The directory nodes met during one load or reload, keyed by parent node and upper-cased name,
// so that finding or making a folder costs one look-up per path component however deep or wide
// the tree is.
struct Catalogue::DirList {
    std::unordered_map<std::string, TreeNode*> nodes;
    // Whole paths asked for before, upper-cased as given: archives repeat each other's folders,
    // and one look-up of the whole path is cheaper than one per component.
    std::unordered_map<std::string, TreeNode*> paths;
    // Parents whose directory children, made before this list existed, are in nodes already.
    std::unordered_set<const TreeNode*> listed;

    static void makeKey(const TreeNode* parent, std::string_view name, std::string& key)
    {
        key.resize(sizeof parent + name.size());
        std::memcpy(key.data(), &parent, sizeof parent);
        char* out = key.data() + sizeof parent;
        for (const char c : name)
            *out++ = catalogue_detail::upperAscii(c);
    }
};

} // namespace dodari
