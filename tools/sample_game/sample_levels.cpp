// Two levels built with the level writer: a walled yard with a ramp, a pool of water in every
// blend range, vertex lighting from the LLF, rooms, and placed objects that find their scripts in
// every way the loader knows (instance script, class script, none, one hanging another with ATTACH);
// and a small cellar without rooms.
#include <cmath>

#include "fixtures/level_writer.h"
#include "sample_content.h"

namespace dodari::sample {

namespace {

using fixtures::LevelFace;
using fixtures::LevelBlueprint;
using fixtures::LevelVertex;

struct P {
    float x, y, z;
};

// Faces are filed into the cell under their centre; corners are given in drawing (ring) order.
class LevelBuilder {
public:
    LevelBuilder(int cellsX, int cellsZ, float cellSize) : cellSize_(cellSize)
    {
        blueprint.cellsX = cellsX;
        blueprint.cellsZ = cellsZ;
        blueprint.cells.resize(static_cast<std::size_t>(cellsX * cellsZ));
    }

    // The file stores a quad's corners as 0, 1, 3, 2 of its ring.
    void quad(P a, P b, P c, P d, std::int32_t texture, float transparency = 0.0f, float tile = 256.0f)
    {
        LevelFace f;
        f.quad = true;
        f.textureId = texture;
        f.transparency = transparency;
        const float w = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) / tile;
        const float h = std::hypot(d.x - a.x, d.y - a.y, d.z - a.z) / tile;
        f.vertices[0] = {a.x, a.y, a.z, 0, 0};
        f.vertices[1] = {b.x, b.y, b.z, w, 0};
        f.vertices[3] = {c.x, c.y, c.z, w, h};
        f.vertices[2] = {d.x, d.y, d.z, 0, h};
        add(f, {a, b, c, d}, 4);
    }
    void triangle(P a, P b, P c, std::int32_t texture, float transparency = 0.0f)
    {
        LevelFace f;
        f.textureId = texture;
        f.transparency = transparency;
        f.vertices[0] = {a.x, a.y, a.z, 0, 0};
        f.vertices[1] = {b.x, b.y, b.z, 1, 0};
        f.vertices[2] = {c.x, c.y, c.z, 0, 1};
        add(f, {a, b, c, c}, 3);
    }
    // A floor of square tiles at height y.
    void floor(float x0, float z0, int nx, int nz, float size, float y, std::int32_t texture)
    {
        for (int j = 0; j < nz; ++j)
            for (int i = 0; i < nx; ++i) {
                const float x = x0 + i * size, z = z0 + j * size;
                quad({x, y, z}, {x + size, y, z}, {x + size, y, z + size}, {x, y, z + size}, texture);
            }
    }
    // A wall from (x0, z0) to (x1, z1), from the floor (y = 0) up to -height (y points down).
    void wall(float x0, float z0, float x1, float z1, float height, std::int32_t texture, int pieces)
    {
        for (int i = 0; i < pieces; ++i) {
            const float s = static_cast<float>(i) / pieces, e = static_cast<float>(i + 1) / pieces;
            const P a{x0 + (x1 - x0) * s, 0, z0 + (z1 - z0) * s};
            const P b{x0 + (x1 - x0) * e, 0, z0 + (z1 - z0) * e};
            quad(a, b, {b.x, -height, b.z}, {a.x, -height, a.z}, texture);
        }
    }

    // One LLF colour per used vertex, in file order, from a light function of the position.
    template <typename Light> void lightWith(Light light)
    {
        blueprint.colours.clear();
        for (const auto& cell : blueprint.cells)
            for (const LevelFace& f : cell.faces)
                for (int i = 0; i < (f.quad ? 4 : 3); ++i)
                    blueprint.colours.push_back(light(f.vertices[i]));
    }

