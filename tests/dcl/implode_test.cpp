// Encoding: round trips in every mode, the optimal parse against a brute-force search, known
// encodings, and the callback form.
#include "dcl/code_tables.h"
#include "dcl/dcl.h"
#include "dcl/implode_internal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace dcl_test;

namespace {

// Random bytes whose last `length` bytes repeat what stands exactly `distance` bytes earlier.
Bytes repeatedAt(std::size_t distance, std::size_t length)
{
    Bytes b = randomBytes(distance + length, unsigned(distance));
    for (std::size_t i = distance; i < b.size(); ++i)
        b[i] = b[i - distance];
    return b;
}

struct Input {
    std::string name;
    Bytes data;
};

std::vector<Input> roundTripInputs()
{
    std::vector<Input> v;
    v.push_back({"empty", {}});
    v.push_back({"one byte", {0x80}});
    v.push_back({"two bytes", {'a', 'a'}});
    v.push_back({"three bytes", {0, 0, 0}});
    for (std::size_t n : {4095u, 4096u, 4097u})
        v.push_back({"random " + std::to_string(n), randomBytes(n, unsigned(n))});
    v.push_back({"zeros", Bytes(100000, 0)});
    v.push_back({"all byte values", [] {
                     Bytes b;
                     for (int r = 0; r < 20; ++r)
                         for (int c = 0; c < 256; ++c)
                             b.push_back(static_cast<std::uint8_t>(c));
                     return b;
                 }()});
    v.push_back({"four letters", randomBytes(30000, 5, 4)});
    v.push_back({"script", scriptText(50000, 1)});
    v.push_back({"random 64k", randomBytes(65536, 99)});
    // A block repeated at exactly 4096, 2048 and 1024 bytes: matches at each dictionary's
    // longest distance, running past the longest length.
    for (std::size_t d : {1024u, 2048u, 4096u})
        v.push_back({"repeat at " + std::to_string(d), repeatedAt(d, 1200)});
    return v;
}

// Smallest number of token bits for `in`, by trying every length and every distance.
std::uint64_t bruteForceBits(const Bytes& in, bool binary, unsigned dictBits)
{
    using namespace dcl::detail;
    const std::size_t n = in.size();
    const std::size_t dictSize = std::size_t(64) << dictBits;
    std::vector<std::uint64_t> cost(n + 1, std::numeric_limits<std::uint64_t>::max());
    cost[n] = 0;
    for (std::size_t i = n; i-- > 0;) {
        cost[i] = (binary ? 9u : 1u + kLitCodeLength[in[i]]) + cost[i + 1];
        for (std::size_t d = 1; d <= std::min(i, dictSize); ++d) {
            std::size_t len = 0;
            while (i + len < n && len < kMaxMatch && in[i + len] == in[i + len - d])
                ++len;
            for (std::size_t l = 2; l <= len; ++l) {
                if (l == 2 && d > 256)
                    continue;
                const std::uint64_t c = lengthTokenBits(unsigned(l)) +
                                        distanceBits(unsigned(l), unsigned(d), dictBits) + cost[i + l];
                cost[i] = std::min(cost[i], c);
            }
        }
    }
    return cost[0];
}

const dcl::LiteralMode kModes[] = {dcl::CMP_BINARY, dcl::CMP_ASCII};
const unsigned kDictSizes[] = {1024, 2048, 4096};

} // namespace

TEST(Implode, RoundTripsInEveryModeAndLevel)
{
    for (const Input& in : roundTripInputs()) {
        for (auto mode : kModes) {
            for (unsigned dict : kDictSizes) {
                for (auto level : {dcl::ImplodeLevel::Default, dcl::ImplodeLevel::Best}) {
                    const Bytes packed = dcl::implodeBuffer(in.data, mode, dict, level);
                    ASSERT_GE(packed.size(), 4u);
                    EXPECT_EQ(packed[0], mode);
                    EXPECT_EQ(packed[1], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);
                    Bytes out;
                    ASSERT_EQ(dcl::explodeBuffer(packed, out), dcl::CMP_NO_ERROR)
                        << in.name << " mode " << mode << " dict " << dict;
                    ASSERT_EQ(out, in.data) << in.name << " mode " << mode << " dict " << dict
                                            << (level == dcl::ImplodeLevel::Best ? " best" : "");
                }
            }
        }
    }
}

