/*
 * Keeps each script edit as a replaced span of model lines, plus the interpreter line-reference
 * shifts it caused, and replays those spans back or forward for undo and redo. The editor calls
 * begin before changing lines, noteShift for each shift, then commit or cancel. Commit snapshots
 * the new lines and then pushes a step, merges it into the previous typing step, or drops it when
 * nothing differs. Undo and redo move steps between done_ and undone_, rewrite lines through
 * replaceLines and replay the shifts. They restore saved references only when the interpreter's
 * references still match the step. Step ids let edited() compare the top step with the one marked
 * saved.
 */
#include "script/script_undo.h"

#include <algorithm>

#include "script/script_obj.h"

namespace dodari {

namespace {

// Only the record's inherited and breakpoint flags are kept; no other record field is saved.
SavedLine saved(const TScriptObj& script, int line)
{
    SavedLine s;
    s.text = script.lineText(line);
    if (const TASL_Ligne* rec = script.record(line)) {
        s.hasRecord = true;
        s.inherited = rec->inherited;
        s.breakpoint = rec->breakpoint;
    }
    return s;
}

// Each else entry is flattened into three values in the order if, else, end, which setRefs reads
// back in the same order, so whole LineRefs compare with ==.
LineRefs refsOf(const TScriptObj& script)
{
    LineRefs r;
    r.programCounter = script.programCounter;
    r.runToTarget = script.runToTarget;
    for (const TElse& e : script.elseStack) {
        r.elseLines.push_back(e.ifLine);
        r.elseLines.push_back(e.elseLine);
        r.elseLines.push_back(e.endLine);
    }
    for (const TGosub& g : script.returnStack)
        r.returnLines.push_back(g.returnLine);
    return r;
}

void setRefs(TScriptObj& script, const LineRefs& r)
{
    // Example: two else entries need exactly six saved values, and one return entry needs one.
    if (r.elseLines.size() != script.elseStack.size() * 3 || r.returnLines.size() != script.returnStack.size())
        return; // the stacks changed since: the shifts alone keep them consistent
    script.programCounter = r.programCounter;
    script.runToTarget = r.runToTarget;
    for (std::size_t i = 0; i < script.elseStack.size(); ++i) {
        script.elseStack[i].ifLine = r.elseLines[i * 3];
        script.elseStack[i].elseLine = r.elseLines[i * 3 + 1];
        script.elseStack[i].endLine = r.elseLines[i * 3 + 2];
    }
    for (std::size_t i = 0; i < script.returnStack.size(); ++i)
        script.returnStack[i].returnLine = r.returnLines[i];
}

bool sameLines(const std::vector<SavedLine>& a, const std::vector<SavedLine>& b)
{
    // The four-iterator std::equal also returns false when the two lists differ in length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const SavedLine& x, const SavedLine& y) {
        return x.text == y.text && x.hasRecord == y.hasRecord && x.inherited == y.inherited &&
               x.breakpoint == y.breakpoint;
    });
}

} // namespace

void ScriptUndo::clear()
{
    done_.clear();
    undone_.clear();
    open_ = false;
    typingOpen_ = false;
    savedId_ = 0;
}

void ScriptUndo::begin(const TScriptObj& script, int first, int last, const CaretState& caret, EditStep::Kind kind)
{
    // Clamped to the current lines; when last ends up below first, the step saves no lines.
    first = std::max(first, 0);
    last = std::min(last, script.lineCount() - 1);
    if (open_) {
        // A nested edit (a selection deleted before typing): the open step covers both.
        if (first < pending_.first) {
            std::vector<SavedLine> head;
            for (int l = first; l < pending_.first; ++l)
                head.push_back(saved(script, l));
            pending_.before.insert(pending_.before.begin(), head.begin(), head.end());
            pending_.first = first;
        }
        for (int l = pendingLast_ + 1; l <= last; ++l)
            pending_.before.push_back(saved(script, l));
        pendingLast_ = std::max(pendingLast_, last);
        return;
    }
    // The caretBefore and refsBefore taken here are what undo restores.
    pending_ = EditStep{};
    pending_.kind = kind;
    pending_.first = first;
    for (int l = first; l <= last; ++l)
        pending_.before.push_back(saved(script, l));
    pending_.caretBefore = caret;
    pending_.refsBefore = refsOf(script);
    pendingLast_ = last;
    open_ = true;
}

void ScriptUndo::noteShift(int line, bool inserted)
{
    // Shifts made while no step is open are not recorded.
    if (open_)
        pending_.shifts.emplace_back(line, inserted);
}

void ScriptUndo::cancel()
{
    open_ = false;
}

