#pragma once
// A loaded animation: the entry's header and its key frames, each with its group poses and,
// when sounds were loaded, the key frame's sound as a sound-library sample.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound_library.h"
#include "render3d/tea_format.h"

namespace dodari {

class TTeaKeyFrame {
public:
    TTeaKeyFrame() = default;
    // Frees the sample; a key frame whose sound was started first silences the sound channels, so
    // no sound of a discarded animation keeps playing.
    ~TTeaKeyFrame();
    TTeaKeyFrame(const TTeaKeyFrame&) = delete;
    TTeaKeyFrame& operator=(const TTeaKeyFrame&) = delete;

    TTeaKeyHeader header;
    TVector3 translation; // of the whole model, file units
    std::array<std::uint8_t, TeaBlockBSize> blockB{};
    std::array<std::uint8_t, TeaBlockCSize> blockC{};
    std::vector<TTeaGroupTransform> groups;
    FSOUND_SAMPLE soundSample = 0; // 0 = none
    std::int32_t soundChannel = -1; // -1 = not started
};

class TTEA_Animation {
public:
    TTEA_Animation() = default;
    ~TTEA_Animation(); // key frames are destroyed in file order
    TTEA_Animation(const TTEA_Animation&) = delete;
    TTEA_Animation& operator=(const TTEA_Animation&) = delete;

    // Takes the records over. With loadSounds each key frame's sound data becomes a sample (a sound
    // the library cannot load leaves the key frame silent); without it sounds are dropped.
    static std::unique_ptr<TTEA_Animation> FromFile(TTeaFile&& file, bool loadSounds);

    TTeaHeader header;
    std::vector<std::unique_ptr<TTeaKeyFrame>> keyFrames; // in file order
};

// The deleter a T3DObject's animation pointer is given.
void DestroyTeaAnimation(TTEA_Animation* animation);

} // namespace dodari
