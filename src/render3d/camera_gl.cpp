// The camera's OpenGL side, kept apart so the rest of the camera works without a context.
#include <GL/gl.h>
#include <GL/glu.h>

#include "render3d/camera.h"

namespace dodari {

void TCamera::Apply()
{
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    UpdatePlanes([](float* projection, float* modelView) {
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    });
}

void TCamera::DrawAxes() const
{
    const bool textured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (textured) {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LINE_SMOOTH);
    }
    glLineWidth(1.0f);
    glColor3f(0.1f, 0.1f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(eye.x, eye.y, eye.z);
    glVertex3f(target.x, target.y, target.z);
    glEnd();

    glLineWidth(2.0f);
    auto axis = [this](const TVector3& a, float r, float g, float b) {
        glColor3f(r, g, b);
        glBegin(GL_LINES);
        glVertex3f(eye.x, eye.y, eye.z);
        glVertex3f(eye.x + a.x, eye.y + a.y, eye.z + a.z);
        glEnd();
    };
    axis(axisX, 1.0f, 0.0f, 0.0f);
    axis(axisY, 0.0f, 1.0f, 0.0f);
    axis(axisZ, 0.0f, 0.0f, 1.0f);

    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LINE_SMOOTH);
    }
}

} // namespace dodari
