/*
 * Turns catalogue-relative paths into native paths by walking the game directory one component at
 * a time, matching each name without regard to ASCII case against cached folder listings.
 * listing() reads a folder, sorts its entries by native bytes and indexes them by upper-cased
 * catalogue spelling. find() and findAll() choose among spellings of one name; resolveExisting
 * backtracks through every spelling, while resolveForWrite takes the first match at each level.
 * noteCreated patches cached listings after this process adds names. The public methods lock
 * mutex_ before touching cache_, and the private helpers run only under that lock.
 */
#include "platform/path_resolver.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/cp1252.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// A listing is cached only this many folders deep; beyond that the cache starts afresh, which
// keeps memory bounded when a whole disk is walked.
constexpr std::size_t kMaxCachedFolders = 8192;

// A folder changed less than this before its listing was read may change again within the same
// mtime tick; such a listing is read again on next use.
constexpr long long kRacySeconds = 2;

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

enum class Split { Ok, Unsafe };

// Appends each non-empty run between separators to out, so "\\graph\\\\obj3d\\" gives {"graph",
// "obj3d"}. It stops at the first ".", ".." or NUL-bearing part and returns Unsafe with out partly
// filled; callers then discard out.
Split splitComponents(const std::string& relPath, std::vector<std::string>& out)
{
    std::size_t pos = 0;
    while (pos < relPath.size()) {
        if (isSeparator(relPath[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < relPath.size() && !isSeparator(relPath[end]))
            ++end;
        std::string part = relPath.substr(pos, end - pos);
        if (part == "." || part == ".." || part.find('\0') != std::string::npos)
            return Split::Unsafe;
        out.push_back(std::move(part));
        pos = end;
    }
    return Split::Ok;
}

// An empty path stands for the current folder when stat and the directory iterator are used, while
// joinNative keeps "" so that joined paths stay relative and carry no "./" prefix.
std::string dirForListing(const std::string& path)
{
    return path.empty() ? std::string(".") : path;
}

// Avoids a doubled separator: "game/" + "x" and "game" + "x" both give "game/x"; an empty dir
// gives the bare name.
std::string joinNative(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + '/' + name;
}

} // namespace

std::string toNativePath(const std::string& backslashPath)
{
    std::string joined;
    joined.reserve(backslashPath.size());
    // Separator runs are collapsed before the encoding is converted, so "\\a\\\\b\\" becomes
    // "/a/b/" first.
    for (std::size_t i = 0; i < backslashPath.size(); ++i) {
        const char c = backslashPath[i];
        if (isSeparator(c)) {
            if (joined.empty() || joined.back() != '/')
                joined += '/';
        } else {
            joined += c;
        }
    }
    return utf8FromCp1252(joined);
}

std::string catalogueNameFromNative(const std::string& nativeName)
{
    // Valid UTF-8 names are converted back to Windows-1252; any other bytes are kept as they are,
    // taken to be Windows-1252 already.
    return isValidUtf8(nativeName) ? cp1252FromUtf8(nativeName) : nativeName;
}

std::string withTrailingSeparator(std::string nativeDir)
{
    if (nativeDir.empty())
        return nativeDir;
    // Only the trailing run of slashes collapses, so "a//" gives "a/" and "/" stays "/".
    while (nativeDir.size() > 1 && nativeDir.back() == '/' && nativeDir[nativeDir.size() - 2] == '/')
        nativeDir.pop_back();
    if (nativeDir.back() != '/')
        nativeDir += '/';
    return nativeDir;
}

const PathResolver::Listing* PathResolver::listing(const std::string& dirPath)
{
    struct stat st {};
    // stat follows symbolic links. A missing folder or a non-folder drops any cached listing for
    // that key and yields null.
    if (::stat(dirPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cache_.erase(dirPath);
        return nullptr;
    }
    const auto sec = static_cast<long long>(st.st_mtim.tv_sec);
    const auto nsec = static_cast<long long>(st.st_mtim.tv_nsec);
    const auto inode = static_cast<unsigned long long>(st.st_ino);

    auto it = cache_.find(dirPath);
    // Reuse requires a trusted listing and the same inode and nanosecond mtime; otherwise the
    // folder is read again.
    if (it != cache_.end() && it->second.trusted && it->second.mtimeSec == sec
        && it->second.mtimeNsec == nsec && it->second.inode == inode) {
        return &it->second;
    }

    // Only adding a new key can clear the cache. This invalidates every Listing and Item pointer
    // handed out earlier, which is why resolveFrom copies names before recursing.
    if (it == cache_.end() && cache_.size() >= kMaxCachedFolders)
        cache_.clear();

    Listing fresh;
    fresh.mtimeSec = sec;
    fresh.mtimeNsec = nsec;
    fresh.inode = inode;
    // For example, with the folder mtime at 100 and the clock at 101, the gap of 1 is under 2, so
    // the listing is reread on next use even if the mtime is unchanged; at 102 it is trusted.
    fresh.trusted = static_cast<long long>(std::time(nullptr)) - sec >= kRacySeconds;

    std::error_code ec;
    // An iteration error ends the loop; the entries read so far form the listing.
    for (fs::directory_iterator dir(dirPath, ec), end; !ec && dir != end; dir.increment(ec)) {
        Item item;
        item.native = dir->path().filename().string();
        std::error_code typeEc;
        item.isDir = dir->is_directory(typeEc); // follows symbolic links, as opening does
        item.cp1252 = catalogueNameFromNative(item.native);
        fresh.items.push_back(std::move(item));
    }
    ++listingsRead_;
    // Sorting before indexing makes every byKey vector ascend in native byte order, which find and
    // findAll depend on.
    std::sort(fresh.items.begin(), fresh.items.end(),
              [](const Item& a, const Item& b) { return a.native < b.native; });
    for (std::size_t i = 0; i < fresh.items.size(); ++i)
        fresh.byKey[asciiUpper(fresh.items[i].cp1252)].push_back(i);

    Listing& slot = cache_[dirPath];
    slot = std::move(fresh);
    return &slot;
}

const PathResolver::Item* PathResolver::find(const std::string& dirPath, const std::string& component,
                                             Want want)
{
    const Listing* list = listing(dirForListing(dirPath));
    if (list == nullptr)
        return nullptr;
    // An exact catalogue spelling is returned at once; otherwise the first candidate in byte order
    // wins. With "OBJ3D" and "obj3d" on disk and "Obj3d" asked for, "OBJ3D" is returned because
    // 'O' sorts before 'o'. Want::Dir skips files.
    const auto hit = list->byKey.find(asciiUpper(component));
    if (hit == list->byKey.end())
        return nullptr;
    const Item* best = nullptr;
    for (std::size_t index : hit->second) {
        const Item& item = list->items[index];
        if (want == Want::Dir && !item.isDir)
            continue;
        if (item.cp1252 == component)
            return &item;
        if (best == nullptr)
            best = &item; // indices are in byte order of the native names
    }
    return best;
}

std::vector<const PathResolver::Item*> PathResolver::findAll(const std::string& dirPath,
                                                              const std::string& component, Want want)
{
    std::vector<const Item*> found;
    const Listing* list = listing(dirForListing(dirPath));
    if (list == nullptr)
        return found;
    const auto hit = list->byKey.find(asciiUpper(component));
    if (hit == list->byKey.end())
        return found;
    for (std::size_t index : hit->second) {
        const Item& item = list->items[index];
        if (want == Want::Dir && !item.isDir)
            continue;
        // The exact spelling goes to the front; the others keep byte order behind it.
        if (item.cp1252 == component)
            found.insert(found.begin(), &item);
        else
            found.push_back(&item); // indices are in byte order of the native names
    }
    return found;
}

// Depth-first search over spellings: every non-final component must be a folder, and the first
// spelling that leads to a complete path is returned. If "obj3d" lacks the file but "Obj3D" holds
// it, the second folder is tried.
std::optional<std::string> PathResolver::resolveFrom(const std::string& dir,
                                                     const std::vector<std::string>& parts,
                                                     std::size_t index)
{
    const bool last = index + 1 == parts.size();
    // Copies: a deeper listing may evict this folder's cached listing.
    std::vector<std::string> names;
    for (const Item* item : findAll(dir, parts[index], last ? Want::Any : Want::Dir))
        names.push_back(item->native);
    for (const std::string& name : names) {
        const std::string path = joinNative(dir, name);
        if (last)
            return path;
        if (auto deeper = resolveFrom(path, parts, index + 1))
            return deeper;
    }
    return std::nullopt;
}

std::optional<std::string> PathResolver::resolveExisting(const std::string& gameDir,
                                                         const std::string& relPath)
{
    std::vector<std::string> parts;
    if (splitComponents(relPath, parts) == Split::Unsafe)
        return std::nullopt;

    std::lock_guard lock(mutex_);
    // A relPath that is empty or made only of separators names gameDir itself, provided gameDir is
    // a folder.
    if (parts.empty()) {
        struct stat st {};
        if (::stat(dirForListing(gameDir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::nullopt;
        return gameDir;
    }
    return resolveFrom(gameDir, parts, 0);
}

// Greedy rather than backtracking: each level takes find()'s single choice. After the first
// missing component, the rest are spelled as given without listing anything, so "GRAPH\\new\\f"
// with only "graph" on disk gives gameDir + "/graph/new/f".
std::string PathResolver::resolveForWrite(const std::string& gameDir, const std::string& relPath)
{
    std::vector<std::string> parts;
    if (splitComponents(relPath, parts) == Split::Unsafe) {
        throw std::runtime_error("Refusing the path \"" + relPath
                                 + "\": it leaves the game directory or holds a forbidden name");
    }

    std::lock_guard lock(mutex_);
    std::string current = gameDir;
    bool existing = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Once something is missing nothing below it can exist, so no further folders are listed.
        const Item* item = existing ? find(current, parts[i], last ? Want::Any : Want::Dir) : nullptr;
        if (item != nullptr) {
            current = joinNative(current, item->native);
        } else {
            existing = false;
            current = joinNative(current, utf8FromCp1252(parts[i]));
        }
    }
    return current;
}

void PathResolver::noteCreated(const std::string& nativePath)
{
    std::lock_guard lock(mutex_);
    std::string path = nativePath;
    while (!path.empty() && path.back() == '/' && path.size() > 1)
        path.pop_back();
    for (;;) {
        const auto slash = path.rfind('/');
        // A name directly under the root, such as "/x", has "/" as its folder; a name with no
        // slash has ".".
        const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty())
            return;
        // The game folder's own listing is cached under its name as given, often with a '/'.
        auto it = cache_.find(dir);
        if (it == cache_.end())
            it = cache_.find(dir + '/');
        if (it == cache_.end())
            return;
        Listing& list = it->second;
        struct stat dirStat {};
        struct stat itemStat {};
        // The walk ends and the entry is dropped when a stat fails or when the cached key is not
        // shorter than path.
        if (path.size() <= it->first.size() || ::stat(it->first.c_str(), &dirStat) != 0 ||
            ::stat(path.c_str(), &itemStat) != 0) {
            cache_.erase(it);
            return;
        }
        // A cached listing of a folder whose inode changed describes another folder, so it is
        // discarded.
        if (static_cast<unsigned long long>(dirStat.st_ino) != list.inode) {
            cache_.erase(it); // another folder now has that name
            return;
        }
        auto& sameKey = list.byKey[asciiUpper(catalogueNameFromNative(name))];
        bool known = false;
        // A name that is already listed, for example a replaced file, is not added twice.
        for (std::size_t index : sameKey)
            known = known || list.items[index].native == name;
        if (!known) {
            Item item;
            item.native = name;
            item.cp1252 = catalogueNameFromNative(name);
            item.isDir = S_ISDIR(itemStat.st_mode);
            list.items.push_back(std::move(item));
            const std::size_t index = list.items.size() - 1;
            // The new item goes at the end of items, but its index is inserted into sameKey at its
            // byte-order position to keep the ordering invariant.
            const auto at = std::lower_bound(sameKey.begin(), sameKey.end(), index, [&](std::size_t a, std::size_t b) {
                return list.items[a].native < list.items[b].native;
            });
            sameKey.insert(at, index);
        }
        list.mtimeSec = static_cast<long long>(dirStat.st_mtim.tv_sec);
        list.mtimeNsec = static_cast<long long>(dirStat.st_mtim.tv_nsec);
        // Trusted despite the recent mtime because this process made the change itself; a
        // simultaneous change by another process goes unseen.
        list.trusted = true;
        // The folders above are walked as well: a listing read just after this process changed
        // the folder (a new subfolder) is otherwise not trusted and read again on every use.
        path = it->first;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
}

void PathResolver::clear()
{
    std::lock_guard lock(mutex_);
    cache_.clear();
}

std::size_t PathResolver::listingsRead() const
{
    std::lock_guard lock(mutex_);
    return listingsRead_;
}

// A function-local static, initialised once even under concurrent first calls.
PathResolver& sharedPathResolver()
{
    static PathResolver resolver;
    return resolver;
}

std::optional<std::string> resolveExisting(const std::string& gameDir, const std::string& relPath)
{
    return sharedPathResolver().resolveExisting(gameDir, relPath);
}

std::string resolveForWrite(const std::string& gameDir, const std::string& relPath)
{
    return sharedPathResolver().resolveForWrite(gameDir, relPath);
}

} // namespace dodari
