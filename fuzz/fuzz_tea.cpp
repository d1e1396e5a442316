// Arbitrary bytes as TEA animations: the reader (with and without sounds), the writer's round
// trip, and playback on a model with nested groups and an object hung on it, with the frame count,
// the key frames' frame numbers and the sound sizes also pushed to the integer limits.
//
// Input: [animation][kKnobBytes of knobs]. Seeds are animation files followed by kKnobBytes zero
// bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_reader.h"
#include "render3d/tea_writer.h"

namespace {

using namespace dodari;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kKnobBytes = 32;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "TEA fuzzer: %s\n", what);
        std::abort();
    }
}

void putLe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// 16-bit mono PCM WAV image of `frames` samples; its data chunk may claim another size.
Bytes wav(std::uint32_t frames, std::uint32_t claimedDataSize)
{
    Bytes b(44 + 2 * frames, 0);
    const char* text[] = {"RIFF", "WAVE", "fmt ", "data"};
    const std::size_t at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i)
        std::copy_n(text[i], 4, b.begin() + static_cast<std::ptrdiff_t>(at[i]));
    putLe32(b, 4, 36 + 2 * frames);
    putLe32(b, 16, 16);
    putLe32(b, 20, 1 | 1u << 16);  // PCM, mono
    putLe32(b, 24, 22050);         // rate
    putLe32(b, 28, 44100);         // bytes per second
    putLe32(b, 32, 2 | 16u << 16); // block align, bits
    putLe32(b, 40, claimedDataSize);
    for (std::uint32_t i = 0; i < frames; ++i)
        b[44 + 2 * i + 1] = static_cast<std::uint8_t>(i);
    return b;
}

// A model of six groups: a root holding everything, children whose origins lie in their parent's
// list, an empty group and one listing a vertex that does not exist; a named point to hang on.
Bytes model()
{
    TFtlModel m = NewFtlModel();
    for (int i = 0; i < 8; ++i) {
        TFtlVertex v;
        v.position = {static_cast<float>(128 * i), static_cast<float>(64 * (i % 3)), 0.0f};
        m.vertices.push_back(v);
    }
    auto group = [](std::int32_t origin, std::vector<std::int32_t> indices) {
        TFtlGroup g;
        g.origin = origin;
        g.indices = std::move(indices);
        return g;
    };
    m.groups = {group(0, {1, 2, 3, 4, 5, 6, 7}), group(2, {3, 4}), group(4, {5}), group(6, {}),
                group(7, {7, 42}), group(-1, {6})};
    TFtlNamedPoint point;
    const char name[] = "PRIMARY_ATTACH";
    std::copy_n(name, sizeof name, point.name.begin());
    point.vertex = 5;
    m.namedPoints = {point};
    return WriteFtl(m);
}

// The offset of the size field of key k's sound block in a written animation, 0 when it has none.
std::size_t soundSizeOffset(const TTeaFile& file, std::size_t k)
{
    std::size_t at = TeaHeaderSize;
    const std::size_t keyHeader = file.header.LongKeyHeaders() ? TeaLongKeyHeaderSize : TeaShortKeyHeaderSize;
    for (std::size_t i = 0; i < file.keys.size(); ++i) {
        const TTeaKeyRecord& key = file.keys[i];
        at += keyHeader;
        at += key.header.HasTranslation() ? TeaTranslationSize : 0;
        at += key.header.HasBlockB() ? TeaBlockBSize : 0;
        at += key.header.HasBlockC() ? TeaBlockCSize : 0;
        at += key.groups.size() * TeaGroupTransformSize + 4;
        if (i == k)
            return key.HasSound() ? at + TeaSoundHeaderSize : 0;
        if (key.HasSound())
            at += TeaSoundHeaderSize + 4 + key.soundData.size();
        at += TeaKeyTrailerSize;
    }
    return 0;
}

void roundTrip(std::span<const std::uint8_t> bytes, const TeaReadResult& first)
{
    const Bytes written = WriteTea(first.file);
    const TeaReadResult again = ReadTea(written, "again.tea");
    require(WriteTea(again.file) == written, "an animation written and read again changed");
    if (!first.problems.empty())
        return;
    require(again.problems.empty(), "a well-formed animation reads back with a problem");
    if ( first.file.header.keyFrameCount == static_cast<std::int32_t>(first.file.keys.size()) &&
        written.size() == bytes.size())
        require(std::equal(written.begin(), written.end(), bytes.begin()),
                "a well-formed animation is not written back byte for byte");
}

