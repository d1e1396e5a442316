// Loading and playing a T3DObject's TEA animation: key search, interpolation of the group poses,
// whole-model translation, placement, the objects hung on the object, and key-frame sounds.
#include <algorithm>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "render3d/file_name_text.h"
#include "render3d/quaternion.h"
#include "render3d/scalar_math.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_animation.h"
#include "render3d/tea_reader.h"

namespace dodari {

namespace {

bool ValidIndex(const TArrayVertex& vertices, std::int64_t i)
{
    // Compares as signed 64-bit, so -1 and other negative indices fail instead of wrapping to a
    // huge size_t.
    return i >= 0 && i < static_cast<std::int64_t>(vertices.size());
}

void AddToAll(TArrayVertex& vertices, const TVector3& t)
{
    for (TFtlVertex& v : vertices) {
        v.position.x += t.x;
        v.position.y += t.y;
        v.position.z += t.z;
    }
}

void RotateAll(TArrayVertex& vertices, const TMatrix4& m, const TVector3& o)
{
    for (TFtlVertex& v : vertices)
        v.position = VecAdd(o, MatrixRotateVector(m, VecSub(v.position, o)));
}

// Scales per axis about c: p (3,0,0), c (1,0,0), z (2,1,1) gives (5,0,0).
TVector3 ScaleAbout(const TVector3& p, const TVector3& c, const TVector3& z)
{
    return {c.x + (p.x - c.x) * z.x, c.y + (p.y - c.y) * z.y, c.z + (p.z - c.z) * z.z};
}

// w * a + (1 - w) * b, or a alone when w is 1.
TVector3 Blend(float w, const TVector3& a, const TVector3& b)
{
    // w is exactly 1 when both keys are the same frame, and a is then returned untouched by
    // rounding.
    if (w == 1.0f)
        return a;
    return VecAdd(VecScale(a, w), VecScale(b, 1.0f - w));
}

// The attached object's rest pose, moved so that its attached vertex meets the host's vertex.
void FollowHost(const T3DObject& hostObject, TObjetAttache& link)
{
    T3DObject* object = link.attachedObject;
    if (!object)
        return;
    // Starting from the rest pose keeps each frame's offset from adding to the one before; with an
    // invalid index the object stays at rest.
    object->ResetPose();
    if (!ValidIndex(hostObject.workingVertices, link.hostVertex) ||
        !ValidIndex(object->workingVertices, link.attachedVertex))
        return;
    // Host vertex at (5,2,0) and attached vertex at (1,0,0) give d (4,2,0), which moves the whole
    // attached object onto the joint.
    const TVector3 d = VecSub(hostObject.workingVertices[static_cast<std::size_t>(link.hostVertex)].position,
                              object->workingVertices[static_cast<std::size_t>(link.attachedVertex)].position);
    AddToAll(object->workingVertices, d);
}

// What the draw state of an attached object needs once its vertices moved.
void RefreshAttached(const T3DObject& hostObject, T3DObject& object)
{
    // Batches hold copies of working positions, so they are rebuilt after a move; bounds are only
    // needed when a box is drawn.
    if (object.renderMode == RenderBatches)
        object.BuildBatches();
    if (object.selected || hostObject.selected)
        object.ComputeBounds();
}

std::int32_t PositiveModulo(std::int64_t value, std::int32_t modulus)
{
    // C++ % keeps the dividend's sign: -1 % 10 is -1, corrected to 9. The modulus must be
    // positive, which callers ensure by checking frameCount first.
    const std::int64_t r = value % modulus;
    return static_cast<std::int32_t>(r < 0 ? r + modulus : r);
}

} // namespace

void T3DObject::LoadAnimationFromBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                       const std::string& path, std::vector<std::string>* problems)
{
    currentAnimation.reset();
    keyFrameCount = 0;
    // -1 matches no frame, so the next Animate draws whatever frame it is given, even 0.
    lastFrameShown = -1;
    TeaReadResult read = ReadTea(bytes, path, loadSounds);
    if (problems)
        problems->insert(problems->end(), read.problems.begin(), read.problems.end());
    // The animation then passes into the unique pointer with DestroyTeaAnimation as its deleter,
    // and keyFrameCount mirrors its key count.
    std::unique_ptr<TTEA_Animation> animation = TTEA_Animation::FromFile(std::move(read.file), loadSounds);
    keyFrameCount = static_cast<std::int32_t>(animation->keyFrames.size());
    currentAnimation = TAnimationPtr(animation.release(), TAnimationDeleter{&DestroyTeaAnimation});
    currentAnimationName = name;
}

