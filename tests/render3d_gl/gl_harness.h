#pragma once
// A real OpenGL context for the rendering tests and benchmarks: a 2.1 compatibility context on
// an offscreen surface, drawing into a framebuffer object of a fixed size, with the state the
// program's 3D panel sets up (depth test LESS, alpha test NOTEQUAL 0, 2D textures, vertex and
// texture-coordinate arrays), a 45-degree perspective (near 0.1, far 50) and the shared camera
// at eye (0, 0, -2), target (0, 0, 0), up (0, -1, 0): +x is to the right and +y downwards.
#include <QImage>
#include <QPoint>
#include <memory>
#include <string>

#include "render3d/camera.h"

namespace dodari::test {

// Creates the process's QGuiApplication when there is none yet.
void EnsureGuiApplication();

class GlHarness {
public:
    GlHarness(int width, int height);
    ~GlHarness();
    GlHarness(const GlHarness&) = delete;
    GlHarness& operator=(const GlHarness&) = delete;

    // Empty when the context and framebuffer exist; otherwise what failed.
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    TCamera& camera() { return camera_; }

    void makeCurrent();
    // Clear colour (0.25, 0.5, 0.25, 0) unless changed.
    void setClearColour(float r, float g, float b);
    // Clears, resets the model-view matrix and applies the camera, as the frame loop does.
    void beginFrame();
    // Waits for the drawing and reads the framebuffer, top row first.
    QImage grab();
    // Where a world point lands in grabbed pictures (top-left origin), for the current matrices.
    QPoint project(float x, float y, float z);
    // RGBA of the clear colour as read back.
    QRgb background() const { return background_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    int width_;
    int height_;
    TCamera camera_;
    QRgb background_ = 0;
};

// Saves the picture as <name>.png under $DODARI_TEST_OUTPUT (when set); returns the file name.
std::string SavePicture(const QImage& image, const std::string& name);

} // namespace dodari::test
