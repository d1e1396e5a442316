#pragma once
// What the script editor asks of the window, answered for the script list `Memo`: repainting its
// rows, the page size, the find dialog, the clipboard, the debugger keys and the signals the Script
// sheet follows (pressed tool buttons, the edited mark, the debugger buttons). It is kept apart from
// the list so that the list itself only scrolls, paints and turns key and mouse events into editor
// calls, and so that the hooks the sheet and the tests replace (find asker, clipboard, debugger key
// handler) live in one place with their fallbacks.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "script/script_editor.h"

namespace dodari {

class IScriptClipboard;
class TScriptListBox;

class MemoEditorHost final : public IScriptEditorHost {
public:
    // Runs F2 (Ctrl), F4, F5, F6, F8 and F9; returns what a run reports (false when it paused).
    using DebuggerKeyHandler = std::function<bool(DebuggerKey)>;
    // Replaces the find dialog: the text to find, or none for a cancel.
    using FindTextAsker = std::function<std::optional<std::string>(const std::string&)>;

    // The list whose rows are repainted and whose signals are emitted; it outlives the host.
    explicit MemoEditorHost(TScriptListBox& list);
    ~MemoEditorHost() override;
    MemoEditorHost(const MemoEditorHost&) = delete;
    MemoEditorHost& operator=(const MemoEditorHost&) = delete;

    // Without a handler every debugger key is taken as done and a run as not paused.
    void setDebuggerKeyHandler(DebuggerKeyHandler handler) { debuggerKeys_ = std::move(handler); }
    // Without an asker the find dialog is shown over the list.
    void setFindTextAsker(FindTextAsker asker) { findAsker_ = std::move(asker); }
    // nullptr: the system clipboard.
    void setClipboard(IScriptClipboard* clipboard) { clipboardOverride_ = clipboard; }

    // IScriptEditorHost.
    void refreshDebuggerButtons() override;
    void repaintList() override;
    void redrawRow(int row) override;
    int pageRows() const override;
    void processPendingMessages() override;
    IScriptClipboard& clipboard() override;
    std::optional<std::string> askFindText(const std::string& proposed) override;
    void buttonPressed(EditorButton button) override;
    void buttonReleased(EditorButton button) override;
    bool debuggerKey(DebuggerKey key) override;
    void editedStateChanged(bool edited) override;

private:
    TScriptListBox& list_;
    DebuggerKeyHandler debuggerKeys_;
    FindTextAsker findAsker_;
    IScriptClipboard* clipboardOverride_ = nullptr;
    // Made on first use: it needs the application's clipboard, which tests may never touch.
    std::unique_ptr<IScriptClipboard> systemClipboard_;
};

} // namespace dodari
