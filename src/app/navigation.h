#pragma once
// The window's back/forward history: the step the window is at (the selected entry, the page and,
// on the Script page, the row and scroll position), pushing it on either list, and going back to a
// step taken from one. Steps are recorded while recording is on; a selection the user makes in the
// tree starts a new history. Its arrows, `pnlNavigate`, float over the top right corner of the pages.
#include <QObject>

#include "app/navigation_history.h"

namespace dodari {

class TfntDodAri;
class TNavigatePanel;

class TNavigation : public QObject {
    Q_OBJECT
public:
    // The arrows are placed over pages (the widget holding the page control), kept in its corner.
    TNavigation(TfntDodAri& window, QWidget* pages);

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
    // Puts the arrows in the corner and keeps the tool bars at the top of the pages clear of them.
    void placeNavigationPanel();

    TNavigatePanel* pnlNavigate = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPredInfo currentStep() const;

    TfntDodAri& w_;
    QWidget* pages_;
    NavigationHistory history_;
    bool recording_ = true;
};

} // namespace dodari