void ScriptUndo::commit(const TScriptObj& script, int lineDelta, const CaretState& caret)
{
    if (!open_)
        return;
    open_ = false;
    // Example: two lines saved before and one line inserted gives count 3, so lines first to
    // first+2 are snapshotted.
    const int count = static_cast<int>(pending_.before.size()) + lineDelta;
    for (int l = pending_.first; l < pending_.first + count; ++l)
        pending_.after.push_back(saved(script, l));
    pending_.caretAfter = caret;
    pending_.refsAfter = refsOf(script);
    if (pending_.shifts.empty() && pending_.refsBefore == pending_.refsAfter && sameLines(pending_.before, pending_.after)) {
        // Nothing changed (Backspace on the first row, Delete at the end of the last line ...).
        typingOpen_ = false;
        return;
    }
    // Any real new edit discards the redo history.
    undone_.clear();

    // Typing that goes on where the last typed character left the caret joins that step.
    if (pending_.kind == EditStep::Kind::Typing && typingOpen_ && !done_.empty()) {
        EditStep& top = done_.back();
        // Merging needs one line replaced by one line at the same place, with no shifts and no
        // shown selection. The caret must also continue exactly where the previous typing left it.
        // The merged step keeps its first before and caretBefore, so one undo reverts the whole
        // run. It takes a new id, so edited() sees the change even when the saved point was this
        // step.
        if (top.kind == EditStep::Kind::Typing && top.first == pending_.first && top.after.size() == 1 &&
            pending_.before.size() == 1 && pending_.after.size() == 1 && pending_.shifts.empty() &&
            top.caretAfter.row == pending_.caretBefore.row &&
            top.caretAfter.selection.caretColumn == pending_.caretBefore.selection.caretColumn &&
            !pending_.caretBefore.selection.shown) {
            top.after = std::move(pending_.after);
            top.caretAfter = pending_.caretAfter;
            top.id = nextId_++;
            return;
        }
    }
    pending_.id = nextId_++;
    done_.push_back(std::move(pending_));
    while (done_.size() > kMaxSteps)
        done_.pop_front();
    // Only a typing step leaves merging possible; any other kind ends the typing run.
    typingOpen_ = done_.back().kind == EditStep::Kind::Typing;
}

void ScriptUndo::replaceLines(TScriptObj& script, int first, std::size_t count, const std::vector<SavedLine>& with)
{
    // The span is first resized to with.size() at its end. Example: count 3 and one saved line
    // deletes line first+1 twice; count 1 and three saved lines inserts two empty lines after
    // first.
    const std::size_t n = with.size();
    while (count > n) {
        script.deleteLine(first + static_cast<int>(n));
        --count;
    }
    while (count < n) {
        script.insertLine(first + static_cast<int>(count), std::string());
        ++count;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const int line = first + static_cast<int>(k);
        const SavedLine& s = with[k];
        ScriptLine& sl = script.lines[static_cast<std::size_t>(line)];
        sl.text = s.text;
        // The record is rebuilt from the saved flags before retokenising, so a breakpoint survives
        // undo and redo.
        sl.record.reset();
        if (s.hasRecord) {
            sl.record = std::make_unique<TASL_Ligne>();
            sl.record->inherited = s.inherited;
            sl.record->breakpoint = s.breakpoint;
        }
        script.retokenise(line, true);
        if (!sl.record && s.hasRecord) {
            // A blank line that had a record keeps it (inherited blank lines have empty records).
            sl.record = std::make_unique<TASL_Ligne>();
            sl.record->inherited = s.inherited;
            sl.record->breakpoint = s.breakpoint;
        }
    }
}

bool ScriptUndo::undo(TScriptObj& script, CaretState& caret)
{
    // Undo closes any open step without committing it and stops typing merges.
    open_ = false;
    typingOpen_ = false;
    if (done_.empty())
        return false;
    EditStep step = std::move(done_.back());
    done_.pop_back();
    // Checked before the lines change: references equal to refsAfter mean the interpreter has not
    // moved since the edit, so refsBefore can replace whatever the reversed shifts produce.
    const bool untouched = refsOf(script) == step.refsAfter;
    replaceLines(script, step.first, step.after.size(), step.before);
    // Shifts are replayed newest first with the inserted flag flipped, so each one is reversed in
    // the opposite order.
    for (auto it = step.shifts.rbegin(); it != step.shifts.rend(); ++it)
        script.shiftIndices(it->first, !it->second);
    if (untouched)
        setRefs(script, step.refsBefore);
    // The display map is rebuilt only when the step changed the number of lines.
    if (step.after.size() != step.before.size())
        script.rebuildDisplayMap();
    caret = step.caretBefore;
    undone_.push_back(std::move(step));
    return true;
}

bool ScriptUndo::redo(TScriptObj& script, CaretState& caret)
{
    open_ = false;
    typingOpen_ = false;
    if (undone_.empty())
        return false;
    EditStep step = std::move(undone_.back());
    undone_.pop_back();
    // Mirrors undo: refsAfter is put back only if the interpreter still holds refsBefore.
    const bool untouched = refsOf(script) == step.refsBefore;
    replaceLines(script, step.first, step.before.size(), step.after);
    for (const auto& [line, inserted] : step.shifts)
        script.shiftIndices(line, inserted);
    if (untouched)
        setRefs(script, step.refsAfter);
    if (step.after.size() != step.before.size())
        script.rebuildDisplayMap();
    caret = step.caretAfter;
    done_.push_back(std::move(step));
    return true;
}

} // namespace dodari
