/*
 * Turns a face's transparency value into GL blend factors and an alpha, then sets both on the
 * current context.
 */
#include "render3d/transparency.h"

#include <GL/gl.h>

#include <cmath>

namespace dodari {

TTransparencyBlend TransparencyBlend(float t, TBlendForm form)
{
    if (std::isnan(t))
        return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.0f};
    // Negative t scales what is behind by one minus the source colour, at alpha -t.
    if (t < 0.0f)
        return {GL_ZERO, GL_ONE_MINUS_SRC_COLOR, -t};
    if (t < 1.0f)
        return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, t};
    // Batches scale the background by one minus the source colour instead of adding it in full; t
    // = 1.5 gives alpha 0.5.
    if (t < 2.0f)
        return {GL_ONE, form == TBlendForm::Immediate ? GLenum(GL_ONE) : GLenum(GL_ONE_MINUS_SRC_COLOR), t - 1.0f};
    return {GL_ONE, GL_ONE, t - 2.0f};
}

void ApplyTransparency(float t, TBlendForm form)
{
    const TTransparencyBlend b = TransparencyBlend(t, form);
    glBlendFunc(b.source, b.destination);
    glColor4f(1.0f, 1.0f, 1.0f, b.alpha);
}

} // namespace dodari
