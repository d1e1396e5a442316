// The window's Script sheet: `Memo` and its tool bar, loading a selected script into the window's
// script object, the inherited-lines switch, the debugger, and writing the script out to a file.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/script_sheet.h"
#include "app/display_text.h"
#include "app/memo_widget.h"
#include "app/script_debug_view.h"
#include "app/script_sheet_editing.h"
#include "app/script_sheet_popup.h"
#include "app/script_tool_panel.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "archive/pak_entry_writer.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"
#include "script/script_debugger.h"
#include "script/script_editor.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// The caption of every error message this file shows.
const QString kTitle = QStringLiteral("DodAri Viewer");

// The bytes a saved script holds: every own line, each ending in CR LF.
QByteArray ownText(const TScriptObj& script) {
    // `ownLines` fills the vector. Bytes go out unchanged, and the last line also gets CR LF. A
    // script with no lines gives an empty array, e.g. two lines "a" and "b" give "a\r\nb\r\n".
    std::vector<std::string> lines;
    script.ownLines(lines);
    QByteArray bytes;
    for (const std::string& line : lines) {
        // The explicit length is passed, so zero bytes inside a line are kept.
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

// The catalogue folder of a path ("A\B\c.asl" gives "A\B"; a path without folder gives "").
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    // Only backslashes separate folders; a forward slash stays part of the name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The part after the last backslash, or the whole path when there is none ("A\B\c.asl" gives
// "c.asl").
std::string fileOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Shows a button's pressed picture while a command runs and its normal one afterwards, however
// the command ends.
class PressedPicture {
public:
    // The pressed picture is set at once. The callers then pump events, so it is painted before
    // the command's work starts.
    PressedPicture(TScriptToolPanel* panel, ImageButton* button, const char* pressed, const char* normal)
        : panel_(panel), button_(button), normal_(QString::fromLatin1(normal)) {
        panel_->showPicture(button_, QString::fromLatin1(pressed));
    }
    ~PressedPicture() {
        // `button_` is a `QPointer`, so a button destroyed while the command ran is not touched.
        // `panel_` must still exist.
        if (button_)
            panel_->showPicture(button_, normal_);
    }
    // Copying is off, so each picture is restored by exactly one destructor.
    PressedPicture(const PressedPicture&) = delete;
    PressedPicture& operator=(const PressedPicture&) = delete;

private:
    TScriptToolPanel* panel_;
    QPointer<ImageButton> button_;
    QString normal_;
};

} // namespace

TScriptSheet::TScriptSheet(ISheetFrame& frame, QWidget* page)
    : QObject(frame.frameWidget()), tbScript(page), w_(frame) {
    // `script_` points at the sheet's own object until a level object is borrowed. The catalogue
    // is handed to it before anything is loaded.
    ownScript_ = std::make_unique<TScriptObj>();
    script_ = ownScript_.get();
    script_->tree = &w_.catalogue();

    // Tool panel above, `Memo` below taking all spare height (stretch 1), with no margins or
    // spacing.
    auto* layout = new QVBoxLayout(tbScript);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlScriptTools = new TScriptToolPanel;
    layout->addWidget(pnlScriptTools);
    Memo = new TScriptListBox;
    layout->addWidget(Memo, 1);
    // `Memo` reads the script object directly; the destructor detaches it again.
    Memo->setScript(script_);

    TScriptToolPanel* t = pnlScriptTools;
    // Each connection has this object as context, so it is dropped when the sheet is destroyed.
    connect(Memo, &TScriptListBox::rowClicked, this, [this] { MemoClick(); });
    connect(t->imgHeritage, &ImageButton::clicked, this, [this] { imgHeritageClick(); });
    connect(t->imgSave, &ImageButton::clicked, this, [this] { imgSaveClick(); });
    connect(t->imgPak, &ImageButton::clicked, this, [this] { imgPakClick(); });
    connect(Memo, &TScriptListBox::debuggerButtonsNeeded, this, [this] { refreshDebuggerButtons(); });

    // The view comes first because the debugger reports to it. The debugger is bound to the script
    // object `script_` points at now.
    debugView_ = std::make_unique<TScriptDebugView>(w_, *this);
    debugger_ = std::make_unique<ScriptDebugger>(*script_, *debugView_);
    // The editor's F2 (Ctrl), F4, F5, F6, F8 and F9.
    Memo->setDebuggerKeyHandler([this](DebuggerKey key) {
        // `afterScriptRun` runs after every key, whatever the key did, and the handler's result
        // goes back to `Memo`.
        const bool result = applyDebuggerKey(*debugger_, key);
        afterScriptRun();
        return result;
    });
    connect(t->imgF9, &ImageButton::clicked, this, [this] { imgF9Click(); });
    connect(t->imgPause, &ImageButton::clicked, this, [this] { imgPauseClick(); });
    connect(t->imgStep, &ImageButton::clicked, this, [this] { imgStepClick(); });
    connect(t->imgF4, &ImageButton::clicked, this, [this] { imgF4Click(); });
    // F5 and F6 act at once, with no `running()` check, unlike the run buttons.
    connect(t->imgF5, &ImageButton::clicked, this, [this] { debugger_->toggleBreakpoint(); });
    connect(t->imgF6, &ImageButton::clicked, this, [this] { debugger_->setCursorHere(); });
    connect(t->imgF2, &ImageButton::clicked, this, [this] { imgF2Click(); });

    // Made after `Memo` exists, because the popup's constructor reaches `sheet.Memo`. Its menu is
    // parented to the frame widget.
    popup = new TScriptSheetPopup(*this, w_.frameWidget());

    // The window's keys on the 3D page, off until that page shows beside a script.
    actRun3D = new QAction(w_.frameWidget());
    actRun3D->setObjectName(QStringLiteral("actRun3D"));
    // With `WindowShortcut` the key fires anywhere in the window, which is why the action stays
    // disabled until `update3DPageKeys` enables it.
    actRun3D->setShortcut(QKeySequence(Qt::Key_F9));
    actRun3D->setShortcutContext(Qt::WindowShortcut);
    actRun3D->setEnabled(false);
    w_.frameWidget()->addAction(actRun3D);
    connect(actRun3D, &QAction::triggered, this, [this] { run3DPageKey(); });
    actStep3D = new QAction(w_.frameWidget());
    actStep3D->setObjectName(QStringLiteral("actStep3D"));
    actStep3D->setShortcut(QKeySequence(Qt::Key_F8));
    actStep3D->setShortcutContext(Qt::WindowShortcut);
    actStep3D->setEnabled(false);
    w_.frameWidget()->addAction(actStep3D);
    connect(actStep3D, &QAction::triggered, this, [this] { step3DPageKey(); });

    // Built last: its constructor reads `Memo`, `pnlScriptTools` and `popup->popScript`.
    editing = new TScriptSheetEditing(w_, *this);
}

TScriptSheet::~TScriptSheet() {
    // A borrowed level object goes back to its level before any member of the sheet goes.
    giveBackScript();
    // `Memo` is the page's and outlives the sheet: it must not reach the script object later.
    Memo->setScript(nullptr);
    // The hover controller and the editor's items go while `Memo` still exists.
    delete editing;
    // Nulled so that nothing after this finds a dangling pointer.
    editing = nullptr;
}

void TScriptSheet::clearRows() {
    Memo->setRowCount(0);
}

int TScriptSheet::memoItemIndex() const {
    return Memo->itemIndex();
}

int TScriptSheet::memoTopIndex() const {
    return Memo->topIndex();
}

void TScriptSheet::setMemoPosition(int topIndex, int itemIndex) {
    Memo->setItemIndex(itemIndex);
    Memo->setTopIndex(topIndex);
}

void TScriptSheet::restorePosition(int topIndex, int itemIndex) {
    // Unlike `setMemoPosition`, this also refreshes the breakpoint pictures for the restored row
    // and repaints.
    setMemoPosition(topIndex, itemIndex);
    refreshDebuggerButtons();
    Memo->viewport()->update();
}

void TScriptSheet::resetSelectionState() {
    Memo->resetSelectionState();
}

void TScriptSheet::pageChanged(SheetPage current) {
    // Every page other than Script and 3D counts as Other; going from Script to 3D gives the
    // debugger Script, then ThreeD.
    const DebuggerPage to = current == SheetPage::Script   ? DebuggerPage::Script
                            : current == SheetPage::View3D ? DebuggerPage::ThreeD
                                                           : DebuggerPage::Other;
    // `from` is read before `shownPage_` is overwritten; that field is the only record of the
    // previous page.
    const DebuggerPage from = shownPage_;
    shownPage_ = to;
    // The hover preview closes before the debugger reacts to the new page.
    editing->closeHover();
    // Hint, caret blink, animation box and frame-rate display.
    debugger_->pageChanged(from, to);
    // Each page change re-decides whether F9 and F8 belong to the 3D page.
    update3DPageKeys();
}

void TScriptSheet::afterScriptRun() {
    // With no 3D page attached, nothing follows a run.
    if (objectView)
        objectView->afterScriptRun();
}

bool TScriptSheet::showScript(TreeNode* node) {
    // Emptied first, so neither a slow load nor a failed one shows the previous script's rows.
    Memo->setRowCount(0);
    try {
        // The class script is read again each time: an edited one must show as it is now.
        script_->loadScript(node, w_.catalogue(), nullptr, true, true);
    } catch (const std::exception& e) {
        // On failure the script is emptied and its display map rebuilt, so `Memo` has nothing
        // stale to draw. The path "A\B\c.asl" and the problem "cannot read" give "A\B\c.asl:
        // cannot read"; a problem that already contains the path is shown as it is.
        script_->clearScript();
        script_->rebuildDisplayMap();
        const QString path = messageText(Catalogue::GetNodePath(node));
        const QString problem = messageText(e.what());
        w_.showError(kTitle, problem.contains(path) ? problem : path + QStringLiteral(": ") + problem);
        return false;
    }
    // Only a successful load resets the view.
    showLoadedScript();
    return true;
}

void TScriptSheet::showLoadedScript() {
    // The debugger learns of the new script before `Memo` does.
    debugger_->scriptLoaded();
    Memo->scriptLoaded();
    Memo->resetSelectionState();
    Memo->setTopIndex(0);
    // Row 0 is selected, or -1 (nothing) when the script has no rows.
    Memo->setItemIndex(Memo->rowCount() > 0 ? 0 : -1);
    refreshDebuggerButtons();
    Memo->viewport()->update();
}

void TScriptSheet::updateHeritagePicture() {
    // No inherited lines gives picture 3, inherited lines shown gives 2, and anything else gives
    // 1.
    const char* twin = script_->displayMode == DisplayNoInherited    ? "imgHeritage3"
                       : script_->displayMode == DisplayInheritedShown ? "imgHeritage2"
                                                                       : "imgHeritage1";
    pnlScriptTools->showPicture(pnlScriptTools->imgHeritage, QString::fromLatin1(twin));
}

void TScriptSheet::imgHeritageClick() {
    // The button does nothing while the script has no inherited lines.
    if (script_->displayMode == DisplayNoInherited)
        return;
    Memo->resetSelectionState();
    debugger_->toggleInheritedView();
    Memo->viewport()->update();
}

void TScriptSheet::MemoClick() {
    refreshDebuggerButtons();
}

void TScriptSheet::refreshDebuggerButtons() {
    debugger_->refreshToolbarState();
}

// ---- debugger --------------------------------------------------------------------------------

void TScriptSheet::imgF9Click() {
    // `afterScriptRun` follows each run so the 3D page shows the script object's new state.
    if (debugger_->running())
        return;
    debugger_->runClicked();
    afterScriptRun();
}

void TScriptSheet::imgF4Click() {
    if (debugger_->running())
        return;
    debugger_->runToCursorClicked();
    afterScriptRun();
}

void TScriptSheet::imgStepClick() {
    if (debugger_->running())
        return;
    debugger_->stepClicked();
    afterScriptRun();
}

void TScriptSheet::imgPauseClick() {
    // Stop works on a run in progress, so it has no `running()` check.
    debugger_->stopClicked();
}

void TScriptSheet::imgF2Click() {
    // Reset is not guarded either, and the 3D page is updated after it.
    debugger_->resetClicked();
    afterScriptRun();
}

void TScriptSheet::run3DPageKey() {
    // The conditions that enable the action are checked again when it fires, and a run in progress
    // is not entered twice. This key runs without pumping messages, unlike the F9 button.
    if (w_.currentSheet() != SheetPage::View3D || !w_.sheetVisible(SheetPage::Script) || debugger_->running())
        return;
    debugger_->runWithoutPumping();
    afterScriptRun();
}

void TScriptSheet::step3DPageKey() {
    if (w_.currentSheet() != SheetPage::View3D || !w_.sheetVisible(SheetPage::Script))
        return;
    // `imgStepClick` does the `running()` check.
    imgStepClick();
}

void TScriptSheet::update3DPageKeys() {
    // On only while the 3D page is current and the Script sheet is visible.
    const bool on = w_.currentSheet() == SheetPage::View3D && w_.sheetVisible(SheetPage::Script);
    actRun3D->setEnabled(on);
    actStep3D->setEnabled(on);
}

void TScriptSheet::endScriptRun() {
    // A program counter of -1 and an empty event queue leave the run nothing to execute next.
    script_->programCounter = -1;
    script_->eventQueue.clear();
}

// ---- writing the script out --------------------------------------------------------------------

namespace {

// The save dialog of both save commands; an empty name when the user cancels.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        const QString& suffix, bool confirmOverwrite, const QString& proposed)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // Inverted option: the script save asks before overwriting; the pak save does not, since
    // saving into an existing archive is expected.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // `ReadOnly` off lets the user create folders and rename files in the dialog.
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(proposed);
    // An accepted dialog with no file also counts as cancelled.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return {};
}

} // namespace

