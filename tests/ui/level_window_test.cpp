// Levels in the real window on a small game folder written here: the level dispatch from any of
// its three files, the level tool bar and object box, choosing and picking objects, wireframe
// kept for single models, and a level that fails to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <GL/gl.h>

#include <memory>

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/memo_widget.h"
#include "app/script_sheet.h"
#include "app/view3d_controls.h"
#include "app/view3d_sheet.h"
#include "archive/catalogue.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/level_writer.h"
#include "level/orv_level.h"
#include "qt_test_environment.h"
#include "render3d/camera.h"
#include "render3d/ftl_writer.h"
#include "script/script_obj.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

// Builds a small game folder in SetUp, with level7 holding one floor quad and two placed boxes,
// the box model with its texture and scripts, and a level8 whose FTS file is not a level, then
// starts and shows the real main window. Tests select catalogue nodes by path, choose objects in
// the level box, and check the 3D sheet's level state, camera, selection, lighting, GL polygon
// mode, caption frame rate and the window's error list. A chosen object's script is lent to the
// Script sheet and comes back on giveBackScript, on selecting another entry, or when a selection
// ends a run of it. The DLF and LLF paths are relative to the game folder while the FTS path lies
// under a GAME subfolder, and each of the three must open the same level.
const std::string kDlf = "GRAPH\\levels\\level7\\level7.DLF";
const std::string kLlf = "GRAPH\\levels\\level7\\level7.LLF";
const std::string kFts = "GAME\\GRAPH\\Levels\\level7\\fast.FTS";
const std::string kModel = "GRAPH\\obj3d\\interactive\\test\\box\\box.ftl";
// The class script sits beside the model, and the instance script sits in a box_0012 folder named
// after the object with id 12.
const std::string kClassScript = "GRAPH\\obj3d\\interactive\\test\\box\\box.asl";
const std::string kInstanceScript = "GRAPH\\obj3d\\interactive\\test\\box\\box_0012\\box.asl";

using test::bytes;

// A red square of 0.4 view units facing the camera.
std::vector<std::uint8_t> boxModel() {
    // Corners at plus and minus 25.6 give a side of 51.2 level units; at the 128 units per view
    // unit seen in the camera checks, that is 0.4. The normals point along minus z, toward a
    // camera that looks along plus z.
    TFtlModel m = NewFtlModel();
    for (const auto& p : {std::array<float, 2>{-25.6f, -25.6f}, {25.6f, -25.6f}, {25.6f, 25.6f}, {-25.6f, 25.6f}}) {
        TFtlVertex v;
        v.position = {p[0], p[1], 0};
        v.normal = {0, 0, -1};
        m.vertices.push_back(v);
    }
    // The two triangles 0-1-2 and 0-2-3 split the square, and both use texture 0, the red bitmap.
    for (const auto& tri : {std::array<std::uint16_t, 3>{0, 1, 2}, {0, 2, 3}}) {
        TFtlFace f;
        f.vid = tri;
        f.texid = 0;
        m.faces.push_back(f);
    }
    TFtlTextureName t;
    t.SetText("GRAPH\\obj3d\\textures\\red.bmp");
    m.textures.push_back(t);
    return WriteFtl(m);
}

