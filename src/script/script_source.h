#pragma once
// Where the script loader gets its text: the bytes of a catalogue entry, by path.
#include <optional>
#include <string>

namespace dodari {

struct TreeNode;

class IScriptSource {
public:
    virtual ~IScriptSource() = default;
    // The bytes of the entry at `path` (any letter case, extension ignored), or nothing when the
    // catalogue has no such entry. Read failures of an existing entry throw.
    virtual std::optional<std::string> readEntry(const std::string& path) = 0;

    // The bytes of the script being loaded. `node`, when known, is its catalogue node, which a
    // catalogue-backed source reads directly rather than by path.
    virtual std::optional<std::string> readScript(const std::string& path, const TreeNode* node)
    {
        (void)node;
        return readEntry(path);
    }
};

} // namespace dodari
