#include "script/script_fusion.h"

#include <optional>
#include <unordered_map>

#include "script/script_text.h"

namespace dodari {

namespace {

// Text by which an own event header meets its class header: trimmed, upper-cased, one trailing
// "{" removed, trimmed again.
std::string eventKey(std::string_view line)
{
    std::string key = upperAscii(trimView(line));
    if (!key.empty() && key.back() == '{')
        key.pop_back();
    return trimmed(key);
}

// The class lines not yet used, with a look-up of their event headers.
class ClassLines {
public:
    explicit ClassLines(std::vector<ScriptLine> lines) : lines_(std::move(lines)), used_(lines_.size())
    {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (isEventHeader(lines_[i].text))
                headers_[eventKey(lines_[i].text)].push_back(i);
    }

    // First unused class line that is the header of the event `key`.
    std::optional<std::size_t> findEvent(const std::string& key) const
    {
        const auto it = headers_.find(key);
        if (it == headers_.end())
            return std::nullopt;
        for (const std::size_t i : it->second)
            if (!used_[i])
                return i;
        return std::nullopt;
    }

    // Takes the whole class event starting at `header` out of the list and returns its body; the
    // header, its opening-brace line and the closing-brace line are dropped.
    std::vector<ScriptLine> takeEventBody(std::size_t header)
    {
        std::vector<ScriptLine> body;
        used_[header] = true;
        std::size_t i = nextUnused(header + 1);
        int depth = 0;
        if (hasOpenBrace(lines_[header].text)) {
            depth = 1;
        } else if (i < lines_.size() && trimView(cutComment(lines_[i].text)) == "{") {
            used_[i] = true;
            depth = 1;
            i = nextUnused(i + 1);
        }
        if (depth == 0)
            return body; // an event without braces has no body to move
        while (i < lines_.size()) {
            used_[i] = true;
            depth += braceDelta(lines_[i].text);
            if (depth == 0)
                break; // the closing brace
            body.push_back(std::move(lines_[i]));
            i = nextUnused(i + 1);
        }
        return body;
    }

    void appendUnusedTo(std::vector<ScriptLine>& out)
    {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!used_[i])
                out.push_back(std::move(lines_[i]));
    }

private:
    std::size_t nextUnused(std::size_t i) const
    {
        while (i < lines_.size() && used_[i])
            ++i;
        return i;
    }

    std::vector<ScriptLine> lines_;
    std::vector<bool> used_;
    std::unordered_map<std::string, std::vector<std::size_t>> headers_;
};

void appendAll(std::vector<ScriptLine>& out, std::vector<ScriptLine>& from)
{
    for (ScriptLine& l : from)
        out.push_back(std::move(l));
    from.clear();
}

} // namespace

bool isEventHeader(std::string_view line)
{
    const std::string_view t = trimView(line);
    if (t.size() < 3)
        return false;
    return (t[0] == 'O' || t[0] == 'o') && (t[1] == 'N' || t[1] == 'n') && t[2] == ' ';
}

std::vector<ScriptLine> fuseScriptLines(std::vector<ScriptLine> classLines,
                                        const std::vector<std::string>& ownLines)
{
    std::vector<ScriptLine> out;
    if (classLines.empty()) {
        out.reserve(ownLines.size());
        for (const std::string& l : ownLines)
            out.push_back(ScriptLine{l, nullptr});
        return out;
    }
    out.reserve(classLines.size() + ownLines.size());
    ClassLines cls(std::move(classLines));

    bool inside = false;        // inside an own event fused with a class event
    int depth = 0;              // brace balance of the own event
    std::vector<ScriptLine> pendingBody; // class body of an ordinary event, added at its end

    auto own = [](const std::string& text) { return ScriptLine{text, nullptr}; };

    for (std::size_t i = 0; i < ownLines.size(); ++i) {
        const std::string& line = ownLines[i];
        if (isEventHeader(line)) {
            // An own event left open: its class body still belongs to it.
            appendAll(out, pendingBody);
            inside = false;

            out.push_back(own(line));
            const auto classHeader = cls.findEvent(eventKey(line));
            if (!classHeader)
                continue; // an event of the instance alone: its lines go in one by one

            const bool isInit = upperAscii(trimView(line)).starts_with("ON INIT");
            bool braced = hasOpenBrace(line);
            if (isInit && !braced && i + 1 < ownLines.size() && hasOpenBrace(ownLines[i + 1])) {
                out.push_back(own(ownLines[++i]));
                braced = true;
            }
            std::vector<ScriptLine> body = cls.takeEventBody(*classHeader);
            if (isInit)
                appendAll(out, body);
            else
                pendingBody = std::move(body);
            inside = true;
            depth = braced ? 1 : 0;
            continue;
        }
        if (inside) {
            depth += braceDelta(line);
            if (depth != 0) {
                out.push_back(own(line));
                continue;
            }
            inside = false;
            appendAll(out, pendingBody);
            out.push_back(own(line));
            continue;
        }
        out.push_back(own(line));
    }
    appendAll(out, pendingBody);
    cls.appendUnusedTo(out);
    return out;
}

} // namespace dodari
