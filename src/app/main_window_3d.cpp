// The window's 3D page: showing a selected model or a script's mesh, the camera's mouse and wheel
// controls, the render-mode buttons, the texture list, the animation controls and the frame-rate
// display. The drawing itself is the model code's; this file decides what is drawn and when.
#include <QApplication>
#include <QComboBox>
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
#include <string>
#include <vector>

#include "app/animation_picker.h"
#include "app/camera_mouse.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/textures_popup.h"
#include "app/view3d_controls.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/cp1252.h"
#include "platform/tick_count.h"
#include "render3d/bound_texture.h"
#include "render3d/camera.h"
#include "render3d/object_renderer.h"
#include "render3d/t3d_object.h"
#include "render3d/tex_provider.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

const QString kTitle = QStringLiteral("DodAri Viewer");
const QString kAddAnimation = QString::fromUtf8("Add animation\u2026");
constexpr int kWheelNotch = 120; // angle delta of one wheel notch, in eighths of a degree

QString gameText(const std::string& s) {
    return QString::fromStdString(isValidUtf8(s) ? s : utf8FromCp1252(s));
}

// The button face as the model code splits colours: red in the low byte.
std::uint32_t packedColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// A message that names its entry once, first.
std::string namingEntry(const std::string& path, const std::string& problem) {
    return problem.rfind(path, 0) == 0 ? problem : path + ": " + problem;
}

bool isWithin(const QObject* object, const QObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

// Switches the recording of navigation steps off for a scope, however the scope ends.
class RecordingPaused {
public:
    explicit RecordingPaused(bool& flag) : flag_(flag), previous_(flag) { flag_ = false; }
    ~RecordingPaused() { flag_ = previous_; }
    RecordingPaused(const RecordingPaused&) = delete;
    RecordingPaused& operator=(const RecordingPaused&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

struct T3DSheetState {
    TCamera camera;
    TTexProvider textures;
    int lastX = 0;
    int lastY = 0;
    bool focus = false;
    QObject* input = nullptr;
    std::size_t reportedTextureProblems = 0;
    bool textureReportQueued = false;
    // The panel's frame count when the frame-rate display last read it: the display counts from
    // there rather than resetting a counter others read too.
    std::uint64_t framesSeen = 0;

    ~T3DSheetState() {
        delete input; // it reads this state; nothing may reach it once the state is gone
        if (RenderCamera() == &camera)
            SetRenderCamera(nullptr);
    }
};

// Sees the mouse over the 3D panel and the tree, and every wheel turn over the window: the wheel
// belongs to the camera while the 3D focus is set, wherever the pointer is.
class T3DInputFilter : public QObject {
public:
    T3DInputFilter(TfntDodAri* window, T3DSheetState* state) : QObject(window), w_(window), s_(state) {}

    int wheelRemainder = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return mouse(watched, static_cast<QMouseEvent*>(event));
        case QEvent::Enter:
            if (isWithin(watched, w_->tvDir))
                leaveFocus();
            return false;
        case QEvent::Wheel:
            return wheel(watched, static_cast<QWheelEvent*>(event));
        default:
            return false;
        }
    }

private:
    bool mouse(QObject* watched, QMouseEvent* e) {
        if (watched == w_->pnlOgl) {
            const QPoint p = e->position().toPoint();
            if (e->type() == QEvent::MouseMove) {
                TMouseShift shift;
                shift.ctrl = e->modifiers().testFlag(Qt::ControlModifier);
                shift.left = e->buttons().testFlag(Qt::LeftButton);
                shift.right = e->buttons().testFlag(Qt::RightButton);
                shift.middle = e->buttons().testFlag(Qt::MiddleButton);
                w_->pnlOglMouseMove(shift, p.x(), p.y());
            } else {
                w_->pnlOglMouseDown(p.x(), p.y());
            }
        } else if (isWithin(watched, w_->tvDir)) {
            leaveFocus();
        }
        return false;
    }

    bool wheel(QObject* watched, QWheelEvent* e) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != w_ || !w_->focus3D())
            return false;
        wheelRemainder += e->angleDelta().y();
        while (wheelRemainder >= kWheelNotch) {
            wheelRemainder -= kWheelNotch;
            w_->FormMouseWheel(true);
        }
        while (wheelRemainder <= -kWheelNotch) {
            wheelRemainder += kWheelNotch;
            w_->FormMouseWheel(false);
        }
        e->accept();
        return true;
    }

    void leaveFocus() { s_->focus = false; }

    TfntDodAri* w_;
    T3DSheetState* s_;
};

