// The Script sheet's editor and previews on the real window over a copy of the sample game: the
// herald's tokens show their preview beside the mouse and lead elsewhere on a double-click, the
// Script tab marks an edited script, and an edited script is never replaced (another selection,
// Back, closing the window) without the user's say.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QTabWidget>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>

#include "app/catalogue_tree_model.h"
#include "app/hint_window.h"
#include "app/game_folder.h"
#include "app/file_menu.h"
#include "app/main_window.h"
#include "app/memo_widget.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/script_tool_panel.h"
#include "archive/catalogue.h"
#include "script/list_font.h"
#include "script/script_editor.h"
#include "script/script_obj.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

const QString kSampleGame = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
const std::string kHerald = "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_herald_0004\\human_base.asl";
const std::string kKey = "GRAPH\\obj3d\\interactive\\items\\misc\\key\\key.asl";
const std::string kKeyPicture = "GRAPH\\interface\\inventory\\key_iron.bmp";

class ScriptSheetWiring : public test::WindowTest<test::ErrorRecordingWindow> {
protected:
    void SetUp() override {
        // A copy: the previews write their temporary sound, a Save writes a script.
        ASSERT_NO_FATAL_FAILURE(copySampleGame(kSampleGame));
        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_NO_FATAL_FAILURE(showWindow());
        // Every prompt is answered here and recorded.
        sheet().editing->unsavedGuard().setAsk([this](const QString& question) {
            questions_ << question;
            return answer_;
        });
    }
    void TearDown() override {
        answer_ = UnsavedChoice::Discard;
        w_.reset();
    }

    TScriptSheet& sheet() { return *w_->scriptSheet; }
    TScriptListBox& memo() { return *sheet().Memo; }
    // The display row and the column of the first occurrence of `text`.
    QPoint place(const std::string& text) {
        const TScriptObj& script = w_->scriptObj();
        for (int line = 0; line < script.lineCount(); ++line)
            if (const std::size_t at = script.lineText(line).find(text); at != std::string::npos)
                return QPoint(int(at), script.modelToDisplayRow(line));
        ADD_FAILURE() << "no line holds " << text;
        return QPoint(0, 0);
    }
    // A point of the viewport over the given character of `text`.
    QPoint over(const std::string& text, int into = 1) {
        const QPoint p = place(text);
        const int cw = w_->scriptObj().listFont().charWidth();
        return QPoint(ScriptEditor::kGutter + (p.x() + into) * cw + cw / 2, memo().rowRect(p.y()).center().y());
    }
    void hover(const QPoint& pos) {
        QWidget* vp = memo().viewport();
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &move);
    }
    // Types a character at the start of the herald's first line: the script is edited.
    void edit() {
        QTest::mouseClick(memo().viewport(), Qt::LeftButton, Qt::NoModifier, over("//", 0));
        QTest::keyClicks(&memo(), "x");
        ASSERT_TRUE(memo().edited());
    }
    QString scriptCaption() { return w_->nbView->tabText(w_->nbView->indexOf(w_->page(SheetPage::Script))); }
    QModelIndex treeCurrent() { return w_->tvDir->currentIndex(); }

    QStringList questions_;
    UnsavedChoice answer_ = UnsavedChoice::Discard;
};

