/*
 * Sets the fixed-function state on the current context with one fixed sequence of calls; it reads
 * nothing back.
 */
#include "render3d/gl_context_state.h"

#include <GL/gl.h>

namespace dodari {

void ApplyRenderingContextState()
{
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_NORMALIZE);
    glEnable(GL_ALPHA_TEST);
    // Texels whose alpha is exactly 0 are discarded, so transparent texture parts write no depth.
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

} // namespace dodari
