/*
 * Finds the game directory from three sources, in order: an environment variable naming a folder,
 * the installer's registry value in a Wine prefix's system.reg mapped to a native folder, and a
 * dialog callback supplied by the caller. The registry lookup tries the native key first and then
 * the 32-bit-on-64-bit key. A Windows path is mapped through the prefix's drive links and a
 * resolve that ignores case. Every path found comes back with a trailing separator.
 */
#include "platform/game_dir.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/file_bytes.h"
#include "platform/path_resolver.h"
#include "platform/wine_registry.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGameKey = "Software\\Halvek Studios\\Installed Apps\\orv tenvar";
constexpr std::string_view kGameKey32On64 = "Software\\Wow6432Node\\Halvek Studios\\Installed Apps\\orv tenvar";

bool isFolder(const std::string& path)
{
    std::error_code ec;
    // An empty path counts as no folder, and the error_code keeps permission errors from throwing.
    return !path.empty() && fs::is_directory(path, ec);
}

std::string readWholeFile(const std::string& path)
{
    std::string bytes;
    std::string reason;
    // A missing or unreadable file gives "", in which no key is found.
    return readFileBytes(path, bytes, reason) ? bytes : std::string();
}

} // namespace

std::string winePrefixDir()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        std::string dir = prefix;
        // Trailing slashes are stripped, but a lone "/" is kept.
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.wine";
    return {};
}

std::optional<std::string> gameFolderFromSystemReg(std::string_view systemRegText)
{
    for (std::string_view key : {kGameKey, kGameKey32On64}) {
        std::optional<std::string> folder = registryStringValue(systemRegText, key, "Folder");
        // An empty Folder value falls through to the second key.
        if (folder && !folder->empty())
            return folder;
    }
    return std::nullopt;
}

std::optional<std::string> mapWindowsPathInPrefix(const std::string& prefix, const std::string& windowsPath)
{
    if (windowsPath.size() < 2 || windowsPath[1] != ':')
        return std::nullopt;
    const char letter = windowsPath[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return std::nullopt;
    // Setting bit 0x20 lower-cases an ASCII letter: 'C' (0x43) gives 'c' (0x63).
    const char lower = static_cast<char>(letter | 0x20);

    std::string drive = prefix + "/dosdevices/" + lower + ":";
    // When the dosdevices link is missing, only drive C may fall back to drive_c.
    if (!isFolder(drive)) {
        if (lower != 'c' || !isFolder(prefix + "/drive_c"))
            return std::nullopt;
        drive = prefix + "/drive_c";
    }
    // Resolve the rest in the game's own spelling, whatever its case on disk.
    const std::string rest = cp1252FromUtf8(windowsPath.substr(2));
    const std::optional<std::string> found = resolveExisting(drive, rest);
    if (!found || !isFolder(*found))
        return std::nullopt;
    std::error_code ec;
    // canonical resolves the dosdevices link to its real folder; if that fails, the unresolved
    // path is kept.
    const fs::path real = fs::canonical(*found, ec);
    return withTrailingSeparator(ec ? *found : real.string());
}

std::string discoverGameDir(const std::function<std::string()>& askUser)
{
    if (const char* env = std::getenv("DODARI_GAME_DIR"); env != nullptr && *env != '\0') {
        if (isFolder(env))
            return withTrailingSeparator(env);
        // A variable that names no folder is reported and skipped, and the search goes on.
        std::cerr << "Warning: DODARI_GAME_DIR names \"" << env << "\", which is not a folder; ignored\n";
    }

    const std::string prefix = winePrefixDir();
    if (!prefix.empty()) {
        const std::string systemReg = readWholeFile(prefix + "/system.reg");
        // Any failure along the registry route falls through to asking the user.
        if (const auto folder = gameFolderFromSystemReg(systemReg)) {
            if (const auto mapped = mapWindowsPathInPrefix(prefix, *folder))
                return *mapped;
        }
    }

    if (!askUser)
        return {};
    const std::string chosen = askUser();
    return chosen.empty() ? std::string() : withTrailingSeparator(chosen);
}

} // namespace dodari
