// What the script view's hover previews and double-click navigation show: the localised texts of
// a herald in two languages (line breaks by "*", lines past sixty characters with and without a
// blank after the sixtieth, keys without text), three spoken parts of one key, an ambiance that
// names a sound and a damaged one, inventory pictures on black, an item icon and script, and the
// herald's script naming every kind of asset, with a few names that lead nowhere.
#include <QColor>
#include <QImage>

#include "fixtures/bmp_writer.h"
#include "fixtures/wav_writer.h"
#include "sample_content.h"

namespace dodari::sample {

namespace {

const std::string kInventory = "GRAPH\\interface\\inventory\\";

// Appends an ".amb" ambiance: a 12-byte header, then the sound's path and a zero.
std::vector<std::uint8_t> ambiance(const std::string& soundPath)
{
    std::string bytes("AMB1\x01\0\0\0\x64\0\0\0", 12);
    bytes += soundPath;
    bytes.append(17, '\0');
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// An object on black: the black reaches every corner, and a black hole in the middle that no
// corner reaches stays visible in the preview.
QImage onBlack(QColor colour, bool ring)
{
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(Qt::black);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32;
            const int d = dx * dx + dy * dy;
            const bool body = ring ? (d < 576 && d >= 64) : (std::abs(dx) < 10 && y > 6 && y < 58);
            if (body)
                image.setPixelColor(x, y, QColor(std::min(255, colour.red() + x), colour.green(),
                                                 std::min(255, colour.blue() + y)));
        }
    return image;
}

std::vector<std::uint8_t> tone(double frequency, double seconds)
{
    return fixtures::writeWav(fixtures::makeTone(frequency, seconds, 22050), 22050, 1);
}

} // namespace

std::vector<std::string> heraldTextKeys(const std::string& language)
{
    if (language == "Francais")
        return {"[herald_intro]",
                "string1=\"Oyez, oyez !\"",
                "string2=\"Le march\xE9 ouvre \xE0 l'aube*et ferme au cr\xE9puscule.\"",
                "string3=\"Longue vie \xE0 la reine d'Orv Tenvar.\"",
                "",
                "[herald_long]",
                "string=\"Cet avis est assez long pour d\xE9passer soixante caract\xE8res et s'y couper.\"",
                "string2=\"Unmotinterminablequinesarretejamaisetdepasselessoixantecaracteresetfinit\"",
                "",
                "[herald_silent]",
                "",
                "[herald_none]",
                "[torch]",
                "string=\"Torche\""};
    return {"[herald_intro]",
            "string1=\"Hear ye, hear ye!\"",
            "string2=\"The market opens at dawn*and closes at dusk.\"",
            "string3=\"Long live the queen of Orv Tenvar.\"",
            "",
            "[herald_long]",
            "string=\"This notice is long enough to run past sixty characters and is broken there.\"",
            "string2=\"Averyveryverylongwordthatneverstopsandkeepsgoingpastsixtycharactersandthenends\"",
            "",
            "[herald_silent]",
            "",
            "[herald_none]"};
}

std::vector<std::uint8_t> utf16Text(const std::vector<std::string>& lines)
{
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    for (const std::string& line : lines) {
        for (const char c : line) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
        for (const char c : {'\r', '\n'}) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
    }
    return out;
}

void addHoverContent(SampleGame& game)
{
    game.addEntry(kSound, "LOCALISATION\\Utext_Francais.ini", utf16Text(heraldTextKeys("Francais")));

    // Three spoken parts of one key, each its own pitch.
    game.addEntry(kSound, "SPEECH\\english\\herald_intro.wav", tone(330.0, 0.6), raw());
    game.addEntry(kSound, "SPEECH\\english\\herald_intro2.wav", tone(440.0, 0.6));
    game.addEntry(kSound, "SPEECH\\english\\herald_intro3.wav", tone(550.0, 0.6), raw());
    game.addEntry(kSound, "SFX\\market_crowd.wav", tone(180.0, 0.8));
    game.addEntry(kSound, "SFX\\AMBIANCE\\market.amb", ambiance("SFX\\market_crowd.wav"), raw());
    // Shorter than its header: plays nothing.
    game.addEntry(kSound, "SFX\\AMBIANCE\\broken.amb", {'A', 'M', 'B', '1', 1, 0}, raw());

    game.addEntry(kGraph, kInventory + "key_iron.bmp", fixtures::writeBmp(onBlack(QColor(150, 150, 170), true)));
    game.addEntry(kGraph, kInventory + "torch.bmp", fixtures::writeBmp(onBlack(QColor(200, 120, 40), false)), raw());
    game.addEntry(kData, kItems + "misc\\key\\key[icon].bmp", fixtures::writeBmp(onBlack(QColor(150, 150, 170), true)));
    game.addEntry(kData, kItems + "misc\\key\\key.asl",
                  crlfText({"// The iron key of the town hall", "ON INIT {", "  SET_MATERIAL METAL", "  ACCEPT", "}"}));

    game.addEntry(kData, kNpc + "human_base\\human_herald_0004\\human_base.asl",
                  crlfText({
                      "// The town herald: every kind of asset a script names, and some that lead nowhere.",
                      "ON INIT {",
                      "  SETNAME [herald_intro]",
                      "  SET $proclamation \"market day\"",
                      "  SET #bells 3",
                      "  INVENTORY ADD \"provisions\\\\torch\\\\torch\"",
                      "  INVENTORY ADD \"misc\\\\key\\\\key\"",
                      "  INVENTORY ADD \"lost_ring\"",
                      "  INVENTORY SKIN \"key_iron\"",
                      "  INVENTORY SKIN \"torch\"",
                      "  INVENTORY SKIN \"no_picture\"",
                      "  TWEAK SKIN \"human_tunic\" \"stone\"",
                      "  TWEAK SKIN \"human_tunic_red\" \"wall24\"",
                      "  TWEAK SKIN \"armor_steel\" \"no_texture\"",
                      "  TWEAK HEAD \"helmet_head\"",
                      "  LOADANIM WALK \"human_walk\"",
                      "  ACCEPT",
                      "}",
                      "",
                      "ON CHAT {",
                      "  PLAY \"door_open\"",
                      "  AMBIANCE \"market\"",
                      "  AMBIANCE \"broken\"",
                      "  PLAY \"silence\"",
                      "  SPEAK [herald_long]",
                      "  SPEAK [herald_silent]",
                      "  SPEAK [herald_none]",
                      "  SPEAK [herald_unknown]",
                      "  SENDEVENT OPEN \"chest_0001\"",
                      "  GOSUB PROCLAIM",
                      "  GOSUB misc\\\\key\\\\key",
                      "  ACCEPT",
                      "}",
                      "",
                      ">>PROCLAIM",
                      "  SPEAK [herald_intro] $proclamation #bells",
                      "  RETURN",
                  }));
}

} // namespace dodari::sample
