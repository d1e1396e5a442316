// Everyday use on the real window: find in the catalogue, the Data sheet, Save as PNG / WAV written
// as extraction writes them, the File menu's game folders and Export as glTF.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "app/catalogue_filter_model.h"
#include "app/catalogue_finder.h"
#include "app/data_sheet.h"
#include "app/data_view.h"
#include "app/file_menu.h"
#include "app/gltf_export_action.h"
#include "app/image_sheet.h"
#include "app/game_folder.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/recent_game_folders.h"
#include "app/save_file_dialog.h"
#include "app/sound_view.h"
#include "app/tree_find.h"
#include "app/gl_panel.h"
#include "app/tree_popup.h"
#include "app/view3d_sheet.h"
#include "render3d/camera.h"
#include "archive/catalogue.h"
#include "archive/extract_all.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

const QString kSampleGame = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
const std::string kTexture = "GRAPH\\obj3d\\textures\\human_skin.bmp";
const std::string kModel = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";

class QuietWindow : public TfntDodAri {
public:
    QStringList errors;
    QStringList messages;
    void showError(const QString&, const QString& text) override { errors << text; }
    void showMessage(const QString& text) override { messages << text; }
    bool askConfirmation(const QString&) override { return false; }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EverydayWindow : public test::WindowTest<QuietWindow> {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override {
        ASSERT_TRUE(out_.isValid());
        ASSERT_NO_FATAL_FAILURE(copySampleGame(kSampleGame));
        write("USER_MODS\\notes.xyz", "first line\r\nsecond line\r\n");
        RecentGameFolders().clear();
        ASSERT_NO_FATAL_FAILURE(startWindow());
        w_->show();
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    }
    void TearDown() override {
        setSaveFileChooser({});
        w_.reset();
    }

    TreeNode* node(const std::string& path) { return w_->catalogue().FindTreeNode(path); }
    CatalogueFinder& finder() { return *w_->treeFind->finder; }

    QTemporaryDir out_;
};

TEST_F(EverydayWindow, FindFiltersTheTreeAndEscapeBringsItBackWithTheSelection) {
    w_->selectNode(node(kTexture));
    QTest::keyClick(w_.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(finder().field()->hasFocus());
    QTest::keyClicks(finder().field(), "*.tea");
    QTRY_VERIFY(finder().active());
    EXPECT_TRUE(w_->tvDir->isHidden());
    EXPECT_FALSE(finder().resultsView()->isHidden());
    EXPECT_EQ(finder().countLabel()->text(), QStringLiteral("3 matches"));
    // Only the matches and their folders are shown.
    for (const TreeNode* e : finder().model()->matches().entries)
        EXPECT_EQ(e->text.substr(e->text.size() - 4), ".tea");

    QTest::keyClick(finder().field(), Qt::Key_Escape);
    EXPECT_FALSE(finder().active());
    EXPECT_FALSE(w_->tvDir->isHidden());
    EXPECT_EQ(w_->selectedNode(), node(kTexture)) << "the selection from before the find";
}

TEST_F(EverydayWindow, AChosenMatchIsShownAndIsOneHistoryStep) {
    w_->selectNode(node(kTexture));
    w_->tvDir->setFocus();
    QTest::keyClick(w_->tvDir, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(finder().field()->hasFocus());
    QTest::keyClicks(finder().field(), "human_base.ftl");
    QTRY_VERIFY(finder().active());
    EXPECT_EQ(finder().countLabel()->text(), QStringLiteral("1 match"));
    const QModelIndex match = finder().model()->indexOf(node(kModel));
    ASSERT_TRUE(match.isValid());
    finder().resultsView()->setCurrentIndex(match);
    EXPECT_EQ(w_->selectedNode(), node(kModel));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    ASSERT_EQ(w_->navigation->history().back().size(), 1u);
    // Walking on through the matches adds no step; Back returns to where the find started.
    finder().resultsView()->setCurrentIndex(match.parent());
    EXPECT_EQ(w_->navigation->history().back().size(), 1u);
    QTest::keyClick(finder().field(), Qt::Key_Escape);
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kTexture));
}

TEST_F(EverydayWindow, TheMatchesFollowTheSelectionWhenItMovesElsewhere) {
    w_->selectNode(node(kTexture));
    finder().focusField();
    QTest::keyClicks(finder().field(), "human_base.ftl");
    QTRY_VERIFY(finder().active());
    const QModelIndex match = finder().model()->indexOf(node(kModel));
    ASSERT_TRUE(match.isValid());
    finder().resultsView()->setCurrentIndex(match);
    ASSERT_EQ(w_->selectedNode(), node(kModel));
    // Back, with the matches still shown: they no longer point at the model the window left.
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kTexture));
    EXPECT_FALSE(finder().resultsView()->currentIndex().isValid());
    EXPECT_TRUE(finder().resultsView()->selectionModel()->selectedIndexes().isEmpty());
    // Forward: the model is a match again, and its row is the current one; nothing more was chosen.
    w_->navigation->imgNext_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kModel));
    EXPECT_EQ(finder().resultsView()->currentIndex(), match);
    EXPECT_EQ(w_->navigation->history().back().size(), 1u);
}

