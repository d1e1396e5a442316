/*
 * Tests TCamera: SetView derives axisZ as the unit view direction, axisX as view cross up, and
 * axisY as axisX cross view; MoveForward and Strafe shift eye and target together and set
 * planesStale; UpdatePlanes runs its callback only while planesStale is set and then derives six
 * unit-length clip planes; CubeVisible tests cubes against those planes. Perspective and LookAt
 * fill column-major arrays laid out like gluPerspective and gluLookAt, so the plane code gets
 * realistic matrices without a GL context. RefreshPlanes reports whether the callback ran, so
 * tests can see when planes were recomputed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/camera.h"
#include "render3d/scalar_math.h"

namespace dodari {
namespace {

constexpr float kEps = 1e-5f;

void ExpectNear(const TVector3& a, const TVector3& b)
{
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

// Column-major matrices as gluPerspective and gluLookAt build them, to feed the plane code the
// matrices OpenGL would hand back.
void Perspective(float fovyDeg, float aspect, float zNear, float zFar, float out[16])
{
    // Cotangent of half the vertical field of view; 45 degrees gives about 2.414.
    const float f = 1.0f / std::tan(DegToRad(fovyDeg) / 2);
    std::fill(out, out + 16, 0.0f);
    out[0] = f / aspect;
    out[5] = f;
    // These two entries map eye-space depth zNear to -1 and zFar to +1 after the perspective
    // divide.
    out[10] = (zFar + zNear) / (zNear - zFar);
    out[11] = -1;
    out[14] = 2 * zFar * zNear / (zNear - zFar);
}

void LookAt(const TVector3& eye, const TVector3& target, const TVector3& up, float out[16])
{
    const TVector3 f = VecNormalize(VecDelta(eye, target));
    const TVector3 s = VecNormalize(VecCross(f, up));
    const TVector3 u = VecCross(s, f);
    std::fill(out, out + 16, 0.0f);
    out[0] = s.x;
    out[4] = s.y;
    out[8] = s.z;
    out[1] = u.x;
    out[5] = u.y;
    out[9] = u.z;
    out[2] = -f.x;
    out[6] = -f.y;
    out[10] = -f.z;
    out[12] = -VecDot(s, eye);
    out[13] = -VecDot(u, eye);
    out[14] = VecDot(f, eye);
    out[15] = 1;
}

// Applies the camera's planes as the program's projection and the camera's view would give them.
int RefreshPlanes(TCamera& cam)
{
    // Counts callback runs, 0 or 1 per call, so a test can see whether UpdatePlanes recomputed.
    int reads = 0;
    cam.UpdatePlanes([&](float* projection, float* modelView) {
        ++reads;
        Perspective(45.0f, 4.0f / 3.0f, 0.1f, 50.0f, projection);
        LookAt(cam.eye, cam.target, cam.up, modelView);
    });
    return reads;
}

bool Inside(const TCamera& cam, const TVector3& p, int plane)
{
    // A point is inside a plane only when it lies strictly on the positive side.
    return PlaneEvaluate(cam.planes[static_cast<std::size_t>(plane)], p) > 0;
}

bool InsideAll(const TCamera& cam, const TVector3& p)
{
    for (int i = 0; i < 6; ++i)
        if (!Inside(cam, p, i))
            return false;
    return true;
}

TEST(CameraAxes, FollowTheViewAndTheDownwardUp)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    EXPECT_EQ(cam.axisZ, (TVector3{0, 0, 1}));
    EXPECT_EQ(cam.axisX, (TVector3{1, 0, 0})); // F x U
    EXPECT_EQ(cam.axisY, (TVector3{0, -1, 0})); // X x F
    EXPECT_TRUE(cam.planesStale);

    // An up vector that is not perpendicular to the view: the side axes are not normalised again.
    cam.SetView({0, 0, 0}, {0, 0, 5}, {0, -3, 1});
    // Up (0, -3, 1) normalised is (0, -3, 1)/sqrt(10); crossed with F = (0, 0, 1) it gives
    // (3/sqrt(10), 0, 0), length about 0.949, and X cross F gives (0, -k, 0).
    const float k = 3.0f / std::sqrt(10.0f);
    ExpectNear(cam.axisX, {k, 0, 0});
    ExpectNear(cam.axisY, {0, -k, 0});
    EXPECT_NEAR(VecDot(cam.axisY, cam.axisZ), 0.0f, kEps);
}

TEST(CameraAxes, UpAlongTheViewGivesZeroSideAxes)
{
    TCamera cam;
    // Up is parallel to the view direction, so both cross products vanish.
    cam.SetView({0, 0, 0}, {0, 4, 0}, {0, -1, 0});
    EXPECT_TRUE(VecIsZero(cam.axisX));
    EXPECT_TRUE(VecIsZero(cam.axisY));
    cam.Strafe(1.0f);
    EXPECT_EQ(cam.eye, (TVector3{0, 0, 0})) << "no side direction to strafe along";
    cam.MoveForward(1.0f);
    // Forward still moves one unit along the unit axis, and target stays 4 ahead at y = 5.
    EXPECT_EQ(cam.eye, (TVector3{0, 1, 0}));
    EXPECT_EQ(cam.target, (TVector3{0, 5, 0}));
}

TEST(CameraMoves, ForwardAndBackKeepTheDistance)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    // Cleared by hand so the test can see the move set it again.
    cam.planesStale = false;
    cam.MoveForward(0.5f);
    EXPECT_EQ(cam.eye, (TVector3{0, 0, -1.5f}));
    EXPECT_EQ(cam.target, (TVector3{0, 0, 0.5f}));
    EXPECT_TRUE(cam.planesStale);
    cam.MoveForward(-3.0f);
    // -1.5 - 3 = -4.5; target moves by the same amount to -2.5, keeping the distance at 2.
    EXPECT_EQ(cam.eye, (TVector3{0, 0, -4.5f}));
    EXPECT_FLOAT_EQ(VecLength(VecDelta(cam.eye, cam.target)), 2.0f);
    EXPECT_EQ(cam.axisZ, (TVector3{0, 0, 1})) << "moving does not touch the axes";
}

TEST(CameraMoves, StrafeGoesAlongViewCrossUp)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    cam.planesStale = false;
    cam.Strafe(2.0f); // (0,0,2) x (0,-1,0) = (2,0,0)
    EXPECT_EQ(cam.eye, (TVector3{2, 0, -2}));
    EXPECT_EQ(cam.target, (TVector3{2, 0, 0}));
    EXPECT_TRUE(cam.planesStale);
    cam.Strafe(-2.0f);
    EXPECT_EQ(cam.eye, (TVector3{0, 0, -2}));
}

TEST(CameraPlanes, RecomputedOnlyWhenStale)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    EXPECT_EQ(RefreshPlanes(cam), 1);
    EXPECT_FALSE(cam.planesStale);
    EXPECT_EQ(RefreshPlanes(cam), 0);
    cam.MoveForward(0.1f);
    EXPECT_EQ(RefreshPlanes(cam), 1);
    EXPECT_EQ(RefreshPlanes(cam), 0);
    // Writing eye or target directly bypasses the moves, so staleness must be set by whoever
    // writes them.
    cam.planesStale = true; // the mouse controls mark it after writing the vectors
    EXPECT_EQ(RefreshPlanes(cam), 1);
}

TEST(CameraPlanes, AreNormalisedAndBoundTheView)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    RefreshPlanes(cam);
    for (const TPlane& p : cam.planes)
        EXPECT_NEAR(VecLength(p.a, p.b, p.c), 1.0f, kEps);
    EXPECT_TRUE(InsideAll(cam, cam.target));
    EXPECT_TRUE(InsideAll(cam, {0, 0, 40}));
    // Eye at z = -2 with near 0.1 puts the near plane at z = -1.9; -2.05 lies behind it.
    EXPECT_FALSE(Inside(cam, {0, 0, -2.05f}, PlaneNear)) << "closer than the near distance";
    EXPECT_FALSE(Inside(cam, {0, 0, 49}, PlaneFar)) << "beyond the far distance (51 from the eye)";
    EXPECT_TRUE(Inside(cam, {0, 0, 47}, PlaneFar));
    // The camera looks along +z with y down, so the view's right is +x.
    EXPECT_FALSE(Inside(cam, {10, 0, 0}, PlaneRight));
    EXPECT_TRUE(Inside(cam, {10, 0, 0}, PlaneLeft));
    EXPECT_FALSE(Inside(cam, {-10, 0, 0}, PlaneLeft));
    EXPECT_FALSE(Inside(cam, {0, -10, 0}, PlaneTop)) << "y grows downwards, so -y is up";
    EXPECT_FALSE(Inside(cam, {0, 10, 0}, PlaneBottom));
}

TEST(CameraPlanes, CubeTestAgainstTheView)
{
    TCamera cam;
    cam.SetView({0, 0, -2}, {0, 0, 0}, {0, -1, 0});
    RefreshPlanes(cam);
    EXPECT_TRUE(cam.CubeVisible(0.5f, 0, 0, 0));
    EXPECT_TRUE(cam.CubeVisible(1.0f, 0, 0, -2)) << "around the eye, straddling the near plane";
    // These three cubes lie behind the eye, far off to the side, and beyond the far plane at z =
    // 48.
    EXPECT_FALSE(cam.CubeVisible(0.5f, 0, 0, -10)) << "behind the camera";
    EXPECT_FALSE(cam.CubeVisible(0.5f, 30, 0, 0));
    EXPECT_FALSE(cam.CubeVisible(1.0f, 0, 0, 100));
}

} // namespace
} // namespace dodari
