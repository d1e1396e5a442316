#pragma once
// The window's back/forward history: the step the window is at (the selected entry, the page and,
// on the Script page, the row and scroll position), pushing it on either list, and going back to a
// step taken from one. Steps are recorded while recording is on; a selection the user makes in the
// tree starts a new history.
#include <QObject>

#include "app/navigation_history.h"

namespace dodari {

class TfntDodAri;

class TNavigation : public QObject {
    Q_OBJECT
public:
    explicit TNavigation(TfntDodAri& window);

    void pushBack();
    void pushForward();
    void clearForward();
    void clearAll();
    void goTo(const TPredInfo& record);
    void imgPred_OnClick();
    void imgNext_OnClick();
    const NavigationHistory& history() const { return history_; }
    bool recording() const { return recording_; }
    // For RecordingOff: a step that must not record itself switches recording off for its scope.
    bool& recordingFlag() { return recording_; }

private:
    TPredInfo currentStep() const;

    TfntDodAri& w_;
    NavigationHistory history_;
    bool recording_ = true;
};

} // namespace dodari
