#pragma once
// A small game folder for the hover and navigation tests: a localisation file, spoken lines,
// sounds and an ambiance, pictures and scripts, written with the project's own writers.
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "fixtures/wav_writer.h"
#include "game_fixture.h"
#include "script/asl_line.h"
#include "script/token_kind.h"
#include "script/token_navigation.h"

namespace dodari::test {

// A window for navigation from tokens that records what it was asked, in order.
class RecordingNavigation : public INavigationTarget {
public:
    void clearForwardHistory() override { calls.push_back("clear-forward"); }
    void recordBackHistory() override { calls.push_back("record-back"); }
    void selectNodeWithoutRecording(const TreeNode* node) override
    {
        calls.push_back("select " + Catalogue::GetNodePath(node));
    }
    void selectScriptRow(int row) override { calls.push_back("row " + std::to_string(row)); }
    std::vector<std::string> calls;
};

inline std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// UTF-16 LE with a byte-order mark, CR LF line ends; each char16_t is one unit.
inline std::string utf16File(const std::vector<std::u16string>& lines)
{
    std::string out = "\xFF\xFE";
    auto unit = [&out](char16_t c) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    };
    for (const std::u16string& line : lines) {
        for (const char16_t c : line)
            unit(c);
        unit(u'\r');
        unit(u'\n');
    }
    return out;
}

inline std::string toneWav(double seconds = 0.05)
{
    return asText(fixtures::writeWav(fixtures::makeTone(440.0, seconds, 22050), 22050, 1));
}

// An ".amb" entry: twelve header bytes, then the sound's path and a zero.
inline std::string ambiance(const std::string& path)
{
    std::string bytes(12, '\x01');
    bytes += path;
    bytes.push_back('\0');
    bytes += "tail";
    return bytes;
}

// A 6x6 picture: black corners areas (the top-left 2x2 block and the bottom-right pixel), a
// black pixel in the middle that no corner reaches, grey elsewhere.
inline QImage cornerPicture()
{
    QImage image(6, 6, QImage::Format_RGB888);
    image.fill(QColor(100, 100, 100));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1},
                               std::pair{5, 5}, std::pair{3, 3}})
        image.setPixelColor(x, y, Qt::black);
    return image;
}

inline std::string bmp(const QImage& image)
{
    return asText(fixtures::writeBmp(image));
}

// A run as the tokeniser makes it.
inline TASL_String run(const std::string& text, std::uint8_t kind)
{
    TASL_String r;
    r.xStart = 0;
    r.xEnd = 7 * static_cast<int>(text.size());
    r.text = text;
    r.kind = kind;
    return r;
}

} // namespace dodari::test
