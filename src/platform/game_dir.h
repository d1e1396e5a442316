#pragma once
// Finding the game's installation directory.
//
// In order: the environment variable DODARI_GAME_DIR (when it names a folder); the installer's
// registry value HKEY_LOCAL_MACHINE "\SOFTWARE\Halvek Studios\Installed Apps\orv tenvar" "Folder",
// read from the Wine prefix the game was installed into ($WINEPREFIX, else ~/.wine), whose drive
// letters map to folders through <prefix>/dosdevices; then the user, through the folder dialog the
// window supplies. A 64-bit prefix keeps 32-bit installers' keys under "Software\Wow6432Node", which
// is looked at too. A registry folder that does not exist on this machine counts as no answer.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dodari {

// The game directory as a native path with exactly one trailing separator, or "" when every source
// failed and the user cancelled the dialog. askUser returns the chosen folder or "" on cancel.
std::string discoverGameDir(const std::function<std::string()>& askUser);

// $WINEPREFIX, else $HOME/.wine (no trailing separator).
std::string winePrefixDir();

// The game's "Folder" value (a Windows path) from the text of a prefix's system.reg; nothing when
// missing or empty.
std::optional<std::string> gameFolderFromSystemReg(std::string_view systemRegText);

// A Windows path ("C:\Games\Orv") as a native path inside the Wine prefix: the drive through
// <prefix>/dosdevices/<letter>: (C: also through <prefix>/drive_c), the rest found whatever its case,
// as Wine finds it. Nothing when the path is not drive-absolute or does not exist.
std::optional<std::string> mapWindowsPathInPrefix(const std::string& prefix, const std::string& windowsPath);

} // namespace dodari
