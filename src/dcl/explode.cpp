// Explode: decoder of the PKWARE DCL implode format.
//
// Input: byte 0 literal mode (0 binary, 1 ASCII), byte 1 dictionary size code (4, 5, 6 for 1024,
// 2048, 4096 bytes), then the little-endian bit stream of tokens ended by the copy of length 519.
// Anything after the end code is ignored. Return codes: CMP_NO_ERROR, CMP_INVALID_MODE,
// CMP_INVALID_DICTSIZE, CMP_BAD_DATA (a copy reaching before the first byte decoded),
// CMP_TRUNCATED (the input ended before the end code), CMP_ABORT (a missing callback). On any
// error the bytes decoded up to the faulty token have been delivered; nothing past the input or
// the output is ever touched.
//
// The decoder keeps up to 64 bits in a buffer refilled eight bytes at a time, decodes codes with
// lookup tables, and copies matches eight bytes at a time when the distance allows it. When the
// input runs out it feeds zero bits and remembers how many; a token that needed any of them is
// reported as truncated instead of being delivered.
#include "dcl/dcl.h"

#include "dcl/code_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dcl {
namespace {

using namespace detail;

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Input held entirely in memory.
struct SpanSource {
    bool more(const std::uint8_t*&, const std::uint8_t*&) { return false; }
};

// Input pulled from the read callback in chunks, into a part of the work buffer.
struct CallbackSource {
    ReadCallback read;
    void* param;
    std::uint8_t* buf;
    unsigned capacity;
    bool ended = false;

    bool more(const std::uint8_t*& p, const std::uint8_t*& end)
    {
        while (!ended) {
            unsigned size = capacity;
            unsigned got = read(reinterpret_cast<char*>(buf), &size, param);
            if (got == 0) {
                ended = true;
                break;
            }
            got = std::min(got, capacity); // a callback claiming more than it was asked for
            p = buf;
            end = buf + got;
            return true;
        }
        return false;
    }
};

// Output collected in a growing vector; the whole output is the history.
struct VectorSink {
    std::vector<std::uint8_t>& vec;
    std::size_t start; // bytes that were in the vector before this stream

    std::uint8_t* begin() { return vec.data(); }
    // Guarantees `need` writable bytes at pos, returns the (possibly moved) position.
    std::uint8_t* reserve(std::uint8_t* pos, std::size_t need, std::uint8_t*& history,
                          std::uint8_t*& limit)
    {
        const std::size_t used = static_cast<std::size_t>(pos - vec.data());
        std::size_t size = std::max<std::size_t>(vec.size() * 2, used + need + 4096);
        vec.resize(size);
        history = vec.data() + start;
        limit = vec.data() + vec.size();
        return vec.data() + used;
    }
    void finish(std::uint8_t* pos) { vec.resize(static_cast<std::size_t>(pos - vec.data())); }
};

// Output in a window inside the work buffer, handed to the write callback whenever it fills.
// The window keeps the last 4096 bytes so that every legal distance stays reachable.
struct CallbackSink {
    static constexpr std::size_t kHistory = 4096;
    WriteCallback write;
    void* param;
    std::uint8_t* window;
    std::size_t capacity;
    std::uint8_t* flushed;

