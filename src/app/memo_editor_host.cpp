#include "app/memo_editor_host.h"

#include <QCoreApplication>

#include "app/find_text_dialog.h"
#include "app/memo_widget.h"
#include "script/script_clipboard.h"

namespace dodari {

MemoEditorHost::MemoEditorHost(TScriptListBox& list) : list_(list) {}

MemoEditorHost::~MemoEditorHost() = default;

void MemoEditorHost::refreshDebuggerButtons() {
    emit list_.debuggerButtonsNeeded();
}

void MemoEditorHost::repaintList() {
    list_.viewport()->update();
}

void MemoEditorHost::redrawRow(int row) {
    list_.redrawRow(row);
}

int MemoEditorHost::pageRows() const {
    return list_.visibleRows();
}

void MemoEditorHost::processPendingMessages() {
    // Only so that a pressed button's picture shows: input waits until the command is done, since
    // a click or key handled here could replace the script the command is editing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

IScriptClipboard& MemoEditorHost::clipboard() {
    if (clipboardOverride_)
        return *clipboardOverride_;
    if (!systemClipboard_)
        systemClipboard_ = makeSystemClipboard();
    return *systemClipboard_;
}

std::optional<std::string> MemoEditorHost::askFindText(const std::string& proposed) {
    if (findAsker_)
        return findAsker_(proposed);
    return askFindTextDialog(&list_, proposed);
}

void MemoEditorHost::buttonPressed(EditorButton button) {
    emit list_.editorButtonPressed(button);
}

void MemoEditorHost::buttonReleased(EditorButton button) {
    emit list_.editorButtonReleased(button);
}

bool MemoEditorHost::debuggerKey(DebuggerKey key) {
    return debuggerKeys_ ? debuggerKeys_(key) : true;
}

void MemoEditorHost::editedStateChanged(bool edited) {
    emit list_.editedChanged(edited);
}

} // namespace dodari
