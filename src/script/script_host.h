#pragma once
// What the script engine asks of the program around it. The main window implements IScriptHost
// for the script shown in the editor; a level implements IScriptLevel for its placed objects.
// Objects without a host (level objects, tests) simply skip these duties.
#include <string>

namespace dodari {

class TScriptObj;

class IScriptHost {
public:
    virtual ~IScriptHost() = default;
    // Lets pending user-interface messages run (a run "with pumping" calls it before every line).
    virtual void processPendingMessages() = 0;
    // The list's rows changed their look (current line, breakpoints).
    virtual void repaintList() = 0;
    // LOADANIM on the selected object: the name joins the 3D view's animation list.
    virtual void animationAdded(const std::string& name) = 0;
    // A problem worth telling the user once, for example a run that never ended.
    virtual void reportProblem(const std::string& message) = 0;
};

class IScriptLevel {
public:
    virtual ~IScriptLevel() = default;
    // The placed object whose instance name equals `instanceName` (any letter case), or none.
    virtual TScriptObj* findObjectByName(const std::string& instanceName) = 0;
};

} // namespace dodari
