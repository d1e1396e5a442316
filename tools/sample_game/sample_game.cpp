#include "sample_game.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "archive/file_io.h"

#ifdef DODARI_SAMPLE_MEDIA
#include <QColor>
#include <QImage>

#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "fixtures/tga_writer.h"
#include "fixtures/wav_writer.h"
#endif

namespace fs = std::filesystem;

namespace dodari::sample {

namespace {

constexpr const char* kMarker = ".dodari-sample-game";

// Script text as the game stores it: CR LF line ends.
std::vector<std::uint8_t> crlfText(std::initializer_list<const char*> lines)
{
    std::vector<std::uint8_t> out;
    for (const char* line : lines) {
        for (const char* c = line; *c; ++c)
            out.push_back(static_cast<std::uint8_t>(*c));
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

// UTF-16 little-endian with a byte-order mark, as the localisation files are stored.
std::vector<std::uint8_t> utf16Text(std::initializer_list<const char*> lines)
{
    std::vector<std::uint8_t> out = {0xFF, 0xFE};
    for (const char* line : lines) {
        for (const char* c = line; *c; ++c) {
            out.push_back(static_cast<std::uint8_t>(*c));
            out.push_back(0);
        }
        for (char c : {'\r', '\n'}) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(0);
        }
    }
    return out;
}

PakEntryOptions raw()
{
    PakEntryOptions o;
    o.store = true;
    return o;
}

PakEntryOptions dictionary(unsigned size)
{
    PakEntryOptions o;
    o.dictSize = size;
    return o;
}

const char* const kData = "data.pak";
const char* const kGraph = "graph.pak";
const char* const kSound = "sound.pak";
const std::string kNpc = "GRAPH\\obj3d\\interactive\\NPC\\";

void addScripts(SampleGame& game)
{
    game.addEntry(kData, kNpc + "goblin_base\\goblin_base.asl",
                  crlfText({"// Goblin class script", "ON INIT {", "  SET_MATERIAL FLESH", "  SETNAME [goblin]",
                            "  ACCEPT", "}", "", "ON MAIN {", "  ACCEPT", "}"}));
    game.addEntry(kData, kNpc + "goblin_base\\goblin_0001\\goblin_base.asl",
                  crlfText({"ON INIT {", "  SETNAME [goblin_guard]", "  ACCEPT", "}"}),
                  dictionary(2048));
    game.addEntry(kData, kNpc + "human_base\\human_base.asl",
                  crlfText({"ON INIT {", "  SETNAME [human]", "  ACCEPT", "}"}), dictionary(1024));
    game.addEntry(kData, "GRAPH\\obj3d\\interactive\\items\\misc\\door\\door.asl",
                  crlfText({"ON INIT {", "  SET_MATERIAL WOOD", "  ACCEPT", "}", "ON ACTION {",
                            "  PLAY \"door_open\"", "  ACCEPT", "}"}),
                  raw());
    // The same file in a second archive: the catalogue shows two sibling nodes.
    game.addEntry(kGraph, kNpc + "goblin_base\\goblin_base.asl",
                  crlfText({"// Goblin class script, patched copy", "ON INIT {", "  ACCEPT", "}"}));
    game.addEntry(kGraph, "GRAPH\\levels\\level11\\level11.asl",
                  crlfText({"ON INIT {", "  // level start", "  ACCEPT", "}"}));
}

void addConfig(SampleGame& game)
{
    game.addEntry(kData, "default.ini", crlfText({"[GAME]", "difficulty=1"}), raw()); // an entry at the root
    game.addLooseFile("cfg.ini", crlfText({"[LANGUAGE]", "string=\"english\""}));
}

void addLocalisation(SampleGame& game)
{
    game.addEntry(kSound, "LOCALISATION\\Utext_english.ini",
                  utf16Text({"[goblin]", "string=\"Goblin\"", "", "[goblin_guard]", "string=\"Goblin guard\"", "",
                             "[human]", "string=\"Human\""}));
}

// Entries the catalogue never shows.
void addIgnoredEntries(SampleGame& game)
{
    game.addEntry(kData, "GRAPH\\obj3d\\textures\\door_notes.DOC", crlfText({"design notes"}), raw());
    game.addEntry(kData, "GRAPH\\obj3d\\textures\\door_v1.old", crlfText({"previous door"}));
}

#ifdef DODARI_SAMPLE_MEDIA
QImage gradient(int w, int h, QImage::Format format, bool alpha)
{
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (w - 1), y * 255 / (h - 1), 96, alpha ? (x + y) * 255 / (w + h - 2) : 255));
    return image;
}

QImage palettedDoor()
{
    QImage image(32, 64, QImage::Format_Indexed8);
    QVector<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(qRgb(90 + i / 4, 50 + i / 5, 20 + i / 8));
    image.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>(((x / 4) * 16 + y * 2 + (x % 4 == 0 ? 40 : 0)) & 0xFF));
    return image;
}

