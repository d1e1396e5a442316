/*
 * Tests hanging one T3DObject on a named point of another. It covers what Attach records, when it
 * refuses, re-resolving after the host mesh changes, detaching back to the owner's pose, and hosts
 * forgetting attached objects that are destroyed or hung elsewhere. FakeOwner gives the code a
 * position, angles and its object through IObjectOwner. The fixture's host has three groups and
 * two named points. The sword's single point is spelled in the opposite case from the names
 * AttachSword passes, so a successful attach shows that point names match regardless of case.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model_builder.h"
#include "render3d/object_owner.h"
#include "render3d/t3d_object.h"

namespace dodari {
namespace {

using namespace dodari::test;

// Stands in for the script object that owns a 3D object.
class FakeOwner : public IObjectOwner {
public:
    // Returned as the owner's pose; DetachAll copies it back into the object's offset and
    // rotation.
    TVector3 position;
    TVector3 angles;
    T3DObject object;

    TVector3 OwnerPosition() const override { return position; }
    TVector3 OwnerAngles() const override { return angles; }
    T3DObject* OwnerObject() override { return &object; }
};

// Copies the sorted list through Count and Get so it can be compared as a vector.
std::vector<int> Values(const TIntegerSortedList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

TFtlModel HostModel()
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0), Vertex(0, 0, 128)};
    // Vertex 2 appears twice in "body" and once in "hand"; vertex 3 appears only in "arm".
    m.groups = {Group("body", 0, {0, 2, 2}), Group("arm", 1, {1, 3}), Group("hand", 2, {2})};
    m.namedPoints = {NamedPoint("PRIMARY_ATTACH", 2), NamedPoint("LEFT_ATTACH", 3)};
    return m;
}

TFtlModel SwordModel()
{
    TFtlModel m = NewFtlModel();
    // Vertex y of 256 shows up as 2 in the sword's bounds, as the attach test checks.
    m.vertices = {Vertex(0, 0, 0), Vertex(0, 256, 0)};
    m.namedPoints = {NamedPoint("primary_attach", 1)};
    return m;
}

class Attachments : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadModel(host.object, HostModel(), "GRAPH\\obj3d\\npc\\human.ftl");
        LoadModel(sword.object, SwordModel(), "GRAPH\\obj3d\\items\\sword.ftl");
        // This pose is where DetachAll puts the sword back: offset and pivot (3, 0, 0), angles (0,
        // 0, 90).
        sword.position = {3, 0, 0};
        sword.angles = {0, 0, 90};
    }

    bool AttachSword()
    {
        // The host's point is found as "PRIMARY_ATTACH" (vertex 2) and the sword's as
        // "primary_attach" (vertex 1).
        return host.object.Attach(&host, "primary_attach", sword.object, &sword, "PRIMARY_ATTACH");
    }

    FakeOwner host;
    FakeOwner sword;
};

TEST_F(Attachments, AttachRecordsBothPointsAndTheHostGroups)
{
    ASSERT_TRUE(AttachSword());
    EXPECT_TRUE(sword.object.attached);
    EXPECT_EQ(sword.object.host, &host);
    EXPECT_EQ(sword.object.boundsMax, (TVector3{0, 2, 0})) << "bounds are computed on attaching";
    ASSERT_EQ(host.object.attachments.size(), 1u);
    const TObjetAttache& link = *host.object.attachments[0];
    EXPECT_EQ(link.attachedObject, &sword.object);
    EXPECT_EQ(link.attachedOwner, &sword);
    EXPECT_EQ(link.hostPointName, "primary_attach");
    EXPECT_EQ(link.attachedPointName, "PRIMARY_ATTACH");
    EXPECT_EQ(link.hostVertex, 2);
    EXPECT_EQ(link.attachedVertex, 1);
    // Vertex 2 appears twice in "body" and once in "hand": one entry per occurrence.
    EXPECT_EQ(Values(link.hostGroups), (std::vector<int>{0, 0, 2}));
    // The list of host groups is built with a growth step of 32.
    EXPECT_EQ(link.hostGroups.GrowthStep(), 32);
}

TEST_F(Attachments, MissingPointsOrSelfAttachDoNothing)
{
    EXPECT_FALSE(host.object.Attach(&host, "NO_SUCH_POINT", sword.object, &sword, "primary_attach"));
    EXPECT_FALSE(host.object.Attach(&host, "primary_attach", sword.object, &sword, "nope"));
    // An object cannot be hung on itself, and none of these calls leaves any link behind.
    EXPECT_FALSE(host.object.Attach(&host, "primary_attach", host.object, &host, "primary_attach"));
    EXPECT_TRUE(host.object.attachments.empty());
    EXPECT_FALSE(sword.object.attached);
    EXPECT_EQ(sword.object.host, nullptr);
}

TEST_F(Attachments, ResolveAndMapFollowAChangedHostMesh)
{
    ASSERT_TRUE(AttachSword());
    host.object.mesh.namedPoints[0].vertex = 3; // the mesh changed under the attachment
    // Resolving reads the point's new vertex. Mapping then recomputes the groups from that vertex,
    // here only "arm".
    host.object.ResolveAttachments();
    host.object.MapAttachmentGroups();
    EXPECT_EQ(host.object.attachments[0]->hostVertex, 3);
    EXPECT_EQ(Values(host.object.attachments[0]->hostGroups), (std::vector<int>{1}));

    host.object.mesh.namedPoints[0].SetName("RENAMED");
    host.object.ResolveAttachments();
    host.object.MapAttachmentGroups();
    // A point that no longer exists leaves vertex -1 and no groups, but the link itself is kept.
    EXPECT_EQ(host.object.attachments[0]->hostVertex, -1);
    EXPECT_EQ(host.object.attachments[0]->hostGroups.Count(), 0);
}

TEST_F(Attachments, DetachAllReturnsObjectsToTheirOwnersPlace)
{
    ASSERT_TRUE(AttachSword());
    sword.object.renderMode = RenderBatches;
    host.object.DetachAll();
    EXPECT_TRUE(host.object.attachments.empty());
    EXPECT_FALSE(sword.object.attached);
    EXPECT_EQ(sword.object.host, nullptr);
    EXPECT_EQ(sword.object.offset, (TVector3{3, 0, 0}));
    EXPECT_EQ(sword.object.rotationPivot, (TVector3{3, 0, 0}));
    EXPECT_EQ(sword.object.rotationAngles, (TVector3{0, 0, 90}));
    EXPECT_TRUE(sword.object.rotated);
    // Rest pose, rotated 90 degrees about z about the origin, then moved by the offset:
    // (0, 2, 0) -> (2, 0, 0) -> (5, 0, 0).
    EXPECT_NEAR(sword.object.workingVertices[1].position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(sword.object.workingVertices[1].position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(sword.object.boundsMax.x, 5.0f, 1e-5f);
    EXPECT_EQ(sword.object.renderMode, RenderBatches) << "batches rebuilt in mode 7";
}

TEST_F(Attachments, LoadingANewModelDetachesFirst)
{
    ASSERT_TRUE(AttachSword());
    // Even empty bytes detach first, so the sword returns to its owner's place before the load is
    // attempted.
    host.object.LoadFromStream(std::vector<std::uint8_t>{}, "other.ftl");
    EXPECT_TRUE(host.object.attachments.empty());
    EXPECT_FALSE(sword.object.attached);
    EXPECT_EQ(sword.object.offset, (TVector3{3, 0, 0}));
}

TEST_F(Attachments, AHostForgetsAnAttachedObjectThatIsDestroyed)
{
    auto dagger = std::make_unique<FakeOwner>();
    LoadModel(dagger->object, SwordModel());
    ASSERT_TRUE(AttachSword());
    ASSERT_TRUE(host.object.Attach(&host, "LEFT_ATTACH", dagger->object, dagger.get(), "primary_attach"));
    ASSERT_EQ(host.object.attachments.size(), 2u);
    // Destroying the dagger's owner and its object removes only its link; the sword's link stays.
    dagger.reset();
    ASSERT_EQ(host.object.attachments.size(), 1u);
    EXPECT_EQ(host.object.attachments[0]->attachedObject, &sword.object);
}

// Hung without owners (as a test or a tool may do): the host still learns of the object's end.
TEST_F(Attachments, AHostForgetsADestroyedObjectHungWithoutOwners)
{
    auto dagger = std::make_unique<T3DObject>();
    LoadModel(*dagger, SwordModel());
    ASSERT_TRUE(AttachSword());
    // With null owners there is no owner to ask for a pose, yet the host still drops the link when
    // the dagger goes.
    ASSERT_TRUE(host.object.Attach(nullptr, "LEFT_ATTACH", *dagger, nullptr, "primary_attach"));
    ASSERT_EQ(host.object.attachments.size(), 2u);
    dagger.reset();
    ASSERT_EQ(host.object.attachments.size(), 1u);
    EXPECT_EQ(host.object.attachments[0]->attachedObject, &sword.object);
    // Runs after the dagger is gone, so it must not touch the link that was removed.
    host.object.DetachAll();
    EXPECT_FALSE(sword.object.attached);
}

// Hung on a second host (two objects ATTACH the same one): the first lets go of it, so that only
// the second poses it, and either host may go first without reaching a destroyed object.
TEST_F(Attachments, AnObjectHungOnASecondHostLeavesTheFirst)
{
    // Both destruction orders are tried. Whatever is not reset is destroyed in reverse order at
    // the end of each pass.
    for (const bool firstHostGoesFirst : {true, false}) {
        SCOPED_TRACE(firstHostGoesFirst);
        auto first = std::make_unique<FakeOwner>();
        auto second = std::make_unique<FakeOwner>();
        auto sword2 = std::make_unique<FakeOwner>();
        LoadModel(first->object, HostModel());
        LoadModel(second->object, HostModel());
        LoadModel(sword2->object, SwordModel());
        ASSERT_TRUE(first->object.Attach(first.get(), "primary_attach", sword2->object, sword2.get(), "primary_attach"));
        ASSERT_TRUE(second->object.Attach(second.get(), "LEFT_ATTACH", sword2->object, sword2.get(), "primary_attach"));
        // The second attach removes the first host's link, so the sword has exactly one host.
        EXPECT_TRUE(first->object.attachments.empty());
        ASSERT_EQ(second->object.attachments.size(), 1u);
        EXPECT_EQ(sword2->object.host, second.get());
        if (firstHostGoesFirst) {
            first.reset(); // its DetachAll must not touch the sword, which is the second's
            EXPECT_TRUE(sword2->object.attached);
            sword2.reset();
            EXPECT_TRUE(second->object.attachments.empty());
        } else {
            sword2.reset();
            EXPECT_TRUE(second->object.attachments.empty());
            // The first host no longer lists the sword, so destroying it after the sword touches
            // nothing freed.
            first.reset();
        }
    }
}

} // namespace
} // namespace dodari