bool T3DObject::LoadAnimation(const std::string& file, Catalogue& catalogue, std::vector<std::string>* problems)
{
    // The old animation is freed before the search, so a false return still leaves the object
    // without one.
    currentAnimation.reset();
    keyFrameCount = 0;
    lastFrameShown = -1;
    const std::string tea = ChangeFileExt(file, ".tea");
    std::string path = "GRAPH\\obj3d\\anims\\FIX_Inter\\" + tea;
    TreeNode* node = catalogue.FindNodeByPath(path);
    if (!node) {
        path = "GRAPH\\obj3d\\anims\\NPC\\" + tea;
        node = catalogue.FindNodeByPath(path);
    }
    if (!node)
        return false;
    const std::vector<std::uint8_t> bytes = ReadEntryData(catalogue, node);
    // The current name is the file as given, while the path passed on is the catalogue's path of
    // the entry found.
    LoadAnimationFromBytes(bytes, file, Catalogue::GetNodePath(node), problems);
    return true;
}

void T3DObject::SetAnimating(bool on)
{
    if (on == animating)
        return;
    animating = on;
    // Switching on changes no vertices; the next Animate does.
    if (on)
        return;
    // Rotating about (0,0,0) before the offset is added turns the model about its own origin and
    // then places it.
    ResetPose();
    if (rotated)
        ApplyRotation();
    if (translated)
        ApplyTranslation();
    if (selected)
        ComputeBounds();
    // Objects hung on this one would otherwise stay where the last animated frame left them.
    for (auto& link : attachments) {
        T3DObject* object = link->attachedObject;
        if (!object)
            continue;
        object->ResetPose();
        // Copying the host's matrix turns the attached object as the host turns, before it is
        // snapped onto the host's vertex.
        if (rotated) {
            object->rotationMatrix = rotationMatrix;
            object->ApplyRotation();
        }
        if (ValidIndex(workingVertices, link->hostVertex) &&
            ValidIndex(object->workingVertices, link->attachedVertex))
            AddToAll(object->workingVertices,
                     VecSub(workingVertices[static_cast<std::size_t>(link->hostVertex)].position,
                            object->workingVertices[static_cast<std::size_t>(link->attachedVertex)].position));
        RefreshAttached(*this, *object);
    }
}

