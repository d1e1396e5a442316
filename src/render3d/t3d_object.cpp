/*
 * Loads a model from bytes into mesh and prepares it in world units, then keeps workingVertices as
 * the drawn pose that rotation and translation change, while mesh.vertices holds the base pose
 * that ResetPose copies back. Prepare must follow LoadFromStream, since the working copy and
 * centre come from it. Bounds are measured on the working pose, and selection switches between
 * batch and per-face drawing. Lookups of selections, named points and skins compare names through
 * UpperAscii.
 */
#include "render3d/t3d_object.h"

#include <algorithm>

#include "render3d/ftl_reader.h"
#include "render3d/object_owner.h"
#include "render3d/scalar_math.h"
#include "render3d/text_util.h"

namespace dodari {

// Until SetRotation is given nonzero angles the matrix is identity, so rotating leaves vertices
// where they are.
T3DObject::T3DObject() { MatrixIdentity(rotationMatrix); }

T3DObject::~T3DObject()
{
    // Clear(true) also drops the batches and runs DetachAll before the host link is dropped.
    Clear(true);
    // A host must not keep pointing at an object that is gone.
    if (attached && hostObject_ && hostObject_ != this)
        hostObject_->forgetAttachment(this);
}

void T3DObject::forgetAttachment(const T3DObject* object)
{
    // Removes every attachment entry that points at object; the entries are owned through
    // unique_ptr and destroyed here.
    std::erase_if(attachments, [object](const std::unique_ptr<TObjetAttache>& a) {
        return a->attachedObject == object;
    });
}

void T3DObject::LoadFromStream(std::span<const std::uint8_t> bytes, const std::string& path)
{
    // Clear does not touch filePath, so it survives the reset that follows.
    filePath = path;
    Clear(true);
    FtlReadResult result = ReadFtl(bytes, path);
    mesh = std::move(result.model);
    loadProblems_ = std::move(result.problems);
    // The object counts as loaded even when ReadFtl reported problems; those are kept in
    // loadProblems_.
    loaded = true;
}

void T3DObject::Prepare()
{
    // Each call multiplies again by WorldScale: a file position of 256 becomes 2 after one call
    // and 0.015625 after two.
    for (TFtlVertex& v : mesh.vertices) {
        v.position.x *= WorldScale;
        v.position.y *= WorldScale;
        v.position.z *= WorldScale;
    }
    if (!mesh.vertices.empty()) {
        TVector3 lo = mesh.vertices.front().position;
        TVector3 hi = lo;
        for (std::size_t i = 1; i < mesh.vertices.size(); ++i) {
            const TVector3& p = mesh.vertices[i].position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        // centre is the middle of the box around the scaled base pose; x ranging from -1 to 3
        // gives 1.
        centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    } else {
        centre = {};
    }
    // The working copy is taken only after scaling, so drawing sees world units.
    ResetPose();
}

void T3DObject::Clear(bool dropBatches)
{
    // Mesh and animation state are reset only for a loaded object; attachments and meshName are
    // cleared either way.
    if (loaded) {
        loaded = false;
        mesh = TFtlModel();
        workingVertices.clear();
        workingVertices.shrink_to_fit();
        currentAnimation.reset();
        currentAnimationName.clear();
        keyFrameCount = 0;
        lastFrameShown = -1;
        animating = false;
        loadProblems_.clear();
    }
    if (dropBatches)
        batches.clear();
    DetachAll();
    meshName.clear();
}

void T3DObject::ResetPose() { workingVertices = mesh.vertices; }

void T3DObject::SetRotation(const TVector3& anglesDegrees)
{
    rotationAngles = anglesDegrees;
    // With zero angles only rotated is cleared; rotationMatrix keeps whatever it held before.
    rotated = !VecIsZero(anglesDegrees);
    if (rotated)
        rotationMatrix = MatrixFromEuler(
            {DegToRad(anglesDegrees.x), DegToRad(anglesDegrees.y), DegToRad(anglesDegrees.z)});
}

void T3DObject::SetOffset(const TVector3& v)
{
    offset = v;
    translated = !VecIsZero(v);
}

void T3DObject::SetScale(float s)
{
    if (s == animationScale)
        return;
    animationScale = s;
    // Any value is stored, but scaled is true only for positive values other than 1, so 0 or -2
    // are kept yet count as unscaled.
    scaled = s != 1.0f && s > 0.0f;
}

void T3DObject::ApplyScaleAboutRoot()
{
    auto& verts = mesh.vertices;
    if (verts.empty())
        return;
    // Measured before and after scaling so the model can be moved back; the lambda rereads verts
    // each time.
    auto largestY = [&verts] {
        float top = verts.front().position.y;
        for (const TFtlVertex& v : verts)
            top = std::max(top, v.position.y);
        return top;
    };
    const float top = largestY();
    std::size_t root = 0;
    // The first group's origin vertex stays fixed when it is valid; otherwise vertex 0 does.
    if (!mesh.groups.empty() && mesh.ValidVertex(mesh.groups.front().origin))
        root = static_cast<std::size_t>(mesh.groups.front().origin);
    const TVector3 r = verts[root].position;
    const float s = animationScale;
    for (TFtlVertex& v : verts) {
        TVector3& p = v.position;
        // Each point moves along its line from the root: with root y 0 and s 2, a y of 3 becomes
        // 6.
        p = {r.x + (p.x - r.x) * s, r.y + (p.y - r.y) * s, r.z + (p.z - r.z) * s};
    }
    // Lowers the model by however much its highest y grew, so the top stays put: top 4 scaled by 2
    // about root 0 reaches 8, the shift is 4, and the top returns to 4 while the root drops to -4.
    const float shift = largestY() - top;
    if (shift != 0.0f)
        for (TFtlVertex& v : verts)
            v.position.y -= shift;
    // The working copy was taken before the scale; without this the model would only be drawn
    // scaled once something reposes it.
    ResetPose();
}

// Only the upper 3x3 of rotationMatrix is used, and it is applied whether or not rotated is set.
void T3DObject::rotateAbout(const TVector3& c)
{
    const TMatrix4& m = rotationMatrix;
    for (TFtlVertex& v : workingVertices) {
        const TVector3 d = VecSub(v.position, c);
        v.position = VecAdd(c, MatrixRotateVector(m, d));
    }
}

void T3DObject::ApplyRotation() { rotateAbout({0.0f, 0.0f, 0.0f}); }

void T3DObject::RotateAboutPivot() { rotateAbout(rotationPivot); }

// Adds offset on every call, so repeated calls pile up unless the pose is reset in between.
void T3DObject::ApplyTranslation()
{
    const TVector3 t = offset;
    for (TFtlVertex& v : workingVertices) {
        v.position.x += t.x;
        v.position.y += t.y;
        v.position.z += t.z;
    }
}

void T3DObject::ComputeBounds()
{
    // With no working vertices, lo and hi stay default-constructed and all eight corners equal
    // that value.
    TVector3 lo, hi;
    if (!workingVertices.empty()) {
        lo = hi = workingVertices.front().position;
        for (const TFtlVertex& v : workingVertices) {
            const TVector3& p = v.position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    boundsMin = lo;
    boundsMax = hi;
    // Corners 0-3 are the low-z face and 4-7 the high-z face in matching order, which
    // RenderBoundingBox's loop and its 3-7, 2-6 and 1-5 pairs depend on.
    boundsCorners = {TVector3{lo.x, lo.y, lo.z}, TVector3{hi.x, lo.y, lo.z}, TVector3{hi.x, hi.y, lo.z},
                     TVector3{lo.x, hi.y, lo.z}, TVector3{lo.x, lo.y, hi.z}, TVector3{hi.x, lo.y, hi.z},
                     TVector3{hi.x, hi.y, hi.z}, TVector3{lo.x, hi.y, hi.z}};
}

void T3DObject::SetSelected(bool b)
{
    if (b == selected)
        return;
    selected = b;
    // Selecting computes the box and leaves batch mode for per-face drawing; deselecting in face
    // mode calls BuildBatches unless an animation is running.
    if (b) {
        ComputeBounds();
        if (renderMode == RenderBatches)
            renderMode = RenderFaces;
    } else if (renderMode == RenderFaces && !animating) {
        BuildBatches();
    }
}

TFtlSelection T3DObject::FindSelection(const std::string& name) const
{
    if (mesh.selections.empty())
        return {};
    const std::string key = UpperAscii(name);
    // Starting at the first selection means an unknown name returns the first one, not an empty
    // selection; the loop never stops early, so with duplicate names the last match wins.
    const TFtlSelection* found = &mesh.selections.front();
    for (const TFtlSelection& s : mesh.selections)
        if (UpperAscii(s.Name()) == key)
            found = &s;
    return *found;
}

TFtlNamedPoint T3DObject::FindNamedPoint(const std::string& name) const
{
    if (mesh.namedPoints.empty())
        return {};
    const std::string key = UpperAscii(name);
    // Same rules as FindSelection: the first point when nothing matches, and the last match when
    // names repeat.
    const TFtlNamedPoint* found = &mesh.namedPoints.front();
    for (const TFtlNamedPoint& p : mesh.namedPoints)
        if (UpperAscii(p.Name()) == key)
            found = &p;
    return *found;
}

int T3DObject::IndexOfNamedPoint(const std::string& name) const
{
    // Unlike the finds, this returns the first match and -1 when there is none.
    const std::string key = UpperAscii(name);
    for (std::size_t i = 0; i < mesh.namedPoints.size(); ++i)
        if (UpperAscii(mesh.namedPoints[i].Name()) == key)
            return static_cast<int>(i);
    return -1;
}

namespace {

// "GRAPH\obj3d\textures\Wall.BMP" -> "WALL".
std::string BareFileKey(const std::string& path)
{
    std::string name = path;
    if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    // The dot is searched only after the folders are cut off, so a dot in a folder name is never
    // taken for the extension.
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return UpperAscii(name);
}

} // namespace

void T3DObject::ReplaceSkin(const std::string& oldName, const std::string& newName)
{
    const std::string key = UpperAscii(oldName);
    // Every texture with a matching bare name is renamed, and the new path always gets the fixed
    // textures folder and a .bmp extension.
    for (TFtlTextureName& t : mesh.textures)
        if (BareFileKey(t.Text()) == key)
            t.SetText("GRAPH\\obj3d\\textures\\" + newName + ".bmp");
}

void T3DObject::SetAnimationFile(const std::string& name, const std::string& file)
{
    // An empty file removes the animation's entry instead of storing it.
    animationTable.SetValue(name, file);
}

} // namespace dodari