void TfntDodAri::T3DSheetStateDeleter::operator()(T3DSheetState* state) const {
    delete state;
}

// ---- building the page ---------------------------------------------------------------------------

void TfntDodAri::build3DSheet() {
    sheet3D_.reset(new T3DSheetState);
    T3DSheetState& s = *sheet3D_;
    s.camera.SetView({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    s.textures.SetCatalogue(catalogue_.get());
    SetRenderCamera(&s.camera);

    // The bar takes the place of the plain panel the page was laid out with.
    zap = new TObjectToolBar;
    if (QLayout* layout = tb3D->layout()) {
        delete layout->replaceWidget(pnlZap, zap);
        delete pnlZap;
    }
    pnlZap = zap;

    popoMaps = new TTexturesPopup(this);
    connect(popoMaps, &QMenu::aboutToShow, this, [this] { popoMapsPopup(); });
    popoMaps->onChosen = [this](const std::string& path) {
        // The menu is still closing; the selection changes once it has.
        QTimer::singleShot(0, this, [this, path] { mnuPopoMapsClick(path); });
    };

    FPSTimer = new QTimer(this);
    FPSTimer->setObjectName(QStringLiteral("FPSTimer"));
    FPSTimer->setInterval(500);
    connect(FPSTimer, &QTimer::timeout, this, [this] { FPSTimerTimer(); });

    connect(zap->btn3D_Point, &QToolButton::clicked, this, [this] { btn3D_PointClick(); });
    connect(zap->btn3D_Wireframe, &QToolButton::clicked, this, [this] { btn3D_WireframeClick(); });
    connect(zap->btn3D_Textured, &QToolButton::clicked, this, [this] { btn3D_TexturedClick(); });
    connect(zap->btn3D_TextureVert, &QToolButton::clicked, this, [this] { btn3D_TextureVertClick(); });
    connect(zap->btnMaps, &QToolButton::clicked, this, [this] { btnMapsClick(); });
    connect(zap->btn3D_Recenter, &QToolButton::clicked, this, [this] { btn3D_RecenterClick(); });
    connect(zap->cbAnimation, &QComboBox::activated, this, [this](int index) { cbAnimationChange(index); });
    connect(zap->btAnimGo, &QToolButton::clicked, this, [this] { btAnimGoClick(); });
    connect(zap->btnPause, &QToolButton::clicked, this, [this] { btnPauseClick(); });
    connect(zap->btnNextFrame, &QToolButton::clicked, this, [this] { btnNextFrameClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });

    pnlOgl->setMouseTracking(true); // moves without a button only remember the position
    pnlOgl->setFocusPolicy(Qt::ClickFocus);
    pnlOgl->onContextCreated = [this] {
        SetButtonFaceColour(packedColour(pnlOgl->palette().color(QPalette::Button)));
        SetRenderCamera(&sheet3D_->camera);
    };
    pnlOgl->drawScene = [this](int animationTime) { drawObjectScene(animationTime); };
    // Frames follow one another only while the shown object's animation runs.
    pnlOgl->keepDrawing = [this] {
        const T3DObject& o = shownObject();
        return nbView->currentWidget() == tb3D && o.loaded && o.animating && (!o.paused || o.stepRequested);
    };

    s.input = new T3DInputFilter(this, &s);
    pnlOgl->installEventFilter(s.input);
    tvDir->installEventFilter(s.input);
    tvDir->viewport()->installEventFilter(s.input);
    qApp->installEventFilter(s.input);

    chooseAnimationEntry = [this](const std::vector<std::string>& paths) -> std::string {
        if (paths.empty()) {
            showMessage(QStringLiteral("The catalogue holds no animation."));
            return {};
        }
        TAnimationPicker picker(paths, this);
        return picker.exec() == QDialog::Accepted ? picker.chosenPath() : std::string();
    };
    fillAnimationBox();
}

// ---- what the page shows ------------------------------------------------------------------------

TCamera& TfntDodAri::camera() const {
    return sheet3D_->camera;
}

TTexProvider& TfntDodAri::texProvider() const {
    return sheet3D_->textures;
}

T3DObject& TfntDodAri::shownObject() const {
    return script_->object;
}

bool TfntDodAri::focus3D() const {
    return sheet3D_->focus;
}

void TfntDodAri::request3DFrame() {
    pnlOgl->requestFrame();
}

void TfntDodAri::release3DObject() {
    shownObject().Clear(true);
    request3DFrame();
    // Texture names belong to the panel's context; without one there is nothing to delete.
    if (pnlOgl->context()) {
        pnlOgl->makeCurrent();
        sheet3D_->textures.ReleaseAll();
        pnlOgl->doneCurrent();
    } else {
        sheet3D_->textures.ReleaseAll();
    }
    sheet3D_->reportedTextureProblems = 0;
}

void TfntDodAri::reportObjectProblems(const std::string& path, const std::vector<std::string>& problems) {
    if (problems.empty())
        return;
    std::string text;
    for (const std::string& p : problems) {
        if (!text.empty())
            text += '\n';
        text += namingEntry(path, p);
    }
    showError(kTitle, gameText(text));
}

void TfntDodAri::aimCameraAtObject() {
    const TVector3 c = shownObject().centre;
    sheet3D_->camera.SetView({c.x, c.y, c.z - 2.0f}, c, {0.0f, -1.0f, 0.0f});
    request3DFrame();
}

bool TfntDodAri::show3DObject(TreeNode* node) {
    T3DObject& o = shownObject();
    // A model on its own: no script text, no script name, no animations until the user adds some.
    script_->clearScript();
    script_->rebuildDisplayMap();
    script_->scriptName.clear();
    script_->scriptPath.clear();
    script_->scriptNode = nullptr;
    o.ClearAnimations();

    const std::string path = Catalogue::GetNodePath(node);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadEntryData(*catalogue_, node);
    } catch (const std::exception& e) {
        reportEntryError(node, e);
        return false;
    }
    o.LoadFromStream(bytes, path);
    o.Prepare();
    o.renderMode = RenderFaces;
    o.paused = zap->btnPause->isChecked();
    // Whatever part of a damaged model was read is still shown; what was wrong is said once.
    std::vector<std::string> problems = o.LoadProblems();
    const bool drawable = !o.mesh.vertices.empty();
    if (problems.empty() && !drawable)
        problems.push_back(path + ": the model holds no vertex");
    reportObjectProblems(path, problems);
    if (!drawable)
        return false;
    aimCameraAtObject();
    zap->showRenderMode(o.renderMode);
    fillAnimationBox();
    return true;
}

bool TfntDodAri::loadScriptObject() {
    T3DObject& o = shownObject();
    bool found = false;
    try {
        found = script_->loadMesh();
    } catch (const std::exception& e) {
        showError(kTitle, gameText(namingEntry(script_->scriptPath, e.what())));
        return false;
    }
    if (!found || !o.loaded)
        return false;
    reportObjectProblems(o.filePath, o.LoadProblems());
    o.paused = zap->btnPause->isChecked();
    aimCameraAtObject();
    zap->showRenderMode(o.renderMode);
    fillAnimationBox();
    return !o.mesh.vertices.empty();
}

void TfntDodAri::drawObjectScene(int animationTime) {
    T3DObject& o = shownObject();
    if (nbView->currentWidget() != tb3D || !o.loaded)
        return;
    T3DSheetState& s = *sheet3D_;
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
            T3DSheetState& st = *sheet3D_;
            st.textureReportQueued = false;
            const auto& problems = st.textures.Problems();
            if (problems.size() <= st.reportedTextureProblems)
                return;
            std::string text;
            for (std::size_t i = st.reportedTextureProblems; i < problems.size(); ++i)
                text += (text.empty() ? "" : "\n") + problems[i];
            st.reportedTextureProblems = problems.size();
            showError(kTitle, gameText(text));
        });
    }
}

