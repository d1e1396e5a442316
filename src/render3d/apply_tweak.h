#pragma once
// Replacing a body part (head, chest, leggings or any other selection) of a loaded model by the
// same part of a donor model kept in the "TWEAKS" folder beside the model.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dodari {

class Catalogue;
class T3DObject;

// Entry bytes by catalogue path, shared by the objects of a level so each donor is read once.
using TEntryCache = std::unordered_map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>>;

// Merges the part `part` of the donor "<host folder>\TWEAKS\<file>.FTL" into host: the donor is
// aligned on the junction named point ("HEAD2CHEST" for HEAD, "CHEST2LEGGINGS" for LEGGINGS),
// the host's vertices and faces of the part are replaced by the donor's, groups, selections,
// named points and textures are rebuilt, the pose is reset and attachments re-resolved.
// The parts that keep the junctions (CHEST, or HEAD and LEGGINGS when the chest is replaced)
// take in none of the donor's vertices, so applying the same donor again keeps the mesh's size.
// The donor comes from the cache when it holds the path, else from the catalogue (and is then
// added to the cache). Returns false, leaving host unchanged, when the donor does not exist or
// host is not loaded. A selection or junction point missing in either model is treated as empty
// or as no alignment, so the result is always a drawable mesh.
bool ApplyTweak(T3DObject& host, const std::string& part, const std::string& file, TEntryCache* cache,
                Catalogue& catalogue);

// The same with the donor's bytes already at hand (path is the donor's catalogue path).
void ApplyTweakBytes(T3DObject& host, const std::string& part, const std::vector<std::uint8_t>& donorBytes,
                     const std::string& path);

// "<folder of host's file>" + "TWEAKS\" + file with the extension ".FTL".
std::string TweakPath(const T3DObject& host, const std::string& file);

} // namespace dodari
