// The window's side of the catalogue tree and the views: the sheets' contents, the dispatch of a
// selection, the tree's popup, double-click and drag and drop, and the back/forward history. Each
// view is its own class; this file only wires them to the tree and the page control.
#include <QAction>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

#include "app/app_globals.h"
#include "app/catalogue_tree_model.h"
#include "app/data_sheet.h"
#include "app/display_text.h"
#include "app/file_menu.h"
#include "app/drag_export.h"
#include "app/tree_drag_drop.h"
#include "app/tree_find.h"
#include "app/tree_popup.h"
#include "app/image_sheet.h"
#include "app/info_sheet.h"
#include "app/main_window.h"
#include "app/memo_widget.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/script_hover_controller.h"
#include "app/script_sheet_editing.h"
#include "app/sound_view.h"
#include "app/teleport_menu.h"
#include "app/view3d_sheet.h"
#include "app/view_dispatch.h"
#include "app/tree_state.h"
#include "app/wait_splash.h"
#include "app/window_sheet_frame.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/extract_all.h"
#include "archive/image_entries.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"
#include "platform/shell.h"
#include "script/script_debugger.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

const QString kTitle = QStringLiteral("DodAri Viewer");

// Error texts come from the game-data layers (Windows-1252 names) or the system (UTF-8).

QWidget* fillSheet(QWidget* sheet, QWidget* content) {
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return content;
}

} // namespace

void TfntDodAri::buildViews() {
    infoSheet = new TInfoSheet;
    fillSheet(page(SheetPage::Info), infoSheet);

    imageSheet = new TImageSheet(page(SheetPage::Image), this);

    scriptSheet = new TScriptSheet(*sheetFrame_, page(SheetPage::Script));
    sheet3D = new T3DSheet(*sheetFrame_, *scriptSheet, page(SheetPage::View3D), tvDir);
    scriptSheet->objectView = sheet3D;
    sheet3D->fillAnimationBox();
    connect(Splitter1, &QSplitter::splitterMoved, sheet3D, [this] { sheet3D->Splitter1Moved(); });

    soundView = new TSoundView;
    soundView->setObjectName(QStringLiteral("soundView"));
    fillSheet(page(SheetPage::Sound), soundView);
    // Speech and sounds of the hover previews play through the Sound sheet's player.
    scriptSheet->editing->attachHover(&soundView->mpWav->player(), soundView->imgSon->pixmap().toImage());
    // A script token that names a level object selects it in the level object box.
    scriptSheet->editing->setLevelObjectSelector(sheet3D);

    navigation = new TNavigation(*this, pnlRight);
    connect(nbView, &QTabWidget::currentChanged, this, [this] { nbViewChange(); });

    treePopup = new TTreePopup(*this);

    dataSheet = new TDataSheet(page(SheetPage::Data));
    treeFind = new TTreeFind(*this);
    fileMenu = new TFileMenu(*this);
    const auto sheetError = [this](const QString& text) { showError(kTitle, text); };
    imageSheet->onError = sheetError;
    soundView->onError = sheetError;
}

void TfntDodAri::wireTree() {
    connect(tvDir->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // An edited script is not replaced without asking; on Cancel the tree goes back.
                // (Steps that do not record, the history's and followToNode, asked already.)
                if (navigation->recording() && current.isValid() && !scriptSheet->editing->confirmLeave()) {
                    const QSignalBlocker quiet(tvDir->selectionModel());
                    tvDir->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
                    tvDir->viewport()->update();
                    return;
                }
                tvDirChange(CatalogueTreeModel::nodeOf(current));
            });
    connect(tvDir, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (CatalogueTreeModel::nodeOf(index) == selectedNode())
            treePopup->tvDirDblClick();
    });
    connect(tvDir, &QTreeView::expanded, this, [this](const QModelIndex& i) { treeModel_->setExpanded(i, true); });
    connect(tvDir, &QTreeView::collapsed, this, [this](const QModelIndex& i) { treeModel_->setExpanded(i, false); });
    // The history and the views point at nodes that a new load may replace.
    treeState_ = std::make_unique<TTreeState>(*tvDir, *treeModel_, *catalogue_);
    connect(treeModel_.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        treeState_->save();
        beforeCatalogueChange();
    });
    // The open folders and the scroll position survive a reload (the selection is the caller's).
    connect(treeModel_.get(), &QAbstractItemModel::modelReset, this, [this] { treeState_->restore(); });
    tvDir->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvDir, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        treePopup->popoTVPopup();
        treePopup->popoTV->popup(tvDir->viewport()->mapToGlobal(pos));
    });
    tvDir->setAcceptDrops(true);
    tvDir->setDragEnabled(false); // drags out of the tree are started here, not by the view
    tvDir->viewport()->setAcceptDrops(true);
    treeDragDrop = new TTreeDragDrop(*this);
}