void TScriptSheet::imgSaveClick() {
    saveScriptToFile();
}

bool TScriptSheet::saveScriptToFile() {
    // An empty path means no script is loaded, so there is nothing to save.
    if (script_->scriptPath.empty())
        return false;
    PressedPicture pressed(pnlScriptTools, pnlScriptTools->imgSave, "imgSave2", "imgSave1");
    // Pumps events so the pressed picture paints before the dialog blocks.
    QCoreApplication::processEvents();

    // The dialog opens where the script would lie as a user file, made if missing.
    QString folder;
    try {
        // The script's catalogue folder is resolved for writing under the game folder; when it
        // cannot be created, the game folder itself is offered.
        const std::string native = resolveForWrite(w_.catalogue().gameDir(), folderOf(script_->scriptPath));
        folder = nativeName(native);
        if (!QDir().mkpath(folder))
            folder = nativeName(w_.catalogue().gameDir());
    } catch (const std::exception&) {
        folder = nativeName(w_.catalogue().gameDir()); // a path the resolver refuses is not offered
    }
    const QString proposed = messageText(fileOf(script_->scriptPath));
    QString file;
    // The test hook, when set, replaces the dialog.
    if (chooseScriptFile) {
        file = chooseScriptFile(folder, proposed);
    } else {
        file = askSaveFileName(w_.frameWidget(), QStringLiteral("Save to file"), folder, QStringLiteral("Script files (*.asl)"),
                               QStringLiteral("asl"), true, proposed);
    }
    if (file.isEmpty())
        return false;

    QFile out(file);
    const QByteArray bytes = ownText(*script_);
    // A failed open, a short write or a failed flush all count as failure, reported with the
    // file's `errorString`.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        w_.showError(kTitle, QStringLiteral("Cannot save the script to ") + file + QStringLiteral(": ") + out.errorString());
        return false;
    }
    out.close();
    // Closing can still fail, so the error state is checked once more after `close`.
    if (out.error() != QFileDevice::NoError) {
        w_.showError(kTitle, QStringLiteral("Cannot save the script to ") + file + QStringLiteral(": ") + out.errorString());
        return false;
    }
    // `Memo` is marked saved only when every step succeeded.
    Memo->markSaved();
    return true;
}

