/*
 * Gathers every catalogue entry whose name ends in ".TEA" in any letter case, picks the name an
 * added animation gets in a name-value table, and shows the gathered paths in a filterable dialog.
 * The dialog adds one list row per path in the same order as paths_, so a row number indexes
 * paths_ directly. Filtering only hides rows and never removes them, and the OK button is enabled
 * only while chosenPath() yields a non-empty path.
 */
#include "app/animation_picker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/catalogue.h"
#include "platform/cp1252.h"
#include "render3d/name_value_list.h"

namespace dodari {

namespace {

// Only the last four characters are upper-cased, ASCII letters only, so "a.tea", "A.Tea" and
// "A.TEA" all match; text shorter than four characters cannot hold the extension and is rejected.
bool isTea(const std::string& text) {
    if (text.size() < 4)
        return false;
    std::string ext = text.substr(text.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext == ".TEA";
}

// Depth first, children in their stored order, so the paths come out in tree order; once a node is
// an entry its children, if any, are not visited.
void collect(const TreeNode& node, std::vector<std::string>& out) {
    if (node.isEntry()) {
        if (isTea(node.text))
            out.push_back(Catalogue::GetNodePath(&node));
        return;
    }
    for (const auto& child : node.children)
        collect(*child, out);
}

} // namespace

std::vector<std::string> teaEntryPaths(const Catalogue& catalogue) {
    std::vector<std::string> paths;
    for (const auto& root : catalogue.roots())
        collect(*root, paths);
    return paths;
}

// Example: "ANIM\\WALK.TEA" gives "WALK"; if the table already maps "WALK" to another path the
// whole path is returned, and if it maps "WALK" to this same path, "WALK" is returned again.
std::string addedAnimationName(const TNameValueList& table, const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // dot > 0 keeps a name whose only dot is its first character, so ".TEA" stays ".TEA" instead
    // of becoming empty.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    // An empty name comes from a path ending in a backslash; the whole path is used then.
    if (name.empty())
        return path;
    const int index = table.IndexOfName(name);
    if (index >= 0 && table.ValueAt(index) != path)
        return path; // the script's own animation of that name stays
    return name;
}

TAnimationPicker::TAnimationPicker(const std::vector<std::string>& paths, QWidget* parent)
    : QDialog(parent), paths_(paths) {
    setObjectName(QStringLiteral("dlgAddAnimation"));
    setWindowTitle(QStringLiteral("Add animation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Animation to play on the shown object:")));
    filter = new QLineEdit;
    filter->setObjectName(QStringLiteral("edFilter"));
    filter->setPlaceholderText(QStringLiteral("Search"));
    filter->setClearButtonEnabled(true);
    layout->addWidget(filter);
    list = new QListWidget;
    list->setObjectName(QStringLiteral("lbAnimations"));
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    resize(480, 420);

    // Names are converted from Windows-1252 for display only; paths_ keeps the raw bytes that
    // chosenPath returns.
    for (const std::string& p : paths_)
        list->addItem(QString::fromStdString(utf8FromCp1252(p)));
    if (list->count() > 0)
        list->setCurrentRow(0);

    // Qt calls slots in connection order, so on a text change the filter hides rows and moves the
    // current row before updateOk below checks the button.
    connect(filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto updateOk = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosenPath().empty());
    };
    connect(list, &QListWidget::currentRowChanged, this, updateOk);
    connect(filter, &QLineEdit::textChanged, this, updateOk);
    // Run once here so the button starts disabled when there are no paths.
    updateOk();
}

// Case-insensitive substring match on the shown UTF-8 text, trimmed; an empty filter shows every
// row. A hidden or missing current row moves to the first shown row, or to -1 when nothing
// matches, which leaves no current row.
void TAnimationPicker::applyFilter() {
    const QString text = filter->text().trimmed();
    int firstShown = -1;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const bool shown = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && firstShown < 0)
            firstShown = i;
    }
    QListWidgetItem* current = list->currentItem();
    if (!current || current->isHidden())
        list->setCurrentRow(firstShown);
}

std::string TAnimationPicker::chosenPath() const {
    const int row = list->currentRow();
    // A hidden current row counts as no choice, so a row the filter has hidden is never returned.
    if (row < 0 || row >= static_cast<int>(paths_.size()) || list->item(row)->isHidden())
        return {};
    return paths_[static_cast<std::size_t>(row)];
}

} // namespace dodari
