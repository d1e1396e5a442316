// The pieces the window wires together, on catalogues built in code: extension rule and view
// choice, level files, icons and order, history lists, the drag threshold, the "Teleport to"
// targets and menu, the negative and the Info rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <functional>

#include "app/drag_export.h"
#include "app/image_view.h"
#include "app/info_sheet.h"
#include "app/navigation_history.h"
#include "app/teleport_menu.h"
#include "app/tree_icons.h"
#include "app/view_dispatch.h"
#include "archive/catalogue.h"
#include "platform/temp_dir.h"

namespace dodari {
namespace {

// An empty dir puts the entry at the root with no parent; otherwise ForceDirNode makes or finds
// the whole backslash-separated folder chain first.
TreeNode* addEntry(Catalogue& cat, const std::string& dir, const std::string& name, const std::string& archive = "/g/a.pak") {
    return cat.AddEntryNode(name, archive, dir.empty() ? nullptr : cat.ForceDirNode(dir), 0, 0, 1, 1);
}

// The extension is everything after the first dot, upper-cased: "door.old.bmp" gives "OLD.BMP",
// which matches no view, ".bmp" gives "BMP", and "trailing." and "readme" give an empty text; only
// JPG maps to Image, JPEG shows nothing, and DLF, LLF and FTS all mean a level.
TEST(ViewDispatch, ExtensionIsEverythingAfterTheFirstDotUpperCased) {
    struct Case {
        const char* text;
        const char* extension;
        ViewKind kind;
    };
    const Case cases[] = {
        {"door.bmp", "BMP", ViewKind::Image},       {"door.old.bmp", "OLD.BMP", ViewKind::None},
        {"Stone.Jpg", "JPG", ViewKind::Image},      {"sky.tga", "TGA", ViewKind::Image},
        {"stone.jpeg", "JPEG", ViewKind::None},     {"goblin.asl", "ASL", ViewKind::Script},
        {"hit.WAV", "WAV", ViewKind::Sound},        {"goblin.ftl", "FTL", ViewKind::Object3D},
        {"level11.dlf", "DLF", ViewKind::Level},    {"level11.LLF", "LLF", ViewKind::Level},
        {"fast.fts", "FTS", ViewKind::Level},       {"readme", "", ViewKind::None},
        {"notes.txt", "TXT", ViewKind::None},       {".bmp", "BMP", ViewKind::Image},
        {"trailing.", "", ViewKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nodeExtension(c.text), c.extension);
        EXPECT_EQ(viewKindForExtension(nodeExtension(c.text)), c.kind);
    }
}

// The view kind depends on the node being an entry, so a folder named "pics.bmp" shows nothing; a
// null node shows nothing as well.
TEST(ViewDispatch, DirectoriesAndMissingNodesShowNothing) {
    Catalogue cat;
    TreeNode* dir = cat.ForceDirNode("GRAPH\\pics.bmp");
    TreeNode* entry = addEntry(cat, "GRAPH", "a.bmp");
    EXPECT_EQ(viewKindForNode(nullptr), ViewKind::None);
    EXPECT_EQ(viewKindForNode(dir), ViewKind::None) << "a folder named like an image is still a folder";
    EXPECT_EQ(viewKindForNode(entry), ViewKind::Image);
}

// The level name comes from the selected node's folder, not from its file name, and the three
// files are looked for in GRAPH\levels\<name> and GAME\GRAPH\Levels\<name>; the LLF written in
// upper case is still found.
TEST(ViewDispatch, LevelIsNamedAfterTheNodesFolderAndNeedsAllThreeFiles) {
    Catalogue cat;
    TreeNode* dlf = addEntry(cat, "GRAPH\\levels\\level11", "level11.dlf");
    TreeNode* llf = addEntry(cat, "GRAPH\\levels\\level11", "LEVEL11.llf");
    TreeNode* fts = addEntry(cat, "GAME\\GRAPH\\Levels\\level11", "fast.fts");
    // level12 lacks its scene file; level13 has a folder where the scene should be.
    TreeNode* dlf12 = addEntry(cat, "GRAPH\\levels\\level12", "level12.dlf");
    addEntry(cat, "GRAPH\\levels\\level12", "level12.llf");
    TreeNode* dlf13 = addEntry(cat, "GRAPH\\levels\\level13", "level13.dlf");
    addEntry(cat, "GRAPH\\levels\\level13", "level13.llf");
    cat.ForceDirNode("GAME\\GRAPH\\Levels\\level13\\fast");
    // A DLF in a folder not named after it still means the folder's level.
    TreeNode* stray = addEntry(cat, "GRAPH\\levels\\level11", "other.dlf");

    // Each of the four selections, the stray DLF included, resolves to the same three nodes, so
    // other.dlf is never taken as the level's DLF.
    for (TreeNode* selected : {dlf, llf, fts, stray}) {
        SCOPED_TRACE(selected->text);
        const auto files = findLevelFiles(cat, selected);
        ASSERT_TRUE(files.has_value());
        EXPECT_EQ(files->name, "level11");
        EXPECT_EQ(files->dlf, dlf);
        EXPECT_EQ(files->llf, llf);
        EXPECT_EQ(files->fts, fts);
    }
    // level12 has no scene entry, so no level is found.
    EXPECT_FALSE(findLevelFiles(cat, dlf12).has_value());
    // level13 has a folder node named fast where the scene entry should be; a folder does not
    // count as the scene.
    EXPECT_FALSE(findLevelFiles(cat, dlf13).has_value());
    // An entry at the root has no folder to name a level after.
    EXPECT_FALSE(findLevelFiles(cat, addEntry(cat, "", "top.dlf")).has_value());
}

// The text from the dot on is replaced by "[icon].bmp"; a path with no dot at all gives an empty
// result.
TEST(ViewDispatch, ScriptIconLiesBesideTheScript) {
    EXPECT_EQ(scriptIconPath("GRAPH\\obj3d\\door\\door.asl"), "GRAPH\\obj3d\\door\\door[icon].bmp");
    EXPECT_EQ(scriptIconPath(".asl"), "[icon].bmp");
    EXPECT_EQ(scriptIconPath("asl"), "");
}

TEST(TreeIcons, RuleAndSortOrder) {
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    Catalogue cat;
    // An empty load sets the catalogue's game directory.
    cat.LoadArchives(QFile::encodeName(game.path() + QLatin1Char('/')).toStdString(), {}, nullptr);
    TreeNode* dir = cat.ForceDirNode("GRAPH\\textures");
    // Entries with an archive path are packed entries; no archive file is read for them here.
    TreeNode* packed = addEntry(cat, "GRAPH\\textures", "wall.bmp");
    TreeNode* overridden = addEntry(cat, "GRAPH\\textures", "door.bmp");
    // An empty archive path makes the entry a user file.
    TreeNode* user = addEntry(cat, "GRAPH\\textures", "note.txt", "");
    // The loose copy is made under a path whose case differs from the catalogue's
    // "GRAPH\textures\door.bmp"; the file is created empty, only its existence counts.
    ASSERT_TRUE(QDir().mkpath(game.filePath("graph/Textures")));
    QFile loose(game.filePath("graph/Textures/DOOR.BMP"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.close();

    EXPECT_EQ(treeIconIndex(cat, *dir, false), kIconDirClosed);
    EXPECT_EQ(treeIconIndex(cat, *dir, true), kIconDirOpen);
    EXPECT_EQ(treeIconIndex(cat, *packed, false), kIconArchiveEntry);
    EXPECT_EQ(treeIconIndex(cat, *overridden, false), kIconOverridden) << "found whatever the case on disk";
    EXPECT_EQ(treeIconIndex(cat, *user, false), kIconUserFile);

    // Five icons, no two alike.
    for (int a = 0; a < kTreeIconCount; ++a) {
        ASSERT_FALSE(treeIcon(a).isNull());
        for (int b = a + 1; b < kTreeIconCount; ++b)
            EXPECT_NE(treeIcon(a).pixmap(16).toImage(), treeIcon(b).pixmap(16).toImage()) << a << " " << b;
    }
    EXPECT_TRUE(treeIcon(kTreeIconCount).isNull());

    struct Case {
        const TreeNode* a;
        const TreeNode* b;
        int expected;
    };
    // zdir has no parent and its name sorts after every other; the case with it shows that folders
    // come before entries whatever their names.
    TreeNode zdir; // a folder at the root whose name sorts after the others
    zdir.text = "zzz";
    // The result is never 0: a node compared with itself gives 1, and "door.bmp" before "wall.bmp"
    // gives -1 because both are entries in the same folder.
    const Case cases[] = {
        {dir, packed, -1},        {packed, dir, 1},         {&zdir, packed, -1},
        {overridden, packed, -1}, {packed, overridden, 1},  {overridden, overridden, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tvDirCompare(*c.a, *c.b), c.expected) << c.a->text << " vs " << c.b->text;
}

// The back list is newest first and takeBack takes from its front; taking from an empty list gives
// no value.
TEST(NavigationHistory, NewestFirstAndClearing) {
    TreeNode a, b, c;
    NavigationHistory h;
    EXPECT_FALSE(h.takeBack().has_value());
    EXPECT_FALSE(h.takeForward().has_value());
    // The record's fields in order are kind, node, itemIndex and topIndex, then a pointer left
    // null, as the checks on the second record show.
    h.pushBack({1, &a, 5, 2, nullptr});
    h.pushBack({2, &b, 0, 0, nullptr});
    h.pushForward({2, &c, 0, 0, nullptr});
    ASSERT_EQ(h.back().size(), 2u);
    EXPECT_EQ(h.back().front().node, &b);
    const auto first = h.takeBack();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->node, &b);
    const auto second = h.takeBack();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->node, &a);
    EXPECT_EQ(second->kind, 1);
    EXPECT_EQ(second->itemIndex, 5);
    EXPECT_EQ(second->topIndex, 2);
    // After the two takes the back list was empty, so one push leaves it at size 1 and
    // clearForward leaves it untouched.
    h.pushBack({2, &a, 0, 0, nullptr});
    h.clearForward();
    EXPECT_TRUE(h.forward().empty());
    EXPECT_EQ(h.back().size(), 1u);
    h.pushForward({2, &c, 0, 0, nullptr});
    // clearAll empties both lists at once.
    h.clearAll();
    EXPECT_TRUE(h.back().empty());
    EXPECT_TRUE(h.forward().empty());
}

// The test is per axis: a move of 9 pixels does not start a drag even on both axes at once
// (109,59), while 10 pixels on either axis alone does.
TEST(DragExport, ThresholdIsMoreThanNinePixels) {
    const QPoint p(100, 50);
    struct Case {
        QPoint to;
        bool starts;
    };
    const Case cases[] = {
        {{100, 50}, false}, {{109, 50}, false}, {{91, 50}, false}, {{100, 59}, false}, {{100, 41}, false},
        {{109, 59}, false}, {{110, 50}, true},  {{90, 50}, true},  {{100, 60}, true},  {{100, 40}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldStartDrag(p, c.to), c.starts) << c.to.x() << "," << c.to.y();
}

TEST(DragExport, FileIsWrittenOnlyWhenAskedForAndLeftoversGo) {
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    QFile f(game.filePath("note.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    Catalogue cat;
    // This first load sees note.txt only at the top of the game folder.
    cat.LoadCatalogue(QFile::encodeName(game.path()).toStdString(), {}, nullptr);
    // Loose files at the top of the game folder are not catalogued: make a folder for it.
    ASSERT_TRUE(QDir().mkpath(game.filePath("DATA")));
    ASSERT_TRUE(QFile::rename(game.filePath("note.txt"), game.filePath("DATA/note.txt")));
    // Loading again after the move picks up DATA\note.txt.
    cat.LoadCatalogue(QFile::encodeName(game.path()).toStdString(), {}, nullptr);
    TreeNode* node = cat.FindTreeNode("DATA\\note.txt");
    ASSERT_NE(node, nullptr);

    // The drag file is the session's temporary folder plus the entry's own name.
    const std::string file = dragTempFilePath(*node);
    EXPECT_EQ(file, sessionTempDir() + "/note.txt");
    // hasUrls answers without writing anything; the file appears only when urls() is asked for.
    EntryMimeData data(cat, node, file);
    EXPECT_TRUE(data.hasUrls());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file))) << "nothing is written before a target asks";
    // Asking for the URLs is what extracts the entry's bytes into the file.
    const QList<QUrl> urls = data.urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), file);
    QFile written(QString::fromStdString(file));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("hello"));
    written.close();
    // removeDragLeftover reports success both when it deletes the file and when the file is
    // already gone.
    EXPECT_TRUE(removeDragLeftover(file));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_TRUE(removeDragLeftover(file)) << "an absent file is no failure";

