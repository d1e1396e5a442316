/*
 * Scans every model line of a script for an event header and a label marker, skipping inherited
 * lines while they are hidden, and returns the two lists sorted by upper-cased caption. Both
 * scanners report a match through `found` and ignore anything at or after the first "//". One line
 * can yield both an event and a label.
 */
#include "script/goto_entries.h"

#include <algorithm>

#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

std::size_t commentAt(const std::string& line)
{
    return line.find("//");
}

bool lessNoCase(const GotoEntry& a, const GotoEntry& b)
{
    return upperAscii(a.caption) < upperAscii(b.caption);
}

} // namespace

std::string eventCaptionOf(const std::string& line, bool& found)
{
    found = false;
    const std::size_t on = line.find("ON ");
    if (on == std::string::npos || on >= commentAt(line))
        return {};
    // "ON " counts only at the start of the line or after a blank, so "MON X" yields nothing.
    if (on > 0 && line[on - 1] != ' ')
        return {};
    found = true;
    std::string caption = line.substr(on + 3);
    // "ON INIT {" gives "INIT"; without a brace the caption is the whole untrimmed rest of the
    // line.
    if (const std::size_t brace = caption.find('{'); brace != std::string::npos)
        caption = trimmed(caption.substr(0, brace));
    return caption;
}

std::string labelCaptionOf(const std::string& line, bool& found)
{
    const std::size_t at = line.find(">>");
    found = at != std::string::npos && at < commentAt(line);
    return found ? line.substr(at + 2) : std::string();
}

GotoEntries gotoEntries(const TScriptObj& script)
{
    GotoEntries out;
    const bool skipInherited = !script.inheritedShown();
    for (int line = 0; line < script.lineCount(); ++line) {
        if (skipInherited && script.isInherited(line))
            continue;
        const std::string& text = script.lineText(line);
        bool found = false;
        std::string caption = eventCaptionOf(text, found);
        if (found)
            out.events.push_back({std::move(caption), line});
        caption = labelCaptionOf(text, found);
        if (found)
            out.labels.push_back({std::move(caption), line});
    }
    // Stable sorting keeps equal captions in line order.
    std::stable_sort(out.events.begin(), out.events.end(), lessNoCase);
    std::stable_sort(out.labels.begin(), out.labels.end(), lessNoCase);
    return out;
}

} // namespace dodari
