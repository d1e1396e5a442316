#pragma once
// What the level view decides without widgets: the names of the level object box, where the
// camera goes when a level is shown or an object is chosen, the object a script token names, and
// the frame-rate caption. The window applies the results.
#include <string>
#include <vector>

namespace dodari {

class TCamera;
class TOrv_Level;
class TScriptObj;
struct TLevelObject;

// The level objects' names as the object box lists them: sorted without regard to letter case
// (names equal but for case keep the level's order).
std::vector<std::string> SortedLevelObjectNames(const TOrv_Level& level);

// A freshly shown level: the target is the first placed object's position when the level has
// any, else the start position; the eye 1 before it on z; up (0, -1, 0).
void PlaceCameraForLevel(const TOrv_Level& level, TCamera& camera);

// The level object with exactly this name (as the box lists it), or none.
TLevelObject* FindLevelObject(TOrv_Level& level, const std::string& name);

// Choosing a name in the object box: every level object is deselected; when the name is a level
// object's, its 3D object is selected (it draws its box) and, with a camera (not for a pick), the
// camera is placed 0.5 before the object's placed position on z, looking at it. Returns the chosen
// object, or none when the name is not one of the level's.
TLevelObject* ChooseLevelObject(TOrv_Level& level, const std::string& name, TCamera* camera);

// The level object a script token names (instance names compare without regard to case), when
// `script` is one of this level's objects; else none.
TLevelObject* LevelObjectNamedBy(TOrv_Level& level, const TScriptObj& script, const std::string& name);

// saved + " [" + twice the frames counted in the last half second + " fps]".
std::string FrameRateCaption(const std::string& saved, int framesInHalfSecond);

} // namespace dodari
