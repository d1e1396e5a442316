// Arbitrary bytes as FTL models: the reader, the writer's round trip, loading and placing, the
// bounding box, render batches, body-part replacement both ways and one model hung on the other
// while the other plays an animation.
//
// Input: [model A][model B][kKnobBytes of knobs]. The first knob says whether there is one model
// (B is A) or two, the second where A ends; the rest choose placements, parts, named points and
// the host's animation. Seeds are model files followed by kKnobBytes bytes of 1 (one model).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "render3d/apply_tweak.h"
#include "render3d/ftl_reader.h"
#include "render3d/ftl_writer.h"
#include "render3d/object_owner.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_writer.h"

namespace {

using namespace dodari;
using Bytes = std::vector<std::uint8_t>;

// At most this many bytes at the end of the input are knobs; an input shorter than this is all
// knobs and leaves both models empty.
constexpr std::size_t kKnobBytes = 48;

// Aborting turns a broken expectation into a crash the fuzzer records, with the message on stderr
// to say which check failed.
void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FTL fuzzer: %s\n", what);
        std::abort();
    }
}

bool finite(const TVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reading what the writer made of a read model gives the same records; an entry read without a
// problem, with its geometry right after the header and nothing after it, comes back byte for byte.
void roundTrip(std::span<const std::uint8_t> bytes, const FtlReadResult& first)
{
    const TFtlModel& m = first.model;
    // The writer refuses a geometry section inside the header and pads up to one far away (the
    // reader only reports one past the end); neither can come back as it was read.
    if (m.HasGeometry() && (m.geometryOffset < FtlFirstGeometryOffset ||
                            static_cast<std::size_t>(m.geometryOffset) > bytes.size()))
        return;
    const Bytes written = WriteFtl(m);
    const FtlReadResult again = ReadFtl(written, "again.ftl");
    // Even a model read with problems must be a fixed point of the writer: what it wrote, read and
    // written again, gives the same bytes.
    require(WriteFtl(again.model) == written, "a model written and read again changed");
    if (!first.problems.empty())
        return;
    require(again.problems.empty(), "a model read without a problem reads back with one");
    // Only an entry whose geometry starts right after the header and whose size matches the
    // written one is compared; trailing bytes make the sizes differ and skip this check.
    if (m.geometryOffset == FtlFirstGeometryOffset && written.size() == bytes.size())
        require(std::equal(written.begin(), written.end(), bytes.begin()),
                "a well-formed model is not written back byte for byte");
}

// Every working vertex must lie inside boundsMin and boundsMax. Any infinite or NaN coordinate
// skips the check, since a comparison with NaN is always false.
void checkBounds(const T3DObject& o)
{
    if (o.workingVertices.empty())
        return;
    for (const TFtlVertex& v : o.workingVertices)
        if (!finite(v.position))
            return; // min and max of NaN are not ordered
    for (const TFtlVertex& v : o.workingVertices) {
        const TVector3& p = v.position;
        require(p.x >= o.boundsMin.x && p.y >= o.boundsMin.y && p.z >= o.boundsMin.z &&
                    p.x <= o.boundsMax.x && p.y <= o.boundsMax.y && p.z <= o.boundsMax.z,
                "a working vertex lies outside the bounding box");
    }
}

// Each batch keeps at most 3000 vertices and indices, a count equal to its index count, whole
// triangles and 16-bit indices inside its own vertices; all batches together hold no more faces
// than the mesh.
void checkBatches(const T3DObject& o)
{
    std::size_t faces = 0;
    for (const TFaceArray& b : o.batches) {
        require(b.vertices.size() <= 3000 && b.indices.size() <= 3000, "a batch is larger than 3000");
        require(b.count == static_cast<std::int32_t>(b.indices.size()) && b.indices.size() % 3 == 0,
                "a batch's count is not its indices");
        for (std::uint16_t i : b.indices)
            require(i < b.vertices.size(), "a batch index points past its vertices");
        faces += b.indices.size() / 3;
    }
    require(faces <= o.mesh.faces.size(), "batches hold more faces than the model");
}

float knobFloat(FuzzedDataProvider& knobs)
{
    // Zero, unit, half, large angles, extremes, infinity and NaN reach degenerate scales and
    // transforms. Once the knobs run out, FuzzedDataProvider returns the range's minimum, so the
    // pick is 0.0f.
    static const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, 90.0f, -180.0f, 1e-30f, 1e30f,
                                   std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN()};
    return values[knobs.ConsumeIntegralInRange<std::size_t>(0, std::size(values) - 1)];
}

