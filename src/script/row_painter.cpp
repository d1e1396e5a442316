/*
 * Paints one row of the script list: the gutter, a background showing the current line, a
 * breakpoint or the selection, the row's glyphs, its tokens and the caret. paintScriptRow reads
 * the line record and text from the script object and the per-style fonts from its ListFont.
 * Tokens are drawn at the pixel offsets already held in the record, so nothing is measured here.
 * Painter state changes are bracketed by save and restore, and all drawing is clipped to the row
 * rectangle.
 */
#include "script/row_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "platform/cp1252.h"
#include "script/glyphs.h"
#include "script/list_font.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

QColor toQColor(AslColour c)
{
    return QColor(aslRed(c), aslGreen(c), aslBlue(c));
}

// Right and bottom as exclusive edges, like the row rectangles the list hands out.
struct Edges {
    // origin is the x of text column 0; every column-to-pixel conversion adds column * charWidth
    // to it.
    int left, top, right, bottom, origin;
    explicit Edges(const QRect& r)
        : left(r.left()), top(r.top()), right(r.left() + r.width()), bottom(r.top() + r.height()),
          origin(r.left() + kScriptTextOrigin)
    {
    }
};

void fillSpan(QPainter& p, const Edges& e, int x0, int x1, const QColor& colour)
{
    // Spans are clamped to the text area so they never cover the gutter or run past the row; an
    // empty or reversed span draws nothing.
    x0 = std::max(x0, e.origin);
    x1 = std::min(x1, e.right);
    if (x1 > x0)
        p.fillRect(QRect(x0, e.top, x1 - x0, e.bottom - e.top), colour);
}

void paintBar(QPainter& p, const Edges& e, const QColor& fill, const QColor& dark, const QColor& light)
{
    fillSpan(p, e, e.origin, e.right, fill);
    const int x0 = e.origin - 1;
    const int x1 = e.right - 2;
    const int y0 = e.top;
    const int y1 = e.bottom - 1;
    // The bottom and right edges are drawn dark and the top and left edges light, framing the
    // filled bar with a bevel.
    p.setPen(dark);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y1, x1, y0);
    p.setPen(light);
    p.drawLine(x1, y0, x0, y0);
    p.drawLine(x0, y0, x0, y1);
}

// The background of an ordinary row, with the part of the selection it holds.
void paintBackground(QPainter& p, const Edges& e, const RowPaintRequest& rq, const QColor& plain,
                     const QColor& highlight, int charWidth)
{
    fillSpan(p, e, e.origin, e.right, plain);
    // No selection is drawn when it is hidden, for a row with no model line, or when either end is
    // negative.
    if (!rq.selectionShown || rq.modelLine < 0 || rq.selStartLine < 0 || rq.selEndLine < 0)
        return;
    int sl = rq.selStartLine, sc = rq.selStartColumn, el = rq.selEndLine, ec = rq.selEndColumn;
    // The ends are ordered so that a selection dragged upward paints the same as one dragged
    // downward.
    if (sl > el || (sl == el && sc > ec)) {
        std::swap(sl, el);
        std::swap(sc, ec);
    }
    const int line = rq.modelLine;
    if (line < sl || line > el)
        return;
    // Example with charWidth 7: a one-line selection from column 2 to 5 fills origin+14 to
    // origin+35. A middle line of a multi-line selection is filled across the whole text area.
    if (sl == el) {
        if (sc != ec)
            fillSpan(p, e, e.origin + sc * charWidth, e.origin + ec * charWidth, highlight);
    } else if (line == sl) {
        fillSpan(p, e, e.origin + sc * charWidth, e.right, highlight);
    } else if (line == el) {
        fillSpan(p, e, e.origin, e.origin + ec * charWidth, highlight);
    } else {
        fillSpan(p, e, e.origin, e.right, highlight);
    }
}

} // namespace

RowColours RowColours::system()
{
    // Without a QGuiApplication, a default-constructed QPalette supplies the colours.
    const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette();
    RowColours c;
    c.buttonFace = pal.color(QPalette::Button);
    c.buttonHighlight = pal.color(QPalette::Light);
    c.buttonShadow = pal.color(QPalette::Dark);
    c.window = pal.color(QPalette::Base);
    c.highlight = pal.color(QPalette::Highlight);
    c.windowText = pal.color(QPalette::Text);
    return c;
}

void paintScriptRow(QPainter& painter, const TScriptObj& script, const RowPaintRequest& request)
{
    paintScriptRow(painter, script, request, RowColours::system());
}

