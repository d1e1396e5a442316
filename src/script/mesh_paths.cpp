/*
 * Provides string helpers on backslash-separated catalogue paths, which meshCandidates combines
 * into the ordered list of mesh paths to try. None of them touches the catalogue.
 */
#include "script/mesh_paths.h"

#include "script/script_text.h"

namespace dodari {

std::string folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string oneFolderUp(std::string_view path)
{
    const std::size_t last = path.rfind('\\');
    if (last == std::string_view::npos || last == 0)
        return std::string(path);
    // Example: "A\B\C\" has last = 5 and before = 3, giving "A\B\"; "A\B\f.x" gives "A\f.x".
    const std::size_t before = path.rfind('\\', last - 1);
    if (before == std::string_view::npos)
        return std::string(path);
    std::string out(path.substr(0, before + 1));
    out.append(path.substr(last + 1));
    return out;
}

std::string withExtension(std::string_view path, std::string_view ext)
{
    const std::size_t slash = path.rfind('\\');
    const std::size_t dot = path.rfind('.');
    std::string out(path);
    // Requiring dot > slash ignores a dot inside a folder name, so "A.B\c" gets ".ftl" appended
    // and becomes "A.B\c.ftl".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        out.erase(dot);
    out.append(ext);
    return out;
}

std::vector<std::string> meshCandidates(const std::string& scriptPath, const std::string& scriptName,
                                        const std::string& meshName)
{
    std::vector<std::string> out;
    const std::string folder = folderOf(scriptPath);
    if (!meshName.empty()) {
        // With a mesh name, the folder two levels above the script's folder is tried first, then
        // the one level above. For folder "X\Y\Z\" this gives "GAME\X\" and then "GAME\X\Y\".
        out.push_back("GAME\\" + oneFolderUp(oneFolderUp(folder)) + withExtension(meshName, ".ftl"));
        out.push_back("GAME\\" + oneFolderUp(folder) + withExtension(meshName, ".ftl"));
    } else if (!scriptName.empty()) {
        out.push_back("GAME\\" + oneFolderUp(oneFolderUp(folder)) + scriptName + "\\" + scriptName + ".ftl");
    } else {
        // This is the only candidate built without the "GAME\" prefix.
        out.push_back(withExtension(scriptPath, ".ftl"));
    }
    out.push_back("GAME\\" + withExtension(scriptPath, ".ftl"));
    out.push_back("GAME\\" + withExtension(oneFolderUp(scriptPath), ".ftl"));
    // The folder is compared upper-cased, so a player script with any ASCII case gets the human
    // base mesh as its last candidate.
    if (upperAscii(folder) == "GRAPH\\OBJ3D\\INTERACTIVE\\PLAYER\\")
        out.push_back("GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.FTL");
    return out;
}

} // namespace dodari
