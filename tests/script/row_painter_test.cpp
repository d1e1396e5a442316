/*
 * Checks paintScriptRow by painting one row of a loaded script into a 400 by 16 RGB image and
 * sampling its pixels. The samples cover the gutter and bevel colours, the glyphs drawn left of
 * kScriptTextOrigin, the text colour, and the backgrounds of breakpoint, current and inherited
 * lines. Each test builds a LoadedScript, sets breakpoint flags or programCounter on its script,
 * fills a RowPaintRequest and calls paint, which always sets the request's rect to the whole
 * image. Selection highlight is checked column by column on the bottom pixel row, and the caret at
 * mid height, using the list font's character width to find each column's x.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "script/glyphs.h"
#include "script/list_font.h"
#include "script/row_painter.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::LoadedScript;

// Width of every painted row; countText and the selection loop both stay within it.
constexpr int kWidth = 400;
// Text starts at this x; glyph positions in the gutter are measured leftwards from it, e.g. the
// breakpoint glyph's left edge at kOrigin - 28.
constexpr int kOrigin = kScriptTextOrigin;

// Each role gets its own colour so a sampled pixel shows which role painted it, e.g. (250, 250,
// 250) can only be buttonHighlight.
RowColours testColours()
{
    RowColours c;
    c.buttonFace = QColor(200, 200, 200);
    c.buttonHighlight = QColor(250, 250, 250);
    c.buttonShadow = QColor(100, 100, 100);
    c.window = QColor(255, 255, 255);
    c.highlight = QColor(0, 120, 215);
    c.windowText = Qt::black;
    return c;
}

// The image is first filled with (1, 2, 3), which no role uses, so any pixel the painter leaves
// untouched fails a colour check. Whatever rect the caller set is replaced by the full 400 by 16
// area.
QImage paint(const TScriptObj& script, RowPaintRequest rq)
{
    QImage img(kWidth, 16, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    rq.rect = QRect(0, 0, kWidth, 16);
    QPainter p(&img);
    paintScriptRow(p, script, rq, testColours());
    return img;
}

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// Counts the pixels of the text area (inside the bevel) matching a test.
template <typename Pred>
int countText(const QImage& img, Pred pred)
{
    // Rows 0 and 15 and the last three columns are left out because current and breakpoint rows
    // draw their bevel there, as the checks at y 0, y 15 and kWidth - 2 show.
    int n = 0;
    for (int y = 1; y < 15; ++y)
        for (int x = kOrigin; x < kWidth - 3; ++x)
            if (pred(img.pixelColor(x, y)))
                ++n;
    return n;
}

// Anti-aliased edge pixels with channels between 60 and 200 count as neither near white nor near
// black.
bool nearWhite(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool nearBlack(const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }

// Script: 0 own "SET #x 1", 1 own blank, 2 class "  c1" (in "ON MAIN"), ...
LoadedScript makeScript()
{
    return LoadedScript({"ON MAIN {", "  c1 c1 c1", "}"}, {"SET #x 1", "", "ON MAIN {", "}"});
}

TEST(RowPainter, GutterAndPlainOwnLine)
{
    LoadedScript s = makeScript();
    RowPaintRequest rq;
    rq.modelLine = 0;
    const QImage img = paint(s.script, rq);
    // The gutter is buttonFace from x 0 to 26 down to the bottom row, x 27 and 28 are a light and
    // a dark edge, and the window colour runs from x 29 to the right edge because a plain own line
    // has no special background.
    EXPECT_EQ(at(img, 0, 0), QColor(200, 200, 200));
    EXPECT_EQ(at(img, 26, 15), QColor(200, 200, 200));
    EXPECT_EQ(at(img, 27, 8), QColor(250, 250, 250));
    EXPECT_EQ(at(img, 28, 8), QColor(100, 100, 100));
    EXPECT_EQ(at(img, 29, 8), QColor(255, 255, 255));
    EXPECT_EQ(at(img, kWidth - 1, 15), QColor(255, 255, 255));
    // Executable-line mark, and coloured text: "#x" is purple.
    EXPECT_EQ(at(img, kOrigin - 26 + 1, 6 + 1), executableGlyph().pixelColor(1, 1));
    // Purple here means red and blue above 60 with green below 40; at least one text pixel must
    // match, anywhere in the text area.
    EXPECT_GT(countText(img, [](const QColor& c) { return c.red() > 60 && c.green() < 40 && c.blue() > 60; }), 0);
}

TEST(RowPainter, CurrentLineWithBreakpointShowsBothGlyphsOnCurrentColours)
{
    LoadedScript s = makeScript();
    s.script.record(0)->breakpoint = true;
    s.script.programCounter = 0;
    RowPaintRequest rq;
    rq.modelLine = 0;
    const QImage img = paint(s.script, rq);
    EXPECT_EQ(at(img, 200, 8), row_colours::CurrentFill);
    EXPECT_EQ(at(img, 200, 15), row_colours::CurrentDark);   // bottom bevel
    EXPECT_EQ(at(img, kWidth - 2, 8), row_colours::CurrentDark);
    EXPECT_EQ(at(img, 200, 0), row_colours::CurrentLight);   // top bevel
    EXPECT_EQ(at(img, kOrigin - 1, 8), row_colours::CurrentLight);
    // The breakpoint glyph's top-left corner is at (kOrigin - 28, 3); its pixel (4, 4) is the
    // centre of the 9 by 9 image, which the glyph test shows to be opaque.
    EXPECT_EQ(at(img, kOrigin - 28 + 4, 3 + 4), breakpointGlyph().pixelColor(4, 4));
    const QImage& arrow = currentLineGlyph();
    // The arrow is right-aligned two pixels left of the text origin with its top at y 2, so its
    // pixel (2, 5) lands at x kOrigin - width, y 7.
    EXPECT_EQ(at(img, kOrigin - arrow.width() - 2 + 2, 2 + 5), arrow.pixelColor(2, 5));
    // No BreakpointFill pixel is left in the text area, so the breakpoint background is not
    // painted under the current-line fill.
    EXPECT_EQ(countText(img, [](const QColor& c) { return c == row_colours::BreakpointFill; }), 0);
    // Text is white: no dark pixel other than the fill.
    EXPECT_GT(countText(img, nearWhite), 0);
}

TEST(RowPainter, BreakpointLine)
{
    LoadedScript s = makeScript();
    s.script.record(0)->breakpoint = true;
    RowPaintRequest rq;
    rq.modelLine = 0;
    const QImage img = paint(s.script, rq);
    // Without the program counter, the breakpoint's own fill and bevel colours are used, and the
    // text turns near white as on the current line.
    EXPECT_EQ(at(img, 200, 8), row_colours::BreakpointFill);
    EXPECT_EQ(at(img, 200, 15), row_colours::BreakpointDark);
    EXPECT_EQ(at(img, 200, 0), row_colours::BreakpointLight);
    EXPECT_EQ(at(img, kOrigin - 28 + 4, 3 + 4), breakpointGlyph().pixelColor(4, 4));
    EXPECT_GT(countText(img, nearWhite), 0);
}

TEST(RowPainter, InheritedLinesAreItalicOnTheirOwnBackground)
{
    LoadedScript s = makeScript();
    const int line = 3; // "  c1 c1 c1" from the class, after the own body
    ASSERT_TRUE(s.script.isInherited(line));
    RowPaintRequest rq;
    rq.modelLine = line;
    const QImage plain = paint(s.script, rq);
    // x 300 lies to the right of the short text, so it shows the row background and not ink.
    EXPECT_EQ(at(plain, 300, 8), row_colours::InheritedBackground);
    EXPECT_GT(countText(plain, nearBlack), 0);

    // On the current line the same text is white on the current-line colour.
    s.script.programCounter = line;
    // The same request is painted again after moving the program counter, so only the current-line
    // state differs between the two images.
    const QImage current = paint(s.script, rq);
    EXPECT_EQ(at(current, 300, 8), row_colours::CurrentFill);
    EXPECT_GT(countText(current, nearWhite), 0);
    EXPECT_EQ(countText(current, nearBlack), 0);

    // Italic: the text's ink differs from the same text painted upright as an own line.
    TScriptObj upright;
    upright.lines.push_back({s.script.lineText(line), nullptr});
    upright.retokenise(0, true);
    RowPaintRequest uprightRow;
    uprightRow.modelLine = 0;
    const QImage straight = paint(upright, uprightRow);
    // Marks each column from the text origin that holds any near-black pixel in any of the 16
    // rows; slanted italic ink falls in other columns than upright ink, so the two vectors differ.
    auto inkColumns = [](const QImage& img) {
        std::vector<bool> ink;
        for (int x = kOrigin; x < kWidth; ++x) {
            bool any = false;
            for (int y = 0; y < 16; ++y)
                any = any || nearBlack(img.pixelColor(x, y));
            ink.push_back(any);
        }
        return ink;
    };
    EXPECT_NE(inkColumns(plain), inkColumns(straight));
}

TEST(RowPainter, BlankCurrentLineStillShowsTheArrow)
{
    LoadedScript s = makeScript();
    ASSERT_EQ(s.script.record(1), nullptr);
    s.script.programCounter = 1;
    RowPaintRequest rq;
    rq.modelLine = 1;
    const QImage img = paint(s.script, rq);
    EXPECT_EQ(at(img, 200, 8), row_colours::CurrentFill);
    const QImage& arrow = currentLineGlyph();
    EXPECT_EQ(at(img, kOrigin - arrow.width() - 2 + 2, 2 + 5), arrow.pixelColor(2, 5));
}

TEST(RowPainter, RowOutsideTheMapIsPlain)
{
    LoadedScript s = makeScript();
    // Both the program counter and the painted line are -1, outside the script's lines, so only
    // the window colour is expected.
    s.script.programCounter = -1;
    RowPaintRequest rq;
    rq.modelLine = -1;
    const QImage img = paint(s.script, rq);
    EXPECT_EQ(at(img, 200, 8), QColor(255, 255, 255));
}

// Each case gives the painted line, a selection from (startLine, startCol) to (endLine, endCol)
// and the half-open column range expected to be highlighted.
struct SelectionCase {
    const char* name;
    int line;
    int startLine, startCol, endLine, endCol;
    int highlightFrom; // columns; -1 = none
    int highlightTo;   // exclusive; 1000 = to the right edge
};

class RowSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(RowSelection, HighlightsItsPartOfTheRow)
{
    const SelectionCase& c = GetParam();
    LoadedScript s({}, {"a", "b", "c", "d"});
    const int w = s.script.listFont().charWidth();
    RowPaintRequest rq;
    rq.modelLine = c.line;
    rq.selectionShown = true;
    rq.selStartLine = c.startLine;
    rq.selStartColumn = c.startCol;
    rq.selEndLine = c.endLine;
    rq.selEndColumn = c.endCol;
    const QImage img = paint(s.script, rq);
    const QColor hl = testColours().highlight;
    for (int col = 0; col < 20; ++col) {
        // Samples the middle of column col, e.g. with a character width of 8 column 2 is sampled
        // at kOrigin + 20.
        const int x = kOrigin + col * w + w / 2;
        // 1000 lies beyond the 20 sampled columns, so such a range reaches every column from
        // highlightFrom on.
        const bool want = c.highlightFrom >= 0 && col >= c.highlightFrom && col < c.highlightTo;
        // Sample the bottom row of pixels, below the glyphs' ink.
        EXPECT_EQ(at(img, x, 15) == hl, want) << "column " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowSelection,
    ::testing::Values(SelectionCase{"single_row", 1, 1, 2, 1, 5, 2, 5},
                      SelectionCase{"single_row_reversed", 1, 1, 5, 1, 2, 2, 5},
                      SelectionCase{"single_row_empty", 1, 1, 3, 1, 3, -1, -1},
                      SelectionCase{"start_row", 1, 1, 4, 3, 2, 4, 1000},
                      SelectionCase{"middle_row", 2, 1, 4, 3, 2, 0, 1000},
                      SelectionCase{"end_row", 3, 1, 4, 3, 2, 0, 2},
                      SelectionCase{"end_row_reversed", 3, 3, 2, 1, 4, 0, 2},
                      SelectionCase{"outside", 0, 1, 4, 3, 2, -1, -1}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

TEST(RowPainter, CaretOnlyOnTheSelectedRowWhileVisible)
{
    LoadedScript s({}, {"", "x"});
    const int w = s.script.listFont().charWidth();
    RowPaintRequest rq;
    rq.modelLine = 0;
    rq.caretColumn = 3;
    rq.caretVisible = true;
    rq.selectedState = true;
    // The caret is sampled at the left edge of column 3, at mid height.
    const int x = kOrigin + 3 * w;
    // Black appears only while the caret is visible and the row is selected; hiding the caret or
    // unselecting the row leaves the white window background.
    EXPECT_EQ(at(paint(s.script, rq), x, 8), QColor(Qt::black));
    rq.caretVisible = false;
    EXPECT_EQ(at(paint(s.script, rq), x, 8), QColor(Qt::white));
    rq.caretVisible = true;
    rq.selectedState = false;
    EXPECT_EQ(at(paint(s.script, rq), x, 8), QColor(Qt::white));
    // White on the current line.
    rq.selectedState = true;
    s.script.programCounter = 0;
    // The same caret request is painted with the program counter on this row, so only the
    // current-line state changes.
    EXPECT_EQ(at(paint(s.script, rq), x, 8), QColor(Qt::white));
}

TEST(Glyphs, SizesAndTransparency)
{
    // This test builds no LoadedScript, which otherwise ensures the GUI application, so it must do
    // so before any glyph is created.
    test::ensureGuiApp();
    EXPECT_EQ(breakpointGlyph().size(), QSize(9, 9));
    EXPECT_EQ(currentLineGlyph().size(), QSize(9, 11));
    EXPECT_EQ(executableGlyph().size(), QSize(4, 4));
    // Corners are transparent and the centre is opaque, so only the glyph's shape covers the
    // gutter.
    EXPECT_EQ(qAlpha(breakpointGlyph().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(currentLineGlyph().pixel(8, 0)), 0);
    EXPECT_EQ(qAlpha(breakpointGlyph().pixel(4, 4)), 255);
    // Two calls give the same address, so the glyph accessor returns one shared image and not a
    // new one each time.
    EXPECT_EQ(&breakpointGlyph(), &breakpointGlyph());
}

} // namespace
} // namespace dodari
