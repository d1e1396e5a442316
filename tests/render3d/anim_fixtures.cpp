/*
 * Builds test inputs in memory and on disk for the animation tests: key-frame records and
 * animation files with their header counts filled in, z-axis rotation quaternions, constant-valued
 * WAV images, and a temporary game folder laid out by catalogue paths. The builders return plain
 * values; GameFolder owns a real folder that lives as long as the object.
 */
#include "anim_fixtures.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <QCoreApplication>

namespace dodari::test {

TTeaKeyRecord Key(std::int32_t frame, std::size_t groups)
{
    TTeaKeyRecord key;
    key.header.frame = frame;
    key.groups.resize(groups);
    return key;
}

TTeaFile Animation(std::int32_t frameCount, std::size_t groups, std::vector<TTeaKeyRecord> keys, std::int32_t version)
{
    TTeaFile file;
    file.header.version = version;
    file.header.frameCount = frameCount;
    file.header.groupCount = static_cast<std::int32_t>(groups);
    // keyFrameCount and groupCount are taken from the arguments, so a test can build a file whose
    // groups differ from a model's without fixing up the header by hand.
    file.header.keyFrameCount = static_cast<std::int32_t>(keys.size());
    file.keys = std::move(keys);
    return file;
}

TQuaternion RotationZ(float degrees)
{
    // A quaternion uses half the turn angle. For 90 degrees, half is pi/4, so cos and sin are both
    // about 0.7071, placed in the first and last components.
    const double half = degrees * 3.14159265358979323846 / 360.0;
    return {static_cast<float>(std::cos(half)), 0.0f, 0.0f, static_cast<float>(std::sin(half))};
}

std::vector<std::uint8_t> ConstantWav(int milliseconds, std::int16_t value, int rate)
{
    // Frames are truncated: 50 ms at 22050 Hz gives 1102500 / 1000 = 1102 frames and 2204 data
    // bytes.
    const std::uint32_t frames = static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(milliseconds) / 1000;
    const std::uint32_t dataSize = frames * 2;
    std::vector<std::uint8_t> b;
    auto text = [&b](const char* s) { b.insert(b.end(), s, s + 4); };
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    // Mono 16-bit: the byte rate is rate * 2 and each frame takes 2 bytes.
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(value));
    return b;
}

GameFolder::GameFolder()
{
    static std::atomic<int> serial{0};
    // The process id keeps concurrent test processes apart, and the serial keeps several folders
    // within one process apart.
    root_ = std::filesystem::temp_directory_path() /
            ("dodari-anim-" + std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(serial++));
    // Removing first clears anything left under the same name by an earlier process with the same
    // id.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

GameFolder::~GameFolder()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(root_, ec);
}

void GameFolder::write(const std::string& cataloguePath, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::path file = root_;
    std::string part;
    // Each backslash ends one path component, so "GRAPH\obj3d\x.tea" becomes
    // root/GRAPH/obj3d/x.tea on disk.
    for (char c : cataloguePath) {
        if (c == '\\') {
            file /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    file /= part;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or short write throws, naming the file, so the test stops instead of reading
    // missing data.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace dodari::test
