#pragma once
// Values fixed once at start-up and read by every view of the window.
#include <string>

namespace dodari {

// The game directory as a native path ending in the native separator; empty when the user
// cancelled the folder dialog (archives are then looked for relative to the current directory).
extern std::string GameDir;

// The language of the game's text, from "cfg.ini"; the localisation file of the scripts is
// "LOCALISATION\Utext_" + LanguageName + ".ini". Empty when the game has no language setting.
extern std::string LanguageName;

} // namespace dodari
