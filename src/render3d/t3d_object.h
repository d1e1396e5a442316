#pragma once
// One FTL model in memory: the records as loaded (positions scaled to view units by Prepare), a
// working copy of the vertices that placement and animation move and drawing uses, its bounding
// box, its placement in a level, its animation state, the objects hung on it and its draw state.
//
// The state the renderer, the animator and the view controls work on is public; the operations
// keep the derived flags (rotated, translated, scaled) consistent with the values they set.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render3d/face_array.h"
#include "render3d/ftl_format.h"
#include "render3d/matrix4.h"
#include "render3d/name_value_list.h"
#include "render3d/objet_attache.h"
#include "render3d/vector3.h"

namespace dodari {

class TTEA_Animation;
class IObjectOwner;
class Catalogue;

// The animation is created and freed by the animation code; the object only owns it.
struct TAnimationDeleter {
    void (*destroy)(TTEA_Animation*) = nullptr;
    void operator()(TTEA_Animation* a) const
    {
        if (destroy)
            destroy(a);
    }
};
using TAnimationPtr = std::unique_ptr<TTEA_Animation, TAnimationDeleter>;

using TArrayVertex = std::vector<TFtlVertex>;

enum TRenderMode : std::uint8_t {
    RenderNothing = 0,
    RenderPoints = 1,
    RenderWireframe = 2,
    RenderFaces = 3,
    RenderFacesAndLines = 4,
    RenderBatches = 7,
};

class T3DObject {
public:
    T3DObject();
    ~T3DObject();
    T3DObject(const T3DObject&) = delete;
    T3DObject& operator=(const T3DObject&) = delete;

    // --- loading ---------------------------------------------------------------------------
    // Unloads, then reads an FTL entry. A damaged entry loads what it holds; LoadProblems() then
    // says what was wrong. An entry that is not an FTL model, or has no geometry, loads empty.
    void LoadFromStream(std::span<const std::uint8_t> bytes, const std::string& path);
    const std::vector<std::string>& LoadProblems() const { return loadProblems_; }
    // Scales the loaded positions to view units, computes the centre and resets the pose.
    void Prepare();
    // Unloads the mesh and animation, detaches everything hung on the object; dropBatches also
    // frees the render batches.
    void Clear(bool dropBatches);
    void ResetPose();

    // --- placement -------------------------------------------------------------------------
    void SetRotation(const TVector3& anglesDegrees);
    void SetOffset(const TVector3& offset);
    void SetScale(float scale);
    // Scales the loaded vertices by the animation scale about the root (group 0's origin, else
    // vertex 0), keeping the largest y where it was, then resets the pose.
    void ApplyScaleAboutRoot();
    void ApplyRotation();    // about (0, 0, 0)
    void RotateAboutPivot(); // about rotationPivot
    void ApplyTranslation();
    void ComputeBounds();
    void SetSelected(bool selected);

    // --- look-ups (names compared upper-cased) ---------------------------------------------
    // The last selection with that name, else the first selection, else an empty record.
    TFtlSelection FindSelection(const std::string& name) const;
    // The last named point with that name, else the first one, else a zeroed record.
    TFtlNamedPoint FindNamedPoint(const std::string& name) const;
    int IndexOfNamedPoint(const std::string& name) const;
    // Every texture whose bare file name (no folder, no extension) is oldName becomes
    // "GRAPH\obj3d\textures\" + newName + ".bmp".
    void ReplaceSkin(const std::string& oldName, const std::string& newName);

    // --- animation table -------------------------------------------------------------------
    void SetAnimationFile(const std::string& name, const std::string& file);
    void ClearAnimations() { animationTable.Clear(); }

