/*
 * Builds a glTF model in memory around the single buffer 0 and single scene 0 made by the
 * constructor. Each data call appends bytes to that buffer as a new buffer view and returns the
 * index of the view, accessor, node or material it created. Callers join these pieces together by
 * index. glbBytes serialises the finished model as binary glTF, and ToGltfValue turns JSON into
 * tinygltf values for extras.
 */
#include "export/gltf_document.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace dodari {

GltfDocument::GltfDocument()
{
    model.asset.version = "2.0";
    model.asset.generator = "DodAri Viewer";
    // addBufferView and addRootNode index buffer 0 and scene 0 without checking, so both must
    // exist from construction.
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

int GltfDocument::addBufferView(std::span<const std::uint8_t> bytes, int target, int byteStride)
{
    std::vector<unsigned char>& data = model.buffers[0].data;
    // Pads with zeros to a multiple of 4, so each view starts aligned for 4-byte floats and
    // integers. For example, 10 bytes of data get 2 zero bytes, and the view starts at 12.
    while (data.size() % 4 != 0)
        data.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = bytes.size();
    view.target = target;
    // A stride of 0 means tightly packed elements.
    view.byteStride = static_cast<std::size_t>(byteStride);
    data.insert(data.end(), bytes.begin(), bytes.end());
    model.bufferViews.push_back(std::move(view));
    return static_cast<int>(model.bufferViews.size() - 1);
}

namespace {

// Components per element for each accessor type. Any other type throws as a programming error.
int componentsOf(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        throw std::logic_error("glTF export: unsupported accessor type");
    }
}

template <typename T>
std::span<const std::uint8_t> asBytes(std::span<const T> values)
{
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

} // namespace

int GltfDocument::addFloatAccessor(std::span<const float> values, int type, bool withBounds, int target)
{
    const int n = componentsOf(type);
    tinygltf::Accessor a;
    a.bufferView = addBufferView(asBytes(values), target);
    a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    a.type = type;
    // Whole elements only: 9 floats of type VEC3 give a count of 3, and any trailing floats are
    // left out of the count.
    a.count = values.size() / static_cast<std::size_t>(n);
    // Value i belongs to component i % n. For example, VEC3 values 1,5,2, 3,0,4 give min (1,0,2)
    // and max (3,5,4). An empty span gets no bounds.
    if (withBounds && a.count > 0) {
        a.minValues.assign(n, std::numeric_limits<double>::infinity());
        a.maxValues.assign(n, -std::numeric_limits<double>::infinity());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t c = i % static_cast<std::size_t>(n);
            a.minValues[c] = std::min<double>(a.minValues[c], values[i]);
            a.maxValues[c] = std::max<double>(a.maxValues[c], values[i]);
        }
    }
    model.accessors.push_back(std::move(a));
    return static_cast<int>(model.accessors.size() - 1);
}

int GltfDocument::addIndexAccessor(std::span<const std::uint32_t> indices)
{
    // An empty index list gives a largest index of 0, so it takes the 16-bit branch.
    const std::uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    tinygltf::Accessor a;
    a.type = TINYGLTF_TYPE_SCALAR;
    a.count = indices.size();
    // 65535 itself forces 32-bit indices, because glTF does not allow the component type's maximum
    // value as an index.
    if (largest < 65535) {
        // The narrowed copy is appended to the buffer before this local vector goes out of scope.
        std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
        a.bufferView = addBufferView(asBytes(std::span<const std::uint16_t>(shorts)),
                                     TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
        a.bufferView = addBufferView(asBytes(indices), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    model.accessors.push_back(std::move(a));
    return static_cast<int>(model.accessors.size() - 1);
}

int GltfDocument::addJointAccessor(std::span<const std::uint16_t> joints, bool fitsInByte)
{
    tinygltf::Accessor a;
    a.type = TINYGLTF_TYPE_VEC4;
    // Four joints per vertex, so 8 values describe 2 vertices.
    a.count = joints.size() / 4;
    if (fitsInByte) {
        // The caller must know every index is at most 255, since the conversion to uint8_t keeps
        // only the low 8 bits.
        std::vector<std::uint8_t> bytes(joints.begin(), joints.end());
        a.bufferView = addBufferView(bytes, TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    } else {
        a.bufferView = addBufferView(asBytes(joints), TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    }
    model.accessors.push_back(std::move(a));
    return static_cast<int>(model.accessors.size() - 1);
}

int GltfDocument::addNode(tinygltf::Node node)
{
    model.nodes.push_back(std::move(node));
    return static_cast<int>(model.nodes.size() - 1);
}

void GltfDocument::addRootNode(int node)
{
    model.scenes[0].nodes.push_back(node);
}

int GltfDocument::addUnlitMaterial(tinygltf::Material material)
{
    // The extension's object is empty. The extension name is added to extensionsUsed only once,
    // however many materials use it.
    material.extensions.emplace("KHR_materials_unlit", tinygltf::Value(tinygltf::Value::Object{}));
    if (std::find(model.extensionsUsed.begin(), model.extensionsUsed.end(), "KHR_materials_unlit") ==
        model.extensionsUsed.end())
        model.extensionsUsed.push_back("KHR_materials_unlit");
    model.materials.push_back(std::move(material));
    return static_cast<int>(model.materials.size() - 1);
}

std::string GltfDocument::glbBytes() const
{
    std::ostringstream out(std::ios::binary);
    tinygltf::TinyGLTF writer;
    // A buffer must not be empty: a document without data (a model without faces) has none.
    const tinygltf::Model* doc = &model;
    tinygltf::Model withoutBuffer;
    // The whole model is copied only when its single buffer holds no bytes. Otherwise it is
    // written as it is.
    if (model.buffers.size() == 1 && model.buffers[0].data.empty()) {
        withoutBuffer = model;
        withoutBuffer.buffers.clear();
        doc = &withoutBuffer;
    }
    // The arguments ask for compact output (no pretty printing) in binary GLB form.
    if (!writer.WriteGltfSceneToStream(doc, out, false, true))
        throw std::runtime_error("glTF export: the document could not be serialised");
    return std::move(out).str();
}

tinygltf::Value ToGltfValue(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return tinygltf::Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: {
        // Integers within int range become int. Larger ones become double, which holds integers
        // exactly up to 2^53.
        const auto v = json.get<std::int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return tinygltf::Value(static_cast<int>(v));
        return tinygltf::Value(static_cast<double>(v));
    }
    case nlohmann::json::value_t::number_float:
        return tinygltf::Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return tinygltf::Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        tinygltf::Value::Array items;
        items.reserve(json.size());
        for (const auto& item : json)
            items.push_back(ToGltfValue(item));
        return tinygltf::Value(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        tinygltf::Value::Object members;
        for (const auto& [key, value] : json.items())
            members.emplace(key, ToGltfValue(value));
        return tinygltf::Value(std::move(members));
    }
    // Null and any other JSON type become an empty Value.
    default:
        return tinygltf::Value();
    }
}

} // namespace dodari
