#include <gtest/gtest.h>

#include <cmath>

#include "anim_fixtures.h"
#include "archive/catalogue.h"
#include "model_builder.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_animation.h"
#include "render3d/tea_writer.h"

namespace dodari {
namespace {

using namespace dodari::test;

// Four vertices on the x axis, one view unit apart; "body" turns about vertex 0 and moves vertex 1,
// "arm" turns about vertex 2 and moves vertex 3, the hand.
TFtlModel Arm()
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(256, 0, 0), Vertex(384, 0, 0)};
    m.groups = {Group("body", 0, {1}), Group("arm", 2, {3})};
    m.namedPoints = {NamedPoint("HAND", 3)};
    return m;
}

TTeaKeyRecord MovedKey(std::int32_t frame, std::size_t groups, TVector3 translation)
{
    TTeaKeyRecord key = Key(frame, groups);
    key.header.translationFlag = 1;
    key.translation = translation;
    return key;
}

void Play(T3DObject& o, const TTeaFile& file)
{
    o.LoadAnimationFromBytes(WriteTea(file), "test", "test.tea");
    o.SetAnimating(true);
}

TVector3 At(const T3DObject& o, std::size_t i) { return o.workingVertices.at(i).position; }

void ExpectNear(const TVector3& actual, const TVector3& expected, const std::string& what = {})
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class Animator : public testing::Test {
protected:
    void SetUp() override { LoadModel(object, Arm()); }
    T3DObject object;
};

TEST_F(Animator, KeySearchAndWeights)
{
    // Whole-model translation 1 at key frame 10 and 3 at key frame 20, 40 frames.
    Play(object, Animation(40, 2, {MovedKey(10, 2, {128, 0, 0}), MovedKey(20, 2, {384, 0, 0})}));
    struct Case {
        std::int32_t frame;
        float x;
        const char* what;
    } cases[] = {
        {10, 1.0f, "on the first key"},  {20, 3.0f, "on the last key"},   {15, 2.0f, "half way"},
        {12, 1.4f, "a fifth of the way"}, {5, 1.0f, "before the first key"}, {30, 3.0f, "after the last key"},
        {50, 1.0f, "frames repeat modulo the frame count"}, {-25, 2.0f, "a negative frame wraps forward (to 15)"},
    };
    for (const Case& c : cases) {
        object.Animate(c.frame);
        ExpectNear(At(object, 0), {c.x, 0, 0}, c.what);
        ExpectNear(At(object, 3), {3 + c.x, 0, 0}, c.what);
    }
}

TEST_F(Animator, GroupRotationIsInterpolatedAboutTheGroupOrigin)
{
    TTeaKeyRecord turned = Key(10, 2);
    turned.groups[1].rotation = RotationZ(90);
    Play(object, Animation(20, 2, {Key(0, 2), turned}));
    object.Animate(10);
    ExpectNear(At(object, 3), {2, 1, 0}, "on the key");
    ExpectNear(At(object, 1), {1, 0, 0}, "other groups stay");
    object.Animate(5);
    const float h = std::sqrt(0.5f);
    ExpectNear(At(object, 3), {2 + h, h, 0}, "half way is half the angle");
    ExpectNear(At(object, 2), {2, 0, 0}, "the origin stays");
}

// A chain: "body" turns about vertex 0 and holds the arm's origin (vertex 2) and the hand
// (vertex 3) in its list; "arm" turns the hand about vertex 2. Groups are posed last to first, so
// the arm turns about its rest origin and the body then turns arm and hand together. The body
// turns about z, the arm about y: the two orders give different hands.
TEST(AnimatorChain, ChildGroupInsideItsParentTurnsFirstThenWithIt)
{
    TFtlModel m = Arm();
    m.groups = {Group("body", 0, {1, 2, 3}), Group("arm", 2, {3})};
    T3DObject o;
    LoadModel(o, m);
    TTeaKeyRecord turned = Key(10, 2);
    turned.groups[0].rotation = RotationZ(90);
    const float s45 = std::sqrt(0.5f);
    turned.groups[1].rotation = {s45, 0, s45, 0}; // 90 degrees about y: x goes to -z
    Play(o, Animation(20, 2, {Key(0, 2), turned}));

    struct Case {
        std::int32_t frame;
        float degrees; // how far both groups have turned
    };
    // Frame 2 of the ten between the keys: the prev key weighs 0.8, so a fifth of the turn.
    for (const Case c : {Case{10, 90.0f}, Case{2, 18.0f}, Case{5, 45.0f}, Case{0, 0.0f}}) {
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
        o.Animate(c.frame);
        const std::string what = "frame " + std::to_string(c.frame);
        // The hand after the arm's turn about (2, 0, 0): (2 + cos, 0, -sin); then the body's turn
        // about the origin moves it, the arm's origin and vertex 1 about z.
        ExpectNear(At(o, 3), {(2 + cs) * cs, (2 + cs) * sn, -sn}, what + ": hand");
        ExpectNear(At(o, 2), {2 * cs, 2 * sn, 0}, what + ": arm origin");
        ExpectNear(At(o, 1), {cs, sn, 0}, what);
        ExpectNear(At(o, 0), {0, 0, 0}, what + ": body origin");
    }
}

