// The export's blend table against the viewer's: every range of a face's transparency value gives
// the alpha the viewer draws it with, and a value that is not a number hides the face in both.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "export/face_blend.h"
#include "render3d/transparency.h"

namespace dodari {
namespace {

TEST(FaceBlend, EachRangeGivesTheViewersAlpha)
{
    const struct {
        float t;
        const char* mode;
        float alpha;
    } cases[] = {
        {0.0f, "opaque", 1.0f},       {-0.5f, "darken", 0.5f},   {0.25f, "alpha", 0.25f},
        {1.5f, "additive", 0.5f},     {2.75f, "additive", 0.75f}, {std::nanf(""), "alpha", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const FaceBlend b = BlendForTransparency(c.t);
        EXPECT_EQ(std::string(b.mode), c.mode);
        EXPECT_FLOAT_EQ(b.alpha, c.alpha);
        if (c.t != 0.0f) // the viewer's table covers translucent faces only
            EXPECT_FLOAT_EQ(TransparencyBlend(c.t, TBlendForm::Immediate).alpha, c.alpha);
    }
}

} // namespace
} // namespace dodari