    // An entry whose archive is gone: no URL, the reason kept, no file.
    TreeNode* broken = cat.AddEntryNode("lost.txt", "/nonexistent/lost.pak", cat.ForceDirNode("DATA"), 4, 0, 3, 3);
    EntryMimeData bad(cat, broken, dragTempFilePath(*broken));
    EXPECT_TRUE(bad.urls().isEmpty());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bad.nativeFile())));
}

TEST(TeleportMenu, GroupsFromTheCatalogueAndPlayerItem) {
    Catalogue cat;
    const std::string npc = "GRAPH\\obj3d\\interactive\\NPC\\";
    // A script directly in the kind's folder is the class script and gets no item; only scripts
    // one folder deeper, in an instance folder, become items.
    addEntry(cat, npc + "goblin_base", "goblin_base.asl"); // the class script: no item
    addEntry(cat, npc + "goblin_base\\goblin_0001", "goblin_base.asl");
    addEntry(cat, npc + "goblin_base\\goblin_0002", "goblin_base.asl");
    addEntry(cat, npc + "goblin_base\\goblin_0002", "goblin_base.ftl"); // not a script
    addEntry(cat, npc + "human_base\\human_0007", "human_base.asl");
    // A kind folder whose instances hold no script produces no group.
    cat.ForceDirNode(npc + "rat_base\\rat_0001"); // a kind with no instance script: no group
    // Without interactive\Player\player.asl the targets have no player.
    EXPECT_FALSE(findTeleportTargets(cat).player.has_value());
    addEntry(cat, "GRAPH\\obj3d\\interactive\\Player", "player.asl");

    const TeleportTargets t = findTeleportTargets(cat);
    // Two groups, goblin_base then human_base, their items in folder order, 0001 before 0002.
    ASSERT_EQ(t.groups.size(), 2u);
    EXPECT_EQ(t.groups[0].kind, "goblin_base");
    ASSERT_EQ(t.groups[0].items.size(), 2u);
    EXPECT_EQ(t.groups[0].items[1].caption, "goblin_0002");
    EXPECT_EQ(t.groups[0].items[1].path, npc + "goblin_base\\goblin_0002\\goblin_base.asl");
    EXPECT_EQ(t.groups[1].kind, "human_base");
    ASSERT_TRUE(t.player.has_value());
    EXPECT_EQ(t.player->path, "GRAPH\\obj3d\\interactive\\Player\\player.asl");

    QMenu menu;
    std::vector<std::string> chosen;
    // The callback gets the triggered action; teleportPathOf reads the script path stored on it.
    fillTeleportMenu(menu, t, 30, [&](QAction* a) { chosen.push_back(teleportPathOf(*a)); });
    const QList<QAction*> top = menu.actions();
    ASSERT_EQ(top.size(), 4); // two groups, a separator, the player
    EXPECT_EQ(top[0]->text(), QStringLiteral("goblin_base"));
    ASSERT_NE(top[0]->menu(), nullptr);
    // Item 1 of the goblin submenu is goblin_0002; its tooltip holds the full catalogue path.
    QAction* guard = top[0]->menu()->actions().at(1);
    EXPECT_EQ(guard->text(), QStringLiteral("goblin_0002"));
    EXPECT_EQ(guard->toolTip().toStdString(), npc + "goblin_base\\goblin_0002\\goblin_base.asl");
    // Triggering the submenu item and then the player item calls the callback twice, in that
    // order.
    guard->trigger();
    top[3]->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{npc + "goblin_base\\goblin_0002\\goblin_base.asl",
                                                "GRAPH\\obj3d\\interactive\\Player\\player.asl"}));

    // A catalogue without characters leaves the menu empty and disabled.
    Catalogue empty;
    // The same menu was filled above, so refilling it also removes what it held before; an empty
    // callback is accepted.
    fillTeleportMenu(menu, findTeleportTargets(empty), 30, {});
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());
}

