// The script interpreter: one model line per call, every command written on it. Only the commands
// that change how the object looks have effects; a fixed set of others is parsed and ignored and
// any other word is skipped.
//
// Jumps that land on a line the user cannot see (a hidden inherited line, an empty line) run it at
// once. That is done by looping in executeLine rather than by calling it again, so a long or
// endless stretch of hidden lines cannot exhaust the stack.
#include <algorithm>
#include <cmath>

#include "render3d/apply_tweak.h"
#include "script/script_error.h"
#include "script/script_host.h"
#include "script/script_list_view.h"
#include "script/script_numbers.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Cuts the first word off `rest`: a quoted word runs to its closing quote (or the end), any other
// word to the next blank. What follows, trimmed, stays in `rest`.
std::string takeWord(std::string& rest)
{
    std::size_t end;
    if (!rest.empty() && rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        end = close == std::string::npos ? rest.size() : close + 1;
    } else {
        end = rest.find(' ');
        if (end == std::string::npos)
            end = rest.size();
    }
    std::string word = rest.substr(0, end);
    rest = trimmed(std::string_view(rest).substr(end));
    return word;
}

std::string takeArgument(std::string& rest)
{
    return std::string(unquoted(takeWord(rest)));
}

std::string firstWord(std::string text)
{
    return takeWord(text);
}

