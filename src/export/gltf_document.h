#pragma once
// A glTF 2.0 document under construction: one tinygltf model with a single binary buffer (the
// GLB's BIN chunk) that every accessor and embedded image lives in.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "export/tinygltf_include.h"

namespace dodari {

class GltfDocument {
public:
    GltfDocument(); // asset header, one buffer, one scene

    // Appends bytes to the buffer (4-byte aligned) as a buffer view; target 0 = none.
    int addBufferView(std::span<const std::uint8_t> bytes, int target = 0, int byteStride = 0);
    // FLOAT accessor over `values` (components per element given by `type`); min and max are
    // written when asked (required for positions and animation inputs).
    int addFloatAccessor(std::span<const float> values, int type, bool withBounds, int target = 0);
    // Triangle indices: unsigned short when every index fits, else unsigned int.
    int addIndexAccessor(std::span<const std::uint32_t> indices);
    // Joint indices of skinned vertices, four per vertex: unsigned byte or unsigned short.
    int addJointAccessor(std::span<const std::uint16_t> joints, bool fitsInByte);
    int addNode(tinygltf::Node node);
    void addRootNode(int node);
    // A material drawn without lighting (the game's textures carry their light): marked
    // KHR_materials_unlit, the extension listed once. Returns its index.
    int addUnlitMaterial(tinygltf::Material material);

    // The whole document as a .glb file image (a string: the serialiser's own, not copied again).
    std::string glbBytes() const;

    tinygltf::Model model;
};

// extras and other free-form values.
tinygltf::Value ToGltfValue(const nlohmann::json& json);

} // namespace dodari
