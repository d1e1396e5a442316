#pragma once
// How the Script sheet and the 3D sheet share the script object: the Script sheet holds it (its
// own, or a level object's lent while that object is chosen) and the 3D sheet shows its 3D object.
// Each sees only this much of the other; the frame puts them together.
#include <memory>

namespace dodari {

class TScriptObj;

// What the Script sheet asks of the page that shows its script's object.
class IScriptObjectView {
public:
    virtual ~IScriptObjectView() = default;
    // After the debugger ran lines: show what the script made of its object.
    virtual void afterScriptRun() = 0;
    // The object's animation table changed.
    virtual void fillAnimationBox() = 0;
    // One more frame: something shown has changed.
    virtual void request3DFrame() = 0;
    // The frame-rate display on or off.
    virtual void setFrameTimer(bool on) = 0;
};

// What the 3D sheet asks of the sheet that holds the script object.
class IScriptObjectHolder {
public:
    virtual ~IScriptObjectHolder() = default;
    virtual TScriptObj& scriptObj() const = 0;
    // A chosen level object's script object shows in the Script sheet until it is given back.
    virtual void borrowScript(TScriptObj& script) = 0;
    virtual void giveBackScript() = 0;
    virtual bool scriptBorrowed() const = 0;
    // A run given back while still on the stack has not returned yet; its script must live on.
    virtual bool givenBackRunPending() const = 0;
    virtual void keepUntilRunReturns(std::unique_ptr<TScriptObj> script) = 0;
};

} // namespace dodari