// ---- mouse and wheel --------------------------------------------------------------------------

void TfntDodAri::pnlOglMouseDown(int x, int y) {
    sheet3D_->lastX = x;
    sheet3D_->lastY = y;
    sheet3D_->focus = true;
}

void TfntDodAri::pnlOglMouseMove(const TMouseShift& shift, int x, int y) {
    if (cameraMouseRule(shift) == CameraMouseRule::Ignore || nbView->currentWidget() != tb3D)
        return;
    T3DSheetState& s = *sheet3D_;
    s.focus = true;
    pnlOgl->setFocus(Qt::MouseFocusReason);
    if (cameraMouseMove(s.camera, shift, s.lastX, s.lastY, x, y)) {
        s.lastX = x;
        s.lastY = y;
        if (shift.left || shift.middle || shift.right)
            request3DFrame();
    }
}

bool TfntDodAri::FormMouseWheel(bool up) {
    if (!sheet3D_->focus)
        return false;
    cameraWheelNotch(sheet3D_->camera, up);
    request3DFrame();
    return true;
}

// ---- tool bar -----------------------------------------------------------------------------------

void TfntDodAri::btn3D_PointClick() {
    shownObject().renderMode = RenderPoints;
    request3DFrame();
}

void TfntDodAri::btn3D_WireframeClick() {
    shownObject().renderMode = RenderWireframe;
    request3DFrame();
}

