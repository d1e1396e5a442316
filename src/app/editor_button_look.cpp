/*
 * Makes a script tool panel's editor buttons look pressed by swapping between two named pictures.
 * lookOf maps each button to its ImageButton and to the picture names for the normal and pressed
 * states. showEditorButtonPressed shows the pressed picture at once, and releaseEditorButton
 * restores the normal one after a delay.
 */
#include "app/editor_button_look.h"

#include <QTimer>

#include "app/script_tool_panel.h"

namespace dodari {

namespace {

struct Look {
    ImageButton* button;
    const char* normal;
    const char* pressed;
};

Look lookOf(TScriptToolPanel& panel, EditorButton button)
{
    switch (button) {
    case EditorButton::Cut: return {panel.imgCut, "imgCut1", "imgCut2"};
    case EditorButton::Copy: return {panel.imgCopy, "imgCopy1", "imgCopy2"};
    case EditorButton::Paste: return {panel.imgPaste, "imgPaste1", "imgPaste2"};
    case EditorButton::Find: return {panel.imgFind, "imgFind1", "imgFind2"};
    case EditorButton::FindNext: return {panel.imgNext, "imgNext1", "imgNext2"};
    }
    // A value outside the enum yields no button and empty picture names.
    return {nullptr, "", ""};
}

} // namespace

void showEditorButtonPressed(TScriptToolPanel& panel, EditorButton button)
{
    const Look look = lookOf(panel, button);
    panel.showPicture(look.button, QString::fromLatin1(look.pressed));
}

void releaseEditorButton(TScriptToolPanel& panel, EditorButton button, int afterMs)
{
    const Look look = lookOf(panel, button);
    TScriptToolPanel* p = &panel;
    const QString normal = QString::fromLatin1(look.normal);
    // The button is the timer's context object, so the restore is dropped if the button is
    // destroyed first; the panel is captured by raw pointer.
    QTimer::singleShot(afterMs, look.button, [p, b = look.button, normal] { p->showPicture(b, normal); });
}

} // namespace dodari
