// Throughput and compressed size of implode and explode over a mixed corpus shaped like the
// game's archives: scripts, meshes, bitmaps, sounds, incompressible and empty-ish files.
// Sizes are compared with the optimal parse ("best"), the smallest stream the format allows.
// Rates are wall clock: the default level codes large inputs on several threads. Run pinned to
// one core (taskset -c 1) for the speed of a single core.
#include "bench_memory.h"

#include "dcl/dcl.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The kind string is the key that BM_ImplodeByKind and BM_SizeByKind use to pick their files.
struct CorpusFile {
    std::string kind;
    Bytes data;
};

// Writes little-endian, low byte first, so 0x1234 gives the bytes 0x34 then 0x12.
void putU16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putU32(Bytes& b, std::uint32_t v)
{
    putU16(b, v & 0xFFFF);
    putU16(b, v >> 16);
}
// Copies the float's bits with memcpy and stores them as a little-endian 32-bit word.
void putF32(Bytes& b, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(b, v);
}

// Builds script-like text by drawing random lines from the table, indenting them by two spaces per
// level, sometimes adding a numbered comment and ending each line with CRLF.
Bytes script(std::size_t n, std::mt19937& rng)
{
    static const char* const lines[] = {
        "ON INIT {", "ON INITEND {", "ON MAIN {", "ON HIT {", "ON DIE {", "ON COMBINE {", "}",
        "ACCEPT", "REFUSE", "SET §TIMER 0", "INC §COUNT 1", "IF (§COUNT > 3) GOTO END",
        "USEMESH \"HUMAN\\GOBLIN_BASE\\GOBLIN_BASE.TEO\"", "PLAYANIM -e ACTION1",
        "SPEAK [GOBLIN_HELLO] NOP", "INVENTORY ADDMULTI \"PROVISIONS\\FOOD\\APPLE\" 3",
        "SETNAME [description_goblin]", "SET_MATERIAL FLESH", "SETDETECT 40",
        "TIMERWALK 1 5000 SENDEVENT CUSTOM SELF \"WAKEUP\"", "HEROSAY \"Who goes there?\"",
        "SETLIFE 120", "SET £NAME \"Tomas the Smith\"", "GOTO LOOP", ">>LOOP", "RETURN"};
    std::string s;
    unsigned indent = 0;
    while (s.size() < n) {
        const std::string line = lines[rng() % std::size(lines)];
        // A level is closed on "}" or by a one-in-six chance, but only while indent is above zero,
        // so indent never wraps below zero.
        if ((line == "}" || rng() % 6 == 0) && indent > 0)
            --indent;
        s.append(indent * 2, ' ');
        s += line;
        if (rng() % 5 == 0)
            s += " // " + std::to_string(rng() % 1000);
        s += "\r\n";
        if (line.back() == '{')
            indent = indent < 4 ? indent + 1 : 0; // event blocks nest a few levels at most
    }
    // Cuts the text to exactly n bytes, which may end it in the middle of a line.
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// Writes a vertex count, then eight floats per vertex (position, normal, texture coordinates),
// then one triangle per quad as three uint16 indices and a zero. A 40 by 48 mesh gives 4 + 1 920 ×
// 32 + 39 × 48 × 8 = 76 420 bytes.
Bytes mesh(unsigned rings, unsigned segments, std::mt19937& rng)
{
    Bytes b;
    putU32(b, rings * segments);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    for (unsigned r = 0; r < rings; ++r) {
        for (unsigned s = 0; s < segments; ++s) {
            // Dividing by rings - 1 needs at least two rings. The angle t runs from 0 to π
            // inclusive, while p stops short of 2π.
            const float t = 3.14159f * float(r) / float(rings - 1), p = 6.28318f * float(s) / float(segments);
            const float nx = std::sin(t) * std::cos(p), ny = std::cos(t), nz = std::sin(t) * std::sin(p);
            // Jitter goes only onto x and z, which adds noise to those floats while y and the
            // normals stay smooth.
            for (float v : {nx * 40 + jitter(rng), ny * 90, nz * 40 + jitter(rng), nx, ny, nz,
                            float(s) / float(segments), float(r) / float(rings)})
                putF32(b, v);
        }
    }
    for (unsigned r = 0; r + 1 < rings; ++r)
        for (unsigned s = 0; s < segments; ++s) {
            // Taking (s + 1) % segments closes each ring back to its first vertex. The largest
            // index, rings × segments − 1 (19 199 for 120 × 160), still fits in uint16.
            for (unsigned v : {r * segments + s, (r + 1) * segments + s, r * segments + (s + 1) % segments})
                putU16(b, v);
            putU16(b, 0);
        }
    return b;
}

Bytes bitmap(unsigned w, unsigned h, std::mt19937& rng)
{
    Bytes b = {'B', 'M'};
    // Rounds each 24-bit row up to a multiple of 4 bytes; a width of 5 gives 15 + 3 = 18, masked
    // down to 16.
    const unsigned row = (w * 3 + 3) & ~3u;
    putU32(b, 54 + row * h);
    putU32(b, 0);
    putU32(b, 54);
    putU32(b, 40);
    putU32(b, w);
    putU32(b, h);
    putU16(b, 1);
    putU16(b, 24);
    // The six zero words complete the 40-byte info header, which follows the 14-byte file header,
    // so pixels start at offset 54 as recorded above.
    for (int i = 0; i < 6; ++i)
        putU32(b, 0);
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            // Draws 16 by 16 squares in a checkerboard: the squares where stone is true get small
            // random noise, and the others get smooth gradients.
            const bool stone = ((x / 16) + (y / 16)) % 2 == 0;
            const unsigned noise = rng() % 8;
            b.push_back(static_cast<std::uint8_t>(stone ? 90 + noise : 40 + x % 64));
            b.push_back(static_cast<std::uint8_t>(stone ? 100 + noise : 60 + y % 32));
            b.push_back(static_cast<std::uint8_t>(stone ? 110 + noise : 120));
        }
        // Pads each row with zeros; for widths 64 and 256 the padding is zero bytes long.
        b.resize(b.size() + (row - w * 3), 0);
    }
    return b;
}

