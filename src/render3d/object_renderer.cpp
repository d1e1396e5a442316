// Drawing a T3DObject with fixed-function OpenGL: points, wire frame, textured faces (with or
// without edges) in immediate mode, or the pre-built batches as indexed interleaved arrays; the
// level's opaque and translucent passes; the bounding box.
#include "render3d/object_renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "render3d/bound_texture.h"
#include "render3d/camera.h"
#include "render3d/object_owner.h"
#include "render3d/scalar_math.h"
#include "render3d/t3d_object.h"
#include "render3d/texture_source.h"
#include "render3d/transparency.h"

namespace dodari {

namespace {

const TCamera* g_camera = nullptr;
std::uint32_t g_buttonFace = 0xF0F0F0u;

// Which faces of the textured modes a pass draws.
enum class FaceSet { Opaque, Translucent };

// Immediate drawing of the textured faces, one GL_TRIANGLES primitive per face as the face-by-face
// modes are defined (the batches of mode 7 are the fast path). Texture names are asked from the
// texture source once per texture index and pass, and bound only on change.
class FaceDrawer {
public:
    explicit FaceDrawer(const T3DObject& object)
        : o_(object), textures_(object.mesh.textures.size(), kUnresolved)
    {
    }
    ~FaceDrawer() { close(); }

    // Faces without a texture, with a texture index beyond the names, or with a corner beyond the
    // vertices are not drawn by the textured modes.
    bool drawable(const TFtlFace& f) const
    {
        const std::size_t nv = o_.workingVertices.size();
        return f.texid >= 0 && static_cast<std::size_t>(f.texid) < textures_.size() && f.vid[0] < nv &&
               f.vid[1] < nv && f.vid[2] < nv;
    }

    void faces(FaceSet set, bool normals, TBlendForm form = TBlendForm::Immediate)
    {
        float last = NoTransparencySet;
        for (const TFtlFace& f : o_.mesh.faces) {
            const bool opaque = f.transval == 0.0f;
            if (opaque != (set == FaceSet::Opaque) || !drawable(f))
                continue;
            bind(f);
            if (!opaque && !(f.transval == last)) {
                close();
                ApplyTransparency(f.transval, form);
                last = f.transval;
            }
            open();
            for (int c = 0; c < 3; ++c) {
                const TFtlVertex& v = o_.workingVertices[f.vid[c]];
                glTexCoord2f(f.u[c], f.v[c]);
                if (normals)
                    glNormal3f(v.normal.x, v.normal.y, v.normal.z);
                glVertex3f(v.position.x, v.position.y, v.position.z);
            }
            close();
        }
    }

    void edges()
    {
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.2f, 0.8f, 0.2f);
        for (const TFtlFace& f : o_.mesh.faces) {
            if (!drawable(f))
                continue;
            glBegin(GL_LINE_LOOP);
            for (int c = 0; c < 3; ++c) {
                const TVector3& p = o_.workingVertices[f.vid[c]].position;
                glVertex3f(p.x, p.y, p.z);
            }
            glEnd();
        }
        glEnable(GL_TEXTURE_2D);
    }

private:
    static constexpr std::int64_t kUnresolved = -1;

    void bind(const TFtlFace& f)
    {
        std::int64_t& name = textures_[static_cast<std::size_t>(f.texid)];
        if (name == kUnresolved) {
            // Creating a texture binds it; that must not happen inside an open primitive.
            close();
            name = TextureForPath(o_.mesh.textures[static_cast<std::size_t>(f.texid)].Text());
        }
        const std::uint32_t texture = static_cast<std::uint32_t>(name);
        if (texture != LastBoundTexture()) {
            close();
            BindTextureOnce(texture);
        }
    }
    void open()
    {
        if (!open_) {
            glBegin(GL_TRIANGLES);
            open_ = true;
        }
    }
    void close()
    {
        if (open_) {
            glEnd();
            open_ = false;
        }
    }

