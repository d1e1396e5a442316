// The 3D page of the real window on a small game folder built here: showing a model or a script's
// mesh, damaged models, the render-mode buttons, the camera's mouse and wheel controls with the 3D
// focus, "Center Object", the texture list, the animation controls, the frame-rate caption and
// the projection after a splitter move.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <GL/gl.h>

#include <cmath>
#include <memory>

#include "app/animation_picker.h"
#include "app/camera_mouse.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/view3d_sheet.h"
#include "app/navigation_history.h"
#include "app/script_tool_panel.h"
#include "app/textures_popup.h"
#include "app/view3d_controls.h"
#include "archive/catalogue.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "qt_test_environment.h"
#include "render3d/camera.h"
#include "render3d/ftl_writer.h"
#include "render3d/name_value_list.h"
#include "render3d/t3d_object.h"
#include "render3d/tex_provider.h"
#include "render3d/tea_writer.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

// Catalogue paths of the test game's files: kNoModel holds only zero bytes, and kWave lies outside
// GRAPH\obj3d\anims.
const std::string kBox = "GRAPH\\obj3d\\interactive\\test\\box\\box.ftl";
const std::string kBoxScript = "GRAPH\\obj3d\\interactive\\test\\box\\box.asl";
const std::string kBroken = "GRAPH\\obj3d\\interactive\\test\\broken.ftl";
const std::string kNoModel = "GRAPH\\obj3d\\interactive\\test\\zeros.ftl";
const std::string kRed = "GRAPH\\obj3d\\textures\\red.bmp";
const std::string kStoneJpg = "GRAPH\\obj3d\\textures\\stone.jpg";
const std::string kSpin = "GRAPH\\obj3d\\anims\\NPC\\spin.tea";
const std::string kWave = "OTHER\\moves\\wave.tea";

// The normal points to negative z, toward the camera, which sits at a lower z than the object.
TFtlVertex vertex(float x, float y, float z) {
    TFtlVertex v;
    v.position = {x, y, z};
    v.normal = {0.0f, 0.0f, -1.0f};
    return v;
}

// texid 0 makes every face use the model's first texture, red.bmp.
TFtlFace face(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    TFtlFace f;
    f.vid = {a, b, c};
    f.texid = 0;
    f.u = {0.0f, 1.0f, 1.0f};
    f.v = {0.0f, 0.0f, 1.0f};
    return f;
}

// A square of 128 file units facing the camera, its texture first among names that exercise the
// texture list: one stored as JPEG, one missing, a blank one and a damaged one.
std::vector<std::uint8_t> boxModel() {
    TFtlModel m = NewFtlModel();
    // Two triangles, 0-1-2 and 0-2-3, cover the square.
    m.vertices = {vertex(-64, -64, 0), vertex(64, -64, 0), vertex(64, 64, 0), vertex(-64, 64, 0)};
    m.faces = {face(0, 1, 2), face(0, 2, 3)};
    for (const char* name : {"GRAPH\\obj3d\\textures\\red.bmp", "GRAPH\\obj3d\\textures\\STONE.bmp",
                             "GRAPH\\obj3d\\textures\\missing.bmp", "", "GRAPH\\obj3d\\textures\\bad.bmp"}) {
        TFtlTextureName t;
        t.SetText(name);
        m.textures.push_back(t);
    }
    // One group "all" holds every vertex, so the animation's single group transform turns the
    // whole square.
    TFtlGroup g;
    g.SetName("all");
    g.origin = 0;
    g.indices = {0, 1, 2, 3};
    m.groups.push_back(g);
    return WriteFtl(m);
}

// Ten frames turning the square's group by 90 degrees.
std::vector<std::uint8_t> turnAnimation() {
    // Only two keys are written, at frames 0 and 9, over ten frames; frame 0 keeps the default
    // transform.
    TTeaFile f;
    f.header.frameCount = 10;
    f.header.groupCount = 1;
    for (int frame : {0, 9}) {
        TTeaKeyRecord key;
        key.header.frame = frame;
        TTeaGroupTransform t;
        if (frame == 9)
            t.rotation = {std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)};
        key.groups.push_back(t);
        f.keys.push_back(key);
    }
    return WriteTea(f);
}

