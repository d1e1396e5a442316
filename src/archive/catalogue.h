#pragma once
// The catalogue: one tree of every archive entry of the game directory plus the loose user files,
// and the path index through which the rest of the system finds assets. Toolkit-free; the viewer
// shows it through a lazy item model.
//
// Paths inside the catalogue are Windows-1252 byte strings with '\' as separator, relative to the
// game directory. Only the platform layer turns them into native paths.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/path_index.h"
#include "platform/native_file.h"
#include "archive/progress.h"

namespace dodari {

// Storage for the nodes and records of one catalogue: small blocks cut from a few large ones and
// given back all at once when the tree is cleared. A catalogue holds tens of thousands of nodes;
// with a heap block for each, loading and freeing the tree was mostly the allocator's work.
class NodeArena {
public:
    NodeArena() = default;
    ~NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;

    // size bytes aligned for any node or record.
    void* allocate(std::size_t size);
    // Gives every block back; whatever was made in the arena must be destroyed before.
    void release();

    // Nodes and records the catalogue makes come from its arena (new (arena) T); deleting one, as
    // the owning unique_ptr does, runs its destructor and leaves the memory to the arena. Made with
    // plain new they come from the heap and go back to it. A word in front of each block tells
    // which.
    static void* allocateTagged(std::size_t size, NodeArena* arena);
    static void freeTagged(void* p) noexcept;

private:
    std::vector<void*> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// Tree nodes and records are made by the catalogue in its arena; see NodeArena. A base without
// data: it adds nothing to the objects' size.
struct ArenaAllocated {
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, NodeArena& arena);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, NodeArena& arena) noexcept;
};

// The catalogue record of an entry node. In the archive writer's record list the archive field
// holds the record's name instead and fileCount a directory record's file count.
struct TOrvNode : ArenaAllocated {
    std::string archive;         // full (native) file name of the archive; empty for a user file
    std::int32_t fileCount = 0;
    std::int32_t offset = 0;
    std::int32_t flags = 0;
    std::int32_t uncompressedSize = 0;
    std::int32_t storedSize = 0;
};

// One node of the tree: a directory (no record) or an entry (owns its record). Nodes and records
// live as long as the load that made them: clearing the tree frees them all.
struct TreeNode : ArenaAllocated {
    std::string text;                                // one path component, as spelled in the source
    TreeNode* parent = nullptr;                      // nullptr for root-level nodes
    std::vector<std::unique_ptr<TreeNode>> children; // in tree order
    std::unique_ptr<TOrvNode> data;                  // set for entries only
    int row = 0;                                     // index in the parent's (or root list's) children

    bool isEntry() const { return data != nullptr; }
};

// One archive that could not be read during a load, and why.
struct ArchiveFailure {
    std::string archive;
    std::string message;
};

class Catalogue {
public:
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Game directory as a native path ending in the native separator (may be empty).
    const std::string& gameDir() const { return gameDir_; }

    // Builds the whole tree. args are the program's command-line arguments (without the program
    // name): none = every "*.pak" of gameDir plus the user files; exactly one = the archives matching
    // that pattern (its folder replaces the game directory), no user files; two or more = every
    // archive, no user files. Every readable archive is loaded; the index is always sorted; the
    // archives that failed are returned (never thrown).
    std::vector<ArchiveFailure> LoadCatalogue(const std::string& gameDir,
                                              const std::vector<std::string>& args,
                                              IProgress* progress);

    // Builds the tree from exactly these archive files (native names), without user files. Loose
    // files under gameDir (may be empty: none) still override entries when they are read.
    std::vector<ArchiveFailure> LoadArchives(const std::string& gameDir,
                                             const std::vector<std::string>& archiveFiles,
                                             IProgress* progress);

    // Merges one rewritten archive into the existing tree. Throws ArchiveError on a read failure.
    void ReloadPak(const std::string& archiveFile, IProgress* progress);

    // Root-level nodes, in tree order.
    const std::vector<std::unique_ptr<TreeNode>>& roots() const { return roots_; }
    std::size_t nodeCount() const; // every node of the tree

    // Look-ups (any letter case; FindNodeByPath also ignores the extension and doubled '\').
    TreeNode* FindNodeByPath(const std::string& path);
    TreeNode* FindTreeNode(const std::string& path) const;
    bool TreeHasPath(const std::string& path) const { return FindTreeNode(path) != nullptr; }

    static std::string GetNodePath(const TreeNode* node);
    static std::string DropParentDir(const std::string& path);

    // Used by the archive reader while it walks a table (and by tests).
    TreeNode* ForceDirNode(std::string_view dirPath);
    TreeNode* AddEntryNode(std::string_view name, const std::string& archiveFile, TreeNode* dirNode,
                           std::int32_t offset, std::int32_t flags, std::int32_t uncompressedSize,
                           std::int32_t storedSize);
    // The version of each archive whose table the tree holds, recorded when the table was read:
    // an entry's offsets belong to that version only.
    void noteArchiveStamp(const std::string& archiveFile, const FileStamp& stamp);
    const FileStamp* archiveStamp(const std::string& archiveFile) const;
    PathIndex& pathIndex() { return index_; }
    const PathIndex& pathIndex() const { return index_; }
    // In reload mode AddEntryNode updates an existing entry and returns nullptr; this is that entry
    // (nullptr after an AddEntryNode that created a node).
    TreeNode* lastUpdatedEntry() const { return lastUpdated_; }

    // The tree's sort rule: directories first, then by upper-cased text.
    static bool treeLess(const TreeNode& a, const TreeNode& b);

    // Called around every change of the tree's shape (load, reload), so that a view can reset
    // itself once instead of hearing about each node.
    std::function<void()> onBeginReset;
    std::function<void()> onEndReset;

private:
    struct DirList; // the directory-node list of one load or reload
    struct ResetScope;
    void clearTree();
    void destroyTree();
    TreeNode* addChild(TreeNode* parent, std::string_view text, std::unique_ptr<TOrvNode> data);
    TreeNode* walk(std::string_view path, bool stemLast, bool directoriesOnly) const;
    void loadArchiveList(const std::vector<std::string>& archiveFiles, IProgress* progress,
                         std::vector<ArchiveFailure>& failures);
    void scanUserData(const std::string& nativeDir, const std::string& relDir, int depth);
    void sortTree();
    DirList& dirList();

    std::string gameDir_;
    NodeArena arena_; // declared before the tree: the nodes are destroyed before their storage
    std::vector<std::unique_ptr<TreeNode>> roots_;
    std::size_t nodeCount_ = 0;
    PathIndex index_;
    bool reloadMode_ = false;
    bool loading_ = false; // a fresh load: every directory of the tree is in the list
    std::unique_ptr<DirList> dirs_;
    TreeNode* lastUpdated_ = nullptr;
    std::unordered_map<std::string, FileStamp> archiveStamps_;
    std::string keyBuffer_;
    std::string dirKeyBuffer_;
    std::string pathKeyBuffer_;
};

} // namespace dodari
