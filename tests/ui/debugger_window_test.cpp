// The script debugger driven through the real window on a copy of the generated sample game: a Run
// dresses the smith (parts swapped, scale, animations that then play), Step walks the lines with
// the current-line bar, Memo's popup menu sets breakpoints and the next line, a breakpoint brings
// the Script sheet forward, a runaway script is stopped by Pause or by the bound of a run without
// pumping, and a new selection ends a run in progress.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/script_sheet.h"
#include "app/script_sheet_popup.h"
#include "app/view3d_sheet.h"
#include "app/memo_widget.h"
#include "app/script_tool_panel.h"
#include "app/view3d_controls.h"
#include "archive/catalogue.h"
#include "render3d/t3d_object.h"
#include "script/script_debugger.h"
#include "script/script_obj.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

const QString kSampleGame = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
const std::string kHuman = "GRAPH\\obj3d\\interactive\\NPC\\human_base\\";
const std::string kSmith = kHuman + "human_smith_0002\\human_base.asl";
// Loose scripts written for these tests beside the sample's humans, so that they get the human mesh.
const std::string kLoop = kHuman + "human_loop_0008\\human_base.asl";
const std::string kTwoEvents = kHuman + "human_twice_0009\\human_base.asl";

using DebuggerWindow = test::ErrorRecordingWindow;

class DebuggerInWindow : public test::WindowTest<DebuggerWindow> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(copySampleGame(kSampleGame));
        // A GOTO loop that never ends in the instance's ON INIT; the class's ON INITEND follows.
        write(kLoop, "ON INIT {\r\n>>AGAIN\r\n  INC #turns 1\r\n  GOTO AGAIN\r\n}\r\n");
        // Two events of its own: a Stop in the first goes on with the second.
        write(kTwoEvents,
              "ON INIT {\r\n>>AGAIN\r\n  INC #turns 1\r\n  GOTO AGAIN\r\n}\r\n"
              "ON INITEND {\r\n  SET #after 7\r\n  ACCEPT\r\n}\r\n");

        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    TScriptObj& script() { return w_->scriptObj(); }
    T3DObject& object() { return w_->sheet3D->shownObject(); }
    TScriptToolPanel& tools() { return *w_->scriptSheet->pnlScriptTools; }
    void click(ImageButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The display row of the first model line whose text contains `text`, -1 when none.
    int rowOf(const std::string& text) {
        for (int line = 0; line < script().lineCount(); ++line)
            if (script().lineText(line).find(text) != std::string::npos)
                return script().modelToDisplayRow(line);
        return -1;
    }
    int lineOf(const std::string& text) {
        for (int line = 0; line < script().lineCount(); ++line)
            if (script().lineText(line).find(text) != std::string::npos)
                return line;
        return -1;
    }
    std::vector<std::string> animationBox() const {
        std::vector<std::string> names;
        for (int i = 0; i < w_->sheet3D->pnlZap->cbAnimation->count(); ++i)
            names.push_back(w_->sheet3D->pnlZap->cbAnimation->itemText(i).toStdString());
        return names;
    }
    std::set<std::string> textures() {
        std::set<std::string> names;
        for (const auto& t : object().mesh.textures)
            names.insert(t.Text());
        return names;
    }
    // Whether a row of Memo shows the current-line bar.
    bool rowHasCurrentLineBar(int row) {
        const QImage shot = w_->scriptSheet->Memo->viewport()->grab().toImage();
        const QRect r = w_->scriptSheet->Memo->rowRect(row).intersected(shot.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 31; x <= r.right(); ++x)
                if (shot.pixelColor(x, y) == QColor(48, 48, 144))
                    return true;
        return false;
    }
    // Right-clicks a row of Memo and chooses an item of the popup menu that opens.
    void popupItem(int row, QAction* item) {
        QWidget* vp = w_->scriptSheet->Memo->viewport();
        const QPoint at = w_->scriptSheet->Memo->rowRect(row).center();
        QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &menu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w_->scriptSheet->popup->popScript->isVisible(); }, 3000));
        ASSERT_EQ(w_->scriptSheet->popup->popupRow(), row);
        QTest::mouseClick(w_->scriptSheet->popup->popScript, Qt::LeftButton, Qt::NoModifier, w_->scriptSheet->popup->popScript->actionGeometry(item).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w_->scriptSheet->popup->popScript->isVisible(); }, 3000));
        QTest::qWait(20); // the item acts once the menu has closed
    }
    void activate() {
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }

};

