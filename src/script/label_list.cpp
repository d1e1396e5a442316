/*
 * Looks labels up by upper-cased name, with the first match winning, and moves their lines as
 * script lines are inserted or deleted.
 */
#include "script/label_list.h"

#include "script/script_text.h"

namespace dodari {

int LabelList::find(std::string_view name) const
{
    const std::string key = upperAscii(name);
    for (const Entry& e : entries_)
        if (e.name == key)
            return e.line;
    return -1;
}

void LabelList::shift(int line, int delta)
{
    for (Entry& e : entries_)
        if (e.line >= line && e.line >= 0)
            e.line = delta < 0 && e.line == 0 ? 0 : e.line + delta;
}

} // namespace dodari
