// Picking a level object by selection mode or by colour IDs (level_pick.h).
#include "level/level_pick.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

#include "level/level_renderer.h"
#include "level/orv_level.h"
#include "render3d/bound_texture.h"
#include "render3d/camera.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Vertical angle in degrees and depth range of the pick projection; only geometry between 0.1 and
// 50 units in front of the eye can be hit.
constexpr double kFieldOfView = 45.0;
constexpr double kNear = 0.1;
constexpr double kFar = 50.0;

// Loads the camera's view without letting the pick projection become the culling planes.
void applyView(TCamera& camera)
{
    // The flag is restored rather than set, so a recompute already pending before the pick is
    // still pending after it.
    const bool stale = camera.planesStale;
    camera.planesStale = false;
    camera.Apply();
    camera.planesStale = stale;
}

void loadPickProjection(int x, int y, const GLint viewport[4])
{
    glLoadIdentity();
    // Window y grows downward and GL's upward, hence viewport[3] - y; the 1 x 1 region centres the
    // projection on the mouse's pixel.
    gluPickMatrix(x, viewport[3] - y, 1.0, 1.0, const_cast<GLint*>(viewport));
    // Aspect is width over height; the max keeps a zero-height viewport from dividing by zero.
    gluPerspective(kFieldOfView, static_cast<double>(viewport[2]) / std::max(viewport[3], 1), kNear, kFar);
}

// -1: no hit records (or the buffer overflowed).
int pickBySelection(TOrv_Level& level, TCamera& camera, int x, int y, const GLint viewport[4])
{
    // Four GLuints per object plus one, and at least 32; each hit record holds a name count, two
    // depths and the names.
    std::vector<GLuint> buffer(std::max<std::size_t>(32, 4 * (level.levelObjects.size() + 1)));
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // The projection is loaded after entering select mode, and both pushed matrices are popped
    // after leaving it, so the caller's stacks end as they began.
    glRenderMode(GL_SELECT);
    loadPickProjection(x, y, viewport);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    applyView(camera);
    glInitNames();
    glPushName(0);
    DrawLevelForPicking(level);
    // Leaving select mode returns the hit count, or a negative number on overflow, in which case
    // the loop below does not run.
    const GLint hits = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    int chosen = -1;
    GLuint nearest = 0;
    std::size_t at = 0;
    // Walks the variable-length records; the bound on at stops a record that claims more names
    // than the buffer holds.
    for (GLint h = 0; h < hits && at + 3 <= buffer.size(); ++h) {
        const GLuint names = buffer[at];
        const GLuint minimum = buffer[at + 1];
        // The last name of the record with the smallest minimum depth wins, and the first named
        // record is taken at any depth: records (1, 500, ..., 7) then (1, 200, ..., 3) give 3.
        if (names > 0 && at + 3 + names <= buffer.size() && (chosen < 0 || minimum < nearest)) {
            chosen = static_cast<int>(buffer[at + 3 + names - 1]);
            nearest = minimum;
        }
        at += 3 + names;
    }
    return chosen;
}

// The colour of object index i: index + 1 in 24 bits, red lowest.
void idColour(std::size_t index, GLfloat colour[4])
{
    // Index 0 becomes 1 so a black cleared pixel means no object: index 299 -> id 300 = 0x12C ->
    // red 0x2C/255, green 0x01/255, blue 0.
    const std::uint32_t id = static_cast<std::uint32_t>(index + 1);
    colour[0] = static_cast<float>(id & 0xFF) / 255.0f;
    colour[1] = static_cast<float>((id >> 8) & 0xFF) / 255.0f;
    colour[2] = static_cast<float>((id >> 16) & 0xFF) / 255.0f;
    colour[3] = 1.0f;
}

#ifndef GL_COMBINE
// Defined only when the GL header lacks them, for the texture-combine setup below.
#define GL_COMBINE 0x8570
#define GL_COMBINE_RGB 0x8571
#define GL_COMBINE_ALPHA 0x8572
#define GL_SOURCE0_RGB 0x8580
#define GL_SOURCE0_ALPHA 0x8588
#define GL_PRIMARY_COLOR 0x8578
#endif

