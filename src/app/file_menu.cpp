/*
 * Builds the main window's File menu and keeps its recent-folders submenu in step with the
 * `RecentGameFolders` store. The constructor wires each action to the window: opening goes through
 * the game-folder object, export reads the 3D sheet's shown object, and quit closes the window.
 * `fillRecent` rebuilds the submenu from the stored list each time it opens and after
 * `folderLoaded` adds a folder.
 */
#include "app/file_menu.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include "app/game_folder.h"
#include "app/gltf_export_action.h"
#include "app/main_window.h"
#include "app/view3d_sheet.h"
#include "archive/catalogue.h"
#include "render3d/t3d_object.h"
#include "app/recent_game_folders.h"

namespace dodari {

TFileMenu::TFileMenu(TfntDodAri& window)
    : QObject(&window), w_(window), recent_(std::make_unique<RecentGameFolders>()) {
    mnuFile = w_.menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* open = mnuFile->addAction(QStringLiteral("&Open game folder…"));
    open->setObjectName(QStringLiteral("mnuOpenGameFolder"));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { w_.gameFolder->btnOpenGameFolderClick(); });
    mnuRecent = mnuFile->addMenu(QStringLiteral("&Recent game folders"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    // The submenu is rebuilt each time it opens, so it lists the store as it is at that moment.
    connect(mnuRecent, &QMenu::aboutToShow, this, [this] { fillRecent(); });
    // A disabled submenu never opens, so its first contents and enabled state must be set here
    // rather than in the handler above.
    fillRecent();
    mnuFile->addSeparator();
    mnuExport3D = mnuFile->addAction(QStringLiteral("&Export the 3D view as glTF…"));
    mnuExport3D->setObjectName(QStringLiteral("mnuExport3D"));
    connect(mnuExport3D, &QAction::triggered, this, [this] {
        const TreeNode* node = w_.selectedNode();
        // With nothing selected in the tree, the suggested file name falls back to "object".
        exportObjectToGltf(w_, w_.sheet3D->shownObject(), node ? node->text : std::string("object"));
    });
    // Only while the 3D page shows an object.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        mnuExport3D->setEnabled(w_.sheetVisible(SheetPage::View3D) && w_.sheet3D->shownObject().loaded);
    });
    mnuFile->addSeparator();
    QAction* quit = mnuFile->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, &w_, &QWidget::close);
}

TFileMenu::~TFileMenu() = default;

void TFileMenu::folderLoaded(const QString& folder) {
    recent_->add(folder);
    fillRecent();
}

void TFileMenu::fillRecent() {
    // `clear` removes the previous actions, so the same folders are not listed twice.
    mnuRecent->clear();
    const QStringList folders = recent_->folders();
    for (const QString& folder : folders) {
        QAction* a = mnuRecent->addAction(QDir::toNativeSeparators(folder));
        // `folder` is captured by value, so each action keeps its own copy after the loop's list
        // is gone.
        connect(a, &QAction::triggered, this, [this, folder] { w_.gameFolder->openGameFolder(folder); });
    }
    // An empty list leaves the submenu greyed out.
    mnuRecent->setEnabled(!folders.isEmpty());
}

} // namespace dodari
