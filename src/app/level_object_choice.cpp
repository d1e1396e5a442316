// Choosing one of a shown level's objects: the object box's choice selects the object's model and
// lends its script object to the Script sheet, which shows and debugs it in place of its own until
// another catalogue entry is selected. The script object stays the level's throughout.
#include <QComboBox>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "app/memo_widget.h"
#include "app/script_debug_view.h"
#include "app/script_sheet.h"
#include "app/view3d_controls.h"
#include "app/view3d_sheet.h"
#include "level/level_view.h"
#include "level/orv_level.h"
#include "platform/cp1252.h"
#include "render3d/t3d_object.h"
#include "script/script_debugger.h"
#include "script/script_obj.h"

namespace dodari {

// ---- the Script sheet's side ----------------------------------------------------------------------

bool TScriptSheet::givenBackRunPending() const {
    return std::any_of(retiredDebuggers_.begin(), retiredDebuggers_.end(),
                       [](const std::unique_ptr<ScriptDebugger>& d) { return d->running(); });
}

void TScriptSheet::keepUntilRunReturns(std::unique_ptr<TScriptObj> script) {
    script->level = nullptr; // the level it was placed in is going
    script->listBox = nullptr;
    keptScripts_.push_back(std::move(script));
}

void TScriptSheet::replaceDebugger() {
    // A pumping run still on the stack uses its debugger and its script when it returns: those
    // wait.
    std::erase_if(retiredDebuggers_, [](const std::unique_ptr<ScriptDebugger>& d) { return !d->running(); });
    if (retiredDebuggers_.empty())
        keptScripts_.clear();
    if (debugger_ && debugger_->running())
        retiredDebuggers_.push_back(std::move(debugger_));
    debugger_.reset(); // lets go of the script's host
    debugger_ = std::make_unique<ScriptDebugger>(*script_, *debugView_);
}

void TScriptSheet::borrowScript(TScriptObj& script) {
    endScriptRun();
    Memo->setRowCount(0);
    giveBackScript(); // a previously chosen object's script goes home first; the own one waits
    lentListBox_ = script.listBox;
    lentHost_ = script.host;
    script_ = &script;
    Memo->setScript(script_); // the editor starts afresh on it: no undo from another script
    replaceDebugger();
    // Ready for the editor: coloured tokens, without touching what its run made of the object.
    script.retokeniseAll(true, false);
    script.rebuildDisplayMap(); // sets Memo's row count
    script.programCounter = -1;
    script.eventName.clear();
    showLoadedScript();
}

void TScriptSheet::giveBackScript() {
    if (!scriptBorrowed())
        return;
    endScriptRun();
    Memo->setRowCount(0);
    TScriptObj& lent = *script_;
    script_ = ownScript_.get();
    Memo->setScript(script_);
    replaceDebugger();
    lent.listBox = lentListBox_;
    if (lent.host == debugView_.get())
        lent.host = lentHost_;
    lentListBox_ = nullptr;
    lentHost_ = nullptr;
    // The own script object shows nothing until the next selection fills it.
    script_->clearScript();
    script_->rebuildDisplayMap();
    script_->scriptName.clear();
    script_->scriptPath.clear();
    script_->scriptNode = nullptr;
    showLoadedScript();
}

// ---- the 3D sheet's side --------------------------------------------------------------------------

void T3DSheet::cbObjLevelChange(bool byPick) {
    shownObject().SetSelected(false);
    if (!levelShown())
        return;
    // A listed object by its own name (Windows-1252, as the level spells it); a typed one from the text.
    const int item = cbObjLevel->currentIndex();
    const std::string name = item >= 0 && cbObjLevel->itemText(item) == cbObjLevel->currentText()
                                 ? cbObjLevel->itemData(item).toByteArray().toStdString()
                                 : cp1252FromUtf8(cbObjLevel->currentText().toStdString());
    TLevelObject* chosen = ChooseLevelObject(level(), name, byPick ? nullptr : &camera());
    request3DFrame();
    if (chosen == nullptr)
        return;
    IScriptObjectHolder& scripts = scripts_;
    if (!chosen->script) {
        // Nothing to lend: the sheet's own script object, empty, and no Script tab.
        scripts.giveBackScript();
        w_.setSheetVisible(SheetPage::Script, false);
    } else {
        scripts.borrowScript(*chosen->script);
        w_.setSheetVisible(SheetPage::Script, true);
        chosen->script->object.SetSelected(true);
        // The chosen object's animations fill the animation box, the one playing shown.
        fillAnimationBox();
    }
    w_.update3DPageKeys();
    pnlZap->show();
}

} // namespace dodari