class LevelView : public test::WindowTest<test::ErrorRecordingWindow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.isValid());
        fixtures::LevelBlueprint blueprint;
        // Texture id 1 is the one the floor face names.
        blueprint.textures = {{1, "GRAPH\\obj3d\\textures\\floor.bmp"}};
        fixtures::LevelFace floor;
        floor.quad = true;
        floor.textureId = 1;
        // A flat quad at y 64 spanning -512 to 1024 in x and z, with texture coordinates at its
        // corners.
        floor.vertices[0] = {-512, 64, -512, 0, 0};
        floor.vertices[1] = {1024, 64, -512, 1, 0};
        floor.vertices[2] = {-512, 64, 1024, 0, 1};
        floor.vertices[3] = {1024, 64, 1024, 1, 1};
        blueprint.cell(0, 0).faces = {floor};
        // Four colours, all white.
        blueprint.colours.assign(4, 0xFFFFFF);
        // Two boxes side by side, listed out of name order.
        blueprint.objects = {{"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\TEST\\BOX\\BOX.TEO", {256, 0, 256}, {0, 270, 0}, 12},
                        {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\TEST\\BOX\\BOX.TEO", {0, 0, 256}, {0, 270, 0}, 3}};
        // The objects are listed with id 12 first, so levelObjects[0] is BOX_0012 and [1] is
        // BOX_0003, while the box lists BOX_0003 first; names come from the TEO file name plus the
        // id in four digits.
        write(kDlf, bytes(fixtures::WriteDlf(blueprint)));
        write(kLlf, bytes(fixtures::WriteLlf(blueprint)));
        write(kFts, bytes(fixtures::WriteFts(blueprint)));
        // The model is written both under GAME and at its catalogue path.
        write("GAME\\" + kModel, bytes(boxModel()));
        write("GRAPH\\obj3d\\interactive\\test\\box\\box.asl", "ON INIT {\r\n}\r\n");
        // The first placed box has a script of its own.
        write(kInstanceScript, "ON INIT {\r\n  SET #seen 1\r\n>>AGAIN\r\n  INC #turns 1\r\n"
                               "  IF (#turns < 50) GOTO AGAIN\r\n  SET #seen 2\r\n  ACCEPT\r\n}\r\n");
        // The texture bitmaps are 4x4 RGB888 images saved as BMP.
        QImage red(4, 4, QImage::Format_RGB888);
        red.fill(qRgb(220, 30, 30));
        write("GRAPH\\obj3d\\textures\\red.bmp", bytes(fixtures::writeBmp(red)));
        QImage grey(4, 4, QImage::Format_RGB888);
        grey.fill(qRgb(128, 128, 128));
        write("GRAPH\\obj3d\\textures\\floor.bmp", bytes(fixtures::writeBmp(grey)));
        write(kModel, bytes(boxModel()));
        // A level whose FTS is not one.
        write("GRAPH\\levels\\level8\\level8.DLF", bytes(fixtures::WriteDlf(blueprint)));
        // Level8 reuses the good DLF and LLF, so only its FTS can fail, and the error must name
        // fast.FTS.
        write("GRAPH\\levels\\level8\\level8.LLF", bytes(fixtures::WriteLlf(blueprint)));
        write("GAME\\GRAPH\\Levels\\level8\\fast.FTS", "not a level");

        // Wrapped so that a fatal failure inside the helper also stops SetUp.
        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    // Fails with the path in the message when the catalogue has no such node; otherwise hands the
    // node to the window's selectNode.
    void select(const std::string& path) {
        TreeNode* n = w_->catalogue().FindNodeByPath(path);
        ASSERT_NE(n, nullptr) << path;
        w_->selectNode(n);
    }
    // Each round records the panel's frame counter, asks for a frame and waits up to 10 s for the
    // counter to rise, so n rounds mean n frames drawn after the call.
    void waitFrames(int n) {
        for (int i = 0; i < n; ++i) {
            const std::uint64_t start = sheet().pnlOgl->frameCount();
            sheet().pnlOgl->requestFrame();
            ASSERT_TRUE(QTest::qWaitFor([&] { return sheet().pnlOgl->frameCount() > start; }, 10000));
        }
    }
    // The change handler is called directly, so the test does not depend on setCurrentText
    // emitting a signal.
    void choose(const QString& name) {
        sheet().cbObjLevel->setCurrentText(name);
        sheet().cbObjLevelChange();
    }
    T3DSheet& sheet() { return *w_->sheet3D; }
    // A left press at the panel's centre, and the keyboard's focus there: the 3D focus is set.
    void pressOnPanel() {
        QWidget* panel = sheet().pnlOgl;
        const QPoint centre(panel->width() / 2, panel->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), QPointF(panel->mapToGlobal(centre)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &press);
        panel->setFocus();
    }
    TScriptSheet& scripts() { return *w_->scriptSheet; }
    // Looks the object up by exact name; on a miss it records a non-fatal failure and returns the
    // window's own script object so the caller still gets a reference.
    TScriptObj& objectScript(const std::string& name) {
        for (TLevelObject& o : sheet().level().levelObjects)
            if (o.name == name)
                return *o.script;
        ADD_FAILURE() << "no level object " << name;
        return w_->scriptObj();
    }
    // The texts of Memo's rows, as the list shows them.
    std::vector<std::string> memoRows() {
        std::vector<std::string> rows;
        const TScriptObj* shown = scripts().Memo->script();
        for (int r = 0; r < scripts().Memo->rowCount(); ++r) {
            const int line = shown->displayRowToModel(r);
            rows.push_back(line >= 0 ? shown->lines[static_cast<std::size_t>(line)].text : "?");
        }
        return rows;
    }
    // True when any row contains the text as a substring.
    static bool holds(const std::vector<std::string>& rows, const std::string& text) {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos)
                return true;
        return false;
    }
    QStringList boxItems() {
        QStringList items;
        for (int i = 0; i < sheet().cbObjLevel->count(); ++i)
            items << sheet().cbObjLevel->itemText(i);
        return items;
    }

};

