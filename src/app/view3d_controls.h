#pragma once
// The object tool bar of the 3D page (`pnlZap`): the four render-mode buttons, the texture list,
// "Center Object", the animation box and the play, pause and next-frame buttons. The bar only
// holds the controls; the window connects them to its handlers.
#include <QFrame>

class QButtonGroup;
class QComboBox;
class QToolButton;

namespace dodari {

// The pictures of the bar's buttons, drawn in code.
enum class View3DGlyph { Points, Wireframe, Faces, FacesAndLines, Textures, Recenter, Play, Pause, NextFrame };
QPixmap view3DGlyph(View3DGlyph glyph);

class TObjectToolBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 29;
    static constexpr int kButtonSize = 24;

    explicit TObjectToolBar(QWidget* parent = nullptr);

    // Render mode (1 points, 2 wire frame, 3 faces, 4 faces and lines) of the render-mode button
    // that is down, 0 when none is.
    int checkedRenderMode() const;
    // Puts the button of a render mode down (the others up); any other mode leaves all up.
    void showRenderMode(int mode);

    QToolButton* btn3D_Point = nullptr;
    QToolButton* btn3D_Wireframe = nullptr;
    QToolButton* btn3D_Textured = nullptr;
    QToolButton* btn3D_TextureVert = nullptr;
    QToolButton* btnMaps = nullptr;
    QToolButton* btn3D_Recenter = nullptr;
    QComboBox* cbAnimation = nullptr;
    QToolButton* btAnimGo = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnNextFrame = nullptr;
    QButtonGroup* renderModes = nullptr; // group 1: exactly one mode down

private:
    QToolButton* addButton(const char* name, const QString& hint, View3DGlyph glyph, bool toggle);
};

} // namespace dodari