TEST_F(Animator, SlerpEdgeCases)
{
    // A quaternion and its negation are the same rotation: the short way between them is no turn.
    TTeaKeyRecord a = Key(0, 2);
    a.groups[1].rotation = RotationZ(90);
    TTeaKeyRecord b = Key(10, 2);
    const TQuaternion q = RotationZ(90);
    b.groups[1].rotation = {-q.w, -q.x, -q.y, -q.z};
    // On a key the stored rotation is normalised first; a zero one turns nothing.
    TTeaKeyRecord scaled = Key(20, 2);
    scaled.groups[1].rotation = {q.w * 3, 0, 0, q.z * 3};
    TTeaKeyRecord zero = Key(30, 2);
    zero.groups[1].rotation = {0, 0, 0, 0};
    Play(object, Animation(40, 2, {a, b, scaled, zero}));
    for (std::int32_t frame : {0, 3, 5, 10, 20}) {
        object.Animate(frame);
        ExpectNear(At(object, 3), {2, 1, 0}, "frame " + std::to_string(frame));
    }
    object.Animate(30);
    ExpectNear(At(object, 3), {3, 0, 0}, "zero rotation");
}

TEST_F(Animator, GroupTranslationAndZoom)
{
    TFtlModel m = Arm();
    m.groups[0].indices = {0, 1}; // the origin is also in its own list
    m.groups[1].indices = {3, 99}; // an index past the vertices is skipped
    T3DObject o;
    LoadModel(o, m);
    TTeaKeyRecord key = Key(0, 2);
    key.groups[0].translation = {0, 128, 0};
    key.groups[1].zoom = {1, 0, 0};
    Play(o, Animation(10, 2, {key}));
    o.Animate(0);
    ExpectNear(At(o, 0), {0, 2, 0}, "the origin moves once more than its group");
    ExpectNear(At(o, 1), {1, 1, 0}, "a group vertex moves once");
    ExpectNear(At(o, 3), {4, 0, 0}, "zoom 1 doubles the distance to the origin");

    o.SetScale(2.0f);
    o.lastFrameShown = -1;
    o.Animate(0);
    ExpectNear(At(o, 1), {1, 2, 0}, "translations follow the animation scale");
}

TEST_F(Animator, AnimationsWithMoreOrFewerGroupsThanTheModel)
{
    TTeaKeyRecord more = Key(0, 3);
    for (auto& g : more.groups)
        g.translation = {0, 128, 0};
    Play(object, Animation(10, 3, {more}));
    object.Animate(0);
    ExpectNear(At(object, 1), {1, 1, 0});
    ExpectNear(At(object, 3), {3, 1, 0});

    TTeaKeyRecord fewer = Key(0, 1);
    fewer.groups[0].translation = {0, 128, 0};
    Play(object, Animation(10, 1, {fewer}));
    object.Animate(0);
    ExpectNear(At(object, 1), {1, 1, 0});
    ExpectNear(At(object, 3), {3, 0, 0}, "group 1 has no transform");
}

TEST_F(Animator, StepPauseAndUnchangedFrames)
{
    // Frame f shows a whole-model translation of f.
    Play(object, Animation(4, 2, {MovedKey(0, 2, {0, 0, 0}), MovedKey(3, 2, {384, 0, 0})}));
    object.paused = true;
    object.Animate(2);
    EXPECT_EQ(object.lastFrameShown, -1) << "paused without a step shows nothing new";

    object.stepRequested = true;
    object.Animate(2);
    EXPECT_EQ(object.lastFrameShown, 0) << "the first step shows frame 0";
    EXPECT_FALSE(object.stepRequested);
    ExpectNear(At(object, 0), {0, 0, 0});
    for (std::int32_t expected : {1, 2, 3, 0}) {
        object.stepRequested = true;
        object.Animate(2);
        EXPECT_EQ(object.lastFrameShown, expected);
        ExpectNear(At(object, 0), {float(expected), 0, 0});
    }

    object.paused = false;
    object.Animate(2);
    ExpectNear(At(object, 0), {2, 0, 0});
    object.workingVertices[0].position = {9, 9, 9};
    object.Animate(6); // frame 2 again
    EXPECT_EQ(At(object, 0), (TVector3{9, 9, 9})) << "an unchanged frame is not recomputed";

    object.SetAnimating(false);
    object.Animate(1);
    ExpectNear(At(object, 0), {0, 0, 0}, "not animating: rest pose, untouched");
}

