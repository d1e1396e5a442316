// Find in the catalogue, driven alone: typing, wildcards, the extension filter, the count, Escape,
// keystrokes typed faster than they are matched, and a catalogue that changes shape.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "app/catalogue_filter_model.h"
#include "app/catalogue_finder.h"
#include "archive/catalogue.h"
#include "archive/pak_table_writer.h"

using namespace dodari;

namespace {

// The entry's content is its own path, built only when the writer calls the lambda; the lambda
// captures the path by value, so it stays valid after the caller's string is gone.
PakInputEntry textEntry(const std::string& path)
{
    return {path, [path] { return std::vector<std::uint8_t>(path.begin(), path.end()); }, std::nullopt};
}

class CatalogueFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters: archive paths below are formed by appending a file name to
        // `game`.
        game = dir.path().toStdString() + "/";
        // Five files in one archive: guard.asl, guard.ftl and rat.asl under GRAPH\npc, walk.tea
        // under GRAPH\anims, and door.wav under SFX. Every case below is counted against this
        // tree.
        writePakArchive(game + "a.pak", {textEntry("GRAPH\\npc\\guard\\guard.asl"), textEntry("GRAPH\\npc\\guard\\guard.ftl"),
                                         textEntry("GRAPH\\npc\\rat\\rat.asl"), textEntry("GRAPH\\anims\\walk.tea"),
                                         textEntry("SFX\\door.wav")});
        catalogue.LoadCatalogue(game, {}, nullptr);
    }

    // The rows the results view shows, depth first, as "depth:text".
    static QStringList shownRows(const QTreeView& view)
    {
        QStringList rows;
        // A std::function rather than a plain lambda, so that the lambda can call itself through
        // the captured reference.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            const QAbstractItemModel* model = view.model();
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex i = model->index(r, 0, parent);
                rows << QString("%1:%2").arg(depth).arg(i.data().toString());
                if (model->rowCount(i) > 0) {
                    // Every row that has children must be expanded, so this helper also checks
                    // that matches are shown with their folders open.
                    EXPECT_TRUE(view.isExpanded(i)) << i.data().toString().toStdString();
                    walk(i, depth + 1);
                }
            }
        };
        walk({}, 0);
        return rows;
    }

    QTemporaryDir dir;
    std::string game;
    Catalogue catalogue;
};

TEST_F(CatalogueFinderTest, TypingShowsTheMatchesWithTheirFoldersOpenAndTheirCount)
{
    CatalogueFinder finder(catalogue);
    QSignalSpy active(&finder, &CatalogueFinder::activeChanged);
    QTest::keyClicks(finder.field(), "GUARD");
    // QTRY_VERIFY processes events while it polls, because the finder matches after the typing and
    // not inside keyClicks.
    QTRY_VERIFY(finder.active());
    // Five keystrokes still give only one activeChanged: activation is reported once, not once per
    // character.
    EXPECT_EQ(active.count(), 1);
    EXPECT_FALSE(finder.resultsView()->isHidden());
    // The typed text is upper case, yet guard.asl and guard.ftl match. The folder "guard" is shown
    // but not counted.
    EXPECT_EQ(finder.countLabel()->text(), "2 matches");
    EXPECT_EQ(shownRows(*finder.resultsView()),
              (QStringList{"0:GRAPH", "1:npc", "2:guard", "3:guard.asl", "3:guard.ftl"}));
}

TEST_F(CatalogueFinderTest, WildcardsAndExtensionFilter)
{
    struct Case {
        const char* typed;
        const char* count;
        QStringList rows;
    };
    const Case cases[] = {
        {"*.asl", "2 matches", {"0:GRAPH", "1:npc", "2:guard", "3:guard.asl", "2:rat", "3:rat.asl"}},
        {"*.tea", "1 match", {"0:GRAPH", "1:anims", "2:walk.tea"}},
        {"r?t", "1 match", {"0:GRAPH", "1:npc", "2:rat", "3:rat.asl"}},
        {"sfx/*", "1 match", {"0:SFX", "1:door.wav"}},
        {"*.ftl2", "no match", {}},
    };
    for (const Case& c : cases) {
        // A new finder for each case, so that active starts false and no results from the previous
        // case remain.
        CatalogueFinder finder(catalogue);
        finder.field()->setText(c.typed);
        QTRY_VERIFY(finder.active());
        EXPECT_EQ(finder.countLabel()->text(), c.count) << c.typed;
        EXPECT_EQ(shownRows(*finder.resultsView()), c.rows) << c.typed;
    }
}

