// The script list's editor host on its own: the debugger keys reach the sheet's handler (or count as
// done without one), the clipboard is the one set or else the system's, the find text comes from the
// asker or else from the find dialog over the list, and the editor's notices come out as the list's
// signals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/memo_editor_host.h"
#include "app/memo_widget.h"
#include "qt_test_environment.h"
#include "script/script_obj.h"
#include "script_test_support.h"

namespace dodari {
namespace {

// Tests MemoEditorHost on its own over a TScriptListBox. Debugger keys go to the handler set on
// the host and count as done without one. The clipboard falls back to the system one and converts
// Windows-1252 text. Find text comes from an asker or from a modal dialog parented to the list,
// and the host's editor notices come out as the list's signals. Page rows follow the list's
// visible rows, and function keys pressed on the list reach its handler. The array holds the six
// keys the tests send, in the order the handler must see them.
constexpr DebuggerKey kAllDebuggerKeys[] = {DebuggerKey::Reset,         DebuggerKey::RunToCursor,
                                            DebuggerKey::ToggleBreakpoint, DebuggerKey::SetCursorHere,
                                            DebuggerKey::Step,          DebuggerKey::Run};

// Acts on the find dialog once it is open (it is modal, so the test's own code is blocked in it).
void whenFindDialogOpens(std::function<void(QInputDialog&)> act)
{
    // The timer has no parent and polls every 10 ms, ignoring modal widgets not named dlgFindText.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("dlgFindText"))
            return;
        // Stopped and deleted before the action runs, so the action runs once.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

TEST(MemoEditorHost, DebuggerKeysGoToTheHandlerElseCountAsDone)
{
    TScriptListBox list;
    MemoEditorHost host(list);
    // With no handler, every key counts as done.
    for (const DebuggerKey key : kAllDebuggerKeys)
        EXPECT_TRUE(host.debuggerKey(key)) << static_cast<int>(key);

    std::vector<DebuggerKey> seen;
    host.setDebuggerKeyHandler([&](DebuggerKey key) {
        seen.push_back(key);
        // The host returns the handler's answer; false stands for a run that paused.
        return key != DebuggerKey::Run && key != DebuggerKey::RunToCursor; // runs that paused
    });
    for (const DebuggerKey key : kAllDebuggerKeys) {
        const bool paused = key == DebuggerKey::Run || key == DebuggerKey::RunToCursor;
        EXPECT_EQ(host.debuggerKey(key), !paused) << static_cast<int>(key);
    }
    // The handler saw each key once, in the order sent.
    EXPECT_EQ(seen, std::vector<DebuggerKey>(std::begin(kAllDebuggerKeys), std::end(kAllDebuggerKeys)));

    // Clearing the handler brings back the default true and stops calls to it, so seen stays at
    // six.
    host.setDebuggerKeyHandler(nullptr);
    EXPECT_TRUE(host.debuggerKey(DebuggerKey::Run));
    EXPECT_EQ(seen.size(), std::size(kAllDebuggerKeys));
}

TEST(MemoEditorHost, ClipboardIsTheOneSetElseTheSystemOneInWindows1252)
{
    TScriptListBox list;
    MemoEditorHost host(list);
    QClipboard* system = QGuiApplication::clipboard();
    // The system clipboard is set first so the fake's writes can be shown not to reach it.
    system->setText(QStringLiteral("before"));

    test::FakeClipboard fake;
    host.setClipboard(&fake);
    EXPECT_EQ(&host.clipboard(), &fake);
    host.clipboard().setText("cut");
    EXPECT_EQ(fake.content, "cut");
    EXPECT_EQ(system->text(), QStringLiteral("before"));

    host.setClipboard(nullptr);
    IScriptClipboard& fallback = host.clipboard();
    EXPECT_NE(&fallback, &fake);
    EXPECT_EQ(&host.clipboard(), &fallback); // made once, kept
    // The fallback turns Windows-1252 bytes into Unicode for the system clipboard, and text read
    // back comes out in Windows-1252 again.
    fallback.setText("caf\xE9 \x80");
    EXPECT_EQ(system->text(), QString::fromUtf8("caf\u00E9 \u20AC"));
    system->setText(QString::fromUtf8("na\u00EFve"));
    EXPECT_EQ(host.clipboard().text(), "na\xEFve");
    // Switching to the fallback left the fake's content alone.
    EXPECT_EQ(fake.content, "cut");
}

TEST(MemoEditorHost, FindTextComesFromTheAskerElseFromTheDialogOverTheList)
{
    TScriptListBox list;
    list.resize(300, 200);
    // The list is shown because the find dialog opens over it.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    MemoEditorHost host(list);

    std::string proposed;
    std::optional<std::string> answer = "torch";
    host.setFindTextAsker([&](const std::string& p) {
        proposed = p;
        return answer;
    });
    // The asker gets the proposed text, and its answer is returned as it is.
    EXPECT_EQ(host.askFindText("goblin"), std::optional<std::string>("torch"));
    EXPECT_EQ(proposed, "goblin");
    answer.reset();
    EXPECT_EQ(host.askFindText("goblin"), std::nullopt); // a cancel stays a cancel

    // Without an asker a modal dialog opens; the callback is armed before askFindText because the
    // call blocks until the dialog closes.
    host.setFindTextAsker(nullptr);
    QString shown;
    QWidget* parent = nullptr;
    whenFindDialogOpens([&](QInputDialog& dialog) {
        shown = dialog.textValue();
        parent = dialog.parentWidget();
        dialog.setTextValue(QString::fromUtf8("\u00E9p\u00E9e"));
        dialog.accept();
    });
    // The proposed text is shown converted to Unicode, and the typed answer comes back in
    // Windows-1252.
    EXPECT_EQ(host.askFindText("caf\xE9"), std::optional<std::string>("\xE9p\xE9" "e"));
    EXPECT_EQ(shown, QString::fromUtf8("caf\u00E9"));
    EXPECT_EQ(parent, &list);

    // A rejected dialog gives nullopt.
    whenFindDialogOpens([](QInputDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(host.askFindText("x"), std::nullopt);
}

TEST(MemoEditorHost, EditorNoticesComeOutAsTheListsSignals)
{
    TScriptListBox list;
    MemoEditorHost host(list);
    int refreshes = 0;
    std::vector<std::pair<char, EditorButton>> buttons;
    std::vector<bool> edited;
    QObject::connect(&list, &TScriptListBox::debuggerButtonsNeeded, [&] { ++refreshes; });
    QObject::connect(&list, &TScriptListBox::editorButtonPressed,
                     [&](EditorButton b) { buttons.emplace_back('+', b); });
    QObject::connect(&list, &TScriptListBox::editorButtonReleased,
                     [&](EditorButton b) { buttons.emplace_back('-', b); });
    QObject::connect(&list, &TScriptListBox::editedChanged, [&](bool e) { edited.push_back(e); });

    // Each host call must emit exactly one matching list signal, in call order.
    host.refreshDebuggerButtons();
    host.buttonPressed(EditorButton::Find);
    host.buttonReleased(EditorButton::Find);
    host.buttonPressed(EditorButton::Paste);
    host.editedStateChanged(true);
    host.editedStateChanged(false);
    EXPECT_EQ(refreshes, 1);
    const std::vector<std::pair<char, EditorButton>> expected = {
        {'+', EditorButton::Find}, {'-', EditorButton::Find}, {'+', EditorButton::Paste}};
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(edited, (std::vector<bool>{true, false}));
}

TEST(MemoEditorHost, PageRowsAreTheRowsTheListShows)
{
    TScriptListBox list;
    MemoEditorHost host(list);
    // The height fits ten rows plus 4 pixels; at least nine are expected.
    list.resize(300, 10 * ListFont::kRowHeight + 4);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int tall = host.pageRows();
    EXPECT_EQ(tall, list.visibleRows());
    EXPECT_GE(tall, 9);
    list.resize(300, 3 * ListFont::kRowHeight + 4);
    // The short wait lets the resize take effect before the rows are read again.
    QTest::qWait(20);
    EXPECT_EQ(host.pageRows(), list.visibleRows());
    EXPECT_LT(host.pageRows(), tall);
}

// The list's own hooks are its host's: a function key on the list reaches the handler set on it.
TEST(MemoEditorHost, TheListsFunctionKeysReachItsHandler)
{
    test::MapSource source;
    const std::string path = "GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL";
    source.add(path, test::joinCrLf({"ACCEPT", "END"}));
    TScriptObj script;
    TScriptListBox list;
    list.setScript(&script);
    script.loadScript(path, source, nullptr, true, true);
    list.scriptLoaded();
    list.setItemIndex(0);
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setFocus();

    std::vector<DebuggerKey> seen;
    // The handler is set on the list itself, with no host built by the test.
    list.setDebuggerKeyHandler([&](DebuggerKey key) {
        seen.push_back(key);
        return true;
    });
    const struct {
        Qt::Key key;
        DebuggerKey expected;
    } cases[] = {
        {Qt::Key_F4, DebuggerKey::RunToCursor}, {Qt::Key_F5, DebuggerKey::ToggleBreakpoint},
        {Qt::Key_F6, DebuggerKey::SetCursorHere}, {Qt::Key_F8, DebuggerKey::Step},
        {Qt::Key_F9, DebuggerKey::Run},
    };
    // Each key must reach the handler exactly once, as its mapped debugger key.
    for (const auto& c : cases) {
        seen.clear();
        QTest::keyClick(&list, c.key);
        ASSERT_EQ(seen.size(), 1u) << static_cast<int>(c.key);
        EXPECT_EQ(seen[0], c.expected) << static_cast<int>(c.key);
    }
}

} // namespace
} // namespace dodari
