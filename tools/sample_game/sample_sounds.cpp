// WAV sounds: effects the scripts play and the footstep the walk animation names.
#include "fixtures/wav_writer.h"
#include "sample_content.h"

namespace dodari::sample {

void addSounds(SampleGame& game)
{
    game.addEntry(kSound, "SFX\\door_open.wav", fixtures::writeWav(fixtures::makeTone(440.0, 0.25, 22050), 22050, 1),
                  raw());
    game.addEntry(kSound, "SFX\\goblin_hit.wav", fixtures::writeWav(fixtures::makeTone(220.0, 0.2, 22050, 2), 22050, 2));
    game.addEntry(kSound, "SFX\\footstep.wav", footstepWav(), raw());
}

std::vector<std::uint8_t> footstepWav()
{
    return fixtures::writeWav(fixtures::makeTone(90.0, 0.08, 11025), 11025, 1);
}

} // namespace dodari::sample
