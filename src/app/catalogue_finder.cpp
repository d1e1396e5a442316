/*
 * Matches the field's text against the catalogue through a CatalogueFilter that is indexed on
 * first use, and shows the result in a tree view over a CatalogueFilterModel. Typing restarts a
 * zero-interval single-shot timer, so text changes arriving together are matched once when the
 * event loop next runs. While the pattern is non-empty the finder is active and the results view
 * is visible; an empty pattern turns it off. A new catalogue takes two calls in order:
 * catalogueAboutToChange drops the index and disables the field, and invalidate enables it again
 * and rematches.
 */
#include "app/catalogue_finder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>

#include "app/catalogue_filter_model.h"
#include "archive/catalogue.h"
#include "archive/catalogue_filter.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

QString countText(std::size_t n) {
    if (n == 0)
        return CatalogueFinder::tr("no match");
    if (n == 1)
        return CatalogueFinder::tr("1 match");
    // Example: 2 gives "2 matches"; only 0 and 1 get their own wording.
    return CatalogueFinder::tr("%1 matches").arg(n);
}

} // namespace

CatalogueFinder::CatalogueFinder(const Catalogue& catalogue, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), filter_(std::make_unique<CatalogueFilter>()) {
    setObjectName(QStringLiteral("catalogueFinder"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("edFind"));
    field_->setPlaceholderText(tr("Find in the catalogue (Ctrl+L)  *.tea, gu?rd"));
    field_->setClearButtonEnabled(true);
    field_->setToolTip(tr("Entries whose path contains the text; * and ? are wildcards, *.ext filters by "
                          "extension. Escape shows the whole tree again."));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lblFindCount"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field_, 1);
    row->addWidget(count_);

    model_ = new CatalogueFilterModel(catalogue_, this);
    results_ = new QTreeView;
    results_->setObjectName(QStringLiteral("tvFind"));
    results_->setHeaderHidden(true);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setUniformRowHeights(true);
    results_->setModel(model_);
    // Hidden until the first non-empty pattern makes the finder active.
    results_->hide();

    // A zero interval fires once control returns to the event loop; restarting it on each
    // keystroke replaces the pending match instead of queueing another.
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &CatalogueFinder::applyFilter);
    connect(field_, &QLineEdit::textChanged, this, [this] { pending_.start(); });
    // The current row, not the selection, drives nodeChosen; showSelected blocks these signals so
    // that moving the row from outside chooses nothing.
    connect(results_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (TreeNode* node = CatalogueFilterModel::nodeOf(current))
                    emit nodeChosen(node);
            });
    // Both widgets are watched so that Escape and Down reach eventFilter before the widgets handle
    // them.
    field_->installEventFilter(this);
    results_->installEventFilter(this);
}

CatalogueFinder::~CatalogueFinder() {
    // The results view lives in the frame's layout once placed; until then it is this finder's.
    if (results_ && !results_->parent())
        delete results_.data();
}

void CatalogueFinder::catalogueAboutToChange() {
    // Stopping the timer and emptying the model drop every pointer into the old tree; the disabled
    // field makes any later applyFilter return at once.
    pending_.stop();
    // A fresh filter is unindexed, so the next match indexes the tree then present.
    filter_ = std::make_unique<CatalogueFilter>();
    model_->setMatches({});
    field_->setEnabled(false);
}

void CatalogueFinder::invalidate() {
    field_->setEnabled(true);
    filter_ = std::make_unique<CatalogueFilter>();
    // With an empty field and the finder inactive nothing is shown, so there is nothing to match
    // again.
    if (active_ || !field_->text().isEmpty()) {
        // The shown nodes may be gone: match again against the new tree.
        model_->setMatches({});
        pending_.start();
    }
}

