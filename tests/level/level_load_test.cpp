// Loading a level from its three files: the records, the transformation, the colours and the
// octree faces, without scripts.
#include <gtest/gtest.h>

#include "level/level_error.h"
#include "level/orv_level.h"
#include "level/texture_names.h"
#include "level_test_support.h"
#include "render3d/scalar_math.h"
#include "render3d/texture_source.h"

namespace dodari {
namespace {

using fixtures::KeptByte;
using fixtures::LevelBlueprint;
using test::levelFiles;
using test::quad;
using test::triangle;

// Returns true only when every byte equals KeptByte of its position in the file, counted from
// fileOffset, so a table copied unchanged from that file position passes; an empty vector also
// passes.
bool keptPattern(const std::vector<std::uint8_t>& bytes, std::size_t fileOffset)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != KeptByte(fileOffset + i))
            return false;
    return true;
}

// Two cells with a quad and a triangle each, three texture records (one id unused by faces, one
// path shared), a face with an unknown id, anchors, paths, rooms.
LevelBlueprint richLevel()
{
    LevelBlueprint s;
    s.cellsX = 2;
    s.cellsZ = 1;
    // The third record differs from the first only in letter case and extension;
    // RecordsComeThroughWhole expects both to get the same texture handle.
    s.textures = {{5, "GRAPH\\obj3d\\textures\\stone.bmp"},
                  {9, "GRAPH\\obj3d\\textures\\wood.jpg"},
                  {11, "graph\\OBJ3D\\textures\\STONE.jpg"}};
    s.cell(0, 0).faces = {quad(0, 0, 128, 5), triangle(128, 0, 128, 9)};
    s.cell(0, 0).anchorRefs = {0, 1};
    s.cell(1, 0).faces = {quad(256, 0, 128, 11, 64, 0.5f), triangle(384, 0, 128, 77)};
    // With WorldScale taken as 1/128 (1280 reads back as 10), the start becomes 1, 2, 3, and
    // adding the offset of 10, 0, -5 gives 11, 2, -2.
    s.start = {128, 256, 384};
    s.offset = {1280, 0, -640};
    s.anchors = {{1, 2, 3}, {}};
    s.portals = 2;
    s.rooms = {{{}, 0}, {{4, 5}, 3}};
    s.objects = {{"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.TEO", {128, 0, 256}, {1, 2, 3}, 182}};
    s.tableA = 2;
    s.tableC = 1;
    s.tableD = 3;
    s.pathPoints = {2, 0};
    s.llfRecords = 2;
    // Each colour is 0x01 in the top byte, then i, 2i and 3i in the next three; the 14 colours
    // match the 4 + 3 + 4 + 3 face vertices of the two cells.
    for (std::uint32_t i = 0; i < 14; ++i)
        s.colours.push_back(0x01000000u | (i << 16) | ((i * 2) << 8) | (i * 3));
    return s;
}