    const T3DObject& o_;
    std::vector<std::int64_t> textures_;
    bool open_ = false;
};

bool drawableCorners(const T3DObject& o, const TFtlFace& f)
{
    const std::size_t nv = o.workingVertices.size();
    return f.vid[0] < nv && f.vid[1] < nv && f.vid[2] < nv;
}

void drawPoints(const T3DObject& o)
{
    glPointSize(2.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_POINTS);
    for (const TFtlFace& f : o.mesh.faces) {
        if (!drawableCorners(o, f))
            continue;
        for (int c = 0; c < 3; ++c) {
            const TVector3& p = o.workingVertices[f.vid[c]].position;
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glPointSize(1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
}

void drawWireframe(const T3DObject& o)
{
    glLineWidth(1.0f);
    glEnable(GL_LINE_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    const TVector3 view = g_camera ? VecDelta(g_camera->eye, g_camera->target) : TVector3{};
    const TRgbBytes face = SplitColour(g_buttonFace);
    const float away[3] = {face.red / 255.0f - 0.05f, face.green / 255.0f - 0.05f, face.blue / 255.0f - 0.05f};
    const std::size_t loadedCount = o.mesh.vertices.size();
    for (const TFtlFace& f : o.mesh.faces) {
        if (!drawableCorners(o, f))
            continue;
        glBegin(GL_LINE_LOOP);
        for (int c = 0; c < 3; ++c) {
            const std::size_t i = f.vid[c];
            // The shading follows the loaded normal; a corner without one counts as facing the eye.
            if (i < loadedCount && VecDot(view, o.mesh.vertices[i].normal) > 0.0f)
                glColor3f(away[0], away[1], away[2]);
            else
                glColor3f(1.0f, 1.0f, 1.0f);
            const TVector3& p = o.workingVertices[i].position;
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
}

void drawTexturedFaces(const T3DObject& o, bool withEdges)
{
    FaceDrawer drawer(o);
    glDepthFunc(GL_LESS);
    glDepthRange(0.001, 1.0);
    if (o.transparency == 1.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawer.faces(FaceSet::Opaque, true);
    }
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 0.999);
    if (o.transparency != 1.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, o.transparency);
        drawer.faces(FaceSet::Opaque, true);
    }
    drawer.faces(FaceSet::Translucent, true);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (withEdges)
        drawer.edges();
}

// Indexed, so a corner that several faces of the batch share is sent and transformed once; the
// indices keep the faces' order, so blending sees the triangles as face-by-face drawing does.
// Plain GL 1.1 client arrays: Mesa's software rasteriser ran them as fast as vertex buffers and
// faster than index buffers, and every driver has them.
void drawBatch(const TFaceArray& batch)
{
    if (batch.count <= 0 || batch.vertices.empty())
        return;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(batch.count), batch.indices.size());
    if (count == 0)
        return;
    glInterleavedArrays(GL_T2F_V3F, sizeof(TBatchVertex), batch.vertices.data());
    BindTextureOnce(batch.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, batch.indices.data());
}

void drawOpaqueBatches(const T3DObject& o)
{
    for (const TFaceArray& b : o.batches)
        if (b.kind == TFaceKind::OpaqueTriangles)
            drawBatch(b);
}

void drawTranslucentBatches(const T3DObject& o)
{
    float last = NoTransparencySet;
    for (const TFaceArray& b : o.batches) {
        if (b.kind != TFaceKind::TranslucentTriangles)
            continue;
        if (!(b.transparency == last)) {
            ApplyTransparency(b.transparency, TBlendForm::Batch);
            last = b.transparency;
        }
        drawBatch(b);
    }
}

void drawBatches(const T3DObject& o)
{
    if (o.transparency == 1.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawOpaqueBatches(o);
    }
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blending is on for the translucent batches of an opaque object as well, so that they look
    // as they do when the same faces are drawn one by one.
    glEnable(GL_BLEND);
    if (o.transparency != 1.0f) {
        glColor4f(1.0f, 1.0f, 1.0f, o.transparency);
        drawOpaqueBatches(o);
    }
    drawTranslucentBatches(o);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void drawMode(const T3DObject& o)
{
    switch (o.renderMode) {
    case RenderPoints:
        drawPoints(o);
        break;
    case RenderWireframe:
        drawWireframe(o);
        break;
    case RenderFaces:
        drawTexturedFaces(o, false);
        break;
    case RenderFacesAndLines:
        drawTexturedFaces(o, true);
        break;
    case RenderBatches:
        drawBatches(o);
        break;
    default:
        break;
    }
}

bool hostSelected(const T3DObject& o)
{
    if (!o.attached || o.host == nullptr)
        return false;
    const T3DObject* h = o.host->OwnerObject();
    return h != nullptr && h != &o && h->selected;
}

} // namespace

void SetRenderCamera(const TCamera* camera) { g_camera = camera; }

const TCamera* RenderCamera() { return g_camera; }

void SetButtonFaceColour(std::uint32_t colour) { g_buttonFace = colour & 0xFFFFFFu; }

std::uint32_t ButtonFaceColour() { return g_buttonFace; }

void T3DObject::Render(std::int32_t frame)
{
    if (!loaded)
        return;
    Animate(frame);
    drawMode(*this);
    if (selected || hostSelected(*this))
        RenderBoundingBox();
}

void T3DObject::RenderStill()
{
    if (loaded)
        drawMode(*this);
}

void T3DObject::RenderOpaque(std::int32_t frame)
{
    if (!loaded)
        return;
    Animate(frame);
    const bool opaque = transparency == 1.0f;
    switch (renderMode) {
    case RenderFaces:
    case RenderFacesAndLines: {
        FaceDrawer drawer(*this);
        if (opaque) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            drawer.faces(FaceSet::Opaque, false);
        }
        if (renderMode == RenderFacesAndLines)
            drawer.edges();
        break;
    }
    case RenderBatches:
        if (opaque) {
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            drawOpaqueBatches(*this);
        }
        break;
    default:
        drawMode(*this);
        break;
    }
    if (selected || hostSelected(*this))
        RenderBoundingBox();
}

void T3DObject::RenderTranslucent()
{
    if (!loaded)
        return;
    const bool opaque = transparency == 1.0f;
    switch (renderMode) {
    case RenderFaces:
    case RenderFacesAndLines: {
        FaceDrawer drawer(*this);
        if (!opaque) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(1.0f, 1.0f, 1.0f, transparency);
            drawer.faces(FaceSet::Opaque, false);
        }
        drawer.faces(FaceSet::Translucent, false);
        break;
    }
    case RenderBatches:
        if (!opaque) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(1.0f, 1.0f, 1.0f, transparency);
            drawOpaqueBatches(*this);
        }
        drawTranslucentBatches(*this);
        break;
    default:
        break;
    }
}

void T3DObject::RenderBoundingBox() const
{
    glDisable(GL_TEXTURE_2D);
    if (attached)
        glColor4f(0.6f, 0.8f, 0.6f, 1.0f);
    else
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    const auto corner = [this](int i) {
        const TVector3& p = boundsCorners[static_cast<std::size_t>(i)];
        glVertex3f(p.x, p.y, p.z);
    };
    glBegin(GL_LINE_LOOP);
    for (int i : {0, 1, 2, 3, 0, 4, 5, 6, 7, 4})
        corner(i);
    glEnd();
    for (auto [a, b] : {std::pair{3, 7}, std::pair{2, 6}, std::pair{1, 5}}) {
        glBegin(GL_LINE_LOOP);
        corner(a);
        corner(b);
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
}

} // namespace dodari