std::int32_t limit(FuzzedDataProvider& knobs, std::int32_t keep)
{
    static const std::int32_t values[] = {kMax, kMin, kMax - 1, kMin + 1, 0, 1, -1, 2};
    const std::size_t pick = knobs.ConsumeIntegralInRange<std::size_t>(0, std::size(values));
    return pick == std::size(values) ? keep : values[pick];
}

// The animation pushed to the limits: frame count, key frames, sounds and their sizes.
Bytes atTheLimits(TTeaFile file, std::span<const std::uint8_t> fuzzBytes, FuzzedDataProvider& knobs)
{
    file.header.frameCount = limit(knobs, file.header.frameCount);
    for (TTeaKeyRecord& key : file.keys) {
        key.header.frame = limit(knobs, key.header.frame);
        switch (knobs.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            key.soundMarker = 0;
            key.soundData = wav(300, 0xFFFFFEE4u);
            break;
        case 1:
            key.soundMarker = 0;
            key.soundData = wav(50, 100);
            break;
        case 2:
            key.soundMarker = 0;
            key.soundData.assign(fuzzBytes.begin(), fuzzBytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(fuzzBytes.size(), 4096)));
            break;
        case 3:
            key.soundMarker = TeaNoSound;
            key.soundData.clear();
            break;
        default:
            break;
        }
    }
    file.header.keyFrameCount = static_cast<std::int32_t>(file.keys.size());
    Bytes out = WriteTea(file);
    if (!file.keys.empty()) {
        const std::size_t k = knobs.ConsumeIntegralInRange<std::size_t>(0, file.keys.size() - 1);
        if (const std::size_t at = soundSizeOffset(file, k); at != 0 && at + 4 <= out.size())
            putLe32(out, at, static_cast<std::uint32_t>(limit(knobs, static_cast<std::int32_t>(file.keys[k].soundData.size()))));
    }
    return out;
}

void play(std::span<const std::uint8_t> animation, FuzzedDataProvider& knobs)
{
    static const Bytes hostModel = model();
    T3DObject host, object;
    host.LoadFromStream(hostModel, "host.ftl");
    host.Prepare();
    object.LoadFromStream(hostModel, "object.ftl");
    object.Prepare();
    host.loadSounds = knobs.ConsumeBool();
    host.SetScale(knobs.ConsumeBool() ? 2.0f : 1.0f);
    host.SetSelected(knobs.ConsumeBool());
    host.renderMode = knobs.ConsumeBool() ? RenderBatches : RenderFaces;
    if (knobs.ConsumeBool())
        host.Attach(nullptr, "PRIMARY_ATTACH", object, nullptr, "PRIMARY_ATTACH");
    std::vector<std::string> problems;
    host.LoadAnimationFromBytes(animation, "fuzz", "fuzz.tea", &problems);
    for (const std::string& p : problems)
        require(p.rfind("fuzz.tea: ", 0) == 0, "a problem does not name the entry");
    host.SetAnimating(true);
    for (std::int32_t frame : {0, 1, -1, kMax, kMin, kMax - 1, kMin + 1, 12, limit(knobs, 5)}) {
        host.Animate(frame);
        require(host.workingVertices.size() == host.mesh.vertices.size(), "animation changed the vertex count");
    }
    host.paused = true;
    for (int step = 0; step < 3; ++step) {
        host.stepRequested = true;
        host.Animate(0);
    }
    host.SetAnimating(false);
    host.DetachAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Sounds are loaded and played on SDL's silent driver.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!FSOUND_Init(44100, 32, 0)) {
        std::fprintf(stderr, "TEA fuzzer: the sound library does not start\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t knobSize = std::min(size, kKnobBytes);
    FuzzedDataProvider knobs(data + size - knobSize, knobSize);
    const std::span<const std::uint8_t> tea(data, size - knobSize);

    TeaReadResult read = ReadTea(tea, "fuzz.tea", true);
    for (const std::string& p : read.problems)
        require(p.rfind("fuzz.tea: ", 0) == 0, "a problem does not name the entry");
    const TeaReadResult silent = ReadTea(tea, "fuzz.tea", false);
    require(silent.file.keys.size() == read.file.keys.size(), "skipping sounds changed the key frames read");
    roundTrip(tea, read);

    play(tea, knobs);
    play(atTheLimits(std::move(read.file), tea, knobs), knobs);
    return 0;
}
