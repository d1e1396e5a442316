#include "archive/path_index.h"

#include "platform/cp1252.h"

namespace dodari {

void PathIndex::makeKeyInto(std::string_view path, std::string& key)
{
    key.clear();
    key.reserve(path.size());
    std::size_t lastSep = std::string::npos;
    std::size_t lastDot = std::string::npos;
    for (char c : path) {
        if (c == '\\') {
            if (!key.empty() && key.back() == '\\')
                continue;
            lastSep = key.size();
        } else if (c == '.') {
            lastDot = key.size();
        }
        key.push_back(asciiUpperChar(c));
    }
    // Only a dot inside the last component starts an extension.
    if (lastDot != std::string::npos && (lastSep == std::string::npos || lastDot > lastSep))
        key.resize(lastDot);
}

std::string PathIndex::makeKey(std::string_view path)
{
    std::string key;
    makeKeyInto(path, key);
    return key;
}

void PathIndex::clear()
{
    map_.clear();
    duplicates_ = 0;
    sorted_ = false;
}

void PathIndex::add(std::string_view path, TreeNode* node)
{
    makeKeyInto(path, scratch_);
    auto it = map_.find(std::string_view(scratch_));
    if (it == map_.end()) {
        map_.emplace(scratch_, node);
        return;
    }
    if (!sorted_) {
        ++duplicates_;
        if (it->second == nullptr)
            it->second = node;
        return;
    }
    if (it->second == nullptr)
        it->second = node;
}

std::optional<TreeNode*> PathIndex::find(std::string_view key) const
{
    auto it = map_.find(key);
    if (it == map_.end())
        return std::nullopt;
    return it->second;
}

} // namespace dodari
