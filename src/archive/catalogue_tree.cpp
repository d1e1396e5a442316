// The catalogue's tree: making and freeing nodes, its sort, look-ups by path, and the folders and
// entries the archive reader adds.
#include "archive/catalogue.h"

#include <algorithm>
#include <cstring>

#include "archive/catalogue_internal.h"
#include "platform/cp1252.h"

namespace dodari {

using namespace catalogue_detail;

Catalogue::Catalogue() = default;

Catalogue::~Catalogue()
{
    destroyTree();
}

std::size_t Catalogue::nodeCount() const
{
    return nodeCount_;
}

Catalogue::DirList& Catalogue::dirList()
{
    if (!dirs_)
        dirs_ = std::make_unique<DirList>();
    return *dirs_;
}

// Frees the nodes one at a time: left to the node destructors, an archive with a folder path
// thousands of levels deep would recurse once per level and run out of stack.
void Catalogue::destroyTree()
{
    std::vector<std::unique_ptr<TreeNode>> pending = std::move(roots_);
    roots_.clear();
    while (!pending.empty()) {
        std::unique_ptr<TreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
    }
    arena_.release();
}

void Catalogue::clearTree()
{
    index_.clear();
    dirs_.reset();
    destroyTree();
    nodeCount_ = 0;
    lastUpdated_ = nullptr;
    archiveStamps_.clear();
}

void Catalogue::noteArchiveStamp(const std::string& archiveFile, const FileStamp& stamp)
{
    archiveStamps_[archiveFile] = stamp;
}

const FileStamp* Catalogue::archiveStamp(const std::string& archiveFile) const
{
    const auto it = archiveStamps_.find(archiveFile);
    return it == archiveStamps_.end() ? nullptr : &it->second;
}

TreeNode* Catalogue::addChild(TreeNode* parent, std::string_view text, std::unique_ptr<TOrvNode> data)
{
    auto& siblings = parent ? parent->children : roots_;
    std::unique_ptr<TreeNode> node(new (arena_) TreeNode);
    node->text.assign(text);
    node->parent = parent;
    node->data = std::move(data);
    node->row = static_cast<int>(siblings.size());
    siblings.push_back(std::move(node));
    ++nodeCount_;
    return siblings.back().get();
}

bool Catalogue::treeLess(const TreeNode& a, const TreeNode& b)
{
    const bool aDir = !a.isEntry();
    const bool bDir = !b.isEntry();
    if (aDir != bDir)
        return aDir;
    const std::size_t n = std::min(a.text.size(), b.text.size());
    const char* pa = a.text.data();
    const char* pb = b.text.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Equal bytes are equal upper-cased: only a difference needs the case rule.
        if (pa[i] == pb[i])
            continue;
        const auto ca = static_cast<unsigned char>(upperAscii(pa[i]));
        const auto cb = static_cast<unsigned char>(upperAscii(pb[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.text.size() < b.text.size();
}

namespace {

// Sorts one level of the tree, keeping the arrival order of equal names.
void sortLevel(std::vector<std::unique_ptr<TreeNode>>& nodes)
{
    auto less = [](const std::unique_ptr<TreeNode>& a, const std::unique_ptr<TreeNode>& b) {
        return Catalogue::treeLess(*a, *b);
    };
    // Archives list their folders in order already; only an unsorted level pays for a sort.
    if (std::is_sorted(nodes.begin(), nodes.end(), less))
        return;
    // A folder merged from a few archives is a handful of sorted runs: insertion sort is quick on
    // it and needs no buffer.
    constexpr std::size_t kInsertionSortLimit = 48;
    if (nodes.size() > kInsertionSortLimit) {
        std::stable_sort(nodes.begin(), nodes.end(), less);
        return;
    }
    for (auto it = nodes.begin() + 1; it != nodes.end(); ++it) {
        if (!less(*it, *(it - 1)))
            continue;
        // After every equal name already placed: the sort keeps arrival order.
        const auto place = std::upper_bound(nodes.begin(), it, *it, less);
        std::unique_ptr<TreeNode> moving = std::move(*it);
        std::move_backward(place, it, it + 1);
        *place = std::move(moving);
    }
}

} // namespace

// Level by level with a list of pending levels instead of recursion, so that the depth of the
// tree never reaches the stack.
void Catalogue::sortTree()
{
    std::vector<std::vector<std::unique_ptr<TreeNode>>*> pending{&roots_};
    while (!pending.empty()) {
        auto& nodes = *pending.back();
        pending.pop_back();
        sortLevel(nodes);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->row = static_cast<int>(i);
            if (!nodes[i]->children.empty())
                pending.push_back(&nodes[i]->children);
        }
    }
}

// Walks the tree by the components of path. Intermediate components match directory nodes by
// full name; the last one matches by full name, or by name without extension when stemLast.
TreeNode* Catalogue::walk(std::string_view rawPath, bool stemLast, bool directoriesOnly) const
{
    const std::string path = normalizedUpperPath(rawPath);
    if (path.empty())
        return nullptr;
    const std::vector<std::unique_ptr<TreeNode>>* level = &roots_;
    std::size_t start = 0;
    while (true) {
        const auto sep = path.find('\\', start);
        const bool last = sep == std::string::npos;
        const std::string_view component =
            std::string_view(path).substr(start, last ? std::string::npos : sep - start);
        TreeNode* found = nullptr;
        for (const auto& node : *level) {
            if (!last || directoriesOnly) {
                if (node->isEntry())
                    continue;
            }
            const std::string_view text = (last && stemLast) ? stemOf(node->text) : std::string_view(node->text);
            if (equalsUpper(text, component)) {
                found = node.get();
                break;
            }
        }
        if (found == nullptr || last)
            return found;
        level = &found->children;
        start = sep + 1;
    }
}

TreeNode* Catalogue::FindTreeNode(const std::string& path) const
{
    return walk(path, false, false);
}

TreeNode* Catalogue::FindNodeByPath(const std::string& path)
{
    PathIndex::makeKeyInto(path, keyBuffer_);
    if (auto hit = index_.find(keyBuffer_))
        return *hit;
    TreeNode* node = walk(keyBuffer_, true, false);
    index_.add(keyBuffer_, node);
    return node;
}

std::string Catalogue::GetNodePath(const TreeNode* node)
{
    if (node == nullptr)
        return {};
    std::size_t length = node->text.size();
    for (const TreeNode* p = node->parent; p; p = p->parent)
        length += p->text.size() + 1;
    std::string path(length, '\\');
    std::size_t end = length;
    for (const TreeNode* p = node; p; p = p->parent) {
        end -= p->text.size();
        path.replace(end, p->text.size(), p->text);
        if (end > 0)
            --end;
    }
    return path;
}

std::string Catalogue::DropParentDir(const std::string& path)
{
    const auto last = path.rfind('\\');
    if (last == std::string::npos || last == 0)
        return path;
    const auto previous = path.rfind('\\', last - 1);
    if (previous == std::string::npos)
        return path;
    return path.substr(0, previous) + path.substr(last);
}

TreeNode* Catalogue::ForceDirNode(std::string_view dirPath)
{
    DirList& list = dirList();
    pathKeyBuffer_.resize(dirPath.size());
    std::transform(dirPath.begin(), dirPath.end(), pathKeyBuffer_.begin(), upperAscii);
    if (auto known = list.paths.find(pathKeyBuffer_); known != list.paths.end())
        return known->second;
    TreeNode* parent = nullptr;
    std::size_t start = 0;
    while (start < dirPath.size()) {
        // Empty components (doubled, leading or trailing '\') name no folder.
        auto sep = dirPath.find('\\', start);
        if (sep == std::string_view::npos)
            sep = dirPath.size();
        const std::string_view name = dirPath.substr(start, sep - start);
        start = sep + 1;
        if (name.empty())
            continue;
        // A folder the tree already holds (from an earlier load, a reload, or another spelling)
        // is reused, never made twice. In a fresh load every folder passes through here, so the
        // list knows them all; otherwise a parent's existing folders join the list on first use.
        if (!loading_ && list.listed.insert(parent).second) {
            for (const auto& child : parent ? parent->children : roots_) {
                if (child->isEntry())
                    continue;
                DirList::makeKey(parent, child->text, dirKeyBuffer_);
                list.nodes.emplace(dirKeyBuffer_, child.get()); // the first of equal names wins
            }
        }
        DirList::makeKey(parent, name, dirKeyBuffer_);
        auto it = list.nodes.find(dirKeyBuffer_);
        if (it == list.nodes.end()) {
            // Normalise the separators but keep the spelling: the node text shows it.
            TreeNode* node = addChild(parent, name, nullptr);
            it = list.nodes.emplace(dirKeyBuffer_, node).first;
        }
        parent = it->second;
    }
    list.paths.emplace(pathKeyBuffer_, parent);
    return parent;
}

TreeNode* Catalogue::AddEntryNode(std::string_view name, const std::string& archiveFile, TreeNode* dirNode,
                                  std::int32_t offset, std::int32_t flags, std::int32_t uncompressedSize,
                                  std::int32_t storedSize)
{
    lastUpdated_ = nullptr;
    if (reloadMode_) {
        // Only an entry of exactly this name is replaced: another extension is another file.
        const std::string upper = asciiUpper(name);
        for (const auto& sibling : dirNode ? dirNode->children : roots_) {
            if (sibling->isEntry() && equalsUpper(sibling->text, upper)) {
                TOrvNode& rec = *sibling->data;
                rec.archive = archiveFile;
                rec.offset = offset;
                rec.flags = flags;
                rec.uncompressedSize = uncompressedSize;
                rec.storedSize = storedSize;
                lastUpdated_ = sibling.get();
                return nullptr;
            }
        }
    }
    std::unique_ptr<TOrvNode> rec(new (arena_) TOrvNode);
    rec->archive = archiveFile;
    rec->offset = offset;
    rec->flags = flags;
    rec->uncompressedSize = uncompressedSize;
    rec->storedSize = storedSize;
    return addChild(dirNode, name, std::move(rec));
}

} // namespace dodari
