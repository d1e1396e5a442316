// The script view's hover preview: a text key looked up in a localisation file of 20 000 lines
// (the first hover reads the file, later ones use the kept list), a picture, and hovering a token
// whose preview is already open (the window is only moved). Run with QT_QPA_PLATFORM=offscreen
// (set when unset) and SDL_AUDIODRIVER=dummy.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/hint_window.h"
#include "app/script_hover_controller.h"
#include "archive/catalogue.h"
#include "bench_main.h"
#include "bench_memory.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/wav_writer.h"
#include "platform/media_player.h"
#include "script/asset_preview.h"
#include "script/localisation_file.h"
#include "script/script_obj.h"
#include "script/token_kind.h"
#include "script/token_navigation.h"

namespace {

using namespace dodari;

// Times the script view's hover preview against a small game folder that BenchGame writes into a
// temporary directory: a UTF-16 localisation file, a BMP texture, a WAV tone and a script naming
// all three. BenchGame then loads the folder into a catalogue and parses the script. A
// function-local static holds it, so every benchmark shares one folder. Previews are built either
// directly with buildAssetPreview, given a fresh or already-loaded LocalisationList, or through a
// ScriptHoverController driven by mouse moves. main installs a message filter and fills in the
// platform and audio variables before the QApplication is created.
constexpr int kLocalisationLines = 20000;
const std::string kScriptPath = "GRAPH\\obj3d\\interactive\\Items\\misc\\bell\\bell.asl";

void writeFile(const std::filesystem::path& root, const std::string& catalogPath, const std::string& bytes)
{
    // Catalogue paths use backslashes; turning them into slashes makes each segment a directory
    // under root, e.g. "SFX\\ring.wav" becomes root/SFX/ring.wav.
    std::string rel = catalogPath;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    const std::filesystem::path p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string utf16(const std::string& text)
{
    // Starts with the UTF-16LE byte-order mark, then makes each byte one little-endian code unit
    // by appending a zero, e.g. 'A' becomes 41 00.
    std::string out = "\xFF\xFE";
    out.reserve(2 + text.size() * 2);
    for (const char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// The game folder shared by every benchmark: a localisation file of 20 000 lines whose last key
// is the one looked up, a 128 x 128 texture, a sound, and a script naming them.
struct BenchGame {
    BenchGame()
    {
        const std::filesystem::path root = dir.path().toStdString();
        std::string text;
        // 6 666 entries of three CRLF-ended lines each give 19 998 lines. The [bell] entry
        // appended after them brings the text to 20 001 lines, with the key looked up at the end.
        for (int i = 0; i < kLocalisationLines / 3; ++i)
            text += "[key_" + std::to_string(i) + "]\r\nstring=\"Line number " + std::to_string(i)
                    + " of the localisation file*with a break\"\r\n\r\n";
        text += "[bell]\r\nstring1=\"Ding, said the bell, and the whole town woke up at once*and went to the "
                "market\"\r\nstring2=\"Dong\"\r\n";
        writeFile(root, "LOCALISATION\\Utext_english.ini", utf16(text));
        QImage picture(128, 128, QImage::Format_RGB888);
        // A disc of radius about 55 around (64, 64), coloured by position, on black, so the
        // picture is not one flat colour.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                picture.setPixelColor(x, y, (x - 64) * (x - 64) + (y - 64) * (y - 64) < 3000 ? QColor(x, y, 90) : Qt::black);
        const auto bmp = fixtures::writeBmp(picture);
        writeFile(root, "GRAPH\\obj3d\\textures\\wall.bmp", std::string(bmp.begin(), bmp.end()));
        const auto wav = fixtures::writeWav(fixtures::makeTone(440.0, 5.0, 22050), 22050, 1);
        writeFile(root, "SFX\\ring.wav", std::string(wav.begin(), wav.end()));
        writeFile(root, kScriptPath,
                  "ON INIT {\r\n  SETNAME [bell]\r\n  TWEAK SKIN \"old\" \"wall\"\r\n  PLAY \"ring\"\r\n}\r\n");
        catalogue.LoadCatalogue(root.string(), {}, nullptr);
        script.displayMode = DisplayInheritedShown;
        script.loadScript(catalogue.FindNodeByPath(kScriptPath), catalogue, nullptr, true, true);
    }

    const TASL_String& run(int line, const std::string& text) const
    {
        // Matches the token text exactly, quotes included. When nothing matches, the process
        // aborts instead of timing the wrong token. The returned reference points into the shared
        // script and stays valid while game() lives.
        for (const AslItem& item : script.record(line)->items)
            if (const auto* r = std::get_if<TASL_String>(&item); r && r->text == text)
                return *r;
        std::abort();
    }

    QTemporaryDir dir;
    Catalogue catalogue;
    TScriptObj script;
};

BenchGame& game()
{
    static BenchGame g;
    return g;
}

void BM_TextKeyFirstUse(benchmark::State& state)
{
    BenchGame& g = game();
    const TASL_String& key = g.run(1, "[bell]");
    for (auto _ : state) {
        LocalisationList list; // a fresh run: the file is read and decoded
        AssetPreview p = buildAssetPreview(PreviewSource{g.catalogue, g.script, list, "english"}, key);
        benchmark::DoNotOptimize(p.lines.data());
        if (list.lines().size() < static_cast<std::size_t>(kLocalisationLines))
            state.SkipWithError("the localisation file is too short");
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_TextKeyFirstUse)->Unit(benchmark::kMillisecond);

void BM_TextKeyCached(benchmark::State& state)
{
    BenchGame& g = game();
    const TASL_String& key = g.run(1, "[bell]");
    // Loading before the loop keeps the file read and decode out of the timing, so only the lookup
    // is measured.
    LocalisationList list;
    list.ensureLoaded(g.catalogue, "english");
    for (auto _ : state) {
        AssetPreview p = buildAssetPreview(PreviewSource{g.catalogue, g.script, list, "english"}, key);
        benchmark::DoNotOptimize(p.lines.data());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_TextKeyCached)->Unit(benchmark::kMicrosecond);

void BM_PicturePreview(benchmark::State& state)
{
    BenchGame& g = game();
    const TASL_String& texture = g.run(2, "\"wall\"");
    LocalisationList list;
    for (auto _ : state) {
        AssetPreview p = buildAssetPreview(PreviewSource{g.catalogue, g.script, list, "english"}, texture);
        QImage framed = framePreviewPicture(p.picture, QColor(255, 255, 225));
        benchmark::DoNotOptimize(framed.constBits());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_PicturePreview)->Unit(benchmark::kMicrosecond);

class Surface : public IScriptHoverSurface {
public:
    // Points the controller at the shared game's script; the cursor shape it is given is stored.
    const TScriptObj* hoverScript() const override { return &game().script; }
    void setListCursor(const QCursor& c) override { shape = c.shape(); }
    Qt::CursorShape shape = Qt::ArrowCursor;
};

class Navigation : public INavigationTarget {
public:
    // Every navigation request is ignored, so hovering leaves no selection or history change
    // behind.
    void clearForwardHistory() override {}
    void recordBackHistory() override {}
    void selectNodeWithoutRecording(const TreeNode*) override {}
    void selectScriptRow(int) override {}
};

// Hovering a token whose preview is open: line 1 the text key, 2 the picture, 3 the sound.
void BM_SecondHover(benchmark::State& state)
{
    BenchGame& g = game();
    const int line = static_cast<int>(state.range(0));
    Surface surface;
    Navigation navigation;
    NoLevelObjects level;
    MediaPlayer player;
    LocalisationList list;
    ScriptHoverController controller(ScriptHoverController::Parts{g.catalogue, surface, navigation, level, &player,
                                                                  QImage(96, 96, QImage::Format_RGB32), "english",
                                                                  &list});
    const TASL_String& run = g.run(line, line == 1 ? "[bell]" : line == 2 ? "\"wall\"" : "\"ring\"");
    // The midpoint of the token's horizontal extent keeps the pointer inside it, e.g. xStart 40
    // and xEnd 80 give 60.
    const int x = (run.xStart + run.xEnd) / 2;
    // This first move, outside the timing, opens the preview, so the loop measures only moves over
    // a token whose preview is already shown.
    controller.onMouseMove(line, x, QPoint(300, 300));
    if (!TfntHint::current())
        state.SkipWithError("no preview opened");
    int step = 0;
    for (auto _ : state) {
        // x alternates by one pixel and the screen point cycles through 300 to 307, so each move
        // differs from the previous one while aiming at the same token.
        controller.onMouseMove(line, x + (step & 1), QPoint(300 + (step & 7), 300));
        // The window system's answer to the move, as the event loop would take it between two
        // mouse moves.
        QCoreApplication::processEvents();
        ++step;
    }
    // Checks that the preview is still open afterwards, because the loop would otherwise have
    // timed the closed-preview path.
    if (!TfntHint::current())
        state.SkipWithError("the preview closed");
    controller.close();
    reportPeakMemory(state);
}
BENCHMARK(BM_SecondHover)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

// The offscreen platform says on every show that it cannot raise a window.
void quietOffscreen(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Every other message still goes to stderr, and a fatal one still ends the process, since this
    // handler replaces Qt's default.
    if (!message.contains(QLatin1String("does not support raise")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietOffscreen);
    // Set only when unset, so a value chosen by the caller wins. These variables must be in place
    // before the QApplication below starts.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
