// The window's 3D page: showing a selected model or a script's mesh, the camera's mouse and wheel
// controls, the render-mode buttons, the texture list, the animation controls and the frame-rate
// display. The drawing itself is the model code's; this file decides what is drawn and when.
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
#include "app/view3d_sheet.h"
#include "app/view3d_sheet_state.h"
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

namespace dodari {

using namespace view3d;

// ---- building the page ---------------------------------------------------------------------------

T3DSheet::T3DSheet(ISheetFrame& frame, IScriptObjectHolder& scripts, QWidget* page, QWidget* tree)
    : QObject(frame.frameWidget()), tb3D(page), w_(frame), scripts_(scripts) {
    auto* layout = new QVBoxLayout(tb3D);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlZap = new TObjectToolBar;
    layout->addWidget(pnlZap);
    pnlZapLevel = new QWidget;
    pnlZapLevel->setObjectName(QStringLiteral("pnlZapLevel"));
    pnlZapLevel->setFixedHeight(29);
    {
        auto* row = new QHBoxLayout(pnlZapLevel);
        row->setContentsMargins(4, 2, 4, 2);
        btnLvlVertexLight = new QToolButton;
        btnLvlVertexLight->setObjectName(QStringLiteral("btnLvlVertexLight"));
        btnLvlVertexLight->setText(QStringLiteral("V"));
        btnLvlVertexLight->setToolTip(QStringLiteral("Show / Hide vertex Lighting"));
        btnLvlVertexLight->setCheckable(true);
        btnLvlVertexLight->setChecked(true);
        btnLvlVertexLight->setFixedSize(24, 24);
        btnFilDeFer = new QToolButton;
        btnFilDeFer->setObjectName(QStringLiteral("btnFilDeFer"));
        btnFilDeFer->setText(QStringLiteral(":o)"));
        btnFilDeFer->setCheckable(true);
        btnFilDeFer->setAutoRaise(true);
        btnFilDeFer->setFixedSize(24, 24);
        cbObjLevel = new QComboBox;
        cbObjLevel->setObjectName(QStringLiteral("cbObjLevel"));
        cbObjLevel->setFixedWidth(289);
        cbObjLevel->setEditable(true);
        cbObjLevel->setInsertPolicy(QComboBox::NoInsert);
        row->addWidget(btnLvlVertexLight);
        row->addWidget(btnFilDeFer);
        row->addSpacing(184 - 32 - 24 - 8);
        row->addWidget(cbObjLevel);
        row->addStretch(1);
    }
    pnlZapLevel->hide();
    layout->addWidget(pnlZapLevel);
    pnlOgl = new GlPanel;
    layout->addWidget(pnlOgl, 1);

    s_ = std::make_unique<T3DSheetState>();
    T3DSheetState& s = *s_;
    s.camera.SetView({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    s.textures.SetCatalogue(&w_.catalogue());
    SetRenderCamera(&s.camera);

    popoMaps = new TTexturesPopup(w_.frameWidget());
    connect(popoMaps, &QMenu::aboutToShow, this, [this] { popoMapsPopup(); });
    popoMaps->onChosen = [this](const std::string& path) {
        // The menu is still closing; the selection changes once it has.
        QTimer::singleShot(0, this, [this, path] { mnuPopoMapsClick(path); });
    };

    FPSTimer = new QTimer(this);
    FPSTimer->setObjectName(QStringLiteral("FPSTimer"));
    FPSTimer->setInterval(500);
    connect(FPSTimer, &QTimer::timeout, this, [this] { FPSTimerTimer(); });

    connect(pnlZap->btn3D_Point, &QToolButton::clicked, this, [this] { btn3D_PointClick(); });
    connect(pnlZap->btn3D_Wireframe, &QToolButton::clicked, this, [this] { btn3D_WireframeClick(); });
    connect(pnlZap->btn3D_Textured, &QToolButton::clicked, this, [this] { btn3D_TexturedClick(); });
    connect(pnlZap->btn3D_TextureVert, &QToolButton::clicked, this, [this] { btn3D_TextureVertClick(); });
    connect(pnlZap->btnMaps, &QToolButton::clicked, this, [this] { btnMapsClick(); });
    connect(pnlZap->btn3D_Recenter, &QToolButton::clicked, this, [this] { btn3D_RecenterClick(); });
    connect(pnlZap->cbAnimation, &QComboBox::activated, this, [this](int index) { cbAnimationChange(index); });
    connect(pnlZap->btAnimGo, &QToolButton::clicked, this, [this] { btAnimGoClick(); });
    connect(pnlZap->btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    connect(pnlZap->btnNextFrame, &QToolButton::clicked, this, [this] { btnNextFrameClick(); });

    pnlOgl->setMouseTracking(true); // moves without a button only remember the position
    pnlOgl->setFocusPolicy(Qt::ClickFocus);
    pnlOgl->onContextCreated = [this] {
        SetButtonFaceColour(packedColour(pnlOgl->palette().color(QPalette::Button)));
        SetRenderCamera(&s_->camera);
    };
    pnlOgl->drawScene = [this](int animationTime) {
        if (levelShown())
            drawLevelScene(animationTime);
        else
            drawObjectScene(animationTime);
    };
    connect(btnLvlVertexLight, &QToolButton::clicked, this, [this] { btnLvlVertexLightClick(); });
    connect(btnFilDeFer, &QToolButton::clicked, this, [this] { btnFilDeFerClick(); });
    connect(cbObjLevel, &QComboBox::activated, this, [this] { cbObjLevelChange(); });
    // Frames follow one another only while the shown object's animation runs.
    pnlOgl->keepDrawing = [this] {
        const T3DObject& o = shownObject();
        return active() && o.loaded && o.animating && (!o.paused || o.stepRequested);
    };

    s.input = new T3DInputFilter(w_.frameWidget(), tree, this);
    pnlOgl->installEventFilter(s.input);
    if (tree) {
        tree->installEventFilter(s.input);
        if (auto* view = qobject_cast<QAbstractScrollArea*>(tree))
            view->viewport()->installEventFilter(s.input);
    }
    qApp->installEventFilter(s.input);

    chooseAnimationEntry = [this](const std::vector<std::string>& paths) -> std::string {
        if (paths.empty()) {
            w_.showMessage(QStringLiteral("The catalogue holds no animation."));
            return {};
        }
        TAnimationPicker picker(paths, w_.frameWidget());
        return picker.exec() == QDialog::Accepted ? picker.chosenPath() : std::string();
    };
}

T3DSheet::~T3DSheet() = default;

bool T3DSheet::active() const {
    return w_.currentSheet() == SheetPage::View3D;
}

// ---- what the page shows ------------------------------------------------------------------------

TCamera& T3DSheet::camera() const {
    return s_->camera;
}

TTexProvider& T3DSheet::texProvider() const {
    return s_->textures;
}

T3DObject& T3DSheet::shownObject() const {
    return scripts_.scriptObj().object;
}

bool T3DSheet::focus3D() const {
    return s_->focus;
}

void T3DSheet::leaveFocus3D() {
    s_->focus = false;
}

void T3DSheet::request3DFrame() {
    pnlOgl->requestFrame();
}

void T3DSheet::release3DObject() {
    // A chosen level object's script object is the level's: it goes back before anything is
    // cleared, so that only the window's own object is.
    IScriptObjectHolder& scripts = scripts_;
    const TScriptObj* lent = scripts.scriptBorrowed() ? &scripts.scriptObj() : nullptr;
    scripts.giveBackScript();
    shownObject().Clear(true);
    // The level goes first: its objects hold texture names of the provider's.
    if (s_->level.loaded || !s_->level.levelObjects.empty()) {
        // A run of the lent script that let this selection through returns into it later.
        if (lent && scripts.givenBackRunPending())
            for (TLevelObject& o : s_->level.levelObjects)
                if (o.script.get() == lent)
                    scripts.keepUntilRunReturns(std::move(o.script));
        s_->level.Clear();
        const QSignalBlocker quiet(cbObjLevel);
        cbObjLevel->clear();
    }
    pnlZapLevel->hide();
    request3DFrame();
    // Texture names belong to the panel's context; without one there is nothing to delete.
    if (pnlOgl->context()) {
        pnlOgl->makeCurrent();
        s_->textures.ReleaseAll();
        pnlOgl->doneCurrent();
    } else {
        s_->textures.ReleaseAll();
    }
    s_->reportedTextureProblems = 0;
}

void T3DSheet::reportObjectProblems(const std::string& path, const std::vector<std::string>& problems) {
    if (problems.empty())
        return;
    std::string text;
    for (const std::string& p : problems) {
        if (!text.empty())
            text += '\n';
        text += namingEntry(path, p);
    }
    w_.showError(kTitle, messageText(text));
}

void T3DSheet::aimCameraAtObject() {
    const TVector3 c = shownObject().centre;
    s_->camera.SetView({c.x, c.y, c.z - 2.0f}, c, {0.0f, -1.0f, 0.0f});
    request3DFrame();
}

bool T3DSheet::show3DObject(TreeNode* node) {
    T3DObject& o = shownObject();
    // A model on its own: no script text, no script name, no animations until the user adds some.
    scripts_.scriptObj().clearScript();
    scripts_.scriptObj().rebuildDisplayMap();
    scripts_.scriptObj().scriptName.clear();
    scripts_.scriptObj().scriptPath.clear();
    scripts_.scriptObj().scriptNode = nullptr;
    o.ClearAnimations();

    const std::string path = Catalogue::GetNodePath(node);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadEntryData(w_.catalogue(), node);
    } catch (const std::exception& e) {
        w_.reportEntryError(node, e);
        return false;
    }
    o.LoadFromStream(bytes, path);
    o.Prepare();
    o.renderMode = RenderFaces;
    o.paused = pnlZap->btnPause->isChecked();
    // Whatever part of a damaged model was read is still shown; what was wrong is said once.
    std::vector<std::string> problems = o.LoadProblems();
    const bool drawable = !o.mesh.vertices.empty();
    if (problems.empty() && !drawable)
        problems.push_back(path + ": the model holds no vertex");
    reportObjectProblems(path, problems);
    if (!drawable)
        return false;
    aimCameraAtObject();
    pnlZap->showRenderMode(o.renderMode);
    fillAnimationBox();
    return true;
}

bool T3DSheet::loadScriptObject() {
    T3DObject& o = shownObject();
    bool found = false;
    try {
        found = scripts_.scriptObj().loadMesh();
    } catch (const std::exception& e) {
        w_.showError(kTitle, messageText(namingEntry(scripts_.scriptObj().scriptPath, e.what())));
        return false;
    }
    if (!found || !o.loaded)
        return false;
    reportObjectProblems(o.filePath, o.LoadProblems());
    o.paused = pnlZap->btnPause->isChecked();
    aimCameraAtObject();
    pnlZap->showRenderMode(o.renderMode);
    fillAnimationBox();
    return !o.mesh.vertices.empty();
}

void T3DSheet::drawObjectScene(int animationTime) {
    T3DObject& o = shownObject();
    if (!active() || !o.loaded)
        return;
    T3DSheetState& s = *s_;
    // Qt binds textures of its own in the panel's context between frames (its frame buffer's), so
    // the remembered binding cannot be trusted from one frame to the next.
    ForgetBoundTexture();
    s.camera.Apply();
    o.Render(animationTime);
    s.camera.DrawAxes();

    // Texture entries that exist but cannot be used are said once per shown object, after the
    // frame (a message box cannot open inside the drawing).
    if (s.textures.Problems().size() > s.reportedTextureProblems && !s.textureReportQueued) {
        s.textureReportQueued = true;
        QTimer::singleShot(0, this, [this] {
            T3DSheetState& st = *s_;
            st.textureReportQueued = false;
            const auto& problems = st.textures.Problems();
            if (problems.size() <= st.reportedTextureProblems)
                return;
            std::string text;
            for (std::size_t i = st.reportedTextureProblems; i < problems.size(); ++i)
                text += (text.empty() ? "" : "\n") + problems[i];
            st.reportedTextureProblems = problems.size();
            w_.showError(kTitle, messageText(text));
        });
    }
}

// ---- mouse and wheel --------------------------------------------------------------------------

void T3DSheet::pnlOglMouseDown(int x, int y) {
    s_->lastX = x;
    s_->lastY = y;
    s_->focus = true;
}

void T3DSheet::pnlOglMouseMove(const TMouseShift& shift, int x, int y) {
    if (cameraMouseRule(shift) == CameraMouseRule::Ignore || !active())
        return;
    T3DSheetState& s = *s_;
    s.focus = true;
    pnlOgl->setFocus(Qt::MouseFocusReason);
    if (cameraMouseMove(s.camera, shift, s.lastX, s.lastY, x, y)) {
        s.lastX = x;
        s.lastY = y;
        if (shift.left || shift.middle || shift.right)
            request3DFrame();
    }
}

bool T3DSheet::FormMouseWheel(bool up) {
    if (!s_->focus)
        return false;
    cameraWheelNotch(s_->camera, up);
    request3DFrame();
    return true;
}

bool T3DSheet::FormKeyDown(int key) {
    if (!active() || !s_->focus)
        return false;
    TCamera& c = s_->camera;
    const auto lift = [&c](float dy) {
        c.eye.y += dy;
        c.target.y += dy;
        c.planesStale = true;
    };
    bool taken = true;
    switch (key) {
    case Qt::Key_PageUp:
        lift(-0.1f);
        taken = false;
        break;
    case Qt::Key_PageDown:
        lift(0.1f);
        taken = false;
        break;
    case Qt::Key_Left:
        c.Strafe(-0.1f);
        break;
    case Qt::Key_Right:
        c.Strafe(0.1f);
        break;
    case Qt::Key_Up:
        c.MoveForward(0.1f);
        break;
    case Qt::Key_Down:
        c.MoveForward(-0.1f);
        break;
    default:
        return false;
    }
    request3DFrame();
    return taken;
}

// ---- tool bar -----------------------------------------------------------------------------------

void T3DSheet::btn3D_PointClick() {
    shownObject().renderMode = RenderPoints;
    request3DFrame();
}

void T3DSheet::btn3D_WireframeClick() {
    shownObject().renderMode = RenderWireframe;
    request3DFrame();
}

void T3DSheet::btn3D_TexturedClick() {
    shownObject().renderMode = RenderFaces;
    request3DFrame();
}

void T3DSheet::btn3D_TextureVertClick() {
    shownObject().renderMode = RenderFacesAndLines;
    request3DFrame();
}

void T3DSheet::btnMapsClick() {
    QToolButton* b = pnlZap->btnMaps;
    popoMaps->popup(b->mapToGlobal(QPoint(0, b->height() + 1)));
}

void T3DSheet::popoMapsPopup() {
    popoMaps->fill(textureMenuEntries(w_.catalogue(), shownObject()));
}

void T3DSheet::mnuPopoMapsClick(const std::string& path) {
    TreeNode* node = w_.catalogue().FindNodeByPath(path);
    if (!node)
        return;
    w_.followToNode(node);
}

void T3DSheet::btn3D_RecenterClick() {
    // The axes follow the new view direction, so that the mouse keeps turning about the camera.
    TCamera& c = s_->camera;
    c.SetView(c.eye, shownObject().centre, c.up);
    request3DFrame();
}

// ---- panel size, page changes, frame rate ------------------------------------------------------

void T3DSheet::Splitter1Moved() {
    if (!pnlOgl->context())
        return;
    pnlOgl->makeCurrent();
    pnlOgl->applyProjection();
    pnlOgl->doneCurrent();
    request3DFrame();
}

void T3DSheet::pageChanged(bool on) {
    // Filling the animation box and the frame-rate display are the debugger's page-switch duties.
    s_->focus = on;
    if (on)
        pnlZap->showRenderMode(shownObject().renderMode);
}

void T3DSheet::setFrameTimer(bool on) {
    if (!on) {
        FPSTimer->stop();
        return;
    }
    s_->framesSeen = pnlOgl->frameCount();
    FPSTimer->start();
}

void T3DSheet::afterScriptRun() {
    // A catalogue selection made while the run pumped messages may have replaced the script;
    // then the dispatch has already shown what there is.
    const T3DObject& o = shownObject();
    if (scripts_.scriptObj().scriptPath.empty() || !o.loaded || o.mesh.vertices.empty())
        return;
    if (!w_.sheetVisible(SheetPage::View3D)) {
        // The object had no mesh when the script was selected: nothing was aimed at yet.
        w_.setSheetVisible(SheetPage::View3D, true);
        aimCameraAtObject();
        w_.update3DPageKeys();
    }
    fillAnimationBox();
    pnlZap->showRenderMode(o.renderMode);
    request3DFrame(); // the run may have dressed the object
}

void T3DSheet::FPSTimerTimer() {
    const std::uint64_t now = pnlOgl->frameCount();
    const std::uint64_t frames = now >= s_->framesSeen ? now - s_->framesSeen : now;
    s_->framesSeen = now;
    w_.setCaptionNote(QStringLiteral(" [") + QString::number(frames * 2) + QStringLiteral(" fps]"));
}

} // namespace dodari
