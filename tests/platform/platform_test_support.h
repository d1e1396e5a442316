#pragma once
// Helpers shared by the platform tests: a scratch folder removed afterwards, environment variables
// restored afterwards, WAV images built in memory, and polling for what the audio thread does.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace dodari::test {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dodari-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = buffer.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Creates a file (and its folders) holding `content`; returns its path.
    std::string write(const std::string& rel, const std::string& content = "x") const
    {
        const std::filesystem::path full = path_ + "/" + rel;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full.string();
    }
    std::string mkdir(const std::string& rel) const
    {
        std::filesystem::create_directories(path_ + "/" + rel);
        return path_ + "/" + rel;
    }

private:
    std::string path_;
};

// Sets (or with nullopt unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void putLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A PCM WAV image. `samples` are interleaved, already in the file's sample format (8-bit values are
// unsigned 0..255, 16-bit values signed).
inline std::string makeWav(int rate, int channels, int bits, const std::vector<int>& samples)
{
    const int bytesPerSample = bits / 8;
    std::string data;
    for (int s : samples)
        putLe(data, static_cast<std::uint32_t>(s), bytesPerSample);
    std::string wav = "RIFF";
    putLe(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    putLe(wav, 16, 4);
    putLe(wav, 1, 2); // PCM
    putLe(wav, static_cast<std::uint32_t>(channels), 2);
    putLe(wav, static_cast<std::uint32_t>(rate), 4);
    putLe(wav, static_cast<std::uint32_t>(rate * channels * bytesPerSample), 4);
    putLe(wav, static_cast<std::uint32_t>(channels * bytesPerSample), 2);
    putLe(wav, static_cast<std::uint32_t>(bits), 2);
    wav += "data";
    putLe(wav, static_cast<std::uint32_t>(data.size()), 4);
    return wav + data;
}

// A 16-bit mono WAV of `ms` milliseconds holding the constant `value`.
inline std::string constantWav(int ms, int value, int rate = 22050)
{
    return makeWav(rate, 1, 16, std::vector<int>(static_cast<std::size_t>(rate) * ms / 1000, value));
}

// Waits until `done` holds or `limit` passes; returns whether it held.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace dodari::test