// RGB888 pictures feed the BMP and JPEG writers for the textures.
QImage filled(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

using test::bytes;

// The window's error and message calls are collected instead of shown, so tests can count each
// report.
class Window3D : public TfntDodAri {
public:
    QStringList errors;
    QStringList messages;
    void showError(const QString&, const QString& text) override { errors << text; }
    void showMessage(const QString& text) override { messages << text; }
};

class View3D : public test::WindowTest<Window3D> {
protected:
    // Every file is written before the window starts, and the start must report no error.
    void SetUp() override {
        ASSERT_TRUE(game_.isValid());
        write(kBox, bytes(boxModel()));
        // The same model is written a second time under GAME\.
        write("GAME\\" + kBox, bytes(boxModel()));
        write(kBoxScript, "ON INIT\r\n{\r\n  ACCEPT\r\n}\r\n");
        QByteArray broken = bytes(boxModel());
        broken.truncate(544 + 284 + 4 * 56 + 150); // inside the second face
        write(kBroken, broken);
        // Sixty-four zero bytes hold no model at all.
        write(kNoModel, QByteArray(64, '\0'));
        write(kRed, bytes(fixtures::writeBmp(filled(8, 4, qRgb(220, 30, 30)))));
        write(kStoneJpg, bytes(fixtures::writeJpeg(filled(6, 6, qRgb(120, 120, 120)), 90)));
        // The BMP signature followed by nothing usable makes the damaged texture.
        write("GRAPH\\obj3d\\textures\\bad.bmp", "BM but nothing else");
        write(kSpin, bytes(turnAnimation()));
        write(kWave, bytes(turnAnimation()));
        // Enough entries for the tree to scroll.
        for (int i = 0; i < 80; ++i)
            write("GRAPH\\notes\\note" + std::to_string(100 + i) + ".txt", "x");

        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    }

    // Frames are drawn on demand: each is asked for.
    void waitFrames(int n) {
        // For each frame, the count before asking is kept and the wait lasts until it rises,
        // failing after 10 seconds.
        for (int i = 0; i < n; ++i) {
            const std::uint64_t start = w_->sheet3D->pnlOgl->frameCount();
            w_->sheet3D->pnlOgl->requestFrame();
            ASSERT_TRUE(QTest::qWaitFor([&] { return w_->sheet3D->pnlOgl->frameCount() > start; }, 10000));
        }
    }
    // Events are sent synchronously, with the local position and its global twin, so the effect is
    // visible as soon as the call returns.
    void mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(target, &e);
    }
    // Returns whether the target accepted the wheel event, which tells whether the 3D panel took
    // the wheel.
    bool wheel(QWidget* target, int delta) {
        const QPoint pos(target->width() / 2, target->height() / 2);
        QWheelEvent e(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    }
    T3DObject& object() { return w_->sheet3D->shownObject(); }
    TObjectToolBar& bar() { return *w_->sheet3D->pnlZap; }
};

TEST_F(View3D, SelectingAModelShowsTheObjectOnThe3DPage) {
    select(kBox);
    EXPECT_EQ(visibleSheets(), QStringList({"tbDef", "tb3D"}));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    ASSERT_TRUE(object().loaded);
    EXPECT_EQ(object().mesh.vertices.size(), 4u);
    EXPECT_EQ(object().renderMode, RenderFaces);
    // A model alone starts with an empty animation table.
    EXPECT_EQ(object().animationTable.Count(), 0);

    // The camera looks at the centre from two units before it, y pointing down.
    const TCamera& cam = w_->sheet3D->camera();
    const TVector3 c = object().centre;
    EXPECT_EQ(cam.target, c);
    EXPECT_EQ(cam.eye, (TVector3{c.x, c.y, c.z - 2.0f}));
    EXPECT_EQ(cam.up, (TVector3{0.0f, -1.0f, 0.0f}));

    // Only the way to add an animation is offered: a model alone has none.
    ASSERT_EQ(bar().cbAnimation->count(), 1);
    EXPECT_EQ(bar().cbAnimation->itemText(0), QString::fromUtf8("Add animation\u2026"));

    // The middle of the panel shows the square after a few frames.
    showWindow();
    waitFrames(5);
    const QImage frame = w_->sheet3D->pnlOgl->grabFramebuffer();
    ASSERT_FALSE(frame.isNull());
    const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
    const QColor clear = w_->sheet3D->pnlOgl->clearColour();
    // The middle pixel must differ from the clear colour by more than 30 summed over red, green
    // and blue.
    const bool differs = std::abs(middle.red() - clear.red()) + std::abs(middle.green() - clear.green()) +
                             std::abs(middle.blue() - clear.blue()) > 30;
    // The frame is saved to the test output folder only when the check fails.
    if (!differs)
        frame.save(test::testOutputDir() + "/view3d_model.png");
    EXPECT_TRUE(differs) << "middle " << middle.name().toStdString() << " clear " << clear.name().toStdString();
    // The texture's red shows (the face is drawn textured).
    EXPECT_GT(middle.red(), middle.blue() + 60) << middle.name().toStdString();
}

// A truncated model still shows the vertices it holds and is reported in one error.
TEST_F(View3D, DamagedModelsAreReportedOnce) {
    // A truncated model shows what it holds and names the entry once.
    select(kBroken);
    ASSERT_EQ(w_->errors.size(), 1) << w_->errors.join('\n').toStdString();
    EXPECT_TRUE(w_->errors[0].startsWith(QString::fromStdString(kBroken))) << w_->errors[0].toStdString();
    // Each line of the report starts with the entry's path and a colon: the count of "path:"
    // equals the number of newlines plus one.
    EXPECT_EQ(w_->errors[0].count(QString::fromStdString(kBroken) + ":"), w_->errors[0].count('\n') + 1);
    EXPECT_EQ(visibleSheets(), QStringList({"tbDef", "tb3D"}));
    EXPECT_EQ(object().mesh.vertices.size(), 4u);

    // An entry that holds no model at all leaves only the Info sheet, with the reason.
    w_->errors.clear();
    select(kNoModel);
    ASSERT_EQ(w_->errors.size(), 1);
    EXPECT_TRUE(w_->errors[0].startsWith(QString::fromStdString(kNoModel))) << w_->errors[0].toStdString();
    EXPECT_EQ(visibleSheets(), QStringList({"tbDef"}));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Info));
}

