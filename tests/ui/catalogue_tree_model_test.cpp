// The lazy tree model over the catalogue: structure straight from the catalogue's nodes, one reset
// per load, Windows-1252 texts, read-only items.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include "app/catalogue_tree_model.h"
#include "archive/catalogue.h"

namespace dodari {
namespace {

// Collects what the model tester reports, so that a broken model fails the test instead of only
// printing a warning.
class ModelTesterWarnings {
public:
    // Clears what an earlier test left behind, then installs a handler that keeps only non-debug
    // messages from the qt.modeltest categories.
    ModelTesterWarnings() {
        messages().clear();
        // The handler must be a captureless lambda because QtMessageHandler is a plain function
        // pointer. That is why the list lives in a static function.
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
            if (type != QtDebugMsg && ctx.category && QByteArray(ctx.category).startsWith("qt.modeltest"))
                messages() << msg;
        });
    }
    // Puts back the handler that was active before, so later tests log as usual.
    ~ModelTesterWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

// A catalogue built in code: two folders, entries with Windows-1252 names.
void fillSmallCatalogue(Catalogue& cat) {
    // ForceDirNode creates each missing folder along the path and returns the deepest one; the
    // same call with GRAPH\scripts reuses GRAPH.
    TreeNode* textures = cat.ForceDirNode("GRAPH\\obj3d\\textures");
    // Byte 0xE9 is a single Windows-1252 byte, which the model is expected to show as é.
    cat.AddEntryNode("caf\xE9.bmp", "/game/a.pak", textures, 0, 0, 10, 10);
    cat.AddEntryNode("door.bmp", "/game/a.pak", textures, 10, 0, 10, 10);
    TreeNode* scripts = cat.ForceDirNode("GRAPH\\scripts");
    cat.AddEntryNode("\xA3uck.asl", "/game/a.pak", scripts, 20, 0, 10, 10);
    // A null parent puts the entry at the top level, beside GRAPH.
    cat.AddEntryNode("root.txt", "/game/a.pak", nullptr, 30, 0, 10, 10);
}

// Every node of the catalogue is reachable through the model at the same place, and the model's
// parent of every index is the index of the node's parent.
void expectModelMirrorsTree(const CatalogueTreeModel& model, const Catalogue& cat) {
    // A std::function, so that the lambda can call itself recursively.
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&, const QModelIndex&)> check =
        [&](const std::vector<std::unique_ptr<TreeNode>>& nodes, const QModelIndex& parent) {
            ASSERT_EQ(model.rowCount(parent), static_cast<int>(nodes.size()));
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const QModelIndex idx = model.index(static_cast<int>(i), 0, parent);
                ASSERT_TRUE(idx.isValid());
                // The index must point at the catalogue's own node, not a copy.
                EXPECT_EQ(CatalogueTreeModel::nodeOf(idx), nodes[i].get());
                EXPECT_EQ(model.parent(idx), parent);
                // indexOf must return the same index from the node, which is the reverse of
                // nodeOf.
                EXPECT_EQ(model.indexOf(nodes[i].get()), idx);
                EXPECT_EQ(model.hasChildren(idx), !nodes[i]->children.empty());
                check(nodes[i]->children, idx);
            }
        };
    // Starts at the invisible root: the catalogue's roots are the model's top rows.
    check(cat.roots(), QModelIndex());
}

TEST(CatalogueTreeModel, MirrorsTheCatalogueWithoutCopying) {
    Catalogue cat;
    fillSmallCatalogue(cat);
    CatalogueTreeModel model(cat);
    // Created before the tester, because the tester already checks the model while it is being
    // constructed.
    ModelTesterWarnings warnings;
    // Warning mode sends failures through the message handler instead of aborting, so they can be
    // gathered and reported.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    expectModelMirrorsTree(model, cat);
    EXPECT_TRUE(ModelTesterWarnings::messages().isEmpty()) << ModelTesterWarnings::messages().join('\n').toStdString();
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(static_cast<int>(cat.roots().size()), 0).isValid());
    // Row -1, a row one past the end and column 1 must all give an invalid index.
    EXPECT_FALSE(model.index(-1, 0).isValid());
}

