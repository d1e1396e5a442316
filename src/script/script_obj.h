#pragma once
// One script and everything hung on it: the text as model lines with their line records, the
// display maps that hide or show the lines inherited from the class script, and the interpreter's
// state. The main window keeps one for the editor; a level keeps one per placed object.
#include <functional>
#include <optional>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render3d/apply_tweak.h"
#include "render3d/object_owner.h"
#include "render3d/t3d_object.h"
#include "render3d/vector3.h"
#include "script/asl_line.h"
#include "script/class_script_cache.h"
#include "script/interpreter_records.h"
#include "script/label_list.h"

namespace dodari {

class Catalogue;
struct TreeNode;
class IScriptHost;
class IScriptLevel;
class IScriptListView;
class IScriptSource;
class ListFont;

// Mesh and donor bytes by path, shared by the objects of one level.
using MeshCache = TEntryCache;

struct ScriptLine {
    std::string text;
    std::unique_ptr<TASL_Ligne> record; // none for a blank own line, or before tokenising
};

enum DisplayMode : std::int32_t {
    DisplayModeUnset = 0, // behaves as DisplayInheritedHidden
    DisplayInheritedShown = 1,
    DisplayInheritedHidden = 2,
    DisplayNoInherited = 3,
};

class TScriptObj : public IObjectOwner {
public:
    TScriptObj();
    ~TScriptObj() override;
    TScriptObj(const TScriptObj&) = delete;
    TScriptObj& operator=(const TScriptObj&) = delete;

    // --- Document -------------------------------------------------------------------------
    int lineCount() const { return static_cast<int>(lines.size()); }
    bool validLine(int line) const { return line >= 0 && line < lineCount(); }
    const std::string& lineText(int line) const;
    void setLineText(int line, std::string text); // record left as it is; re-tokenise after
    void insertLine(int line, std::string text);  // a new line without record
    void deleteLine(int line);                    // frees its record
    TASL_Ligne* record(int line) const;           // none when out of range or blank
    bool isInherited(int line) const;             // has a record marked inherited

    // Rebuilds one line's record. full = false only gives a non-blank line without a record an
    // empty own record (enough for the interpreter); full = true cuts and colours it, keeping the
    // old record's inherited and breakpoint flags.
    void retokenise(int line, bool full);
    // Clears the labels, optionally returns the object to its unscripted state (variables), then
    // re-tokenises every line.
    void retokeniseAll(bool full, bool resetObject);

    // Rebuilds both maps from the display mode, updates the mode (3 when the script has no
    // inherited line, 2 again when it has some and was 3) and sets the list's row count.
    // Returns whether the script has inherited lines.
    bool rebuildDisplayMap();
    int displayRowToModel(int row) const; // -1 outside the map
    // Display row showing a model line: the line itself while inherited lines are shown, else the
    // last own line at or before it (-1 before the first).
    int modelToDisplayRow(int line) const;
    bool inheritedShown() const { return displayMode == DisplayInheritedShown; }

    // Keeps every stored model line valid across an edit: called after inserting, or before
    // deleting, model line `line`.
    void shiftIndices(int line, bool inserted);

    // Cursor of the token under pixel x (relative to the text origin) of a model line.
    ScriptCursor cursorAt(int line, int x) const;

    // Appends every line that is not inherited, in order: what saving writes.
    void ownLines(std::vector<std::string>& out) const;

    // --- Loading (script_loading.cpp) ------------------------------------------------------
    // Loads the script at catalogue path `scriptPath` together with the class script it inherits
    // from (same file name one folder up), fusing the two. `cache`, when given, provides and
    // keeps class scripts by path. Throws ScriptError when the script itself cannot be read.
    void loadScript(const std::string& scriptPath, IScriptSource& source, ClassScriptCache* cache,
                    bool fullTokenise, bool resetObject, const TreeNode* node = nullptr);
    // The same for a catalogue node: the script path is the node's path, the texts come from the
    // catalogue (`tree` is set to it).
    void loadScript(const TreeNode* node, Catalogue& catalogue, ClassScriptCache* cache,
                    bool fullTokenise, bool resetObject);
    void clearScript();
    // Model line of the event header holding `eventText` (case-sensitive, whole words, not in
    // a comment), or -1. Also leaves the event: in-event off, brace depth 0.
    int findEvent(const std::string& eventText);
    // Model line of the label line ">>name" (any letter case), or -1.
    int findLabel(const std::string& name) const;

    // --- The 3D object (script_mesh.cpp) ---------------------------------------------------
    // Finds the object's mesh (the one USEMESH named, else the default one for the script's
    // path) and loads it. Returns false, leaving the object as it was, when no candidate exists
    // or there is no catalogue. A damaged model loads what it holds.
    bool loadMesh();
    // Re-places a selected object after its vertices changed: rotation, translation, batches,
    // bounds.
    void refreshObject();
    // The object's unscripted look: variables, animations and mesh choice forgotten, scale and
    // transparency back to 1, everything hung on it detached, the default mesh again when one
    // was loaded.
    void resetObject();

