#pragma once
// Undo and redo of the script editor. Every edit is kept as "model lines [first, first + old count)
// were replaced by new lines", with the caret and selection before and after it and the line
// shifts it made, so undoing puts back the text, the records' breakpoints, the caret and the
// interpreter's line references. Typing on one line is merged into one step.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "script/script_editing.h"

namespace dodari {

class TScriptObj;

// A line as an edit found it: its text and what its record said.
struct SavedLine {
    std::string text;
    bool hasRecord = false;
    bool inherited = false;
    bool breakpoint = false;
};

// Where the caret stood: current display row, selection (with caret column), lock.
struct CaretState {
    int row = -1;
    EditorSelection selection;
    bool wordLock = false;
};

// The interpreter's stored model lines.
struct LineRefs {
    std::int32_t programCounter = -1;
    std::int32_t runToTarget = -3;
    std::vector<std::int32_t> elseLines;
    std::vector<std::int32_t> returnLines;
    friend bool operator==(const LineRefs&, const LineRefs&) = default;
};

struct EditStep {
    enum class Kind { Typing, Other };
    Kind kind = Kind::Other;
    int first = 0;
    std::vector<SavedLine> before;
    std::vector<SavedLine> after;
    // The shifts of the interpreter's line references the edit made, in order: (line, inserted).
    std::vector<std::pair<int, bool>> shifts;
    // The references around the edit: put back exactly when the interpreter did not move since.
    LineRefs refsBefore;
    LineRefs refsAfter;
    CaretState caretBefore;
    CaretState caretAfter;
    std::uint64_t id = 0;
};

class ScriptUndo {
public:
    static constexpr std::size_t kMaxSteps = 1000;

    // Forgets every step (another script was loaded) and marks the text as saved.
    void clear();

    // Opens a step over model lines [first, last] before an edit changes them. Nested calls
    // widen the open step's range instead.
    void begin(const TScriptObj& script, int first, int last, const CaretState& caret, EditStep::Kind kind);
    // The edit shifted the line references at `line`.
    void noteShift(int line, bool inserted);
    // Closes the open step; `lineDelta` is how many lines the edit added (negative: removed).
    // A step that changed nothing is dropped. Typing that continues the previous typing step on
    // the same line joins it.
    void commit(const TScriptObj& script, int lineDelta, const CaretState& caret);
    // Drops the open step (the edit did nothing).
    void cancel();
    bool open() const { return open_; }
    // The next typed character starts a step of its own.
    void breakTyping() { typingOpen_ = false; }

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    // Applies the inverse of the last step; returns the caret to restore, or false when none.
    bool undo(TScriptObj& script, CaretState& caret);
    bool redo(TScriptObj& script, CaretState& caret);

    // The text as it is now is the saved text.
    void markSaved() { savedId_ = topId(); }
    bool edited() const { return topId() != savedId_; }

    std::size_t undoDepth() const { return done_.size(); }
    std::size_t redoDepth() const { return undone_.size(); }

private:
    std::uint64_t topId() const { return done_.empty() ? 0 : done_.back().id; }
    static void replaceLines(TScriptObj& script, int first, std::size_t count, const std::vector<SavedLine>& with);

    std::deque<EditStep> done_;
    std::vector<EditStep> undone_;
    EditStep pending_;
    int pendingLast_ = 0;
    bool open_ = false;
    bool typingOpen_ = false;
    std::uint64_t nextId_ = 1;
    std::uint64_t savedId_ = 0;
};

} // namespace dodari
