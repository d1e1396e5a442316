/*
 * Turns a clicked script token into one navigation step. The text run under the pointer is sorted
 * by kind, and the kind picks a script label row, catalogue paths tried in a fixed order, or a
 * level object. Every catalogue move goes through selectCataloguePath, which touches history only
 * when the path exists, so a failed candidate leaves nothing behind.
 */
#include "script/token_navigation.h"

#include "archive/catalogue.h"
#include "script/asset_paths.h"
#include "script/asset_preview.h"
#include "script/mesh_paths.h"
#include "script/script_obj.h"
#include "script/script_text.h"
#include "script/token_kind.h"

namespace dodari {

// Returns before any history call when nothing matches. The old place is pushed while it is still
// selected, and then the node is chosen with the tree's recording off, so one click makes exactly
// one back step.
bool selectCataloguePath(const NavigationContext& context, const std::string& path)
{
    const TreeNode* node = findEntry(context.catalogue, path);
    if (!node)
        return false;
    context.target.clearForwardHistory();
    context.target.recordBackHistory();
    context.target.selectNodeWithoutRecording(node);
    return true;
}

namespace {

// Keeps the text after the last backslash: "A\\B\\key.bmp" gives "key.bmp". A name without a
// backslash comes back whole.
std::string fileNamePart(const std::string& name)
{
    const std::size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The first path that exists wins; no match, or an empty list, gives false.
bool selectFirst(const NavigationContext& context, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (selectCataloguePath(context, path))
            return true;
    return false;
}

bool followLabel(const NavigationContext& context, const TScriptObj& script, const std::string& token,
                 const std::vector<int>* modelToDisplay)
{
    const int line = script.labels.find(upperAscii(token));
    if (line >= 0) {
        int row = line;
        // A label on a line outside the map, or on a hidden line (negative row), gives false. It
        // does not fall back to an item script and does not change the history.
        if (modelToDisplay) {
            if (line >= static_cast<int>(modelToDisplay->size()))
                return false;
            row = (*modelToDisplay)[static_cast<std::size_t>(line)];
        }
        if (row < 0)
            return false;
        context.target.clearForwardHistory();
        context.target.recordBackHistory();
        context.target.selectScriptRow(row);
        return true;
    }
    return selectCataloguePath(context, itemScriptPath(assetName(token)));
}

bool followPicture(const NavigationContext& context, const TScriptObj& script, const std::string& token,
                   std::uint8_t kind)
{
    // The item script is tried first for all three picture kinds; the upper-cased level object is
    // tried only when no catalogue entry exists.
    const std::string name = assetName(token);
    if (selectCataloguePath(context, itemScriptPath(name)))
        return true;
    bool selected = false;
    if (kind == TokenInventoryItem)
        selected = selectCataloguePath(context, itemIconPath(name));
    else if (kind == TokenInventoryPicture)
        selected = selectCataloguePath(context, inventoryPicturePath(fileNamePart(name)));
    else
        selected = selectFirst(context, texturePaths(name));
    return selected || context.level.selectLevelObject(script, upperAscii(name));
}

} // namespace

bool navigateToToken(const NavigationContext& context, const TScriptObj& script, int line, int x,
                     const std::vector<int>* modelToDisplay)
{
    const TASL_String* run = textRunAt(script, line, x);
    if (!run)
        return false;
    const std::string& token = run->text;
    switch (run->kind) {
    case TokenOther:
        // Only quoted tokens name a level object, and the name is passed as assetName returns it,
        // without upper-casing.
        if (!token.starts_with('"'))
            return false;
        return context.level.selectLevelObject(script, assetName(token));
    case TokenLabel:
        return followLabel(context, script, token, modelToDisplay);
    case TokenTextKey:
        return selectCataloguePath(context, speechPath(textKey(token), 1));
    case TokenSound: {
        const std::optional<std::string> path = resolveSoundPath(context.catalogue, token);
        return path && selectCataloguePath(context, *path);
    }
    case TokenInventoryItem:
    case TokenInventoryPicture:
    case TokenTexture:
        return followPicture(context, script, token, run->kind);
    case TokenMesh: {
        const std::string name = assetName(token);
        // The tweak mesh beside the script is tried first, then the one a folder up.
        const std::string folder = folderOf(script.object.filePath);
        return selectFirst(context, {withExtension(folder + "TWEAKS\\" + name, ".ftl"),
                                     withExtension(oneFolderUp(folder) + name, ".ftl")});
    }
    case TokenAnimation: {
        const std::string name = assetName(token);
        return selectFirst(context, {withExtension("GRAPH\\obj3d\\anims\\FIX_Inter\\" + name, ".tea"),
                                     withExtension("GRAPH\\obj3d\\anims\\NPC\\" + name, ".tea")});
    }
    default:
        return false;
    }
}

} // namespace dodari
