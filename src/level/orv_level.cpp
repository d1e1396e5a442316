/*
 * Loads a level in a fixed order: parse the records, resolve texture handles, scale the body
 * header, load and run object scripts, scale face vertices and give them LLF colours, then build
 * the octree and file the objects into it. Positions are scaled by WorldScale and shifted by the
 * body offset, so the offset is scaled before any object is placed. Per-object script failures and
 * missing colours go into problems and the load goes on. Any exception leaves the level cleared;
 * LevelError passes through and other std::exception errors are rethrown as LevelError naming the
 * level.
 */
#include "level/orv_level.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "archive/catalogue.h"
#include "level/level_error.h"
#include "level/level_object_names.h"
#include "render3d/scalar_math.h"
#include "render3d/texture_source.h"
#include "script/class_script_cache.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Progress reporting is optional; without a listener the phase captions are dropped.
void say(const TLevelLoadOptions& o, const char* text)
{
    if (o.progress)
        o.progress->caption(text);
}

// Scales the stored point into world units and then adds an offset already in world units: with
// offset.x 5 and p.x 2 the result is 2 * WorldScale + 5.
TVector3 placed(const TVector3& p, const TVector3& offset)
{
    return {p.x * WorldScale + offset.x, p.y * WorldScale + offset.y, p.z * WorldScale + offset.z};
}

} // namespace

// The root cube keeps a pointer back to this level; Clear replaces it with another root that does
// the same.
TOrv_Level::TOrv_Level() : octree(std::make_unique<TOctreeCube>(this))
{
    visibleCubes.reserve(1024);
    visibleObjects.reserve(220);
    levelObjects.reserve(220);
}

TOrv_Level::~TOrv_Level()
{
    Clear();
}

void TOrv_Level::Clear()
{
    loaded = false;
    visibleCubes.clear();
    visibleObjects.clear();
    // The octree holds pointers to the objects: it goes first.
    octree = std::make_unique<TOctreeCube>(this);
    levelObjects.clear();
    records = TLevelRecords();
    name.clear();
    problems.clear();
    coloursUsed = 0;
    coloursMissing = 0;
}

TLevelObject* TOrv_Level::objectNamed(const std::string& instanceName)
{
    // Case-insensitive linear search; when two objects share a name the first in level order wins.
    const std::string wanted = upperAscii(instanceName);
    for (TLevelObject& o : levelObjects)
        if (upperAscii(o.name) == wanted)
            return &o;
    return nullptr;
}

TScriptObj* TOrv_Level::findObjectByName(const std::string& instanceName)
{
    TLevelObject* o = objectNamed(instanceName);
    return o ? o->script.get() : nullptr;
}

void TOrv_Level::Load(const TLevelFiles& files, const TLevelLoadOptions& options)
{
    // Clearing first means a failed load never leaves parts of the previous level behind.
    Clear();
    try {
        say(options, "Loading");
        name = files.name;
        ParseLevelFiles(files, records, problems);

        say(options, "Textures");
        for (TOrvTexture& t : records.textures)
            t.handle = options.textures ? options.textures->GetTexture(t.path()) : TextureForPath(t.path());

        TFtsBodyHeader& h = records.body;
        // The offset is scaled in place before it shifts the start position here and the object
        // positions in loadObjects.
        h.offset = VecScale(h.offset, WorldScale);
        h.start = placed(h.start, h.offset);

        say(options, "Scripts");
        loadObjects(options);

        say(options, "Rooms");
        applyColours(files);

        say(options, "Computing");
        // A limit of 0 or less asks the driver, which without a current context gives
        // DefaultVertexLimit.
        buildOctree(options.vertexLimit > 0 ? options.vertexLimit : DriverVertexLimit());
        loaded = true;
    } catch (const LevelError&) {
        Clear();
        throw;
    } catch (const std::exception& e) {
        Clear();
        throw LevelError("level " + files.name + ": " + e.what());
    }
}