void T3DObject::Animate(std::int32_t frame)
{
    if (!animating || !currentAnimation)
        return;
    // While paused the last pose stays unless a single step was asked for.
    if (paused && !stepRequested)
        return;
    TTEA_Animation& animation = *currentAnimation;
    const std::int32_t frameCount = animation.header.frameCount;
    // Without frames (or key frames) there is nothing to interpolate: the placed rest pose is shown,
    // as frame 0.
    const bool restPose = frameCount <= 0 || animation.keyFrames.empty();
    std::int32_t f;
    if (restPose) {
        stepRequested = false;
        // The rest pose is built only once; later calls find frame 0 already shown and return.
        if (lastFrameShown == 0)
            return;
        f = 0;
    } else if (stepRequested) {
        // A step moves on one frame from the last shown and wraps; from -1 it gives frame 0. The
        // int64 sum cannot overflow.
        f = PositiveModulo(static_cast<std::int64_t>(lastFrameShown) + 1, frameCount);
        stepRequested = false;
    } else {
        f = PositiveModulo(frame, frameCount);
        if (f == lastFrameShown)
            return;
    }
    lastFrameShown = f;
    // Every frame starts again from the rest pose, and attached objects are first put on their
    // host's rest position.
    ResetPose();
    for (auto& link : attachments)
        FollowHost(*this, *link);

    TVector3 wholeT;
    if (!restPose) {
        // Key search: prev is the key on f or the last one before it, next the first key on or
        // after f (the last key when f is past them all).
        const auto keyCount = animation.keyFrames.size();
        // Keys at 0, 10, 20: f 15 gives prev 1, next 2; f 10 gives both 1; f 25 gives both 2. With
        // keys at 5 and 10, f 2 gives both 0.
        std::size_t prev = 0;
        std::size_t next = keyCount - 1;
        for (std::size_t k = 0; k < keyCount; ++k) {
            const std::int32_t kf = animation.keyFrames[k]->header.frame;
            if (kf >= f) {
                if (kf == f)
                    prev = k;
                next = k;
                break;
            }
            prev = k;
        }
        TTeaKeyFrame& keyPrev = *animation.keyFrames[prev];
        const TTeaKeyFrame& keyNext = *animation.keyFrames[next];
        const std::int32_t framePrev = keyPrev.header.frame;
        const std::int32_t frameNext = keyNext.header.frame;
        // w is the weight of the earlier key: prev 10, next 20, f 15 gives 0.5, f 12 gives 0.8.
        // The difference is taken in 64 bits.
        const float w = frameNext == framePrev
                            ? 1.0f
                            : static_cast<float>(static_cast<double>(frameNext - static_cast<std::int64_t>(f)) /
                                                 static_cast<double>(static_cast<std::int64_t>(frameNext) - framePrev));

        // A sample of 0 means no sound. The first play takes a free channel and keeps it;
        // afterwards the sound restarts on that channel only when it has stopped, on every frame
        // posed while this key is prev.
        if (keyPrev.soundSample != 0) {
            if (keyPrev.soundChannel == -1)
                keyPrev.soundChannel = FSOUND_PlaySound(FSOUND_FREE, keyPrev.soundSample);
            else if (!FSOUND_IsPlaying(keyPrev.soundChannel))
                keyPrev.soundChannel = FSOUND_PlaySound(keyPrev.soundChannel, keyPrev.soundSample);
        }

        // The smallest of the three counts keeps mismatched key and mesh group counts within
        // range.
        const std::size_t groupCount =
            std::min({mesh.groups.size(), keyPrev.groups.size(), keyNext.groups.size()});
        TArrayVertex& wv = workingVertices;
        // Groups go from last to first, and each reads its origin's position as the groups already
        // done have left it.
        for (std::size_t g = groupCount; g-- > 0;) {
            const TFtlGroup& group = mesh.groups[g];
            if (group.indices.empty())
                continue;
            const TTeaGroupTransform& gp = keyPrev.groups[g];
            const TTeaGroupTransform& gn = keyNext.groups[g];
            const std::int32_t o = group.origin;
            const bool originValid = ValidIndex(wv, o);
            const auto groupIndex = static_cast<std::int32_t>(g);

            // Rotation about the group's origin.
            const TQuaternion q = w != 1.0f
                                      ? QuatSlerp(QuatNormalize(gp.rotation), QuatNormalize(gn.rotation), 1.0f - w)
                                      : QuatNormalize(gp.rotation);
            const TMatrix4 m = QuatToMatrix(q);
            // Without a valid origin the group turns about (0,0,0).
            TVector3 origin = originValid ? wv[static_cast<std::size_t>(o)].position : TVector3{};
            for (std::int32_t i : group.indices) {
                if (!ValidIndex(wv, i))
                    continue;
                TVector3& p = wv[static_cast<std::size_t>(i)].position;
                p = VecAdd(origin, MatrixRotateVector(m, VecSub(p, origin)));
            }
            // Objects hung on a vertex of this group turn with the same matrix about the same
            // origin.
            for (auto& link : attachments)
                if (link->attachedObject && link->hostGroups.Contains(groupIndex))
                    RotateAll(link->attachedObject->workingVertices, m, origin);

            // Translation; the origin moves once more than the group's vertices.
            TVector3 t = VecScale(Blend(w, VecScale(gp.translation, WorldScale), VecScale(gn.translation, WorldScale)),
                                  animationScale);
            if (!VecIsZero(t)) {
                for (std::int32_t i : group.indices)
                    if (ValidIndex(wv, i)) {
                        TVector3& p = wv[static_cast<std::size_t>(i)].position;
                        p = VecAdd(p, t);
                    }
                if (originValid) {
                    TVector3& p = wv[static_cast<std::size_t>(o)].position;
                    p = VecAdd(p, t);
                }
                for (auto& link : attachments)
                    if (link->attachedObject && link->hostGroups.Contains(groupIndex))
                        AddToAll(link->attachedObject->workingVertices, t);
            }

            // Zoom about the origin; attached objects about their own attached vertex.
            TVector3 z = Blend(w, gp.zoom, gn.zoom);
            if (!VecIsZero(z)) {
                z = VecAdd(z, {1.0f, 1.0f, 1.0f});
                // The origin is read again because the translation has just moved it.
                origin = originValid ? wv[static_cast<std::size_t>(o)].position : TVector3{};
                for (std::int32_t i : group.indices)
                    if (ValidIndex(wv, i)) {
                        TVector3& p = wv[static_cast<std::size_t>(i)].position;
                        p = ScaleAbout(p, origin, z);
                    }
                for (auto& link : attachments) {
                    T3DObject* object = link->attachedObject;
                    if (!object || !link->hostGroups.Contains(groupIndex) ||
                        !ValidIndex(object->workingVertices, link->attachedVertex))
                        continue;
                    // Scaling about its own attached vertex keeps the joint where it is.
                    const TVector3 c =
                        object->workingVertices[static_cast<std::size_t>(link->attachedVertex)].position;
                    for (TFtlVertex& v : object->workingVertices)
                        v.position = ScaleAbout(v.position, c, z);
                }
            }
        }
        // The whole model moves by its key translation, scaled the same way as the groups'.
        wholeT = VecScale(Blend(w, VecScale(keyPrev.translation, WorldScale), VecScale(keyNext.translation, WorldScale)),
                          animationScale);
    }
    // The placement offset goes into the same move, so the rest pose is shown at its placed
    // position.
    if (translated)
        wholeT = VecAdd(wholeT, offset);
    AddToAll(workingVertices, wholeT);
    // Rotating last turns the placed, animated model about rotationPivot.
    if (rotated)
        RotateAboutPivot();

    for (auto& link : attachments) {
        T3DObject* object = link->attachedObject;
        if (!object)
            continue;
        if (!VecIsZero(wholeT))
            AddToAll(object->workingVertices, wholeT);
        // Giving attached objects the host's matrix and pivot turns them about the host's pivot,
        // not their own.
        if (rotated) {
            object->rotationMatrix = rotationMatrix;
            object->rotationPivot = rotationPivot;
            object->RotateAboutPivot();
        }
        RefreshAttached(*this, *object);
    }
    if (selected)
        ComputeBounds();
}

} // namespace dodari
