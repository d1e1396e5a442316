/*
 * Sets up a real OpenGL 2.1 context for the rendering tests. The GlHarness constructor makes sure
 * a QGuiApplication exists, creates the context on an offscreen surface, and attaches RGBA8 colour
 * and 24-bit depth renderbuffers to a framebuffer object. It then loads the 3D panel state, a
 * perspective projection and its own camera as the shared render camera. Tests call beginFrame,
 * draw, and then read the result with grab or locate world points with project. A failure during
 * setup is only recorded in error_ and leaves the rest of the setup undone.
 */
#include "gl_harness.h"
#include "render3d/gl_context_state.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

#include "render3d/bound_texture.h"
#include "render3d/object_renderer.h"

namespace dodari::test {

void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    // QGuiApplication keeps references to argc and argv, so they are static and outlive it; the
    // application itself is never deleted.
    static int argc = 1;
    static char name[] = "render3d_gl";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives until the process ends
}

struct GlHarness::Impl {
    QOpenGLContext context;
    QOffscreenSurface surface;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

GlHarness::GlHarness(int width, int height) : width_(width), height_(height)
{
    // The context and surface need the application (and its screen) to exist first.
    EnsureGuiApplication();
    impl_ = std::make_unique<Impl>();
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    impl_->context.setFormat(format);
    // On any failure the constructor stops at that step with error_ set, so callers check error()
    // before drawing.
    if (!impl_->context.create()) {
        error_ = "no OpenGL context";
        return;
    }
    // The surface takes the format the context actually got, so makeCurrent pairs matching
    // formats.
    impl_->surface.setFormat(impl_->context.format());
    impl_->surface.create();
    if (!impl_->context.makeCurrent(&impl_->surface)) {
        error_ = "the OpenGL context cannot be made current";
        return;
    }
    QOpenGLFunctions* f = impl_->context.functions();
    f->glGenFramebuffers(1, &impl_->framebuffer);
    f->glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
    f->glGenRenderbuffers(1, &impl_->colour);
    f->glBindRenderbuffer(GL_RENDERBUFFER, impl_->colour);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->colour);
    f->glGenRenderbuffers(1, &impl_->depth);
    f->glBindRenderbuffer(GL_RENDERBUFFER, impl_->depth);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, impl_->depth);
    if (f->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "framebuffer object incomplete";
        return;
    }

    setClearColour(0.25f, 0.5f, 0.25f);
    ApplyRenderingContextState();

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect ratio is width over height, so a non-square harness does not stretch the scene.
    gluPerspective(45.0, static_cast<double>(width) / height, 0.1, 50.0);
    glMatrixMode(GL_MODELVIEW);
    // Kept in camera_, which beginFrame applies every frame; the same object is registered as the
    // shared render camera.
    camera_.SetView({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    SetRenderCamera(&camera_);
    // A new context binds nothing, whatever an earlier context left in the shared value.
    ForgetBoundTexture();
}

GlHarness::~GlHarness()
{
    // The shared camera is cleared only if it still points here, so a camera registered by another
    // harness is left alone.
    if (RenderCamera() == &camera_)
        SetRenderCamera(nullptr);
    // GL objects are deleted only when construction finished without error, and with the context
    // current, since deletes act on the current context.
    if (error_.empty() && impl_->context.makeCurrent(&impl_->surface)) {
        QOpenGLFunctions* f = impl_->context.functions();
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        f->glDeleteRenderbuffers(1, &impl_->colour);
        f->glDeleteRenderbuffers(1, &impl_->depth);
        f->glDeleteFramebuffers(1, &impl_->framebuffer);
        impl_->context.doneCurrent();
    }
    ForgetBoundTexture();
}

void GlHarness::makeCurrent()
{
    impl_->context.makeCurrent(&impl_->surface);
    // Binding the framebuffer object makes drawing go to the offscreen renderbuffers rather than
    // the surface's default framebuffer.
    impl_->context.functions()->glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
}

void GlHarness::setClearColour(float r, float g, float b)
{
    glClearColor(r, g, b, 0.0f);
    // Each channel is rounded to a byte: 0.25 and 0.5 give lround(63.75) = 64 and lround(127.5) =
    // 128, so the default background is (64, 128, 64).
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    // Alpha is 0 to match the cleared alpha, so background() equals what grab reads from pixels
    // nothing was drawn on.
    background_ = qRgba(byte(r), byte(g), byte(b), 0);
}

void GlHarness::beginFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera_.Apply();
}

QImage GlHarness::grab()
{
    // glFinish makes the read wait for all queued drawing.
    glFinish();
    QImage image(width_, height_, QImage::Format_RGBA8888);
    // With 4 bytes per RGBA pixel every row is a multiple of 4 bytes, so rows land back to back
    // just as QImage lays out its 32-bit scanlines.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // OpenGL returns the bottom row first, so the picture is flipped vertically; ARGB32 lets
    // pixel() and the QRgb scanline reads in the picture checks work directly.
    return image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32);
}

QPoint GlHarness::project(float x, float y, float z)
{
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0;
    GLdouble wy = 0;
    GLdouble wz = 0;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    // Window y counts up from the bottom; flipping gives the row in grabbed pictures, e.g. wy =
    // 0.5 in a 128-high harness gives row 127.
    return QPoint(static_cast<int>(std::floor(wx)), height_ - 1 - static_cast<int>(std::floor(wy)));
}

std::string SavePicture(const QImage& image, const std::string& name)
{
    const char* dir = std::getenv("DODARI_TEST_OUTPUT");
    // Without the variable, or with it empty, nothing is saved and the empty string tells callers
    // so.
    if (dir == nullptr || *dir == 0)
        return {};
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QString file = QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + ".png";
    image.save(file);
    return file.toStdString();
}

} // namespace dodari::test
