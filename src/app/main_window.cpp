#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <iostream>
#include <utility>

#include "app/app_globals.h"
#include "app/catalogue_tree_model.h"
#include "app/display_text.h"
#include "app/file_menu.h"
#include "app/game_folder.h"
#include "app/gl_panel.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/script_sheet_editing.h"
#include "app/view3d_sheet.h"
#include "app/sound_view.h"
#include "app/wait_splash.h"
#include "app/tree_state.h"
#include "app/window_sheet_frame.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"
#include "platform/game_config.h"
#include "platform/game_dir.h"
#include "platform/sound_library.h"
#include "platform/sound_startup.h"
#include "platform/version.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

constexpr int kTreePanelWidth = 289;
constexpr int kSplitterWidth = 4;

QWidget* addSheet(QTabWidget* pages, const char* name, const QString& caption) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    pages->addTab(sheet, caption);
    return sheet;
}

// Messages of the archive layer are mostly built from native file names; whatever is not UTF-8
// came from the game's own Windows-1252 strings.
} // namespace

QString failedArchivesMessage(const std::vector<ArchiveFailure>& failures) {
    QString text = failures.size() == 1 ? QStringLiteral("This archive could not be read:")
                                        : QStringLiteral("These archives could not be read:");
    for (const ArchiveFailure& f : failures) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(f.archive));
        QString problem = messageText(f.message);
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
      treeModel_(std::make_unique<CatalogueTreeModel>(*catalogue_)),
      sheetFrame_(std::make_unique<TWindowSheetFrame>(*this)) {
    setObjectName(QStringLiteral("fntDodAri"));
    buildLayout();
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
    if (scriptSheet)
        scriptSheet->objectView = nullptr; // it showed the script object; nothing does now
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

    // In the order of SheetPage.
    addSheet(nbView, "tbDef", QStringLiteral("Info"));
    addSheet(nbView, "tbBitmap", QStringLiteral("Image"));
    addSheet(nbView, "tbScript", QStringLiteral("Script"));
    addSheet(nbView, "tb3D", QStringLiteral("3D"));
    addSheet(nbView, "tbWav", QStringLiteral("Sound"));
    addSheet(nbView, "tbData", QStringLiteral("Data"));
    gameFolder = new TGameFolder(*this);

    // The tree keeps its width when the window grows; the pages take the rest.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kTreePanelWidth, kWidth - kTreePanelWidth - kSplitterWidth});

    buildViews();
    wireTree();
}

QWidget* TfntDodAri::page(SheetPage page) const {
    return nbView->widget(static_cast<int>(page));
}

SheetPage TfntDodAri::currentSheet() const {
    return static_cast<SheetPage>(nbView->currentIndex());
}

std::optional<int> TfntDodAri::FormCreate(const std::vector<std::string>& args) {
    // The graphics libraries are linked in: there is nothing to load at run time.
    if (!startSoundLibrary(std::cout, reportedSoundVersion()))
        return 0; // the reason is on standard output; ending is not an error for the shell
    soundStarted_ = true;

    GameDir = discoverGameDir([this] {
        const QString dir = gameFolder->chooseGameFolder ? gameFolder->chooseGameFolder() : QString();
        return dir.isEmpty() ? std::string() : QFile::encodeName(dir).toStdString();
    });
    LanguageName = readLanguageName(GameDir);

    // Only "Info" shows until something is selected.
    for (SheetPage sheet : {SheetPage::Image, SheetPage::Script, SheetPage::View3D, SheetPage::Sound, SheetPage::Data})
        setSheetVisible(sheet, false);
    nbView->setCurrentWidget(page(SheetPage::Info));

    savedCaption_ = QStringLiteral("DodAri Viewer for Orv Tenvar. ") + QString::fromStdString(programVersion());
    setWindowTitle(savedCaption_);

    startupReport_ = gameFolder->start(args); // told over the window once it is up, not before it
    return std::nullopt;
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