// The script in the box folder gets both its Script sheet and the 3D sheet, and the Script page is
// the one shown.
TEST_F(View3D, AScriptWithAMeshShowsThe3DSheetBesideTheScript) {
    select(kBoxScript);
    EXPECT_EQ(visibleSheets(), QStringList({"tbDef", "tbScript", "tb3D"}));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    ASSERT_TRUE(object().loaded);
    EXPECT_EQ(w_->sheet3D->camera().target, object().centre);

    // Selecting anything else lets the object go.
    select("GRAPH\\notes\\note100.txt");
    // Selecting a text file unloads the object and hides the 3D sheet.
    EXPECT_FALSE(object().loaded);
    EXPECT_FALSE(visibleSheets().contains("tb3D"));
}

TEST_F(View3D, RenderModeButtonsSetTheObjectsMode) {
    select(kBox);
    EXPECT_TRUE(bar().btn3D_Textured->isChecked()) << "Face is down at start";
    const struct {
        QToolButton* button;
        int mode;
        const char* hint;
    } cases[] = {
        {bar().btn3D_Point, RenderPoints, "Vertex"},
        {bar().btn3D_Wireframe, RenderWireframe, "WireFrame"},
        {bar().btn3D_TextureVert, RenderFacesAndLines, "Face + Line"},
        {bar().btn3D_Textured, RenderFaces, "Face"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.button->toolTip(), QString::fromLatin1(c.hint));
        // Clicking a button sets the object's mode, checks the button and makes checkedRenderMode
        // report the same mode.
        c.button->click();
        EXPECT_EQ(object().renderMode, c.mode);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(bar().checkedRenderMode(), c.mode);
    }
    // A newly selected model is drawn with faces, and the bar says so.
    bar().btn3D_Wireframe->click();
    select(kBoxScript);
    select(kBox);
    EXPECT_EQ(object().renderMode, RenderFaces);
    EXPECT_TRUE(bar().btn3D_Textured->isChecked());
}

TEST_F(View3D, ToolBarLayout) {
    // The animation box lives directly in pnlZap, whose height is the tool bar's fixed height.
    EXPECT_EQ(w_->sheet3D->pnlZap, bar().cbAnimation->parentWidget());
    EXPECT_EQ(w_->sheet3D->pnlZap->height(), TObjectToolBar::kHeight);
    const struct {
        QToolButton* button;
        const char* hint;
    } hints[] = {{bar().btnMaps, "Textures"},          {bar().btn3D_Recenter, "Center Object"},
                 {bar().btAnimGo, "Play animation"},   {bar().btnPause, "Pause animation"},
                 {bar().btnNextFrame, "Next Frame"}};
    for (const auto& h : hints) {
        EXPECT_EQ(h.button->toolTip(), QString::fromLatin1(h.hint));
        EXPECT_FALSE(h.button->icon().isNull()) << h.hint;
    }
    // Play and pause toggle; Next Frame is a plain button.
    EXPECT_TRUE(bar().btAnimGo->isCheckable());
    EXPECT_TRUE(bar().btnPause->isCheckable());
    EXPECT_FALSE(bar().btnNextFrame->isCheckable());
}

