#pragma once
// Adds FTL models to a glTF document: the rest pose as triangle meshes, one primitive per
// material, each vertex group a joint of one skin, selections and named points as extras and
// named-point nodes.
//
// Materials: one per texture and transparency. Opaque faces (t = 0) of a texture with pure
// black texels use alpha MASK; translucent faces use BLEND with the alpha the viewer draws them
// with (t < 0: -t, 0 < t < 1: t, 1 <= t < 2: t - 1, t >= 2: t - 2), the blend the viewer uses
// named in the material's extras since glTF has only "over" blending; faces without a texture
// get a plain material. Materials are unlit (KHR_materials_unlit), as the viewer draws models.
//
// Joints: a root joint carries the whole-model translation of animations; each group is a joint
// turning about its origin vertex, child of the latest earlier group whose vertices include all
// of its own (the viewer poses later groups first, so such a group moves with that one), else of
// the root. Every vertex follows the latest group holding it, or the root.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "export/gltf_document.h"
#include "export/texture_images.h"
#include "render3d/ftl_format.h"

namespace dodari {

struct ModelExportInput {
    const TFtlModel* mesh = nullptr;
    std::string name;                // node name (catalogue path)
    float unitScale = 1.0f;          // multiplies stored positions into file units
    float objectTransparency = 1.0f; // the object's transparency, applied to its t = 0 faces
    TVector3 shift;                  // file units, engine axes: added to every position
};

struct ExportedModel {
    int meshNode = -1;  // -1 when the model has no face
    int rootJoint = -1; // -1 without groups (no skin)
    int skin = -1;
    std::vector<int> groupJoints;                          // node per group
    std::vector<std::array<float, 3>> groupRestTranslation; // local, glTF axes, file units
    std::vector<bool> groupPosed;                           // false for a group without vertices
    std::vector<int> vertexJoint;                           // joint (index in the skin) per vertex
    float unitScale = 1.0f;
    std::size_t triangles = 0;
    std::size_t gltfVertices = 0;
};

class ModelExporter {
public:
    // problems receives every part of a model that could not be exported, naming the entry.
    ModelExporter(GltfDocument& document, TextureDecoder decoder, std::vector<std::string>& problems);

    ExportedModel addModel(const ModelExportInput& input);
    // A model hanging on `host` at the host's vertex: its mesh follows the joint that moves that
    // vertex. Returns the mesh node, or -1 when the model has no face.
    int addAttachedModel(const ModelExportInput& input, const ExportedModel& host, std::int32_t hostVertex);

    std::size_t materialCount() const { return document_.model.materials.size(); }

private:
    int meshFor(const ModelExportInput& input, const std::vector<int>* vertexJoint, bool jointsFitInByte,
                std::size_t& triangles, std::size_t& vertices);
    int materialFor(const ModelExportInput& input, std::int16_t texture, float transparency);
    int textureFor(const std::string& path); // -1 when the picture is missing

    GltfDocument& document_;
    TextureDecoder decoder_;
    std::vector<std::string>& problems_;
    int sampler_ = -1;
    std::map<std::string, int> textures_;  // texture key -> glTF texture (-1 = missing)
    std::map<std::string, int> materials_; // texture key + transparency -> material
    std::map<int, bool> keyed_;            // glTF texture -> holds transparent texels
};

} // namespace dodari
