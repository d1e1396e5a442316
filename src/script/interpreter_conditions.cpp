// The interpreter's IF and ELSE: where the parts of an IF end (a braced block, a lone statement
// line, an ELSE on the line after the then part), the jump over the part that does not run, and
// the condition test with its comparisons and group/type/class tests.
#include <algorithm>

#include "script/interpreter_words.h"
#include "script/script_numbers.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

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