TEST_F(View3D, TheHistoryArrowsLeaveEveryToolBarButtonFreeAtEveryWidth) {
    select(kBoxScript);
    showWindow();
    ASSERT_TRUE(visibleSheets().contains("tb3D"));
    // Back and forward both exist, as after a Teleport and a Back.
    w_->navigation->pushBack();
    w_->navigation->pushForward();
    ASSERT_TRUE(w_->navigation->pnlNavigate->isVisible());

    const int height = w_->height();
    for (QWidget* page : {w_->page(SheetPage::View3D), w_->page(SheetPage::Script)}) {
        w_->nbView->setCurrentWidget(page);
        QWidget* bar = page == w_->page(SheetPage::View3D) ? static_cast<QWidget*>(w_->sheet3D->pnlZap) : w_->scriptSheet->pnlScriptTools;
        // Widths run from 200 to 1280 in steps of 45, on both pages.
        for (int width = 200; width <= 1280; width += 45) {
            SCOPED_TRACE(page->objectName().toStdString() + " at " + std::to_string(width));
            w_->resize(width, height); // held at the window's minimum when smaller
            QCoreApplication::processEvents();
            const QRect arrows(w_->navigation->pnlNavigate->mapTo(w_.get(), QPoint(0, 0)), w_->navigation->pnlNavigate->size());
            for (QWidget* control : bar->findChildren<QWidget*>()) {
                // Hidden controls, zero-width ones and controls not directly in the bar are
                // skipped.
                if (!control->isVisible() || control->width() == 0 || control->parentWidget() != bar)
                    continue;
                const QRect at(control->mapTo(w_.get(), QPoint(0, 0)), control->size());
                EXPECT_FALSE(arrows.intersects(at)) << control->objectName().toStdString();
            }
        }
    }
    // With the history gone the bar has its whole width again.
    w_->navigation->clearAll();
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    w_->resize(TfntDodAri::kWidth, height);
    QCoreApplication::processEvents();
    // Without the arrows the last button reaches within two arrow widths of the bar's right edge.
    EXPECT_GT(bar().btnNextFrame->geometry().right(), bar().width() - 2 * TNavigatePanel::kFaceSize);
}

