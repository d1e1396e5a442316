#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <iostream>
#include <utility>

#include "app/app_globals.h"
#include "app/catalogue_tree_model.h"
#include "app/file_menu.h"
#include "app/gl_panel.h"
#include "app/navigation.h"
#include "app/navigation_history.h"
#include "app/script_debug_view.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/script_tool_panel.h"
#include "app/view3d_sheet.h"
#include "app/sound_view.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"
#include "platform/game_config.h"
#include "platform/game_dir.h"
#include "platform/sound_library.h"
#include "platform/sound_startup.h"
#include "platform/version.h"
#include "script/script_clipboard.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

QWidget* addSheet(QTabWidget* pages, const char* name, const QString& caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    pages->addTab(sheet, caption);
    return sheet;
}

// Messages of the archive layer are mostly built from native file names; whatever is not UTF-8
// came from the game's own Windows-1252 strings.
QString displayText(const std::string& s) {
    return QString::fromStdString(isValidUtf8(s) ? s : utf8FromCp1252(s));
}

} // namespace

QString failedArchivesMessage(const std::vector<ArchiveFailure>& failures) {
    QString text = failures.size() == 1 ? QStringLiteral("This archive could not be read:")
                                        : QStringLiteral("These archives could not be read:");
    for (const ArchiveFailure& f : failures) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(f.archive));
        QString problem = displayText(f.message);
        // The archive layer's messages usually start with the file's name already: said once.
        for (const QString& prefix : {name, QFileInfo(name).fileName()}) {
            if (!prefix.isEmpty() && problem.startsWith(prefix + QLatin1Char(':'))) {
                problem = problem.mid(prefix.size() + 1).trimmed();
                break;
            }
        }
        text += QLatin1Char('\n');
        text += name;
        if (!problem.isEmpty())
            text += QStringLiteral(": ") + problem;
    }
    return text;
}

TfntDodAri::TfntDodAri(QWidget* parent)
    : QMainWindow(parent), catalogue_(std::make_unique<Catalogue>()),
      treeModel_(std::make_unique<CatalogueTreeModel>(*catalogue_)) {
    setObjectName(QStringLiteral("fntDodAri"));
    buildLayout();
    chooseGameFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Directory of Orv Tenvar"));
    };
    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

TfntDodAri::~TfntDodAri() {
    FormClose();
    // The sheets go before the widgets do: the 3D sheet watches the tree's events and shows the
    // script object's model. A borrowed script object goes back to its level before the level goes.
    if (scriptSheet)
        scriptSheet->giveBackScript();
    delete sheet3D;
    sheet3D = nullptr;
    // The script object lets go of `Memo` while both still exist.
    delete scriptSheet;
    scriptSheet = nullptr;
    // The view must let go of the model, and the model of the catalogue, before either goes.
    tvDir->setModel(nullptr);
    treeModel_.reset();
}

