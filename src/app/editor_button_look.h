#pragma once
// The pressed look of the editor's tool buttons (Cut, Copy, Paste, Find, Find next): the pressed
// picture while the command runs, the normal one again 200 ms after it ended.
#include "script/script_editor.h"

namespace dodari {

class TScriptToolPanel;

constexpr int kPressedLookMs = 200;

void showEditorButtonPressed(TScriptToolPanel& panel, EditorButton button);
// Schedules the normal picture; the panel's own lifetime bounds the timer.
void releaseEditorButton(TScriptToolPanel& panel, EditorButton button, int afterMs = kPressedLookMs);

} // namespace dodari
