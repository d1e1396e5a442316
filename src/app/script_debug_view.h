#pragma once
// The window as the script debugger sees it: toolbar pictures, the Script page, the history, the
// caret blink and message pumping. Kept apart from the window class so that the debugger's
// interface does not become part of the window's own.
#include "script/script_debugger.h"

namespace dodari {

class ISheetFrame;
class TScriptSheet;

class TScriptDebugView final : public IDebuggerView {
public:
    TScriptDebugView(ISheetFrame& frame, TScriptSheet& sheet) : w_(frame), sheet_(sheet) {}

    void processPendingMessages() override;
    void repaintList() override;
    void animationAdded(const std::string& name) override;
    void reportProblem(const std::string& message) override;
    void showToolbar(const DebuggerToolbar& toolbar) override;
    bool scriptPageActive() const override;
    void activateScriptPage() override;
    void clearNavigationHistory() override;
    void pause(int milliseconds) override;
    void closeHoverPreview() override;
    void setCaretBlinking(bool on) override;
    void fillAnimationList(const std::vector<std::string>& names) override;
    void setFrameTimer(bool on) override;
    void restoreCaption() override;

private:
    ISheetFrame& w_;
    TScriptSheet& sheet_;
};

} // namespace dodari