// Every item reachable below a menu, in order, and the deepest nesting and widest menu seen.
void collect(const QMenu& menu, int depth, std::vector<std::string>& items, int& deepest, int& widest) {
    // depth counts submenu levels below the menu first passed in; widest counts every action of a
    // menu, separators included.
    deepest = std::max(deepest, depth);
    widest = std::max(widest, static_cast<int>(menu.actions().size()));
    // Submenus are walked in place, so items are collected in menu order.
    for (QAction* a : menu.actions()) {
        if (a->menu())
            collect(*a->menu(), depth + 1, items, deepest, widest);
        else if (!a->isSeparator())
            items.push_back(teleportPathOf(*a));
    }
}

// A group with more items than maxItems is split into submenus, and each level multiplies what
// fits by maxItems: with 10 per menu 100 items fit one level (ten submenus of ten) but 101 need
// two; with 3 per menu 7 items need one level and 10 need two, since one level holds only 9.
TEST(TeleportMenu, LongGroupsAreSplitToFitTheScreen) {
    struct Case {
        int count;
        int maxItems;
        int depth; // nesting below the group's own menu
    };
    const Case cases[] = {{10, 10, 0}, {11, 10, 1}, {100, 10, 1}, {101, 10, 2}, {7, 3, 1}, {10, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.maxItems << " per menu");
        TeleportTargets t;
        // One group with an empty item list; items with captions g<i> and paths P\<i>.asl are
        // added below.
        t.groups.push_back({"goblin_base", {}});
        std::vector<std::string> expected;
        for (int i = 0; i < c.count; ++i) {
            const std::string path = "P\\" + std::to_string(i) + ".asl";
            t.groups[0].items.push_back({"g" + std::to_string(i), path});
            expected.push_back(path);
        }
        QMenu menu;
        fillTeleportMenu(menu, t, c.maxItems, {});
        // With no player and one group, the menu holds only the group's own action and submenu.
        ASSERT_EQ(menu.actions().size(), 1);
        std::vector<std::string> items;
        int deepest = 0;
        int widest = 0;
        collect(*menu.actions()[0]->menu(), 0, items, deepest, widest);
        EXPECT_EQ(items, expected) << "every item once, in order";
        EXPECT_EQ(deepest, c.depth);
        EXPECT_LE(widest, c.maxItems);
    }
}

