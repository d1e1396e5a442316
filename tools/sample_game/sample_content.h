#pragma once
// What the sample game holds, one function per kind of content, and the small helpers they share.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "archive/pak_table_writer.h"
#include "sample_game.h"

namespace dodari::sample {

// The three archives, in the order they are written.
inline const char* const kData = "data.pak";
inline const char* const kGraph = "graph.pak";
inline const char* const kSound = "sound.pak";

// Folders the viewer looks in.
inline const std::string kInteractive = "GRAPH\\obj3d\\interactive\\";
inline const std::string kNpc = kInteractive + "NPC\\";
// One folder node for every item, spelled in lower case throughout.
inline const std::string kItems = kInteractive + "items\\";
inline const std::string kTextures = "GRAPH\\obj3d\\textures\\";
inline const std::string kMeshes = "GAME\\" + kInteractive; // where a script's default mesh is found
inline const std::string kNpcAnims = "GRAPH\\obj3d\\anims\\NPC\\";
inline const std::string kFixAnims = "GRAPH\\obj3d\\anims\\FIX_Inter\\";

// Script text as the game stores it: Windows-1252 lines with CR LF line ends.
std::vector<std::uint8_t> crlfText(std::initializer_list<const char*> lines);
std::vector<std::uint8_t> crlfText(const std::vector<std::string>& lines);
// UTF-16 little-endian with a byte-order mark, as the localisation files are stored.
std::vector<std::uint8_t> utf16Text(std::initializer_list<const char*> lines);

// Entry options: stored as they are, or imploded with a given dictionary size.
PakEntryOptions raw();
PakEntryOptions dictionary(unsigned size);

void addConfig(SampleGame& game);
void addLocalisation(SampleGame& game);
void addIgnoredEntries(SampleGame& game);
void addUserFiles(SampleGame& game);
void addScripts(SampleGame& game);
void addImages(SampleGame& game);
void addCharacterTextures(SampleGame& game);
void addSounds(SampleGame& game);
// The footstep sound, also carried inside the walk animation.
std::vector<std::uint8_t> footstepWav();
void addModels(SampleGame& game);
void addAnimations(SampleGame& game);
// The herald, the texts, speech, ambiances and inventory pictures of the script view's previews.
void addHoverContent(SampleGame& game);
// The herald's localised texts in "english" or "Francais".
std::vector<std::string> heraldTextKeys(const std::string& language);
std::vector<std::uint8_t> utf16Text(const std::vector<std::string>& lines);

void addLevels(SampleGame& game);

} // namespace dodari::sample