TEST_F(DebuggerInWindow, RunDressesTheSmithAndItsAnimationsPlay) {
    select(kSmith);
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    ASSERT_TRUE(w_->nbView->isTabVisible(w_->nbView->indexOf(w_->page(SheetPage::View3D))));
    ASSERT_TRUE(object().loaded);
    const std::size_t plainVertices = object().mesh.vertices.size();
    const std::set<std::string> plainTextures = textures();
    const float plainHeight = object().boundsMax.y - object().boundsMin.y;
    const std::vector<std::string> onlyAdd = animationBox();
    ASSERT_EQ(onlyAdd.size(), 1u) << "an undressed object lists no animation";

    click(tools().imgF9);
    EXPECT_EQ(script().programCounter, -1);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), "imgF91");
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPause), "imgPause3");
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();

    // The armour's chest, another head and the leggings: parts swapped, new textures, 115 %.
    EXPECT_NE(object().mesh.vertices.size(), plainVertices);
    EXPECT_NE(textures(), plainTextures);
    EXPECT_FLOAT_EQ(object().animationScale, 1.15f);
    object().ComputeBounds();
    EXPECT_GT(object().boundsMax.y - object().boundsMin.y, plainHeight * 1.1f);
    // The class part of ON INIT loaded two animations; the box lists them in the table's order.
    const std::vector<std::string> box = animationBox();
    ASSERT_EQ(box.size(), 3u);
    EXPECT_EQ(box[0], "WALK");
    EXPECT_EQ(box[1], "WAIT");

    // On the 3D page the walk plays with the page's controls: the vertices move from frame to frame.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    EXPECT_EQ(animationBox(), box);
    w_->sheet3D->pnlZap->cbAnimation->setCurrentIndex(0);
    w_->sheet3D->cbAnimationChange(0);
    ASSERT_NE(object().currentAnimation, nullptr);
    w_->sheet3D->pnlZap->btAnimGo->click();
    ASSERT_TRUE(object().animating);
    const std::uint64_t frames = w_->sheet3D->pnlOgl->frameCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w_->sheet3D->pnlOgl->frameCount() >= frames + 2 && object().lastFrameShown >= 0; }, 10000));
    const int firstFrame = object().lastFrameShown;
    const auto firstPose = object().workingVertices;
    ASSERT_TRUE(QTest::qWaitFor([&] { return object().lastFrameShown != firstFrame; }, 10000));
    bool moved = false;
    for (std::size_t i = 0; i < firstPose.size() && !moved; ++i)
        moved = !(firstPose[i].position == object().workingVertices[i].position);
    EXPECT_TRUE(moved) << "frames " << firstFrame << " and " << object().lastFrameShown;
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(DebuggerInWindow, StepWalksLineByLineWithTheCurrentLineBar) {
    select(kSmith);
    const int header = lineOf("ON INIT");
    ASSERT_GE(header, 0);

    // The first Step only places the current line on the first event's header.
    click(tools().imgStep);
    EXPECT_EQ(script().programCounter, header);
    EXPECT_EQ(w_->scriptSheet->Memo->itemIndex(), script().modelToDisplayRow(header));
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgStep), "imgF81");

    int previous = header;
    for (int i = 0; i < 3; ++i) {
        click(tools().imgStep);
        const int pc = script().programCounter;
        ASSERT_GT(pc, previous) << "step " << i;
        const int row = script().modelToDisplayRow(pc);
        EXPECT_EQ(w_->scriptSheet->Memo->itemIndex(), row);
        QTest::qWait(20);
        EXPECT_TRUE(rowHasCurrentLineBar(row)) << "row " << row;
        EXPECT_FALSE(rowHasCurrentLineBar(script().modelToDisplayRow(previous))) << "the bar left row of line " << previous;
        previous = pc;
    }
}

