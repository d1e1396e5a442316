/*
 * Decides where the catalogue is read from and what shows when nothing could be read. `start` (the
 * start-up) and `openGameFolder` (a chosen folder) both go through `load`, which reads the
 * catalogue behind a splash; `updatePanel` then chooses between the tree and the no-game panel.
 * The shared inputs are the global `GameDir` and `LanguageName` and the stored `args_`, which
 * `load` hands to the catalogue. After a whole folder yields archive entries, the File menu is
 * told so the folder enters the recent list.
 */
#include "app/game_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "app/app_globals.h"
#include "app/display_text.h"
#include "app/file_menu.h"
#include "app/main_window.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "platform/game_config.h"

namespace dodari {

namespace {

} // namespace

TGameFolder::TGameFolder(TfntDodAri& window) : QObject(&window), w_(window) {
    pnlNoGame = new QWidget;
    pnlNoGame->setObjectName(QStringLiteral("pnlNoGame"));
    auto* layout = new QVBoxLayout(pnlNoGame);
    lblNoGame = new QLabel;
    lblNoGame->setObjectName(QStringLiteral("lblNoGame"));
    lblNoGame->setWordWrap(true);
    lblNoGame->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblNoGame);
    btnOpenGameFolder = new QPushButton(QString::fromUtf8("Open game folder\u2026"));
    btnOpenGameFolder->setObjectName(QStringLiteral("btnOpenGameFolder"));
    layout->addWidget(btnOpenGameFolder, 0, Qt::AlignLeft);
    layout->addStretch(1);
    pnlNoGame->hide();
    // When `pnlDir` has a vertical box layout, the panel is placed first in it, above the tree.
    if (auto* column = qobject_cast<QVBoxLayout*>(w_.pnlDir->layout()))
        column->insertWidget(0, pnlNoGame);
    connect(btnOpenGameFolder, &QPushButton::clicked, this, [this] { btnOpenGameFolderClick(); });
    // The default chooser is the standard folder dialog, which returns an empty string when
    // cancelled.
    chooseGameFolder = [this] {
        return QFileDialog::getExistingDirectory(&w_, QStringLiteral("Directory of Orv Tenvar"));
    };
}

QString TGameFolder::start(const std::vector<std::string>& args) {
    args_ = args;
    // Without a game folder there is nothing to read (a single argument names its own folder).
    if (GameDir.empty() && args.size() != 1) {
        updatePanel();
        return {};
    }
    return load();
}

void TGameFolder::btnOpenGameFolderClick() {
    // With no chooser set, or when the dialog is cancelled, `dir` is empty and nothing happens.
    const QString dir = chooseGameFolder ? chooseGameFolder() : QString();
    if (!dir.isEmpty())
        openGameFolder(dir);
}

bool TGameFolder::openGameFolder(const QString& dir) {
    // The load replaces the shown script: an edited one is saved or given up first.
    if (!w_.scriptSheet->editing->confirmLeave())
        return false;
    // `encodeName` gives the local 8-bit file-name form. `cleanPath` strips a trailing slash, so
    // one is added back: "/games/orv/" becomes "/games/orv" and then "/games/orv/".
    std::string native = QFile::encodeName(QDir::cleanPath(dir)).toStdString();
    if (!native.ends_with('/'))
        native += '/';
    GameDir = native;
    // The language is read from the new folder before the catalogue load uses it.
    LanguageName = readLanguageName(GameDir);
    // Empty arguments also let `load` add the folder to the recent list.
    args_.clear(); // the chosen folder is read whole, as at a start without arguments
    const QString report = load();
    if (!report.isEmpty())
        w_.showError(QStringLiteral("DodAri Viewer"), report);
    return true;
}

QString TGameFolder::load() {
    std::vector<ArchiveFailure> failures;
    {
        TfntWait splash;
        // Tree repaints stay off during the load. `ResumeRepaint` turns them back on when the
        // block ends, even if `LoadCatalogue` throws, and the splash closes at the same point.
        w_.tvDir->setUpdatesEnabled(false);
        struct ResumeRepaint {
            QTreeView* view;
            ~ResumeRepaint() { view->setUpdatesEnabled(true); }
        } resume{w_.tvDir};
        failures = w_.catalogue().LoadCatalogue(GameDir, args_, &splash);
    }
    updatePanel();
    // A whole game folder that gave entries is one the user may want back.
    if (args_.empty() && !GameDir.empty() && holdsArchiveEntries() && w_.fileMenu)
        w_.fileMenu->folderLoaded(nativeName(GameDir));
    // An empty string means every archive was read.
    return failures.empty() ? QString() : failedArchivesMessage(failures);
}

bool TGameFolder::holdsArchiveEntries() const {
    // A `std::function` lets the lambda call itself for the children. Only entries coming from an
    // archive count, so user files alone give false.
    std::function<bool(const std::vector<std::unique_ptr<TreeNode>>&)> any = [&](const auto& nodes) {
        for (const auto& n : nodes)
            if ((n->isEntry() && !n->data->archive.empty()) || any(n->children))
                return true;
        return false;
    };
    return any(w_.catalogue().roots());
}

void TGameFolder::updatePanel() {
    if (holdsArchiveEntries()) {
        pnlNoGame->hide();
        w_.tvDir->show();
        return;
    }
    QString text;
    // A single argument is reported as the pattern that matched nothing; otherwise the text
    // depends on whether a folder was chosen at all.
    if (args_.size() == 1) {
        text = QStringLiteral("No archive matches %1.").arg(nativeName(args_[0]));
    } else if (GameDir.empty()) {
        text = QStringLiteral("No game folder was chosen. DodAri Viewer reads the archives (*.pak) and the user files "
                              "of the folder where Orv Tenvar is installed.");
    } else {
        text = QStringLiteral("No archive (*.pak) was found in the game folder %1").arg(nativeName(GameDir));
    }
    lblNoGame->setText(text);
    pnlNoGame->show();
    // When the catalogue has any roots (for example user files only), the tree stays visible under
    // the panel.
    w_.tvDir->setVisible(!w_.catalogue().roots().empty()); // user files alone still show
}

} // namespace dodari
