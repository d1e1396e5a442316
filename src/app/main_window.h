#pragma once
// The viewer's single main window: the catalogue tree on the left, the page control with one sheet
// per kind of view on the right. The window is a thin layer over the library calls: it runs the
// start-up sequence (sound library, game directory, language, catalogue load behind the splash)
// and the orderly shut-down, and owns everything it creates.
#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSplitter;
class QTabWidget;
class QTreeView;

namespace dodari {

struct ArchiveFailure;
class Catalogue;
class CatalogueTreeModel;
class GlPanel;

class TfntDodAri : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 940;
    static constexpr int kHeight = 605;
    static constexpr int kTreePanelWidth = 289;
    static constexpr int kSplitterWidth = 4;

    explicit TfntDodAri(QWidget* parent = nullptr);
    ~TfntDodAri() override;

    // The start-up sequence. args are the program's command-line arguments without the program
    // name (native encoding). Returns nothing when the window is ready to be shown; otherwise the
    // program must end with the returned exit code (the sound library could not be brought up).
    std::optional<int> FormCreate(const std::vector<std::string>& args);
    // The shut-down sequence; runs once, from the close event or at the latest on destruction.
    void FormClose();

    // Every message box of the window goes through here.
    virtual void showError(const QString& title, const QString& text);
    // The sound library's version as the start-up checks it.
    virtual float reportedSoundVersion() const;

    // The caption set at start-up, which the frame-rate display appends to.
    const QString& savedCaption() const { return savedCaption_; }
    void restoreCaption();

    Catalogue& catalogue() const { return *catalogue_; }
    CatalogueTreeModel& treeModel() const { return *treeModel_; }

    // Components.
    QWidget* pnlDir = nullptr;    // left panel holding the tree
    QTreeView* tvDir = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pnlRight = nullptr;  // holds the page control and the navigation panel
    QTabWidget* nbView = nullptr;
    QWidget* tbDef = nullptr;
    QWidget* tbBitmap = nullptr;
    QWidget* tbScript = nullptr;
    QWidget* tb3D = nullptr;
    QWidget* tbWav = nullptr;
    QWidget* pnlNavigate = nullptr;
    QWidget* pnlZap = nullptr;
    QWidget* pnlZapLevel = nullptr;
    GlPanel* pnlOgl = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void loadCatalogue(const std::vector<std::string>& args);
    void placeNavigationPanel();

    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<CatalogueTreeModel> treeModel_;
    QString savedCaption_;
    bool soundStarted_ = false;
    bool closed_ = false;
};

// Text for the message that lists the archives a load could not read, one line per archive.
QString failedArchivesMessage(const std::vector<ArchiveFailure>& failures);

} // namespace dodari
