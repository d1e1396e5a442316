#pragma once
// Small levels written in code, and a game folder to load them with scripts from.
#include <string>

#include "fixtures/level_writer.h"
#include "level/level_parser.h"
#include "loose_game_dir.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_writer.h"

namespace dodari::test {

inline TLevelFiles levelFiles(const fixtures::LevelBlueprint& blueprint, const std::string& name = "level1")
{
    return fixtures::WriteLevelFiles(blueprint, name);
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

// A model of one triangle: vertices (0, 0, 0), (64, -32, 0) and (128, -64, 0) in file units.
inline TFtlModel oneTriangleModel()
{
    TFtlModel m = NewFtlModel();
    for (int i = 0; i < 3; ++i) {
        TFtlVertex v;
        v.position = {static_cast<float>(i * 64), static_cast<float>(-i * 32), 0.0f};
        m.vertices.push_back(v);
    }
    TFtlFace f;
    f.vid = {0, 1, 2};
    m.faces.push_back(f);
    return m;
}

// A game folder of loose files with levels written in code.
class LevelGame : public LooseGameDir {
public:
    void writeLevel(const fixtures::LevelBlueprint& blueprint, const std::string& name)
    {
        const TLevelFiles f = levelFiles(blueprint, name);
        write(f.dlfPath, f.dlf);
        write(f.llfPath, f.llf);
        write(f.ftsPath, f.fts);
    }
};

} // namespace dodari::test