    std::uint8_t* begin() { return window; }
    void emit(std::uint8_t* from, std::uint8_t* to)
    {
        while (from < to) {
            unsigned size = static_cast<unsigned>(std::min<std::ptrdiff_t>(to - from, 1 << 20));
            unsigned chunk = size;
            write(reinterpret_cast<char*>(from), &size, param);
            from += chunk;
        }
    }
    std::uint8_t* reserve(std::uint8_t* pos, std::size_t need, std::uint8_t*& history,
                          std::uint8_t*& limit)
    {
        emit(flushed, pos);
        const std::size_t keep = std::min<std::size_t>(kHistory, static_cast<std::size_t>(pos - window));
        std::memmove(window, pos - keep, keep);
        pos = window + keep;
        flushed = pos;
        history = window;
        limit = window + capacity;
        (void)need;
        return pos;
    }
    void finish(std::uint8_t* pos) { emit(flushed, pos); }
};

// Room kept free at the output position before each token: the longest copy plus the slack of
// eight-byte copies and of a batch of six literals.
constexpr std::size_t kTokenRoom = kMaxMatch + 16;

template <class Source, class Sink>
int explodeCore(const std::uint8_t* p, const std::uint8_t* end, Source& src, Sink& sink,
                std::uint8_t* pos, std::uint8_t* history, std::uint8_t* limit)
{
    std::uint64_t buf = 0;
    unsigned cnt = 0; // bits in buf
    unsigned pad = 0; // of those, the top `pad` bits are zeros fed after the input ended

    auto refill = [&]() {
        if (end - p >= 8) {
            buf |= load64(p) << cnt;
            p += (63 - cnt) >> 3;
            cnt |= 56;
            return;
        }
        while (cnt <= 56) {
            if (p == end && !src.more(p, end)) {
                pad += 8;
                cnt += 8;
                continue;
            }
            if (pad == 0 && end - p >= 8) {
                buf |= load64(p) << cnt;
                p += (63 - cnt) >> 3;
                cnt |= 56;
                return;
            }
            buf |= std::uint64_t(*p++) << cnt;
            cnt += 8;
        }
    };
    auto consume = [&](unsigned n) {
        buf >>= n;
        cnt -= n;
    };

    refill();
    const unsigned mode = buf & 0xFF;
    const unsigned dictCode = (buf >> 8) & 0xFF;
    int header = CMP_NO_ERROR;
    if (cnt - 8 < pad)
        header = CMP_TRUNCATED;
    else if (mode > 1)
        header = CMP_INVALID_MODE;
    else if (cnt - 16 < pad)
        header = CMP_TRUNCATED;
    else if (dictCode < 4 || dictCode > 6)
        header = CMP_INVALID_DICTSIZE;
    if (header != CMP_NO_ERROR) {
        sink.finish(pos);
        return header;
    }
    consume(16);
    const unsigned dictBits = dictCode;
    const bool binary = mode == CMP_BINARY;

    int result = CMP_NO_ERROR;
    for (;;) {
        if (static_cast<std::size_t>(limit - pos) < kTokenRoom)
            pos = sink.reserve(pos, kTokenRoom, history, limit);
        refill();
        if (!(buf & 1)) {
            if (binary) {
                // Up to six binary literals at once: all six candidate bytes are stored (the
                // room reserved above covers them) and as many are kept as there are literal
                // flags before the first copy flag.
                if (pad == 0) {
                    const std::uint64_t flags = buf & 0x201008040201ull;
                    const unsigned count = flags == 0 ? 6 : static_cast<unsigned>(std::countr_zero(flags)) / 9;
                    pos[0] = static_cast<std::uint8_t>(buf >> 1);
                    pos[1] = static_cast<std::uint8_t>(buf >> 10);
                    pos[2] = static_cast<std::uint8_t>(buf >> 19);
                    pos[3] = static_cast<std::uint8_t>(buf >> 28);
                    pos[4] = static_cast<std::uint8_t>(buf >> 37);
                    pos[5] = static_cast<std::uint8_t>(buf >> 46);
                    if (flags == 0) {
                        pos += 6;
                        consume(54);
                    } else {
                        pos += count;
                        consume(9 * count);
                    }
                    continue;
                }
                const auto lit = static_cast<std::uint8_t>(buf >> 1);
                consume(9);
                if (cnt < pad) {
                    result = CMP_TRUNCATED;
                    break;
                }
                *pos++ = lit;
            } else {
                const unsigned e = kLitDecode[(buf >> 1) & ((1u << kLitDecodeBits) - 1)];
                consume(1 + (e >> 8));
                if (cnt < pad) {
                    result = CMP_TRUNCATED;
                    break;
                }
                *pos++ = static_cast<std::uint8_t>(e);
            }
            continue;
        }

        const unsigned le = kLenDecode[(buf >> 1) & ((1u << kLenDecodeBits) - 1)];
        const unsigned sym = le & 15;
        consume(1 + (le >> 4));
        const unsigned extra = kLenExtra[sym];
        const unsigned length = kLenBase[sym] + static_cast<unsigned>(buf & ((1u << extra) - 1));
        consume(extra);
        if (length == kEndLength) {
            if (cnt < pad)
                result = CMP_TRUNCATED;
            break;
        }
        const unsigned de = kDistDecode[buf & ((1u << kDistDecodeBits) - 1)];
        consume(de >> 8);
        const unsigned lowBits = length == 2 ? 2 : dictBits;
        const std::size_t distance =
            ((std::size_t(de & 0xFF) << lowBits) | (buf & ((1u << lowBits) - 1))) + 1;
        consume(lowBits);
        if (cnt < pad) {
            result = CMP_TRUNCATED;
            break;
        }
        if (distance > static_cast<std::size_t>(pos - history)) {
            result = CMP_BAD_DATA;
            break;
        }
        const std::uint8_t* from = pos - distance;
        std::uint8_t* to = pos;
        pos += length;
        if (distance >= 8) {
            // Each eight-byte step reads only bytes written before it; the last step may write up
            // to seven bytes past the copy, inside the room reserved above.
            do {
                std::memcpy(to, from, 8);
                to += 8;
                from += 8;
            } while (to < pos);
        } else if (distance == 1) {
            std::memset(to, *from, length);
        } else {
            for (unsigned i = 0; i < length; ++i)
                to[i] = from[i];
        }
    }
    sink.finish(pos);
    return result;
}

} // namespace

int explodeBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out)
{
    VectorSink sink{out, out.size()};
    const std::size_t used = out.size();
    out.resize(used + std::max<std::size_t>(in.size() * 3, 1024) + kTokenRoom);
    SpanSource src;
    return explodeCore(in.data(), in.data() + in.size(), src, sink, out.data() + used,
                       out.data() + used, out.data() + out.size());
}

// Layout of the work buffer: the output window, then the input chunk.
namespace {
constexpr std::size_t kWindowSize = 2 * CallbackSink::kHistory + 1024;
constexpr std::size_t kInputSize = 2048;
static_assert(kWindowSize + kInputSize <= EXP_BUFFER_SIZE);
} // namespace

unsigned explode(ReadCallback read, WriteCallback write, char* work_buf, void* param)
{
    if (read == nullptr || write == nullptr || work_buf == nullptr)
        return CMP_ABORT;
    auto* window = reinterpret_cast<std::uint8_t*>(work_buf);
    CallbackSource src{read, param, window + kWindowSize, kInputSize};
    CallbackSink sink{write, param, window, kWindowSize, window};
    const std::uint8_t* p = src.buf;
    const std::uint8_t* end = src.buf;
    return static_cast<unsigned>(
        explodeCore(p, end, src, sink, window, window, window + kWindowSize));
}

const char* resultText(int code)
{
    switch (code) {
    case CMP_NO_ERROR:
        return "no error";
    case CMP_INVALID_DICTSIZE:
        return "invalid dictionary size";
    case CMP_INVALID_MODE:
        return "invalid literal mode";
    case CMP_BAD_DATA:
        return "damaged compressed data";
    case CMP_ABORT:
        return "aborted";
    case CMP_TRUNCATED:
        return "compressed data ends before its end code";
    default:
        return "unknown error";
    }
}

} // namespace dcl
