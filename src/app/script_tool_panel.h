#pragma once
// The tool bar of the Script sheet: image buttons whose picture is swapped to show a state, as the
// window swaps pictures between a button and its hidden twins (imgSave1 / imgSave2, imgF91 / imgF92,
// imgHeritage1 / 2 / 3 ...). The twins are drawn in code; a twin named with a disabled face also
// makes its button inactive, so a click on it is never delivered.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "app/navigation_history.h"

namespace dodari {

// What a tool button's picture shows.
enum class ToolGlyph {
    Save, Pak, Heritage, Run, Pause, Step, RunToCursor, Breakpoint, SetCursor, Reset,
    Cut, Copy, Paste, Find, FindNext,
};
// Raised and ready; sunk in while pressed or while its action runs; greyed when it cannot act.
enum class ToolFace { Normal, Pressed, Disabled };

constexpr int kToolFaceSize = 24;

// A face of a glyph, kToolFaceSize pixels square.
QImage drawToolFace(ToolGlyph glyph, ToolFace face);

// The hidden twin of that name ("imgF92", "imgHeritage3" ...): its glyph and face. False for a name
// that is no twin.
bool toolTwin(const QString& name, ToolGlyph& glyph, ToolFace& face);

class TScriptToolPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = kToolFaceSize + 6;

    explicit TScriptToolPanel(QWidget* parent = nullptr);

    // Gives a button the picture of a hidden twin. Unknown names are a programming error and
    // leave the button as it is.
    void showPicture(ImageButton* button, const QString& twinName);
    // The twin whose picture a button shows now.
    static QString pictureOf(const ImageButton* button);
    // Greys a button that has nothing to act on yet (its picture name becomes empty).
    void setInactive(ImageButton* button, ToolGlyph glyph);

    ImageButton* imgSave;
    ImageButton* imgPak;
    ImageButton* imgHeritage;
    ImageButton* imgF9;
    ImageButton* imgPause;
    ImageButton* imgStep;
    ImageButton* imgF4;
    ImageButton* imgF6;
    ImageButton* imgF2;
    ImageButton* imgF5;
    ImageButton* imgCut;
    ImageButton* imgCopy;
    ImageButton* imgPaste;
    ImageButton* imgFind;
    ImageButton* imgNext;
};

} // namespace dodari
