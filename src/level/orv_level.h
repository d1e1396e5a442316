#pragma once
// The level object: the records of a level's three files, its placed objects with their scripts
// and 3D objects, and the octree the renderer draws. Loading runs without an OpenGL context;
// only the texture source (when it is the texture provider) and drawing need one.
//
// What a renderer or exporter uses after a load (loaded is true):
// - octree->Visit(planes, visibleCubes, visibleObjects, vertexLighting) draws the opaque batches
//   of the leaves in view and collects those leaves and their objects; Collect does the same walk
//   without drawing. Each collected leaf's arrays (TVA) hold the coloured and plain vertex arrays
//   and the translucent batches for a later pass (TLeafBatch: kind, texture, transparency, and
//   16-bit indices counting from firstVertex).
// - octree->ForEachCube walks every cube (leaves have IsLeaf(); arrays may be null).
// - levelObjects, in the level's object order: name, the script found, and the script object
//   whose T3DObject is placed, rotated and batched.
// - records.textures: id, path and the texture name (handle) the batches refer to;
//   records.body.start is the start position in view units.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "level/level_parser.h"
#include "level/level_records.h"
#include "level/octree_cube.h"
#include "script/script_host.h"

namespace dodari {

class Catalogue;
class IScriptListView;
class ITextureSource;
class TScriptObj;

// Told the phase of a load ("Loading", "Textures", "Scripts", "Rooms", "Computing").
class ILevelProgress {
public:
    virtual ~ILevelProgress() = default;
    virtual void caption(const std::string& text) = 0;
};

struct TLevelLoadOptions {
    Catalogue* catalogue = nullptr;      // where object scripts are found; none: no level objects
    IScriptListView* listBox = nullptr;  // handed to every level object
    ITextureSource* textures = nullptr;  // none: the registered texture source (the provider)
    std::int32_t vertexLimit = 0;        // 0: the current driver's (DriverVertexLimit)
    ILevelProgress* progress = nullptr;
    bool runScripts = true;              // false: objects are loaded but their scripts not run
};

// A placed object that has a script, in the level's object order.
struct TLevelObject {
    std::string name;             // "HUMAN_BASE_0182"
    std::string scriptPath;       // the script that was found (instance or class script)
    std::size_t placedIndex = 0;  // its record in records.placedObjects
    std::unique_ptr<TScriptObj> script;
};

class TOrv_Level : public IScriptLevel {
public:
    TOrv_Level();
    ~TOrv_Level() override;
    TOrv_Level(const TOrv_Level&) = delete;
    TOrv_Level& operator=(const TOrv_Level&) = delete;

    // Releases everything: records, level objects, octree (a fresh empty root), problems.
    void Clear();
    // Clears, then loads the three files. On an error the level is left cleared and a LevelError
    // naming the file and the problem is thrown. Problems that do not stop the load (short data,
    // missing colours, an object whose script failed) are kept in problems.
    void Load(const TLevelFiles& files, const TLevelLoadOptions& options);

    TScriptObj* findObjectByName(const std::string& instanceName) override;
    // The level object of that instance name, ignoring ASCII case; nullptr when none.
    TLevelObject* objectNamed(const std::string& instanceName);

    // --- data -------------------------------------------------------------------------------
    std::vector<TOctreeCube*> visibleCubes;   // filled by each draw
    std::vector<TScriptObj*> visibleObjects;  // filled by each draw
    TLevelRecords records;
    std::vector<TLevelObject> levelObjects;
    bool vertexLighting = true;
    std::unique_ptr<TOctreeCube> octree;
    bool loaded = false;
    std::string name;
    std::vector<std::string> problems;
    std::size_t coloursUsed = 0;    // LLF colours the faces took (3 per triangle, 4 per quad)
    std::size_t coloursMissing = 0; // of those, how many the LLF did not hold (drawn white)

private:
    void loadObjects(const TLevelLoadOptions& options);
    void applyColours(const TLevelFiles& files);
    void buildOctree(std::int32_t vertexLimit);
};

} // namespace dodari