TEST_F(LevelView, AnyOfTheThreeFilesShowsTheLevelWithItsToolBar) {
    // Selecting the model between levels makes every pass load the level again.
    for (const std::string& path : {kDlf, kLlf, kFts}) {
        select(kModel); // something else in between
        select(path);
        EXPECT_TRUE(w_->errors.isEmpty()) << path << ": " << w_->errors.join('\n').toStdString();
        ASSERT_TRUE(sheet().levelShown()) << path;
        EXPECT_EQ(sheet().level().name, "level7");
        EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D)) << path;
        EXPECT_TRUE(sheet().pnlZapLevel->isVisible()) << path;
        EXPECT_EQ(boxItems(), QStringList({"BOX_0003", "BOX_0012"})) << path;
        // The camera looks at the first placed object from 1 before it.
        const TCamera& cam = sheet().camera();
        // The box at level position {256, 0, 256} gives a target of {2, 0, 2}, so 128 level units
        // make one view unit.
        EXPECT_EQ(cam.target, (TVector3{2, 0, 2})) << path;
        EXPECT_EQ(cam.eye, (TVector3{2, 0, 1})) << path;
    }
    // A model afterwards: the level is gone with its tool bar.
    select(kModel);
    EXPECT_FALSE(sheet().levelShown());
    EXPECT_FALSE(sheet().pnlZapLevel->isVisible());
}

TEST_F(LevelView, ChoosingAnObjectPlacesTheCameraAndASecondChoiceMovesTheBox) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    // Choosing an object puts the eye 0.5 before it, at z 1.5, not the 1 used when the level
    // opens.
    choose("BOX_0012");
    TOrv_Level& level = sheet().level();
    EXPECT_EQ(sheet().camera().target, (TVector3{2, 0, 2}));
    EXPECT_EQ(sheet().camera().eye, (TVector3{2, 0, 1.5f}));
    EXPECT_TRUE(level.levelObjects[0].script->object.selected);
    choose("BOX_0003");
    // BOX_0003 at {0, 0, 256} gives a target of {0, 0, 2} and an eye at {0, 0, 1.5}.
    EXPECT_EQ(sheet().camera().eye, (TVector3{0, 0, 1.5f}));
    // Only one object is selected at a time: the new choice clears the old one.
    EXPECT_FALSE(level.levelObjects[0].script->object.selected);
    EXPECT_TRUE(level.levelObjects[1].script->object.selected);
    // Drawing with a selected object must raise no errors.
    waitFrames(2);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(LevelView, AChosenObjectsAnimationsFillTheBoxWithTheOnePlayingShown) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    T3DObject& box = objectScript("BOX_0012").object;
    // Animation names map to files, while currentAnimationName holds a file path; the box shows
    // the name whose file it is, followed by an item for adding one.
    box.SetAnimationFile("WAIT", "GRAPH\\obj3d\\anims\\wait.tea");
    box.SetAnimationFile("WALK", "GRAPH\\obj3d\\anims\\walk.tea");
    box.currentAnimationName = "GRAPH\\obj3d\\anims\\walk.tea";
    choose("BOX_0012");
    QComboBox* animations = sheet().pnlZap->cbAnimation;
    QStringList items;
    for (int i = 0; i < animations->count(); ++i)
        items << animations->itemText(i);
    EXPECT_EQ(items, (QStringList{"WAIT", "WALK", QString::fromUtf8("Add animation\u2026")}));
    EXPECT_EQ(animations->currentText(), "WALK");
}

