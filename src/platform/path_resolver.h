#pragma once
// Case-insensitive resolution of catalogue paths against the game directory.
//
// Catalogue paths are Windows-1252 byte strings with '\' separators, compared without regard to
// ASCII letter case, because the game was made for a case-insensitive file system. On disk the same
// folders may be spelled in any case ("graph/Obj3D" for "GRAPH\obj3d"), so every existence test,
// read, extraction and deletion of a loose file goes through this resolver: it finds what exists
// whatever its case, and when something is to be created it reuses every folder that already
// exists instead of creating a second one in another case.
//
// Native file names are UTF-8 on this system; a catalogue name is converted from Windows-1252 when
// it has to be spelled on disk. Names on disk that are not valid UTF-8 are taken as Windows-1252.
//
// Directory listings are cached and checked against the folder's modification time (and inode) on
// each use. A listing read within two seconds of the folder's last change is not trusted and is read
// again on next use, so changes made within one tick of a coarse file-system clock are not missed.
//
// Limits: only ASCII letters fold (as the game compares names); "." and ".." components and NUL
// bytes are refused; '/' counts as a separator like '\', as it does on the game's own system. When
// several names differ only in case and none matches exactly, the first in byte order is taken.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dodari {

// '\' (and '/') runs become one native separator; the bytes are converted from Windows-1252 to the
// native (UTF-8) file-name encoding. Leading and trailing separators are kept as one.
std::string toNativePath(const std::string& backslashPath);

// The catalogue spelling (Windows-1252) of a name read from disk.
std::string catalogueNameFromNative(const std::string& nativeName);

// The native directory path with exactly one trailing separator ("" stays "": the current folder).
std::string withTrailingSeparator(std::string nativeDir);

class PathResolver {
public:
    // The existing file or folder gameDir + relPath, found whatever the case of each component; an
    // exact-case name wins over other spellings. Empty when nothing exists there or the path is
    // unsafe (a "." or ".." component, a NUL byte). An empty relPath names gameDir itself.
    std::optional<std::string> resolveExisting(const std::string& gameDir, const std::string& relPath);

    // The native path at which gameDir + relPath is to be created or overwritten: existing folders
    // (and an existing final file) in whatever case they exist, the missing rest spelled as given.
    // Creates nothing. Throws std::runtime_error naming the path when it is unsafe.
    std::string resolveForWrite(const std::string& gameDir, const std::string& relPath);

    // Tells the resolver that this process has just created (or replaced) nativePath, a file or
    // folder, with the folders above it that it created: their cached listings take the new
    // names and the folders' new modification times instead of being read again. Without this a
    // writer that creates many files in one folder would read the folder once per file.
    // A change by another process to the same folder at the same moment is then not seen.
    void noteCreated(const std::string& nativePath);

    // Forgets every cached listing.
    void clear();

    // Number of directory listings read from disk so far (for tests and measurements).
    std::size_t listingsRead() const;

private:
    struct Item {
        std::string native;
        std::string cp1252;
        bool isDir = false;
    };
    struct Listing {
        std::vector<Item> items;                                   // in no particular order
        // upper-cased -> items, in byte order of their native names
        std::unordered_map<std::string, std::vector<std::size_t>> byKey;
        long long mtimeSec = 0;
        long long mtimeNsec = 0;
        unsigned long long inode = 0;
        bool trusted = false;
    };
    enum class Want { Dir, Any };

    const Listing* listing(const std::string& dirPath);
    const Item* find(const std::string& dirPath, const std::string& component, Want want);
    // Every spelling of component in dirPath, the exact one first (a game folder may hold both
    // "obj3d" and "Obj3D"; a file may sit in either).
    std::vector<const Item*> findAll(const std::string& dirPath, const std::string& component,
                                     Want want);
    std::optional<std::string> resolveFrom(const std::string& dir,
                                           const std::vector<std::string>& parts, std::size_t index);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Listing> cache_;
    std::size_t listingsRead_ = 0;
};

// The process-wide resolver behind the free functions below.
PathResolver& sharedPathResolver();

std::optional<std::string> resolveExisting(const std::string& gameDir, const std::string& relPath);
std::string resolveForWrite(const std::string& gameDir, const std::string& relPath);

} // namespace dodari