TEST_F(DebuggerInWindow, PopupMenuSetsBreakpointsAndTheNextLine) {
    select(kSmith);
    const int scaleRow = rowOf("SETSCALE 115");
    const int commentRow = rowOf("Blacksmith");
    ASSERT_GE(scaleRow, 0);
    ASSERT_GE(commentRow, 0);
    const int scaleLine = script().displayRowToModel(scaleRow);

    popupItem(scaleRow, w_->scriptSheet->popup->mnuF5);
    EXPECT_EQ(w_->scriptSheet->Memo->itemIndex(), scaleRow);
    ASSERT_TRUE(script().record(scaleLine)->breakpoint);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF5), "imgF52");
    popupItem(scaleRow, w_->scriptSheet->popup->mnuF5);
    EXPECT_FALSE(script().record(scaleLine)->breakpoint);

    // A comment takes no breakpoint.
    popupItem(commentRow, w_->scriptSheet->popup->mnuF5);
    EXPECT_FALSE(script().record(script().displayRowToModel(commentRow))->breakpoint);

    // Set cursor here makes the line the next one; the next Step runs it.
    popupItem(scaleRow, w_->scriptSheet->popup->mnuF6);
    EXPECT_EQ(script().programCounter, scaleLine);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF6), "imgF62");
    click(tools().imgStep);
    EXPECT_FLOAT_EQ(object().animationScale, 1.15f);
    EXPECT_GT(script().programCounter, scaleLine);

    // Run to cursor from the menu stops on the chosen line, not run yet.
    click(tools().imgF2);
    EXPECT_EQ(script().programCounter, -1);
    popupItem(scaleRow, w_->scriptSheet->popup->mnuF4);
    EXPECT_EQ(script().programCounter, scaleLine);
    EXPECT_EQ(w_->scriptSheet->Memo->itemIndex(), scaleRow);
    EXPECT_FLOAT_EQ(object().animationScale, 1.0f);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF4), "imgF41");
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(DebuggerInWindow, BreakpointStopsARunFromThe3DPageAndBringsTheScriptForward) {
    select(kSmith);
    const int scaleRow = rowOf("SETSCALE 115");
    ASSERT_GE(scaleRow, 0);
    popupItem(scaleRow, w_->scriptSheet->popup->mnuF5);
    ASSERT_TRUE(script().record(script().displayRowToModel(scaleRow))->breakpoint);

    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    EXPECT_TRUE(w_->scriptSheet->actRun3D->isEnabled());
    activate();
    QTest::keyClick(w_.get(), Qt::Key_F9);
    EXPECT_EQ(script().programCounter, script().displayRowToModel(scaleRow));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    EXPECT_FALSE(w_->scriptSheet->actRun3D->isEnabled()) << "F9 is the editor's on the Script sheet";
    EXPECT_FLOAT_EQ(object().animationScale, 1.0f) << "paused before the line runs";

    // Run goes on from there to the end.
    click(tools().imgF9);
    EXPECT_EQ(script().programCounter, -1);
    EXPECT_FLOAT_EQ(object().animationScale, 1.15f);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(DebuggerInWindow, F8OnThe3DPageSteps) {
    select(kSmith);
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    activate();
    QTest::keyClick(w_.get(), Qt::Key_F8);
    EXPECT_EQ(script().programCounter, lineOf("ON INIT"));
    QTest::keyClick(w_.get(), Qt::Key_F8);
    EXPECT_GT(script().programCounter, lineOf("ON INIT"));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
}

TEST_F(DebuggerInWindow, PauseEndsARunawayRunThatPumps) {
    select(kTwoEvents);
    ASSERT_TRUE(w_->nbView->isTabVisible(w_->nbView->indexOf(w_->page(SheetPage::View3D))));
    bool pausedDuringRun = false;
    QTimer::singleShot(300, w_.get(), [&] {
        pausedDuringRun = w_->scriptSheet->debugger().running();
        EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), "imgF92");
        EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPause), "imgPause1");
        // Step and Run are not taken while a run is in progress.
        click(tools().imgStep);
        EXPECT_FALSE(script().stepMode);
        click(tools().imgPause);
    });
    click(tools().imgF9); // returns once Pause has ended the loop
    EXPECT_TRUE(pausedDuringRun);
    EXPECT_EQ(script().programCounter, -1);
    EXPECT_GT(std::stoi(script().getVariable("#turns")), 1);
    EXPECT_EQ(script().getVariable("#after"), "7") << "the next queued event ran after the Stop";
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), "imgF91");
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPause), "imgPause3");
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(DebuggerInWindow, F9OnThe3DPageReportsARunawayOnce) {
    select(kLoop);
    script().runLineLimit = 200000;
    w_->nbView->setCurrentWidget(w_->page(SheetPage::View3D));
    activate();
    QTest::keyClick(w_.get(), Qt::Key_F9);
    EXPECT_EQ(script().programCounter, -1);
    QTest::qWait(50);
    ASSERT_EQ(w_->errors.size(), 1) << w_->errors.join('\n').toStdString();
    EXPECT_TRUE(w_->errors[0].contains(QStringLiteral("human_loop_0008"))) << w_->errors[0].toStdString();
    EXPECT_TRUE(w_->errors[0].contains(QStringLiteral("200000"))) << w_->errors[0].toStdString();
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    EXPECT_TRUE(object().loaded) << "the object still shows";
}