void paintScriptRow(QPainter& p, const TScriptObj& script, const RowPaintRequest& rq,
                    const RowColours& colours)
{
    const ListFont& font = script.listFont();
    const int charWidth = font.charWidth();
    const Edges e(rq.rect);
    p.save();
    p.setClipRect(rq.rect);

    // Gutter.
    p.fillRect(QRect(e.left, e.top, 27, e.bottom - e.top), colours.buttonFace);
    // The gutter is 27 pixels of button face, followed by highlight, shadow and window lines at
    // offsets 27, 28 and 29.
    p.setPen(colours.buttonHighlight);
    p.drawLine(e.left + 27, e.top, e.left + 27, e.bottom - 1);
    p.setPen(colours.buttonShadow);
    p.drawLine(e.left + 28, e.top, e.left + 28, e.bottom - 1);
    p.setPen(colours.window);
    p.drawLine(e.left + 29, e.top, e.left + 29, e.bottom - 1);

    // A row with no model line has no record, so it gets only the gutter, a plain background and
    // possibly the caret.
    const TASL_Ligne* rec = rq.modelLine >= 0 ? script.record(rq.modelLine) : nullptr;
    const bool current = rq.modelLine >= 0 && rq.modelLine == script.programCounter;
    const bool breakpoint = rec && rec->breakpoint;
    const bool executable = rec && isExecutableText(script.lineText(rq.modelLine));
    const bool onBar = current || breakpoint;

    // The current-line bar takes precedence over the breakpoint bar. A breakpoint on the current
    // line shows only as its glyph, and the executable glyph appears only when there is no
    // breakpoint.
    if (current) {
        paintBar(p, e, row_colours::CurrentFill, row_colours::CurrentDark, row_colours::CurrentLight);
        if (breakpoint)
            p.drawImage(e.origin - 28, e.top + 3, breakpointGlyph());
        else if (executable)
            p.drawImage(e.origin - 26, e.top + 6, executableGlyph());
        const QImage& arrow = currentLineGlyph();
        // The arrow is right-aligned two pixels left of the text origin, whatever its width.
        p.drawImage(e.origin - arrow.width() - 2, e.top + 2, arrow);
    } else if (breakpoint) {
        paintBar(p, e, row_colours::BreakpointFill, row_colours::BreakpointDark,
                 row_colours::BreakpointLight);
        p.drawImage(e.origin - 28, e.top + 3, breakpointGlyph());
    } else {
        // Inherited lines get their own background colour, and the selection is still painted over
        // it.
        const QColor& plain = rec && rec->inherited ? row_colours::InheritedBackground : colours.window;
        paintBackground(p, e, rq, plain, colours.highlight, charWidth);
        if (executable)
            p.drawImage(e.origin - 26, e.top + 6, executableGlyph());
    }

    // Text.
    if (rec) {
        const int baseline = e.top + font.ascent();
        // Inherited lines are drawn as one italic run of the raw line text; their record's items
        // are not used.
        if (rec->inherited) {
            p.setFont(font.font(AslStyleItalic));
            p.setPen(onBar ? QColor(Qt::white) : QColor(Qt::black));
            p.drawText(e.origin, baseline, QString::fromStdString(utf8FromCp1252(script.lineText(rq.modelLine))));
        } else {
            // 0xFF lies outside the eight styles and means no font is set yet. A font item with a
            // different style switches fonts, and a string met before any font item falls back to
            // the plain style in the window-text colour.
            std::uint8_t style = 0xFF;
            for (const AslItem& item : rec->items) {
                if (const auto* f = std::get_if<TASL_Fonte>(&item)) {
                    if (f->style != style) {
                        style = f->style;
                        p.setFont(font.font(style));
                    }
                    // On a bar all text is white; elsewhere each run keeps its own colour.
                    p.setPen(onBar ? QColor(Qt::white) : toQColor(f->colour));
                    continue;
                }
                const auto& s = std::get<TASL_String>(item);
                if (s.text.empty() || s.text[0] == ' ')
                    continue; // blanks leave nothing on a filled background
                if (style == 0xFF) {
                    style = AslStyleNone;
                    p.setFont(font.font(style));
                    p.setPen(onBar ? QColor(Qt::white) : colours.windowText);
                }
                // xStart is the token's pixel offset from the text origin, already stored in the
                // line record.
                p.drawText(e.origin + s.xStart, baseline, QString::fromStdString(utf8FromCp1252(s.text)));
            }
        }
    }

    // Caret.
    if (rq.selectedState && rq.caretVisible) {
        // The caret x uses the fixed character width, the same as the selection columns.
        const int x = e.origin + rq.caretColumn * charWidth;
        p.setPen(onBar ? QColor(Qt::white) : QColor(Qt::black));
        p.drawLine(x, e.top + 1, x, e.bottom - 2);
    }
    p.restore();
}

} // namespace dodari
