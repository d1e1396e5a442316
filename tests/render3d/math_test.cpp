/*
 * Unit tests that fix the conventions of the render3d math helpers. They cover normalising zero
 * input, the operand order of delta, subtract and cross, and matrix multiply as row times column
 * with the right operand applied to points first. They also check that Euler and quaternion
 * matrices are proper rotations, that slerp hits its endpoints and takes the short way, plane
 * normalisation and construction, the frustum cube test, and colour and trig helpers. Each test
 * stands alone; results that pass through trig are compared componentwise within kEps by the two
 * ExpectNear overloads.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/matrix4.h"
#include "render3d/plane.h"
#include "render3d/quaternion.h"
#include "render3d/scalar_math.h"
#include "render3d/vector3.h"

namespace dodari {
namespace {

// Tolerance for results that go through sin, cos or sqrt; exact comparisons are kept for values
// that involve only exact float arithmetic.
constexpr float kEps = 1e-5f;

void ExpectNear(const TVector3& a, const TVector3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(const TQuaternion& a, const TQuaternion& b, float eps = kEps)
{
    EXPECT_NEAR(a.w, b.w, eps);
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Zero vectors and zero quaternions must come back as exact zeros, not NaN, so callers need no
// length guard. Nonzero input is still scaled to unit length: (3,0,4) has length 5 and becomes
// (0.6,0,0.8).
TEST(VectorMath, NormalisingZeroGivesZeroNotNaN)
{
    EXPECT_EQ(VecNormalize({0, 0, 0}), (TVector3{0, 0, 0}));
    const TQuaternion q = QuatNormalize({0, 0, 0, 0});
    EXPECT_EQ(q, (TQuaternion{0, 0, 0, 0}));
    ExpectNear(VecNormalize({3, 0, 4}), {0.6f, 0.0f, 0.8f});
    ExpectNear(QuatNormalize({2, 0, 0, 0}), {1, 0, 0, 0});
}

// VecDelta(a, b) is b minus a, while VecSub(a, b) is a minus b. With a=(1,2,3) and b=(4,6,8) they
// give (3,4,5) and (-3,-4,-5).
TEST(VectorMath, DeltaAndSubHaveOppositeOperandOrder)
{
    const TVector3 a{1, 2, 3}, b{4, 6, 8};
    EXPECT_EQ(VecDelta(a, b), (TVector3{3, 4, 5}));
    EXPECT_EQ(VecSub(a, b), (TVector3{-3, -4, -5}));
    EXPECT_EQ(VecAdd(a, b), (TVector3{5, 8, 11}));
    EXPECT_EQ(VecNegate(a), (TVector3{-1, -2, -3}));
    EXPECT_EQ(VecScale(a, 2), (TVector3{2, 4, 6}));
    EXPECT_EQ(VecDot(a, b), 4 + 12 + 24);
    EXPECT_FLOAT_EQ(VecLength(2, 3, 6), 7.0f);
}

// Right-handed cross product: x cross y is +z, and swapping the operands flips the sign. The last
// line checks each component against the textbook formula.
TEST(VectorMath, CrossFollowsOperandOrder)
{
    const TVector3 x{1, 0, 0}, y{0, 1, 0};
    EXPECT_EQ(VecCross(x, y), (TVector3{0, 0, 1}));
    EXPECT_EQ(VecCross(y, x), (TVector3{0, 0, -1}));
    EXPECT_EQ(VecCross({1, 2, 3}, {4, 5, 6}), (TVector3{2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4}));
}

// The comparison is exact, so even 1e-30 counts as nonzero; negative zero compares equal to zero
// and passes.
TEST(VectorMath, IsZeroIsExact)
{
    EXPECT_TRUE(VecIsZero({0, 0, 0}));
    EXPECT_TRUE(VecIsZero({-0.0f, 0, 0}));
    EXPECT_FALSE(VecIsZero({0, 1e-30f, 0}));
}

// Column 3 holds the translation, and MatrixMultiply(a, b) applied to a point runs b first. So
// translate*scale gives 1*2+5=7, and scale*translate gives (1+5)*2=12.
TEST(MatrixMath, MultiplyIsRowTimesColumnInOperandOrder)
{
    TMatrix4 translate = MatrixIdentity();
    translate.at(0, 3) = 5; // x += 5
    TMatrix4 scale = MatrixIdentity();
    scale.at(0, 0) = 2; // x *= 2
    const TVector3 p{1, 0, 0};
    // (translate * scale) p scales first: 1*2 + 5.
    EXPECT_FLOAT_EQ(MatrixTransformPoint(MatrixMultiply(translate, scale), p).x, 7.0f);
    EXPECT_FLOAT_EQ(MatrixTransformPoint(MatrixMultiply(scale, translate), p).x, 12.0f);

    // a holds 1..16 and b holds 16..1 in m order. The expected sum follows from at(i, j) reading
    // m[i*4+j], which makes row 1 of a equal to m[4..7].
    TMatrix4 a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = float(i + 1);
        b.m[i] = float(16 - i);
    }
    const TMatrix4 c = MatrixMultiply(a, b);
    // Row 1 of a is 5..8, column 2 of b is 14, 10, 6, 2.
    EXPECT_FLOAT_EQ(c.at(1, 2), 5 * 14 + 6 * 10 + 7 * 6 + 8 * 2);
    EXPECT_EQ(MatrixMultiply(a, MatrixIdentity()), a);
}

// Zero angles must give exactly the identity, so RotateAroundOrigin reduces to adding the origin
// with no rounding.
TEST(MatrixMath, EulerWithZeroAnglesIsIdentity)
{
    EXPECT_EQ(MatrixFromEuler({0, 0, 0}), MatrixIdentity());
    const TVector3 v{1.5f, -2.25f, 3.0f}, origin{10, 20, 30};
    EXPECT_EQ(RotateAroundOrigin({0, 0, 0}, v, origin), VecAdd(origin, v));
}

struct SingleAxisCase {
    TVector3 angles;
    TVector3 v;
    TVector3 expected;
};

class EulerSingleAxis : public ::testing::TestWithParam<SingleAxisCase> {};

// Rotating about (1,1,1) must equal the plain rotation plus that origin, which shows the origin is
// subtracted and added back.
TEST_P(EulerSingleAxis, ReducesToPlainRotation)
{
    const auto& c = GetParam();
    ExpectNear(RotateAroundOrigin(c.angles, c.v, {1, 1, 1}), VecAdd({1, 1, 1}, c.expected));
}

constexpr float kHalfPi = float(Pi / 2);
// Each row is a quarter turn about one axis, with cos=0 and sin=1. For z, v=(1,0,0) dotted with
// row 0 (0,1,0) gives 0 and with row 1 (-1,0,0) gives -1, hence (0,-1,0).
INSTANTIATE_TEST_SUITE_P(Table, EulerSingleAxis,
                         ::testing::Values(
                             // z only: row 0 (cz, sz, 0), row 1 (-sz, cz, 0)
                             SingleAxisCase{{0, 0, kHalfPi}, {1, 0, 0}, {0, -1, 0}},
                             SingleAxisCase{{0, 0, kHalfPi}, {0, 1, 0}, {1, 0, 0}},
                             // y only: row 0 (cy, 0, sy), row 2 (-sy, 0, cy)
                             SingleAxisCase{{0, kHalfPi, 0}, {1, 0, 0}, {0, 0, -1}},
                             SingleAxisCase{{0, kHalfPi, 0}, {0, 0, 1}, {1, 0, 0}},
                             // x only: row 1 (0, cx, sx), row 2 (0, -sx, cx)
                             SingleAxisCase{{kHalfPi, 0, 0}, {0, 1, 0}, {0, 0, -1}},
                             SingleAxisCase{{kHalfPi, 0, 0}, {0, 0, 1}, {0, 1, 0}}));

// Rows of the 3x3 block must be orthonormal (dot 1 with themselves, 0 with each other), and a
// determinant of +1 rules out a reflection. The fourth row and column stay affine.
TEST(MatrixMath, EulerMatrixIsARotation)
{
    const TMatrix4 r = MatrixFromEuler({0.3f, -1.1f, 2.0f});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += r.at(i, k) * r.at(j, k);
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, kEps);
        }
    const float det = r.at(0, 0) * (r.at(1, 1) * r.at(2, 2) - r.at(1, 2) * r.at(2, 1)) -
                      r.at(0, 1) * (r.at(1, 0) * r.at(2, 2) - r.at(1, 2) * r.at(2, 0)) +
                      r.at(0, 2) * (r.at(1, 0) * r.at(2, 1) - r.at(1, 1) * r.at(2, 0));
    EXPECT_NEAR(det, 1.0f, kEps);
    EXPECT_EQ(r.at(3, 3), 1.0f);
    EXPECT_EQ(r.at(0, 3), 0.0f);
}

// Quaternions are ordered w,x,y,z; {h,0,0,h} has half-angle 45 degrees about z. Here a positive
// turn maps x to +y, the opposite direction from the Euler table above.
TEST(QuaternionMath, ToMatrixMatchesTheRotationItEncodes)
{
    EXPECT_EQ(QuatToMatrix({1, 0, 0, 0}), MatrixIdentity());
    const float h = float(std::sqrt(0.5));
    const TMatrix4 m = QuatToMatrix({h, 0, 0, h}); // 90 degrees about z
    ExpectNear(MatrixRotateVector(m, {1, 0, 0}), {0, 1, 0});
    ExpectNear(MatrixRotateVector(m, {0, 1, 0}), {-1, 0, 0});
    ExpectNear(MatrixRotateVector(QuatToMatrix({h, h, 0, 0}), {0, 1, 0}), {0, 0, 1}); // about x
    ExpectNear(MatrixRotateVector(QuatToMatrix({h, 0, h, 0}), {0, 0, 1}), {1, 0, 0}); // about y
    EXPECT_EQ(m.at(3, 3), 1.0f);
    EXPECT_EQ(m.at(2, 3), 0.0f);
}

// Halfway between 0 and 90 degrees about z is 45 degrees, whose half-angle pi/8 gives (cos, 0, 0,
// sin).
TEST(QuaternionMath, SlerpEndpointsAndMidpoint)
{
    const float h = float(std::sqrt(0.5));
    const TQuaternion q1{1, 0, 0, 0}, q2{h, 0, 0, h};
    ExpectNear(QuatSlerp(q1, q2, 0.0f), q1);
    ExpectNear(QuatSlerp(q1, q2, 1.0f), q2);
    const float c = float(std::cos(Pi / 8)), s = float(std::sin(Pi / 8));
    ExpectNear(QuatSlerp(q1, q2, 0.5f), {c, 0, 0, s});
}

// The dot product of q1 and q2 is negative, so slerp negates q2 before blending and t=1 returns
// +q2's components.
TEST(QuaternionMath, SlerpTakesTheShortWay)
{
    const float h = float(std::sqrt(0.5));
    const TQuaternion q1{1, 0, 0, 0}, q2{-h, 0, 0, -h};
    // t = 1 gives -q2, the same rotation on q1's side.
    ExpectNear(QuatSlerp(q1, q2, 1.0f), {h, 0, 0, h});
}

// When q2 is exactly -q1, negating it makes both ends equal, so every weight returns q1.
TEST(QuaternionMath, SlerpOfOppositeSignsIsTheFirstForEveryWeight)
{
    const TQuaternion q1 = QuatNormalize({0.5f, 0.1f, -0.7f, 0.2f});
    const TQuaternion q2{-q1.w, -q1.x, -q1.y, -q1.z};
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
        ExpectNear(QuatSlerp(q1, q2, t), q1);
}

// For nearly equal inputs slerp blends with plain linear weights and skips renormalising. r.w is
// the exact average, and r.x is half of 0.001.
TEST(QuaternionMath, SlerpNearlyEqualBlendsLinearlyWithoutNormalising)
{
    const TQuaternion q1{1, 0, 0, 0}, q2{0.9999f, 0.001f, 0, 0};
    const TQuaternion r = QuatSlerp(q1, q2, 0.5f);
    EXPECT_FLOAT_EQ(r.w, 0.5f * 1 + 0.5f * 0.9999f);
    EXPECT_FLOAT_EQ(r.x, 0.0005f);
}

// All four coefficients are divided by the normal's length, 5: (0,3,4,10) becomes (0,0.6,0.8,2). A
// zero normal leaves the plane untouched, d included.
TEST(PlaneMath, NormaliseDividesAllFourAndLeavesDegenerateAlone)
{
    TPlane p{0, 3, 4, 10};
    PlaneNormalize(p);
    EXPECT_EQ(p, (TPlane{0, 0.6f, 0.8f, 2}));
    TPlane zero{0, 0, 0, 5};
    PlaneNormalize(zero);
    EXPECT_EQ(zero, (TPlane{0, 0, 0, 5}));
}

// The normal is (p2-p1) cross (p3-p1) = (1,0,0) cross (0,1,0) = +z, and d = -n·p1 = -2. Points on
// the normal's side evaluate positive. Collinear points give an all-zero plane.
TEST(PlaneMath, FromPointsFacesTheCrossProduct)
{
    const TPlane p = PlaneFromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2}); // z = 2, normal +z
    EXPECT_FLOAT_EQ(p.c, 1.0f);
    EXPECT_FLOAT_EQ(p.d, -2.0f);
    EXPECT_GT(PlaneEvaluate(p, {5, 5, 3}), 0.0f);
    EXPECT_LT(PlaneEvaluate(p, {5, 5, 1}), 0.0f);
    EXPECT_EQ(PlaneFromPoints({1, 1, 1}, {2, 2, 2}, {3, 3, 3}), (TPlane{0, 0, 0, -0.0f}));
}

// The second argument acts as a half-extent: centre 10 spans 9..11 and crosses x=10. Centre -1
// spans -2..0, and a best corner that evaluates to exactly 0 is rejected. Centre y=200 fails plane
// (0,-1,0,100) because -199+100 < 0.
TEST(PlaneMath, CubeInFrustum)
{
    // A box 0 < x < 10 made of six planes; the other five are always satisfied.
    TPlane planes[6] = {{-1, 0, 0, 10}, {1, 0, 0, 0}, {0, 1, 0, 100}, {0, -1, 0, 100},
                        {0, 0, 1, 100}, {0, 0, -1, 100}};
    EXPECT_TRUE(CubeInFrustum(planes, 1, 5, 0, 0));
    EXPECT_TRUE(CubeInFrustum(planes, 1, 10, 0, 0)) << "straddles the right plane";
    EXPECT_TRUE(CubeInFrustum(planes, 1, -0.5f, 0, 0)) << "straddles the left plane";
    EXPECT_FALSE(CubeInFrustum(planes, 1, 12, 0, 0));
    EXPECT_FALSE(CubeInFrustum(planes, 1, -1, 0, 0)) << "touching from outside counts as outside";
    EXPECT_FALSE(CubeInFrustum(planes, 1, 5, 0, 200)) << "rejected by a later plane";
}

// SplitColour takes red from the lowest byte, then green, then blue; the top byte is not returned.
TEST(ScalarMath, ConstantsColourAndSinCos)
{
    EXPECT_EQ(WorldScale, 1.0f / 128.0f);
    const TRgbBytes c = SplitColour(0xFF332211u);
    EXPECT_EQ(c.red, 0x11);
    EXPECT_EQ(c.green, 0x22);
    EXPECT_EQ(c.blue, 0x33);
    const SinCosPair sc = SinCos(float(Pi / 6));
    EXPECT_NEAR(sc.sin, 0.5f, kEps);
    EXPECT_NEAR(sc.cos, float(std::sqrt(3.0) / 2), kEps);
    EXPECT_NEAR(DegToRad(180.0f), float(Pi), kEps);
}

} // namespace
} // namespace dodari