TEST_F(DebuggerInWindow, SelectingAnotherEntryEndsARunInProgress) {
    select(kTwoEvents);
    // The smith is selected while the loop pumps: the loop's script must not go on with its queued
    // events in the smith.
    QTimer::singleShot(200, w_.get(), [&] { select(kSmith); });
    click(tools().imgF9);
    EXPECT_EQ(script().programCounter, -1);
    EXPECT_EQ(script().scriptPath, kSmith);
    EXPECT_TRUE(script().getVariable("#after").empty());
    EXPECT_TRUE(script().getVariable("#visits").empty()) << "the smith's ON INITEND ran";
    EXPECT_FLOAT_EQ(object().animationScale, 1.0f) << "the smith was not run";
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), "imgF91");
}

TEST_F(DebuggerInWindow, AScriptWhoseMeshComesFromTheRunShowsThe3DSheetAfterIt) {
    // No default mesh for this path: only USEMESH names one, found two folders up.
    const std::string path = "GRAPH\\obj3d\\interactive\\NPC\\dressed\\dressed_0001\\dressed.asl";
    write(path, "ON INIT {\r\n  USEMESH \"human_base\\\\human_base.ftl\"\r\n  ACCEPT\r\n}\r\n");
    w_.reset();
    w_ = std::make_unique<DebuggerWindow>();
    ASSERT_FALSE(w_->FormCreate({}).has_value());
    w_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
    select(path);
    ASSERT_FALSE(w_->nbView->isTabVisible(w_->nbView->indexOf(w_->page(SheetPage::View3D))));
    click(tools().imgF9);
    ASSERT_TRUE(object().loaded) << w_->errors.join('\n').toStdString();
    EXPECT_TRUE(w_->nbView->isTabVisible(w_->nbView->indexOf(w_->page(SheetPage::View3D))));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
}

} // namespace
} // namespace dodari
