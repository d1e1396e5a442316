// Damaged level files: counts that cannot be right are errors naming the file; files and bodies
// that end early load with zeros and one problem; a failed load leaves the level cleared.
#include <gtest/gtest.h>

#include <functional>

#include "level/level_error.h"
#include "level/orv_level.h"
#include "fixtures/byte_writer.h"
#include "level_test_support.h"

namespace dodari {
namespace {

using fixtures::LevelBlueprint;

// One cell with one quad, one texture, one anchor with two links, two rooms, one object.
LevelBlueprint smallLevel()
{
    LevelBlueprint s;
    s.textures = {{1, "floor.bmp"}};
    s.cell(0, 0).faces = {test::quad(0, 0, 128, 1)};
    s.anchors = {{7, 8}};
    s.portals = 1;
    s.rooms = {{{1}, 1}, {{}, 0}};
    s.objects = {{"graph\\obj3d\\items\\key\\key.teo", {1, 2, 3}, {0, 0, 0}, 1}};
    s.colours = {1, 2, 3, 4};
    return s;
}

// Offsets in smallLevel's plain FTS body.
constexpr std::size_t kCellsX = 4;
constexpr std::size_t kTextureCount = 12;
constexpr std::size_t kRoomCount = 52;
constexpr std::size_t kFirstCell = 56 + 264;
constexpr std::size_t kFirstAnchor = kFirstCell + 8 + 172;

struct Parts {
    std::vector<std::uint8_t> dlfHeader, dlfBody, llf, ftsHeader, ftsBody;
    std::vector<std::uint8_t> dlfFile, llfFile, ftsFile; // set to replace the packed file