TEST_F(View3D, MouseDragsOverThePanelMoveTheCamera) {
    select(kBox);
    showWindow();
    GlPanel* gl = w_->sheet3D->pnlOgl;
    const TCamera start = w_->sheet3D->camera();

    // Left drag: look around; the eye stays.
    mouse(gl, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    // A move to the pressed point changes nothing.
    mouse(gl, QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::LeftButton); // no movement
    EXPECT_EQ(w_->sheet3D->camera().target, start.target);
    // A 40-pixel left drag turns the view: only the target moves.
    mouse(gl, QEvent::MouseMove, {60, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w_->sheet3D->camera().eye, start.eye);
    EXPECT_NE(w_->sheet3D->camera().target, start.target);
    mouse(gl, QEvent::MouseButtonRelease, {60, 100}, Qt::LeftButton, Qt::NoButton);

    // Ctrl + left drag upwards: forward along the view.
    const TCamera beforeDolly = w_->sheet3D->camera();
    // Dragging 64 pixels up with Ctrl held gives a forward step of 1.0 and no sideways step, as
    // the expected camera shows.
    mouse(gl, QEvent::MouseButtonPress, {60, 100}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(gl, QEvent::MouseMove, {60, 36}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    TCamera expected = beforeDolly;
    expected.MoveForward(1.0f);
    expected.Strafe(0.0f);
    EXPECT_EQ(w_->sheet3D->camera().eye, expected.eye);
    mouse(gl, QEvent::MouseButtonRelease, {60, 36}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);

    // A move without a button only remembers where the pointer is: the next drag starts there.
    mouse(gl, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    const TCamera beforeOrbit = w_->sheet3D->camera();
    TCamera orbit = beforeOrbit;
    // The expected orbit applies the same right-button move from (10,10) to (30,10) to a copy of
    // the camera.
    TMouseShift right;
    right.right = true;
    cameraMouseMove(orbit, right, 10, 10, 30, 10);
    // No press precedes this move: the position remembered from the buttonless move at (10,10) is
    // where the drag starts.
    mouse(gl, QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(w_->sheet3D->camera().eye, orbit.eye);
    EXPECT_EQ(w_->sheet3D->camera().target, beforeOrbit.target);

    // Not on the 3D page: nothing moves.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    const TCamera hidden = w_->sheet3D->camera();
    // Off the 3D page, pnlOglMouseMove leaves the camera as it was.
    w_->sheet3D->pnlOglMouseMove(right, 200, 200);
    EXPECT_EQ(w_->sheet3D->camera().eye, hidden.eye);
}

TEST_F(View3D, TheWheelMovesTheCameraOnlyWithThe3DFocus) {
    select(kBox);
    showWindow();
    // Expanding the tree shows the eighty notes, so it can scroll.
    w_->tvDir->expandAll();
    QTest::qWait(50);
    EXPECT_TRUE(w_->sheet3D->focus3D()) << "switching to the 3D page gives the focus";

    const TVector3 eye = w_->sheet3D->camera().eye;
    // 120 wheel units move the eye 0.1 in z; -240 then goes from +0.1 to -0.1.
    EXPECT_TRUE(wheel(w_->sheet3D->pnlOgl, 120));
    EXPECT_NEAR(w_->sheet3D->camera().eye.z, eye.z + 0.1f, 1e-5f);
    EXPECT_TRUE(wheel(w_->sheet3D->pnlOgl, -240));
    EXPECT_NEAR(w_->sheet3D->camera().eye.z, eye.z - 0.1f, 1e-5f);

    // The pointer over the tree takes the focus away: the wheel scrolls the tree.
    mouse(w_->tvDir->viewport(), QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(w_->sheet3D->focus3D());
    QScrollBar* bar = w_->tvDir->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the tree must be long enough to scroll";
    const int scrolled = bar->value();
    const TVector3 before = w_->sheet3D->camera().eye;
    // The wheel over the tree scrolls it and leaves the camera alone.
    wheel(w_->tvDir->viewport(), -120);
    EXPECT_EQ(w_->sheet3D->camera().eye, before);
    EXPECT_GT(bar->value(), scrolled);

    // Back over the panel, the camera has the wheel again; another page takes it away.
    mouse(w_->sheet3D->pnlOgl, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(w_->sheet3D->focus3D());
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    EXPECT_FALSE(w_->sheet3D->focus3D());
    // On another page the panel does not accept the wheel.
    EXPECT_FALSE(wheel(w_->sheet3D->pnlOgl, 120));
    EXPECT_EQ(w_->sheet3D->camera().eye, before);
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    EXPECT_TRUE(w_->sheet3D->focus3D());
}

TEST_F(View3D, CenterObjectAimsAtTheObjectsCentre) {
    select(kBox);
    TCamera& cam = w_->sheet3D->camera();
    TMouseShift middle;
    middle.middle = true;
    // A middle-button move from (0,0) to (50,20) pans the camera, taking the target off the
    // centre.
    cameraMouseMove(cam, middle, 0, 0, 50, 20); // pan away
    const TVector3 eye = cam.eye;
    ASSERT_NE(cam.target, object().centre);
    // Center Object moves only the target, keeps the eye and marks the view planes stale.
    bar().btn3D_Recenter->click();
    EXPECT_EQ(cam.target, object().centre);
    EXPECT_EQ(cam.eye, eye);
    EXPECT_TRUE(cam.planesStale);
    // The axes follow the new direction.
    const TVector3 f = VecNormalize(VecSub(cam.target, cam.eye));
    EXPECT_NEAR(cam.axisZ.x, f.x, 1e-5f);
    EXPECT_NEAR(cam.axisZ.z, f.z, 1e-5f);
}

TEST_F(View3D, TextureListShowsEachTexturePictureAndLeadsToIt) {
    select(kBox);
    // The popup is filled without being shown.
    w_->sheet3D->popoMapsPopup();
    const auto items = w_->sheet3D->popoMaps->pictureItems();
    // Only two pictures load: red.bmp, and STONE.bmp found as the stored stone.jpg; the missing
    // and the blank name give no item.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->path(), kRed);
    EXPECT_EQ(items[1]->path(), "GRAPH\\obj3d\\textures\\STONE.jpg") << "the name with .jpg";
    // The item's pixmap keeps the texture's own size, 8 by 4.
    EXPECT_EQ(items[0]->pixmap().size(), QSize(8, 4));
    // The damaged texture is said, not skipped in silence; the missing and the blank one are not there.
    QStringList texts;
    // The damaged texture's item is disabled and its text carries the reason.
    for (QAction* a : w_->sheet3D->popoMaps->actions())
        if (!a->isEnabled())
            texts << a->text();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("GRAPH\\obj3d\\textures\\bad.bmp: ")) << texts[0].toStdString();

    // Opened from the button, just below it; each item is its picture plus a pixel all round.
    showWindow();
    w_->sheet3D->btnMapsClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w_->sheet3D->popoMaps->isVisible(); }, 3000));
    QList<QSize> itemSizes;
    for (QWidget* child : w_->sheet3D->popoMaps->findChildren<QWidget*>())
        if (child->isVisible())
            itemSizes << child->sizeHint();
    // Each item's size is its picture plus one pixel on each side: 8x4 becomes 10x6 and 6x6
    // becomes 8x8.
    EXPECT_EQ(itemSizes, QList<QSize>({QSize(10, 6), QSize(8, 8)}));
    const QPoint below = bar().btnMaps->mapToGlobal(QPoint(0, bar().btnMaps->height() + 1));
    // The popup's top lies within one pixel of just below the button.
    EXPECT_LE(std::abs(w_->sheet3D->popoMaps->pos().y() - below.y()), 1);

    // Choosing an item shows the texture on the Image page; going back returns to the model.
    const auto shown = w_->sheet3D->popoMaps->pictureItems(); // opening the menu filled it afresh
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->path(), kRed);
    w_->sheet3D->popoMaps->close();
    // The item is triggered after the popup closes; the selection moves to red.bmp on the Image
    // page and the model goes into the back list.
    shown[0]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w_->selectedNode() && w_->selectedNode()->text == "red.bmp"; }, 3000));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Image));
    ASSERT_EQ(w_->navigation->history().back().size(), 1u);
    EXPECT_EQ(Catalogue::GetNodePath(w_->navigation->history().back().front().node), kBox);
    // Going back reselects the model, shows the 3D page and loads the object again.
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(Catalogue::GetNodePath(w_->selectedNode()), kBox);
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    EXPECT_TRUE(object().loaded);
}