    // --- Variables (script_variables.cpp) ---------------------------------------------------
    // Names are stored upper-cased and found in any letter case; an empty value removes the
    // variable.
    void setVariable(const std::string& name, const std::string& value);
    // The stored value, or none when the variable is unset.
    std::optional<std::string> storedVariable(const std::string& name) const;
    // The stored value, or the empty text.
    std::string getVariable(const std::string& name) const;
    // An operand as conditions and arithmetic see it: literals (empty, quoted, starting with a
    // digit) as they are; numeric variables ("#", "&", "@", "§") default to "0"; text variables
    // ("$", "£") come wrapped in double quotes; any other word is its value, or itself when unset.
    std::string resolveOperand(const std::string& token) const;

    // --- Interpreter (interpreter*.cpp) ------------------------------------------------------
    // Runs the model line at the program counter, with every command on it. Returns true when the
    // next call may go on, false when execution stopped (end of event, ACCEPT, REFUSE,
    // breakpoint, run-to target, end of script, error; an error also sets the counter to -1).
    // pump: let pending user-interface messages run first.
    bool executeLine(bool pump);
    // The condition test of IF.
    bool evaluate(const std::string& left, const std::string& op, const std::string& right) const;

    // --- Runs (script_execution.cpp) ---------------------------------------------------------
    // Object reset, interpreter reset, the event queue "ON LOAD", "ON INIT", "ON INITEND".
    void startRun();
    // Runs the queued events to their end (true) or to a breakpoint or the target model line
    // (false: paused there). target -1 means none. Without pumping a run that executes more than
    // runLineLimit lines is stopped and reported.
    bool run(int target, bool pump);
    // One line; when not running, places the counter on the first event header found.
    void step();
    // A level object's script, run once without pumping, then the object placed in the level.
    void runLevelObject();
    // Selects the display row showing a model line in the list.
    void selectModelLine(int line);

    TVector3 OwnerPosition() const override { return position; }
    TVector3 OwnerAngles() const override { return angles; }
    T3DObject* OwnerObject() override { return &object; }

    // The list font used to place tokens; the process-wide one unless set.
    const ListFont& listFont() const;
    void setListFont(const ListFont* font) { font_ = font; }

    // --- Fields ----------------------------------------------------------------------------
    std::vector<std::string> variables; // NAME=value
    std::vector<std::string> groups;
    std::vector<std::string> types;
    Catalogue* tree = nullptr;
    IScriptListView* listBox = nullptr;
    std::string scriptName;
    std::string scriptPath;
    std::string instanceName;
    const TreeNode* scriptNode = nullptr;
    IScriptLevel* level = nullptr; // the level the object is placed in, or none
    std::int32_t levelIndex = -1;
    T3DObject object;
    std::vector<ScriptLine> lines;
    std::vector<int> displayToModel;
    std::vector<int> modelToDisplay;
    bool inEvent = false;
    std::int32_t braceDepth = 0;
    std::vector<TElse> elseStack;
    std::vector<TGosub> returnStack;
    std::int32_t programCounter = -1; // -1 not running, -2 after REFUSE, -4 after ACCEPT
    std::int32_t runToTarget = -3;    // -3 none
    std::vector<std::string> eventQueue;
    bool stepMode = false;
    std::string eventName;
    std::int32_t displayMode = DisplayModeUnset;
    std::shared_ptr<MeshCache> meshCache;
    TVector3 position;
    TVector3 angles; // degrees
    bool hasRun = false;
    LabelList labels;
    IScriptHost* host = nullptr; // the window showing this script, or none
    std::uint64_t runLineLimit = 10'000'000; // lines a run without pumping may execute
    std::string lastRunProblem;              // why the last run was cut short, or empty
    // Counts the times the script was cleared or loaded: edits kept for undo belong to one text.
    std::uint64_t loadGeneration = 0;
    // Told of every shift of the line references (the editor's undo records them).
    std::function<void(int line, bool inserted)> shiftObserver;

private:
    enum class Flow { Stop, Go, RunNow };
    Flow executeText(std::string text);
    Flow advance();
    Flow land();
    // Nothing when the condition held (the statement part runs), else where the jump went.
    std::optional<Flow> commandIf(std::string& rest);
    Flow commandElse();
    Flow commandAccept();
    void commandTweak(std::string& rest);
    void commandArithmetic(const std::string& command, std::string& rest);
    void commandAttach(std::string& rest);
    double numericArgument(const std::string& token) const;
    int jumpTarget(const std::string& label) const;

    const ListFont* font_ = nullptr;
    std::uint64_t linesLeft_ = 0;  // budget of the current run without pumping
    bool limitedRun_ = false;
    bool budgetSpent_ = false;
    bool levelRunActive_ = false;
};

} // namespace dodari
