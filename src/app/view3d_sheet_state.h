#pragma once
// What the 3D sheet's source files share and nobody else sees: the sheet's state and a few small
// text helpers.
#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

#include "app/display_text.h"
#include "level/orv_level.h"
#include "platform/cp1252.h"
#include "render3d/camera.h"
#include "render3d/object_renderer.h"
#include "render3d/tex_provider.h"

namespace dodari {

namespace view3d {

inline const QString kTitle = QStringLiteral("DodAri Viewer");
inline const QString kAddAnimation = QString::fromUtf8("Add animation\u2026");

// The button face as the model code splits colours: red in the low byte.
inline std::uint32_t packedColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// A message that names its entry once, first.
inline std::string namingEntry(const std::string& path, const std::string& problem) {
    return problem.rfind(path, 0) == 0 ? problem : path + ": " + problem;
}

} // namespace view3d

struct T3DSheetState {
    TCamera camera;
    TTexProvider textures;
    int lastX = 0;
    int lastY = 0;
    bool focus = false;
    QObject* input = nullptr;
    std::size_t reportedTextureProblems = 0;
    bool textureReportQueued = false;
    // The panel's frame count when the frame-rate display last read it: the display counts from
    // there rather than resetting a counter others read too.
    std::uint64_t framesSeen = 0;
    TOrv_Level level;
    std::string lastPickMethod;

    ~T3DSheetState() {
        delete input; // it reads this state; nothing may reach it once the state is gone
        if (RenderCamera() == &camera)
            SetRenderCamera(nullptr);
    }
};

} // namespace dodari
