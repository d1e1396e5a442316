/*
 * Tests WriteFtl and ReadFtl against each other and the reader's handling of damaged input:
 * truncation, bad magic, hostile counts, list lengths and geometry offsets, and out-of-range
 * references. In each damaged case the reader returns what it could read plus problem strings that
 * name the file. RichModel fills every record kind, including a group with an empty list, a face
 * with texture -1 and opaque-section bytes from FillUnexamined; ExpectSameRecords compares every
 * field. ReadI32 and PutI32 read and overwrite little-endian 32-bit values at byte offsets, so
 * tests can corrupt a written file at known positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "model_builder.h"
#include "render3d/ftl_reader.h"
#include "render3d/ftl_writer.h"

namespace dodari {
namespace {

using namespace dodari::test;

TFtlModel RichModel()
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0, {1, 0, 0}), Vertex(128, 0, 0), Vertex(0, 128, 0), Vertex(0, 0, 128),
                  Vertex(-3.5f, 7.25f, 1e-20f)};
    m.faces = {Face(0, 1, 2, 0), Face(0, 2, 3, 1, 0.5f), Face(1, 2, 4, -1, -0.25f)};
    m.faces[1].u = {0.25f, 0.5f, 0.75f};
    m.textures = {Texture("GRAPH\\obj3d\\textures\\Wall.bmp"), Texture("GRAPH\\obj3d\\textures\\npc_skin.jpg")};
    m.groups = {Group("root", 0, {0, 1, 2, 3, 4}), Group("head", 2, {2, 4}), Group("empty", 1, {})};
    m.namedPoints = {NamedPoint("HEAD2CHEST", 2), NamedPoint("primary_attach", 4)};
    m.selections = {Selection("HEAD", {2, 4}), Selection("CHEST", {0, 1, 3})};
    FillUnexamined(m, 17);
    return m;
}

void ExpectSameRecords(const TFtlModel& a, const TFtlModel& b)
{
    EXPECT_EQ(a.primaryHeader, b.primaryHeader);
    EXPECT_EQ(a.unexamined, b.unexamined);
    EXPECT_EQ(a.geometryOffset, b.geometryOffset);
    EXPECT_EQ(a.offsetsRest, b.offsetsRest);
    EXPECT_EQ(a.geometryHeaderRest, b.geometryHeaderRest);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].unexamined, b.vertices[i].unexamined);
        EXPECT_EQ(a.vertices[i].position, b.vertices[i].position);
        EXPECT_EQ(a.vertices[i].normal, b.vertices[i].normal);
    }
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (std::size_t i = 0; i < a.faces.size(); ++i) {
        EXPECT_EQ(a.faces[i].vid, b.faces[i].vid);
        EXPECT_EQ(a.faces[i].texid, b.faces[i].texid);
        EXPECT_EQ(a.faces[i].u, b.faces[i].u);
        EXPECT_EQ(a.faces[i].v, b.faces[i].v);
        EXPECT_EQ(a.faces[i].transval, b.faces[i].transval);
        EXPECT_EQ(a.faces[i].head, b.faces[i].head);
        EXPECT_EQ(a.faces[i].middle, b.faces[i].middle);
        EXPECT_EQ(a.faces[i].tail, b.faces[i].tail);
    }
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (std::size_t i = 0; i < a.textures.size(); ++i)
        EXPECT_EQ(a.textures[i].field, b.textures[i].field);
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        EXPECT_EQ(a.groups[i].name, b.groups[i].name);
        EXPECT_EQ(a.groups[i].origin, b.groups[i].origin);
        EXPECT_EQ(a.groups[i].indices, b.groups[i].indices);
        EXPECT_EQ(a.groups[i].listField, b.groups[i].listField);
        EXPECT_EQ(a.groups[i].tail, b.groups[i].tail);
    }
    ASSERT_EQ(a.namedPoints.size(), b.namedPoints.size());
    for (std::size_t i = 0; i < a.namedPoints.size(); ++i) {
        EXPECT_EQ(a.namedPoints[i].name, b.namedPoints[i].name);
        EXPECT_EQ(a.namedPoints[i].vertex, b.namedPoints[i].vertex);
        EXPECT_EQ(a.namedPoints[i].tail, b.namedPoints[i].tail);
    }
    ASSERT_EQ(a.selections.size(), b.selections.size());
    for (std::size_t i = 0; i < a.selections.size(); ++i) {
        EXPECT_EQ(a.selections[i].name, b.selections[i].name);
        EXPECT_EQ(a.selections[i].indices, b.selections[i].indices);
        EXPECT_EQ(a.selections[i].listField, b.selections[i].listField);
    }
}

std::int32_t ReadI32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte goes through uint32 so shifting it by 24 cannot overflow a signed int.
    return std::int32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24));
}

void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

TEST(FtlRoundTrip, WriterAndReaderAreExactInverses)
{
    const TFtlModel model = RichModel();
    const std::vector<std::uint8_t> bytes = WriteFtl(model);
    const FtlReadResult read = ReadFtl(bytes, "x.ftl");
    // gtest evaluates the streamed message only on failure, so front() runs only when problems is
    // not empty.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    ExpectSameRecords(model, read.model);
    // Writing the read model again must give back the same bytes, not just equal records.
    EXPECT_EQ(WriteFtl(read.model), bytes);
}

TEST(FtlRoundTrip, LayoutPlacesFieldsAtTheirOffsets)
{
    const TFtlModel model = RichModel();
    const std::vector<std::uint8_t> b = WriteFtl(model);
    // Layout: 544-byte primary header, 284-byte geometry header, then vertices, faces and texture
    // names, then 272-byte groups and their index lists (5 + 2 + 0 entries), then two 268-byte and
    // two 72-byte records, then the selection index lists (2 + 3).
    std::size_t expected = 544 + 284 + 5 * 56 + 3 * 116 + 2 * 256 + 3 * 272 + (5 + 2 + 0) * 4 + 2 * 268 +
                           2 * 72 + (2 + 3) * 4;
    EXPECT_EQ(b.size(), expected);
    EXPECT_EQ(std::memcmp(b.data(), "FTL", 3), 0);
    // The geometry offset is stored at byte 520 and, with no gap, equals the 544-byte header size.
    EXPECT_EQ(ReadI32(b, 520), 544);
    EXPECT_EQ(ReadI32(b, 544), 5);      // NV
    EXPECT_EQ(ReadI32(b, 544 + 20), 2); // NS
    // Second vertex; its x position is at byte 32 of the record and should read 128.
    const std::size_t v1 = 544 + 284 + 56;
    float x;
    std::memcpy(&x, &b[v1 + 32], 4);
    EXPECT_EQ(x, 128.0f);
    // Second face, Face(0, 2, 3): corner indices at bytes 16 and 18, texture index at 22,
    // transparency float at 60.
    const std::size_t f1 = 544 + 284 + 5 * 56 + 116;
    EXPECT_EQ(b[f1 + 16], 0);
    EXPECT_EQ(b[f1 + 18], 2);
    EXPECT_EQ(b[f1 + 22], 1); // texture index
    float t;
    std::memcpy(&t, &b[f1 + 60], 4);
    EXPECT_EQ(t, 0.5f);
    const std::size_t g0 = 544 + 284 + 5 * 56 + 3 * 116 + 2 * 256;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[g0])), "root");
    // The first group's list length is at byte 260 of its record; root lists 5 vertices.
    EXPECT_EQ(ReadI32(b, g0 + 260), 5);
    // Past the three 272-byte groups the lists begin; 4 bytes in is root's second index, 1.
    EXPECT_EQ(ReadI32(b, g0 + 3 * 272 + 4), 1) << "second index of the first group list";
}

TEST(FtlRoundTrip, GeometryAfterAGapIsFoundThroughItsOffset)
{
    TFtlModel model = RichModel();
    model.geometryOffset = 600;
    const std::vector<std::uint8_t> bytes = WriteFtl(model);
    // Bytes between the 544-byte header and offset 600 are written as zeros.
    EXPECT_EQ(bytes[570], 0);
    const FtlReadResult read = ReadFtl(bytes, "gap.ftl");
    EXPECT_TRUE(read.problems.empty());
    ExpectSameRecords(model, read.model);

    model.geometryOffset = 100;
    // Offset 100 falls inside the primary header, so the writer refuses it.
    EXPECT_THROW(WriteFtl(model), std::invalid_argument);
}

TEST(FtlReader, EntriesWithoutIdentityOrGeometryAreEmpty)
{
    TFtlModel noGeometry = RichModel();
    // With offset -1 only the primary header is written, and the reader must accept that without
    // geometry or a problem.
    noGeometry.geometryOffset = -1;
    std::vector<std::uint8_t> bytes = WriteFtl(noGeometry);
    EXPECT_EQ(bytes.size(), 544u);
    FtlReadResult read = ReadFtl(bytes, "a.ftl");
    EXPECT_TRUE(read.problems.empty());
    EXPECT_TRUE(read.model.vertices.empty());
    EXPECT_EQ(read.model.unexamined, noGeometry.unexamined);

    bytes = WriteFtl(RichModel());
    // Breaks the third byte of the FTL magic, so the file is rejected with one problem naming it.
    bytes[2] = 'X';
    read = ReadFtl(bytes, "GRAPH\\bad.ftl");
    EXPECT_TRUE(read.model.vertices.empty());
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_NE(read.problems[0].find("GRAPH\\bad.ftl"), std::string::npos);
    EXPECT_NE(read.problems[0].find("not an FTL"), std::string::npos);

    read = ReadFtl({}, "empty.ftl");
    EXPECT_TRUE(read.model.vertices.empty());
    EXPECT_FALSE(read.problems.empty());
}

TEST(FtlReader, EveryTruncationLoadsAPrefixAndSaysSo)
{
    const TFtlModel model = RichModel();
    const std::vector<std::uint8_t> full = WriteFtl(model);
    // Every length short of the full file must report a problem and still return only records and
    // list entries that match the original, as a prefix.
    for (std::size_t len = 0; len < full.size(); ++len) {
        // An exactly sized copy, so a read past the end would leave the buffer.
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(len));
        const FtlReadResult read = ReadFtl(cut, "cut.ftl");
        ASSERT_FALSE(read.problems.empty()) << "length " << len;
        EXPECT_NE(read.problems[0].find("cut.ftl"), std::string::npos);
        const TFtlModel& m = read.model;
        ASSERT_LE(m.vertices.size(), model.vertices.size());
        for (std::size_t i = 0; i < m.vertices.size(); ++i)
            ASSERT_EQ(m.vertices[i].position, model.vertices[i].position) << "length " << len;
        ASSERT_LE(m.faces.size(), model.faces.size());
        ASSERT_LE(m.groups.size(), model.groups.size());
        for (std::size_t i = 0; i < m.groups.size(); ++i) {
            const auto& got = m.groups[i].indices;
            const auto& want = model.groups[i].indices;
            ASSERT_LE(got.size(), want.size());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "length " << len;
        }
        ASSERT_LE(m.selections.size(), model.selections.size());
        for (std::size_t i = 0; i < m.selections.size(); ++i) {
            const auto& got = m.selections[i].indices;
            const auto& want = model.selections[i].indices;
            ASSERT_LE(got.size(), want.size());
            ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "length " << len;
        }
        ASSERT_LE(m.namedPoints.size(), model.namedPoints.size());
        for (std::size_t i = 0; i < m.namedPoints.size(); ++i)
            ASSERT_EQ(m.namedPoints[i].vertex, model.namedPoints[i].vertex) << "length " << len;
        for (std::size_t i = 0; i < m.faces.size(); ++i)
            ASSERT_EQ(m.faces[i].vid, model.faces[i].vid) << "length " << len;
    }
}

struct HostileCountCase {
    const char* name;
    // Counts in the geometry header: vertices at 0, faces at 4, groups at 12, selections at 20.
    std::size_t countOffset; // within the geometry header
    std::int32_t value;
    const char* expectedText;
};

class FtlHostileCounts : public ::testing::TestWithParam<HostileCountCase> {};

TEST_P(FtlHostileCounts, AreClampedToTheBytesPresent)
{
    const auto& c = GetParam();
    std::vector<std::uint8_t> bytes = WriteFtl(RichModel());
    PutI32(bytes, 544 + c.countOffset, c.value);
    const FtlReadResult read = ReadFtl(bytes, "hostile.ftl");
    ASSERT_FALSE(read.problems.empty());
    bool mentioned = false;
    for (const auto& p : read.problems)
        mentioned |= p.find(c.expectedText) != std::string::npos;
    EXPECT_TRUE(mentioned) << read.problems.front();
    // No more records may be kept than could fit in the file at 56 bytes per vertex and 116 per
    // face.
    EXPECT_LE(read.model.vertices.size(), bytes.size() / 56);
    EXPECT_LE(read.model.faces.size(), bytes.size() / 116);
}

INSTANTIATE_TEST_SUITE_P(Table, FtlHostileCounts,
                         ::testing::Values(HostileCountCase{"hugeVertices", 0, 0x7fffffff, "vertices present"},
                                           HostileCountCase{"negativeFaces", 4, -5, "negative count of faces"},
                                           HostileCountCase{"hugeSelections", 20, 1 << 30, "selections present"},
                                           HostileCountCase{"hugeGroups", 12, 100000, "groups present"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtlReader, HostileListLengthsAndOffsets)
{
    const TFtlModel model = RichModel();
    std::vector<std::uint8_t> bytes = WriteFtl(model);
    const std::size_t g0 = 544 + 284 + 5 * 56 + 3 * 116 + 2 * 256;
    // A huge list length on the first group must be clamped to the 4-byte entries present; -1 must
    // yield an empty list.
    PutI32(bytes, g0 + 260, 0x40000000);
    FtlReadResult read = ReadFtl(bytes, "list.ftl");
    ASSERT_EQ(read.model.groups.size(), 3u);
    EXPECT_LE(read.model.groups[0].indices.size(), bytes.size() / 4);
    EXPECT_FALSE(read.problems.empty());

    PutI32(bytes, g0 + 260, -1);
    read = ReadFtl(bytes, "list.ftl");
    EXPECT_TRUE(read.model.groups[0].indices.empty());
    EXPECT_FALSE(read.problems.empty());

    // A negative offset, one past the end, and one leaving too few bytes for the 284-byte geometry
    // header must all skip geometry and be reported.
    for (std::int32_t offset : {-7, 1 << 30, int(bytes.size()) - 100}) {
        bytes = WriteFtl(model);
        PutI32(bytes, 520, offset);
        read = ReadFtl(bytes, "offset.ftl");
        EXPECT_TRUE(read.model.vertices.empty()) << offset;
        ASSERT_FALSE(read.problems.empty()) << offset;
        EXPECT_NE(read.problems[0].find("geometry section"), std::string::npos);
    }
}

// Bad indices are kept unchanged in the model and each kind is reported.
TEST(FtlReader, OutOfRangeReferencesAreKeptAndReported)
{
    TFtlModel model = RichModel();
    model.faces[0].vid[2] = 999;
    model.faces[1].texid = 7;
    model.groups[1].origin = 50;
    model.namedPoints[0].vertex = -3;
    model.selections[1].indices.push_back(12345);
    const FtlReadResult read = ReadFtl(WriteFtl(model), "refs.ftl");
    EXPECT_EQ(read.model.faces[0].vid[2], 999);
    EXPECT_EQ(read.model.groups[1].origin, 50);
    std::string all;
    for (const auto& p : read.problems)
        all += p + "\n";
    for (const char* what : {"faces refer to vertices", "faces refer to textures", "groups refer",
                             "named points refer", "selections refer"})
        EXPECT_NE(all.find(what), std::string::npos) << what;
}

// Each reference just inside its range is accepted and each one just past it reported, by kind.
TEST(FtlReader, ReferenceBoundsAreExact)
{
    struct Case {
        const char* what;
        void (*change)(TFtlModel&);
        const char* problem; // nullptr: the model reads without a problem
    };
    // RichModel has 5 vertices and 2 textures.
    const Case cases[] = {
        {"unchanged", [](TFtlModel&) {}, nullptr},
        {"last vertex as corner", [](TFtlModel& m) { m.faces[0].vid[1] = 4; }, nullptr},
        {"corner equal to the vertex count", [](TFtlModel& m) { m.faces[0].vid[1] = 5; }, "faces refer to vertices"},
        {"last texture", [](TFtlModel& m) { m.faces[2].texid = 1; }, nullptr},
        {"no texture", [](TFtlModel& m) { m.faces[0].texid = -1; }, nullptr},
        {"texture index equal to the texture count", [](TFtlModel& m) { m.faces[1].texid = 2; }, "faces refer to textures"},
        {"texture index -2", [](TFtlModel& m) { m.faces[1].texid = -2; }, "faces refer to textures"},
        {"group origin equal to the vertex count", [](TFtlModel& m) { m.groups[1].origin = 5; }, "groups refer"},
        {"group index equal to the vertex count", [](TFtlModel& m) { m.groups[1].indices.push_back(5); }, "groups refer"},
        {"named point equal to the vertex count", [](TFtlModel& m) { m.namedPoints[1].vertex = 5; }, "named points refer"},
        {"named point -1", [](TFtlModel& m) { m.namedPoints[1].vertex = -1; }, "named points refer"},
        {"selection index equal to the vertex count", [](TFtlModel& m) { m.selections[0].indices.push_back(5); }, "selections refer"},
    };
    for (const Case& c : cases) {
        TFtlModel model = RichModel();
        c.change(model);
        const FtlReadResult read = ReadFtl(WriteFtl(model), "bounds.ftl");
        if (c.problem == nullptr) {
            EXPECT_TRUE(read.problems.empty()) << c.what << ": " << (read.problems.empty() ? "" : read.problems[0]);
            continue;
        }
        ASSERT_EQ(read.problems.size(), 1u) << c.what;
        EXPECT_NE(read.problems[0].find(c.problem), std::string::npos) << c.what << ": " << read.problems[0];
        EXPECT_NE(read.problems[0].find("bounds.ftl"), std::string::npos) << read.problems[0];
    }
}

TEST(FtlRecords, NamesAreNulPaddedAndCutToFit)
{
    TFtlSelection s;
    EXPECT_TRUE(s.SetName("HEAD"));
    EXPECT_EQ(s.Name(), "HEAD");
    EXPECT_EQ(s.name[4], 0);
    // 100 characters are cut to 63, and SetName returns false to say the name did not fit.
    EXPECT_FALSE(s.SetName(std::string(100, 'A')));
    EXPECT_EQ(s.Name(), std::string(63, 'A'));
    TFtlTextureName t;
    // With no NUL, Text returns all 256 bytes of the field.
    t.field.fill('Z'); // no NUL at all: the whole field is the text
    EXPECT_EQ(t.Text().size(), 256u);
}

} // namespace
} // namespace dodari