void addImages(SampleGame& game)
{
    const std::string textures = "GRAPH\\obj3d\\textures\\";
    game.addEntry(kData, textures + "door.bmp", fixtures::writeBmp(palettedDoor()));
    game.addEntry(kGraph, textures + "wall24.bmp", fixtures::writeBmp(gradient(24, 16, QImage::Format_RGB888, false)),
                  dictionary(1024));
    game.addEntry(kGraph, textures + "stone.jpg", fixtures::writeJpeg(gradient(32, 32, QImage::Format_RGB888, false), 85),
                  raw());
    const QImage opaque = gradient(16, 8, QImage::Format_ARGB32, false);
    const QImage translucent = gradient(16, 8, QImage::Format_ARGB32, true);
    game.addEntry(kGraph, textures + "sky24.tga", fixtures::writeTga(opaque, 24, false, ""), dictionary(2048));
    game.addEntry(kGraph, textures + "sky32.tga", fixtures::writeTga(translucent, 32, false, ""));
    game.addEntry(kGraph, textures + "banner_rle24.tga", fixtures::writeTga(opaque, 24, true, "rle"), raw());
    game.addEntry(kGraph, textures + "banner_rle32.tga", fixtures::writeTga(translucent, 32, true, ""));
}

void addSounds(SampleGame& game)
{
    game.addEntry(kSound, "SFX\\door_open.wav", fixtures::writeWav(fixtures::makeTone(440.0, 0.25, 22050), 22050, 1),
                  raw());
    game.addEntry(kSound, "SFX\\goblin_hit.wav", fixtures::writeWav(fixtures::makeTone(220.0, 0.2, 22050, 2), 22050, 2));
}
#endif

void addUserFiles(SampleGame& game)
{
    // Overrides the archive's class script; the folders are spelled in another case on disk.
    game.addLooseFile("graph/Obj3D/Interactive/npc/goblin_base/goblin_base.asl",
                      crlfText({"// Goblin class script, user's edit", "ON INIT {", "  SETNAME [goblin]",
                                "  ACCEPT", "}"}));
    // Only on disk: joins the archive's folder in the catalogue (one spelling per folder on disk,
    // as a case-insensitive system would have it).
    game.addLooseFile("graph/Obj3D/textures/user_note.txt", crlfText({"a loose file no archive holds"}));
    game.addLooseFile("USER_MODS/mod_readme.txt", crlfText({"a folder only the user data has"}));
    // Never catalogued: a file at the top of the game folder and a dot-folder.
    game.addLooseFile("readme.txt", crlfText({"Orv Tenvar sample installation"}));
    game.addLooseFile(".backup/GRAPH/obj3d/textures/door.bmp", crlfText({"not a picture"}));
}

} // namespace

void SampleGame::addEntry(const std::string& archive, const std::string& path, std::vector<std::uint8_t> bytes,
                          const PakEntryOptions& options)
{
    if (!archives_.count(archive))
        archiveOrder_.push_back(archive);
    archives_[archive].push_back({path, std::move(bytes), options});
}

void SampleGame::addLooseFile(const std::string& relPath, std::vector<std::uint8_t> bytes)
{
    loose_.emplace_back(relPath, std::move(bytes));
}

void SampleGame::write(const std::string& outDir) const
{
    const fs::path out(outDir);
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec))
            throw std::runtime_error(outDir + ": exists and is not a folder");
        const bool ours = fs::exists(out / kMarker, ec);
        if (!ours && !fs::is_empty(out, ec))
            throw std::runtime_error(outDir + ": folder is not empty and was not made by this generator");
        fs::remove_all(out);
    }
    fs::create_directories(out);
    writeFileAtomically((out / kMarker).string(), std::vector<std::uint8_t>{});
    for (const auto& name : archiveOrder_) {
        std::vector<PakInputEntry> entries;
        for (const auto& e : archives_.at(name)) {
            const auto* bytes = &e.bytes;
            entries.push_back({e.path, [bytes] { return *bytes; }, e.options});
        }
        writePakArchive((out / name).string(), entries);
    }
    for (const auto& [rel, bytes] : loose_)
        writeFileAtomically((out / rel).string(), bytes);
}

void buildSampleGame(SampleGame& game)
{
    addConfig(game);
    addScripts(game);
    addLocalisation(game);
    addIgnoredEntries(game);
#ifdef DODARI_SAMPLE_MEDIA
    addImages(game);
    addSounds(game);
#endif
    addUserFiles(game);
}

} // namespace dodari::sample
