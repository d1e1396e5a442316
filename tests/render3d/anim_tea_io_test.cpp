/*
 * Tests the TEA animation writer and reader. The write-then-read round trip runs for three file
 * versions, and each test checks the exact byte size of every block. Others cover which flag bits
 * announce an optional block, skipping sounds, reading every truncated prefix of a file, and
 * inconsistent counts and sound sizes. One checks that the writer refuses keys whose group count
 * does not match the header. FullFile builds a two-key file whose optional blocks hold
 * recognisable fill bytes. The byte sums in the tests spell out each block's size: translation 12,
 * B 24, C 16, a group 52, a sound header 256, markers, sizes and trailers 4.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "anim_fixtures.h"
#include "render3d/tea_reader.h"
#include "render3d/tea_writer.h"

namespace dodari {
namespace {

using namespace dodari::test;

// A file using every block: translation, blocks B and C, a sound, and bytes the reader only keeps.
TTeaFile FullFile(std::int32_t version)
{
    // Key 0 carries every optional block and key 1 carries none, so the two keys give the largest
    // and the smallest key layouts.
    TTeaKeyRecord a = Key(0, 2);
    a.header.kept1 = 11;
    a.header.kept2 = 12;
    a.header.kept3 = 13;
    a.header.kept4 = 14;
    a.header.translationFlag = 1;
    a.translation = {1.5f, -2.0f, 3.25f};
    // The lowest byte is 1, so block B is still written even though a higher bit is set (see the
    // flag test below).
    a.header.blockBFlag = 0x101;
    a.blockB.fill(0xB0);
    a.header.blockCFlag = 7;
    a.blockC.fill(0xC0);
    // Only the long key header has room for this field, so short-header versions leave it out.
    if (version >= TeaLongKeyHeaderVersion)
        a.longHeaderField.fill(0x4B);
    a.groups[0].rotation = RotationZ(90);
    a.groups[0].translation = {1, 2, 3};
    a.groups[0].zoom = {0.5f, 0, 0};
    // Bytes the reader does not interpret but must keep for the rewrite to match.
    a.groups[1].unexamined.fill(0x77);
    a.soundMarker = 0;
    a.soundHeader.fill(0x53);
    a.soundData = {1, 2, 3, 4, 5};
    a.trailer = {9, 8, 7, 6};
    TTeaKeyRecord b = Key(10, 2);
    b.groups[1].rotation = RotationZ(-45);
    TTeaFile file = Animation(20, 2, {a, b}, version);
    file.header.head.fill(0x48);
    file.header.name.fill(0x4E);
    return file;
}

// Compares the decoded fields. Fields not listed here, such as kept2, kept3 and the sound header,
// are covered by the byte-for-byte rewrite check in the round-trip test.
void ExpectSameKeys(const TTeaFile& expected, const TTeaFile& actual)
{
    ASSERT_EQ(actual.keys.size(), expected.keys.size());
    for (std::size_t k = 0; k < expected.keys.size(); ++k) {
        const TTeaKeyRecord& e = expected.keys[k];
        const TTeaKeyRecord& a = actual.keys[k];
        EXPECT_EQ(a.header.frame, e.header.frame);
        EXPECT_EQ(a.header.kept1, e.header.kept1);
        EXPECT_EQ(a.header.kept4, e.header.kept4);
        EXPECT_EQ(a.translation, e.translation);
        EXPECT_EQ(a.blockB, e.blockB);
        EXPECT_EQ(a.blockC, e.blockC);
        ASSERT_EQ(a.groups.size(), e.groups.size());
        for (std::size_t g = 0; g < e.groups.size(); ++g) {
            EXPECT_EQ(a.groups[g].rotation, e.groups[g].rotation);
            EXPECT_EQ(a.groups[g].translation, e.groups[g].translation);
            EXPECT_EQ(a.groups[g].zoom, e.groups[g].zoom);
            EXPECT_EQ(a.groups[g].unexamined, e.groups[g].unexamined);
        }
        EXPECT_EQ(a.soundMarker, e.soundMarker);
        EXPECT_EQ(a.soundData, e.soundData);
        EXPECT_EQ(a.trailer, e.trailer);
    }
}

// A file version paired with the key header size that version must produce.
struct VersionCase {
    std::int32_t version;
    std::size_t keyHeaderSize;
};

class TeaVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(TeaVersions, WriteReadRoundTripWithTheVersionsKeyHeader)
{
    const VersionCase c = GetParam();
    const TTeaFile file = FullFile(c.version);
    const std::vector<std::uint8_t> bytes = WriteTea(file);
    // Key 0: header, translation, B, C, two groups, sound block (marker, 256, size, 5), trailer.
    const std::size_t key0 = c.keyHeaderSize + 12 + 24 + 16 + 2 * 52 + 4 + 256 + 4 + 5 + 4;
    const std::size_t key1 = c.keyHeaderSize + 2 * 52 + 4 + 4;
    EXPECT_EQ(bytes.size(), TeaHeaderSize + key0 + key1);

    const TeaReadResult read = ReadTea(bytes, "anim.tea");
    // gtest builds the streamed message only on failure, so front() is never reached on an empty
    // list.
    EXPECT_TRUE(read.problems.empty()) << read.problems.front();
    EXPECT_EQ(read.file.header.version, c.version);
    EXPECT_EQ(read.file.header.frameCount, 20);
    EXPECT_EQ(read.file.header.groupCount, 2);
    EXPECT_EQ(read.file.header.keyFrameCount, 2);
    EXPECT_EQ(read.file.header.head, file.header.head);
    ExpectSameKeys(file, read.file);
    if (c.version >= TeaLongKeyHeaderVersion) {
        EXPECT_EQ(read.file.keys[0].longHeaderField, file.keys[0].longHeaderField);
    }
    // Writing what was read reproduces the input exactly, so every kept byte and the header's name
    // survive the round trip.
    EXPECT_EQ(WriteTea(read.file), bytes);
}

// 2014 takes the short key header; 2015 and 3000 both take the long one.
INSTANTIATE_TEST_SUITE_P(Tea, TeaVersions,
                         testing::Values(VersionCase{2014, TeaShortKeyHeaderSize}, VersionCase{2015, TeaLongKeyHeaderSize},
                                         VersionCase{3000, TeaLongKeyHeaderSize}));

TEST(TeaReader, OnlyTheLowestByteOfAFlagAnnouncesItsBlock)
{
    // Flags of 256 carry no block: the translation stays zero and the groups follow the header.
    TTeaKeyRecord key = Key(0, 1);
    key.header.translationFlag = 256;
    key.header.blockBFlag = 512;
    key.header.blockCFlag = 0x300;
    key.translation = {5, 5, 5}; // not written
    key.groups[0].translation = {7, 8, 9};
    const std::vector<std::uint8_t> bytes = WriteTea(Animation(10, 1, {key}));
    // Header, long key header, one 52-byte group, a 4-byte marker and a 4-byte trailer; there is
    // no translation, B or C.
    EXPECT_EQ(bytes.size(), TeaHeaderSize + TeaLongKeyHeaderSize + 52 + 4 + 4);
    const TeaReadResult read = ReadTea(bytes, "anim.tea");
    ASSERT_EQ(read.file.keys.size(), 1u);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.file.keys[0].header.translationFlag, 256);
    EXPECT_EQ(read.file.keys[0].translation, (TVector3{0, 0, 0}));
    EXPECT_EQ(read.file.keys[0].groups[0].translation, (TVector3{7, 8, 9}));
}

TEST(TeaReader, SoundsCanBeSkipped)
{
    const std::vector<std::uint8_t> bytes = WriteTea(FullFile(2015));
    // The false argument skips sound data. The marker is still read, so HasSound stays true while
    // the data is empty.
    const TeaReadResult read = ReadTea(bytes, "anim.tea", false);
    ASSERT_EQ(read.file.keys.size(), 2u);
    EXPECT_TRUE(read.file.keys[0].HasSound());
    EXPECT_TRUE(read.file.keys[0].soundData.empty());
    // Frame 10 is read correctly only if the reader advanced past the skipped sound by its stored
    // size.
    EXPECT_EQ(read.file.keys[1].header.frame, 10); // the skipped bytes did not shift the next key
}

TEST(TeaReader, EveryTruncationLoadsTheWholeKeysPresent)
{
    const TTeaFile file = FullFile(2015);
    const std::vector<std::uint8_t> bytes = WriteTea(file);
    // Ends key 0's two groups: a key counts as loaded once its pose is complete.
    const std::size_t key0Pose = TeaHeaderSize + TeaLongKeyHeaderSize + 12 + 24 + 16 + 2 * 52;
    // Adds key 0's sound block and trailer (marker 4, sound header 256, size 4, data 5, trailer
    // 4).
    const std::size_t key1Start = key0Pose + 4 + 256 + 4 + 5 + 4;
    const std::size_t key1Pose = key1Start + TeaLongKeyHeaderSize + 2 * 52;
    // Every proper prefix, down to zero bytes, must report a problem and keep whatever whole keys
    // it holds.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const TeaReadResult read = ReadTea(part, "GRAPH\\obj3d\\anims\\NPC\\cut.tea");
        ASSERT_FALSE(read.problems.empty()) << cut;
        // rfind with position 0 matches only at the start, so this checks that the problem begins
        // with the path and ": ".
        EXPECT_EQ(read.problems.front().rfind("GRAPH\\obj3d\\anims\\NPC\\cut.tea: ", 0), 0u) << read.problems.front();
        // A cut one byte short of key0Pose gives no keys; a cut exactly at it gives one.
        const std::size_t expectedKeys = cut >= key1Pose ? 2 : cut >= key0Pose ? 1 : 0;
        ASSERT_EQ(read.file.keys.size(), expectedKeys) << cut;
        if (expectedKeys >= 1) {
            EXPECT_EQ(read.file.keys[0].groups[0].rotation, file.keys[0].groups[0].rotation);
            // A sound that is not all there is dropped rather than handed on cut short.
            if (cut < key1Start - 4)
                EXPECT_FALSE(read.file.keys[0].HasSound()) << cut;
            else
                EXPECT_EQ(read.file.keys[0].soundData, file.keys[0].soundData) << cut;
        }
    }
}

TEST(TeaReader, InconsistentCountsAreReportedWithoutReadingPastTheEnd)
{
    struct Case {
        const char* what;
        std::int32_t groups;
        std::int32_t keys;
        std::size_t expectedKeys;
    };
    // With a huge or negative count nothing is read. With too many keys the one key present is
    // kept and the shortfall is reported.
    const Case cases[] = {
        {"negative group count", -1, 1, 0},
        {"negative key count", 1, -5, 0},
        {"huge group count", 0x7fffffff, 1, 0},
        {"more keys than present", 1, 1000000, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = WriteTea(Animation(10, 1, {Key(0, 1)}));
        // Overwrites the header's group count (at 284) and key count (at 288) of a valid one-key
        // file.
        storeLe(bytes, 284, c.groups);
        storeLe(bytes, 288, c.keys);
        const TeaReadResult read = ReadTea(bytes, "bad.tea");
        EXPECT_EQ(read.file.keys.size(), c.expectedKeys) << c.what;
        EXPECT_FALSE(read.problems.empty()) << c.what;
    }
}

TEST(TeaReader, ASoundLongerThanTheEntryIsDroppedAndTheKeyKept)
{
    TTeaKeyRecord key = Key(0, 1);
    key.soundMarker = 1;
    key.soundData = {1, 2, 3, 4};
    std::vector<std::uint8_t> bytes = WriteTea(Animation(10, 1, {key}));
    // Offset of the sound size: after the header, key header, one group, the 4-byte marker and the
    // 256-byte sound header.
    const std::size_t sizeAt = TeaHeaderSize + TeaLongKeyHeaderSize + 52 + 4 + 256;
    // Both -1 and 2^30 disagree with the 4 bytes that follow. Each value overwrites the same
    // field, the key is kept without its sound, and exactly one problem is reported.
    for (std::int32_t size : {-1, 1 << 30}) {
        storeLe(bytes, sizeAt, size);
        const TeaReadResult read = ReadTea(bytes, "bad.tea");
        ASSERT_EQ(read.file.keys.size(), 1u) << size;
        EXPECT_FALSE(read.file.keys[0].HasSound()) << size;
        EXPECT_EQ(read.problems.size(), 1u) << size;
    }
}

TEST(TeaWriter, RefusesKeysWhoseGroupCountDiffersFromTheHeader)
{
    TTeaFile file = Animation(10, 2, {Key(0, 2), Key(5, 1)});
    // The header says 2 groups but key 1 has 1, so writing would give a file the reader could not
    // walk.
    EXPECT_THROW(WriteTea(file), std::invalid_argument);
}

} // namespace
} // namespace dodari
