// The camera's mouse rules on their own: which rule a set of keys and buttons chooses, what each
// drag does to eye, target and axes, and that a drag of zero pixels changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "app/camera_mouse.h"
#include "render3d/matrix4.h"

namespace dodari {
namespace {

// This tolerance is for results that are rebuilt through rotation matrices and normalisation.
// Exact comparison would fail on float rounding.
constexpr float kTol = 1e-4f;

// Eye, target and up are off the axes, so every component of a rotation or pan affects the result.
// Clearing planesStale lets each move test check that the move sets it.
TCamera startCamera() {
    TCamera c;
    c.SetView({0.3f, -0.2f, -2.0f}, {0.1f, 0.1f, 0.5f}, {0.0f, -1.0f, 0.0f});
    c.planesStale = false;
    return c;
}

void expectNear(const TVector3& a, const TVector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}

// This compares exactly rather than within kTol. It is used only where both cameras should have
// gone through the same arithmetic.
void expectSameCamera(const TCamera& a, const TCamera& b) {
    EXPECT_EQ(a.eye, b.eye);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.up, b.up);
    EXPECT_EQ(a.axisX, b.axisX);
    EXPECT_EQ(a.axisY, b.axisY);
    EXPECT_EQ(a.axisZ, b.axisZ);
    EXPECT_EQ(a.planesStale, b.planesStale);
}

TMouseShift shift(bool ctrl, bool left, bool right, bool middle, bool dbl = false) {
    TMouseShift s;
    s.ctrl = ctrl;
    s.left = left;
    s.right = right;
    s.middle = middle;
    s.doubleClick = dbl;
    return s;
}

// The table fixes the priority. A double-click is ignored even with left held, ctrl with left
// dollies instead of looking, left outranks right and middle, and middle outranks right. Ctrl
// changes nothing for right or for no button.
TEST(CameraMouseRule, FirstRuleThatAppliesWins) {
    struct Case {
        const char* name;
        TMouseShift shift;
        CameraMouseRule rule;
    };
    const Case cases[] = {
        {"no button", shift(false, false, false, false), CameraMouseRule::Track},
        {"ctrl alone", shift(true, false, false, false), CameraMouseRule::Track},
        {"left", shift(false, true, false, false), CameraMouseRule::Look},
        {"left and right", shift(false, true, true, false), CameraMouseRule::Look},
        {"left and middle", shift(false, true, false, true), CameraMouseRule::Look},
        {"ctrl and left", shift(true, true, false, false), CameraMouseRule::DollyStrafe},
        {"ctrl, left and right", shift(true, true, true, false), CameraMouseRule::DollyStrafe},
        {"middle", shift(false, false, false, true), CameraMouseRule::Pan},
        {"middle and right", shift(false, false, true, true), CameraMouseRule::Pan},
        {"right", shift(false, false, true, false), CameraMouseRule::Orbit},
        {"ctrl and right", shift(true, false, true, false), CameraMouseRule::Orbit},
        {"double-click", shift(false, true, false, false, true), CameraMouseRule::Ignore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cameraMouseRule(c.shift), c.rule) << c.name;
}

TEST(CameraMouseMove, ZeroMovementChangesNothing) {
    // Look, pan and orbit keep the stored position on a zero move; dolly and tracking store it.
    struct Case {
        const char* name;
        TMouseShift shift;
        bool stores;
    };
    const Case cases[] = {
        {"look", shift(false, true, false, false), false},
        {"look with right held", shift(false, true, true, false), false},
        {"pan", shift(false, false, false, true), false},
        {"orbit", shift(false, false, true, false), false},
        {"dolly and strafe", shift(true, true, false, false), true},
        {"no button", shift(false, false, false, false), true},
        {"double-click", shift(false, true, false, false, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCamera cam = startCamera();
        const TCamera before = cam;
        // Start and end are both (40, 30), so the delta is zero. The return value says whether the
        // caller should store the new position.
        EXPECT_EQ(cameraMouseMove(cam, c.shift, 40, 30, 40, 30), c.stores);
        EXPECT_EQ(cam.eye, before.eye);
        EXPECT_EQ(cam.target, before.target);
        EXPECT_EQ(cam.axisX, before.axisX);
        EXPECT_EQ(cam.axisY, before.axisY);
        EXPECT_EQ(cam.axisZ, before.axisZ);
    }
}

// Here the drag is not zero, so this checks that these two shifts ignore movement entirely, with
// planesStale left false.
TEST(CameraMouseMove, NoButtonAndDoubleClickLeaveTheCameraAlone) {
    for (const TMouseShift& s : {shift(false, false, false, false), shift(false, true, false, false, true)}) {
        TCamera cam = startCamera();
        const TCamera before = cam;
        cameraMouseMove(cam, s, 0, 0, 75, -20);
        expectSameCamera(cam, before);
    }
}

TEST(CameraMouseMove, LookTurnsTheTargetAboutTheEye) {
    TCamera cam = startCamera();
    const TCamera before = cam;
    // 128 pixels to the left and 64 down: a = 1, b = 0.5.
    ASSERT_TRUE(cameraMouseMove(cam, shift(false, true, false, false), 200, 100, 72, 164));
    // Look scales 128 pixels to one unit: dx = 72 - 200 = -128 gives a = 1 about axisY. dy = 64
    // gives b = 0.5 about axisX. The view offset and every axis turn by the same matrix about the
    // fixed eye.
    const TVector3 omega = VecAdd(VecScale(before.axisY, 1.0f), VecScale(before.axisX, 0.5f));
    const TMatrix4 r = MatrixFromEuler(omega);
    EXPECT_EQ(cam.eye, before.eye);
    expectNear(cam.target, VecAdd(before.eye, MatrixRotateVector(r, VecSub(before.target, before.eye))), "target");
    expectNear(cam.axisX, MatrixRotateVector(r, before.axisX), "axis X");
    expectNear(cam.axisY, MatrixRotateVector(r, before.axisY), "axis Y");
    expectNear(cam.axisZ, MatrixRotateVector(r, before.axisZ), "axis Z");
    // Turning must keep the eye-to-target distance.
    EXPECT_NEAR(VecLength(VecSub(cam.target, cam.eye)), VecLength(VecSub(before.target, before.eye)), kTol);
    EXPECT_TRUE(cam.planesStale);
}

TEST(CameraMouseMove, LeftAndRightTogetherLookLikeLeftAlone) {
    TCamera left = startCamera();
    TCamera both = startCamera();
    cameraMouseMove(left, shift(false, true, false, false), 10, 10, 43, -7);
    // The cameras are compared exactly, so holding right with left must not add even a rounding
    // difference.
    cameraMouseMove(both, shift(false, true, true, false), 10, 10, 43, -7);
    expectSameCamera(left, both);
}

TEST(CameraMouseMove, CtrlAndLeftDolliesThenStrafes) {
    TCamera cam = startCamera();
    TCamera expected = startCamera();
    // Up by 32 pixels: forward 0.5; right by 16: strafe 0.25.
    ASSERT_TRUE(cameraMouseMove(cam, shift(true, true, false, false), 100, 100, 116, 68));
    // Dolly uses 64 pixels per unit: dy = 68 - 100 = -32 gives forward 0.5 and dx = 16 gives
    // strafe 0.25. MoveForward runs before Strafe because the exact comparison needs the same
    // order of operations.
    expected.MoveForward(0.5f);
    expected.Strafe(0.25f);
    expectSameCamera(cam, expected);
    // This guards against the exact match passing only because neither camera moved.
    EXPECT_NE(cam.eye, startCamera().eye);
}

TEST(CameraMouseMove, PanMovesEyeAndTargetTogether) {
    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {{"left", -64, 0}, {"down", 0, 64}, {"diagonal", 32, -16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCamera cam = startCamera();
        const TCamera before = cam;
        ASSERT_TRUE(cameraMouseMove(cam, shift(false, false, false, true), 50, 50, 50 + c.dx, 50 + c.dy));
        // Pan uses 64 pixels per unit. For "left", dx = -64 gives a = 1 along the side vector
        // (view cross up). For "down", dy = 64 gives b = 1, which moves both points by -1 in world
        // y.
        const float a = static_cast<float>(-c.dx) / 64.0f;
        const float b = static_cast<float>(c.dy) / 64.0f;
        const TVector3 side = VecNormalize(VecCross(VecSub(before.target, before.eye), before.up));
        const TVector3 m = VecAdd(VecScale(side, a), TVector3{0.0f, -b, 0.0f});
        expectNear(cam.eye, VecAdd(before.eye, m), "eye");
        expectNear(cam.target, VecAdd(before.target, m), "target");
        // Eye and target shift by the same vector, so the view direction and axisZ stay exactly
        // equal.
        EXPECT_EQ(cam.axisZ, before.axisZ) << "panning does not turn the camera";
        EXPECT_TRUE(cam.planesStale);
    }
}

TEST(CameraMouseMove, OrbitTurnsTheEyeAboutTheTarget) {
    TCamera cam = startCamera();
    const TCamera before = cam;
    // 64 pixels right and 32 up: a = -1, b = 0.5.
    ASSERT_TRUE(cameraMouseMove(cam, shift(false, false, true, false), 0, 100, 64, 68));
    // Orbit uses 64 pixels per unit with both signs flipped relative to look: dx = 64 gives a = -1
    // and dy = -32 gives b = 0.5. These scale the negated axes, and the eye's offset turns about
    // the fixed target.
    const TVector3 omega =
        VecAdd(VecScale(VecNegate(before.axisY), -1.0f), VecScale(VecNegate(before.axisX), 0.5f));
    const TMatrix4 r = MatrixFromEuler(omega);
    EXPECT_EQ(cam.target, before.target);
    expectNear(cam.eye, VecAdd(before.target, MatrixRotateVector(r, VecSub(before.eye, before.target))), "eye");
    expectNear(cam.axisY, MatrixRotateVector(r, before.axisY), "axis Y");
    EXPECT_NEAR(VecLength(VecSub(cam.eye, cam.target)), VecLength(VecSub(before.eye, before.target)), kTol);
    EXPECT_TRUE(cam.planesStale);
}

TEST(CameraWheel, OneNotchMovesATenthAlongTheView) {
    for (bool up : {true, false}) {
        TCamera cam;
        // The eye is 2 units from the target, so moving 0.1 is a fixed step and not a share of
        // that distance. Eye and target move together, and wheel up moves toward +z, the view
        // direction.
        cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
        cameraWheelNotch(cam, up);
        expectNear(cam.eye, {0, 0, up ? -1.9f : -2.1f}, "eye");
        expectNear(cam.target, {0, 0, up ? 0.1f : -0.1f}, "target");
    }
}

} // namespace
} // namespace dodari
