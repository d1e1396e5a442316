// The 3D sheet showing a level: loading it behind the splash, the level tool bar, drawing, picking.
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

// ---- levels -------------------------------------------------------------------------------------

namespace dodari {

using namespace view3d;

namespace {

// The loader's phases as the splash's caption.
class SplashProgress : public ILevelProgress {
public:
    explicit SplashProgress(TfntWait& splash) : splash_(splash) {}
    // Each phase sets the caption, shows the splash the first time, and pumps events, so the
    // caption is painted while the load keeps the GUI thread busy.
    void caption(const std::string& text) override
    {
        splash_.setCaption(text);
        splash_.showIfHidden();
        splash_.processEvents();
    }

private:
    TfntWait& splash_;
};

} // namespace

bool T3DSheet::levelShown() const {
    return s_->level.loaded;
}

TOrv_Level& T3DSheet::level() const {
    return s_->level;
}

const std::string& T3DSheet::lastPickMethod() const {
    return s_->lastPickMethod;
}

bool T3DSheet::showLevel(TreeNode* node) {
    T3DSheetState& s = *s_;
    Catalogue& catalogue = w_.catalogue();
    // The level's name comes from the node's own catalogue path, so a DLF, an LLF or an FTS node
    // of the same folder finds the same three nodes. When one of them is missing, the method
    // returns before anything is stopped or cleared.
    const TLevelNodes found = FindLevelNodes(catalogue, LevelNameFromPath(Catalogue::GetNodePath(node)));
    if (!found.complete())
        return false;
    FPSTimer->stop();

    TLevelFiles files;
    // Starts by blaming the DLF, so an error message that names none of the three paths is
    // reported against it. When more than one path appears in the message, the last one in the
    // loop wins.
    const TreeNode* reading = found.dlf;
    try {
        files = ReadLevelFiles(catalogue, found);
    } catch (const std::exception& e) {
        // Which of the three failed: the message of an archive error names its entry.
        for (const TreeNode* n : {found.dlf, found.llf, found.fts})
            if (std::string(e.what()).find(Catalogue::GetNodePath(n)) != std::string::npos)
                reading = n;
        w_.reportEntryError(reading, e);
        return false;
    }

    // Texture names are made in the panel's context, which exists once the panel was shown.
    if (!pnlOgl->context())
        pnlOgl->grabFramebuffer();
    if (!pnlOgl->context()) {
        w_.showError(kTitle, messageText(files.ftsPath + ": no OpenGL context to show the level in"));
        return false;
    }
    // The context is made current before the splash exists and released after the splash's scope
    // ends, so the whole load runs against the panel's context.
    pnlOgl->makeCurrent();
    std::string problem;
    {
        TfntWait splash(w_.frameWidget());
        SplashProgress progress(splash);
        try {
            s.level.Load(files, {.catalogue = &catalogue,
                                 .textures = &s.textures,
                                 .vertexLimit = DriverVertexLimit(),
                                 .progress = &progress});
        } catch (const std::exception& e) {
            // The message is only kept here. It is shown after the splash's scope has closed the
            // splash and restored the cursor, so the error box does not appear under a stay-on-top
            // window.
            problem = e.what();
        }
    }
    pnlOgl->doneCurrent();
    if (!problem.empty()) {
        // On failure the level is cleared, so that nothing half-loaded remains behind levelShown
        // and the drawing code.
        s.level.Clear();
        w_.showError(kTitle, messageText(problem));
        return false;
    }
    // The freshly loaded level takes the button's current state, which btnLvlVertexLightClick then
    // keeps in step.
    s.level.vertexLighting = btnLvlVertexLight->isChecked();

    {
        // Filling the box under a signal blocker, with index -1 at the end, leaves no object
        // chosen and does not run the change handler. Items are shown through messageText, which
        // is the same conversion that selectLevelObject and pnlOglDoubleClick pass to findText.
        const QSignalBlocker quiet(cbObjLevel);
        cbObjLevel->clear();
        for (const std::string& name : SortedLevelObjectNames(s.level))
            cbObjLevel->addItem(messageText(name), QByteArray::fromStdString(name)); // the name as the level spells it
        cbObjLevel->setCurrentIndex(-1);
    }
    PlaceCameraForLevel(s.level, s.camera);
    pnlZapLevel->show();
    // The display stopped for the load; the page is already the 3D one, so no page change will
    // start it again.
    setFrameTimer(active());
    request3DFrame();
    return true;
}

void T3DSheet::drawLevelScene(int animationTime) {
    // While the page is inactive nothing is drawn. When it is active, the camera is applied before
    // the level is drawn, and the level is drawn with it.
    if (!active())
        return;
    ForgetBoundTexture();
    s_->camera.Apply();
    DrawLevel(s_->level, s_->camera, animationTime);
}

void T3DSheet::btnLvlVertexLightClick() {
    s_->level.vertexLighting = btnLvlVertexLight->isChecked();
    request3DFrame();
}

void T3DSheet::btnFilDeFerClick() {
    // The polygon mode belongs to the context: it stays for single models too until released.
    if (pnlOgl->context()) {
        // The context is made current only to set the polygon mode and released right after. The
        // redraw is requested even when there is no context.
        pnlOgl->makeCurrent();
        SetLevelWireframe(btnFilDeFer->isChecked());
        pnlOgl->doneCurrent();
    }
    request3DFrame();
}

bool T3DSheet::selectLevelObject(const TScriptObj& script, const std::string& name) {
    if (!levelShown())
        return false;
    // The object must exist in the level, and its converted name must also be an item in the box.
    // Otherwise the sheet stays as it is and the call returns false.
    const TLevelObject* object = LevelObjectNamedBy(s_->level, script, name);
    if (object == nullptr)
        return false;
    const int item = cbObjLevel->findText(messageText(object->name));
    if (item < 0)
        return false;
    // The 3D page is shown first. cbObjLevelChange is then called with byPick false, so the camera
    // moves to the chosen object.
    w_.showSheet(SheetPage::View3D);
    cbObjLevel->setCurrentIndex(item);
    cbObjLevelChange();
    return true;
}

void T3DSheet::pnlOglDoubleClick(int x, int y) {
    if (!levelShown() || !pnlOgl->context())
        return;
    pnlOgl->makeCurrent();
    // Panel pixels to framebuffer pixels (the viewport is in device pixels).
    const qreal ratio = pnlOgl->devicePixelRatioF();
    pnlOgl->applyProjection();
    const TLevelPick pick = PickLevelObject(s_->level, s_->camera, qRound(x * ratio), qRound(y * ratio));
    pnlOgl->doneCurrent();
    // The method is recorded, and logged, even when the pick found nothing or reported a problem.
    s_->lastPickMethod = PickMethodName(pick.method);
    qInfo("level pick by %s: %s", PickMethodName(pick.method),
          pick.index >= 0 ? s_->level.levelObjects[static_cast<std::size_t>(pick.index)].name.c_str() : "nothing");
    if (!pick.problem.empty())
        w_.showError(kTitle, QString::fromStdString(pick.problem));
    // Both a negative index and one past the end of the object list end the method here, after any
    // problem has been shown.
    if (pick.index < 0 || static_cast<std::size_t>(pick.index) >= s_->level.levelObjects.size())
        return;
    const int item = cbObjLevel->findText(messageText(s_->level.levelObjects[static_cast<std::size_t>(pick.index)].name));
    if (item < 0)
        return;
    cbObjLevel->setCurrentIndex(item);
    // byPick true chooses the object without moving the camera, so the view stays where the user
    // clicked.
    cbObjLevelChange(true);
}

} // namespace dodari
