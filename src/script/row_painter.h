#pragma once
// Paints one row of the script list from the document: gutter and its marks, current-line and
// breakpoint bars, inherited-line look, coloured tokens, selection and caret. The list widget
// calls it for each visible row with the row's rectangle.
#include <QColor>
#include <QRect>

class QPainter;

namespace dodari {

class TScriptObj;

// The text starts this many pixels right of the row's left edge; the gutter fills the rest.
constexpr int kScriptTextOrigin = 30;

// The platform colours a row uses.
struct RowColours {
    QColor buttonFace;
    QColor buttonHighlight;
    QColor buttonShadow;
    QColor window;
    QColor highlight;
    QColor windowText = Qt::black;

    // Taken from the application's palette.
    static RowColours system();
};

struct RowPaintRequest {
    int modelLine = -1; // -1: a row outside the display map
    QRect rect;
    // Selection ends as (model line, character column); a line of -1 is outside the map.
    int selStartLine = -1;
    int selStartColumn = 0;
    int selEndLine = -1;
    int selEndColumn = 0;
    bool selectionShown = false;
    int caretColumn = 0;
    bool caretVisible = false;
    bool selectedState = false; // the row is the list's current row (gets the caret)
};

void paintScriptRow(QPainter& painter, const TScriptObj& script, const RowPaintRequest& request,
                    const RowColours& colours);
void paintScriptRow(QPainter& painter, const TScriptObj& script, const RowPaintRequest& request);

namespace row_colours {
inline const QColor CurrentFill{48, 48, 144};
inline const QColor CurrentDark{0, 0, 48};
inline const QColor CurrentLight{127, 127, 255};
inline const QColor BreakpointFill{255, 0, 0};
inline const QColor BreakpointDark{160, 0, 0};
inline const QColor BreakpointLight{255, 96, 96};
inline const QColor InheritedBackground{240, 240, 244};
} // namespace row_colours

} // namespace dodari