void TfntDodAri::btn3D_TexturedClick() {
    shownObject().renderMode = RenderFaces;
    request3DFrame();
}

void TfntDodAri::btn3D_TextureVertClick() {
    shownObject().renderMode = RenderFacesAndLines;
    request3DFrame();
}

void TfntDodAri::btnMapsClick() {
    QToolButton* b = zap->btnMaps;
    popoMaps->popup(b->mapToGlobal(QPoint(0, b->height() + 1)));
}

void TfntDodAri::popoMapsPopup() {
    popoMaps->fill(textureMenuEntries(*catalogue_, shownObject()));
}

void TfntDodAri::mnuPopoMapsClick(const std::string& path) {
    TreeNode* node = catalogue_->FindNodeByPath(path);
    if (!node)
        return;
    pushBack();
    RecordingPaused off(recording_);
    selectNode(node);
}

void TfntDodAri::btn3D_RecenterClick() {
    // The axes follow the new view direction, so that the mouse keeps turning about the camera.
    TCamera& c = sheet3D_->camera;
    c.SetView(c.eye, shownObject().centre, c.up);
    request3DFrame();
}

// ---- animation ----------------------------------------------------------------------------------

void TfntDodAri::fillAnimationBox() {
    const T3DObject& o = shownObject();
    QComboBox* box = zap->cbAnimation;
    const QSignalBlocker quiet(box);
    box->clear();
    int current = -1;
    for (int i = 0; i < o.animationTable.Count(); ++i) {
        box->addItem(gameText(o.animationTable.Name(i)));
        if (current < 0 && !o.currentAnimationName.empty() && o.animationTable.ValueAt(i) == o.currentAnimationName)
            current = i;
    }
    box->addItem(kAddAnimation);
    box->setCurrentIndex(current);
}