TEST(LevelLoad, RecordsComeThroughWhole)
{
    TOrv_Level level;
    TTextureNames names;
    level.Load(levelFiles(richLevel()), {.textures = &names});
    ASSERT_TRUE(level.loaded);
    const TLevelRecords& r = level.records;

    // Each table is read as whole fixed-size records: 640 bytes per tableA entry, 592 per tableD
    // entry, 204 bytes for the single tableC entry and 296 per LLF record.
    EXPECT_EQ(r.tableA.size(), 2u * 640);
    EXPECT_TRUE(keptPattern(r.tableA, 0));
    EXPECT_EQ(r.tableD.size(), 3u * 592);
    EXPECT_EQ(r.tableC.size(), 204u);
    ASSERT_EQ(r.paths.size(), 2u);
    EXPECT_EQ(r.paths[0].points.size(), 2u);
    EXPECT_TRUE(r.paths[1].points.empty());
    EXPECT_EQ(r.llfRecords.size(), 2u * 296);
    // The LLF records start at byte 7464 of their file, so the pattern is checked from that
    // offset.
    EXPECT_TRUE(keptPattern(r.llfRecords, 7464));
    EXPECT_EQ(r.colours.size(), 14u);

    ASSERT_EQ(r.textures.size(), 3u);
    EXPECT_EQ(r.textures[1].id, 9);
    EXPECT_EQ(r.textures[1].path(), "GRAPH\\obj3d\\textures\\wood.jpg");
    // The third record names the first one's texture in other letters and extension: one name.
    EXPECT_EQ(r.textures[0].handle, r.textures[2].handle);
    EXPECT_NE(r.textures[0].handle, r.textures[1].handle);

    ASSERT_EQ(r.cells.size(), 2u);
    EXPECT_EQ(r.cell(0, 0).anchorRefs, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(r.anchors.size(), 2u);
    EXPECT_EQ(r.anchors[0].links, (std::vector<std::int32_t>{1, 2, 3}));
    // There are 396 bytes per portal, and two portals are written because the level has rooms.
    EXPECT_EQ(r.portals.size(), 2u * 396);
    ASSERT_EQ(r.rooms.size(), 2u);
    EXPECT_TRUE(r.rooms[0].ints.empty());
    EXPECT_TRUE(r.rooms[0].entries.empty());
    EXPECT_EQ(r.rooms[1].ints, (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(r.rooms[1].entries.size(), 3u);
    EXPECT_TRUE(level.problems.empty()) << level.problems.front();
}

TEST(LevelLoad, ScalesAndOffsetsPositions)
{
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {});
    const TFtsBodyHeader& h = level.records.body;
    // The offset is scaled like a position: 1280 and -640 become 10 and -5.
    EXPECT_EQ(h.offset, (TVector3{10, 0, -5}));
    EXPECT_EQ(h.start, (TVector3{1 + 10, 2, 3 - 5}));
    const TOrvPlacedObject& o = level.records.placedObjects.at(0);
    // Placed object 128, 0, 256 scales to 1, 0, 2, and adding the offset gives 11, 0, -3; angles
    // and the instance number pass through unscaled.
    EXPECT_EQ(o.position, (TVector3{1 + 10, 0, 2 - 5}));
    EXPECT_EQ(o.angles, (TVector3{1, 2, 3}));
    EXPECT_EQ(o.instance, 182);
    // Face vertices are scaled but not offset.
    const TOrvFaceVertex& v = level.records.cell(1, 0).faces[0].vertices[3];
    // The quad starts at x 256 and is 128 wide, so its fourth corner lies at x 384, y 64, z 128
    // before scaling.
    EXPECT_FLOAT_EQ(v.x, 384 * WorldScale);
    EXPECT_FLOAT_EQ(v.y, 64 * WorldScale);
    EXPECT_FLOAT_EQ(v.z, 128 * WorldScale);
}

TEST(LevelLoad, ColoursRunAcrossCellsThreePerTriangleFourPerQuad)
{
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {});
    auto expected = [](std::uint32_t i) {
        return std::array<float, 3>{i / 255.0f, (i * 2) / 255.0f, (i * 3) / 255.0f};
    };
    // Colours are handed out in one running sequence: cell order, then face order, then vertex
    // order, with no restart per cell.
    std::uint32_t next = 0;
    for (const TOrv_Scene_Info& cell : level.records.cells)
        for (const TOrvFace& f : cell.faces)
            for (int i = 0; i < f.vertexCount(); ++i, ++next)
                for (int c = 0; c < 3; ++c)
                    EXPECT_FLOAT_EQ(f.colours[i][c], expected(next)[c]) << "colour " << next;
    EXPECT_EQ(next, 14u);
    EXPECT_EQ(level.coloursUsed, 14u);
    EXPECT_EQ(level.coloursMissing, 0u);
}

TEST(LevelLoad, MissingColoursAreWhiteAndReportedOnce)
{
    LevelBlueprint s = richLevel();
    s.colours.resize(5); // the second face's third vertex is the first without a colour
    TOrv_Level level;
    level.Load(levelFiles(s), {});
    ASSERT_TRUE(level.loaded);
    // coloursUsed counts every vertex that asked for a colour, found or not: 14 asks minus 5
    // colours leaves 9 missing.
    EXPECT_EQ(level.coloursUsed, 14u);
    EXPECT_EQ(level.coloursMissing, 9u);
    const TOrvFace& tri = level.records.cell(0, 0).faces[1];
    // The triangle's first vertex still takes colour 4, the last one in the file, since the quad
    // before it used colours 0 to 3.
    EXPECT_FLOAT_EQ(tri.colours[0][0], 4 / 255.0f);
    EXPECT_EQ(tri.colours[1], (std::array<float, 3>{1, 1, 1}));
    // All nine gaps produce a single problem line that names the LLF file and the count.
    ASSERT_EQ(level.problems.size(), 1u);
    EXPECT_NE(level.problems[0].find("level1.LLF"), std::string::npos);
    EXPECT_NE(level.problems[0].find("9 missing"), std::string::npos);
}

TEST(LevelLoad, OctreeFacesSwapAxesAndTakeQuadsInRingOrder)
{
    LevelBlueprint s;
    s.textures = {{5, "a.bmp"}};
    fixtures::LevelFace f = quad(0, 0, 128, 5);
    // Distinct x, y per corner, so a swap of the first two floats shows.
    for (int i = 0; i < 4; ++i)
        f.vertices[i].y = static_cast<float>(i * 128);
    s.cell(0, 0).faces = {f};
    // Only the low byte is set, so each corner's colour shows up in the blue channel as 16, 32, 48
    // or 64 over 255.
    s.colours = {0x000010, 0x000020, 0x000030, 0x000040};
    TOrv_Level level;
    TTextureNames names;
    level.Load(levelFiles(s), {.textures = &names});
    const TVA* va = level.octree->arrays.get();
    ASSERT_NE(va, nullptr);
    ASSERT_EQ(va->vertexCount(), 4u);
    // The file stores the quad's corners in zig-zag order; the arrays take them around the ring,
    // so array corner 2 is file corner 3 and array corner 3 is file corner 2.
    const int fileOrder[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const fixtures::LevelVertex& w = f.vertices[fileOrder[i]];
        const TLevelVertex& v = va->coloured[i];
        EXPECT_FLOAT_EQ(v.x, w.x * WorldScale) << i;
        EXPECT_FLOAT_EQ(v.y, w.y * WorldScale) << i;
        EXPECT_FLOAT_EQ(v.z, w.z * WorldScale) << i;
        EXPECT_FLOAT_EQ(v.u, w.u) << i;
        EXPECT_FLOAT_EQ(v.blue, (fileOrder[i] + 1) * 16 / 255.0f) << i;
        // The plain array repeats the coloured array's position and texture coordinates for each
        // vertex.
        EXPECT_FLOAT_EQ(va->plain[i].x, v.x);
        EXPECT_FLOAT_EQ(va->plain[i].v, v.v);
    }
    ASSERT_EQ(va->opaque.size(), 1u);
    // One quad with one texture yields one opaque batch, keyed by the texture record's handle.
    EXPECT_EQ(va->opaque[0].kind, TFaceKind::OpaqueQuads);
    EXPECT_EQ(va->opaque[0].texture, level.records.textures[0].handle);
}

TEST(LevelLoad, FaceWithUnknownTextureIdIsKeptButNotBatched)
{
    TOrv_Level level;
    TTextureNames names;
    level.Load(levelFiles(richLevel()), {.textures = &names});
    // A face whose texture id matches no record still keeps its id in the cell records.
    EXPECT_EQ(level.records.cell(1, 0).faces[1].textureId, 77);
    std::size_t vertices = 0;
    std::size_t batched = 0;
    level.octree->ForEachCube([&](const TOctreeCube& c) {
        if (!c.arrays)
            return;
        vertices += c.arrays->vertexCount();
        for (const auto* list : {&c.arrays->opaque, &c.arrays->translucent})
            for (const TLeafBatch& b : *list)
                batched += b.indices.size();
    });
    // Every face's vertices reach the arrays, but only the batched faces add indices: 4 + 3 + 4 =
    // 11, with the id-77 triangle's three left out.
    EXPECT_EQ(vertices, 14u);
    EXPECT_EQ(batched, 11u); // all but the unknown triangle
}

TEST(LevelLoad, RoomCountZeroReadsNoPortalsOrRooms)
{
    LevelBlueprint s = richLevel();
    s.rooms.clear();
    s.portals = 3; // written as 0 when there are no rooms
    TOrv_Level level;
    level.Load(levelFiles(s), {});
    // With a room count of zero, the loader reads neither portals nor rooms, and this is not
    // reported as a problem.
    EXPECT_EQ(level.records.body.roomCount, 0);
    EXPECT_TRUE(level.records.portals.empty());
    EXPECT_TRUE(level.records.rooms.empty());
    EXPECT_TRUE(level.problems.empty());
}

TEST(LevelLoad, SkippedBlocksAreSkipped)
{
    LevelBlueprint s = richLevel();
    s.skippedBlocks = 3;
    TOrv_Level level;
    level.Load(levelFiles(s), {});
    EXPECT_TRUE(level.loaded);
    // Three skipped blocks are written into the files, yet the reads after them still find all
    // three texture records, so the reader stays in step.
    EXPECT_EQ(level.records.textures.size(), 3u);
}

TEST(LevelLoad, TexturesComeFromTheRegisteredSourceUnlessOneIsGiven)
{
    struct Source : ITextureSource {
        std::uint32_t GetTexture(const std::string& path) override
        {
            asked.push_back(path);
            // Handles are 101, 102 and 103, in the order the paths are asked for.
            return static_cast<std::uint32_t>(100 + asked.size());
        }
        std::vector<std::string> asked;
    } registered;
    // The source is registered for the whole process; it is removed again before registered goes
    // out of scope.
    SetTextureSource(&registered);
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {});
    SetTextureSource(nullptr);
    // Each record's path is asked for once, in record order, exactly as written, including the
    // third path, which differs from the first only in case and extension.
    EXPECT_EQ(registered.asked, (std::vector<std::string>{"GRAPH\\obj3d\\textures\\stone.bmp",
                                                          "GRAPH\\obj3d\\textures\\wood.jpg",
                                                          "graph\\OBJ3D\\textures\\STONE.jpg"}));
    EXPECT_EQ(level.records.textures[2].handle, 103u);

    // Without any source every texture is 0: the faces of every record share one batch.
    TOrv_Level plain;
    plain.Load(levelFiles(richLevel()), {});
    EXPECT_EQ(plain.records.textures[0].handle, 0u);
    ASSERT_NE(plain.octree->arrays, nullptr);
    // When all handles are 0, batches are split only by face kind, so the four faces form two
    // opaque batches.
    EXPECT_EQ(plain.octree->arrays->opaque.size(), 2u); // quads, triangles
}