TEST_F(CatalogueFinderTest, EscapeClearsAndDeactivates)
{
    CatalogueFinder finder(catalogue);
    finder.field()->setText("rat");
    QTRY_VERIFY(finder.active());
    // The spy is created after activation, so it records only the change caused by Escape.
    QSignalSpy active(&finder, &CatalogueFinder::activeChanged);
    QTest::keyClick(finder.field(), Qt::Key_Escape);
    EXPECT_FALSE(finder.active());
    EXPECT_TRUE(finder.field()->text().isEmpty());
    EXPECT_TRUE(finder.resultsView()->isHidden());
    ASSERT_EQ(active.count(), 1);
    EXPECT_FALSE(active.at(0).at(0).toBool());
}

TEST_F(CatalogueFinderTest, ChoosingAMatchNamesItsNode)
{
    CatalogueFinder finder(catalogue);
    std::vector<const TreeNode*> chosen;
    QObject::connect(&finder, &CatalogueFinder::nodeChosen, [&](TreeNode* node) { chosen.push_back(node); });
    finder.field()->setText("door");
    QTRY_VERIFY(finder.active());
    // To the first match, past the folder above it (a results view shown on its own may have made
    // its first row current when it was activated: that one is passed over too).
    QTest::keyClick(finder.field(), Qt::Key_Down);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(Catalogue::GetNodePath(chosen.back()), "SFX\\door.wav");
    const std::size_t before = chosen.size();
    // Up is sent to the results view itself. The one extra nodeChosen shows that choosing follows
    // the view's current row, folders included.
    QTest::keyClick(finder.resultsView(), Qt::Key_Up); // the folder is still a row of its own
    ASSERT_EQ(chosen.size(), before + 1);
    EXPECT_EQ(Catalogue::GetNodePath(chosen.back()), "SFX");
}

TEST_F(CatalogueFinderTest, KeystrokesFasterThanMatchingAreMatchedOnce)
{
    CatalogueFinder finder(catalogue);
    // Each completed match resets the model once, so counting resets counts the matches.
    QSignalSpy reset(finder.model(), &QAbstractItemModel::modelReset);
    // Typed with no event processing in between: one match for the final text.
    for (const char* text : {"g", "gu", "gua", "guar"})
        finder.field()->setText(text);
    QTRY_VERIFY(finder.active());
    // Four setText calls with no events in between give one reset, for "guar" only.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(finder.countLabel()->text(), "2 matches");
}

TEST_F(CatalogueFinderTest, ANewShapeOfTheCatalogueIsMatchedAfresh)
{
    CatalogueFinder finder(catalogue);
    finder.field()->setText("newbie");
    QTRY_VERIFY(finder.active());
    EXPECT_EQ(finder.countLabel()->text(), "no match");
    // The archive now holds a single entry, so "newbie" can only match after the reload.
    writePakArchive(game + "a.pak", {textEntry("GRAPH\\npc\\newbie\\newbie.asl")});
    catalogue.ReloadPak(game + "a.pak", nullptr);
    // The finder does not see the reload on its own; invalidate re-matches the text already in the
    // field.
    finder.invalidate();
    QTRY_COMPARE(finder.countLabel()->text(), QString("1 match"));
}

TEST_F(CatalogueFinderTest, NothingOfTheOldTreeIsShownWhileTheCatalogueIsReadAgain)
{
    CatalogueFinder finder(catalogue);
    finder.field()->setText("door");
    QTRY_VERIFY(finder.active());
    ASSERT_GT(finder.model()->rowCount(), 0);
    // The load frees the old nodes and lets events through behind its splash: nothing may show or
    // match them meanwhile.
    finder.catalogueAboutToChange();
    EXPECT_EQ(finder.model()->rowCount(), 0);
    EXPECT_FALSE(finder.field()->isEnabled());
    finder.field()->setText("doo");
    // Gives a deferred match time to run. Without the guard it would run against nodes that are
    // being replaced.
    QTest::qWait(20);
    EXPECT_EQ(finder.model()->rowCount(), 0) << "a pattern was matched against the tree being replaced";
    catalogue.ReloadPak(game + "a.pak", nullptr);
    finder.invalidate();
    // invalidate re-enables the field and matches "doo" against the new tree.
    EXPECT_TRUE(finder.field()->isEnabled());
    QTRY_VERIFY(finder.model()->rowCount() > 0);
}

} // namespace
