/*
 * Builds a runtime animation from a parsed TEA file, taking over each key record's header, blocks
 * and group poses, and frees what it acquired when destroyed. FromFile can turn each key's sound
 * bytes into a sound-library sample. It drops every record's sound bytes and empties the file's
 * key list, so the animation is the only holder of the key data afterwards.
 */
#include "render3d/tea_animation.h"

#include <limits>

namespace dodari {

TTeaKeyFrame::~TTeaKeyFrame()
{
    if (soundChannel != -1)
        FSOUND_StopSound(FSOUND_ALL);
    if (soundSample != 0)
        FSOUND_Sample_Free(soundSample);
}

TTEA_Animation::~TTEA_Animation()
{
    for (auto& key : keyFrames)
        key.reset();
    keyFrames.clear();
}

std::unique_ptr<TTEA_Animation> TTEA_Animation::FromFile(TTeaFile&& file, bool loadSounds)
{
    auto animation = std::make_unique<TTEA_Animation>();
    animation->header = file.header;
    animation->keyFrames.reserve(file.keys.size());
    for (TTeaKeyRecord& record : file.keys) {
        auto key = std::make_unique<TTeaKeyFrame>();
        key->header = record.header;
        key->translation = record.translation;
        key->blockB = record.blockB;
        key->blockC = record.blockC;
        key->groups = std::move(record.groups);
        // The load call takes an int length, so sound data larger than the int range is not loaded
        // and the key keeps soundSample 0, as does an empty or failed load.
        if (loadSounds && record.HasSound() && !record.soundData.empty() &&
            record.soundData.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            key->soundSample = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(record.soundData.data()),
                                                  FSOUND_LOADMEMORY, static_cast<int>(record.soundData.size()));
        }
        // Runs whether or not a sample was made, so the record's copy of the sound bytes is
        // released either way.
        record.soundData.clear();
        record.soundData.shrink_to_fit();
        animation->keyFrames.push_back(std::move(key));
    }
    file.keys.clear();
    return animation;
}

void DestroyTeaAnimation(TTEA_Animation* animation) { delete animation; }

} // namespace dodari
