#pragma once
// "Add animation…" of the 3D page: any TEA animation of the catalogue can be tried on the shown
// object, not only those its script names. The dialog lists the catalogue's ".tea" entries and
// narrows the list to the paths holding the typed text.
#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace dodari {

class Catalogue;
class TNameValueList;

// The paths of every ".tea" entry (any letter case), in tree order.
std::vector<std::string> teaEntryPaths(const Catalogue& catalogue);

// The name under which an animation entry joins an object's animation table: its file name
// without extension, or the whole path when the table already uses that name for another file.
std::string addedAnimationName(const TNameValueList& table, const std::string& path);

class TAnimationPicker : public QDialog {
    Q_OBJECT
public:
    TAnimationPicker(const std::vector<std::string>& paths, QWidget* parent = nullptr);

    // The chosen path, empty when none is selected.
    std::string chosenPath() const;
    QLineEdit* filter = nullptr;
    QListWidget* list = nullptr;

private:
    void applyFilter();
    std::vector<std::string> paths_;
};

} // namespace dodari
