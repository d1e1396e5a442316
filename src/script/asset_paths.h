#pragma once
// Where the names in script tokens lead: the catalogue paths of item icons and scripts, inventory
// pictures, textures, sounds (with the ".amb" ambiance indirection), spoken lines, tweak meshes
// and animations. Shared by the hover preview and the double-click navigation.
//
// ".amb" ambiance entries: the path of the sound they play is the text stored from byte offset
// 12 up to the first zero byte (or the end of the entry). An entry of 12 bytes or less, or one
// whose text is empty, plays no sound.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

class Catalogue;
struct TreeNode;

inline const std::string kItemsFolder = "GRAPH\\obj3d\\interactive\\Items\\";
inline const std::string kInventoryFolder = "GRAPH\\interface\\inventory\\";
inline const std::string kTexturesFolder = "GRAPH\\obj3d\\textures\\";
inline const std::string kSpeechFolder = "SPEECH\\english\\";

// A quoted name as the asset rules read it: the surrounding double quotes removed and doubled
// backslashes made single.
std::string assetName(std::string_view token);
// folder + name, where a name that itself begins with '\' drops the folder's trailing '\'.
std::string joinAssetPath(std::string_view folder, std::string_view name);
// The key of a localised-text token ("[goblin]" gives "goblin").
std::string textKey(std::string_view token);
// A sound token's name: without double quotes and without a leading '\'.
std::string soundName(std::string_view token);

std::string itemScriptPath(std::string_view name);
std::string itemIconPath(std::string_view name);
std::string inventoryPicturePath(std::string_view name);
// The ".bmp" path, then the ".jpg" one.
std::vector<std::string> texturePaths(std::string_view name);
// The n-th spoken part of a key (n >= 1): "KEY.wav", then "KEY2.wav", "KEY3.wav", ...
std::string speechPath(std::string_view key, int n);

// The catalogue entry at a path (any letter case, extension ignored as everywhere), or none.
const TreeNode* findEntry(Catalogue& catalogue, const std::string& path);

// The sound path an ".amb" entry's bytes hold, or nothing (see the format above).
std::optional<std::string> ambianceTarget(std::string_view bytes);

// The path of the sound a sound token plays: "SFX\name.wav", "SPEECH\english\name.wav", else the
// sound an "SFX\AMBIANCE\name.amb" names. Nothing when the final path holds no entry. Raises the
// catalogue's read error when an existing ".amb" cannot be read.
std::optional<std::string> resolveSoundPath(Catalogue& catalogue, std::string_view token);

} // namespace dodari
