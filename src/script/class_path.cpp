/*
 * Derives a script's class script path and a bare file title from backslash-separated catalogue
 * paths.
 */
#include "script/class_path.h"

#include "script/script_text.h"

namespace dodari {

std::string classScriptPath(const std::string& scriptPath)
{
    const std::size_t slash = scriptPath.rfind('\\');
    if (slash == std::string::npos)
        return {};
    const std::string name = scriptPath.substr(slash + 1);
    const std::string folder = scriptPath.substr(0, slash);
    const std::size_t up = folder.rfind('\\');
    // The script's own folder is dropped: A\B\N.asl gives A\N.ASL, and B\N.asl, with no folder
    // above B, gives N.ASL.
    const std::string parent = up == std::string::npos ? std::string() : folder.substr(0, up + 1);
    return upperAscii(parent + name);
}

std::string scriptFileTitle(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last dot is cut, so a.b.asl gives a.b.
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace dodari