// The box lists names converted for display; choosing one finds the object by the name the level
// spells in Windows-1252 ("CAF\xC9" is not UTF-8).
TEST_F(LevelView, AnObjectWhoseNameIsNotAsciiCanBeChosen) {
    fixtures::LevelBlueprint blueprint;
    blueprint.colours.assign(4, 0xFFFFFF);
    // Id 5 gives the suffix _0005 in the box.
    blueprint.objects = {{"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\TEST\\CAF\xC9\\CAF\xC9.TEO", {0, 0, 256}, {0, 0, 0}, 5}};
    const TLevelFiles files = fixtures::WriteLevelFiles(blueprint, "level9");
    write(files.dlfPath, bytes(files.dlf));
    write(files.llfPath, bytes(files.llf));
    write(files.ftsPath, bytes(files.fts));
    // Its class script, under the folder name's own bytes.
    const std::string folder = QFile::encodeName(game_.path()).toStdString() + "/GRAPH/obj3d/interactive/test/CAF\xC9";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/CAF\xC9.asl", std::ios::binary) << "ON INIT {\r\n}\r\n";
    ASSERT_NO_FATAL_FAILURE(startWindow());
    select(files.dlfPath);
    ASSERT_TRUE(sheet().levelShown());
    ASSERT_EQ(boxItems(), QStringList{QString::fromUtf8("CAF\u00C9_0005")});
    // Chosen by index, so the lookup must go from the displayed text back to the level's own
    // bytes.
    sheet().cbObjLevel->setCurrentIndex(0);
    sheet().cbObjLevelChange();
    ASSERT_EQ(sheet().level().levelObjects.size(), 1u);
    EXPECT_TRUE(sheet().level().levelObjects[0].script->object.selected);
}

TEST_F(LevelView, ADoubleClickChoosesTheObjectUnderTheMouseWithoutMovingTheCamera) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    // Looking at the second box from further away, without choosing it.
    sheet().camera().SetView({0, 0, 0.5f}, {0, 0, 2}, {0, -1, 0});
    waitFrames(2);
    QWidget* panel = sheet().pnlOgl;
    const QPoint centre(panel->width() / 2, panel->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), QPointF(panel->mapToGlobal(centre)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A press comes before the double click, as it does with a real mouse.
    QApplication::sendEvent(panel, &press);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre), QPointF(panel->mapToGlobal(centre)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &twice);
    EXPECT_EQ(sheet().cbObjLevel->currentText(), "BOX_0003");
    EXPECT_TRUE(sheet().level().levelObjects[1].script->object.selected);
    // Picking selects the object but leaves the eye where it was.
    EXPECT_EQ(sheet().camera().eye, (TVector3{0, 0, 0.5f}));
    EXPECT_FALSE(sheet().lastPickMethod().empty());
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(LevelView, ArrowKeysMoveTheCameraOnlyWhileTheMouseWasLastOverThePanel) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    pressOnPanel();
    QWidget* panel = sheet().pnlOgl;
    ASSERT_TRUE(sheet().focus3D());
    const TVector3 eye = sheet().camera().eye;
    // Up moves the eye 0.1 along plus z, and PageUp moves it 0.1 along minus y.
    QTest::keyClick(panel, Qt::Key_Up);
    EXPECT_NEAR(sheet().camera().eye.z, eye.z + 0.1f, 1e-5f);
    QTest::keyClick(panel, Qt::Key_PageUp);
    EXPECT_NEAR(sheet().camera().eye.y, eye.y - 0.1f, 1e-5f);

    // The mouse went over the tree: the arrows are the tree's again.
    QEvent enter(QEvent::Enter);
    // An Enter event on the tree is enough to take the 3D focus away.
    QApplication::sendEvent(w_->tvDir, &enter);
    EXPECT_FALSE(sheet().focus3D());
    w_->tvDir->setFocus();
    const QModelIndex before = w_->tvDir->currentIndex();
    const TVector3 kept = sheet().camera().eye;
    // The key moves the tree's current row instead of the camera.
    QTest::keyClick(w_->tvDir, Qt::Key_Up);
    EXPECT_EQ(sheet().camera().eye, kept);
    EXPECT_NE(w_->tvDir->currentIndex(), before);
}

