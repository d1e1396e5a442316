#include <bit>
#include <charconv>
#include <string>
#include <unordered_map>
#include <utility>

#include "render3d/t3d_object.h"
#include "render3d/texture_source.h"

namespace dodari {

namespace {

// The shortest decimal text that reads back as the same float: faces share a translucent batch
// exactly when their values print alike.
std::string TransparencyText(float t)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, t);
    return std::string(buf, res.ptr);
}

float TextToTransparency(const std::string& text)
{
    float t = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), t);
    return t;
}

// Appends batches of one kind, transparency and texture, taking faces in order. A corner whose
// vertex, u and v match one already in the batch reuses it, so a software rasteriser transforms
// each shared corner once; a face that might not fit the batch's limits starts the next batch
// with the same state, so the triangles still reach GL in face order.
class BatchWriter {
public:
    BatchWriter(std::vector<TFaceArray>& out, const std::vector<TFtlVertex>& working)
        : out_(out), working_(working), stamp_(working.size(), 0), head_(working.size(), -1)
    {
    }

    void begin(TFaceKind kind, float transparency, std::uint32_t texture)
    {
        kind_ = kind;
        transparency_ = transparency;
        texture_ = texture;
        open_ = false;
    }

    // The face's corners must be working vertices.
    void add(const TFtlFace& f)
    {
        if (!open_ || out_.back().indices.size() + 3 > BatchIndexLimit ||
            out_.back().vertices.size() + 3 > BatchVertexLimit)
            startBatch();
        TFaceArray& batch = out_.back();
        for (int c = 0; c < 3; ++c)
            batch.indices.push_back(corner(batch, f.vid[c], f.u[c], f.v[c]));
        batch.count = static_cast<std::int32_t>(batch.indices.size());
    }

private:
    void startBatch()
    {
        TFaceArray batch;
        batch.kind = kind_;
        batch.transparency = transparency_;
        batch.texture = texture_;
        out_.push_back(std::move(batch));
        next_.clear();
        ++generation_; // forgets the previous batch's corners without touching every vertex
        open_ = true;
    }

    std::uint16_t corner(TFaceArray& batch, std::uint16_t vid, float u, float v)
    {
        const std::uint32_t ub = std::bit_cast<std::uint32_t>(u);
        const std::uint32_t vb = std::bit_cast<std::uint32_t>(v);
        if (stamp_[vid] != generation_) {
            stamp_[vid] = generation_;
            head_[vid] = -1;
        }
        for (std::int32_t i = head_[vid]; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
            const TBatchVertex& known = batch.vertices[static_cast<std::size_t>(i)];
            if (std::bit_cast<std::uint32_t>(known.u) == ub && std::bit_cast<std::uint32_t>(known.v) == vb)
                return static_cast<std::uint16_t>(i);
        }
        const std::int32_t index = static_cast<std::int32_t>(batch.vertices.size());
        const TVector3& p = working_[vid].position;
        batch.vertices.push_back({u, v, p.x, p.y, p.z});
        next_.push_back(head_[vid]);
        head_[vid] = index;
        return static_cast<std::uint16_t>(index);
    }

    std::vector<TFaceArray>& out_;
    const std::vector<TFtlVertex>& working_;
    // Per working vertex: the batch generation that last met it and its newest batch vertex;
    // next_ chains the batch vertices of one working vertex that differ in u or v.
    std::vector<std::uint32_t> stamp_;
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> next_;
    std::uint32_t generation_ = 0;
    TFaceKind kind_ = TFaceKind::OpaqueTriangles;
    float transparency_ = 0.0f;
    std::uint32_t texture_ = 0;
    bool open_ = false;
};

} // namespace

void T3DObject::BuildBatches()
{
    batches.clear();
    const std::size_t nv = workingVertices.size();
    const std::size_t nt = mesh.textures.size();

    // Faces of each texture in face order; faces without a texture or with a corner beyond the
    // working vertices are not drawn as batches.
    std::vector<std::vector<const TFtlFace*>> facesOf(nt);
    for (const TFtlFace& f : mesh.faces) {
        if (f.texid < 0 || static_cast<std::size_t>(f.texid) >= nt)
            continue;
        if (f.vid[0] >= nv || f.vid[1] >= nv || f.vid[2] >= nv)
            continue;
        facesOf[static_cast<std::size_t>(f.texid)].push_back(&f);
    }

    BatchWriter writer(batches, workingVertices);
    std::vector<const TFtlFace*> opaque;
    // Translucent faces of one texture grouped by the text of their value, groups in the order
    // their values first appear.
    std::vector<std::pair<std::string, std::vector<const TFtlFace*>>> groups;
    std::unordered_map<std::string, std::size_t> groupOfText;
    for (std::size_t i = 0; i < nt; ++i) {
        if (facesOf[i].empty())
            continue;
        opaque.clear();
        groups.clear();
        groupOfText.clear();
        for (const TFtlFace* f : facesOf[i]) {
            if (f->transval == 0.0f) {
                opaque.push_back(f);
                continue;
            }
            std::string text = TransparencyText(f->transval);
            auto [it, isNew] = groupOfText.try_emplace(text, groups.size());
            if (isNew)
                groups.emplace_back(std::move(text), std::vector<const TFtlFace*>{});
            groups[it->second].second.push_back(f);
        }
        const std::uint32_t texture = TextureForPath(mesh.textures[i].Text());
        if (!opaque.empty()) {
            writer.begin(TFaceKind::OpaqueTriangles, 0.0f, texture);
            for (const TFtlFace* f : opaque)
                writer.add(*f);
        }
        for (const auto& [text, faces] : groups) {
            writer.begin(TFaceKind::TranslucentTriangles, TextToTransparency(text), texture);
            for (const TFtlFace* f : faces)
                writer.add(*f);
        }
    }
    renderMode = RenderBatches;
}

} // namespace dodari
