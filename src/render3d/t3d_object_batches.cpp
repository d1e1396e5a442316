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

} // namespace

void T3DObject::BuildBatches()
{
    batches.clear();
    const std::size_t nv = workingVertices.size();
    auto usable = [nv](const TFtlFace& f) { return f.vid[0] < nv && f.vid[1] < nv && f.vid[2] < nv; };
    auto addFace = [this](TFaceArray& batch, const TFtlFace& f) {
        for (int c = 0; c < 3; ++c) {
            const TVector3& p = workingVertices[f.vid[c]].position;
            batch.vertices.push_back({f.u[c], f.v[c], p.x, p.y, p.z});
        }
        batch.count = static_cast<std::int32_t>(batch.vertices.size());
    };

    std::vector<const TFtlFace*> opaque;
    std::vector<std::pair<std::string, const TFtlFace*>> translucent;
    std::unordered_map<std::string, std::size_t> batchOfText;
    for (std::size_t i = 0; i < mesh.textures.size(); ++i) {
        opaque.clear();
        translucent.clear();
        for (const TFtlFace& f : mesh.faces) {
            if (f.texid != static_cast<std::int32_t>(i) || !usable(f))
                continue;
            if (f.transval == 0.0f)
                opaque.push_back(&f);
            else
                translucent.emplace_back(TransparencyText(f.transval), &f);
        }
        if (opaque.empty() && translucent.empty())
            continue;
        const std::uint32_t texture = TextureForPath(mesh.textures[i].Text());
        if (!opaque.empty()) {
            TFaceArray batch;
            batch.kind = TFaceKind::OpaqueTriangles;
            batch.texture = texture;
            batch.vertices.reserve(3 * opaque.size());
            for (const TFtlFace* f : opaque)
                addFace(batch, *f);
            batches.push_back(std::move(batch));
        }
        // Batches of one texture in the order their transparency values first appear.
        batchOfText.clear();
        for (const auto& [text, face] : translucent) {
            auto [it, isNew] = batchOfText.try_emplace(text, batches.size());
            if (isNew) {
                TFaceArray batch;
                batch.kind = TFaceKind::TranslucentTriangles;
                batch.transparency = TextToTransparency(text);
                batch.texture = texture;
                batches.push_back(std::move(batch));
            }
            addFace(batches[it->second], *face);
        }
    }
    renderMode = RenderBatches;
}

} // namespace dodari
