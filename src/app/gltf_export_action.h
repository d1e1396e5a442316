#pragma once
// "Export as glTF…" in the tree's popup and on the 3D page: asks for the file, runs the export
// library with a progress bar, and says what was written and what was left out.
#include <QString>

#include <string>
#include <vector>

namespace dodari {

class T3DObject;
class TfntDodAri;
struct TreeNode;

// Whether the tree's entry can be exported (a model, a script, any of a level's files).
bool canExportToGltf(const TreeNode* node);

// Exports the entry; true when a file was written.
bool exportEntryToGltf(TfntDodAri& window, const TreeNode* node);
// Exports the object the 3D page shows, as its script dressed it; true when a file was written.
bool exportObjectToGltf(TfntDodAri& window, const T3DObject& object, const std::string& name);

} // namespace dodari