// Every object in its flat ID colour into a 1 x 1 framebuffer. The objects set their own colours
// and blending, so the colour comes from lighting with an emissive material (glColor does not
// reach it while GL_COLOR_MATERIAL is off), textures only pass the primary colour through, and
// a copying logic operation switches blending off whatever the objects enable.
int pickByColour(TOrv_Level& level, TCamera& camera, int x, int y, const GLint viewport[4],
                 std::string& problem)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Without a current context offering framebuffers, the pick returns -1 and says why in
    // problem.
    if (context == nullptr || !context->functions()->hasOpenGLFeature(QOpenGLFunctions::Framebuffers)) {
        problem = "no framebuffer objects for the colour-ID pick";
        return -1;
    }
    QOpenGLFunctions* f = context->functions();
    GLint previous = 0;
    // The binding before the pick is saved and restored at the end, whatever the outcome.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0, colour = 0, depth = 0;
    f->glGenFramebuffers(1, &framebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f->glGenRenderbuffers(1, &colour);
    f->glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // A single-pixel colour and depth target; the depth buffer lets the nearest object's colour
    // stay in the pixel.
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    f->glGenRenderbuffers(1, &depth);
    f->glBindRenderbuffer(GL_RENDERBUFFER, depth);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, 1, 1);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    int chosen = -1;
    if (f->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        problem = "the colour-ID pick's framebuffer is incomplete";
    } else {
        // All server and client state is saved, so the lighting, texture and logic-op changes
        // below are undone on pop.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glViewport(0, 0, 1, 1);
        glDisable(GL_SCISSOR_TEST);
        // Writes are forced on before the clear, because glClear skips any buffer whose write mask
        // is off.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        loadPickProjection(x, y, viewport); // the region around the mouse fills the 1 x 1 viewport
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        applyView(camera);

        const GLfloat none[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHTING);
        // With every light off and ambient, diffuse and specular black, the lit colour is the
        // emission alone, which each object gets set to its ID.
        for (int light = 0; light < 8; ++light)
            glDisable(GL_LIGHT0 + light);
        glDisable(GL_COLOR_MATERIAL);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, none); // its alpha (1) becomes the fragment's
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        // Colour and alpha are both replaced by the primary (lit) colour, so a bound texture
        // cannot alter the ID.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
        // With a logic operation enabled in RGBA mode GL does not blend, and GL_COPY writes the
        // fragment colour unchanged.
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_COPY);

        for (std::size_t i = 0; i < level.levelObjects.size(); ++i) {
            // Objects without a script are skipped, but their indices still count, so IDs stay
            // aligned with levelObjects.
            if (!level.levelObjects[i].script)
                continue;
            GLfloat id[4];
            idColour(i, id);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, id);
            level.levelObjects[i].script->object.RenderStill();
        }
        GLubyte pixel[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The inverse of idColour; 0 means the pixel kept the clear colour, and an ID above the
        // object count is ignored.
        const std::uint32_t id = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
        if (id > 0 && id <= level.levelObjects.size())
            chosen = static_cast<int>(id - 1);

        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopClientAttrib();
        glPopAttrib();
        // The attribute stack brought back the texture binding the objects changed.
        ForgetBoundTexture();
    }
    // Reached on both outcomes, so an incomplete framebuffer is still deleted and the previous
    // binding restored.
    f->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    f->glDeleteRenderbuffers(1, &colour);
    f->glDeleteRenderbuffers(1, &depth);
    f->glDeleteFramebuffers(1, &framebuffer);
    return chosen;
}

} // namespace

TLevelPick PickLevelObject(TOrv_Level& level, TCamera& camera, int x, int y, TPickMethod method)
{
    TLevelPick pick;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Automatic and Selection both try selection mode first; only Automatic falls back to colour
    // IDs, and only when selection finds nothing.
    if (method != TPickMethod::ColourIds) {
        pick.method = TPickMethod::Selection;
        pick.index = pickBySelection(level, camera, x, y, viewport);
        if (pick.index >= 0 || method == TPickMethod::Selection)
            return pick;
    }
    pick.method = TPickMethod::ColourIds;
    pick.index = pickByColour(level, camera, x, y, viewport, pick.problem);
    return pick;
}

const char* PickMethodName(TPickMethod method)
{
    // Automatic, like any value outside the listed cases, reaches the shared return below.
    switch (method) {
    case TPickMethod::Selection:
        return "selection mode";
    case TPickMethod::ColourIds:
        return "colour IDs";
    case TPickMethod::Automatic:
        break;
    }
    return "automatic";
}

} // namespace dodari