void TfntDodAri::beforeCatalogueChange() {
    if (ScriptHoverController* hover = scriptSheet->editing->hover())
        hover->catalogueChanged(LanguageName);
    soundView->release();
    navigation->clearAll();
    imageSheet->clear();
    scriptSheet->clearRows();
    infoSheet->showNode(*catalogue_, nullptr);
}

TreeNode* TfntDodAri::selectedNode() const {
    return CatalogueTreeModel::nodeOf(tvDir->currentIndex());
}

void TfntDodAri::selectNode(const TreeNode* node) {
    const QModelIndex index = treeModel_->indexOf(node);
    if (!index.isValid())
        return;
    tvDir->setCurrentIndex(index);
    tvDir->scrollTo(index);
}

// ---- dispatch ---------------------------------------------------------------------------------

void TfntDodAri::setSheetVisible(SheetPage page, bool visible) {
    nbView->setTabVisible(static_cast<int>(page), visible);
}

bool TfntDodAri::sheetVisible(SheetPage page) const {
    return nbView->isTabVisible(static_cast<int>(page));
}

void TfntDodAri::reportEntryError(const TreeNode* node, const std::exception& e) {
    const QString path = fromGame(Catalogue::GetNodePath(node));
    const QString problem = messageText(e.what());
    // The archive layer's messages usually name the entry already; it is said once, first.
    QString text = path + QStringLiteral(": ") + problem;
    if (problem.startsWith(path + QLatin1Char(':')))
        text = problem;
    showError(kTitle, text);
}