TEST_F(EverydayWindow, KeysTypedInTheFindFieldAreNotTheCamerasAfterAClickOnThePanel) {
    w_->selectNode(node(kModel));
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::View3D));
    QTest::mouseClick(w_->sheet3D->pnlOgl, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(w_->sheet3D->focus3D()) << "a click on the panel gives the arrows to the camera";
    QTest::keyClick(w_.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(finder().field(), "walk");
    QTRY_VERIFY(finder().active());
    const TVector3 eye = w_->sheet3D->camera().eye;
    QTest::keyClick(finder().field(), Qt::Key_Left);
    QTest::keyClick(finder().field(), Qt::Key_PageUp);
    EXPECT_EQ(finder().field()->cursorPosition(), 3) << "the field moved its caret";
    EXPECT_EQ(w_->sheet3D->camera().eye.x, eye.x);
    EXPECT_EQ(w_->sheet3D->camera().eye.y, eye.y);
    EXPECT_EQ(w_->sheet3D->camera().eye.z, eye.z);
    // Walking the matches with the arrows is the tree's business too.
    finder().resultsView()->setFocus();
    EXPECT_FALSE(w_->sheet3D->focus3D());
}

TEST_F(EverydayWindow, EntriesWithoutAViewerShowOnTheDataSheet) {
    w_->selectNode(node("USER_MODS\\notes.xyz"));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Data));
    EXPECT_EQ(w_->dataSheet->view->mode(), TDataView::Mode::Text);
    EXPECT_EQ(w_->dataSheet->view->rowText(1), "second line");
    EXPECT_EQ(w_->dataSheet->lblData->text(), QStringLiteral("Text, 2 lines, 25 bytes"));
    // Another kind of entry hides the sheet again.
    w_->selectNode(node(kTexture));
    EXPECT_FALSE(w_->sheetVisible(SheetPage::Data));
}

