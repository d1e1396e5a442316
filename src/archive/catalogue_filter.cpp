// Find in the catalogue: pattern rule and the one-pass match over the flat path copy.
#include "archive/catalogue_filter.h"

#include <algorithm>
#include <cstring>

#include "archive/catalogue.h"

namespace dodari {

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Glob match of pattern against text, both upper-cased; '*' any run, '?' one character. Iterative
// with one back-track point, so a hostile pattern of many stars costs O(text × pattern) at worst.
bool globMatches(std::string_view text, std::string_view pattern)
{
    std::size_t t = 0, p = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool hasWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// A glob without '?': its literal runs between stars, found one after another. Far cheaper than
// the general matcher on the common patterns ("*.tea", "npc*guard").
bool segmentsMatch(std::string_view text, const std::vector<std::string>& segments, bool anchoredStart,
                   bool anchoredEnd)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string& seg = segments[i];
        const bool first = i == 0, last = i + 1 == segments.size();
        if (last && anchoredEnd) {
            if (text.size() < at + seg.size() || text.compare(text.size() - seg.size(), seg.size(), seg) != 0)
                return false;
            return !(first && anchoredStart) || text.size() == seg.size();
        }
        if (first && anchoredStart) {
            if (text.compare(0, seg.size(), seg) != 0)
                return false;
            at = seg.size();
            continue;
        }
        const std::size_t found = text.find(seg, at);
        if (found == std::string_view::npos)
            return false;
        at = found + seg.size();
    }
    return true;
}

// The compiled form of one normalised pattern: a plain substring, or a glob over the whole path.
struct Matcher {
    std::string glob;      // used when wildcard
    std::string_view text; // used when !wildcard
    bool wildcard = false;
    bool plainGlob = false; // a glob without '?': matched by its literal runs
    std::vector<std::string> segments;
    bool anchoredStart = false, anchoredEnd = false;

    explicit Matcher(std::string_view normalised)
    {
        wildcard = hasWildcard(normalised);
        if (!wildcard) {
            text = normalised;
            return;
        }
        const bool extensionFilter = normalised.size() >= 2 && normalised[0] == '*' && normalised[1] == '.';
        glob.reserve(normalised.size() + 2);
        if (normalised.front() != '*')
            glob += '*';
        glob += normalised;
        if (!extensionFilter && glob.back() != '*')
            glob += '*';
        plainGlob = glob.find('?') == std::string::npos;
        if (plainGlob) {
            anchoredStart = glob.front() != '*';
            anchoredEnd = glob.back() != '*';
            std::size_t start = 0;
            while (start <= glob.size()) {
                const std::size_t star = std::min(glob.find('*', start), glob.size());
                if (star > start)
                    segments.emplace_back(glob, start, star - start);
                start = star + 1;
            }
        }
    }

    bool operator()(std::string_view upperPath) const
    {
        if (!wildcard)
            return upperPath.find(text) != std::string_view::npos;
        if (plainGlob)
            return segmentsMatch(upperPath, segments, anchoredStart, anchoredEnd);
        return globMatches(upperPath, glob);
    }
};

} // namespace

std::string CatalogueFilter::normalisePattern(std::string_view pattern)
{
    std::string out(pattern);
    for (char& c : out)
        c = c == '/' ? '\\' : upperAscii(c);
    return out;
}

bool CatalogueFilter::pathMatches(std::string_view upperPath, std::string_view pattern)
{
    const std::string normalised = normalisePattern(pattern);
    if (normalised.empty())
        return false;
    return Matcher(normalised)(upperPath);
}

void CatalogueFilter::index(const Catalogue& catalogue)
{
    nodes_.clear();
    offsets_.clear();
    paths_.clear();
    nodes_.reserve(catalogue.nodeCount());
    offsets_.reserve(catalogue.nodeCount() + 1);

    // Depth first in tree order with an explicit stack (folders may nest deeply); the path of the
    // current folder is kept in one buffer and cut back when the walk climbs.
    struct Frame {
        const std::vector<std::unique_ptr<TreeNode>>* children;
        std::size_t next;
        std::size_t pathLength; // length of prefix for this level's children
    };
    std::string prefix;
    std::vector<Frame> stack;
    stack.push_back({&catalogue.roots(), 0, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children->size()) {
            stack.pop_back();
            continue;
        }
        const TreeNode* node = (*frame.children)[frame.next++].get();
        prefix.resize(frame.pathLength);
        for (char c : node->text)
            prefix += upperAscii(c);
        if (node->isEntry()) {
            nodes_.push_back(node);
            offsets_.push_back(static_cast<std::uint32_t>(paths_.size()));
            paths_ += prefix;
        }
        if (!node->children.empty()) {
            const std::size_t length = prefix.size() + 1;
            prefix += '\\';
            stack.push_back({&node->children, 0, length});
        }
    }
    offsets_.push_back(static_cast<std::uint32_t>(paths_.size()));
    indexed_ = true;
}

CatalogueMatches CatalogueFilter::match(std::string_view pattern, bool withFolders) const
{
    CatalogueMatches result;
    const std::string normalised = normalisePattern(pattern);
    if (normalised.empty())
        return result;
    const Matcher matcher(normalised);
    const char* base = paths_.data();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const std::string_view path(base + offsets_[i], offsets_[i + 1] - offsets_[i]);
        if (matcher(path))
            result.entries.push_back(nodes_[i]);
    }
    if (!withFolders)
        return result;

    // Matches come in tree order, so appending each newly reached node to its parent's list keeps
    // every list in tree order. The climb stops at the first folder already reached.
    for (const TreeNode* node : result.entries) {
        const TreeNode* child = node;
        while (true) {
            auto [it, inserted] = result.children.try_emplace(child->parent);
            it->second.push_back(child);
            if (!inserted || child->parent == nullptr)
                break;
            // The folder is newly reached: it must be listed under its own parent too.
            child = child->parent;
        }
    }
    return result;
}

} // namespace dodari
