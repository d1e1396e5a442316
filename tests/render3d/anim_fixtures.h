#pragma once
// Animations, sounds and game folders built in code for the animation and tweak tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render3d/tea_format.h"

namespace dodari::test {

// A key frame at `frame` with `groups` identity transforms, no optional block and no sound.
TTeaKeyRecord Key(std::int32_t frame, std::size_t groups);
TTeaFile Animation(std::int32_t frameCount, std::size_t groups, std::vector<TTeaKeyRecord> keys,
                   std::int32_t version = TeaLongKeyHeaderVersion);
// Rotation by `degrees` about the z axis.
TQuaternion RotationZ(float degrees);
// A mono 16-bit PCM WAV image holding `milliseconds` of one constant sample value.
std::vector<std::uint8_t> ConstantWav(int milliseconds, std::int16_t value, int rate = 22050);

// A game directory in the temporary folder, removed with its contents at the end of the test.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Writes a loose file at a catalogue path ('\' separated).
    void write(const std::string& cataloguePath, const std::vector<std::uint8_t>& bytes);
    std::string path() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

} // namespace dodari::test

namespace dodari::test {
// Stores a little-endian 32-bit value at byte `at`.
inline void storeLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace dodari::test