TEST(ImageNegative, EveryFormatInvertsTheShownColoursAndBack) {
    const QImage::Format formats[] = {QImage::Format_RGB888, QImage::Format_RGB555, QImage::Format_RGB16,
                                      QImage::Format_RGB32,  QImage::Format_ARGB32, QImage::Format_Indexed8,
                                      QImage::Format_Mono,   QImage::Format_ARGB32_Premultiplied};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(format);
        // Channel values stay within 255: red reaches 6*36 = 216, green 2*120 = 240 and blue
        // (6+2)*8 = 64.
        QImage source(7, 3, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgba(x * 36, y * 120, (x + y) * 8, 255));
        // The palette and one-bit formats are made with threshold dithering; the others are
        // converted directly.
        QImage image = format == QImage::Format_Indexed8 || format == QImage::Format_Mono
                           ? source.convertToFormat(format, Qt::ThresholdDither)
                           : source.convertToFormat(format);
        const QImage before = image.copy();
        applyNegative(image);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb was = before.pixel(x, y);
                const QRgb now = image.pixel(x, y);
                // 16-bit formats keep fewer levels: allow the rounding of one step.
                const QRgb inverted = qRgba(255 - qRed(was), 255 - qGreen(was), 255 - qBlue(was), qAlpha(was));
                // The tolerance of 8 allows for the rounding of the 16-bit formats.
                EXPECT_NEAR(qRed(now), qRed(inverted), 8) << x << "," << y;
                EXPECT_NEAR(qGreen(now), qGreen(inverted), 8) << x << "," << y;
                EXPECT_NEAR(qBlue(now), qBlue(inverted), 8) << x << "," << y;
                EXPECT_EQ(qAlpha(now), qAlpha(was)) << "the picture stays as opaque as it was";
            }
        // A second negative restores the picture; both sides are compared in ARGB32, since the
        // cases use different formats.
        applyNegative(image);
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), before.convertToFormat(QImage::Format_ARGB32));
    }
    QImage null;
    // A null image stays null.
    applyNegative(null);
    EXPECT_TRUE(null.isNull());
}

