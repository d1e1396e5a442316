// The 3D sheet's animation box and its play, pause and next-frame buttons.
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/animation_picker.h"
#include "app/camera_mouse.h"
#include "app/gl_panel.h"
#include "app/script_sheet.h"
#include "app/view3d_sheet.h"
#include "app/textures_popup.h"
#include "app/view3d_controls.h"
#include "app/view3d_input_filter.h"
#include "app/view_dispatch.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "level/level_files.h"
#include "level/level_pick.h"
#include "level/level_renderer.h"
#include "level/level_view.h"
#include "level/octree_cube.h"
#include "level/orv_level.h"
#include "platform/cp1252.h"
#include "platform/tick_count.h"
#include "render3d/bound_texture.h"
#include "render3d/camera.h"
#include "render3d/object_renderer.h"
#include "render3d/t3d_object.h"
#include "render3d/tex_provider.h"
#include "script/script_obj.h"

#include "app/view3d_sheet_state.h"

namespace dodari {

using namespace view3d;

// ---- animation ----------------------------------------------------------------------------------

void T3DSheet::fillAnimationBox() {
    // The blocker keeps clear and addItem from firing the box's change signal while it is
    // refilled. The selected index is that of the first table entry whose value equals the
    // object's current animation name. When the name is empty or nothing matches, it stays -1 and
    // the box shows no choice.
    const T3DObject& o = shownObject();
    QComboBox* box = pnlZap->cbAnimation;
    const QSignalBlocker quiet(box);
    box->clear();
    int current = -1;
    for (int i = 0; i < o.animationTable.Count(); ++i) {
        box->addItem(messageText(o.animationTable.Name(i)));
        if (current < 0 && !o.currentAnimationName.empty() && o.animationTable.ValueAt(i) == o.currentAnimationName)
            current = i;
    }
    // "Add animation…" sits at index Count(), which is the index cbAnimationChange treats as the
    // add request.
    box->addItem(kAddAnimation);
    box->setCurrentIndex(current);
}

void T3DSheet::cbAnimationChange(int index) {
    T3DObject& o = shownObject();
    const int count = o.animationTable.Count();
    std::string file;
    // Example: with 3 animations in the table, index 3 is "Add animation…", indices 0 to 2 load
    // that entry's file, and -1 (from a cleared box) or anything else returns with nothing
    // changed.
    if (index == count) {
        const std::string chosen = chooseAnimationEntry ? chooseAnimationEntry(teaEntryPaths(w_.catalogue())) : std::string();
        if (chosen.empty()) {
            fillAnimationBox(); // the box shows the animation that plays, not "Add animation…"
            return;
        }
        const std::string name = addedAnimationName(o.animationTable, chosen);
        // The table entry is made before refilling, so the new name is in the box and IndexOfName
        // can find it for the selection below.
        o.SetAnimationFile(name, chosen);
        fillAnimationBox();
        pnlZap->cbAnimation->setCurrentIndex(o.animationTable.IndexOfName(name));
        pnlZap->btAnimGo->setChecked(true); // trying an animation means seeing it move
        file = chosen;
    } else if (index >= 0 && index < count) {
        file = o.animationTable.ValueAt(index);
    } else {
        return;
    }

    std::vector<std::string> problems;
    std::string shownPath = file;
    try {
        // The normal loader is tried first. Only when it fails is the file taken as a catalogue
        // path, looked up, and its bytes read and loaded directly. A folder, or a path that is not
        // found, leaves the failure as it is.
        if (!o.LoadAnimation(file, w_.catalogue(), &problems)) {
            // Animations added from anywhere in the catalogue are stored by their full path.
            TreeNode* node = w_.catalogue().FindTreeNode(file);
            if (node && node->isEntry())
                o.LoadAnimationFromBytes(ReadEntryData(w_.catalogue(), node), file, Catalogue::GetNodePath(node), &problems);
        }
    } catch (const std::exception& e) {
        // The error is shown, and the steps below still run, so any problems collected before the
        // throw are reported and the frame is redrawn.
        w_.showError(kTitle, messageText(namingEntry(file, e.what())));
    }
    reportObjectProblems(shownPath, problems);
    // The clock restarts and lastFrameShown is set to -1, so playback begins at the animation's
    // start and the next frame counts as unseen. btAnimGoClick repeats the same three steps.
    pnlOgl->setAnimationStartTick(GetTickCount());
    o.lastFrameShown = -1;
    o.SetAnimating(pnlZap->btAnimGo->isChecked());
    request3DFrame();
}

void T3DSheet::btAnimGoClick() {
    T3DObject& o = shownObject();
    pnlOgl->setAnimationStartTick(GetTickCount());
    o.lastFrameShown = -1;
    o.SetAnimating(pnlZap->btAnimGo->isChecked());
    request3DFrame();
}

void T3DSheet::btnPauseClick() {
    // Pause only sets the object's flag. The play state and the start tick stay as they were.
    shownObject().paused = pnlZap->btnPause->isChecked();
    request3DFrame();
}

void T3DSheet::btnNextFrameClick() {
    T3DObject& o = shownObject();
    // A step is only requested while paused. When the animation is playing, the click does
    // nothing.
    if (o.paused) {
        o.stepRequested = true;
        request3DFrame();
    }
}

} // namespace dodari