void TfntDodAri::buildLayout() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    pnlDir = new QWidget;
    pnlDir->setObjectName(QStringLiteral("pnlDir"));
    auto* dirLayout = new QVBoxLayout(pnlDir);
    dirLayout->setContentsMargins(0, 0, 0, 0);
    tvDir = new QTreeView;
    tvDir->setObjectName(QStringLiteral("tvDir"));
    tvDir->setHeaderHidden(true);
    tvDir->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDir->setSelectionMode(QAbstractItemView::SingleSelection);
    tvDir->setUniformRowHeights(true);
    // Names are the user's only handle on an entry: a long one widens the column and brings a
    // horizontal scroll bar rather than being cut short.
    tvDir->header()->setStretchLastSection(false);
    tvDir->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvDir->setTextElideMode(Qt::ElideNone);
    tvDir->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tvDir->setModel(treeModel_.get());
    dirLayout->addWidget(tvDir);
    // Stands in the tree's place (or above it) when no archive could be read, so that the window
    // says what it looked for and where instead of showing nothing.
    pnlNoGame = new QWidget;
    pnlNoGame->setObjectName(QStringLiteral("pnlNoGame"));
    auto* noGameLayout = new QVBoxLayout(pnlNoGame);
    lblNoGame = new QLabel;
    lblNoGame->setObjectName(QStringLiteral("lblNoGame"));
    lblNoGame->setWordWrap(true);
    lblNoGame->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noGameLayout->addWidget(lblNoGame);
    btnOpenGameFolder = new QPushButton(QString::fromUtf8("Open game folder\u2026"));
    btnOpenGameFolder->setObjectName(QStringLiteral("btnOpenGameFolder"));
    noGameLayout->addWidget(btnOpenGameFolder, 0, Qt::AlignLeft);
    noGameLayout->addStretch(1);
    pnlNoGame->hide();
    dirLayout->insertWidget(0, pnlNoGame);
    connect(btnOpenGameFolder, &QPushButton::clicked, this, [this] { btnOpenGameFolderClick(); });
    Splitter1->addWidget(pnlDir);

    pnlRight = new QWidget;
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto* rightLayout = new QVBoxLayout(pnlRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    nbView = new QTabWidget;
    nbView->setObjectName(QStringLiteral("nbView"));
    nbView->setTabPosition(QTabWidget::South);
    nbView->setUsesScrollButtons(false);
    rightLayout->addWidget(nbView);
    Splitter1->addWidget(pnlRight);

    tbDef = addSheet(nbView, "tbDef", QStringLiteral("Info"));
    tbBitmap = addSheet(nbView, "tbBitmap", QStringLiteral("Image"));
    tbScript = addSheet(nbView, "tbScript", QStringLiteral("Script"));
    tb3D = addSheet(nbView, "tb3D", QStringLiteral("3D"));
    tbWav = addSheet(nbView, "tbWav", QStringLiteral("Sound"));
    tbData = addSheet(nbView, "tbData", QStringLiteral("Data"));

    // Floats over the top right corner of the pages rather than taking a row of its own.
    navigatePanel = new TNavigatePanel(pnlRight);
    pnlNavigate = navigatePanel;
    pnlNavigate->hide();
    pnlRight->installEventFilter(this);

    // The tree keeps its width when the window grows; the pages take the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kTreePanelWidth, kWidth - kTreePanelWidth - kSplitterWidth});

    buildViews();
    wireTree();
}

bool TfntDodAri::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlRight && event->type() == QEvent::Resize)
        placeNavigationPanel();
    return QMainWindow::eventFilter(watched, event);
}

void TfntDodAri::placeNavigationPanel() {
    pnlNavigate->move(pnlRight->width() - pnlNavigate->width(), 0);
    pnlNavigate->raise();
    // The panel floats over the top right corner of the pages: while it shows, the tool bars at the
    // top of the pages keep that corner free, so that no button lies under it at any width.
    const int room = pnlNavigate->isHidden() ? 0 : pnlNavigate->width() + 2;
    QWidget* const bars[] = {sheet3D ? sheet3D->pnlZap : nullptr, sheet3D ? sheet3D->pnlZapLevel : nullptr,
                             scriptSheet ? scriptSheet->pnlScriptTools : nullptr};
    for (QWidget* bar : bars) {
        QLayout* layout = bar ? bar->layout() : nullptr;
        if (!layout)
            continue;
        const char* const kOwnMargin = "dodariOwnRightMargin";
        if (!bar->property(kOwnMargin).isValid())
            bar->setProperty(kOwnMargin, layout->contentsMargins().right());
        QMargins margins = layout->contentsMargins();
        margins.setRight(bar->property(kOwnMargin).toInt() + room);
        layout->setContentsMargins(margins);
    }
}

std::optional<int> TfntDodAri::FormCreate(const std::vector<std::string>& args) {
    // The graphics libraries are linked in: there is nothing to load at run time.
    if (!startSoundLibrary(std::cout, reportedSoundVersion()))
        return 0; // the reason is on standard output; ending is not an error for the shell
    soundStarted_ = true;

    GameDir = discoverGameDir([this] {
        const QString dir = chooseGameFolder();
        return dir.isEmpty() ? std::string() : QFile::encodeName(dir).toStdString();
    });
    LanguageName = readLanguageName(GameDir);

    // Only "Info" shows until something is selected.
    for (QWidget* sheet : {tbBitmap, tbScript, tb3D, tbWav, tbData})
        nbView->setTabVisible(nbView->indexOf(sheet), false);
    nbView->setCurrentWidget(tbDef);

    savedCaption_ = QStringLiteral("DodAri Viewer for Orv Tenvar. ") + QString::fromStdString(programVersion());
    setWindowTitle(savedCaption_);

    loadArgs_ = args;
    // Without a game folder there is nothing to read (a single argument names its own folder).
    if (GameDir.empty() && args.size() != 1)
        updateNoGamePanel();
    else
        startupReport_ = loadCatalogue(args); // told over the window once it is up, not before it
    return std::nullopt;
}

