#pragma once
// The game folder the catalogue is read from: the start-up's load behind the splash, the panel
// `pnlNoGame` that stands in the tree's place (or above it) when no archive could be read — it says
// what was looked for and where, with "Open game folder…" — and opening another folder, from that
// button or the File menu.
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace dodari {

class TfntDodAri;

class TGameFolder : public QObject {
    Q_OBJECT
public:
    // The panel goes at the top of the tree's column.
    explicit TGameFolder(TfntDodAri& window);

    // The start-up's load: args are the command line without the program name (a single argument
    // names an archive pattern of its own folder). Without a game folder nothing is read and the
    // panel says so. Returns the text naming the archives that could not be read (empty: none).
    QString start(const std::vector<std::string>& args);
    // "Open game folder…": asks for the folder and opens it.
    void btnOpenGameFolderClick();
    // Reads a whole game folder, as at a start without arguments, once an edited script was saved
    // or given up (false: the user kept it, nothing was read). What could not be read is told.
    bool openGameFolder(const QString& folder);

    // Replaceable for tests: the folder dialog of the start-up and of "Open game folder…".
    std::function<QString()> chooseGameFolder;

    QWidget* pnlNoGame = nullptr;
    QLabel* lblNoGame = nullptr;
    QPushButton* btnOpenGameFolder = nullptr;

private:
    QString load();
    bool holdsArchiveEntries() const;
    void updatePanel();

    TfntDodAri& w_;
    std::vector<std::string> args_; // the command line the catalogue was loaded with
};

} // namespace dodari
