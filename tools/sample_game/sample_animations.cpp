// Animations: the humanoid's walk cycle and idle, and the chest's lid opening. The walk is written
// with 288-byte key headers, the idle with the older 32-byte ones; the walk's footfalls carry the
// footstep sound.
#include <cmath>
#include <numbers>

#include "render3d/tea_writer.h"
#include "sample_content.h"

namespace dodari::sample {

namespace {

// The humanoid's groups, in model order.
enum HumanGroup { Chest, Head, LeftArm, RightArm, LeftLeg, RightLeg, HumanGroupCount };

TQuaternion turn(float degrees, const TVector3& axis)
{
    const float half = degrees * std::numbers::pi_v<float> / 360.0f;
    const float s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

const TVector3 kAcross{1, 0, 0}; // legs and arms swing about the x axis
const TVector3 kUpright{0, 1, 0};

TTeaFile animation(std::int32_t version, std::int32_t frames, std::int32_t groups, const char* name)
{
    TTeaFile file;
    file.header.version = version;
    file.header.frameCount = frames;
    file.header.groupCount = groups;
    for (std::size_t i = 0; name[i] && i + 1 < file.header.name.size(); ++i)
        file.header.name[i] = static_cast<std::uint8_t>(name[i]);
    return file;
}

TTeaKeyRecord key(std::int32_t frame, std::int32_t groups)
{
    TTeaKeyRecord k;
    k.header.frame = frame;
    k.groups.resize(static_cast<std::size_t>(groups));
    return k;
}

void setSound(TTeaKeyRecord& k, const std::string& path, std::vector<std::uint8_t> wav)
{
    k.soundMarker = 0;
    for (std::size_t i = 0; i < path.size() && i + 1 < k.soundHeader.size(); ++i)
        k.soundHeader[i] = static_cast<std::uint8_t>(path[i]);
    k.soundData = std::move(wav);
}

std::vector<std::uint8_t> walk()
{
    // Legs swing 25 degrees each way, the arms against them; the body bobs on the passing steps
    // and the whole model moves forward (towards -z) over the cycle.
    TTeaFile file = animation(TeaLongKeyHeaderVersion, 40, HumanGroupCount, "human_walk");
    const std::int32_t frames[] = {0, 10, 20, 30, 39};
    const float swing[] = {25, 0, -25, 0, 25};
    for (int i = 0; i < 5; ++i) {
        TTeaKeyRecord k = key(frames[i], HumanGroupCount);
        k.groups[LeftLeg].rotation = turn(swing[i], kAcross);
        k.groups[RightLeg].rotation = turn(-swing[i], kAcross);
        k.groups[LeftArm].rotation = turn(-0.8f * swing[i], kAcross);
        k.groups[RightArm].rotation = turn(0.8f * swing[i], kAcross);
        if (swing[i] == 0)
            k.groups[Chest].translation = {0, -3, 0};
        k.header.translationFlag = 1;
        k.translation = {0, 0, -2.0f * static_cast<float>(frames[i])};
        if (frames[i] == 0 || frames[i] == 20)
            setSound(k, "SFX\\footstep.wav", footstepWav());
        file.keys.push_back(std::move(k));
    }
    return WriteTea(file);
}

std::vector<std::uint8_t> idle()
{
    // Breathing: the chest swells halfway through while the head looks aside.
    TTeaFile file = animation(2014, 60, HumanGroupCount, "human_idle");
    const std::int32_t frames[] = {0, 30, 59};
    for (int i = 0; i < 3; ++i) {
        TTeaKeyRecord k = key(frames[i], HumanGroupCount);
        k.groups[Head].rotation = turn(i == 1 ? 12.0f : -4.0f, kUpright);
        if (i == 1) {
            k.groups[Chest].zoom = {0.05f, 0.03f, 0.05f};
            k.header.translationFlag = 256; // only the lowest byte counts: no translation follows
            k.header.blockCFlag = 1;
            k.blockC = {1, 2, 3, 4};
        }
        file.keys.push_back(std::move(k));
    }
    return WriteTea(file);
}

std::vector<std::uint8_t> chestOpen()
{
    TTeaFile file = animation(TeaLongKeyHeaderVersion, 30, 2, "chest_open");
    TTeaKeyRecord closed = key(0, 2);
    TTeaKeyRecord open = key(29, 2);
    open.groups[1].rotation = turn(-70, kAcross);
    open.header.blockBFlag = 1;
    file.keys.push_back(std::move(closed));
    file.keys.push_back(std::move(open));
    return WriteTea(file);
}

} // namespace

void addAnimations(SampleGame& game)
{
    game.addEntry(kGraph, kNpcAnims + "human_walk.tea", walk());
    game.addEntry(kGraph, kNpcAnims + "human_idle.tea", idle(), dictionary(2048));
    game.addEntry(kGraph, kFixAnims + "chest_open.tea", chestOpen(), raw());
}

} // namespace dodari::sample
