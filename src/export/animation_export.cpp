/*
 * Turns a parsed key-frame file into a glTF animation on a model that has already been exported.
 * AddAnimation keeps only keys with non-negative, strictly increasing frames and builds one time
 * accessor that every channel shares. For each posed group it then samples translation, rotation
 * and, when needed, scale, and finally a root translation channel. Sound events and source figures
 * go into the animation's extras. Problems are added to `problems` as messages; the function
 * returns false, adding nothing, when the model has no root joint or no key survives.
 */
#include "export/animation_export.h"

#include <cmath>

#include "export/axis_mapping.h"
#include "platform/cp1252.h"

namespace dodari {

// Takes the header bytes up to the first zero byte, or all of them if none is zero, and converts
// them from CP1252 to UTF-8; a key without sound gives an empty string.
std::string KeyFrameSoundName(const TTeaKeyRecord& key)
{
    if (!key.HasSound())
        return {};
    std::string name;
    for (std::uint8_t c : key.soundHeader) {
        if (c == 0)
            break;
        name.push_back(static_cast<char>(c));
    }
    return utf8FromCp1252(name);
}

namespace {

// Replaces NaN or infinite components with 0, so no accessor ever holds a non-finite value.
float finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// The channel's sampler index is the sampler's position right after push_back, so every sampler
// must be paired with its channel in this order.
void addChannel(GltfDocument& document, tinygltf::Animation& animation, int input, int node, const char* path,
                const std::vector<float>& values, int type)
{
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.output = document.addFloatAccessor(values, type, false);
    sampler.interpolation = "LINEAR";
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(animation.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    animation.channels.push_back(channel);
}

} // namespace

bool AddAnimation(GltfDocument& document, const ExportedModel& model, const TTeaFile& tea, const std::string& name,
                  const std::string& source, float animationScale, std::vector<std::string>& problems)
{
    const std::string entry = utf8FromCp1252(source);
    if (model.rootJoint < 0) {
        problems.push_back(entry + ": the model has no groups to animate; animation left out");
        return false;
    }
    // glTF needs strictly increasing, non-negative times: keys out of order are left out.
    std::vector<const TTeaKeyRecord*> keys;
    std::size_t dropped = 0;
    for (const TTeaKeyRecord& k : tea.keys) {
        // Each key is compared with the last key kept, not the last key read: frames 0, 5, 5, 3, 8
        // keep 0, 5, 8 and drop two.
        if (k.header.frame < 0 || (!keys.empty() && k.header.frame <= keys.back()->header.frame)) {
            ++dropped;
            continue;
        }
        keys.push_back(&k);
    }
    if (dropped)
        problems.push_back(entry + ": " + std::to_string(dropped) +
                           " key frame(s) at a negative frame or not after the previous key left out");
    if (keys.empty()) {
        problems.push_back(entry + ": no key frame; animation left out");
        return false;
    }

    tinygltf::Animation animation;
    animation.name = utf8FromCp1252(name);
    std::vector<float> times;
    for (const auto* k : keys)
        times.push_back(static_cast<float>(k->header.frame * SecondsPerFrame));
    const int input = document.addFloatAccessor(times, TINYGLTF_TYPE_SCALAR, true);
    const float s = animationScale;

    // Only groups present both in the model and in the file header are animated.
    const std::size_t groups = std::min<std::size_t>(model.groupJoints.size(), static_cast<std::size_t>(tea.header.groupCount));
    for (std::size_t g = 0; g < groups; ++g) {
        if (!model.groupPosed[g])
            continue;
        std::vector<float> t, r, z;
        bool zooms = false;
        for (const auto* k : keys) {
            // A key holding fewer group transforms than g uses a default-constructed transform for
            // this group.
            const TTeaGroupTransform gt = g < k->groups.size() ? k->groups[g] : TTeaGroupTransform{};
            const auto d = gltf_axes::Point({finite(gt.translation.x), finite(gt.translation.y),
                                             finite(gt.translation.z)},
                                            s);
            const auto& rest = model.groupRestTranslation[g];
            // Key offsets are relative to the rest pose, so the stored translation is rest plus
            // the scaled, axis-mapped offset.
            t.insert(t.end(), {rest[0] + d[0], rest[1] + d[1], rest[2] + d[2]});
            TQuaternion q{finite(gt.rotation.w), finite(gt.rotation.x), finite(gt.rotation.y), finite(gt.rotation.z)};
            // The norm is taken in double; a near-zero quaternion becomes the identity rotation
            // rather than being divided by almost nothing.
            const double len = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
            if (len > 1e-12)
                q = {float(q.w / len), float(q.x / len), float(q.y / len), float(q.z / len)};
            else
                q = {1, 0, 0, 0};
            for (float c : gltf_axes::Rotation(q))
                r.push_back(c);
            const TVector3 zoom{finite(gt.zoom.x), finite(gt.zoom.y), finite(gt.zoom.z)};
            // Zoom is an offset from 1 (zoom 0.5 gives scale 1.5), and the scale channel is
            // written only if some key has a nonzero zoom.
            zooms = zooms || zoom.x != 0 || zoom.y != 0 || zoom.z != 0;
            z.insert(z.end(), {1 + zoom.x, 1 + zoom.y, 1 + zoom.z});
        }
        const int node = model.groupJoints[g];
        addChannel(document, animation, input, node, "translation", t, TINYGLTF_TYPE_VEC3);
        addChannel(document, animation, input, node, "rotation", r, TINYGLTF_TYPE_VEC4);
        if (zooms)
            addChannel(document, animation, input, node, "scale", z, TINYGLTF_TYPE_VEC3);
    }

    std::vector<float> rootTranslation;
    bool moves = false;
    for (const auto* k : keys) {
        // Keys without the translation flag contribute a zero offset for the root.
        const TVector3 tr = k->header.HasTranslation() ? k->translation : TVector3{};
        const auto d = gltf_axes::Point({finite(tr.x), finite(tr.y), finite(tr.z)}, s);
        moves = moves || d[0] != 0 || d[1] != 0 || d[2] != 0;
        rootTranslation.insert(rootTranslation.end(), d.begin(), d.end());
    }
    // Every animation drives the root, so that one that only moves the model is never empty.
    if (moves || animation.channels.empty())
        addChannel(document, animation, input, model.rootJoint, "translation", rootTranslation, TINYGLTF_TYPE_VEC3);

    // Each key with a sound adds its frame, its time in seconds and the converted sound name.
    nlohmann::json sounds = nlohmann::json::array();
    for (const auto* k : keys)
        if (k->HasSound())
            sounds.push_back({{"frame", k->header.frame},
                              {"time", k->header.frame * SecondsPerFrame},
                              {"sound", KeyFrameSoundName(*k)}});
    // key_frames counts every key in the file, including those dropped above.
    animation.extras = ToGltfValue({{"source", entry},
                                    {"frame_count", tea.header.frameCount},
                                    {"seconds_per_frame", SecondsPerFrame},
                                    {"groups", tea.header.groupCount},
                                    {"key_frames", tea.keys.size()},
                                    {"sounds", std::move(sounds)}});
    document.model.animations.push_back(std::move(animation));
    return true;
}

} // namespace dodari
