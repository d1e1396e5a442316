#pragma once
// The 3D sheet (`tb3D`): the OpenGL panel, the object tool bar with its texture list and animation
// box, the camera's mouse and wheel controls and the frame-rate display. It shows the object of the
// Script sheet's script object (a selected model, or a script's mesh as the script dresses it); the
// frame tells it what was selected and when its page comes and goes.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/script_object_link.h"
#include "app/sheet_frame.h"
#include "script/token_navigation.h"

class QComboBox;
class QTimer;
class QToolButton;
class QWidget;

namespace dodari {

class GlPanel;
class T3DObject;
class TCamera;
class TObjectToolBar;
class TOrv_Level;
class TTexProvider;
class TTexturesPopup;
struct T3DSheetState;
struct TMouseShift;
struct TreeNode;

class T3DSheet : public QObject, public ILevelObjectSelector, public IScriptObjectView {
    Q_OBJECT
public:
    // Lays out the page: the object tool bar, the level tool bar (hidden) and the panel. scripts
    // holds the script object whose 3D object the page shows; the mouse over tree (the frame's
    // catalogue tree, may be null) takes the 3D focus away.
    T3DSheet(ISheetFrame& frame, IScriptObjectHolder& scripts, QWidget* page, QWidget* tree);
    ~T3DSheet() override;

    // The shared camera, the texture provider and the object the page shows (the script object's).
    TCamera& camera() const;
    TTexProvider& texProvider() const;
    T3DObject& shownObject() const;
    // Set by the mouse over the 3D panel and by switching to the 3D page; cleared by the mouse over
    // the tree and by switching to another page. The wheel moves the camera only while it is set.
    bool focus3D() const;
    void leaveFocus3D();

    // ---- what the frame asks of the sheet ----
    // The FTL part of the dispatch; true when an object was loaded.
    bool show3DObject(TreeNode* node);
    // The level part of the dispatch (a DLF, LLF or FTS node): loads the level the node's folder
    // names behind the splash, fills the object box, places the camera and shows the level tool
    // bar; true when the level was loaded. A failed load says so once, naming the file.
    bool showLevel(TreeNode* node);
    bool levelShown() const;
    TOrv_Level& level() const;
    // How the last double-click pick found its object ("selection mode" / "colour IDs").
    const std::string& lastPickMethod() const;
    // The script's mesh after a script was loaded; true when one was loaded.
    bool loadScriptObject();
    // Before a selection shows something else: no object, no cached textures.
    void release3DObject();
    // The page came or went.
    void pageChanged(bool active);
    // After the debugger ran lines: the sheet shows what the script made of its object (and shows
    // itself when the object got its mesh only now).
    void afterScriptRun() override;
    // One more frame of the 3D page: something it shows has changed.
    void request3DFrame() override;
    // Refills `cbAnimation` from the shown object's animation table, "Add animation…" last.
    void fillAnimationBox() override;
    // The frame-rate display: counts frames from now on, or stops and leaves the caption to the
    // caller.
    void setFrameTimer(bool on) override;

    // ---- handlers ----
    void pnlOglMouseDown(int x, int y);
    void pnlOglMouseMove(const TMouseShift& shift, int x, int y);
    // One wheel notch; returns whether the camera took it.
    bool FormMouseWheel(bool up);
    void btn3D_PointClick();
    void btn3D_WireframeClick();
    void btn3D_TexturedClick();
    void btn3D_TextureVertClick();
    void btnMapsClick();
    void popoMapsPopup();
    void mnuPopoMapsClick(const std::string& path);
    void btn3D_RecenterClick();
    // The animation box's choice: an animation of the object's table, or "Add animation…".
    void cbAnimationChange(int index);
    void btAnimGoClick();
    void btnPauseClick();
    void btnNextFrameClick();
    void Splitter1Moved();
    void FPSTimerTimer();
    // The window's key preview on the 3D page: Page Up / Page Down raise and lower the view (the
    // key goes on), the arrows move the camera (the key is taken), all only while the 3D focus is
    // set. Held keys repeat, so the camera moves on while they are down. True: key taken.
    bool FormKeyDown(int key);
    // A script token naming a level object (kind 0): when `script` is one of the shown level's
    // objects and one of them has that instance name, the 3D page shows and the object is chosen
    // in the object box as if the user had chosen it.
    bool selectLevelObject(const TScriptObj& script, const std::string& name) override;
    // The level tool bar.
    void btnLvlVertexLightClick();
    void btnFilDeFerClick();
    // The object box's choice; a pick chooses without moving the camera.
    void cbObjLevelChange(bool byPick = false);
    // A double-click on the panel while a level is shown: the object under the mouse is chosen.
    void pnlOglDoubleClick(int x, int y);
    // Replaceable for tests: choosing one of the catalogue's animation entries (empty: cancelled).
    std::function<std::string(const std::vector<std::string>& paths)> chooseAnimationEntry;

    QWidget* const tb3D;
    TObjectToolBar* pnlZap = nullptr; // the object tool bar
    QWidget* pnlZapLevel = nullptr;
    QToolButton* btnLvlVertexLight = nullptr;
    QToolButton* btnFilDeFer = nullptr;
    QComboBox* cbObjLevel = nullptr;
    GlPanel* pnlOgl = nullptr;
    TTexturesPopup* popoMaps = nullptr;
    QTimer* FPSTimer = nullptr;

private:
    bool active() const;
    void aimCameraAtObject();
    void drawObjectScene(int animationTime);
    void drawLevelScene(int animationTime);
    void reportObjectProblems(const std::string& path, const std::vector<std::string>& problems);

    ISheetFrame& w_;
    IScriptObjectHolder& scripts_;
    std::unique_ptr<T3DSheetState> s_;
};

} // namespace dodari
