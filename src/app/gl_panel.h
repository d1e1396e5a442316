#pragma once
// The OpenGL panel of the 3D page: owns the rendering context shared by the object and level
// views and keeps the fixed-function state they rely on. It draws on demand: a frame when it is
// shown, resized or asked for (requestFrame), and one after another only while keepDrawing says
// so (an animation plays), so that a still picture costs no processor time.
#include <QColor>
#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <cstdint>
#include <functional>

namespace dodari {

class GlPanel : public QOpenGLWidget {
    Q_OBJECT
public:
    // Near and far planes and vertical field of view of the panel's perspective.
    static constexpr double kFieldOfView = 45.0;
    static constexpr double kNear = 0.1;
    static constexpr double kFar = 50.0;

    // Double-buffered RGBA 8-8-8-8 with a 24-bit depth buffer and no stencil, in a 2.1
    // compatibility context: the views draw with the fixed-function pipeline.
    static QSurfaceFormat renderingFormat();

    explicit GlPanel(QWidget* parent = nullptr);
    ~GlPanel() override;

    // True while the rendering context exists and the panel renders.
    bool renderingReady() const { return renderingReady_; }
    // Stops rendering for good (window close): the render loop ends and nothing is drawn any more;
    // the context itself goes with the widget.
    void releaseRendering();

    // Frames drawn since creation or the last reset (read by the frame-rate display).
    std::uint64_t frameCount() const { return frameCount_; }
    void resetFrameCount() { frameCount_ = 0; }

    // Animation clock: the smoothed milliseconds since the animation start tick, updated once per
    // frame; the frame number handed to the scene is round(smoothed / 24).
    double smoothedTime() const { return smoothedTime_; }
    std::uint32_t animationStartTick() const { return animationStartTick_; }
    void setAnimationStartTick(std::uint32_t tick) { animationStartTick_ = tick; }
    int animationTime() const;
    // One step of the clock: (previous + (now − start)) / 2, the tick difference taken modulo 2^32
    // so that a wrapped tick counter does not produce a huge jump.
    static double smoothTime(double previous, std::uint32_t now, std::uint32_t start);

    // The colour every frame starts from: the button face of the panel's palette, alpha 0.
    QColor clearColour() const;

    // Re-applies the viewport and the perspective for the current size (the context must be
    // current): after a splitter move as after a resize.
    void applyProjection();

    // Asks for one frame (several requests before it is drawn make one frame).
    void requestFrame() { update(); }
    // Asked after every frame that reached the screen: true draws the next one at once.
    std::function<bool()> keepDrawing;

    // Called once the context exists, with the context current: the 3D views create the shared
    // camera here when it does not exist yet.
    std::function<void()> onContextCreated;
    // Draws the current scene after the buffers were cleared and the model-view matrix reset,
    // with the context current; receives the animation frame number.
    std::function<void(int animationTime)> drawScene;

signals:
    void frameRendered();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void contextLost();

    bool renderingReady_ = false;
    bool released_ = false;
    std::uint64_t frameCount_ = 0;
    double smoothedTime_ = 0;
    std::uint32_t animationStartTick_ = 0;
};

} // namespace dodari
