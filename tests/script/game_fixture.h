#pragma once
// A game directory of loose files in a temporary folder, loaded as a catalogue: scripts and
// small FTL models written in code.
#include <stdexcept>
#include <string>

#include "loose_game_dir.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_writer.h"
#include "script_test_support.h"

namespace dodari::test {

// A model of `vertexCount` vertices spread along x (so the count tells models apart), one face,
// one texture, named points "HAND" (vertex 0) and "HEAD2CHEST" (last vertex).
inline TFtlModel makeModel(int vertexCount, const std::string& texture = "GRAPH\\obj3d\\textures\\skin.bmp")
{
    TFtlModel m = NewFtlModel();
    for (int i = 0; i < vertexCount; ++i) {
        TFtlVertex v;
        v.position = {static_cast<float>(i * 128), static_cast<float>(-i * 64), 0.0f};
        m.vertices.push_back(v);
    }
    TFtlFace f;
    f.vid = {0, static_cast<std::uint16_t>(vertexCount > 1 ? 1 : 0),
             static_cast<std::uint16_t>(vertexCount > 2 ? 2 : 0)};
    f.texid = 0;
    m.faces.push_back(f);
    TFtlTextureName t;
    std::copy(texture.begin(), texture.end(), t.field.begin());
    m.textures.push_back(t);
    auto point = [&](const std::string& name, int vertex) {
        TFtlNamedPoint p;
        std::copy(name.begin(), name.end(), p.name.begin());
        p.vertex = vertex;
        m.namedPoints.push_back(p);
    };
    point("HAND", 0);
    point("HEAD2CHEST", vertexCount - 1);
    return m;
}

// makeModel's model with all its vertices in one group.
inline TFtlModel makeGroupedModel(int vertexCount, const std::string& group)
{
    TFtlModel m = makeModel(vertexCount);
    TFtlGroup g;
    g.SetName(group);
    for (int i = 0; i < vertexCount; ++i)
        g.indices.push_back(i);
    m.groups.push_back(g);
    return m;
}

class GameDir : public LooseGameDir {
public:
    void writeModel(const std::string& path, const TFtlModel& model) { write(path, WriteFtl(model)); }

    // Loads the script at `path` into `script` as the editor does.
    void loadScript(TScriptObj& script, const std::string& path)
    {
        TreeNode* node = catalogue.FindNodeByPath(path);
        if (!node)
            throw std::runtime_error("no catalogue entry " + path);
        script.loadScript(node, catalogue, nullptr, true, true);
    }
};

} // namespace dodari::test