// A line as the block analysis reads it: upper-cased, comment cut, trimmed.
std::string cleanLine(const TScriptObj& s, int line)
{
    return upperAscii(trimView(cutComment(s.lineText(line))));
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

void removeFirst(std::vector<std::string>& list, const std::string& item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// Where an IF's parts end. Lines are model lines; the end line is where execution continues when
// the part that does not run is skipped.
struct IfBlock {
    int elseLine = -1;
    int endLine = -1;
    bool closingBrace = false; // the then part's "}" line is the end line and will run
    bool elseBraced = false;
};

class BlockAnalysis {
public:
    BlockAnalysis(const TScriptObj& s) : s_(s), n_(s.lineCount()) {}

    IfBlock analyse(int ifLine, const std::string& statement)
    {
        IfBlock b;
        b.endLine = ifLine + 1;
        bool thenBraced = false;
        int reached;
        if (statement.empty()) {
            const int first = nextNonEmpty(ifLine + 1);
            if (first >= n_)
                return b;
            const int delta = braceDelta(cleanLine(s_, first));
            if (delta == 0) {
                // "IF (...)" with its statement alone on the next line: a false condition skips
                // that line, a true one runs it.
                b.endLine = first + 1;
                reached = nextNonEmpty(first + 1);
            } else if (delta < 0) {
                reached = first; // an empty then part before an enclosing block's "}"
            } else {
                reached = closingLine(first, 0);
                if (reached >= n_)
                    return b;
                thenBraced = true;
            }
        } else if (statement[0] == '{') {
            reached = closingLine(ifLine + 1, 1);
            if (reached >= n_)
                return b;
            thenBraced = true;
        } else {
            reached = nextNonEmpty(ifLine + 1);
        }

        if (reached < n_ && thenBraced && firstWord(cleanLine(s_, reached)) == "}") {
            b.closingBrace = true;
            b.endLine = reached;
            reached = nextNonEmpty(reached + 1);
        }
        if (reached >= n_)
            return b;
        std::string elseText = cleanLine(s_, reached);
        if (takeWord(elseText) != "ELSE")
            return b;
        b.elseLine = reached;
        if (elseText.empty()) {
            const int first = nextNonEmpty(reached + 1);
            if (first >= n_)
                return b;
            if (braceDelta(cleanLine(s_, first)) <= 0) {
                b.endLine = first + 1; // a lone statement line after a bare ELSE
                return b;
            }
            const int close = closingLine(first, 0);
            if (close >= n_)
                return b;
            b.elseBraced = true;
            b.endLine = close;
        } else if (elseText[0] == '{') {
            const int close = closingLine(reached + 1, 1);
            if (close >= n_)
                return b;
            b.elseBraced = true;
            b.endLine = close;
        } else {
            b.endLine = nextNonEmpty(reached + 1);
        }
        return b;
    }

private:
    int nextNonEmpty(int from) const
    {
        for (int i = std::max(from, 0); i < n_; ++i)
            if (!cleanLine(s_, i).empty())
                return i;
        return n_;
    }
    // From `from` on, adding each line's braces to `count`: the line where it comes back to 0.
    int closingLine(int from, int count) const
    {
        for (int i = from; i < n_; ++i) {
            count += braceDelta(cleanLine(s_, i));
            if (count <= 0)
                return i;
        }
        return n_;
    }

    const TScriptObj& s_;
    const int n_;
};

} // namespace

void TScriptObj::selectModelLine(int line)
{
    if (listBox)
        listBox->setItemIndex(modelToDisplayRow(line));
}

bool TScriptObj::executeLine(bool pump)
{
    for (;;) {
        if (pump && host)
            host->processPendingMessages();
        if (programCounter < 0 || programCounter >= lineCount()) {
            programCounter = -1;
            return false;
        }
        if (limitedRun_) {
            if (linesLeft_ == 0) {
                budgetSpent_ = true;
                return false; // the counter stays on the line that would have run next
            }
            --linesLeft_;
        }
        std::string text = lineText(programCounter);
        tabsToBlanks(text);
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
    if (line < 0)
        throw ScriptError("no label \"" + label + "\" in " + scriptPath);
    return line;
}

double TScriptObj::numericArgument(const std::string& token) const
{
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
        command.erase(std::remove(command.begin(), command.end(), '_'), command.end());

        if (command == "{") {
            ++braceDepth;
        } else if (command == "}") {
            --braceDepth;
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
            programCounter = -2;
            return Flow::Stop;
        } else if (command == "SET") {
            std::string name = takeArgument(rest);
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
            if (!elseStack.empty() && elseStack.back().conditionTrue)
                return commandElse();
            if (!elseStack.empty())
                elseStack.pop_back();
        } else if (command == "RETURN") {
            if (returnStack.empty())
                throw ScriptError("RETURN without GOSUB");
            TGosub back = std::move(returnStack.back());
            returnStack.pop_back();
            programCounter = back.returnLine;
            rest = trimmed(back.rest);
        } else if (command == "GOSUB") {
            const std::string label = takeArgument(rest);
            const int target = jumpTarget(label);
            returnStack.push_back(TGosub{programCounter, rest});
            programCounter = target;
            return land();
        } else if (command == "INVENTORY") {
            rest.clear();
        } else if (command == "GOTO") {
            const int target = jumpTarget(takeArgument(rest));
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

std::optional<TScriptObj::Flow> TScriptObj::commandIf(std::string& rest)
{
    std::string condition;
    const std::size_t close = rest.find(')');
    if (close != std::string::npos) {
        condition = rest.substr(0, close + 1);
        rest = trimmed(std::string_view(rest).substr(close + 1));
    } else {
        rest = trimmed(rest);
    }
    condition.erase(std::remove_if(condition.begin(), condition.end(),
                                   [](char c) { return c == '(' || c == ')'; }),
                    condition.end());
    condition = trimmed(condition);
    const std::string left = takeWord(condition);
    const std::string op = takeWord(condition);
    const std::string right = takeWord(condition);

    const IfBlock block = BlockAnalysis(*this).analyse(programCounter, rest);
    const bool holds = close != std::string::npos && evaluate(left, op, right);
    if (holds) {
        if (block.elseLine >= 0)
            elseStack.push_back(TElse{programCounter, block.elseLine, block.endLine, true, block.elseBraced});
        return std::nullopt;
    }
    rest.clear();
    if (block.elseLine >= 0) {
        elseStack.push_back(TElse{programCounter, block.elseLine, block.endLine, false, block.elseBraced});
        programCounter = block.elseLine;
    } else {
        programCounter = block.endLine;
        if (block.closingBrace)
            ++braceDepth; // the skipped block's "{" never ran, its "}" line will
    }
    return land();
}

TScriptObj::Flow TScriptObj::commandElse()
{
    const TElse e = elseStack.back();
    elseStack.pop_back();
    programCounter = e.endLine;
    if (e.elseBraced)
        ++braceDepth;
    return land();
}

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
        double v = parseScriptNumber(unquoted(resolveOperand(name))) ? storedNumber() : 0.0;
        v += command == "++" ? 1.0 : -1.0;
        setVariable(name, formatScriptNumber(v));
        return;
    }

    const std::optional<double> operand = parseScriptNumber(unquoted(resolveOperand(takeArgument(rest))));
    if (!operand)
        return;
    double v;
    if (!stored) {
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
    setVariable(name, formatScriptNumber(v));
}

void TScriptObj::commandAttach(std::string& rest)
{
    const std::string name = takeArgument(rest);
    const std::string point = takeArgument(rest);
    const std::string self = takeArgument(rest);
    const std::string ownPoint = takeArgument(rest);
    if (!level || self != "SELF")
        return;
    TScriptObj* other = level->findObjectByName(name);
    if (!other)
        return;
    if (!other->hasRun)
        other->runLevelObject();
    object.Attach(this, ownPoint, other->object, other, point);
}

bool TScriptObj::evaluate(const std::string& left, const std::string& op, const std::string& right) const
{
    const std::string l = resolveOperand(left);
    const std::string r = resolveOperand(right);
    const std::string_view lt = unquoted(l);
    const std::string_view rt = unquoted(r);

    if (op == "==" || op == "!=" || op == "<>" || op == ">=" || op == ">" || op == "<=" || op == "<") {
        int order;
        const std::optional<double> a = parseScriptNumber(lt);
        const std::optional<double> b = parseScriptNumber(rt);
        if (a && b)
            order = *a < *b ? -1 : *a > *b ? 1 : 0;
        else
            order = lt.compare(rt) < 0 ? -1 : lt.compare(rt) > 0 ? 1 : 0;
        if (op == "==")
            return order == 0;
        if (op == "!=" || op == "<>")
            return order != 0;
        if (op == ">=")
            return order >= 0;
        if (op == ">")
            return order > 0;
        if (op == "<=")
            return order <= 0;
        return order < 0;
    }
    if (op == "ISCLASS")
        return lt.find(rt) != std::string_view::npos;
    if (op == "ISIN")
        return rt.find(lt) != std::string_view::npos;
    if (op == "ISGROUP")
        return lt == "SELF" && contains(groups, std::string(rt));
    if (op == "!ISGROUP")
        return lt == "SELF" && !contains(groups, std::string(rt));
    if (op == "ISTYPE")
        return lt == "SELF" && contains(types, std::string(rt));
    return false;
}

} // namespace dodari