TVector3 knobVector(FuzzedDataProvider& knobs) { return {knobFloat(knobs), knobFloat(knobs), knobFloat(knobs)}; }

// Whatever the bytes, loading and preparing must leave one working vertex for each mesh vertex.
void load(T3DObject& o, std::span<const std::uint8_t> bytes, const std::string& path)
{
    o.LoadFromStream(bytes, path);
    o.Prepare();
    require(o.workingVertices.size() == o.mesh.vertices.size(), "the pose does not hold every vertex");
}

// Consumes ten knob floats: scale, then rotation, offset and pivot at three each. Bounds and
// batches are checked after the transforms, so they cover the moved pose.
void place(T3DObject& o, FuzzedDataProvider& knobs)
{
    o.SetScale(knobFloat(knobs));
    if (o.scaled)
        o.ApplyScaleAboutRoot();
    o.SetRotation(knobVector(knobs));
    o.SetOffset(knobVector(knobs));
    o.rotationPivot = knobVector(knobs);
    o.ResetPose();
    if (o.rotated)
        o.ApplyRotation();
    if (o.translated)
        o.ApplyTranslation();
    o.SetSelected(true);
    o.ComputeBounds();
    checkBounds(o);
    o.BuildBatches();
    checkBatches(o);
}

// A model without named points gets the name "NONE"; otherwise the knobs pick one of its own
// points.
std::string namedPoint(const T3DObject& o, FuzzedDataProvider& knobs)
{
    if (o.mesh.namedPoints.empty())
        return "NONE";
    return o.mesh.namedPoints[knobs.ConsumeIntegralInRange<std::size_t>(0, o.mesh.namedPoints.size() - 1)].Name();
}

// Three fixed names, the model's last selection (or "ARM" when it has none) and one string that is
// none of them.
std::string part(const T3DObject& o, FuzzedDataProvider& knobs)
{
    switch (knobs.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        return "HEAD";
    case 1:
        return "CHEST";
    case 2:
        return "LEGGINGS";
    case 3:
        return o.mesh.selections.empty() ? "ARM" : o.mesh.selections.back().Name();
    default:
        return "NO SUCH PART";
    }
}

// An animation for the host's groups: keys at frames the knobs choose, each group turned, moved
// and scaled by knob values.
Bytes animationFor(const T3DObject& host, FuzzedDataProvider& knobs)
{
    TTeaFile file;
    // The knobs may add one group beyond the host's, capped at 64, so the animation can name a
    // group the host lacks.
    const std::size_t groups = std::min<std::size_t>(host.mesh.groups.size() + knobs.ConsumeIntegralInRange<std::size_t>(0, 1), 64);
    file.header.groupCount = static_cast<std::int32_t>(groups);
    // The frame count may be -1, and key frames below may be -2, to reach negative frame handling.
    file.header.frameCount = knobs.ConsumeIntegralInRange<std::int32_t>(-1, 40);
    const std::size_t keys = knobs.ConsumeIntegralInRange<std::size_t>(0, 3);
    for (std::size_t k = 0; k < keys; ++k) {
        TTeaKeyRecord key;
        key.header.frame = knobs.ConsumeIntegralInRange<std::int32_t>(-2, 40);
        key.header.translationFlag = knobs.ConsumeBool();
        key.translation = {knobFloat(knobs), 0.0f, 0.0f};
        key.groups.resize(groups);
        for (TTeaGroupTransform& g : key.groups) {
            g.rotation = {knobFloat(knobs), knobFloat(knobs), 0.0f, knobFloat(knobs)};
            g.translation = {knobFloat(knobs), 0.0f, 0.0f};
            g.zoom = {knobFloat(knobs), 0.0f, 0.0f};
        }
        file.keys.push_back(std::move(key));
    }
    // The header's key count is set to the keys actually built, so it agrees with the records.
    file.header.keyFrameCount = static_cast<std::int32_t>(file.keys.size());
    return WriteTea(file);
}

// Fixed position and angles; the caller points object at the model this owner stands for.
struct Owner : IObjectOwner {
    TVector3 OwnerPosition() const override { return {1.0f, 2.0f, 3.0f}; }
    TVector3 OwnerAngles() const override { return {0.0f, 90.0f, 0.0f}; }
    T3DObject* OwnerObject() override { return object; }
    T3DObject* object = nullptr;
};