TEST_F(View3D, CaptionShowsTheFrameRateOnlyOnThe3DPage) {
    const QString saved = w_->savedCaption();
    select(kBox);
    showWindow();
    EXPECT_TRUE(w_->sheet3D->FPSTimer->isActive());
    // The frame rate is sampled every 500 ms.
    EXPECT_EQ(w_->sheet3D->FPSTimer->interval(), 500);
    // The title must be the saved caption followed by " [N fps]" at its very end.
    const QRegularExpression rate(QRegularExpression::escape(saved) + QStringLiteral(" \\[\\d+ fps\\]$"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate.match(w_->windowTitle()).hasMatch(); }, 5000))
        << w_->windowTitle().toStdString();
    // Frames drawn are counted: none while the picture is still, some while it moves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w_->windowTitle() == saved + " [0 fps]"; }, 5000))
        << w_->windowTitle().toStdString();
    // Naming an animation, refilling the box, checking play and choosing item 0 starts it, and
    // moving frames raise the rate.
    object().SetAnimationFile("Turn", "spin");
    w_->sheet3D->fillAnimationBox();
    bar().btAnimGo->setChecked(true);
    w_->sheet3D->cbAnimationChange(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rate.match(w_->windowTitle()).hasMatch() &&
                                             w_->windowTitle() != saved + " [0 fps]"; }, 5000))
        << w_->windowTitle().toStdString();

    // Leaving the page stops the timer and restores the caption; the 600 ms wait is longer than
    // one interval, so no late tick writes the rate back.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    EXPECT_FALSE(w_->sheet3D->FPSTimer->isActive());
    EXPECT_EQ(w_->windowTitle(), saved);
    QTest::qWait(600);
    EXPECT_EQ(w_->windowTitle(), saved);
}

// Frames the panel draws in a while.
std::uint64_t framesDuring(const GlPanel& panel, int milliseconds) {
    // Counts frames over wall time, so it waits the full span.
    const std::uint64_t start = panel.frameCount();
    QTest::qWait(milliseconds);
    return panel.frameCount() - start;
}