void TfntDodAri::tvDirChange(TreeNode* node) {
    // The preview goes first: it and the sound view both use the same temporary sound file.
    scriptSheet->editing->closeHover();
    // A run in progress (this selection came while it let messages through) stops here rather
    // than going on with its queued events in whatever is loaded next.
    scriptSheet->endScriptRun();
    // The previous view lets go of what it holds.
    soundView->release();
    sheet3D->release3DObject();
    if (navigation->recording())
        navigation->clearAll(); // a selection made by the user starts a new history
    scriptSheet->clearRows();
    imageSheet->clear();
    dataSheet->clear();

    const SheetPage remembered = currentSheet();
    bool showImage = false;
    bool showScript = false;
    bool showSound = false;
    bool show3D = false;
    bool showData = false;
    SheetPage shown = SheetPage::Info;

    infoSheet->showNode(*catalogue_, node);
    ViewKind kind = viewKindForNode(node);
    // A user file that went from the disk since the catalogue was read has nothing left to show.
    const bool gone = node && node->isEntry() && node->data->archive.empty() && looseFileFor(*catalogue_, node).empty();
    if (gone)
        kind = ViewKind::None;

    switch (kind) {
    case ViewKind::Image:
        try {
            const std::string ext = nodeExtension(node->text);
            imageSheet->showBitmap(ext == "JPG"   ? LoadJpegEntry(*catalogue_, node)
                       : ext == "BMP" ? LoadBmpEntry(*catalogue_, node)
                                      : LoadTgaEntry(*catalogue_, node));
            imageSheet->suggestedName = QFileInfo(fromGame(node->text)).completeBaseName() + QStringLiteral(".png");
            showImage = true;
            shown = SheetPage::Image;
        } catch (const std::exception& e) {
            imageSheet->clear();
            reportEntryError(node, e);
        }
        break;
    case ViewKind::Script:
        if (!scriptSheet->showScript(node))
            break;
        showScript = true;
        shown = SheetPage::Script;
        show3D = sheet3D->loadScriptObject();
        // The script's picture, when one lies beside it.
        if (const std::string icon = scriptIconPath(Catalogue::GetNodePath(node));
            !icon.empty() && catalogue_->TreeHasPath(icon)) {
            TreeNode* iconNode = catalogue_->FindTreeNode(icon);
            try {
                imageSheet->showBitmap(LoadBmpEntry(*catalogue_, iconNode));
                showImage = true;
            } catch (const std::exception& e) {
                imageSheet->clear();
                reportEntryError(iconNode, e);
            }
        }
        break;
    case ViewKind::Sound:
        // The sheet shows also when the player cannot open the sound: its device stays closed.
        showSound = true;
        shown = SheetPage::Sound;
        try {
            soundView->showSound(*catalogue_, node);
        } catch (const std::exception& e) {
            reportEntryError(node, e);
        }
        break;
    case ViewKind::Object3D:
        show3D = sheet3D->show3DObject(node);
        if (show3D)
            shown = SheetPage::View3D;
        break;
    case ViewKind::Level:
        // The level's textures are made in the 3D panel's context: the page shows while it loads.
        setSheetVisible(SheetPage::View3D, true);
        nbView->setCurrentWidget(page(SheetPage::View3D));
        show3D = sheet3D->showLevel(node);
        if (show3D)
            shown = SheetPage::View3D;
        break;
    case ViewKind::None:
        if (!node || !node->isEntry() || gone)
            break;
        try {
            dataSheet->showEntry(*catalogue_, node);
            showData = true;
            shown = SheetPage::Data;
        } catch (const std::exception& e) {
            dataSheet->clear();
            reportEntryError(node, e);
        }
        break;
    }

    setSheetVisible(SheetPage::Image, showImage);
    setSheetVisible(SheetPage::Script, showScript);
    setSheetVisible(SheetPage::Sound, showSound);
    setSheetVisible(SheetPage::View3D, show3D);
    setSheetVisible(SheetPage::Data, showData);
    sheet3D->pnlZapLevel->setVisible(show3D && sheet3D->levelShown());

    const bool keepPage = remembered != SheetPage::Info && sheetVisible(remembered);
    nbView->setCurrentWidget(page(keepPage ? remembered : shown));
    nbViewChange();
}

void TfntDodAri::nbViewChange() {
    const SheetPage current = currentSheet();
    sheet3D->pageChanged(current == SheetPage::View3D);
    scriptSheet->pageChanged(current);
}

void TfntDodAri::update3DPageKeys() {
    scriptSheet->update3DPageKeys();
}

TScriptObj& TfntDodAri::scriptObj() const {
    return scriptSheet->scriptObj();
}

void TfntDodAri::reselectAfterReload(const TreeNode* node, const std::string& scriptPath) {
    const QModelIndex index = treeModel_->indexOf(node);
    {
        const QSignalBlocker quiet(tvDir->selectionModel());
        tvDir->setCurrentIndex(index);
    }
    tvDir->scrollTo(index);
    tvDir->viewport()->update();
    infoSheet->showNode(*catalogue_, node);
    if (const std::string icon = scriptIconPath(scriptPath); !icon.empty() && catalogue_->TreeHasPath(icon)) {
        try {
            imageSheet->showBitmap(LoadBmpEntry(*catalogue_, catalogue_->FindTreeNode(icon)));
        } catch (const std::exception&) {
            imageSheet->clear(); // the dispatch told about it already
        }
    }
}

void TfntDodAri::followToNode(const TreeNode* node) {
    if (!node || (node != selectedNode() && !scriptSheet->editing->confirmLeave()))
        return;
    navigation->pushBack();
    RecordingOff off(navigation->recordingFlag());
    selectNode(node);
}


void TfntDodAri::showAgain(TreeNode* node) {
    RecordingOff off(navigation->recordingFlag());
    tvDirChange(node);
}

} // namespace dodari
