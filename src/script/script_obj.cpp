/*
 * Holds the script as model lines, each with an optional record, and keeps the views and
 * references on them consistent. Edits are range-checked and leave records alone, so callers pair
 * them with shiftIndices and retokenise; the display maps then turn list rows into model lines and
 * back, hiding inherited lines unless they are shown. Records supply the inherited and breakpoint
 * flags, the token spans for the mouse cursor and the split between saved own lines and class
 * lines.
 */
#include "script/script_obj.h"

#include "script/line_tokeniser.h"
#include "script/list_font.h"
#include "script/script_error.h"
#include "script/script_list_view.h"
#include "script/script_text.h"

namespace dodari {

namespace {

// Returned by reference for lines outside the script, so it must outlive every call.
const std::string kEmpty;

// Moves a stored model line for an edit at `at`. Negative values are states (not running, no
// target ...) and never move; line 0 stays 0 when line 0 itself goes away.
void shiftLine(std::int32_t& value, int at, bool inserted)
{
    // Insert at 3: a value of 5 becomes 6 and 2 stays. Delete at 5: a value of 5 becomes 4,
    // pointing at the line before the one removed.
    if (value < 0 || value < at)
        return;
    if (inserted)
        ++value;
    else if (value > 0)
        --value;
}

} // namespace

TScriptObj::TScriptObj()
{
    object.renderMode = RenderFaces;
}

TScriptObj::~TScriptObj() = default;

const ListFont& TScriptObj::listFont() const
{
    // Without a font set, the process-wide standard font is used.
    return font_ ? *font_ : ListFont::standard();
}

const std::string& TScriptObj::lineText(int line) const
{
    return validLine(line) ? lines[static_cast<std::size_t>(line)].text : kEmpty;
}

void TScriptObj::setLineText(int line, std::string text)
{
    if (!validLine(line))
        throw ScriptError("line " + std::to_string(line) + " is outside the script (" +
                          std::to_string(lineCount()) + " lines)");
    lines[static_cast<std::size_t>(line)].text = std::move(text);
}

void TScriptObj::insertLine(int line, std::string text)
{
    // Inserting at lineCount appends. The caller must still call shiftIndices.
    if (line < 0 || line > lineCount())
        throw ScriptError("cannot insert a line at " + std::to_string(line) + " in a script of " +
                          std::to_string(lineCount()) + " lines");
    lines.insert(lines.begin() + line, ScriptLine{std::move(text), nullptr});
}

void TScriptObj::deleteLine(int line)
{
    if (!validLine(line))
        throw ScriptError("cannot delete line " + std::to_string(line) + " of a script of " +
                          std::to_string(lineCount()) + " lines");
    // The unique_ptr frees the line's record with it.
    lines.erase(lines.begin() + line);
}

TASL_Ligne* TScriptObj::record(int line) const
{
    return validLine(line) ? lines[static_cast<std::size_t>(line)].record.get() : nullptr;
}

bool TScriptObj::isInherited(int line) const
{
    const TASL_Ligne* rec = record(line);
    return rec && rec->inherited;
}

void TScriptObj::retokenise(int line, bool full)
{
    if (!validLine(line))
        return;
    ScriptLine& sl = lines[static_cast<std::size_t>(line)];
    if (!full) {
        // A non-full pass keeps any existing record with its old tokens and gives only non-blank
        // lines without one an empty own record.
        if (!sl.record && !trimView(sl.text).empty())
            sl.record = std::make_unique<TASL_Ligne>();
        return;
    }
    // The flags are read before the record is replaced, since the new record is built from
    // scratch.
    const bool inherited = sl.record && sl.record->inherited;
    const bool breakpoint = sl.record && sl.record->breakpoint;
    sl.record = tokeniseLine({sl.text, line, inherited, breakpoint}, listFont(), labels);
}

void TScriptObj::retokeniseAll(bool full, bool resetObject)
{
    // Labels are cleared first; only a full pass hands them to the tokeniser, so after a non-full
    // pass they stay empty.
    labels.clear();
    if (resetObject) {
        object.Clear(true);
        variables.clear();
        object.ClearAnimations();
        object.meshName.clear();
    }
    for (int i = 0; i < lineCount(); ++i)
        retokenise(i, full);
}

bool TScriptObj::rebuildDisplayMap()
{
    displayToModel.clear();
    modelToDisplay.clear();
    const int n = lineCount();
    displayToModel.reserve(static_cast<std::size_t>(n));
    modelToDisplay.reserve(static_cast<std::size_t>(n));

    bool hasInherited = false;
    for (int i = 0; i < n; ++i)
        if (isInherited(i)) {
            hasInherited = true;
            break;
        }

    // Shown mode maps every row to the same model line; modelToDisplayRow then answers from the
    // line itself.
    if (displayMode == DisplayInheritedShown) {
        int ownBefore = 0;
        for (int i = 0; i < n; ++i) {
            displayToModel.push_back(i);
            modelToDisplay.push_back(ownBefore);
            if (!isInherited(i))
                ++ownBefore;
        }
    } else {
        // Hidden mode: [own, inherited, inherited, own] gives rows [0, 3] and model-to-row [0, 0,
        // 0, 1]; inherited lines before the first own line map to -1.
        int lastOwnRow = -1;
        for (int i = 0; i < n; ++i) {
            if (!isInherited(i)) {
                lastOwnRow = static_cast<int>(displayToModel.size());
                displayToModel.push_back(i);
            }
            modelToDisplay.push_back(lastOwnRow);
        }
    }

    // An unset mode with inherited lines stays unset, which behaves as hidden.
    if (!hasInherited)
        displayMode = DisplayNoInherited;
    else if (displayMode == DisplayNoInherited)
        displayMode = DisplayInheritedHidden;

    if (listBox)
        listBox->setRowCount(static_cast<int>(displayToModel.size()));
    return hasInherited;
}

int TScriptObj::displayRowToModel(int row) const
{
    if (row < 0 || row >= static_cast<int>(displayToModel.size()))
        return -1;
    return displayToModel[static_cast<std::size_t>(row)];
}

int TScriptObj::modelToDisplayRow(int line) const
{
    if (displayMode == DisplayInheritedShown)
        return validLine(line) ? line : -1;
    if (line < 0 || line >= static_cast<int>(modelToDisplay.size()))
        return -1;
    return modelToDisplay[static_cast<std::size_t>(line)];
}

void TScriptObj::shiftIndices(int line, bool inserted)
{
    shiftLine(programCounter, line, inserted);
    shiftLine(runToTarget, line, inserted);
    for (TElse& e : elseStack) {
        shiftLine(e.ifLine, line, inserted);
        shiftLine(e.elseLine, line, inserted);
        shiftLine(e.endLine, line, inserted);
    }
    for (TGosub& g : returnStack)
        shiftLine(g.returnLine, line, inserted);
    // Labels shift by one line the same way; the observer hears of the shift last.
    labels.shift(line, inserted ? 1 : -1);
    if (shiftObserver)
        shiftObserver(line, inserted);
}

ScriptCursor TScriptObj::cursorAt(int line, int x) const
{
    const TASL_Ligne* rec = record(line);
    if (!rec)
        return ScriptCursor::Default;
    ScriptCursor cursor = ScriptCursor::Default;
    // Font items set the cursor for the strings after them; the first string whose inclusive pixel
    // span holds x gives the current cursor.
    for (const AslItem& item : rec->items) {
        if (const auto* f = std::get_if<TASL_Fonte>(&item)) {
            cursor = f->cursor;
        } else {
            const auto& s = std::get<TASL_String>(item);
            if (s.xStart <= x && x <= s.xEnd)
                return cursor;
        }
    }
    return ScriptCursor::Default;
}

void TScriptObj::ownLines(std::vector<std::string>& out) const
{
    // Lines without a record count as own, so blank lines are saved too.
    for (const ScriptLine& sl : lines)
        if (!sl.record || !sl.record->inherited)
            out.push_back(sl.text);
}

} // namespace dodari