TEST_F(View3D, ThePageIsDrawnWhenSomethingChangesAndContinuouslyOnlyWhileItMoves) {
    select(kBox);
    showWindow();
    GlPanel& gl = *w_->sheet3D->pnlOgl;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl.frameCount() > 0; }, 5000));
    // The short wait lets frames already asked for finish before drawing is measured.
    QTest::qWait(150);
    EXPECT_EQ(framesDuring(gl, 400), 0u) << "a still picture is not drawn again";

    // Each change of what the page shows draws it once.
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    const QPoint mid(gl.width() / 2, gl.height() / 2);
    const Change changes[] = {
        {"render mode", [&] { bar().btn3D_Wireframe->click(); }},
        {"center object", [&] { bar().btn3D_Recenter->click(); }},
        {"wheel", [&] { wheel(&gl, 120); }},
        {"mouse drag", [&] {
             mouse(&gl, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
             mouse(&gl, QEvent::MouseMove, mid + QPoint(12, 5), Qt::NoButton, Qt::LeftButton);
             mouse(&gl, QEvent::MouseButtonRelease, mid + QPoint(12, 5), Qt::LeftButton, Qt::NoButton);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::uint64_t start = gl.frameCount();
        c.act();
        // Each change draws at least one frame within 5 seconds, and after a short settle none for
        // 300 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return gl.frameCount() > start; }, 5000));
        QTest::qWait(100);
        EXPECT_EQ(framesDuring(gl, 300), 0u);
    }

    // A playing animation is drawn frame after frame; paused, it stands still again.
    object().SetAnimationFile("Turn", "spin");
    w_->sheet3D->fillAnimationBox();
    bar().btAnimGo->setChecked(true);
    w_->sheet3D->cbAnimationChange(0);
    // While playing, at least 5 frames are drawn in 500 ms.
    EXPECT_GE(framesDuring(gl, 500), 5u);
    bar().btnPause->click();
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(gl, 300), 0u);
    // "Next Frame" while paused draws the frame it steps to.
    std::uint64_t start = gl.frameCount();
    const int shown = object().lastFrameShown;
    bar().btnNextFrame->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gl.frameCount() > start; }, 5000));
    EXPECT_NE(object().lastFrameShown, shown) << "the step was drawn (it may wrap to the first frame)";
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(gl, 300), 0u);
    // Unpausing resumes continuous drawing; switching play off stops it.
    bar().btnPause->click();
    EXPECT_GE(framesDuring(gl, 500), 5u);
    bar().btAnimGo->click();
    QTest::qWait(100);
    EXPECT_EQ(framesDuring(gl, 300), 0u);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(View3D, AnimationControlsPlayPauseAndStep) {
    select(kBox);
    T3DObject& o = object();
    // An animation of the object's table, found in the animations folder by its file name.
    o.SetAnimationFile("Turn", "spin");
    w_->sheet3D->fillAnimationBox();
    // The box holds "Turn" and the entry for adding an animation.
    ASSERT_EQ(bar().cbAnimation->count(), 2);
    EXPECT_EQ(bar().cbAnimation->itemText(0), "Turn");

    bar().btAnimGo->setChecked(true);
    // With play checked, choosing item 0 loads "spin"; nothing is shown until the first Animate.
    w_->sheet3D->cbAnimationChange(0);
    ASSERT_NE(o.currentAnimation, nullptr);
    EXPECT_EQ(o.currentAnimationName, "spin");
    EXPECT_TRUE(o.animating);
    EXPECT_EQ(o.lastFrameShown, -1);
    // While playing, Animate(n) shows frame n, as 3 here and 7 below show.
    o.Animate(3);
    EXPECT_EQ(o.lastFrameShown, 3);

    // Play off returns the object to rest; on again starts from nothing shown.
    bar().btAnimGo->click();
    EXPECT_FALSE(o.animating);
    bar().btAnimGo->click();
    EXPECT_TRUE(o.animating);
    EXPECT_EQ(o.lastFrameShown, -1);

    // "Next Frame" while playing does nothing.
    bar().btnNextFrame->click();
    // A step asked for while playing is not recorded.
    EXPECT_FALSE(o.stepRequested);

    // Paused: frames stand still; each "Next Frame" moves one on, from -1 to frame 0.
    bar().btnPause->click();
    EXPECT_TRUE(o.paused);
    o.Animate(6);
    EXPECT_EQ(o.lastFrameShown, -1);
    // While paused each step moves one frame on, -1 to 0 to 1, whatever Animate's argument, and
    // Animate clears the request.
    bar().btnNextFrame->click();
    EXPECT_TRUE(o.stepRequested);
    o.Animate(6);
    EXPECT_EQ(o.lastFrameShown, 0);
    EXPECT_FALSE(o.stepRequested);
    bar().btnNextFrame->click();
    o.Animate(6);
    EXPECT_EQ(o.lastFrameShown, 1);

    bar().btnPause->click();
    EXPECT_FALSE(o.paused);
    o.Animate(7);
    EXPECT_EQ(o.lastFrameShown, 7);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(View3D, AnyCatalogueAnimationCanBeAddedAndPlays) {
    select(kBox);
    std::vector<std::string> offered;
    std::string answer;
    // The chooser is replaced: it records the offered paths and returns answer, whose empty value
    // means cancelled.
    w_->sheet3D->chooseAnimationEntry = [&](const std::vector<std::string>& paths) {
        offered = paths;
        return answer;
    };
    QComboBox* box = bar().cbAnimation;

    // Cancelled: nothing changes.
    w_->sheet3D->cbAnimationChange(box->count() - 1);
    EXPECT_EQ(offered, (std::vector<std::string>{kSpin, kWave}));
    EXPECT_EQ(object().animationTable.Count(), 0);
    // Cancelling leaves the box with no current item.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(object().currentAnimation, nullptr);

    // An animation outside the animation folders joins the table under its file name and plays.
    answer = kWave;
    // The chosen file joins the table as "wave", play is checked on its own and the box shows the
    // new name before the add item.
    w_->sheet3D->cbAnimationChange(box->count() - 1);
    ASSERT_EQ(object().animationTable.Count(), 1);
    EXPECT_EQ(object().animationTable.Name(0), "wave");
    EXPECT_EQ(object().animationTable.Value("wave"), kWave);
    ASSERT_NE(object().currentAnimation, nullptr);
    EXPECT_TRUE(object().animating);
    EXPECT_TRUE(bar().btAnimGo->isChecked());
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "wave");
    EXPECT_EQ(box->itemText(1), QString::fromUtf8("Add animation\u2026"));

    // Leaving the page and coming back keeps the list.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "wave");
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

// The name is the file name without folder and ".tea"; when the table already uses that name for
// another value, the whole path is the name: "OTHER\walk.tea" would be "walk", taken by
// "human_walk"; a file called just ".tea" keeps ".tea".
TEST(AddedAnimationName, FileNameUnlessTheTableUsesItForAnotherFile) {
    TNameValueList table;
    table.SetValue("walk", "human_walk");
    const struct {
        std::string path;
        std::string name;
    } cases[] = {
        {"GRAPH\\obj3d\\anims\\NPC\\human_idle.tea", "human_idle"},
        {"OTHER\\walk.tea", "OTHER\\walk.tea"},
        {"human_walk", "human_walk"},
        {"GRAPH\\x\\.tea", ".tea"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addedAnimationName(table, c.path), c.name) << c.path;
    table.SetValue("wave", "OTHER\\wave.tea");
    // The same file added again reuses its existing name.
    EXPECT_EQ(addedAnimationName(table, "OTHER\\wave.tea"), "wave") << "adding the same file again";
}

TEST_F(View3D, SplitterMoveKeepsThePicturesAspect) {
    select(kBox);
    showWindow();
    waitFrames(2);
    QList<int> sizes = w_->Splitter1->sizes();
    // 150 pixels move from the second pane to the first.
    w_->Splitter1->setSizes({sizes[0] + 150, sizes[1] - 150});
    QTest::qWait(50);
    // The move handler is called directly after the layout has settled.
    w_->sheet3D->Splitter1Moved();
    GlPanel* gl = w_->sheet3D->pnlOgl;
    // The panel's GL context must be current for the projection and viewport queries.
    gl->makeCurrent();
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    gl->doneCurrent();
    const double dpr = gl->devicePixelRatioF();
    // The viewport is in device pixels: the widget's size times the pixel ratio, rounded.
    EXPECT_EQ(viewport[2], static_cast<int>(std::lround(gl->width() * dpr)));
    EXPECT_EQ(viewport[3], static_cast<int>(std::lround(gl->height() * dpr)));
    // In a perspective matrix p[0] is p[5] divided by the aspect ratio, so p[5]/p[0] equals the
    // viewport's width over height.
    EXPECT_NEAR(p[5] / p[0], static_cast<double>(viewport[2]) / viewport[3], 1e-3);
}

} // namespace
} // namespace dodari