void CatalogueFinder::focusField() {
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void CatalogueFinder::showSelected(const TreeNode* node) {
    // Nothing to do when inactive or when the node is already the current row.
    if (!active_ || CatalogueFilterModel::nodeOf(results_->currentIndex()) == node)
        return;
    const QModelIndex index = node ? model_->indexOf(node) : QModelIndex();
    // The blocker stops currentChanged, so setting the row does not emit nodeChosen back to the
    // frame.
    const QSignalBlocker quiet(results_->selectionModel());
    if (index.isValid())
        results_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        results_->selectionModel()->clear();
    // With the selection model's signals blocked the view hears nothing of the change, so its
    // viewport is repainted here.
    results_->viewport()->update();
}

void CatalogueFinder::clear() {
    pending_.stop();
    // Clearing emits textChanged and starts the timer; applyFilter stops it and runs at once, so
    // the full tree returns without waiting.
    field_->clear();
    applyFilter();
}

void CatalogueFinder::applyFilter() {
    pending_.stop();
    if (!field_->isEnabled())
        return; // the catalogue is being read again; invalidate() matches the text afterwards
    // The typed UTF-8 text is converted to Windows-1252, the encoding of the node names, before
    // matching.
    const std::string pattern = cp1252FromUtf8(field_->text().toStdString());
    if (pattern.empty()) {
        model_->setMatches({});
        count_->clear();
        setActive(false);
        return;
    }
    // The index is built on the first non-empty pattern after a load and reused for later
    // patterns.
    if (!filter_->indexed())
        filter_->index(catalogue_);
    CatalogueMatches matches = filter_->match(pattern);
    const std::size_t found = matches.entries.size();
    // The first 200 entries are copied before matches is moved into the model, as the moved-from
    // value is not to be read afterwards.
    const std::vector<const TreeNode*> first(matches.entries.begin(),
                                             matches.entries.begin() + std::min<std::size_t>(found, 200));
    model_->setMatches(std::move(matches));
    count_->setText(countText(found));
    setActive(true);
    // Example: 2500 matches open every folder; 5000 open only the folders above the first 200
    // entries.
    if (found <= static_cast<std::size_t>(kExpandAllLimit)) {
        results_->expandAll();
    } else {
        for (const TreeNode* entry : first)
            for (const TreeNode* folder = entry->parent; folder; folder = folder->parent)
                results_->expand(model_->indexOf(folder));
    }
}

void CatalogueFinder::setActive(bool active) {
    // activeChanged is emitted only on a real change, so the frame swaps views once per
    // transition.
    if (active_ == active)
        return;
    active_ = active;
    results_->setVisible(active);
    emit activeChanged(active);
}

bool CatalogueFinder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == field_ || watched == results_) && !field_->text().isEmpty()) {
        // Escape is consumed only while the field holds text; with an empty field it passes on.
        clear();
        return true;
    }
    // Down from the field goes to the first match, as in a search box: the first entry, not the
    // folder above it (choosing a folder would show nothing).
    if (event->type() == QEvent::KeyPress && watched == field_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        active_ && model_->rowCount() > 0) {
        // Chosen before the view takes the focus, which would make its first row current; a folder
        // made current that way (the view shown on its own and activated) is passed over too.
        const TreeNode* current = CatalogueFilterModel::nodeOf(results_->currentIndex());
        // A current entry is kept as it is and only the focus moves.
        if (!current || !current->isEntry()) {
            QModelIndex first = model_->index(0, 0);
            // Descends through first children, opening each folder, until an entry or a folder
            // with no shown children; e.g. folder A, then folder B, then entry x.tea makes x.tea
            // current after opening A and B.
            for (const TreeNode* node = CatalogueFilterModel::nodeOf(first); node && !node->isEntry() && model_->rowCount(first) > 0;
                 node = CatalogueFilterModel::nodeOf(first)) {
                results_->expand(first);
                first = model_->index(0, 0, first);
            }
            results_->setCurrentIndex(first);
        }
        results_->setFocus();
        return true;
    }
    // Every other event goes on to the base handler.
    return QWidget::eventFilter(watched, event);
}

} // namespace dodari