    explicit Parts(const LevelBlueprint& s)
        : dlfHeader(fixtures::DlfHeader(s)), dlfBody(fixtures::DlfBody(s)), llf(fixtures::LlfBody(s)),
          ftsBody(fixtures::FtsBody(s))
    {
        ftsHeader = fixtures::FtsHeader(s, ftsBody.size());
    }
    TLevelFiles files() const
    {
        TLevelFiles f = test::levelFiles(LevelBlueprint(), "dmg");
        f.dlf = dlfFile.empty() ? fixtures::PackDlf(dlfHeader, dlfBody) : dlfFile;
        f.llf = llfFile.empty() ? fixtures::PackLlf(llf) : llfFile;
        f.fts = ftsFile.empty() ? fixtures::PackFts(ftsHeader, 0, ftsBody) : ftsFile;
        return f;
    }
};

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    fixtures::patchU32(b, at, v);
}

struct ErrorCase {
    const char* what;
    std::function<void(Parts&)> damage;
    const char* file;    // named in the message
    const char* problem; // also in the message
};

TEST(LevelDamage, ImpossibleCountsAndBrokenBodiesAreErrorsNamingTheFile)
{
    const ErrorCase cases[] = {
        {"object count", [](Parts& p) { put32(p.dlfHeader, fixtures::DlfObjectCountOffset, 0x7fffffff); },
         "dmg.DLF", "placed objects: count 2147483647"},
        {"table A count", [](Parts& p) { put32(p.dlfHeader, 304, 0x80000000u); }, "dmg.DLF", "table A: negative"},
        {"path points", [](Parts& p) {
             put32(p.dlfHeader, 1372, 1);
             p.dlfBody.resize(p.dlfBody.size() + 608, 0);
             put32(p.dlfBody, p.dlfBody.size() - 608 + 92, 0x7fffffff);
         },
         "dmg.DLF", "path 0 points"},
        {"colour count", [](Parts& p) { put32(p.llf, fixtures::LlfColourCountOffset(0), 0x7fffffff); }, "dmg.LLF",
         "vertex colours: count 2147483647"},
        {"lighting records", [](Parts& p) { put32(p.llf, 280, 0x7fffffff); }, "dmg.LLF", "lighting records"},
        {"face count", [](Parts& p) { put32(p.ftsBody, kFirstCell, 0x7fffffff); }, "fast.FTS", "cell (0, 0) faces"},
        {"anchor references", [](Parts& p) { put32(p.ftsBody, kFirstCell + 4, 0xffffffffu); }, "fast.FTS",
         "cell (0, 0) anchor references: negative"},
        {"texture count", [](Parts& p) { put32(p.ftsBody, kTextureCount, 0x7fffffff); }, "fast.FTS", "textures"},
        {"cell grid", [](Parts& p) { put32(p.ftsBody, kCellsX, 0xfffffffeu); }, "fast.FTS", "negative cell grid"},
        {"huge grid", [](Parts& p) {
             put32(p.ftsBody, kCellsX, 0x7fffffff);
             put32(p.ftsBody, kCellsX + 4, 0x7fffffff);
         },
         "fast.FTS", "cells: count"},
        {"anchor links", [](Parts& p) { p.ftsBody[kFirstAnchor + 21] = 0x80; }, "fast.FTS", "anchor 0 links: negative"},
        {"room count", [](Parts& p) { put32(p.ftsBody, kRoomCount, 0x7fffffff); }, "fast.FTS", "rooms: count"},
        {"skipped blocks", [](Parts& p) { put32(p.ftsHeader, 256, 100000); }, "fast.FTS", "skipped blocks run past"},
        {"body size", [](Parts& p) { put32(p.ftsHeader, 264, 0x80000000u); }, "fast.FTS", "negative body size"},
        {"FTS body not imploded", [](Parts& p) {
             p.ftsFile = p.ftsHeader;
             p.ftsFile.insert(p.ftsFile.end(), {0x07, 0x09, 0xff, 0xff, 0xff});
         },
         "fast.FTS", "cannot be exploded"},
        {"DLF body cut", [](Parts& p) {
             p.dlfFile = fixtures::PackDlf(p.dlfHeader, p.dlfBody);
             p.dlfFile.resize(fixtures::DlfHeader(LevelBlueprint()).size() + 6);
         },
         "dmg.DLF", "cannot be exploded"},
        {"LLF empty", [](Parts& p) { p.llfFile = {}; p.llf.clear(); }, "dmg.LLF", "empty"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Parts parts(smallLevel());
        c.damage(parts);
        TLevelFiles files = parts.files();
        if (std::string(c.what) == "LLF empty")
            files.llf.clear();
        TOrv_Level level;
        level.Load(test::levelFiles(smallLevel()), {}); // a level that was open before
        ASSERT_TRUE(level.loaded);
        try {
            level.Load(files, {});
            ADD_FAILURE() << "no error";
        } catch (const LevelError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.file), std::string::npos) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_FALSE(level.loaded);
        EXPECT_TRUE(level.records.cells.empty());
        EXPECT_TRUE(level.records.placedObjects.empty());
        EXPECT_TRUE(level.records.textures.empty());
        EXPECT_FALSE(level.octree->subdivided);
        EXPECT_EQ(level.octree->arrays, nullptr);
    }
}

TEST(LevelDamage, ShortDataLoadsAsZerosWithOneProblemNamingTheFile)
{
    const struct {
        const char* what;
        std::function<void(Parts&)> damage;
        const char* file;
    } cases[] = {
        // The body ends inside the quad: the rest of it, the anchors and the rooms read as zeros.
        {"FTS body", [](Parts& p) { p.ftsBody.resize(kFirstCell + 8 + 100); }, "fast.FTS"},
        // No DLF body at all: the object record is zeros.
        {"DLF body", [](Parts& p) { p.dlfFile = p.dlfHeader; }, "dmg.DLF"},
        // The DLF ends inside its header: every count is zero.
        {"DLF header", [](Parts& p) { p.dlfFile.assign(p.dlfHeader.begin(), p.dlfHeader.begin() + 100); }, "dmg.DLF"},
        // The colour block ends after two colours.
        {"LLF colours", [](Parts& p) { p.llf.resize(p.llf.size() - 8); }, "dmg.LLF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Parts parts(smallLevel());
        c.damage(parts);
        TOrv_Level level;
        level.Load(parts.files(), {});
        EXPECT_TRUE(level.loaded);
        ASSERT_FALSE(level.problems.empty());
        EXPECT_NE(level.problems[0].find(c.file), std::string::npos) << level.problems[0];
        EXPECT_NE(level.problems[0].find("read as zeros"), std::string::npos) << level.problems[0];
    }
}

TEST(LevelDamage, ZeroFilledRecordsKeepTheirCounts)
{
    Parts parts(smallLevel());
    parts.ftsBody.resize(kFirstCell + 8 + 100);
    TOrv_Level level;
    level.Load(parts.files(), {});
    const TOrvFace& f = level.records.cell(0, 0).faces.at(0);
    EXPECT_FLOAT_EQ(f.vertices[0].x, 0.0f);
    EXPECT_EQ(f.flags, 0); // read as a triangle: the flags lay past the end
    EXPECT_EQ(level.records.anchors.size(), 1u);
    EXPECT_TRUE(level.records.anchors[0].links.empty());
    EXPECT_EQ(level.records.rooms.size(), 2u);
    EXPECT_EQ(level.problems.size(), 1u); // once, though many records were short
}

TEST(LevelDamage, ShortDlfBodyLeavesAZeroObject)
{
    Parts parts(smallLevel());
    parts.dlfFile = parts.dlfHeader;
    TOrv_Level level;
    level.Load(parts.files(), {});
    ASSERT_EQ(level.records.placedObjects.size(), 1u);
    EXPECT_EQ(level.records.placedObjects[0].path, "");
    EXPECT_EQ(level.records.placedObjects[0].instance, 0);
}

} // namespace
} // namespace dodari

namespace dodari {
namespace {

// Random damage to counts and bytes of every part: the load either succeeds or fails with a
// LevelError, and a failure leaves the level cleared. Deterministic, so a failure repeats.
TEST(LevelDamage, RandomDamageNeverCrashesOrHalfLoads)
{
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    const std::uint32_t values[] = {0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu, 255u, 65535u, 1000u};
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        Parts parts(smallLevel());
        std::vector<std::uint8_t>* targets[] = {&parts.dlfHeader, &parts.dlfBody, &parts.llf, &parts.ftsHeader,
                                                &parts.ftsBody};
        for (int k = 0; k < 3; ++k) {
            std::vector<std::uint8_t>& t = *targets[next() % 5];
            if (t.size() < 4)
                continue;
            const std::size_t at = (next() % (t.size() - 3)) & ~std::size_t(3);
            if (next() % 2)
                fixtures::patchU32(t, at, values[next() % 8]);
            else
                t[at + next() % 4] = static_cast<std::uint8_t>(next());
        }
        if (next() % 4 == 0)
            parts.ftsBody.resize(next() % (parts.ftsBody.size() + 1));
        TOrv_Level level;
        try {
            level.Load(parts.files(), {.vertexLimit = 4});
            EXPECT_TRUE(level.loaded);
        } catch (const LevelError&) {
            ++failures;
            EXPECT_FALSE(level.loaded);
            EXPECT_TRUE(level.records.cells.empty());
        }
    }
    EXPECT_GT(failures, 0); // the damage did reach the checks
}

} // namespace
} // namespace dodari