TEST_F(Animator, EmptyAnimationsShowThePlacedRestPose)
{
    object.SetOffset({10, 0, 0});
    for (const TTeaFile& file : {Animation(0, 2, {MovedKey(0, 2, {128, 0, 0})}), Animation(-3, 2, {Key(0, 2)}),
                                 Animation(10, 2, {})}) {
        Play(object, file);
        object.workingVertices[3].position = {0, 0, 0};
        object.Animate(7);
        EXPECT_EQ(object.lastFrameShown, 0);
        ExpectNear(At(object, 0), {10, 0, 0});
        ExpectNear(At(object, 3), {13, 0, 0});
        object.SetAnimating(false);
    }
}

TEST_F(Animator, PlacementRotationAndTranslation)
{
    object.SetOffset({0, 0, 5});
    object.SetRotation({0, 0, 90});
    object.rotationPivot = {0, 0, 5};
    Play(object, Animation(10, 2, {MovedKey(0, 2, {128, 0, 0})}));
    object.Animate(0);
    // Translated by the key and the offset, then turned about the pivot.
    for (std::size_t i = 0; i < 4; ++i) {
        const TVector3 moved = {float(i) + 1, 0, 5};
        const TVector3 expected = VecAdd(object.rotationPivot,
                                         MatrixRotateVector(object.rotationMatrix, VecSub(moved, object.rotationPivot)));
        ExpectNear(At(object, i), expected, "vertex " + std::to_string(i));
    }

    object.SetAnimating(false);
    for (std::size_t i = 0; i < 4; ++i) {
        const TVector3 expected =
            VecAdd(MatrixRotateVector(object.rotationMatrix, {float(i), 0, 0}), object.offset);
        ExpectNear(At(object, i), expected, "rest pose, vertex " + std::to_string(i));
    }
}

TEST_F(Animator, AttachedObjectsFollowTheirHost)
{
    TFtlModel swordModel = NewFtlModel();
    swordModel.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0)};
    swordModel.namedPoints = {NamedPoint("GRIP", 0)};
    T3DObject sword;
    LoadModel(sword, swordModel);
    ASSERT_TRUE(object.Attach(nullptr, "HAND", sword, nullptr, "GRIP"));

    TTeaKeyRecord key = MovedKey(0, 2, {0, 0, 128});
    key.groups[0].rotation = RotationZ(180); // the body's group does not hold the hand
    key.groups[1].rotation = RotationZ(90);
    key.groups[1].translation = {128, 0, 0};
    Play(object, Animation(10, 2, {key}));
    object.Animate(0);
    ExpectNear(At(object, 3), {3, 1, 1});
    ExpectNear(At(sword, 0), At(object, 3), "the grip stays in the hand");
    ExpectNear(At(sword, 1), {3, 2, 1}, "the blade turns with the arm");

    object.SetAnimating(false);
    ExpectNear(At(sword, 0), {3, 0, 0}, "back to the host's rest pose");
    ExpectNear(At(sword, 1), {4, 0, 0});
}

TEST(AnimationLoading, FindsTheEntryInEitherFolder)
{
    GameFolder game;
    game.write("GRAPH\\obj3d\\anims\\NPC\\walk.tea", WriteTea(Animation(11, 0, {Key(0, 0), Key(5, 0)})));
    game.write("GRAPH\\obj3d\\anims\\NPC\\both.tea", WriteTea(Animation(22, 0, {Key(0, 0)})));
    game.write("GRAPH\\obj3d\\anims\\FIX_Inter\\both.tea", WriteTea(Animation(33, 0, {Key(0, 0)})));
    std::vector<std::uint8_t> cut = WriteTea(Animation(44, 0, {Key(0, 0), Key(1, 0)}));
    cut.resize(cut.size() - 10);
    game.write("GRAPH\\obj3d\\anims\\NPC\\cut.tea", cut);
    Catalogue catalogue;
    catalogue.LoadCatalogue(game.path(), {}, nullptr);

    T3DObject o;
    std::vector<std::string> problems;
    ASSERT_TRUE(o.LoadAnimation("walk.ftl", catalogue, &problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(o.currentAnimationName, "walk.ftl");
    ASSERT_TRUE(o.currentAnimation);
    EXPECT_EQ(o.currentAnimation->header.frameCount, 11);
    EXPECT_EQ(o.keyFrameCount, 2);

    ASSERT_TRUE(o.LoadAnimation("both", catalogue));
    EXPECT_EQ(o.currentAnimation->header.frameCount, 33) << "FIX_Inter comes first";

    ASSERT_TRUE(o.LoadAnimation("cut.tea", catalogue, &problems));
    EXPECT_EQ(o.keyFrameCount, 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cut.tea"), std::string::npos) << problems[0];

    EXPECT_FALSE(o.LoadAnimation("missing", catalogue));
    EXPECT_FALSE(o.currentAnimation) << "the previous animation is freed";
    EXPECT_EQ(o.keyFrameCount, 0);
}

} // namespace
} // namespace dodari
