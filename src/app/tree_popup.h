#pragma once
// The catalogue tree's commands: its popup `popoTV` ("Delete user file", "Extract All data",
// "Teleport to") and the double-click that opens an entry with the desktop's program. They act on
// the frame's selection and go through the frame for messages and for showing what changed.
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace dodari {

class TfntDodAri;

class TTreePopup : public QObject {
    Q_OBJECT
public:
    explicit TTreePopup(TfntDodAri& window);

    // Opens the selected entry with the desktop, extracting it to the game directory first when
    // no loose copy exists there.
    void tvDirDblClick();
    // Prepares the popup for the selected node.
    void popoTVPopup();
    void TeleportTo(QAction* item);
    void mnuExtractAllClick();
    void mnuDeleteUserFileClick();

    // Replaceable for tests: opening a file with the desktop's program; choosing the folder of
    // "Extract All data".
    std::function<bool(const std::string& nativeFile)> openWithDesktop;
    std::function<QString()> chooseExtractFolder;

    QMenu* popoTV = nullptr;
    QAction* mnuDeleteUserFile = nullptr;
    QAction* mnuExtractAll = nullptr;
    QMenu* mnuTeleport = nullptr;

private:
    TfntDodAri& w_;
};

} // namespace dodari