TEST(CatalogueTreeModel, TextsAreWindows1252AndItemsReadOnly) {
    Catalogue cat;
    fillSmallCatalogue(cat);
    CatalogueTreeModel model(cat);
    const QModelIndex textures = model.indexOf(cat.FindTreeNode("GRAPH\\obj3d\\textures"));
    ASSERT_TRUE(textures.isValid());
    EXPECT_EQ(model.data(textures).toString(), QStringLiteral("textures"));
    // The model decodes entry names as Windows-1252, so byte 0xE9 becomes é and byte 0xA3 becomes
    // £.
    EXPECT_EQ(model.data(model.index(0, 0, textures)).toString(), QString::fromUtf8("café.bmp"));
    const QModelIndex scripts = model.indexOf(cat.FindTreeNode("GRAPH\\scripts"));
    EXPECT_EQ(model.data(model.index(0, 0, scripts)).toString(), QString::fromUtf8("£uck.asl"));

    for (const QModelIndex& idx : {textures, model.index(0, 0, textures)}) {
        EXPECT_FALSE(model.flags(idx).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.flags(idx).testFlag(Qt::ItemIsSelectable));
    }
    // Only entries carry ItemNeverHasChildren; a folder such as textures could still gain
    // children.
    EXPECT_TRUE(model.flags(model.index(0, 0, textures)).testFlag(Qt::ItemNeverHasChildren));
    EXPECT_FALSE(model.flags(textures).testFlag(Qt::ItemNeverHasChildren));
    EXPECT_FALSE(model.data(textures, Qt::DecorationRole).value<QIcon>().isNull());
}

TEST(CatalogueTreeModel, OneResetPerLoadAndTheSortedOrderShows) {
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    // Loose user files only: directories must come before entries, names by upper-cased text.
    for (const char* rel : {"DATA/zeta.txt", "DATA/Alpha.txt", "DATA/beta/x.txt", "DATA/Gamma/y.txt",
                            "Other/a.txt"}) {
        const QString path = game.filePath(QString::fromLatin1(rel));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    Catalogue cat;
    CatalogueTreeModel model(cat);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // LoadCatalogue returns the failures it met; the path is passed in the file system's own
    // encoding.
    const auto failures = cat.LoadCatalogue(QFile::encodeName(game.path()).toStdString(), {}, nullptr);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    // The whole load is announced by a single reset pair, never by inserting rows one node at a
    // time.
    EXPECT_EQ(inserted.count(), 0) << "a load must not report node by node";
    expectModelMirrorsTree(model, cat);

    const QModelIndex data = model.indexOf(cat.FindTreeNode("DATA"));
    ASSERT_TRUE(data.isValid());
    QStringList shown;
    for (int r = 0; r < model.rowCount(data); ++r)
        shown << model.data(model.index(r, 0, data)).toString();
    EXPECT_EQ(shown, (QStringList{"beta", "Gamma", "Alpha.txt", "zeta.txt"}));

    // A second load resets once more and the model follows the new tree.
    const auto again = cat.LoadCatalogue(QFile::encodeName(game.path()).toStdString(), {}, nullptr);
    EXPECT_TRUE(again.empty());
    // A second load of the same tree resets again; the model must not keep indexes into the freed
    // nodes.
    EXPECT_EQ(reset.count(), 2);
    expectModelMirrorsTree(model, cat);
}

TEST(CatalogueTreeModel, LooseFileNamesShowAsOnDisk) {
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    // A non-ASCII name on disk must show unchanged, not decoded as Windows-1252 the way archive
    // entries are.
    const QString path = game.filePath(QString::fromUtf8("DATA/café £.txt"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    Catalogue cat;
    CatalogueTreeModel model(cat);
    cat.LoadCatalogue(QFile::encodeName(game.path()).toStdString(), {}, nullptr);
    const QModelIndex data = model.indexOf(cat.FindTreeNode("DATA"));
    ASSERT_TRUE(data.isValid());
    ASSERT_EQ(model.rowCount(data), 1);
    EXPECT_EQ(model.data(model.index(0, 0, data)).toString(), QString::fromUtf8("café £.txt"));
}

TEST(CatalogueTreeModel, ReleasesTheCatalogueHooks) {
    Catalogue cat;
    {
        CatalogueTreeModel model(cat);
        // Building the model sets the catalogue's reset hooks.
        EXPECT_TRUE(static_cast<bool>(cat.onBeginReset));
    }
    // Destroying the model clears both hooks.
    EXPECT_FALSE(static_cast<bool>(cat.onBeginReset));
    EXPECT_FALSE(static_cast<bool>(cat.onEndReset));
    // Loading after the model is gone must not reach it.
    EXPECT_NO_THROW(cat.LoadCatalogue(std::string(), {"/nonexistent/none*.pak"}, nullptr));
}

} // namespace
} // namespace dodari
