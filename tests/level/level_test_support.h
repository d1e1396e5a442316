#pragma once
// Small levels written in code, and a game folder to load them with scripts from.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/catalogue.h"
#include "fixtures/level_writer.h"
#include "level/level_parser.h"

namespace dodari::test {

inline void ensureGuiApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "level_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

inline TLevelFiles levelFiles(const fixtures::LevelBlueprint& blueprint, const std::string& name = "level1")
{
    TLevelFiles f;
    f.name = name;
    f.dlfPath = "GRAPH\\levels\\" + name + "\\" + name + ".DLF";
    f.llfPath = "GRAPH\\levels\\" + name + "\\" + name + ".LLF";
    f.ftsPath = "GAME\\GRAPH\\Levels\\" + name + "\\fast.FTS";
    f.dlf = fixtures::WriteDlf(blueprint);
    f.llf = fixtures::WriteLlf(blueprint);
    f.fts = fixtures::WriteFts(blueprint);
    return f;
}

// A horizontal square of edge `size` at height y, corners in the file's order 0..3 going round
// as (x0,z0) (x1,z0) (x0,z1) (x1,z1): the loader's 0, 1, 3, 2 makes them a ring.
inline fixtures::LevelFace quad(float x, float z, float size, std::int32_t texture, float y = 0.0f,
                                float transparency = 0.0f)
{
    fixtures::LevelFace f;
    f.quad = true;
    f.textureId = texture;
    f.transparency = transparency;
    f.vertices[0] = {x, y, z, 0, 0};
    f.vertices[1] = {x + size, y, z, 1, 0};
    f.vertices[2] = {x, y, z + size, 0, 1};
    f.vertices[3] = {x + size, y, z + size, 1, 1};
    return f;
}

inline fixtures::LevelFace triangle(float x, float z, float size, std::int32_t texture, float y = 0.0f,
                                    float transparency = 0.0f)
{
    fixtures::LevelFace f;
    f.textureId = texture;
    f.transparency = transparency;
    f.vertices[0] = {x, y, z, 0, 0};
    f.vertices[1] = {x + size, y, z, 1, 0};
    f.vertices[2] = {x, y, z + size, 0, 1};
    return f;
}

// A game folder of loose files, loaded as a catalogue.
class LevelGame {
public:
    LevelGame()
    {
        ensureGuiApp();
        root = dir.path().toStdString();
    }

    void write(const std::string& path, const std::vector<std::uint8_t>& bytes)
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
        p /= part;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& path, const std::string& text)
    {
        write(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void writeLevel(const fixtures::LevelBlueprint& blueprint, const std::string& name)
    {
        const TLevelFiles f = levelFiles(blueprint, name);
        write(f.dlfPath, f.dlf);
        write(f.llfPath, f.llf);
        write(f.ftsPath, f.fts);
    }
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
