/*
 * Turns a placed object's path into its level name and the paths of its instance and class
 * scripts, using string handling on upper-cased text. The name and the instance script share
 * fileTitle, so the name's title and the script's file name come from the same part of the path.
 * LevelClassScriptPath only drops the last folder of a path in the form LevelInstanceScriptPath
 * produces.
 */
#include "level/level_object_names.h"

#include "script/script_text.h"

namespace dodari {

namespace {

// Either separator counts, so paths with backslashes, slashes or both split at the rightmost one;
// npos when there is none.
std::size_t lastSeparator(const std::string& p)
{
    return p.find_last_of("\\/");
}

// File name without folder and extension.
std::string fileTitle(const std::string& upper)
{
    const std::size_t sep = lastSeparator(upper);
    std::string name = sep == std::string::npos ? upper : upper.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

std::string LevelObjectName(const std::string& objectPath, std::int32_t instance)
{
    // Pad, then keep the last four: 7 -> "00007" -> "0007"; 12345 -> "000012345" -> "2345", so
    // longer numbers lose their leading digits.
    const std::string digits = "0000" + std::to_string(instance);
    return fileTitle(upperAscii(objectPath)) + "_" + digits.substr(digits.size() - 4);
}

std::string LevelInstanceScriptPath(const std::string& objectPath, const std::string& objectName)
{
    std::string p = upperAscii(objectPath);
    const std::size_t graph = p.find("GRAPH\\");
    if (graph != std::string::npos)
        p.erase(0, graph);
    const std::string title = fileTitle(p);
    const std::size_t sep = lastSeparator(p);
    std::string folder = sep == std::string::npos ? std::string() : p.substr(0, sep);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return (folder.empty() ? std::string() : folder + "\\") + objectName + "\\" + title + ".ASL";
}

std::string LevelClassScriptPath(const std::string& instanceScriptPath)
{
    const std::size_t file = lastSeparator(instanceScriptPath);
    if (file == std::string::npos)
        return instanceScriptPath;
    const std::string name = instanceScriptPath.substr(file + 1);
    // When the separator sits at position 0, searching from 0 would find that same separator
    // again, so that case returns just the name below.
    const std::size_t folder = instanceScriptPath.find_last_of("\\/", file == 0 ? 0 : file - 1);
    if (folder == std::string::npos || file == 0)
        return name;
    return instanceScriptPath.substr(0, folder + 1) + name;
}

} // namespace dodari
