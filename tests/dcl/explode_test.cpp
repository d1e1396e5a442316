// Decoding: streams worked out bit by bit from the code tables, header and stream errors, and
// the callback form.
#include "dcl/dcl.h"
#include "dcl/implode_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace dcl_test;

namespace {

struct Decoded {
    int code;
    Bytes out;
};

Decoded explodeBytes(const Bytes& in)
{
    Decoded d;
    d.code = dcl::explodeBuffer(in, d.out);
    return d;
}

// A binary stream of the given literals and then one copy, written with the encoder's token writer.
Bytes literalsThenCopy(const Bytes& literals, unsigned length, unsigned distance, unsigned dictBits = 6)
{
    Bytes out;
    dcl::detail::TokenWriter writer(out, literals.size() + 8, true, dictBits);
    writer.header();
    for (std::uint8_t b : literals)
        writer.literal(b);
    writer.match(length, distance);
    writer.endCode();
    writer.flush();
    return out;
}

Decoded explodeByCallback(const Bytes& in, unsigned chunk)
{
    ChunkedInput io{&in, 0, chunk, {}, 0};
    std::vector<char> work(dcl::EXP_BUFFER_SIZE);
    Decoded d;
    d.code = static_cast<int>(dcl::explode(chunkedRead, collectWrite, work.data(), &io));
    d.out = std::move(io.output);
    return d;
}

} // namespace

TEST(Explode, KnownStreams)
{
    struct Case {
        const char* what;
        Bytes stream;
        std::string text;
    };
    const Case cases[] = {
        // Literal 'A' (flag 0, 0x41 low bit first), then the end code (flag 1, seven zero bits
        // for length symbol 15, eight one bits of extra: 264 + 255 = 519).
        {"binary literal", {0x00, 0x06, 0x82, 0x02, 0xFE, 0x01}, "A"},
        // 'A', 'I', then a copy of length 11 ("00100" + extra 1) at distance 2 (high "11", low 0001).
        {"overlapping copy", {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}, "AIAIAIAIAIAIA"},
        // 'A', 'B', then length 2 ("101") at distance 2: high "11", two low bits 01.
        {"length two", {0x00, 0x04, 0x82, 0x08, 0xED, 0x05, 0xFC, 0x03}, "ABAB"},
        // ASCII mode: 'a' is the five-bit code 11100, then the end code.
        {"ascii literal", {0x01, 0x06, 0x4E, 0xC0, 0x3F}, "a"},
        // Only the end code.
        {"empty", {0x00, 0x05, 0x01, 0xFF}, ""},
    };
    for (const Case& c : cases) {
        const Decoded d = explodeBytes(c.stream);
        EXPECT_EQ(d.code, dcl::CMP_NO_ERROR) << c.what;
        EXPECT_EQ(std::string(d.out.begin(), d.out.end()), c.text) << c.what;
    }
}

TEST(Explode, IgnoresBytesAfterTheEndCode)
{
    Bytes s = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F, 0xDE, 0xAD, 0xBE, 0xEF};
    const Decoded d = explodeBytes(s);
    EXPECT_EQ(d.code, dcl::CMP_NO_ERROR);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "AIAIAIAIAIAIA");
}

TEST(Explode, HeaderErrors)
{
    struct Case {
        Bytes stream;
        int code;
    };
    const Case cases[] = {
        {{}, dcl::CMP_TRUNCATED},
        {{0x00}, dcl::CMP_TRUNCATED},
        {{0x02, 0x06, 0x00}, dcl::CMP_INVALID_MODE},
        {{0xFF}, dcl::CMP_INVALID_MODE},
        {{0x00, 0x03, 0x00}, dcl::CMP_INVALID_DICTSIZE},
        {{0x01, 0x07, 0x00}, dcl::CMP_INVALID_DICTSIZE},
        {{0x00, 0x06}, dcl::CMP_TRUNCATED},
    };
    for (const Case& c : cases) {
        const Decoded d = explodeBytes(c.stream);
        EXPECT_EQ(d.code, c.code) << "stream of " << c.stream.size() << " bytes";
        EXPECT_TRUE(d.out.empty());
    }
}

TEST(Explode, DistanceBeforeTheStartIsBadData)
{
    // 'A', then flag 1, seven zero bits (length symbol 15), eight zero extra bits (length 264)
    // and distance code 00000000 (high part 63): a copy from 1009 bytes back after one byte.
    const Bytes bad = {0x00, 0x04, 0x82, 0x02, 0x00, 0x00, 0x00, 0x00};
    const Decoded d = explodeBytes(bad);
    EXPECT_EQ(d.code, dcl::CMP_BAD_DATA);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "A");
}