TEST_F(ScriptSheetWiring, HoveringATokenShowsItsPreviewAtTheMouseAndAPageSwitchClosesIt) {
    select(kHerald);
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    const QPoint pos = over("\"key_iron\"", 2);
    hover(pos);
    TfntHint* hint = TfntHint::current();
    ASSERT_NE(hint, nullptr) << "no preview over the inventory picture";
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->frameGeometry().contains(memo().viewport()->mapToGlobal(pos)));
    EXPECT_EQ(memo().viewport()->cursor().shape(), Qt::BlankCursor);

    // Off the token the preview goes.
    hover(over("INVENTORY SKIN \"key_iron\"", 0));
    EXPECT_EQ(TfntHint::current(), nullptr);

    hover(pos);
    ASSERT_NE(TfntHint::current(), nullptr);
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    EXPECT_EQ(TfntHint::current(), nullptr);

    // A new selection closes it too.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Script));
    hover(pos);
    ASSERT_NE(TfntHint::current(), nullptr);
    select(kKey);
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(ScriptSheetWiring, ADoubleClickOnATokenSelectsItsEntryWithOneHistoryStep) {
    select(kHerald);
    const QPoint pos = over("\"key_iron\"", 2);
    hover(pos);
    QTest::mouseDClick(memo().viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_EQ(w_->selectedNode(), node(kKeyPicture));
    EXPECT_EQ(CatalogueTreeModel::nodeOf(treeCurrent()), node(kKeyPicture));
    const NavigationHistory& history = w_->navigation->history();
    ASSERT_EQ(history.back().size(), 1u);
    EXPECT_EQ(history.back().front().node, node(kHerald));
    EXPECT_TRUE(history.forward().empty());

    // Back returns to the herald's row.
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    EXPECT_EQ(memo().itemIndex(), place("\"key_iron\"").y());

    // A label leads within the script: the row, recorded once as well.
    const int backBefore = int(history.back().size());
    QTest::mouseDClick(memo().viewport(), Qt::LeftButton, Qt::NoModifier, over("GOSUB PROCLAIM", 7));
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_EQ(memo().itemIndex(), place(">>PROCLAIM").y());
    EXPECT_EQ(int(history.back().size()), backBefore + 1);
    EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(ScriptSheetWiring, TheScriptTabIsMarkedWhileTheScriptIsEdited) {
    select(kHerald);
    EXPECT_EQ(scriptCaption(), QStringLiteral("Script"));
    edit();
    EXPECT_EQ(scriptCaption(), QStringLiteral("Script *"));
    QTest::keyClick(&memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(memo().edited());
    EXPECT_EQ(scriptCaption(), QStringLiteral("Script"));
    edit();
    sheet().chooseScriptFile = [&](const QString&, const QString&) { return game_.filePath("herald.asl"); };
    QTest::mouseClick(sheet().pnlScriptTools->imgSave, Qt::LeftButton);
    EXPECT_EQ(scriptCaption(), QStringLiteral("Script"));
    EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(ScriptSheetWiring, SelectingAnotherEntryAsksFirst) {
    select(kHerald);
    const std::string original = w_->scriptObj().lineText(0);
    edit();
    const std::string edited = w_->scriptObj().lineText(0);
    ASSERT_NE(edited, original);

    // Cancel: the edited script and the tree's selection stay.
    answer_ = UnsavedChoice::Cancel;
    w_->tvDir->setCurrentIndex(w_->treeModel().indexOf(node(kKey)));
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_TRUE(questions_[0].contains(QString::fromStdString(w_->scriptObj().scriptName))) << questions_[0].toStdString();
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_EQ(CatalogueTreeModel::nodeOf(treeCurrent()), node(kHerald));
    EXPECT_EQ(w_->scriptObj().lineText(0), edited);
    EXPECT_TRUE(memo().edited());

    // Save: written, then the selection moves on, asked once.
    const QString target = game_.filePath("herald_saved.asl");
    sheet().chooseScriptFile = [&](const QString&, const QString&) { return target; };
    answer_ = UnsavedChoice::Save;
    select(kKey);
    EXPECT_EQ(questions_.size(), 2);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith(QByteArray::fromStdString(edited + "\r\n")));
    EXPECT_FALSE(memo().edited());

    // A Save that is cancelled in its dialog keeps everything.
    select(kHerald);
    edit();
    sheet().chooseScriptFile = [](const QString&, const QString&) { return QString(); };
    w_->selectNode(node(kKey));
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_TRUE(memo().edited());

    // Discard: moves on, and the next selection asks nothing.
    answer_ = UnsavedChoice::Discard;
    const int asked = int(questions_.size());
    select(kKeyPicture);
    EXPECT_EQ(int(questions_.size()), asked + 1);
    select(kHerald);
    EXPECT_EQ(int(questions_.size()), asked + 1);
    EXPECT_EQ(w_->scriptObj().lineText(0), original);
    EXPECT_EQ(scriptCaption(), QStringLiteral("Script"));
}

TEST_F(ScriptSheetWiring, BackAndCloseAskFirst) {
    select(kKey);
    w_->followToNode(node(kHerald));
    ASSERT_EQ(w_->navigation->history().back().size(), 1u);
    edit();

    answer_ = UnsavedChoice::Cancel;
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(questions_.size(), 1);
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_EQ(w_->navigation->history().back().size(), 1u);
    EXPECT_TRUE(w_->navigation->history().forward().empty());

    // A double-click that leads to another entry asks as well, and records nothing on Cancel.
    QTest::mouseDClick(memo().viewport(), Qt::LeftButton, Qt::NoModifier, over("\"key_iron\"", 2));
    EXPECT_EQ(questions_.size(), 2);
    EXPECT_EQ(w_->selectedNode(), node(kHerald));
    EXPECT_EQ(w_->navigation->history().back().size(), 1u);

    // Closing: Cancel keeps the window.
    EXPECT_FALSE(w_->close());
    EXPECT_EQ(questions_.size(), 3);
    EXPECT_TRUE(w_->isVisible());

    // Discard on Back moves back, asked once.
    answer_ = UnsavedChoice::Discard;
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(questions_.size(), 4);
    EXPECT_EQ(w_->selectedNode(), node(kKey));
    EXPECT_EQ(w_->navigation->history().forward().size(), 1u);

    // An edited script closes after Discard.
    select(kHerald);
    edit();
    EXPECT_TRUE(w_->close());
    EXPECT_EQ(questions_.size(), 5);
}

TEST_F(ScriptSheetWiring, ReadingTheGameFolderAgainAsksOnceAndNotLater) {
    // Both ways of reading a folder again: "Open game folder…" and a recent folder of the File menu
    // (which once reloaded without asking and lost the edit).
    w_->fileMenu->folderLoaded(game_.path());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Open game folder", [this] { w_->gameFolder->btnOpenGameFolderClick(); }},
        {"recent folder", [this] {
             emit w_->fileMenu->mnuRecent->aboutToShow();
             ASSERT_FALSE(w_->fileMenu->mnuRecent->actions().isEmpty());
             w_->fileMenu->mnuRecent->actions()[0]->trigger();
         }},
    };
    w_->gameFolder->chooseGameFolder = [this] { return game_.path(); };
    for (const auto& [way, openAgain] : ways) {
        SCOPED_TRACE(way);
        questions_.clear();
        select(kHerald);
        edit();
        answer_ = UnsavedChoice::Cancel;
        openAgain();
        EXPECT_EQ(questions_.size(), 1);
        EXPECT_EQ(w_->selectedNode(), node(kHerald));
        EXPECT_TRUE(memo().edited());
        EXPECT_GT(memo().rowCount(), 0);

        answer_ = UnsavedChoice::Discard;
        openAgain();
        EXPECT_EQ(questions_.size(), 2);
        EXPECT_EQ(memo().rowCount(), 0);
        // The script is gone from the view: nothing is asked about it any more.
        select(kKey);
        EXPECT_EQ(questions_.size(), 2) << questions_.join('\n').toStdString();
        EXPECT_EQ(w_->selectedNode(), node(kKey));
    }
}

TEST_F(ScriptSheetWiring, FindAndFindNextButtonsSearchTheScript) {
    select(kHerald);
    TScriptToolPanel& tools = *sheet().pnlScriptTools;
    EXPECT_TRUE(tools.imgFind->isEnabled());
    EXPECT_TRUE(tools.imgNext->isEnabled());
    memo().setFindTextAsker([](const std::string&) { return std::optional<std::string>("torch"); });
    QTest::mouseClick(memo().viewport(), Qt::LeftButton, Qt::NoModifier, over("//", 0));
    QTest::mouseClick(tools.imgFind, Qt::LeftButton);
    const QPoint first = place("provisions");
    EXPECT_EQ(memo().itemIndex(), first.y());
    const int firstColumn = memo().editor().selection.caretColumn;
    QTest::mouseClick(tools.imgNext, Qt::LeftButton);
    EXPECT_EQ(memo().itemIndex(), first.y());
    EXPECT_GT(memo().editor().selection.caretColumn, firstColumn);
    QTest::mouseClick(tools.imgNext, Qt::LeftButton);
    EXPECT_EQ(memo().itemIndex(), place("SKIN \"torch\"").y());
}

} // namespace
} // namespace dodari