void TOrv_Level::loadObjects(const TLevelLoadOptions& options)
{
    // One class-script cache and one mesh cache serve every object of this load.
    ClassScriptCache classScripts;
    auto meshes = std::make_shared<MeshCache>();
    for (std::size_t i = 0; i < records.placedObjects.size(); ++i) {
        TOrvPlacedObject& p = records.placedObjects[i];
        // Every record is moved into world units, even when no catalogue is given and no object is
        // made for it.
        p.position = placed(p.position, records.body.offset);
        if (!options.catalogue)
            continue;
        const std::string objectName = LevelObjectName(p.path, p.instance);
        std::string scriptPath = LevelInstanceScriptPath(p.path, objectName);
        TreeNode* node = options.catalogue->FindTreeNode(scriptPath);
        // The instance's own script is tried first; when it is missing or not an entry, the class
        // script path is tried.
        if (!node || !node->isEntry()) {
            scriptPath = LevelClassScriptPath(scriptPath);
            node = options.catalogue->FindTreeNode(scriptPath);
        }
        // Records with no script entry get no level object and do not appear in levelObjects.
        if (!node || !node->isEntry())
            continue;
        auto script = std::make_unique<TScriptObj>();
        script->levelIndex = static_cast<std::int32_t>(i);
        script->tree = options.catalogue;
        script->listBox = options.listBox;
        script->level = this;
        script->instanceName = objectName;
        script->meshCache = meshes;
        try {
            script->loadScript(node, *options.catalogue, &classScripts, false, false);
        } catch (const std::exception& e) {
            problems.push_back("object " + objectName + ": " + e.what());
            continue;
        }
        script->position = p.position;
        // The yaw becomes 270 minus the stored value: a stored 90 gives 180.
        script->angles = {p.angles.x, 270.0f - p.angles.y, p.angles.z};
        script->hasRun = false;
        levelObjects.push_back({objectName, Catalogue::GetNodePath(node), i, std::move(script)});
    }
    if (!options.runScripts)
        return;
    // Scripts run only after all objects exist; objects already marked run are skipped.
    for (TLevelObject& o : levelObjects) {
        if (o.script->hasRun)
            continue;
        try {
            o.script->runLevelObject();
        } catch (const std::exception& e) {
            problems.push_back("object " + o.name + ": " + e.what());
        }
        // A run can end without throwing yet leave lastRunProblem set, which is kept as well.
        if (!o.script->lastRunProblem.empty())
            problems.push_back("object " + o.name + ": " + o.script->lastRunProblem);
    }
    // Each object drops its share of the load's mesh cache once loading ends.
    for (TLevelObject& o : levelObjects)
        o.script->meshCache.reset();
}

void TOrv_Level::applyColours(const TLevelFiles& files)
{
    const std::vector<std::uint32_t>& colours = records.colours;
    // next is a running index into the LLF colours, taken one per vertex across all cells and
    // faces in order.
    std::size_t next = 0;
    for (TOrv_Scene_Info& cell : records.cells)
        for (TOrvFace& f : cell.faces) {
            for (TOrvFaceVertex& v : f.vertices) {
                v.x *= WorldScale;
                v.y *= WorldScale;
                v.z *= WorldScale;
            }
            for (int i = 0; i < f.vertexCount(); ++i, ++next) {
                // Past the end of the colours a vertex is drawn white and counted as missing.
                if (next >= colours.size()) {
                    f.colours[static_cast<std::size_t>(i)] = {1.0f, 1.0f, 1.0f};
                    ++coloursMissing;
                    continue;
                }
                const std::uint32_t c = colours[next];
                // The colour is read as 0xRRGGBB with the top byte ignored: 0x00FF8000 gives red
                // 1.0, green 128/255 (about 0.502), blue 0.
                f.colours[static_cast<std::size_t>(i)] = {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                                                          static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                                                          static_cast<float>(c & 0xFF) / 255.0f};
            }
        }
    // coloursUsed counts every colour the faces needed, including those that were missing.
    coloursUsed = next;
    if (coloursMissing > 0)
        problems.push_back(files.llfPath + ": holds " + std::to_string(colours.size()) + " vertex colours, but the faces need " +
                           std::to_string(coloursUsed) + "; the " + std::to_string(coloursMissing) +
                           " missing are drawn white");
}

void TOrv_Level::buildOctree(std::int32_t vertexLimit)
{
    // emplace keeps the first record of a repeated id, and order lists each distinct handle once,
    // in first-seen record order.
    std::unordered_map<std::int32_t, std::uint32_t> byId; // first record of each id
    std::vector<std::uint32_t> order;
    for (const TOrvTexture& t : records.textures) {
        byId.emplace(t.id, t.handle);
        if (std::find(order.begin(), order.end(), t.handle) == order.end())
            order.push_back(t.handle);
    }
    octree->faces.reserve(records.faceCount());
    // Quad vertices are copied in order 0, 1, 3, 2, swapping the last two.
    static constexpr int quadOrder[4] = {0, 1, 3, 2};
    for (const TOrv_Scene_Info& cell : records.cells)
        for (const TOrvFace& f : cell.faces) {
            TFaceOctree o;
            o.transparency = f.transparency;
            const auto tex = byId.find(f.textureId);
            // A face whose texture id has no record is marked untextured with texture 0.
            o.textured = tex != byId.end();
            o.texture = o.textured ? tex->second : 0;
            o.quad = f.isQuad();
            for (int i = 0; i < o.vertexCount(); ++i) {
                const int from = o.quad ? quadOrder[i] : i;
                const TOrvFaceVertex& v = f.vertices[static_cast<std::size_t>(from)];
                const auto& c = f.colours[static_cast<std::size_t>(from)];
                o.vertices[static_cast<std::size_t>(i)] = {v.u, v.v, c[0], c[1], c[2], v.x, v.y, v.z};
            }
            o.ComputeCentre();
            octree->AddFace(o);
        }
    // Objects are filed after Build made the leaves and before Prune, which keeps leaves holding
    // only objects and widens bounds to cover them.
    octree->Build(vertexLimit, order);
    for (TLevelObject& o : levelObjects)
        octree->InsertObject(o.script.get());
    octree->Prune();
}

} // namespace dodari
