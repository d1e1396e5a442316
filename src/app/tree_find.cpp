#include "app/tree_find.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLayout>
#include <QShortcut>
#include <QTreeView>

#include "app/catalogue_finder.h"
#include "app/catalogue_tree_model.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/view3d_sheet.h"
#include "archive/catalogue.h"

namespace dodari {

TTreeFind::TTreeFind(TfntDodAri& window) : QObject(&window), w_(window) {
    finder = new CatalogueFinder(w_.catalogue(), w_.pnlDir);
    // At the top of the tree's column (above the panel that says no archive was read, too), and
    // the matches in the tree's own place.
    auto* box = static_cast<QBoxLayout*>(w_.pnlDir->layout());
    box->insertWidget(0, finder);
    box->insertWidget(box->indexOf(w_.tvDir) + 1, finder->resultsView(), 1);

    connect(finder, &CatalogueFinder::activeChanged, this, [this](bool active) {
        w_.tvDir->setVisible(!active);
        if (!active) {
            // Back to the full tree: the selection (the match chosen, or the one from before) in view.
            const QModelIndex current = w_.tvDir->currentIndex();
            if (current.isValid())
                w_.tvDir->scrollTo(current);
            w_.tvDir->setFocus();
        }
    });
    // The first match chosen is a jump, as a texture or a teleport is: Back returns to where the
    // find started. Going on through the matches adds no more steps.
    connect(finder, &CatalogueFinder::activeChanged, this, [this](bool active) {
        if (active)
            jumped_ = false;
    });
    connect(finder, &CatalogueFinder::nodeChosen, this, [this](TreeNode* node) {
        if (!jumped_ && w_.selectedNode()) {
            jumped_ = true;
            w_.followToNode(node);
            return;
        }
        jumped_ = true;
        RecordingOff off(w_.navigation->recordingFlag());
        w_.selectNode(node);
    });
    // The matches follow the selection that changes elsewhere (Back, a followed link).
    connect(w_.tvDir->selectionModel(), &QItemSelectionModel::currentChanged, finder,
            [this](const QModelIndex& current) { finder->showSelected(CatalogueTreeModel::nodeOf(current)); });
    // A load or reload changes the catalogue's shape: the next pattern is matched afresh.
    connect(&w_.treeModel(), &QAbstractItemModel::modelAboutToBeReset, finder,
            [this] { finder->catalogueAboutToChange(); });
    connect(&w_.treeModel(), &QAbstractItemModel::modelReset, finder, [this] { finder->invalidate(); });

    // The matches are walked with the arrow keys like the tree: they are not the camera's then.
    finder->resultsView()->installEventFilter(this);

    auto* anywhere = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &w_);
    anywhere->setContext(Qt::WindowShortcut);
    connect(anywhere, &QShortcut::activated, finder, [this] { finder->focusField(); });
    auto* fromTree = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), w_.tvDir);
    fromTree->setContext(Qt::WidgetShortcut);
    connect(fromTree, &QShortcut::activated, finder, [this] { finder->focusField(); });
}

bool TTreeFind::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == finder->resultsView())
        w_.sheet3D->leaveFocus3D();
    return QObject::eventFilter(watched, event);
}

} // namespace dodari