bool TfntDodAri::holdsArchiveEntries() const {
    std::function<bool(const std::vector<std::unique_ptr<TreeNode>>&)> any = [&](const auto& nodes) {
        for (const auto& n : nodes)
            if ((n->isEntry() && !n->data->archive.empty()) || any(n->children))
                return true;
        return false;
    };
    return any(catalogue_->roots());
}

void TfntDodAri::updateNoGamePanel() {
    if (holdsArchiveEntries()) {
        pnlNoGame->hide();
        tvDir->show();
        return;
    }
    QString text;
    if (loadArgs_.size() == 1) {
        text = QStringLiteral("No archive matches %1.").arg(QFile::decodeName(QByteArray::fromStdString(loadArgs_[0])));
    } else if (GameDir.empty()) {
        text = QStringLiteral("No game folder was chosen. DodAri Viewer reads the archives (*.pak) and the user files "
                              "of the folder where Orv Tenvar is installed.");
    } else {
        text = QStringLiteral("No archive (*.pak) was found in the game folder %1")
                   .arg(QFile::decodeName(QByteArray::fromStdString(GameDir)));
    }
    lblNoGame->setText(text);
    pnlNoGame->show();
    tvDir->setVisible(!catalogue_->roots().empty()); // user files alone still show
}

void TfntDodAri::btnOpenGameFolderClick() {
    const QString dir = chooseGameFolder ? chooseGameFolder() : QString();
    if (dir.isEmpty() || !scriptSheet->editing->confirmLeave()) // the reload replaces the script
        return;
    openGameFolder(dir);
}

void TfntDodAri::openGameFolder(const QString& dir) {
    std::string native = QFile::encodeName(QDir::cleanPath(dir)).toStdString();
    if (!native.ends_with('/'))
        native += '/';
    GameDir = native;
    LanguageName = readLanguageName(GameDir);
    loadArgs_.clear(); // the chosen folder is read whole, as at a start without arguments
    const QString report = loadCatalogue(loadArgs_);
    if (!report.isEmpty())
        showError(QStringLiteral("DodAri Viewer"), report);
}

QString TfntDodAri::loadCatalogue(const std::vector<std::string>& args) {
    std::vector<ArchiveFailure> failures;
    {
        TfntWait splash;
        tvDir->setUpdatesEnabled(false);
        struct ResumeRepaint {
            QTreeView* view;
            ~ResumeRepaint() { view->setUpdatesEnabled(true); }
        } resume{tvDir};
        failures = catalogue_->LoadCatalogue(GameDir, args, &splash);
    }
    updateNoGamePanel();
    // A whole game folder that gave entries is one the user may want back.
    if (args.empty() && !GameDir.empty() && holdsArchiveEntries() && fileMenu)
        fileMenu->folderLoaded(QFile::decodeName(QByteArray::fromStdString(GameDir)));
    return failures.empty() ? QString() : failedArchivesMessage(failures);
}

void TfntDodAri::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!startupReport_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QString text = std::exchange(startupReport_, QString());
            if (!text.isEmpty())
                showError(QStringLiteral("DodAri Viewer"), text);
        });
}

float TfntDodAri::reportedSoundVersion() const {
    return FSOUND_GetVersion();
}

void TfntDodAri::restoreCaption() {
    setWindowTitle(savedCaption_);
}

namespace {

// A splash stays on top of everything: one still up (a message that comes while a long operation
// lets events through) would stand over the message box.
void hideSplashes() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<TfntWait*>(widget) && widget->isVisible())
            widget->hide();
}

} // namespace

void TfntDodAri::showError(const QString& title, const QString& text) {
    hideSplashes();
    QMessageBox::critical(this, title, text);
}

void TfntDodAri::showMessage(const QString& text) {
    hideSplashes();
    QMessageBox::information(this, QStringLiteral("DodAri Viewer"), text);
}

bool TfntDodAri::askConfirmation(const QString& text) {
    hideSplashes();
    return QMessageBox::question(this, QStringLiteral("DodAri Viewer"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void TfntDodAri::closeEvent(QCloseEvent* event) {
    if (!closed_ && !scriptSheet->editing->confirmLeave()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfntDodAri::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    // A run in progress ends before its next line, and runs no further event in a window that
    // is gone.
    scriptSheet->endScriptRun();
    soundView->release();
    navigation->clearAll();
    sheet3D->pnlOgl->releaseRendering();
    if (soundStarted_) {
        FSOUND_Close();
        soundStarted_ = false;
    }
}

} // namespace dodari
