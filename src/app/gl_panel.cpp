/*
 * Hosts the 3D views in a Qt OpenGL widget that asks for a 2.1 compatibility context. When the
 * context is created it sets the clear colour and shared state; on each paint it advances the
 * smoothed animation clock, clears and calls `drawScene`. `renderingReady_` gates painting:
 * `initializeGL` sets it unless `releaseRendering` was called, and it is cleared when the context
 * is about to be destroyed. Continuous animation comes from `frameSwapped` asking for another
 * update while `keepDrawing` returns true.
 */
#include "app/gl_panel.h"
#include "render3d/gl_context_state.h"

#include <QOpenGLContext>
#include <QPalette>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "platform/tick_count.h"

namespace dodari {

QSurfaceFormat GlPanel::renderingFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setAlphaBufferSize(8);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(0);
    return f;
}

GlPanel::GlPanel(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName(QStringLiteral("pnlOgl"));
    setFormat(renderingFormat());
    // While something moves, the next frame is asked for as soon as this one is on screen.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        // The loop stops as soon as `keepDrawing` is unset or returns false; after that, only
        // explicit requests draw.
        if (renderingReady_ && keepDrawing && keepDrawing())
            update();
    });
}

GlPanel::~GlPanel() {
    releaseRendering();
}

void GlPanel::releaseRendering() {
    renderingReady_ = false;
    // `released_` keeps a later `initializeGL`, run for a new context, from turning rendering back
    // on.
    released_ = true;
}

void GlPanel::contextLost() {
    renderingReady_ = false;
}

QColor GlPanel::clearColour() const {
    QColor c = palette().color(QPalette::Button);
    c.setAlpha(0);
    return c;
}

int GlPanel::animationTime() const {
    // Example: a smoothed time of 480 ms gives frame 20, and 492 ms gives 20.5, which rounds to
    // 21.
    return static_cast<int>(std::lround(smoothedTime_ / 24.0));
}

double GlPanel::smoothTime(double previous, std::uint32_t now, std::uint32_t start) {
    // Unsigned subtraction wraps: a `now` of 5 and a `start` of 0xFFFFFFFB give 10.
    const std::uint32_t elapsed = now - start;
    // Averaging halves each jump: a previous value of 100 and an elapsed time of 140 give 120.
    return (previous + static_cast<double>(elapsed)) / 2.0;
}

void GlPanel::initializeGL() {
    // Reparenting the panel to another top-level window recreates its context; the state below
    // is then set up again for the new one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &GlPanel::contextLost,
            Qt::UniqueConnection);

    const QColor face = palette().color(QPalette::Button);
    glClearColor(static_cast<GLclampf>(face.red() / 255.0), static_cast<GLclampf>(face.green() / 255.0),
                 static_cast<GLclampf>(face.blue() / 255.0), 0.0f);
    ApplyRenderingContextState();

    if (onContextCreated)
        onContextCreated();
    // This is set after `onContextCreated`, so the camera it creates exists before any paint is
    // allowed.
    renderingReady_ = !released_;
}

void GlPanel::applyProjection() {
    const qreal dpr = devicePixelRatioF();
    // Sizes are in device pixels: a 400-pixel-wide widget at a ratio of 1.5 gives a 600-pixel
    // viewport. Each side is at least 1.
    const int w = std::max(1, static_cast<int>(std::lround(width() * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(height() * dpr)));
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A panel squeezed to no height keeps a finite aspect instead of dividing by zero.
    gluPerspective(kFieldOfView, static_cast<double>(w) / h, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
}

void GlPanel::resizeGL(int, int) {
    applyProjection();
}

void GlPanel::paintGL() {
    if (!renderingReady_)
        return;
    // The clock only advances when a frame is actually painted.
    smoothedTime_ = smoothTime(smoothedTime_, GetTickCount(), animationStartTick_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (drawScene)
        drawScene(animationTime());
    // Frames are counted even when no `drawScene` is set.
    ++frameCount_;
    emit frameRendered();
}

} // namespace dodari