// A copy may reach back exactly as far as the bytes this stream decoded, never one byte further
// (not into bytes the output vector held before, nor before the callback's window), for both
// forms of the distance code (length 2 and longer) and every dictionary size.
TEST(Explode, CopiesReachBackToTheFirstDecodedByteAndNoFurther)
{
    struct Case {
        const char* what;
        std::size_t decoded; // literals before the copy
        unsigned length, distance, dictBits;
        bool ok;
    };
    const Case cases[] = {
        {"distance 1 after one byte", 1, 5, 1, 6, true},
        {"distance 2 after one byte", 1, 2, 2, 6, false},
        {"length 2 at distance 2 after two bytes", 2, 2, 2, 6, true},
        {"length 2 at distance 3 after two bytes", 2, 2, 3, 6, false},
        {"length 2 at distance 256 after 256 bytes", 256, 2, 256, 4, true},
        {"length 2 at distance 256 after 255 bytes", 255, 2, 256, 4, false},
        {"distance 5 after five bytes", 5, 3, 5, 6, true},
        {"distance 6 after five bytes", 5, 3, 6, 6, false},
        {"distance 1024 after 1024 bytes", 1024, 40, 1024, 4, true},
        {"distance 1024 after 1023 bytes", 1023, 40, 1024, 4, false},
        {"distance 2048 after 2048 bytes", 2048, 9, 2048, 5, true},
        {"distance 4096 after 4096 bytes", 4096, 518, 4096, 6, true},
        {"distance 4096 after 4095 bytes", 4095, 518, 4096, 6, false},
    };
    for (const Case& c : cases) {
        const Bytes literals = randomBytes(c.decoded, unsigned(c.decoded));
        const Bytes stream = literalsThenCopy(literals, c.length, c.distance, c.dictBits);
        Bytes expected = literals;
        if (c.ok)
            for (unsigned i = 0; i < c.length; ++i)
                expected.push_back(expected[expected.size() - c.distance]);
        const int code = c.ok ? dcl::CMP_NO_ERROR : dcl::CMP_BAD_DATA;

        const Decoded direct = explodeBytes(stream);
        EXPECT_EQ(direct.code, code) << c.what;
        EXPECT_EQ(direct.out, expected) << c.what;

        Bytes appended = bytesOf("earlier output");
        EXPECT_EQ(dcl::explodeBuffer(stream, appended), code) << c.what << ", appended";
        EXPECT_EQ(Bytes(appended.begin() + 14, appended.end()), expected) << c.what << ", appended";

        for (unsigned chunk : {1u, 2048u}) {
            const Decoded called = explodeByCallback(stream, chunk);
            EXPECT_EQ(called.code, code) << c.what << ", callback chunk " << chunk;
            EXPECT_EQ(called.out, expected) << c.what << ", callback chunk " << chunk;
        }
    }
}

// The callback form keeps the last 4096 bytes whenever its window fills: a block repeated at
// exactly that distance decodes across many window turns.
TEST(Explode, CallbackFormCopiesAtTheFullDictionaryDistanceAcrossWindows)
{
    const Bytes block = randomBytes(4096, 41);
    Bytes stream;
    Bytes expected;
    {
        dcl::detail::TokenWriter writer(stream, 64 * 1024, true, 6);
        writer.header();
        for (std::uint8_t b : block)
            writer.literal(b);
        expected = block;
        // Copies of every length class, so the window fills at every offset within a token.
        for (unsigned length = 3; expected.size() < 6 * 9216; length = (length + 34) % 516 + 3) {
            writer.match(length, 4096);
            for (unsigned i = 0; i < length; ++i)
                expected.push_back(expected[expected.size() - 4096]);
        }
        writer.endCode();
        writer.flush();
    }
    for (unsigned chunk : {1u, 7u, 2048u}) {
        const Decoded d = explodeByCallback(stream, chunk);
        EXPECT_EQ(d.code, dcl::CMP_NO_ERROR) << "chunk " << chunk;
        EXPECT_EQ(d.out.size(), expected.size()) << "chunk " << chunk;
        EXPECT_TRUE(d.out == expected) << "chunk " << chunk;
    }
    EXPECT_EQ(explodeBytes(stream).out, expected);
}

TEST(Explode, EveryTruncationIsReportedAndKeepsADecodedPrefix)
{
    for (auto mode : {dcl::CMP_BINARY, dcl::CMP_ASCII}) {
        const Bytes plain = scriptText(3000, 7);
        const Bytes packed = dcl::implodeBuffer(plain, mode, 2048);
        for (std::size_t cut = 0; cut < packed.size(); ++cut) {
            const Bytes part(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
            const Decoded d = explodeBytes(part);
            ASSERT_EQ(d.code, dcl::CMP_TRUNCATED) << "cut at " << cut;
            ASSERT_LE(d.out.size(), plain.size());
            ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), plain.begin())) << "cut at " << cut;
        }
        // Only the last byte holds the tail of the end code, so nearly everything is kept.
        const Bytes part(packed.begin(), packed.end() - 1);
        EXPECT_GT(explodeBytes(part).out.size(), plain.size() - 600);
    }
}

