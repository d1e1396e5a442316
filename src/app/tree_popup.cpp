/*
 * Builds the tree's context menu and carries out its commands and the tree's double click.
 * popoTVPopup decides afresh which items show and what the teleport submenu holds, from the
 * selection and the current catalogue. Commands that put a loose file on disk or take one away
 * refresh the node, so its icon and view follow. openWithDesktop and chooseExtractFolder are
 * replaceable members that stand between these commands and the desktop.
 */
#include "app/tree_popup.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <exception>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/catalogue_tree_model.h"
#include "app/display_text.h"
#include "app/info_sheet.h"
#include "app/gltf_export_action.h"
#include "app/main_window.h"
#include "app/teleport_menu.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/extract_all.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"
#include "platform/shell.h"

namespace dodari {

namespace {

const QString kTitle = QStringLiteral("DodAri Viewer");

// Error texts come from the game-data layers (Windows-1252 names) or the system (UTF-8).
} // namespace

TTreePopup::TTreePopup(TfntDodAri& window) : QObject(&window), w_(window) {
    popoTV = new QMenu(&w_);
    popoTV->setObjectName(QStringLiteral("popoTV"));
    mnuDeleteUserFile = popoTV->addAction(QStringLiteral("Delete user file"));
    mnuDeleteUserFile->setObjectName(QStringLiteral("mnuDeleteUserFile"));
    mnuExtractAll = popoTV->addAction(QStringLiteral("Extract All data"));
    mnuExtractAll->setObjectName(QStringLiteral("mnuExtractAll"));
    mnuTeleport = popoTV->addMenu(QStringLiteral("Teleport to"));
    mnuTeleport->setObjectName(QStringLiteral("mnuTeleport"));
    mnuExportGltf = popoTV->addAction(QStringLiteral("Export as glTF…"));
    mnuExportGltf->setObjectName(QStringLiteral("mnuExportGltf"));
    connect(mnuExportGltf, &QAction::triggered, this, [this] { exportEntryToGltf(w_, w_.selectedNode()); });
    connect(mnuDeleteUserFile, &QAction::triggered, this, [this] { mnuDeleteUserFileClick(); });
    connect(mnuExtractAll, &QAction::triggered, this, [this] { mnuExtractAllClick(); });

    // The qualified name calls the platform function, not this member of the same name; a false
    // result is reported in tvDirDblClick.
    openWithDesktop = [](const std::string& file) { return dodari::openWithDesktop(file); };
}

void TTreePopup::tvDirDblClick() {
    TreeNode* node = w_.selectedNode();
    if (!node || !node->isEntry())
        return;
    // An existing loose file is opened as it is; otherwise the entry is first written to the path
    // resolveForWrite picks under the game folder.
    std::string file = looseFileFor(w_.catalogue(), node);
    if (file.empty()) {
        try {
            file = resolveForWrite(w_.catalogue().gameDir(), Catalogue::GetNodePath(node));
            ExtractEntryToFile(file, w_.catalogue(), node);
        } catch (const std::exception& e) {
            w_.reportEntryError(node, e);
            return;
        }
        // From now on the loose copy overrides the archive's entry.
        w_.treeModel().refreshNode(node);
        w_.infoSheet->showNode(w_.catalogue(), node);
    }
    // An unset opener counts as a failure too.
    if (!openWithDesktop || !openWithDesktop(file))
        w_.showError(kTitle, QStringLiteral("No program could be started to open ") +
                              QFile::decodeName(QByteArray::fromStdString(file)));
}

void TTreePopup::popoTVPopup() {
    const TreeNode* node = w_.selectedNode();
    mnuDeleteUserFile->setVisible(node && node->isEntry() && !looseFileFor(w_.catalogue(), node).empty());
    mnuExportGltf->setVisible(canExportToGltf(node));
    // The targets are found again on each opening, so the submenu follows the catalogue as it is
    // at that moment.
    fillTeleportMenu(*mnuTeleport, findTeleportTargets(w_.catalogue()), teleportItemsPerMenu(*mnuTeleport),
                     [this](QAction* item) { TeleportTo(item); });
}

void TTreePopup::TeleportTo(QAction* item) {
    if (!item)
        return;
    const std::string path = teleportPathOf(*item);
    // A path the tree does not hold does nothing.
    if (!w_.catalogue().TreeHasPath(path))
        return;
    w_.followToNode(w_.catalogue().FindNodeByPath(path));
}

void TTreePopup::mnuExtractAllClick() {
    const QString gameDir = QFile::decodeName(QByteArray::fromStdString(GameDir));
    const QString folder = chooseExtractFolder
                               ? chooseExtractFolder()
                               : QFileDialog::getExistingDirectory(&w_, QStringLiteral("Extract where ?"), gameDir);
    if (folder.isEmpty() || w_.catalogue().roots().empty())
        return;
    std::vector<const TreeNode*> roots;
    std::size_t entries = 0;
    for (const auto& root : w_.catalogue().roots()) {
        roots.push_back(root.get());
        // A root that is itself an entry counts as one file; this total is used only in the
        // confirmation text.
        entries += root->isEntry() ? 1 : entriesBelow(*root);
    }
    // The folder proposed is the game's own: there every file written becomes a user file that
    // overrides its archive's entry from then on. That is asked for, not done on a single Enter.
    const QFileInfo chosen(folder);
    const QFileInfo game(gameDir);
    // Both paths must exist, because canonicalFilePath is empty for a missing path and two empty
    // paths would compare equal; it also resolves links and relative parts, so the game folder is
    // recognised however it was chosen.
    if (!gameDir.isEmpty() && chosen.exists() && game.exists() && chosen.canonicalFilePath() == game.canonicalFilePath() &&
        !w_.askConfirmation(QStringLiteral("%L1 files will be written into the game folder and will override the "
                                        "archives' entries. Continue?")
                             .arg(entries)))
        return;
    ExtractReport report;
    {
        // The splash lives only for this block, so it is gone before any error box appears;
        // processEvents lets it paint before the extraction holds up the event loop.
        TfntWait splash;
        splash.showIfHidden();
        splash.processEvents();
        report = extractAll(w_.catalogue(), roots, QFile::encodeName(folder).toStdString(), {}, &splash);
    }
    const std::string errors = report.errorText();
    if (!errors.empty())
        w_.showError(kTitle, messageText(errors).remove(QLatin1Char('\r')).trimmed());
}

void TTreePopup::mnuDeleteUserFileClick() {
    TreeNode* node = w_.selectedNode();
    if (!node || !node->isEntry())
        return;
    const std::string file = looseFileFor(w_.catalogue(), node);
    if (file.empty())
        return;
    try {
        moveToTrash(file);
    } catch (const std::exception& e) {
        w_.reportEntryError(node, e);
        return;
    }
    // The icon is refreshed before the node is shown again, now from the archive's bytes.
    w_.treeModel().refreshNode(node);
    // The archive's bytes show now (or only the Info sheet, for a file no archive holds); the
    // history stays as it was.
    w_.showAgain(node);
}

} // namespace dodari
