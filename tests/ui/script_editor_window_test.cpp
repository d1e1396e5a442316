// A modder's round on the real window: open a script, type, select with the mouse, find, undo,
// save it to a file, compress it into its archive and see the new text after selecting it again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/main_window.h"
#include "app/memo_widget.h"
#include "app/script_sheet.h"
#include "app/script_tool_panel.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/pak_entry_writer.h"
#include "archive/pak_table_writer.h"
#include "qt_test_environment.h"
#include "script/list_font.h"
#include "script/script_obj.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

const std::string kGuard = "GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\goblin_0001\\goblin_base.asl";
const std::string kHuman = "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.asl";
using Lines = std::vector<std::string>;

using test::crlf;

using EditorWindow = test::ErrorRecordingWindow;

TEST(ScriptEditorWindow, TypeSelectFindUndoSaveCompressAndSeeTheNewText)
{
    QTemporaryDir game;
    ASSERT_TRUE(game.isValid());
    const auto path = [&](const char* name) { return QFile::encodeName(game.filePath(name)).toStdString(); };
    writePakArchive(path("data.pak"),
                    {test::archiveEntry(kGuard, crlf({"ON INIT {", "  SETNAME [goblin_guard]", "  ACCEPT", "}"})),
                     test::archiveEntry(kHuman, crlf({"ON INIT {", "  ACCEPT", "}"}))});
    qputenv("DODARI_GAME_DIR", QFile::encodeName(game.path()));
    auto w = std::make_unique<EditorWindow>();
    ASSERT_FALSE(w->FormCreate({}).has_value());
    w->resize(TfntDodAri::kWidth, TfntDodAri::kHeight);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    Catalogue& cat = w->catalogue();
    TreeNode* guard = cat.FindTreeNode(kGuard);
    ASSERT_NE(guard, nullptr);
    w->selectNode(guard);
    TScriptListBox& memo = *w->scriptSheet->Memo;
    QWidget* vp = memo.viewport();
    const int cw = w->scriptObj().listFont().charWidth();
    const auto at = [&](int row, int column) {
        return QPoint(30 + column * cw + 1, row * ListFont::kRowHeight + ListFont::kRowHeight / 2);
    };
    const auto rows = [&] {
        Lines out;
        for (int r = 0; r < memo.rowCount(); ++r)
            out.push_back(w->scriptObj().lineText(w->scriptObj().displayRowToModel(r)));
        return out;
    };

    // Type at the end of "  ACCEPT", then a new line.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2, 8));
    QTest::keyClicks(&memo, " // ok");
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "  PLAY \"bell\"");
    EXPECT_EQ(rows(), (Lines{"ON INIT {", "  SETNAME [goblin_guard]", "  ACCEPT // ok", "  PLAY \"bell\"", "}"}));

    // Select "ACCEPT" with the mouse and type over it.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(at(2, 8)), vp->mapToGlobal(QPointF(at(2, 8))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(2, 8));
    ASSERT_TRUE(memo.editor().selection.shown);
    QTest::keyClicks(&memo, "REFUSE");
    EXPECT_EQ(rows()[2], "  REFUSE // ok");

    // Find "bell", then undo the typing over the selection.
    memo.setFindTextAsker([](const std::string&) { return std::optional<std::string>("bell"); });
    QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(memo.itemIndex(), 3);
    EXPECT_EQ(memo.editor().selection.caretColumn, 8);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    const Lines edited = {"ON INIT {", "  SETNAME [goblin_guard]", "  ACCEPT // ok", "  PLAY \"bell\"", "}"};
    EXPECT_EQ(rows(), edited);
    EXPECT_TRUE(memo.edited());

    // Save to a file.
    const QString target = game.filePath("guard.asl");
    w->scriptSheet->chooseScriptFile = [&](const QString&, const QString&) { return target; };
    QTest::mouseClick(w->scriptSheet->pnlScriptTools->imgSave, Qt::LeftButton);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<std::uint8_t> bytes = crlf(edited);
    EXPECT_EQ(saved.readAll(), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));

    // Compress into its archive, select another script and this one again: the new text.
    w->scriptSheet->choosePakFile = [&](const QString& folder, const QString& proposed) { return QDir(folder).filePath(proposed); };
    QTest::mouseClick(w->scriptSheet->pnlScriptTools->imgPak, Qt::LeftButton);
    EXPECT_TRUE(w->errors.isEmpty()) << w->errors.join('\n').toStdString();
    w->selectNode(cat.FindTreeNode(kHuman));
    w->selectNode(cat.FindTreeNode(kGuard));
    EXPECT_EQ(rows(), edited);
    EXPECT_EQ(ReadEntryData(cat, cat.FindTreeNode(kGuard)), crlf(edited));
    // The reloaded script starts a fresh undo history.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), edited);
}

} // namespace
} // namespace dodari
