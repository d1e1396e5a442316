#pragma once
// The large synthetic level of the level benchmarks: 300 000 faces (four in five quads) in
// 64 x 64 cells over 32 textures, a tenth translucent, one LLF colour per face vertex, 500 placed
// objects of 20 kinds (BENCH_0 .. BENCH_19). The level is 256 view units across (x and z from 0
// to 256), a rolling terrain within +-0.3 view units of y = 0.
#include <cmath>
#include <string>

#include "fixtures/level_writer.h"
#include "level/level_parser.h"

namespace dodari::bench {

inline constexpr int kCells = 64;
inline constexpr int kFaces = 300000;
inline constexpr int kObjects = 500;
inline constexpr int kTextures = 32;
inline constexpr float kCellSize = 512.0f;

inline TLevelFiles BuildSyntheticLevel()
{
    fixtures::LevelBlueprint s;
    s.cellsX = kCells;
    s.cellsZ = kCells;
    s.cells.resize(kCells * kCells);
    for (int t = 0; t < kTextures; ++t)
        s.textures.push_back({t, "GRAPH\\obj3d\\textures\\bench_" + std::to_string(t) + ".bmp"});
    // A rolling terrain: each cell a grid of small tiles, heights from the position.
    const int perCell = kFaces / (kCells * kCells);
    int extra = kFaces - perCell * kCells * kCells;
    int n = 0;
    for (int cz = 0; cz < kCells; ++cz)
        for (int cx = 0; cx < kCells; ++cx) {
            auto& cell = s.cell(cx, cz);
            const int count = perCell + (extra-- > 0 ? 1 : 0);
            cell.faces.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i, ++n) {
                fixtures::LevelFace f;
                f.quad = n % 5 != 0;
                f.textureId = n % kTextures;
                f.transparency = n % 10 == 3 ? 0.5f + static_cast<float>(n % 3) : 0.0f;
                const float size = kCellSize / 9.0f;
                const float x = cx * kCellSize + (i % 9) * size;
                const float z = cz * kCellSize + ((i / 9) % 9) * size;
                auto height = [](float px, float pz) { return 40.0f * std::sin(px * 0.003f) * std::cos(pz * 0.002f); };
                const float corners[4][2] = {{0, 0}, {size, 0}, {0, size}, {size, size}};
                for (int k = 0; k < 4; ++k) {
                    const float px = x + corners[k][0], pz = z + corners[k][1];
                    f.vertices[k] = {px, height(px, pz) - (i / 81) * 64.0f, pz, corners[k][0] / size, corners[k][1] / size};
                }
                cell.faces.push_back(f);
            }
        }
    for (const auto& cell : s.cells)
        for (const auto& f : cell.faces)
            for (int k = 0; k < (f.quad ? 4 : 3); ++k)
                s.colours.push_back(0x00204060u + static_cast<std::uint32_t>(s.colours.size() % 128));
    for (int o = 0; o < kObjects; ++o)
        s.objects.push_back({"C:\\ORV\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\BENCH\\BENCH_" + std::to_string(o % 20) + ".TEO",
                             {static_cast<float>(o % 64) * kCellSize, 0.0f, static_cast<float>(o / 8) * kCellSize},
                             {0.0f, static_cast<float>(o), 0.0f},
                             o});
    s.anchors.assign(2000, {1, 2});
    return fixtures::WriteLevelFiles(s, "bench");
}

} // namespace dodari::bench