void hangOnAnimatedHost(std::span<const std::uint8_t> hostBytes, std::span<const std::uint8_t> objectBytes,
                        FuzzedDataProvider& knobs)
{
    T3DObject host, object;
    Owner hostOwner, objectOwner;
    hostOwner.object = &host;
    objectOwner.object = &object;
    load(host, hostBytes, "host.ftl");
    load(object, objectBytes, "object.ftl");
    // Sounds are switched off before the animation is loaded.
    host.loadSounds = false;
    host.LoadAnimationFromBytes(animationFor(host, knobs), "anim", "anim.tea");
    host.SetRotation(knobVector(knobs));
    host.SetOffset(knobVector(knobs));
    host.SetSelected(knobs.ConsumeBool());
    host.renderMode = knobs.ConsumeBool() ? RenderBatches : RenderFaces;
    // Attach reports whether the hang succeeded; only then must both sides record it, with exactly
    // one attachment on the host.
    const bool hung = host.Attach(&hostOwner, namedPoint(host, knobs), object, &objectOwner, namedPoint(object, knobs));
    require(!hung || (object.attached && host.attachments.size() == 1), "an attachment is not recorded");
    host.SetAnimating(true);
    // Frames cover start, small values, negatives, the int32 limits and one knob value.
    for (std::int32_t frame : {0, 1, 7, -1, 39, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min(), knobs.ConsumeIntegral<std::int32_t>()})
        host.Animate(frame);
    // A requested step is then taken with frame 0.
    host.stepRequested = true;
    host.Animate(0);
    require(object.workingVertices.size() == object.mesh.vertices.size(), "animation changed the vertex count");
    host.SetAnimating(false);
    // DetachAll must clear the host's list and the object's attached flag together.
    host.DetachAll();
    require(host.attachments.empty() && !object.attached, "DetachAll left an attachment");
}

void replacePart(std::span<const std::uint8_t> hostBytes, const Bytes& donorBytes, FuzzedDataProvider& knobs)
{
    T3DObject host;
    // The donor's path lies in a TWEAKS folder under the host's own folder.
    load(host, hostBytes, "GAME\\GRAPH\\obj3d\\interactive\\NPC\\host\\host.ftl");
    const std::string name = part(host, knobs);
    ApplyTweakBytes(host, name, donorBytes, "GAME\\GRAPH\\obj3d\\interactive\\NPC\\host\\TWEAKS\\donor.ftl");
    require(host.workingVertices.size() == host.mesh.vertices.size(), "a replaced part left the pose short");
    // Half of the inputs apply the same part twice, replacing an already replaced part.
    if (knobs.ConsumeBool())
        ApplyTweakBytes(host, name, donorBytes, "GAME\\GRAPH\\obj3d\\interactive\\NPC\\host\\TWEAKS\\donor.ftl");
    host.ComputeBounds();
    checkBounds(host);
    host.BuildBatches();
    checkBatches(host);
}

} // namespace

// Each model is read and round-tripped, then loaded and placed, used as host and donor of a part
// replacement, and hung on the other as it animates.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The knobs come from the tail, so the model bytes stay at the front where seed files put
    // them.
    const std::size_t knobSize = std::min(size, kKnobBytes);
    FuzzedDataProvider knobs(data + size - knobSize, knobSize);
    const std::span<const std::uint8_t> all(data, size - knobSize);
    const bool oneModel = knobs.ConsumeBool();
    // The split may fall anywhere from 0 to the end; for example, 100 model bytes split at 30 give
    // A the first 30 and B the last 70.
    const std::size_t split = knobs.ConsumeIntegralInRange<std::size_t>(0, all.size());
    const std::span<const std::uint8_t> a = oneModel ? all : all.first(split);
    const std::span<const std::uint8_t> b = oneModel ? all : all.subspan(split);

    // With one model, A and B are the same bytes and reading stops after the first pass.
    for (const std::span<const std::uint8_t> model : {a, b}) {
        const FtlReadResult read = ReadFtl(model, "fuzz.ftl");
        for (const std::string& p : read.problems)
            require(p.rfind("fuzz.ftl: ", 0) == 0, "a problem does not name the entry");
        roundTrip(model, read);
        if (oneModel)
            break;
    }

    T3DObject placed;
    load(placed, a, "a.ftl");
    place(placed, knobs);
    // Each model donates its bytes to the other; with one model, A replaces a part of itself with
    // its own bytes.
    replacePart(a, Bytes(b.begin(), b.end()), knobs);
    replacePart(b, Bytes(a.begin(), a.end()), knobs);
    hangOnAnimatedHost(a, b, knobs);
    return 0;
}
