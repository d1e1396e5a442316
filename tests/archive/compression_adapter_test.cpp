// The adapter over the codec's callback interface.
#include <gtest/gtest.h>

#include "archive/archive_error.h"
#include "archive/compression_adapter.h"
#include "archive_test_support.h"

namespace dodari {
namespace {

using test::bytesOf;

// Packs 20000 bytes of a varied pattern once for each of the three accepted dictionary sizes. It
// then unpacks from the middle of one buffer into the middle of another, so the offsets on both
// sides are exercised.
TEST(CompressionAdapter, RoundTripsAtPositions)
{
    std::vector<std::uint8_t> input;
    for (int i = 0; i < 20000; ++i)
        input.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 5)));
    for (unsigned dict : {1024u, 2048u, 4096u}) {
        SCOPED_TRACE(dict);
        // The two leading 9s show that packing appends rather than replaces. The stream's header
        // therefore starts at index 2. Its second byte must be 4, 5 or 6 for 1024, 2048 or 4096.
        std::vector<std::uint8_t> packed = {9, 9}; // ImplodeStream appends
        ImplodeStream(input, packed, dict);
        ASSERT_GE(packed.size(), 4u);
        EXPECT_EQ(packed[2], 0);
        EXPECT_EQ(packed[3], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);

        std::vector<std::uint8_t> out = {1, 2, 3};
        // Reads from byte 2 of packed and writes from position 3 of out, growing out as needed.
        // Bytes 0 to 2 stay as they were, and the return value counts only the bytes unpacked.
        const std::size_t written = ExplodeStream(packed, 2, out, 3);
        EXPECT_EQ(written, input.size());
        ASSERT_EQ(out.size(), 3 + input.size());
        EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin() + 3));
        EXPECT_EQ(out[0], 1);
    }
}

// Unlike the growing case above, a buffer already large enough is written in place. "hello" at
// position 1 replaces bytes 1 to 5 and leaves the size at 8 and the last two 0xAA bytes alone.
TEST(CompressionAdapter, OverwritesAPresizedOutput)
{
    std::vector<std::uint8_t> packed;
    ImplodeStream(bytesOf("hello"), packed);
    std::vector<std::uint8_t> out(8, 0xAA);
    ExplodeStream(packed, 0, out, 1);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0xAA, 'h', 'e', 'l', 'l', 'o', 0xAA, 0xAA}));
}

// Each malformed stream must raise ArchiveError with the fragment in its message. The empty
// fragment of the last case matches any message. The final decode shows that earlier failures
// leave nothing behind: 5000 'z' plus "end" gives 5003 bytes.
TEST(CompressionAdapter, CodecErrorsRaiseAndTheAdapterStaysUsable)
{
    std::vector<std::uint8_t> packed;
    ImplodeStream(bytesOf(std::string(5000, 'z') + "end"), packed);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> in;
        const char* fragment;
    };
    // Half of a valid stream stops before its end code.
    std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    const std::vector<Case> cases = {
        {"cut before the end code", cut, "truncated"},
        {"header only", {0, 6}, "truncated"},
        {"bad dictionary code", {0, 9, 1, 2, 3}, "damaged"},
        {"bad literal mode", {7, 6, 1, 2, 3}, "damaged"},
        {"empty input", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> out;
        try {
            ExplodeStream(c.in, 0, out, 0);
            // Reached only when ExplodeStream returned normally.
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    std::vector<std::uint8_t> out;
    EXPECT_EQ(ExplodeStream(packed, 0, out, 0), 5003u);
}

// Only a first byte of 0 followed by 4, 5 or 6 counts. {0, 6, 1} shows that later bytes are not
// looked at, and inputs shorter than two bytes are refused.
TEST(CompressionAdapter, ContentTest)
{
    const std::pair<std::vector<std::uint8_t>, bool> cases[] = {
        {{0, 4}, true}, {{0, 5}, true}, {{0, 6, 1}, true}, {{0, 3}, false}, {{0, 7}, false},
        {{1, 6}, false}, {{0}, false}, {{}, false}};
    for (const auto& [bytes, imploded] : cases)
        EXPECT_EQ(looksImploded(bytes.data(), bytes.size()), imploded);
}

// 3000 is not one of the three sizes with a header code.
TEST(CompressionAdapter, RefusesAnUnknownDictionarySize)
{
    std::vector<std::uint8_t> out;
    EXPECT_THROW(ImplodeStream(bytesOf("x"), out, 3000), ArchiveError);
}

} // namespace
} // namespace dodari