// Inputs of 128 KiB and more are coded in 2, 4 or 8 parts on worker threads and the parts' bit
// streams joined: every size around a change in the number of parts, both literal modes (the
// joins fall at every bit offset), and copies that cross the boundaries between parts.
TEST(Implode, LargeInputsCodedInPartsRoundTrip)
{
    const std::size_t part = 64 * 1024;
    std::vector<Input> inputs;
    for (std::size_t n : {2 * part - 1, 2 * part, 4 * part + 3, 8 * part + 1000, 16 * part + 5})
        inputs.push_back({"script " + std::to_string(n), scriptText(n, unsigned(n))});
    // One random block repeated over and over: every boundary falls inside a long copy.
    Bytes block = randomBytes(3000, 8);
    Bytes repeated;
    while (repeated.size() < 5 * part)
        repeated.insert(repeated.end(), block.begin(), block.end());
    inputs.push_back({"repeated block", repeated});
    inputs.push_back({"zeros", Bytes(3 * part, 0)});
    for (const Input& in : inputs) {
        for (auto mode : kModes) {
            for (unsigned dict : kDictSizes) {
                const Bytes packed = dcl::implodeBuffer(in.data, mode, dict);
                Bytes out;
                ASSERT_EQ(dcl::explodeBuffer(packed, out), dcl::CMP_NO_ERROR) << in.name << " mode " << mode << " dict " << dict;
                ASSERT_EQ(out, in.data) << in.name << " mode " << mode << " dict " << dict;
                EXPECT_EQ(dcl::implodeBuffer(in.data, mode, dict), packed) << "the same input codes the same way";
            }
        }
    }
    // The parts' copies reach back into the part before: only the block's first occurrence is
    // coded as literals, not one more per part (four parts here).
    EXPECT_LT(dcl::implodeBuffer(repeated).size(), 2 * 3000 * 9 / 8);
}

// A worker that cannot be started (no thread to be had, or no memory to keep it) leaves the
// workers already running to finish and be joined; the calling thread codes the parts left over
// and the stream is the same as with every worker running.
namespace {

struct FailingStart {
    static inline unsigned calls = 0;
    static inline unsigned failAt = 0;
    static inline bool outOfMemory = false;

    static unsigned eightCores() { return 8; }
    static void start(std::vector<std::thread>& workers, const std::function<void()>& work)
    {
        if (calls++ == failAt) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        workers.emplace_back(work);
    }
};

// Puts the machine's hooks back however the test ends.
struct WorkerStartGuard {
    explicit WorkerStartGuard(dcl::detail::WorkerStart hooks) : saved(dcl::detail::setWorkerStart(hooks)) {}
    ~WorkerStartGuard() { dcl::detail::setWorkerStart(saved); }
    dcl::detail::WorkerStart saved;
};

} // namespace

TEST(Implode, AWorkerThatCannotStartLeavesTheOthersRunning)
{
    const Bytes plain = scriptText(8 * 64 * 1024 + 77, 21); // eight parts: seven workers wanted
    const Bytes expected = dcl::implodeBuffer(plain);
    struct Case {
        unsigned failAt;
        bool outOfMemory;
    };
    const Case cases[] = {{0, false}, {3, false}, {6, false}, {0, true}, {2, true}, {5, true}};
    for (const Case& c : cases) {
        FailingStart::calls = 0;
        FailingStart::failAt = c.failAt;
        FailingStart::outOfMemory = c.outOfMemory;
        Bytes packed;
        {
            WorkerStartGuard guard({FailingStart::eightCores, FailingStart::start});
            packed = dcl::implodeBuffer(plain);
        }
        const std::string what = "start " + std::to_string(c.failAt) + (c.outOfMemory ? " out of memory" : " refused");
        EXPECT_EQ(FailingStart::calls, c.failAt + 1) << what << ": no start is tried after one failed";
        EXPECT_EQ(packed, expected) << what;
        Bytes out;
        ASSERT_EQ(dcl::explodeBuffer(packed, out), dcl::CMP_NO_ERROR) << what;
        EXPECT_EQ(out, plain) << what;
    }
}

