// The script interpreter: one model line per call, every command written on it. Only the commands
// that change how the object looks have effects; a fixed set of others is parsed and ignored and
// any other word is skipped. This file holds the run loop and the command table; IF/ELSE and the
// conditions are in interpreter_conditions.cpp, the longer commands in interpreter_commands.cpp.
//
// Jumps that land on a line the user cannot see (a hidden inherited line, an empty line) run it at
// once. That is done by looping in executeLine rather than by calling it again, so a long or
// endless stretch of hidden lines cannot exhaust the stack.
#include <algorithm>

#include "script/interpreter_words.h"
#include "script/script_error.h"
#include "script/script_host.h"
#include "script/script_list_view.h"
#include "script/script_numbers.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Erases only the first equal entry, so a name added twice needs two "-R" removals; an absent name
// is ignored.
void removeFirst(std::vector<std::string>& list, const std::string& item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// Converts the model line to its display row to select it; nothing happens without a list box.
void TScriptObj::selectModelLine(int line)
{
    if (listBox)
        listBox->setItemIndex(modelToDisplayRow(line));
}

// Runs the line at programCounter and keeps running while a line yields RunNow, because the line
// it moved to is hidden or not executable. Returns true only on Flow::Go. An out-of-range counter
// becomes -1 and returns false. With `pump`, host messages are processed before each line.
bool TScriptObj::executeLine(bool pump)
{
    for (;;) {
        if (pump && host)
            host->processPendingMessages();
        if (programCounter < 0 || programCounter >= lineCount()) {
            programCounter = -1;
            return false;
        }
        // Every pass spends one unit of the budget, including lines that are run at once.
        if (limitedRun_) {
            if (linesLeft_ == 0) {
                budgetSpent_ = true;
                return false; // the counter stays on the line that would have run next
            }
            --linesLeft_;
        }
        std::string text = lineText(programCounter);
        tabsToBlanks(text);
        // Tabs become blanks and the comment is cut between trims, then the text is upper-cased,
        // so every command test below compares upper-case words.
        text = upperAscii(trimView(cutComment(trimView(text))));
        Flow flow;
        try {
            flow = executeText(std::move(text));
        } catch (const std::exception&) {
            programCounter = -1;
            return false;
        }
        if (flow != Flow::RunNow)
            return flow == Flow::Go;
    }
}

// Skips lines without a record or executable text and stops past the last line. A hidden inherited
// line is run at once. Step mode is checked before breakpoints and the run-to target, so while
// stepping a breakpoint line yields Go, not Stop.
TScriptObj::Flow TScriptObj::advance()
{
    const int n = lineCount();
    do {
        ++programCounter;
        if (programCounter >= n)
            return Flow::Stop;
    } while (!record(programCounter) || !isExecutableText(lineText(programCounter)));

    const TASL_Ligne* rec = record(programCounter);
    if (rec->inherited && !inheritedShown())
        return Flow::RunNow;
    if (stepMode) {
        selectModelLine(programCounter);
        return Flow::Go;
    }
    if (rec->breakpoint || programCounter == runToTarget) {
        selectModelLine(programCounter);
        return Flow::Stop;
    }
    return Flow::Go;
}

// Judges the jump target itself rather than the next line, and a line without a record by its text
// alone. A non-executable target returns RunNow; executeLine then runs it, and its advance moves
// on.
TScriptObj::Flow TScriptObj::land()
{
    const TASL_Ligne* rec = record(programCounter);
    if ((rec && rec->inherited && !inheritedShown()) || !isExecutableText(lineText(programCounter)))
        return Flow::RunNow;
    if (stepMode) {
        selectModelLine(programCounter);
        return Flow::Go;
    }
    if (rec && (rec->breakpoint || programCounter == runToTarget)) {
        selectModelLine(programCounter);
        return Flow::Stop;
    }
    return Flow::Go;
}

int TScriptObj::jumpTarget(const std::string& label) const
{
    const int line = findLabel(label);
    // A missing label throws, which executeLine turns into a stop with the counter at -1.
    if (line < 0)
        throw ScriptError("no label \"" + label + "\" in " + scriptPath);
    return line;
}

double TScriptObj::numericArgument(const std::string& token) const
{
    // The token is resolved first, so a variable holding "12" yields 12; text that does not parse
    // throws.
    const std::string value = resolveOperand(token);
    const std::optional<double> v = parseScriptNumber(value);
    if (!v)
        throw ScriptError("\"" + value + "\" is not a number");
    return *v;
}

TScriptObj::Flow TScriptObj::executeText(std::string rest)
{
    for (;;) {
        std::string command = takeWord(rest);
        // Underscores are dropped, so USE_MESH and USEMESH are the same command.
        command.erase(std::remove(command.begin(), command.end(), '_'), command.end());

        if (command == "{") {
            ++braceDepth;
        } else if (command == "}") {
            --braceDepth;
            // braceDepth counts the open braces of the running event; coming back to 0 ends it,
            // clears the counter and repaints the list.
            if (braceDepth < 0)
                throw ScriptError("too many \"}\"");
            if (braceDepth == 0) {
                inEvent = false;
                programCounter = -1;
                if (host)
                    host->repaintList();
                return Flow::Stop;
            }
        } else if (command == "ON") {
            eventName = takeArgument(rest);
            inEvent = true;
            elseStack.clear();
        } else if (command == "TWEAK") {
            commandTweak(rest);
        } else if (command == "USEMESH") {
            std::string path = takeArgument(rest);
            // Each pair of backslashes in the path is reduced to a single one.
            for (std::size_t at; (at = path.find("\\\\")) != std::string::npos;)
                path.erase(at, 1);
            object.meshName = path;
            loadMesh();
        } else if (command == "LOADANIM") {
            const std::string name = takeArgument(rest);
            const std::string file = takeArgument(rest);
            object.SetAnimationFile(name, file);
            if (object.selected && host)
                host->animationAdded(name);
        } else if (command == "SETELEVATOR" || command == "SETPLATFORM" || command == "COLLISION" ||
                   command == "VIEWBLOCK" || command == "SETANGULAR" || command == "SETSHADOW" ||
                   command == "WEAPON" || command == "PHYSICAL") {
            // Each of these commands takes one word, which is read and discarded.
            takeWord(rest);
        } else if (command == "SETSCALE") {
            const double v = numericArgument(takeArgument(rest));
            if (!object.loaded)
                loadMesh();
            // Undo the scale applied so far (its inverse, about the same root), then apply the new one.
            if (object.animationScale != 1.0f && object.animationScale > 0.0f) {
                object.SetScale(1.0f / object.animationScale);
                if (object.scaled)
                    object.ApplyScaleAboutRoot();
            }
            // The argument is a percentage: 150 gives a factor of 1.5. An earlier scale of 1.5 is
            // first undone with 1/1.5.
            object.SetScale(static_cast<float>(v * 0.01));
            if (object.scaled)
                object.ApplyScaleAboutRoot();
            object.ResetPose();
            refreshObject();
        } else if (command == "ATTACH") {
            commandAttach(rest);
        } else if (command == "SETTRANSPARENCY") {
            const double v = numericArgument(takeArgument(rest));
            if (!object.loaded)
                loadMesh();
            object.transparency = static_cast<float>(v * 0.01);
        } else if (command.compare(0, 5, "TIMER") == 0) {
            rest.clear();
        } else if (command == "SETGROUP" || command == "SETOBJECTTYPE") {
            std::vector<std::string>& list = command == "SETGROUP" ? groups : types;
            const std::string a = takeArgument(rest);
            // "-R name" removes that name's first entry; any other argument is appended,
            // duplicates included.
            if (a == "-R")
                removeFirst(list, takeArgument(rest));
            else
                list.push_back(a);
        } else if (command == "NOP") {
        } else if (command == "++" || command == "--" || command == "INC" || command == "DEC" ||
                   command == "MUL" || command == "DIV") {
            commandArithmetic(command, rest);
        } else if (command == "OBJECTHIDE" || command == "SETEVENT") {
            takeWord(rest);
            takeWord(rest);
        } else if (command == "ACCEPT") {
            return commandAccept();
        } else if (command == "REFUSE") {
            // REFUSE leaves the counter at -2, apart from the -1 of an ended event or error and
            // the -4 of ACCEPT.
            programCounter = -2;
            return Flow::Stop;
        } else if (command == "SET") {
            std::string name = takeArgument(rest);
            // "SET -A name value" strips the digits from the value, so "AB12C" is stored as "ABC".
            // In either form, a value containing '~' is stored as "0".
            const bool stripDigits = name == "-A";
            if (stripDigits)
                name = takeArgument(rest);
            std::string value = takeArgument(rest);
            if (stripDigits)
                value.erase(std::remove_if(value.begin(), value.end(),
                                           [](char c) { return c >= '0' && c <= '9'; }),
                            value.end());
            if (value.find('~') != std::string::npos)
                value = "0";
            setVariable(name, value);
        } else if (command == "IF") {
            if (const std::optional<Flow> jumped = commandIf(rest))
                return *jumped;
            // The condition held: the statement part (if any) runs as the rest of the line.
        } else if (command == "ELSE") {
            // After a true then part, ELSE jumps past the else part. After a false condition
            // commandIf already jumped here, so the record is popped and the else part runs on
            // this line.
            if (!elseStack.empty() && elseStack.back().conditionTrue)
                return commandElse();
            if (!elseStack.empty())
                elseStack.pop_back();
        } else if (command == "RETURN") {
            if (returnStack.empty())
                throw ScriptError("RETURN without GOSUB");
            TGosub back = std::move(returnStack.back());
            returnStack.pop_back();
            // Resumes on the GOSUB line with the words that followed its label, which this loop
            // runs next. When none remain, advance goes on to the line after the GOSUB.
            programCounter = back.returnLine;
            rest = trimmed(back.rest);
        } else if (command == "GOSUB") {
            const std::string label = takeArgument(rest);
            const int target = jumpTarget(label);
            // The current line and its remaining words are saved for RETURN before the jump.
            returnStack.push_back(TGosub{programCounter, rest});
            programCounter = target;
            return land();
        } else if (command == "INVENTORY") {
            rest.clear();
        } else if (command == "GOTO") {
            const int target = jumpTarget(takeArgument(rest));
            // GOTO resets the pending ELSE records, inEvent and braceDepth, but keeps the GOSUB
            // return records.
            elseStack.clear();
            programCounter = target;
            inEvent = false;
            braceDepth = 0;
            return land();
        }
        // Any other word is skipped and the next one tried as a command.

        if (rest.empty())
            return advance();
    }
}

} // namespace dodari