TEST_F(LevelView, ATokenNamingALevelObjectChoosesIt) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    const TScriptObj& first = *sheet().level().levelObjects[0].script;
    // Names match regardless of case, but the script must belong to a level object, and the
    // window's own one does not.
    EXPECT_FALSE(sheet().selectLevelObject(w_->scriptObj(), "box_0012")); // not a level's script
    EXPECT_TRUE(sheet().selectLevelObject(first, "box_0003"));
    EXPECT_EQ(sheet().cbObjLevel->currentText(), "BOX_0003");
    EXPECT_TRUE(sheet().level().levelObjects[1].script->object.selected);
    EXPECT_EQ(sheet().camera().eye, (TVector3{0, 0, 1.5f}));
    // The chosen object's script becomes the window's script object.
    EXPECT_EQ(&w_->scriptObj(), sheet().level().levelObjects[1].script.get()); // lent to the Script sheet
    EXPECT_FALSE(sheet().selectLevelObject(first, "box_0099"));
}

TEST_F(LevelView, TheCaptionShowsTheFrameRateOfTheLevel) {
    const QString saved = w_->savedCaption();
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    EXPECT_TRUE(sheet().FPSTimer->isActive());
    // The caption must be the saved one followed by a space and "[N fps]".
    const QRegularExpression rate(QRegularExpression::escape(saved) + QStringLiteral(" \\[(\\d+) fps\\]$"));
    // Still: drawn on demand, so no frames are counted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w_->windowTitle() == saved + " [0 fps]"; }, 5000))
        << w_->windowTitle().toStdString();
    // A held arrow key repeats: the camera moves on and frames are drawn.
    pressOnPanel();
    QWidget* panel = sheet().pnlOgl;
    bool counted = false;
    for (int i = 0; i < 60 && !counted; ++i) {
        // The last argument marks the key as an auto-repeat, as a held key sends; up to 60 presses
        // 20 ms apart are tried.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(panel, &held);
        QTest::qWait(20);
        const auto m = rate.match(w_->windowTitle());
        // Done once the caption shows a rate above zero.
        counted = m.hasMatch() && m.captured(1).toInt() > 0;
    }
    EXPECT_TRUE(counted) << w_->windowTitle().toStdString();
}

TEST_F(LevelView, WireframeStaysOnForASingleModel) {
    select(kDlf);
    waitFrames(1);
    // Wireframe is switched on while the level shows, then a single model is selected.
    sheet().btnFilDeFer->click();
    select(kModel);
    waitFrames(1);
    GlPanel* panel = sheet().pnlOgl;
    // The panel's context must be current to read its GL state; GL_POLYGON_MODE fills two values
    // and the first is checked.
    panel->makeCurrent();
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    panel->doneCurrent();
    EXPECT_EQ(modes[0], GL_LINE);
    sheet().btnFilDeFer->click();
    panel->makeCurrent();
    glGetIntegerv(GL_POLYGON_MODE, modes);
    panel->doneCurrent();
    EXPECT_EQ(modes[0], GL_FILL);
}