TEST(Implode, AppendBitsJoinsStreamsAtEveryBitOffset)
{
    // Two streams of random bits, the first of every length from 0 to 23 bits, joined and read
    // back bit by bit.
    const Bytes a = randomBytes(3, 11), b = randomBytes(5, 12);
    const auto bit = [](const Bytes& v, std::size_t k) { return (v[k / 8] >> (k % 8)) & 1; };
    for (std::size_t aBits = 0; aBits <= 23; ++aBits) {
        for (std::size_t bBits : {0u, 1u, 7u, 8u, 9u, 33u, 40u}) {
            Bytes dst((aBits + 7) / 8);
            for (std::size_t k = 0; k < aBits; ++k)
                dst[k / 8] = static_cast<std::uint8_t>(dst[k / 8] | (bit(a, k) << (k % 8)));
            Bytes src((bBits + 7) / 8);
            for (std::size_t k = 0; k < bBits; ++k)
                src[k / 8] = static_cast<std::uint8_t>(src[k / 8] | (bit(b, k) << (k % 8)));
            std::size_t dstBits = aBits;
            dcl::detail::appendBits(dst, dstBits, src, bBits);
            ASSERT_EQ(dstBits, aBits + bBits);
            ASSERT_EQ(dst.size(), (aBits + bBits + 7) / 8);
            for (std::size_t k = 0; k < aBits; ++k)
                ASSERT_EQ(bit(dst, k), bit(a, k)) << aBits << " + " << bBits << " bit " << k;
            for (std::size_t k = 0; k < bBits; ++k)
                ASSERT_EQ(bit(dst, aBits + k), bit(b, k)) << aBits << " + " << bBits << " bit " << aBits + k;
            for (std::size_t k = aBits + bBits; k < dst.size() * 8; ++k)
                ASSERT_EQ(bit(dst, k), 0) << "padding stays zero";
        }
    }
}

TEST(Implode, CompressesWhatRepeats)
{
    // 193 copies of 518 bytes at distance 1, 24 bits each.
    EXPECT_LT(dcl::implodeBuffer(Bytes(100000, 0)).size(), 600u);
    const Bytes text = scriptText(50000, 2);
    EXPECT_LT(dcl::implodeBuffer(text).size(), text.size() / 3);
    // Random bytes cost nine bits each as binary literals, and hardly less.
    const Bytes noise = randomBytes(50000, 4);
    const std::size_t literalOnly = 2 + (noise.size() * 9 + 16 + 7) / 8;
    EXPECT_LE(dcl::implodeBuffer(noise).size(), literalOnly);
    EXPECT_GT(dcl::implodeBuffer(noise).size(), literalOnly * 99 / 100);

    // The repeat at the dictionary's full distance must be found: 1200 bytes for a few tokens.
    for (unsigned dict : kDictSizes) {
        const Bytes b = repeatedAt(dict, 1200);
        for (auto level : {dcl::ImplodeLevel::Default, dcl::ImplodeLevel::Best}) {
            const std::size_t size = dcl::implodeBuffer(b, dcl::CMP_BINARY, dict, level).size();
            EXPECT_LT(size, 2 + (dict * 9 + 100) / 8 + 20) << dict;
        }
    }
}

TEST(Implode, KnownEncoding)
{
    // 'A', 'B' as literals and the pair again as a copy of length 2 at distance 2; the same
    // bytes the decoder tests work out by hand.
    const Bytes expected = {0x00, 0x04, 0x82, 0x08, 0xED, 0x05, 0xFC, 0x03};
    for (auto level : {dcl::ImplodeLevel::Default, dcl::ImplodeLevel::Best})
        EXPECT_EQ(dcl::implodeBuffer(bytesOf("ABAB"), dcl::CMP_BINARY, 1024, level), expected);
    EXPECT_EQ(dcl::implodeBuffer(bytesOf("a"), dcl::CMP_ASCII, 4096), (Bytes{0x01, 0x06, 0x4E, 0xC0, 0x3F}));
    EXPECT_EQ(dcl::implodeBuffer({}, dcl::CMP_BINARY, 2048), (Bytes{0x00, 0x05, 0x01, 0xFF}));
}

TEST(Implode, BestLevelIsExactlyOptimal)
{
    std::vector<Input> inputs;
    for (unsigned seed = 0; seed < 6; ++seed) {
        inputs.push_back({"two letters " + std::to_string(seed), randomBytes(150 + seed * 40, seed, 2)});
        inputs.push_back({"five letters " + std::to_string(seed), randomBytes(300, seed + 10, 5)});
    }
    inputs.push_back({"script", scriptText(700, 3)});
    inputs.push_back({"runs", [] {
                          Bytes b;
                          for (int r = 0; r < 12; ++r)
                              b.insert(b.end(), 20 + r * 7, static_cast<std::uint8_t>('a' + r % 3));
                          return b;
                      }()});
    inputs.push_back({"long run", Bytes(1500, 'x')});
    inputs.push_back({"random", randomBytes(400, 77)});
    for (const Input& in : inputs) {
        for (auto mode : kModes) {
            for (unsigned dictBits : {4u, 6u}) {
                const std::uint64_t bits = bruteForceBits(in.data, mode == dcl::CMP_BINARY, dictBits);
                const std::size_t expected = 2 + (bits + 16 + 7) / 8;
                const Bytes best = dcl::implodeBuffer(in.data, mode, 64u << dictBits, dcl::ImplodeLevel::Best);
                EXPECT_EQ(best.size(), expected) << in.name << " mode " << mode << " dict bits " << dictBits;
                const Bytes normal = dcl::implodeBuffer(in.data, mode, 64u << dictBits);
                EXPECT_GE(normal.size(), expected) << in.name;
            }
        }
    }
}

