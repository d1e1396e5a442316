#pragma once
// The viewer's main window, the frame of the sheets: the catalogue tree on the left, the page
// control with one sheet per kind of view on the right. It runs the start-up sequence (sound
// library, game directory, language, catalogue load behind the splash) and the orderly shut-down,
// dispatches a selection to the sheets that show it and routes between them; each sheet owns its
// widgets, state and handlers and sees the window only through ISheetFrame.
#include <QMainWindow>
#include <QPoint>
#include <QImage>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/navigation_history.h"
#include "app/sheet_frame.h"

class QAction;
class QMenu;
class QModelIndex;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeView;

namespace dodari {

struct ArchiveFailure;
class Catalogue;
class CatalogueTreeModel;
class EntryMimeData;
class TDataSheet;
class TFileMenu;
class TGameFolder;
class TImageSheet;
class TTreeFind;
class T3DSheet;
class TScriptSheet;
class TTreeDragDrop;
class TTreePopup;
class TNavigation;
class TInfoSheet;
class TSoundView;
class TScriptObj;
class TTreeState;
class TWindowSheetFrame;
struct TreeNode;

class TfntDodAri : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 940;
    static constexpr int kHeight = 605;

    explicit TfntDodAri(QWidget* parent = nullptr);
    ~TfntDodAri() override;

    // The start-up sequence. args are the program's command-line arguments without the program
    // name (native encoding). Returns nothing when the window is ready to be shown; otherwise the
    // program must end with the returned exit code (the sound library could not be brought up).
    std::optional<int> FormCreate(const std::vector<std::string>& args);
    // The shut-down sequence; runs once, from the close event or at the latest on destruction.
    void FormClose();

    // Every message box of the window goes through here: errors, and plain information.
    virtual void showError(const QString& title, const QString& text);
    virtual void showMessage(const QString& text);
    // A yes/no question; true for yes (no is the default answer).
    virtual bool askConfirmation(const QString& text);
    // The sound library's version as the start-up checks it.
    virtual float reportedSoundVersion() const;

    // The caption set at start-up, which the frame-rate display appends to.
    const QString& savedCaption() const { return savedCaption_; }
    void restoreCaption();

    Catalogue& catalogue() const { return *catalogue_; }
    CatalogueTreeModel& treeModel() const { return *treeModel_; }

    // The selected catalogue node (nullptr when none), and selecting one (which runs the dispatch
    // when the selection changes; the node's folders are opened to show it).
    TreeNode* selectedNode() const;
    void selectNode(const TreeNode* node);

    // The tree's reaction to a selection: releases the previous view, chooses the view by the
    // entry's extension, shows the sheets it fills and activates a page. Errors while reading or
    // decoding the entry are shown through showError and leave the views empty.
    void tvDirChange(TreeNode* node);
    // The entry shown again from scratch (its loose copy went), keeping the history.
    void showAgain(TreeNode* node);
    // What the page control does when the active page changes.
    void nbViewChange();

    // The back/forward history and its arrows over the pages.
    TNavigation* navigation = nullptr;

    // The script object the Script sheet shows, whose 3D object the 3D sheet shows.
    TScriptObj& scriptObj() const;
    // After "Compress to Pak" merged the archive back: the node selected again without a new
    // dispatch (which would read the script back from the disk), its Info and its icon shown.
    void reselectAfterReload(const TreeNode* node, const std::string& scriptPath);

    // The folder the catalogue is read from, and the panel shown when no archive could be read.
    TGameFolder* gameFolder = nullptr;

    // Components.
    QWidget* pnlDir = nullptr;    // left panel holding the tree
    QTreeView* tvDir = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pnlRight = nullptr;  // holds the page control and the navigation panel
    QTabWidget* nbView = nullptr;
    // A page of the page control: `tbDef`, `tbBitmap`, `tbScript`, `tb3D`, `tbWav`, `tbData`.
    QWidget* page(SheetPage page) const;
    SheetPage currentSheet() const;
    TInfoSheet* infoSheet = nullptr;
    TSoundView* soundView = nullptr;
    TTreePopup* treePopup = nullptr;       // the tree's popup and double-click
    TTreeDragDrop* treeDragDrop = nullptr; // dragging entries out of the tree, files onto it

    // The sheets.
    TImageSheet* imageSheet = nullptr;
    TScriptSheet* scriptSheet = nullptr;
    T3DSheet* sheet3D = nullptr;
    TDataSheet* dataSheet = nullptr;
    TTreeFind* treeFind = nullptr;          // the find field above the tree
    TFileMenu* fileMenu = nullptr; // File: open a game folder, recent folders

    // Routing between the sheets.
    bool sheetVisible(SheetPage page) const;
    void setSheetVisible(SheetPage page, bool visible);
    // Follows a link to another entry (a texture, a character): the current place goes on the back
    // list and the node is selected without a history entry of its own.
    void followToNode(const TreeNode* node);
    // Says what went wrong with an entry, naming it once.
    void reportEntryError(const TreeNode* node, const std::exception& e);
    // F9 and F8 on the 3D page follow whether that page shows beside a script.
    void update3DPageKeys();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildViews();
    void wireTree();
    void beforeCatalogueChange();

    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<CatalogueTreeModel> treeModel_;
    std::unique_ptr<TWindowSheetFrame> sheetFrame_; // the window as the sheets see it
    std::unique_ptr<TTreeState> treeState_;         // open folders and scroll kept across a reload
    QString savedCaption_;
    QString startupReport_; // the archives the start-up could not read, told once the window shows
    bool soundStarted_ = false;
    bool closed_ = false;
};

// Text for the message that lists the archives a load could not read, one line per archive.
QString failedArchivesMessage(const std::vector<ArchiveFailure>& failures);

} // namespace dodari
