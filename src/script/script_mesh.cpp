// The script object's 3D object: finding and loading its mesh, re-placing it, resetting it.
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "script/mesh_paths.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

bool TScriptObj::loadMesh()
{
    if (!tree)
        return false;
    // Candidates are tried in order; the first that is a catalogue entry is loaded, and the rest
    // are not looked at.
    for (const std::string& path : meshCandidates(scriptPath, scriptName, object.meshName)) {
        const TreeNode* node = tree->FindNodeByPath(path);
        if (!node || !node->isEntry())
            continue;

        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        // The key is upper-cased, so paths differing only in letter case share one cached copy.
        const std::string key = upperAscii(path);
        if (meshCache) {
            const auto cached = meshCache->find(key);
            if (cached != meshCache->end())
                bytes = cached->second;
        }
        if (!bytes) {
            // The bytes are shared: every object of the level using this path reads the same
            // buffer.
            bytes = std::make_shared<const std::vector<std::uint8_t>>(ReadEntryData(*tree, node));
            if (meshCache)
                meshCache->emplace(key, bytes);
        }

        // Loading unloads first, which forgets the mesh choice; the object keeps showing which
        // mesh the script asked for.
        const std::string chosen = object.meshName;
        object.LoadFromStream(*bytes, path);
        object.meshName = chosen;
        object.Prepare();
        // Scaling follows Prepare, so it works on the prepared vertices.
        if (object.scaled)
            object.ApplyScaleAboutRoot();
        refreshObject();
        return true;
    }
    return false;
}

void TScriptObj::refreshObject()
{
    // An unselected object is left as it is.
    if (!object.selected)
        return;
    // Rotation is applied before translation, the same order runLevelObject uses.
    if (object.rotated)
        object.ApplyRotation();
    if (object.translated)
        object.ApplyTranslation();
    // Batches are only rebuilt for objects drawn in batches.
    if (object.renderMode == RenderBatches)
        object.BuildBatches();
    object.ComputeBounds();
}

void TScriptObj::resetObject()
{
    variables.clear();
    object.ClearAnimations();
    object.meshName.clear();
    object.renderMode = RenderFaces;
    object.SetScale(1.0f);
    object.transparency = 1.0f;
    object.DetachAll();
    // Because the mesh choice was cleared above, this loads the default mesh and not the one
    // USEMESH named.
    if (object.loaded)
        loadMesh();
}

} // namespace dodari