    // --- animation playback ----------------------------------------------------------------
    // Frees the current animation, then loads "GRAPH\obj3d\anims\FIX_Inter\" + file (or, when
    // that does not exist, "...\anims\NPC\" + file) with the extension ".tea". Returns false when
    // neither exists (the object then has no animation). A damaged entry loads the key frames it
    // holds; problems, when given, receives what was wrong. Reading a damaged archive throws.
    bool LoadAnimation(const std::string& file, Catalogue& catalogue,
                       std::vector<std::string>* problems = nullptr);
    // The same from the entry's bytes; name becomes the current animation name.
    void LoadAnimationFromBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                const std::string& path, std::vector<std::string>* problems = nullptr);
    // Switching off returns the object, and what hangs on it, to the placed rest pose.
    void SetAnimating(bool on);
    // Poses the working vertices for a frame number (taken modulo the animation's frame count).
    void Animate(std::int32_t frame);

    // --- attachments -----------------------------------------------------------------------
    // Hangs `object` on this one, joining its named point attachedPoint to this object's
    // hostPoint. Does nothing (returns false) when either point is missing, or when `object` is
    // this object.
    bool Attach(IObjectOwner* hostOwner, const std::string& hostPoint, T3DObject& object,
                IObjectOwner* objectOwner, const std::string& attachedPoint);
    void ResolveAttachments();
    void MapAttachmentGroups();
    // Every attached object returns to its owner's place and pose; the list ends empty.
    void DetachAll();

    // --- render batches --------------------------------------------------------------------
    // One batch per texture for its opaque faces and one per texture and transparency value for
    // the others, from the current working positions; sets render mode 7. A large group goes on
    // in further batches of the same kind, each of at most 3000 vertices and 3000 indices.
    void BuildBatches();

    // --- drawing (object_renderer.cpp; a GL context must be current) ----------------------
    // The object view's frame: poses the object for `frame`, draws it in its render mode, then
    // the bounding box when it (or the object it hangs on) is selected.
    void Render(std::int32_t frame);
    // The render mode's drawing alone: no posing, no box (the level's pick pass).
    void RenderStill();
    // The level's first pass: like Render, but the textured modes draw only the opaque faces
    // (or opaque batches) of an opaque object.
    void RenderOpaque(std::int32_t frame);
    // The level's second pass: what RenderOpaque left out. The caller owns blending enable and
    // the depth mask.
    void RenderTranslucent();
    void RenderBoundingBox() const;

    // --- data ------------------------------------------------------------------------------
    TNameValueList animationTable; // animation name -> TEA file name
    std::int32_t keyFrameCount = 0;
    std::vector<TFaceArray> batches;
    bool selected = false;
    TVector3 boundsMin;
    TVector3 boundsMax;
    // (minx,miny,minz) (maxx,miny,minz) (maxx,maxy,minz) (minx,maxy,minz), then the same at maxz.
    std::array<TVector3, 8> boundsCorners{};
    TMatrix4 rotationMatrix;
    TVector3 rotationAngles; // degrees
    TVector3 offset;
    float animationScale = 1.0f;
    TFtlModel mesh; // the loaded records
    TVector3 centre;
    bool loaded = false;
    std::string filePath;
    std::string meshName;
    bool animating = false;
    TAnimationPtr currentAnimation;
    std::string currentAnimationName;
    std::int32_t lastFrameShown = -1;
    TArrayVertex workingVertices;
    bool paused = false;
    bool stepRequested = false;
    float transparency = 1.0f; // 1 = opaque
    bool rotated = false;
    bool translated = false;
    bool scaled = false;
    TVector3 rotationPivot;
    std::uint8_t renderMode = RenderNothing;
    bool loadSounds = true;
    std::vector<std::unique_ptr<TObjetAttache>> attachments;
    bool attached = false;
    IObjectOwner* host = nullptr; // the script object this one hangs on

private:
    void rotateAbout(const TVector3& centre);
    void forgetAttachment(const T3DObject* object);
    void repose();

    std::vector<std::string> loadProblems_;
    // The object this one hangs on, whether or not an owner was given when it was hung: it must
    // forget this object when this object goes first.
    T3DObject* hostObject_ = nullptr;
};

} // namespace dodari