void TfntDodAri::cbAnimationChange(int index) {
    T3DObject& o = shownObject();
    const int count = o.animationTable.Count();
    std::string file;
    if (index == count) {
        const std::string chosen = chooseAnimationEntry ? chooseAnimationEntry(teaEntryPaths(*catalogue_)) : std::string();
        if (chosen.empty()) {
            fillAnimationBox(); // the box shows the animation that plays, not "Add animation…"
            return;
        }
        const std::string name = addedAnimationName(o.animationTable, chosen);
        o.SetAnimationFile(name, chosen);
        fillAnimationBox();
        zap->cbAnimation->setCurrentIndex(o.animationTable.IndexOfName(name));
        zap->btAnimGo->setChecked(true); // trying an animation means seeing it move
        file = chosen;
    } else if (index >= 0 && index < count) {
        file = o.animationTable.ValueAt(index);
    } else {
        return;
    }

    std::vector<std::string> problems;
    std::string shownPath = file;
    try {
        if (!o.LoadAnimation(file, *catalogue_, &problems)) {
            // Animations added from anywhere in the catalogue are stored by their full path.
            TreeNode* node = catalogue_->FindTreeNode(file);
            if (node && node->isEntry())
                o.LoadAnimationFromBytes(ReadEntryData(*catalogue_, node), file, Catalogue::GetNodePath(node), &problems);
        }
    } catch (const std::exception& e) {
        showError(kTitle, gameText(namingEntry(file, e.what())));
    }
    reportObjectProblems(shownPath, problems);
    pnlOgl->setAnimationStartTick(GetTickCount());
    o.lastFrameShown = -1;
    o.SetAnimating(zap->btAnimGo->isChecked());
    request3DFrame();
}

void TfntDodAri::btAnimGoClick() {
    T3DObject& o = shownObject();
    pnlOgl->setAnimationStartTick(GetTickCount());
    o.lastFrameShown = -1;
    o.SetAnimating(zap->btAnimGo->isChecked());
    request3DFrame();
}

void TfntDodAri::btnPauseClick() {
    shownObject().paused = zap->btnPause->isChecked();
    request3DFrame();
}

void TfntDodAri::btnNextFrameClick() {
    T3DObject& o = shownObject();
    if (o.paused) {
        o.stepRequested = true;
        request3DFrame();
    }
}

// ---- panel size, page changes, frame rate ------------------------------------------------------

void TfntDodAri::Splitter1Moved() {
    if (!pnlOgl->context())
        return;
    pnlOgl->makeCurrent();
    pnlOgl->applyProjection();
    pnlOgl->doneCurrent();
    request3DFrame();
}

void TfntDodAri::nbViewChange3D() {
    // Filling the animation box and the frame-rate display are the debugger's page-switch duties.
    const bool on = nbView->currentWidget() == tb3D;
    sheet3D_->focus = on;
    if (on)
        zap->showRenderMode(shownObject().renderMode);
}

void TfntDodAri::setFrameTimer(bool on) {
    if (!on) {
        FPSTimer->stop();
        return;
    }
    sheet3D_->framesSeen = pnlOgl->frameCount();
    FPSTimer->start();
}

void TfntDodAri::afterScriptRun() {
    // A catalogue selection made while the run pumped messages may have replaced the script;
    // then the dispatch has already shown what there is.
    const T3DObject& o = shownObject();
    if (script_->scriptPath.empty() || !o.loaded || o.mesh.vertices.empty())
        return;
    if (!sheetVisible(tb3D)) {
        // The object had no mesh when the script was selected: nothing was aimed at yet.
        setSheetVisible(tb3D, true);
        aimCameraAtObject();
        update3DPageKeys();
    }
    fillAnimationBox();
    zap->showRenderMode(o.renderMode);
    request3DFrame(); // the run may have dressed the object
}

void TfntDodAri::FPSTimerTimer() {
    const std::uint64_t now = pnlOgl->frameCount();
    const std::uint64_t frames = now >= sheet3D_->framesSeen ? now - sheet3D_->framesSeen : now;
    sheet3D_->framesSeen = now;
    setWindowTitle(savedCaption() + QStringLiteral(" [") + QString::number(frames * 2) + QStringLiteral(" fps]"));
}

} // namespace dodari
