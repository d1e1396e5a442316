// The visible objects' completion and drawing order: hosts and hung objects join the list once,
// and the exchange order puts objects carrying attachments first and hung objects last.
#include <gtest/gtest.h>

#include <memory>

#include "level/level_renderer.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

// Hangs `object` on `host` as far as the drawing order is concerned.
void hang(TScriptObj& host, TScriptObj& object)
{
    auto a = std::make_unique<TObjetAttache>();
    a->attachedObject = &object.object;
    a->attachedOwner = &object;
    host.object.attachments.push_back(std::move(a));
    object.object.attached = true;
    object.object.host = &host;
}

TEST(LevelDrawOrder, TwoPlainObjectsAreExchanged)
{
    TScriptObj a, b;
    std::vector<TScriptObj*> list{&a, &b};
    CompleteVisibleObjects(list);
    EXPECT_EQ(list, (std::vector<TScriptObj*>{&b, &a}));
}

TEST(LevelDrawOrder, HostsAndHungObjectsJoinOnceAndHostsComeFirst)
{
    TScriptObj host, sword, shield, plain;
    hang(host, sword);
    hang(host, shield);
    const struct {
        const char* label;
        std::vector<TScriptObj*> in;
        std::vector<TScriptObj*> out;
    } cases[] = {
        // Only the sword's leaf is in view: its host comes, and through it nothing more (the
        // completion looks at the objects present when it starts).
        {"hung only", {&sword}, {&host, &sword}},
        // The host alone brings both hung objects, in its attachment order.
        {"host only", {&host}, {&host, &shield, &sword}},
        {"host and plain", {&plain, &host}, {&host, &plain, &shield, &sword}},
        {"all", {&sword, &plain, &host, &shield}, {&host, &plain, &shield, &sword}},
    };
    for (const auto& c : cases) {
        std::vector<TScriptObj*> list = c.in;
        CompleteVisibleObjects(list);
        ASSERT_EQ(list.size(), c.out.size()) << c.label;
        // The host is always first and no hung object comes before a free one.
        EXPECT_EQ(list.front(), &host) << c.label;
        bool seenHung = false;
        for (TScriptObj* o : list) {
            if (o->object.attached)
                seenHung = true;
            else
                EXPECT_FALSE(seenHung) << c.label << ": a free object after a hung one";
        }
        for (TScriptObj* o : c.out)
            EXPECT_EQ(std::count(list.begin(), list.end(), o), 1) << c.label;
    }
}

} // namespace
} // namespace dodari