TEST_F(LevelView, VertexLightingButtonSwitchesTheLevelsColours) {
    select(kDlf);
    // A loaded level starts with vertex lighting on.
    EXPECT_TRUE(sheet().level().vertexLighting);
    sheet().btnLvlVertexLight->click();
    EXPECT_FALSE(sheet().level().vertexLighting);
    // The button's state carries over to the next level.
    select(kModel);
    // The model between the two selections makes the level load again from its FTS.
    select(kFts);
    EXPECT_FALSE(sheet().level().vertexLighting);
}

TEST_F(LevelView, ALevelThatFailsToLoadSaysSoOnceAndTheWindowGoesOn) {
    select("GRAPH\\levels\\level8\\level8.DLF");
    // Exactly one error is reported, and it names the bad FTS file.
    ASSERT_EQ(w_->errors.size(), 1) << w_->errors.join('\n').toStdString();
    EXPECT_TRUE(w_->errors[0].contains("fast.FTS")) << w_->errors[0].toStdString();
    EXPECT_FALSE(sheet().levelShown());
    EXPECT_FALSE(sheet().pnlZapLevel->isVisible());
    // The view does not switch to the 3D page for a failed level.
    EXPECT_NE(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    w_->errors.clear();
    // A good level afterwards loads without errors.
    select(kDlf);
    EXPECT_TRUE(sheet().levelShown());
    EXPECT_TRUE(w_->errors.isEmpty());
}

TEST_F(LevelView, AChosenObjectLendsItsScriptToTheScriptSheet) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    TScriptObj& own = w_->scriptObj();
    TScriptObj& first = objectScript("BOX_0012");
    TScriptObj& second = objectScript("BOX_0003");
    // The 3D and Script sheets must not both be visible before the choice.
    EXPECT_FALSE(w_->sheetVisible(SheetPage::View3D) && w_->sheetVisible(SheetPage::Script));

    choose("BOX_0012");
    EXPECT_TRUE(scripts().scriptBorrowed());
    EXPECT_EQ(&w_->scriptObj(), &first);
    EXPECT_EQ(scripts().Memo->script(), &first);
    EXPECT_EQ(&sheet().shownObject(), &first.object);
    EXPECT_TRUE(w_->sheetVisible(SheetPage::Script));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    EXPECT_EQ(scripts().Memo->rowCount(), static_cast<int>(first.displayToModel.size()));
    EXPECT_TRUE(holds(memoRows(), "SET #seen 1"));
    // A program counter of -1 and no event name mean the lent script is not running.
    EXPECT_EQ(first.programCounter, -1);
    EXPECT_TRUE(first.eventName.empty());
    EXPECT_TRUE(first.object.selected);
    EXPECT_TRUE(first.object.loaded); // the run that dressed it is kept
    EXPECT_TRUE(sheet().pnlZap->isVisible());

    // Another object: its script replaces the first, which goes back to the level untouched.
    const int firstLines = first.lineCount();
    choose("BOX_0003");
    EXPECT_EQ(&w_->scriptObj(), &second);
    EXPECT_FALSE(holds(memoRows(), "SET #seen"));
    EXPECT_FALSE(first.object.selected);
    EXPECT_TRUE(second.object.selected);
    EXPECT_EQ(first.lineCount(), firstLines);
    EXPECT_TRUE(first.object.loaded);
    // The first script is no longer tied to the list.
    EXPECT_NE(first.listBox, static_cast<IScriptListView*>(scripts().Memo));

    // Given back: both level objects keep their scripts and models, the sheet has its own again.
    scripts().giveBackScript();
    EXPECT_FALSE(scripts().scriptBorrowed());
    EXPECT_EQ(&w_->scriptObj(), &own);
    EXPECT_EQ(scripts().Memo->script(), &own);
    EXPECT_EQ(scripts().Memo->rowCount(), 0);
    EXPECT_EQ(first.lineCount(), firstLines);
    EXPECT_GT(second.lineCount(), 0);
    EXPECT_TRUE(first.object.loaded);
    EXPECT_TRUE(second.object.loaded);
    // A given-back script has no host.
    EXPECT_EQ(second.host, nullptr);
    EXPECT_NE(second.listBox, static_cast<IScriptListView*>(scripts().Memo));
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(LevelView, AnotherEntryGivesTheBorrowedScriptBackAndShowsItsOwn) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    TScriptObj& own = w_->scriptObj();
    choose("BOX_0012");
    ASSERT_TRUE(scripts().scriptBorrowed());
    // A model: the sheet's own object shows it; the level went with its objects.
    select(kModel);
    // Selecting a model ends the loan without a giveBackScript call.
    EXPECT_FALSE(scripts().scriptBorrowed());
    EXPECT_EQ(&w_->scriptObj(), &own);
    EXPECT_EQ(&sheet().shownObject(), &own.object);
    EXPECT_TRUE(own.object.loaded);
    EXPECT_FALSE(sheet().levelShown());
    // A script: its own rows, in the sheet's own object.
    select(kDlf);
    choose("BOX_0012");
    // The instance script is loaded into the sheet's own object, not into the level object it
    // belongs to.
    select(kInstanceScript);
    EXPECT_EQ(&w_->scriptObj(), &own);
    EXPECT_EQ(scripts().Memo->script(), &own);
    EXPECT_EQ(own.scriptPath, kInstanceScript);
    EXPECT_TRUE(holds(memoRows(), "SET #seen 2"));
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(LevelView, F8StepsTheBorrowedScriptWhileTheLevelShows) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    choose("BOX_0012");
    TScriptObj& first = objectScript("BOX_0012");
    ASSERT_EQ(first.programCounter, -1);
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    // Stepping in the 3D view is enabled while the 3D page is current and a script is lent.
    ASSERT_TRUE(scripts().actStep3D->isEnabled());
    // The window must be active for the F8 key to reach it.
    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    QTest::keyClick(w_.get(), Qt::Key_F8);
    const int afterOne = first.programCounter;
    // The first step moves the counter from -1 to a line, and the second moves it on.
    EXPECT_GE(afterOne, 0);
    QTest::keyClick(w_.get(), Qt::Key_F8);
    EXPECT_NE(first.programCounter, afterOne);
    // The window's own script object was not run.
    scripts().giveBackScript();
    // The steps ran the lent script, so the window's own script object stayed at -1.
    EXPECT_EQ(w_->scriptObj().programCounter, -1);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(LevelView, ASelectionDuringARunOfTheBorrowedScriptEndsTheRunAndShowsTheEntry) {
    select(kDlf);
    ASSERT_TRUE(sheet().levelShown());
    choose("BOX_0012");
    ASSERT_TRUE(scripts().scriptBorrowed());
    // The run lets messages through on every line: the selection comes while it is on the stack
    // and the level goes with it.
    bool runningThen = false;
    // A zero-delay timer fires from the event loop, which the run lets through between lines, so
    // it fires during imgF9Click, notes that the run is going and selects the model.
    QTimer::singleShot(0, w_.get(), [&] {
        runningThen = scripts().debugger().running();
        select(kModel);
    });
    // Returns only after the run has ended.
    scripts().imgF9Click();
    EXPECT_TRUE(runningThen);
    EXPECT_FALSE(scripts().scriptBorrowed());
    EXPECT_FALSE(sheet().levelShown());
    EXPECT_TRUE(sheet().shownObject().loaded);
    EXPECT_FALSE(scripts().debugger().running());
    // The next selection lets go of what the ended run kept.
    select(kClassScript);
    // The class script loads into the window's own object after the ended run.
    EXPECT_EQ(w_->scriptObj().scriptPath, kClassScript);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

} // namespace
} // namespace dodari