    LevelBlueprint blueprint;

private:
    void add(const LevelFace& f, std::array<P, 4> ring, int n)
    {
        float cx = 0, cz = 0;
        for (int i = 0; i < n; ++i) {
            cx += ring[i].x / n;
            cz += ring[i].z / n;
        }
        const int x = std::clamp(static_cast<int>(cx / cellSize_), 0, blueprint.cellsX - 1);
        const int z = std::clamp(static_cast<int>(cz / cellSize_), 0, blueprint.cellsZ - 1);
        blueprint.cell(x, z).faces.push_back(f);
    }
    float cellSize_;
};

std::uint32_t rgb(float r, float g, float b)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return 0xFF000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// A torch-lit corner: warm near (256, 256), falling off to a cold blue across the yard.
std::uint32_t yardLight(const LevelVertex& v)
{
    const float d = std::hypot(v.x - 256.0f, v.z - 256.0f) / 1800.0f;
    const float warm = std::clamp(1.0f - d, 0.0f, 1.0f);
    const float up = std::clamp(-v.y / 400.0f, 0.0f, 1.0f) * 0.2f;
    return rgb(0.25f + 0.75f * warm + up, 0.25f + 0.55f * warm + up, 0.45f + 0.15f * warm + up);
}

const std::string kLevels = "GRAPH\\levels\\";
const std::string kFastLevels = "GAME\\GRAPH\\Levels\\";

void addYard(SampleGame& game)
{
    // 16 x 16 view units: 2048 file units in 4 x 4 cells.
    LevelBuilder b(4, 4, 512.0f);
    LevelBlueprint& s = b.blueprint;
    s.textures = {{1, kTextures + "stone.jpg"},
                  {2, kTextures + "wall24.bmp"},
                  {3, kTextures + "door.bmp"},
                  {4, kTextures + "sky32.tga"},
                  {5, kTextures + "chest_wood.jpg"},
                  {6, kTextures + "missing_moss.bmp"}}; // a record whose texture the game lacks
    b.floor(0, 0, 8, 8, 256, 0, 1);
    b.wall(0, 0, 2048, 0, 384, 2, 4);
    b.wall(2048, 0, 2048, 2048, 384, 2, 4);
    b.wall(2048, 2048, 0, 2048, 384, 2, 4);
    b.wall(0, 2048, 0, 0, 384, 2, 4);
    b.wall(896, 2040, 1152, 2040, 320, 3, 1); // the door
    // A ramp of wooden quads up to a ledge, with triangular sides.
    for (int i = 0; i < 4; ++i) {
        const float z0 = 1280 + i * 128.0f, z1 = z0 + 128;
        b.quad({1536, -i * 64.0f, z0}, {1792, -i * 64.0f, z0}, {1792, -(i + 1) * 64.0f, z1},
               {1536, -(i + 1) * 64.0f, z1}, 5);
    }
    b.triangle({1536, 0, 1280}, {1536, -256, 1792}, {1536, 0, 1792}, 2);
    b.triangle({1792, 0, 1280}, {1792, 0, 1792}, {1792, -256, 1792}, 2);
    b.quad({1536, -256, 1792}, {1792, -256, 1792}, {1792, -256, 2040}, {1536, -256, 2040}, 5);
    // A pool: one water tile in each blend range, and a mossy rim whose texture id has no record.
    const float waters[] = {-0.5f, 0.5f, 1.5f, 2.5f};
    for (int i = 0; i < 4; ++i) {
        const float x = 384 + (i % 2) * 256.0f, z = 1280 + (i / 2) * 256.0f;
        b.quad({x, -8, z}, {x + 256, -8, z}, {x + 256, -8, z + 256}, {x, -8, z + 256}, 4, waters[i]);
    }
    b.quad({384, -2, 1216}, {896, -2, 1216}, {896, -2, 1280}, {384, -2, 1280}, 99);
    b.triangle({384, -2, 1792}, {896, -2, 1792}, {640, -2, 1856}, 6);
    b.lightWith(yardLight);

    s.start = {256, -180, 256};
    s.offset = {0, 0, 0};
    s.anchors = {{1, 2}, {0, 2}, {0, 1, 3}, {2}};
    s.cell(0, 0).anchorRefs = {0};
    s.cell(1, 1).anchorRefs = {1, 2};
    s.cell(3, 3).anchorRefs = {3};
    s.portals = 2;
    s.rooms = {{{}, 0}, {{0, 1, 2}, 2}, {{3}, 1}};
    s.tableA = 1;
    s.tableC = 2;
    s.tableD = 1;
    s.pathPoints = {3};
    s.llfRecords = 2;
    const std::string root = "C:\\ORV\\";
    s.objects = {
        // An instance script of its own, which hangs the torch below in the goblin's hand.
        {root + "GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\GOBLIN_BASE\\GOBLIN_BASE.TEO", {768, 0, 640}, {0, 45, 0}, 4},
        // Only the class script.
        {root + "GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.TEO", {1280, 0, 768}, {0, 180, 0}, 2},
        // The chest of the smithy: its instance folder chest_0001 exists.
        {root + "GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\CONTAINER\\CHEST\\CHEST.TEO", {1664, -256, 1920}, {0, 90, 0}, 1},
        // No script anywhere: not listed among the level's objects.
        {root + "GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\MISC\\BARREL\\BARREL.TEO", {256, 0, 1792}, {0, 0, 0}, 3},
        // The torch the goblin holds: class script only.
        {root + "GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\PROVISIONS\\TORCH\\TORCH.TEO", {768, -80, 640}, {0, 0, 0}, 7},
    };

    game.addEntry(kData, kNpc + "goblin_base\\goblin_base_0004\\goblin_base.asl",
                  crlfText({"// The yard's goblin: holds the torch", "ON INIT {", "  SETNAME [goblin_guard]",
                            "  ATTACH TORCH_0007 PRIMARY_ATTACH SELF PRIMARY_ATTACH", "  ACCEPT", "}"}));
    // The DLF imploded by the archive; the LLF given plain, so that its stored form is the imploded
    // file the loader reads; the FTS stored as it is.
    game.addEntry(kGraph, kLevels + "level11\\level11.dlf", fixtures::WriteDlf(s));
    game.addEntry(kGraph, kLevels + "level11\\level11.llf", fixtures::LlfBody(s));
    game.addEntry(kGraph, kFastLevels + "level11\\fast.fts", fixtures::WriteFts(s), raw());
}

void addCellar(SampleGame& game)
{
    // 8 x 6 view units in 2 x 2 cells, no rooms.
    LevelBuilder b(2, 2, 512.0f);
    LevelBlueprint& s = b.blueprint;
    s.textures = {{10, kTextures + "wall24.bmp"}, {11, kTextures + "human_tunic.jpg"}};
    b.floor(0, 0, 4, 3, 256, 0, 11);
    b.wall(0, 0, 1024, 0, 256, 10, 2);
    b.wall(1024, 0, 1024, 768, 256, 10, 2);
    // A fan of triangles in the corner, and a translucent veil.
    for (int i = 0; i < 3; ++i)
        b.triangle({0, -256, 768}, {i * 128.0f, 0, 768}, {(i + 1) * 128.0f, 0, 768}, 10);
    b.quad({256, -200, 384}, {768, -200, 384}, {768, 0, 384}, {256, 0, 384}, 11, 0.5f);
    b.lightWith([](const LevelVertex& v) {
        const float t = std::clamp(v.x / 1024.0f, 0.0f, 1.0f);
        return rgb(0.9f - 0.6f * t, 0.4f + 0.2f * t, 0.3f + 0.6f * t);
    });
    s.start = {128, -150, 128};
    s.offset = {1280, 0, 640}; // the cellar lies beside the yard
    s.anchors = {{}};
    s.objects = {
        {"C:\\ORV\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\PROVISIONS\\TORCH\\TORCH.TEO", {512, -160, 64}, {0, 0, 0}, 1},
        {"C:\\ORV\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\MISC\\DOOR\\DOOR.TEO", {1016, 0, 384}, {0, 90, 0}, 12345},
    };
    game.addEntry(kGraph, kLevels + "level12\\level12.dlf", fixtures::WriteDlf(s), raw());
    game.addEntry(kGraph, kFastLevels + "level12\\fast.fts", fixtures::WriteFts(s));
    // The lighting as a loose user file: the imploded file itself.
    game.addLooseFile("graph/levels/level12/level12.llf", fixtures::WriteLlf(s));
}

} // namespace

void addLevels(SampleGame& game)
{
    addYard(game);
    addCellar(game);
}

} // namespace dodari::sample
