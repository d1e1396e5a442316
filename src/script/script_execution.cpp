// Running a script's events: the start of a run, Run, Step and the run of a level object.
#include "script/script_host.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Restores a flag when a run leaves, also by an exception.
class FlagScope {
public:
    // Saves the flag's value and sets the new one; the destructor puts the saved value back, so a
    // nested scope restores the outer run's value rather than false.
    FlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

void TScriptObj::startRun()
{
    // The object is reset before anything else, so every run starts from the unscripted look and
    // with no variables.
    resetObject();
    inEvent = false;
    braceDepth = 0;
    eventQueue.clear();
    elseStack.clear();
    returnStack.clear();
    eventQueue = {"ON LOAD", "ON INIT", "ON INITEND"};
}

bool TScriptObj::run(int target, bool pump)
{
    stepMode = false;
    // Target -1 becomes -3, the "none" value, so it can never equal a counter of -1 in the pause
    // check below.
    const int wantedTarget = target == -1 ? -3 : target;
    // A fresh run takes events off the queue until one exists in the script; for each missing one
    // the default mesh is loaded if none is loaded yet.
    if (programCounter == -1) {
        startRun();
        runToTarget = wantedTarget;
        while (programCounter == -1 && !eventQueue.empty()) {
            programCounter = findEvent(eventQueue.front());
            eventQueue.erase(eventQueue.begin());
            if (programCounter == -1 && !object.loaded)
                loadMesh();
        }
    } else {
        // A paused run resumes with its counter and queue as they are; only the target changes.
        runToTarget = wantedTarget;
    }
    if (listBox)
        listBox->setItemIndex(-1);

    // Without pumping nobody can press Stop, so an endless script is cut off after a bound.
    FlagScope limited(limitedRun_, !pump);
    linesLeft_ = runLineLimit;
    budgetSpent_ = false;
    // A pumped run leaves the previous problem text in place.
    if (!pump)
        lastRunProblem.clear();

    while (programCounter != -1) {
        if (pump) {
            // Pending messages run between lines, so Stop and repaints stay possible during the
            // run.
            while (executeLine(true))
                if (host)
                    host->processPendingMessages();
        } else {
            while (executeLine(false)) {
            }
            if (budgetSpent_) {
                lastRunProblem = "Script \"" + scriptPath + "\" was stopped at line " +
                                 std::to_string(programCounter + 1) + " after " +
                                 std::to_string(runLineLimit) + " lines without reaching its end";
                programCounter = -1;
                eventQueue.clear();
                if (!object.loaded)
                    loadMesh();
                if (host)
                    host->reportProblem(lastRunProblem);
                return true;
            }
            // After each event of an unpumped run, the object gets its mesh if the event loaded
            // none.
            if (!object.loaded)
                loadMesh();
        }

        // The pause check reads the list's selected row, mapped to its model line; without a list
        // or selection there is no pause.
        const int row = listBox ? listBox->itemIndex() : -1;
        const int line = displayRowToModel(row);
        if (row >= 0) {
            const TASL_Ligne* rec = record(line);
            if (rec && (rec->breakpoint || programCounter == runToTarget)) {
                programCounter = line;
                return false;
            }
        }

        if (!eventQueue.empty()) {
            // After REFUSE (-2) the counter is kept and the queued event is dropped unrun. If an
            // event is not found, the counter becomes -1 and the loop ends with later events still
            // queued.
            if (programCounter != -2)
                programCounter = findEvent(eventQueue.front());
            eventQueue.erase(eventQueue.begin());
        } else {
            programCounter = -1;
        }
    }
    return true;
}

void TScriptObj::step()
{
    // When not running, this only places the counter on the first event found and selects it; no
    // line runs.
    stepMode = true;
    if (programCounter == -1) {
        startRun();
        while (programCounter == -1 && !eventQueue.empty()) {
            programCounter = findEvent(eventQueue.front());
            if (programCounter >= 0)
                selectModelLine(programCounter);
            eventQueue.erase(eventQueue.begin());
        }
        return;
    }
    // When the line stops the event and more events are queued, the counter moves to the next one.
    if (!executeLine(true) && !eventQueue.empty()) {
        programCounter = findEvent(eventQueue.front());
        eventQueue.erase(eventQueue.begin());
        if (programCounter >= 0)
            selectModelLine(programCounter);
    }
}

void TScriptObj::runLevelObject()
{
    // ATTACH runs the object it hangs on itself; two objects naming each other must not run each
    // other forever.
    if (levelRunActive_)
        return;
    FlagScope active(levelRunActive_, true);
    // No target, no pumping: the run is bounded by runLineLimit.
    run(-1, false);
    hasRun = true;
    // The object drops its share of the level's mesh cache after its run.
    meshCache.reset();
    object.ResetPose();
    object.loadSounds = false;
    // The pivot is the placed position, so the rotation turns the object about where it stands.
    object.rotationPivot = position;
    object.SetOffset(position);
    object.SetRotation(angles);
    if (object.rotated)
        object.ApplyRotation();
    if (object.translated)
        object.ApplyTranslation();
    object.BuildBatches();
}

} // namespace dodari