TEST(LevelLoad, WithoutCatalogueThereAreNoLevelObjects)
{
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {});
    // The placed object is still read from the file; only the scripted level objects need a
    // catalogue.
    EXPECT_EQ(level.records.placedObjects.size(), 1u);
    EXPECT_TRUE(level.levelObjects.empty());
}

TEST(LevelLoad, ReportsEachPhase)
{
    struct Captions : ILevelProgress {
        void caption(const std::string& t) override { seen.push_back(t); }
        std::vector<std::string> seen;
    } captions;
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {.progress = &captions});
    // The Scripts caption is reported even when no catalogue is given and no script runs.
    EXPECT_EQ(captions.seen, (std::vector<std::string>{"Loading", "Textures", "Scripts", "Rooms", "Computing"}));
}

TEST(LevelLoad, ClearEmptiesEverything)
{
    TOrv_Level level;
    level.Load(levelFiles(richLevel()), {});
    level.Clear();
    // Clear resets the level but keeps a root cube that is not subdivided, has no arrays and still
    // points back to the level.
    EXPECT_FALSE(level.loaded);
    EXPECT_TRUE(level.records.cells.empty());
    EXPECT_TRUE(level.records.placedObjects.empty());
    ASSERT_NE(level.octree, nullptr);
    EXPECT_FALSE(level.octree->subdivided);
    EXPECT_EQ(level.octree->arrays, nullptr);
    EXPECT_EQ(level.octree->level, &level);
}

} // namespace
} // namespace dodari
