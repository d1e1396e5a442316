#pragma once
// The File menu: open another game folder, or one of the last five opened (remembered across
// runs), so the folder dialog of the start-up is not the only way to switch installations; and
// export what the 3D page shows (as its script dressed it) to glTF.
#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace dodari {

class RecentGameFolders;
class TfntDodAri;

class TFileMenu : public QObject {
    Q_OBJECT
public:
    explicit TFileMenu(TfntDodAri& window);
    ~TFileMenu() override;

    // A whole game folder was loaded: it goes first in the list.
    void folderLoaded(const QString& folder);

    QMenu* mnuFile = nullptr;
    QMenu* mnuRecent = nullptr;
    QAction* mnuExport3D = nullptr;
    RecentGameFolders& recent() { return *recent_; }

private:
    void fillRecent();

    TfntDodAri& w_;
    std::unique_ptr<RecentGameFolders> recent_;
};

} // namespace dodari