// The default parse weighs the copies a bounded search finds by their exact cost; over a mix of
// the kinds of data the archives hold it stays within 1 % of the optimal parse.
TEST(Implode, DefaultLevelStaysCloseToOptimal)
{
    std::vector<Bytes> mix = {scriptText(200000, 4), randomBytes(100000, 6, 6), randomBytes(30000, 7)};
    // Rows of 16-bit samples of a slow wave with a little noise, as in sounds and meshes.
    Bytes wave;
    for (unsigned i = 0; i < 60000; ++i) {
        const unsigned v = (i % 200 < 100 ? i % 100 : 100 - i % 100) * 37 + (i * 2654435761u >> 29);
        wave.push_back(static_cast<std::uint8_t>(v));
        wave.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    mix.push_back(wave);
    double normal = 0, best = 0;
    for (const Bytes& data : mix) {
        const double n = double(dcl::implodeBuffer(data).size());
        const double b = double(dcl::implodeBuffer(data, dcl::CMP_BINARY, 4096, dcl::ImplodeLevel::Best).size());
        EXPECT_GE(n, b);
        EXPECT_LE(n, b * 1.05) << "far from optimal on input " << (&data - mix.data());
        normal += n;
        best += b;
    }
    EXPECT_LE(normal, best * 1.01);
}

TEST(Implode, RejectsBadModeAndDictionarySize)
{
    const Bytes data = bytesOf("abc");
    EXPECT_THROW(dcl::implodeBuffer(data, static_cast<dcl::LiteralMode>(2)), std::invalid_argument);
    for (unsigned dict : {0u, 512u, 3000u, 8192u})
        EXPECT_THROW(dcl::implodeBuffer(data, dcl::CMP_BINARY, dict), std::invalid_argument) << dict;
}

TEST(Implode, CallbackFormMatchesTheBufferForm)
{
    const Bytes plain = scriptText(30000, 8);
    std::vector<char> work(dcl::CMP_BUFFER_SIZE);
    for (auto mode : kModes) {
        for (unsigned dict : kDictSizes) {
            for (unsigned chunk : {1u, 5u, 4096u}) {
                ChunkedInput io{&plain, 0, chunk, {}, 0};
                unsigned type = mode, dsize = dict;
                ASSERT_EQ(dcl::implode(chunkedRead, collectWrite, work.data(), &io, &type, &dsize), 0u);
                EXPECT_EQ(io.output, dcl::implodeBuffer(plain, mode, dict)) << "chunk " << chunk;
            }
        }
    }
    // The archive writer's call: binary mode, 4096 bytes, so the stream starts 00 06.
    ChunkedInput io{&plain, 0, 4096, {}, 0};
    unsigned type = 0, dsize = 4096;
    ASSERT_EQ(dcl::implode(chunkedRead, collectWrite, work.data(), &io, &type, &dsize), 0u);
    ASSERT_GE(io.output.size(), 2u);
    EXPECT_EQ(io.output[0], 0x00);
    EXPECT_EQ(io.output[1], 0x06);
}

TEST(Implode, CallbackFormReturnCodes)
{
    const Bytes plain = bytesOf("hello");
    std::vector<char> work(dcl::CMP_BUFFER_SIZE);
    struct Case {
        unsigned type, dsize;
        unsigned code;
    };
    const Case cases[] = {
        {2, 4096, dcl::CMP_INVALID_MODE},
        {0, 1000, dcl::CMP_INVALID_DICTSIZE},
        {1, 0, dcl::CMP_INVALID_DICTSIZE},
        {1, 2048, dcl::CMP_NO_ERROR},
    };
    for (const Case& c : cases) {
        ChunkedInput io{&plain, 0, 2, {}, 0};
        unsigned type = c.type, dsize = c.dsize;
        EXPECT_EQ(dcl::implode(chunkedRead, collectWrite, work.data(), &io, &type, &dsize), c.code);
        EXPECT_EQ(io.output.empty(), c.code != dcl::CMP_NO_ERROR);
    }
    unsigned type = 0, dsize = 4096;
    EXPECT_EQ(dcl::implode(chunkedRead, nullptr, work.data(), nullptr, &type, &dsize), unsigned(dcl::CMP_ABORT));
}
