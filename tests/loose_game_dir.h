#pragma once
// A game folder of loose files in a temporary folder, loaded as a catalogue: the small games the
// library tests write in code. Also the one application object those tests need.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/catalogue.h"

namespace dodari::test {

// Fonts, pictures and the catalogue's loading need an application object; one is made for the
// whole test program, unless it has one already.
inline void ensureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "dodari_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

class LooseGameDir {
public:
    LooseGameDir()
    {
        ensureGuiApp();
        root = dir.path().toStdString();
    }

    // Where a catalogue path ("GRAPH\\...\\x.asl") stands below the folder.
    std::filesystem::path fileOf(const std::string& path) const
    {
        std::filesystem::path p = root;
        std::string part;
        for (const char c : path) {
            if (c == '\\') {
                p /= part;
                part.clear();
            } else {
                part.push_back(c);
            }
        }
        return p / part;
    }
    // Writes a file at a catalogue path, creating its folders.
    void write(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        const std::filesystem::path p = fileOf(path);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& path, const std::string& text)
    {
        write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void remove(const std::string& path) { std::filesystem::remove(fileOf(path)); }

    // (Re)loads the catalogue from the folder.
    Catalogue& load()
    {
        catalogue.LoadCatalogue(root, {}, nullptr);
        return catalogue;
    }

    QTemporaryDir dir;
    std::string root;
    Catalogue catalogue;
};

} // namespace dodari::test