// Colour channels of translucent pixels are inverted without regard to alpha: 10, 20, 30 become
// 245, 235, 225 with alpha kept at 40, and fully transparent black becomes transparent white.
TEST(ImageNegative, TranslucentPixelsKeepTheirAlpha) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 40));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    applyNegative(image);
    EXPECT_EQ(image.pixel(0, 0), qRgba(245, 235, 225, 40));
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 255, 255, 0));
}

// Only exact black (0,0,0) gets alpha 0; a red of 1 already keeps the pixel opaque and unchanged.
TEST(ImageTransparency, OnlyBlackBecomesTransparent) {
    QImage image(3, 1, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(1, 0, 0));
    image.setPixel(2, 0, qRgb(255, 255, 255));
    const QImage keyed = blackMadeTransparent(image);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 0);
    EXPECT_EQ(keyed.pixel(1, 0), qRgb(1, 0, 0));
    EXPECT_EQ(keyed.pixel(2, 0), qRgb(255, 255, 255));
}

TEST(InfoSheet, EntryUserFileAndFolderRows) {
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    Catalogue cat;
    // The empty load sets the game folder, which the override row later checks.
    cat.LoadArchives(QFile::encodeName(game.path() + QLatin1Char('/')).toStdString(), {}, nullptr);
    TreeNode* dir = cat.ForceDirNode("GRAPH\\textures");
    // The numbers are offset, imploded flag, uncompressed size and stored size, as the expected
    // rows show; the byte \xE9 in the name appears as é in the Path row.
    TreeNode* packed = cat.AddEntryNode("caf\xE9.bmp", "/g/graph.pak", dir, 1234, 1, 5000, 321);
    // An entry in a subfolder counts toward "Entries below", which is 3: the two entries here and
    // this one.
    cat.AddEntryNode("raw.bmp", "/g/graph.pak", cat.ForceDirNode("GRAPH\\textures\\old"), 4, 0, 10, 10);
    TreeNode* user = cat.AddEntryNode("note.txt", "", dir, 0, 0, 0, 0);

    auto text = [](const std::vector<std::pair<QString, QString>>& rows) {
        QStringList lines;
        for (const auto& [c, v] : rows)
            lines << c + ": " + v;
        return lines.join('\n');
    };
    // The uncompressed size is shown with a thousands separator: 5000 becomes "5,000".
    EXPECT_EQ(text(nodeInfo(cat, packed)), QString::fromUtf8("Path: GRAPH\\textures\\café.bmp\n"
                                                             "Archive: /g/graph.pak\n"
                                                             "Offset: 1234\n"
                                                             "Stored size: 321 bytes\n"
                                                             "Uncompressed size: 5,000 bytes\n"
                                                             "Imploded: yes\n"
                                                             "Overridden by a loose file: no"));
    EXPECT_EQ(text(nodeInfo(cat, dir)), QStringLiteral("Path: GRAPH\\textures\nKind: folder\nEntries below: 3"));
    EXPECT_TRUE(text(nodeInfo(cat, user)).startsWith("Path: GRAPH\\textures\\note.txt\nArchive: user file"));
    // A null node gives no rows at all.
    EXPECT_TRUE(nodeInfo(cat, nullptr).empty());

    // Once a loose file exists at the entry's path on disk, the override row ends with ": yes: "
    // and that file's name.
    ASSERT_TRUE(QDir().mkpath(game.filePath("graph/textures")));
    QFile looseLower(game.filePath(QString::fromUtf8("graph/textures/café.bmp")));
    ASSERT_TRUE(looseLower.open(QIODevice::WriteOnly));
    looseLower.close();
    EXPECT_TRUE(text(nodeInfo(cat, packed)).endsWith("Overridden by a loose file: yes: " + looseLower.fileName()))
        << text(nodeInfo(cat, packed)).toStdString();
}

} // namespace
} // namespace dodari
