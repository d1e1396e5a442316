#pragma once
// Sees the mouse over the 3D panel and the tree, and every wheel turn over the window, for the 3D
// sheet: presses and moves over the panel go to its mouse handlers, the mouse over the tree takes
// the 3D focus away, and the wheel belongs to the camera while the 3D focus is set, wherever the
// pointer is.
#include <QObject>

class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace dodari {

class T3DSheet;

class T3DInputFilter : public QObject {
public:
    // window: the main window (the owner); tree: the catalogue tree.
    T3DInputFilter(QWidget* window, QWidget* tree, T3DSheet* sheet);

    static constexpr int kWheelNotch = 120; // angle delta of one wheel notch, in eighths of a degree
    int wheelRemainder = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouse(QObject* watched, QMouseEvent* e);
    bool wheel(QObject* watched, QWheelEvent* e);

    QWidget* window_;
    QWidget* tree_;
    T3DSheet* sheet_;
};

} // namespace dodari
