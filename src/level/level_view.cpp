// The level view's widget-free decisions (level_view.h).
#include "level/level_view.h"

#include <algorithm>

#include "level/orv_level.h"
#include "render3d/camera.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

std::vector<std::string> SortedLevelObjectNames(const TOrv_Level& level)
{
    std::vector<std::string> names;
    names.reserve(level.levelObjects.size());
    for (const TLevelObject& o : level.levelObjects)
        names.push_back(o.name);
    // Compares upper-cased copies made afresh on each comparison.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return upperAscii(a) < upperAscii(b); });
    return names;
}

void PlaceCameraForLevel(const TOrv_Level& level, TCamera& camera)
{
    // Example: a first placed object at (2, 3, 5) puts the eye at (2, 3, 4), looking along +z.
    const TVector3 target =
        level.records.placedObjects.empty() ? level.records.body.start : level.records.placedObjects.front().position;
    camera.SetView({target.x, target.y, target.z - 1.0f}, target, {0.0f, -1.0f, 0.0f});
}

TLevelObject* FindLevelObject(TOrv_Level& level, const std::string& name)
{
    for (TLevelObject& o : level.levelObjects)
        if (o.name == name)
            return &o;
    return nullptr;
}

TLevelObject* ChooseLevelObject(TOrv_Level& level, const std::string& name, TCamera* camera)
{
    // Deselection runs before the lookup, so an unknown name still leaves no level object
    // selected.
    for (TLevelObject& o : level.levelObjects)
        if (o.script && o.script->object.selected)
            o.script->object.SetSelected(false);
    TLevelObject* chosen = FindLevelObject(level, name);
    if (chosen == nullptr)
        return nullptr;
    // The index check skips the camera move for an object whose placedIndex lies past the placed
    // records.
    if (camera != nullptr && chosen->placedIndex < level.records.placedObjects.size()) {
        const TVector3 p = level.records.placedObjects[chosen->placedIndex].position;
        camera->SetView({p.x, p.y, p.z - 0.5f}, p, {0.0f, -1.0f, 0.0f});
    }
    if (chosen->script)
        chosen->script->object.SetSelected(true);
    return chosen;
}

TLevelObject* LevelObjectNamedBy(TOrv_Level& level, const TScriptObj& script, const std::string& name)
{
    // Compares the script's level pointer with this level, so a token from another level's script
    // resolves to none.
    return script.level == &level ? level.objectNamed(name) : nullptr;
}

std::string FrameRateCaption(const std::string& saved, int framesInHalfSecond)
{
    // Example: 31 frames in the last half second gives "saved [62 fps]"; the rate shown is always
    // even.
    return saved + " [" + std::to_string(framesInHalfSecond * 2) + " fps]";
}

} // namespace dodari
