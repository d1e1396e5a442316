/*
 * Builders for FTL records used by the render3d tests, plus helpers to fill opaque bytes and to
 * load a model through the real writer and loader. Each builder default-constructs a record, sets
 * only the fields tests read and returns it by value. LoadModel serialises with WriteFtl, then
 * runs LoadFromStream and Prepare in that order, so positions are already prepared when tests
 * inspect them.
 */
#include "model_builder.h"

#include "render3d/ftl_writer.h"

namespace dodari::test {

TFtlVertex Vertex(float x, float y, float z, TVector3 normal)
{
    TFtlVertex v;
    v.position = {x, y, z};
    v.normal = normal;
    return v;
}

// Every face gets the same texture coordinates: corner 0 at (0,0), corner 1 at (1,0), corner 2 at
// (0,1).
TFtlFace Face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t texture, float transval)
{
    TFtlFace f;
    f.vid = {a, b, c};
    f.texid = texture;
    f.u = {0.0f, 1.0f, 0.0f};
    f.v = {0.0f, 0.0f, 1.0f};
    f.transval = transval;
    return f;
}

TFtlTextureName Texture(const std::string& path)
{
    TFtlTextureName t;
    t.SetText(path);
    return t;
}

TFtlGroup Group(const std::string& name, std::int32_t origin, std::vector<std::int32_t> indices)
{
    TFtlGroup g;
    g.SetName(name);
    g.origin = origin;
    g.indices = std::move(indices);
    return g;
}

TFtlNamedPoint NamedPoint(const std::string& name, std::int32_t vertex)
{
    TFtlNamedPoint p;
    p.SetName(name);
    p.vertex = vertex;
    return p;
}

TFtlSelection Selection(const std::string& name, std::vector<std::int32_t> indices)
{
    TFtlSelection s;
    s.SetName(name);
    s.indices = std::move(indices);
    return s;
}

// One running counter feeds every opaque field in record order, so neighbouring bytes differ and a
// round trip that drops or shifts a byte shows up. The counter is 8-bit and wraps past 255.
void FillUnexamined(TFtlModel& m, std::uint8_t seed)
{
    std::uint8_t next = seed;
    auto fill = [&next](auto& bytes) {
        for (auto& b : bytes)
            b = next++;
    };
    // Starts at index 3, so the first three bytes of primaryHeader keep whatever the model already
    // holds.
    for (std::size_t i = 3; i < m.primaryHeader.size(); ++i)
        m.primaryHeader[i] = next++;
    fill(m.unexamined);
    fill(m.offsetsRest);
    fill(m.geometryHeaderRest);
    for (auto& v : m.vertices)
        fill(v.unexamined);
    for (auto& f : m.faces) {
        fill(f.head);
        fill(f.middle);
        fill(f.tail);
    }
    for (auto& g : m.groups) {
        fill(g.listField);
        fill(g.tail);
    }
    for (auto& p : m.namedPoints)
        fill(p.tail);
    for (auto& s : m.selections)
        fill(s.listField);
}

// The loader works from the written bytes, not from the model struct, so any writer or reader
// mismatch surfaces in the tests that use this.
void LoadModel(T3DObject& object, const TFtlModel& model, const std::string& path)
{
    const std::vector<std::uint8_t> bytes = WriteFtl(model);
    object.LoadFromStream(bytes, path);
    object.Prepare();
}

} // namespace dodari::test