void TScriptSheet::imgPakClick() {
    const TreeNode* node = script_->scriptNode;
    // Writing into an archive needs both the catalogue path and the tree node.
    if (script_->scriptPath.empty() || !node)
        return;
    PressedPicture pressed(pnlScriptTools, pnlScriptTools->imgPak, "imgPak2", "imgPak1");
    QCoreApplication::processEvents();

    const QString folder = nativeName(w_.catalogue().gameDir());
    // The result of `mkpath` is ignored; a missing folder only changes where the dialog opens.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    // The archive that holds the script is proposed: saving there replaces the entry.
    const QString proposed =
        node->data && !node->data->archive.empty() ? QFileInfo(nativeName(node->data->archive)).fileName() : QString();
    QString file;
    if (choosePakFile) {
        file = choosePakFile(folder, proposed);
    } else {
        file = askSaveFileName(w_.frameWidget(), QStringLiteral("Save to pak"), folder, QStringLiteral("pak files (*.pak)"),
                               QStringLiteral("pak"), false, proposed);
    }
    if (file.isEmpty())
        return;
    // `encodeName` gives the file name in the local 8-bit encoding used for native paths.
    const std::string archive = QFile::encodeName(file).toStdString();

    // The view is put back as it was after the tree has taken the archive in: the script stays as
    // edited (a loose copy on disk may differ from what went into the archive).
    const int top = Memo->topIndex();
    const int item = Memo->itemIndex();
    // `reloaded` turns true as soon as the entry is written. If `ReloadPak` then throws, the error
    // is shown and the reselection and view restore still run.
    bool reloaded = false;
    QString failure; // told once the splash has gone, so that nothing stands over the message
    {
        // The splash lives only inside this block, so it is gone before any message shows.
        TfntWait splash;
        splash.setCaption("Save data");
        splash.imgGo()->hide();
        splash.showIfHidden();
        splash.processEvents();
        const QByteArray text = ownText(*script_);
        // The script's bytes are copied into the vector `WriteEntryToPak` takes.
        const std::vector<std::uint8_t> content(text.begin(), text.end());
        try {
            WriteEntryToPak(content, archive, script_->scriptPath, &splash);
            reloaded = true;
            // Marked saved before the reload, because the entry in the archive already holds the
            // text.
            Memo->markSaved();
            w_.catalogue().ReloadPak(archive, &splash);
        } catch (const std::exception& e) {
            const QString problem = messageText(e.what());
            const QString name = QFileInfo(file).fileName();
            failure = problem.contains(name) ? problem : file + QStringLiteral(": ") + problem;
        }
    }
    if (!failure.isEmpty())
        w_.showError(kTitle, failure);
    if (reloaded) {
        // The node is selected again first; only then is the old scroll position and selected row
        // put back.
        w_.reselectAfterReload(node, script_->scriptPath);
        restoreScriptView(top, item);
    }
}

void TScriptSheet::restoreScriptView(int topIndex, int itemIndex) {
    // The display map is rebuilt and the inherited-lines picture updated before the position is
    // restored over them.
    script_->rebuildDisplayMap();
    updateHeritagePicture();
    restorePosition(topIndex, itemIndex);
}

} // namespace dodari