TEST_F(EverydayWindow, SaveAsPngAndWavWriteWhatExtractionWrites) {
    // What `dodari-pak extract --images-as-png` writes, through the same library call.
    ExtractOptions png;
    png.imagesAsPng = true;
    const std::string extracted = QFile::encodeName(out_.filePath("extracted")).toStdString();
    const ExtractReport report = extractAll(w_->catalogue(), {node(kTexture), node("SFX\\door_open.wav")}, extracted, png, nullptr);
    ASSERT_TRUE(report.failures.empty());

    QString asked;
    setSaveFileChooser([&](const QString&, const QString& suggested) {
        asked = suggested;
        return out_.filePath(suggested);
    });
    w_->selectNode(node(kTexture));
    w_->imageSheet->mnuSavePngClick();
    EXPECT_EQ(asked, QStringLiteral("human_skin.png"));
    EXPECT_EQ(fileBytes(out_.filePath("human_skin.png")), fileBytes(out_.filePath("extracted/GRAPH/obj3d/textures/human_skin.png")));

    w_->selectNode(node("SFX\\door_open.wav"));
    ASSERT_TRUE(w_->soundView->btnSaveWav->isEnabled());
    w_->soundView->btnSaveWavClick();
    EXPECT_EQ(asked, QStringLiteral("door_open.wav"));
    EXPECT_EQ(fileBytes(out_.filePath("door_open.wav")), fileBytes(out_.filePath("extracted/SFX/door_open.wav")));
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(EverydayWindow, TheFileMenuRemembersGameFoldersAndOpensThem) {
    const QString first = QDir::cleanPath(game_.path());
    EXPECT_EQ(w_->fileMenu->recent().folders(), QStringList{first});
    QTemporaryDir other;
    ASSERT_TRUE(QFile::copy(game_.filePath("sound.pak"), other.filePath("sound.pak")));
    w_->gameFolder->openGameFolder(other.path());
    EXPECT_EQ(w_->fileMenu->recent().folders(), (QStringList{QDir::cleanPath(other.path()), first}));
    EXPECT_EQ(w_->catalogue().FindTreeNode(kTexture), nullptr) << "only the other folder's archive is shown";
    // The recent list's first entry opens the sample game again.
    emit w_->fileMenu->mnuRecent->aboutToShow();
    ASSERT_EQ(w_->fileMenu->mnuRecent->actions().size(), 2);
    w_->fileMenu->mnuRecent->actions()[1]->trigger();
    EXPECT_NE(w_->catalogue().FindTreeNode(kTexture), nullptr);
}

TEST_F(EverydayWindow, ExportAsGltfFromTheTreeAndTheThreeDView) {
    setSaveFileChooser([&](const QString&, const QString& suggested) { return out_.filePath(suggested); });
    w_->selectNode(node(kModel));
    w_->treePopup->popoTVPopup();
    ASSERT_TRUE(w_->treePopup->mnuExportGltf->isVisible());
    w_->treePopup->mnuExportGltf->trigger();
    EXPECT_EQ(fileBytes(out_.filePath("human_base.glb")).left(4), QByteArray("glTF"));
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();

    emit w_->fileMenu->mnuFile->aboutToShow();
    ASSERT_TRUE(w_->fileMenu->mnuExport3D->isEnabled());
    QFile::remove(out_.filePath("human_base.glb"));
    w_->fileMenu->mnuExport3D->trigger();
    EXPECT_EQ(fileBytes(out_.filePath("human_base.glb")).left(4), QByteArray("glTF"));

    w_->selectNode(node(kTexture));
    w_->treePopup->popoTVPopup();
    EXPECT_FALSE(w_->treePopup->mnuExportGltf->isVisible()) << "a picture has nothing to export";
}

} // namespace
} // namespace dodari

namespace dodari {
namespace {

// `dodari FILE.pak`, as a file manager starts the installed viewer: that archive alone is shown.
TEST(EverydayStart, AnArchiveGivenOnTheCommandLineIsShownAlone) {
    QTemporaryDir copy;
    ASSERT_TRUE(QFile::copy(kSampleGame + "/sound.pak", copy.filePath("sound.pak")));
    qputenv("DODARI_GAME_DIR", QFile::encodeName(kSampleGame));
    QuietWindow w;
    ASSERT_FALSE(w.FormCreate({QFile::encodeName(copy.filePath("sound.pak")).toStdString()}).has_value());
    EXPECT_NE(w.catalogue().FindTreeNode("SFX\\door_open.wav"), nullptr);
    EXPECT_EQ(w.catalogue().FindTreeNode(kTexture), nullptr) << "no other archive of the game";
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

} // namespace
} // namespace dodari