TEST(Explode, CorruptedStreamsStayInBounds)
{
    // Flipped bits anywhere must give either some output with a result code, never a crash;
    // under AddressSanitizer this also proves every access stays inside the buffers.
    const Bytes plain = randomBytes(5000, 3, 4);
    for (auto mode : {dcl::CMP_BINARY, dcl::CMP_ASCII}) {
        const Bytes packed = dcl::implodeBuffer(plain, mode, 1024);
        std::mt19937 rng(11);
        unsigned errors = 0;
        for (int trial = 0; trial < 400; ++trial) {
            Bytes bad = packed;
            const std::size_t at = 2 + rng() % (bad.size() - 2);
            bad[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            const Decoded d = explodeBytes(bad);
            EXPECT_TRUE(d.code == dcl::CMP_NO_ERROR || d.code == dcl::CMP_BAD_DATA ||
                        d.code == dcl::CMP_TRUNCATED);
            errors += d.code != dcl::CMP_NO_ERROR;
        }
        EXPECT_GT(errors, 0u);
    }
}

TEST(Explode, AppendsToExistingOutputWithoutReachingIntoIt)
{
    Bytes out = {'x', 'y', 'z'};
    EXPECT_EQ(dcl::explodeBuffer(Bytes{0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}, out),
              dcl::CMP_NO_ERROR);
    EXPECT_EQ(std::string(out.begin(), out.end()), "xyzAIAIAIAIAIAIA");

    // A copy from far back after a single decoded byte must not read the old bytes.
    Bytes bad = {0x00, 0x04, 0x82, 0x02, 0x00, 0x00, 0x00, 0x00};
    Bytes out2 = {'x', 'y', 'z'};
    EXPECT_EQ(dcl::explodeBuffer(bad, out2), dcl::CMP_BAD_DATA);
    EXPECT_EQ(std::string(out2.begin(), out2.end()), "xyzA");
}

TEST(Explode, CallbackFormWithAnyChunkSize)
{
    const Bytes plain = scriptText(40000, 5); // several windows' worth of output
    for (auto mode : {dcl::CMP_BINARY, dcl::CMP_ASCII}) {
        Bytes packed = dcl::implodeBuffer(plain, mode, 4096);
        packed.push_back(0x55); // trailing garbage is not read as data
        for (unsigned chunk : {1u, 3u, 7u, 8u, 9u, 2048u, 100000u}) {
            ChunkedInput io{&packed, 0, chunk, {}, 0};
            std::vector<char> work(dcl::EXP_BUFFER_SIZE);
            EXPECT_EQ(dcl::explode(chunkedRead, collectWrite, work.data(), &io), 0u) << chunk;
            EXPECT_EQ(io.output, plain) << "chunk " << chunk;
        }
    }
}

TEST(Explode, CallbackFormReportsErrorsAndKeepsWhatItDecoded)
{
    const Bytes plain = scriptText(20000, 9);
    const Bytes packed = dcl::implodeBuffer(plain);
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    ChunkedInput io{&cut, 0, 5, {}, 0};
    std::vector<char> work(dcl::EXP_BUFFER_SIZE);
    EXPECT_EQ(dcl::explode(chunkedRead, collectWrite, work.data(), &io), unsigned(dcl::CMP_TRUNCATED));
    Bytes direct;
    dcl::explodeBuffer(cut, direct);
    EXPECT_EQ(io.output, direct);
    EXPECT_GT(io.output.size(), plain.size() / 3);

    const Bytes badMode = {0x03, 0x06, 0x00};
    ChunkedInput io2{&badMode, 0, 1, {}, 0};
    EXPECT_EQ(dcl::explode(chunkedRead, collectWrite, work.data(), &io2), unsigned(dcl::CMP_INVALID_MODE));
    EXPECT_EQ(dcl::explode(nullptr, collectWrite, work.data(), &io2), unsigned(dcl::CMP_ABORT));
}

TEST(Explode, ResultTexts)
{
    EXPECT_STREQ(dcl::resultText(dcl::CMP_NO_ERROR), "no error");
    EXPECT_STRNE(dcl::resultText(dcl::CMP_BAD_DATA), dcl::resultText(dcl::CMP_TRUNCATED));
    EXPECT_STREQ(dcl::resultText(99), "unknown error");
}
