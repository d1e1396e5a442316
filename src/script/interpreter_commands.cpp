// The interpreter's commands with more to them than a line of the command table: ACCEPT (on to the
// end of the event, or to where the class script's part and the object's own part meet), TWEAK
// (skin swaps and equipment parts), the arithmetic commands on variables and ATTACH.
#include <cmath>

#include "render3d/apply_tweak.h"
#include "script/interpreter_words.h"
#include "script/script_host.h"
#include "script/script_numbers.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

// Outside an event, ACCEPT stops with the counter at -4. Otherwise it scans the following lines,
// adding their braces to braceDepth. It lands on the first line that closes the event, with the
// depth set to 1 so that running that "}" ends the event. Or it lands on the first line across the
// inherited/own boundary: in INIT or INITEND an inherited line moves on to an own line, and in
// other events an own line moves on to an inherited one.
TScriptObj::Flow TScriptObj::commandAccept()
{
    if (!inEvent) {
        programCounter = -4;
        return Flow::Stop;
    }
    const bool own = !isInherited(programCounter);
    const bool initEvent = eventName == "INIT" || eventName == "INITEND";
    for (int i = programCounter + 1; i < lineCount(); ++i) {
        braceDepth += braceDelta(cutComment(lineText(i)));
        if (braceDepth <= 0) {
            braceDepth = 1; // the closing line, when it runs, ends the event
            programCounter = i;
            return land();
        }
        const bool inherited = isInherited(i);
        if ((initEvent && !own && !inherited) || (!initEvent && own && inherited)) {
            programCounter = i;
            return land();
        }
    }
    programCounter = -4;
    return Flow::Stop;
}

void TScriptObj::commandTweak(std::string& rest)
{
    const std::string form = takeWord(rest);
    if (form == "SKIN") {
        const std::string oldName = takeArgument(rest);
        std::string newName = takeArgument(rest);
        // Each ~operand~ pair in the new name is replaced by its resolved, unquoted value: if #N
        // resolves to "2", "SKIN~#N~" becomes "SKIN2". Text after an unpaired '~' is copied
        // unchanged.
        if (newName.find('~') != std::string::npos) {
            std::string built;
            std::size_t i = 0;
            while (i < newName.size()) {
                const std::size_t open = newName.find('~', i);
                const std::size_t close = open == std::string::npos ? open : newName.find('~', open + 1);
                if (close == std::string::npos) {
                    built.append(newName, i, std::string::npos);
                    break;
                }
                built.append(newName, i, open - i);
                built.append(unquoted(resolveOperand(newName.substr(open + 1, close - open - 1))));
                i = close + 1;
            }
            newName = built;
        }
        object.ReplaceSkin(oldName, newName);
        return;
    }

    const std::string path = takeArgument(rest);
    std::vector<std::string> parts;
    // ICON reads and drops a second argument and applies no part. A form not listed here is used
    // as the part name itself.
    if (form == "ICON")
        takeArgument(rest);
    else if (form == "ALL")
        parts = {"HEAD", "CHEST", "LEGGINGS"};
    else if (form == "UP_LO")
        parts = {"HEAD", "LEGGINGS"};
    else if (form == "UPPER")
        parts = {"HEAD", "CHEST"};
    else if (form == "LOWER")
        parts = {"CHEST", "LEGGINGS"};
    else if (form == "LEGS")
        parts = {"LEGGINGS"};
    else if (form == "TORSO")
        parts = {"CHEST"};
    else
        parts = {form};
    // Without a tree no part is applied, yet the object is still refreshed.
    if (tree)
        for (const std::string& part : parts)
            ApplyTweak(object, part, path, meshCache.get(), *tree);
    refreshObject();
}

void TScriptObj::commandArithmetic(const std::string& command, std::string& rest)
{
    const std::string name = takeArgument(rest);
    const std::optional<std::string> stored = storedVariable(name);
    const auto storedNumber = [&]() -> double {
        // A variable holding text counts as 0, as "++" treats it.
        return stored ? parseScriptNumber(unquoted(*stored)).value_or(0.0) : 0.0;
    };

    if (command == "++" || command == "--") {
        // "++" and "--" start from the stored number only when the name resolves to a number, else
        // from 0, so "++" on an unset or text variable gives 1.
        double v = parseScriptNumber(unquoted(resolveOperand(name))) ? storedNumber() : 0.0;
        v += command == "++" ? 1.0 : -1.0;
        setVariable(name, formatScriptNumber(v));
        return;
    }

    const std::optional<double> operand = parseScriptNumber(unquoted(resolveOperand(takeArgument(rest))));
    // A non-numeric operand leaves the variable untouched.
    if (!operand)
        return;
    double v;
    if (!stored) {
        // An unset variable takes the operand for INC, its negative for DEC, and 0 for MUL and
        // DIV.
        v = command == "INC" ? *operand : command == "DEC" ? -*operand : 0.0;
    } else {
        const double w = storedNumber();
        if (command == "INC")
            v = w + *operand;
        else if (command == "DEC")
            v = w - *operand;
        else if (command == "MUL")
            v = w * *operand;
        else
            v = *operand == 0.0 ? 0.0 : w / *operand;
    }
    v = std::nearbyint(v * 100.0) * 0.01; // to two decimals, ties to even
    // For example, 10 DIV 3 gives 3.333..., which is stored as 3.33.
    setVariable(name, formatScriptNumber(v));
}

void TScriptObj::commandAttach(std::string& rest)
{
    const std::string name = takeArgument(rest);
    const std::string point = takeArgument(rest);
    const std::string self = takeArgument(rest);
    const std::string ownPoint = takeArgument(rest);
    // ATTACH acts only when a level is set and the third argument is SELF. A named object whose
    // script has not run yet is run before the attach.
    if (!level || self != "SELF")
        return;
    TScriptObj* other = level->findObjectByName(name);
    if (!other)
        return;
    if (!other->hasRun)
        other->runLevelObject();
    object.Attach(this, ownPoint, other->object, other, point);
}

} // namespace dodari