// Writes a 44-byte header for mono 16-bit audio at 22 050 Hz, with a byte rate of 22 050 × 2 = 44
// 100 and a block size of 2.
Bytes wave(unsigned samples, std::mt19937& rng)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    putU32(b, 36 + samples * 2);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<std::uint8_t>(c));
    putU32(b, 16);
    putU16(b, 1);
    putU16(b, 1);
    putU32(b, 22050);
    putU32(b, 44100);
    putU16(b, 2);
    putU16(b, 16);
    for (char c : std::string("data"))
        b.push_back(static_cast<std::uint8_t>(c));
    putU32(b, samples * 2);
    std::normal_distribution<double> hiss(0, 30);
    for (unsigned i = 0; i < samples; ++i) {
        const double env = i < samples / 2 ? 1.0 : 0.0; // a sound followed by silence
        const double v = env * (6000 * std::sin(i * 0.05) + 2500 * std::sin(i * 0.173) + hiss(rng));
        // Casting to int16 first keeps the two's-complement bits of negative samples when they are
        // stored as uint16.
        putU16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return b;
}

// The corpus is built once with a fixed seed, so every run sees the same bytes. packedCorpus and
// BM_SizeByKind rely on its order staying fixed, because they pair files by index.
const std::vector<CorpusFile>& corpus()
{
    static const std::vector<CorpusFile> files = [] {
        std::mt19937 rng(2024);
        std::vector<CorpusFile> f;
        for (std::size_t n : {300u, 1500u, 4000u, 9000u, 20000u, 60000u, 150000u, 400000u})
            f.push_back({"script", script(n, rng)});
        f.push_back({"mesh", mesh(40, 48, rng)});
        f.push_back({"mesh", mesh(120, 160, rng)});
        f.push_back({"bmp", bitmap(64, 64, rng)});
        f.push_back({"bmp", bitmap(256, 256, rng)});
        f.push_back({"wav", wave(30000, rng)});
        f.push_back({"wav", wave(150000, rng)});
        Bytes noise(200000);
        for (auto& x : noise)
            x = static_cast<std::uint8_t>(rng());
        f.push_back({"random", noise});
        f.push_back({"zeros", Bytes(200000, 0)});
        // Adds the inputs of 0, 1, 2 and 3 bytes, the empty one included.
        for (std::size_t n = 0; n <= 3; ++n)
            f.push_back({"tiny", Bytes(n, 'x')});
        return f;
    }();
    return files;
}

std::size_t corpusBytes()
{
    std::size_t n = 0;
    for (const auto& f : corpus())
        n += f.data.size();
    return n;
}

// Keeps one cache per level, indexed by whether the level is Best. Each cache is filled on first
// use and keeps the same order as corpus(), so entry i is file i imploded.
const std::vector<Bytes>& packedCorpus(dcl::ImplodeLevel level)
{
    static std::vector<Bytes> cache[2];
    auto& c = cache[level == dcl::ImplodeLevel::Best];
    if (c.empty())
        for (const auto& f : corpus())
            c.push_back(dcl::implodeBuffer(f.data, dcl::CMP_BINARY, 4096, level));
    return c;
}

