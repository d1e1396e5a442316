#pragma once
// Extracting whole parts of the catalogue to a folder ("Extract All data", dodari-pak extract).
//
// Nothing is ever written outside the target folder: a node whose name (or whose folder's name)
// is empty, ".", "..", holds a separator, a drive colon or a control character is refused and
// reported. Failures never stop the walk; they are gathered and reported once at the end.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

class Catalogue;
class IProgress;
struct TreeNode;

struct ExtractOptions {
    bool imagesAsPng = false; // BMP, JPG and TGA entries are decoded and saved as ".png"
};

struct ExtractFailure {
    std::string target; // the file that was to be written
    std::string reason;
};

struct ExtractReport {
    std::size_t extracted = 0;
    // Entries left out because an earlier archive of the game holds the same path (the one the
    // catalogue shows and the game reads is extracted).
    std::size_t overridden = 0;
    std::vector<ExtractFailure> failures;
    // One "Bug with this file : <target>" line (CR LF ended) per failure; empty when all went well.
    std::string errorText() const;
};

// Why a catalogue name cannot be used as a file or folder name below the target, or nullopt when
// it can.
std::optional<std::string> unsafeNameReason(std::string_view name);

// Extracts every entry below (and including) the given nodes, each to baseDir + its catalogue
// path. baseDir is a native folder; existing folders below it are reused in whatever case they are
// spelled. Progress: range = number of nodes walked, caption = the entry's name.
ExtractReport extractAll(const Catalogue& catalogue, const std::vector<const TreeNode*>& nodes,
                         const std::string& baseDir, const ExtractOptions& options, IProgress* progress);

} // namespace dodari