std::size_t packedBytes(dcl::ImplodeLevel level)
{
    std::size_t n = 0;
    for (const auto& p : packedCorpus(level))
        n += p.size();
    return n;
}

void BM_Explode(benchmark::State& state)
{
    const auto& packed = packedCorpus(dcl::ImplodeLevel::Default);
    Bytes out;
    // Reserving once and calling clear() inside the loop keeps the capacity, so the timed loop
    // does not reallocate.
    out.reserve(corpusBytes() + 4096);
    for (auto _ : state) {
        for (const auto& p : packed) {
            out.clear();
            if (dcl::explodeBuffer(p, out) != dcl::CMP_NO_ERROR)
                state.SkipWithError("explode failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    // The rate counts the bytes that come out of explode, not the compressed bytes read.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpusBytes()));
    reportPeakMemory(state);
}
BENCHMARK(BM_Explode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImplodeDefault(benchmark::State& state)
{
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        for (const auto& f : corpus())
            size += dcl::implodeBuffer(f.data).size();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpusBytes()));
    state.counters["packed_bytes"] = double(size);
    // Compares the default total with the Best total; a default of 1 050 bytes against a best of 1
    // 000 gives 5.0. The Best cache may be built here, after the timed loop has ended.
    state.counters["vs_best_pct"] = 100.0 * (double(size) / double(packedBytes(dcl::ImplodeLevel::Best)) - 1.0);
    reportPeakMemory(state);
}
BENCHMARK(BM_ImplodeDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImplodeBest(benchmark::State& state)
{
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        for (const auto& f : corpus())
            size += dcl::implodeBuffer(f.data, dcl::CMP_BINARY, 4096, dcl::ImplodeLevel::Best).size();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpusBytes()));
    state.counters["packed_bytes"] = double(size);
    state.counters["input_bytes"] = double(corpusBytes());
    reportPeakMemory(state);
}
BENCHMARK(BM_ImplodeBest)->Unit(benchmark::kMillisecond)->UseRealTime();

// Per kind of file: implode speed of one level (0 default, 1 best), to see which kind costs most.
void BM_ImplodeByKind(benchmark::State& state)
{
    // Leaves out "tiny", so range(0) runs from 0 to 5, matching the product registered below.
    static const char* const kinds[] = {"script", "mesh", "bmp", "wav", "random", "zeros"};
    const std::string kind = kinds[state.range(0)];
    const auto level = state.range(1) == 0 ? dcl::ImplodeLevel::Default : dcl::ImplodeLevel::Best;
    state.SetLabel(kind + (state.range(1) == 0 ? " default" : " best"));
    std::size_t in = 0;
    for (auto _ : state) {
        in = 0;
        for (const auto& f : corpus()) {
            if (f.kind != kind)
                continue;
            in += f.data.size();
            benchmark::DoNotOptimize(dcl::implodeBuffer(f.data, dcl::CMP_BINARY, 4096, level).size());
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in));
    reportPeakMemory(state);
}
BENCHMARK(BM_ImplodeByKind)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Per kind of file: size of the default level against the optimal parse.
void BM_SizeByKind(benchmark::State& state)
{
    static const char* const kinds[] = {"script", "mesh", "bmp", "wav", "random", "zeros", "tiny"};
    const std::string kind = kinds[state.range(0)];
    state.SetLabel(kind);
    // Sizes come from the caches and are summed before the loop; the timed loop does no real work,
    // and the figures of interest are the counters.
    const auto& best = packedCorpus(dcl::ImplodeLevel::Best);
    const auto& normal = packedCorpus(dcl::ImplodeLevel::Default);
    double in = 0, b = 0, d = 0;
    for (std::size_t i = 0; i < corpus().size(); ++i) {
        if (corpus()[i].kind != kind)
            continue;
        in += double(corpus()[i].data.size());
        b += double(best[i].size());
        d += double(normal[i].size());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(d);
    state.counters["input_bytes"] = in;
    state.counters["best_bytes"] = b;
    state.counters["default_bytes"] = d;
    // Compares the default size with the best size for this kind of file, in the same way as in
    // BM_ImplodeDefault.
    state.counters["vs_best_pct"] = 100.0 * (d / b - 1.0);
    reportPeakMemory(state);
}
BENCHMARK(BM_SizeByKind)->DenseRange(0, 6)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
