/*
 * Turns Qt paint, resize, key and mouse events on the script list into calls on the ScriptEditor
 * it owns, and keeps the list's own state: the row count, the current row and the top row, which
 * is simply the vertical scroll bar's value. Painting works out the rows in the dirty rectangle
 * and hands each one to paintScriptRow with the selection mapped to model lines; rows past the
 * end, or every row when there is no script, are filled with the window colour. A key goes to
 * editor_.keyDown first; only when that declines is the event's text turned into Windows-1252
 * bytes for keyPress.
 */
#include "app/memo_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/cp1252.h"
#include "script/list_font.h"
#include "script/row_painter.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Every row has the same height, so row positions, counts and hit tests are plain divisions by
// this value.
constexpr int kRowHeight = ListFont::kRowHeight;

// Anything not listed becomes Other; keyPressEvent turns the letters back into Other when Ctrl is
// up.
EditorKey editorKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return EditorKey::Backspace;
    case Qt::Key_Delete: return EditorKey::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditorKey::Enter;
    case Qt::Key_Home: return EditorKey::Home;
    case Qt::Key_End: return EditorKey::End;
    case Qt::Key_Left: return EditorKey::Left;
    case Qt::Key_Right: return EditorKey::Right;
    case Qt::Key_Up: return EditorKey::Up;
    case Qt::Key_Down: return EditorKey::Down;
    case Qt::Key_PageUp: return EditorKey::PageUp;
    case Qt::Key_PageDown: return EditorKey::PageDown;
    case Qt::Key_A: return EditorKey::A;
    case Qt::Key_C: return EditorKey::C;
    case Qt::Key_X: return EditorKey::X;
    case Qt::Key_V: return EditorKey::V;
    case Qt::Key_F: return EditorKey::F;
    case Qt::Key_Y: return EditorKey::Y;
    case Qt::Key_Z: return EditorKey::Z;
    case Qt::Key_F2: return EditorKey::F2;
    case Qt::Key_F3: return EditorKey::F3;
    case Qt::Key_F4: return EditorKey::F4;
    case Qt::Key_F5: return EditorKey::F5;
    case Qt::Key_F6: return EditorKey::F6;
    case Qt::Key_F8: return EditorKey::F8;
    case Qt::Key_F9: return EditorKey::F9;
    default: return EditorKey::Other;
    }
}

// The Windows-1252 byte of a typed character, or none when the code page has no such character.
std::optional<unsigned char> cp1252Byte(char32_t cp)
{
    // Code points above 0xFFFF are refused before conversion is even tried.
    if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0) || cp > 0xFFFF)
        return std::nullopt; // control characters are keys, not text
    std::string utf8;
    appendUtf8(utf8, cp);
    const std::string bytes = cp1252FromUtf8(utf8);
    // A lone '?' byte is taken as the conversion's mark for a missing character, so '?' is
    // accepted only when '?' itself was typed; any result other than one byte is refused too.
    if (bytes.size() != 1 || (bytes[0] == '?' && cp != U'?'))
        return std::nullopt;
    return static_cast<unsigned char>(bytes[0]);
}

} // namespace

// Input methods are off so that each character arrives as a key event with text; mouse tracking
// lets hover moves arrive with no button held.
TScriptListBox::TScriptListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("Memo"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Every row is painted whole, so nothing behind it needs clearing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // The scroll bar's value is the top row index, so one arrow step scrolls exactly one row.
    verticalScrollBar()->setSingleStep(1);
    blinkTimer_.setObjectName(QStringLiteral("timerBlink"));
    blinkTimer_.setInterval(kBlinkInterval);
    // The timer only tells the editor to blink; setActive starts and stops it.
    connect(&blinkTimer_, &QTimer::timeout, this, [this] { editor_.blink(); });
    updateScrollBar();
}

// The editor is detached first so that it cannot call back into a list being torn down; the
// script's pointer is cleared only if it still points at this list.
TScriptListBox::~TScriptListBox() {
    editor_.attach(nullptr, nullptr);
    if (script_ && script_->listBox == this)
        script_->listBox = nullptr;
}

// The editor is reattached together with the host on every call, even for the same script.
void TScriptListBox::setScript(TScriptObj* script) {
    script_ = script;
    if (script_)
        script_->listBox = this;
    editor_.attach(script_, &host_);
    viewport()->update();
}

// Negative counts become zero; a current row past the new end moves to the last row (row 7 with a
// count of 5 becomes 4, a count of 0 gives -1).
void TScriptListBox::setRowCount(int count) {
    rowCount_ = std::max(count, 0);
    if (itemIndex_ >= rowCount_)
        itemIndex_ = rowCount_ > 0 ? rowCount_ - 1 : -1;
    updateScrollBar();
    viewport()->update();
}

// Rows out of range, including any row at or past rowCount_, mean none.
void TScriptListBox::setItemIndex(int row) {
    if (row < -1 || row >= rowCount_)
        row = -1;
    const int previous = itemIndex_;
    itemIndex_ = row;
    if (row >= 0) {
        // Scrolled just far enough for the row to be wholly in view.
        const int fully = std::max(1, viewport()->height() / kRowHeight);
        if (row < topIndex())
            setTopIndex(row);
        else if (row >= topIndex() + fully)
            setTopIndex(row - fully + 1);
    }
    // The old row is repainted to clear its highlight; if it was -1, redrawRow repaints the new
    // current row instead.
    redrawRow(previous);
    redrawRow(itemIndex_);
}

int TScriptListBox::topIndex() const {
    return verticalScrollBar()->value();
}

// Negative rows become 0; QScrollBar also clamps to the range set in updateScrollBar.
void TScriptListBox::setTopIndex(int row) {
    verticalScrollBar()->setValue(std::max(row, 0));
}

int TScriptListBox::visibleRows() const {
    const int h = viewport()->height();
    // Rounds to nearest, unlike the floor used for scrolling: a viewport 2.5 rows tall gives 3.
    return std::max(1, (h + kRowHeight / 2) / kRowHeight);
}

int TScriptListBox::rowAt(const QPoint& pos) const {
    if (pos.y() < 0)
        return -1;
    // x is ignored; a point below the last row gives -1.
    const int row = topIndex() + pos.y() / kRowHeight;
    return row < rowCount_ ? row : -1;
}

int TScriptListBox::dragRowAt(const QPoint& pos) const {
    // While dragging the list follows the mouse, also above and below the rows.
    const int y = pos.y() < 0 ? -kRowHeight : pos.y();
    return std::clamp(topIndex() + y / kRowHeight, 0, std::max(rowCount_ - 1, 0));
}

QRect TScriptListBox::rowRect(int row) const {
    // Rows above the top get a negative y.
    return QRect(0, (row - topIndex()) * kRowHeight, viewport()->width(), kRowHeight);
}

void TScriptListBox::redrawRow(int row) {
    if (row == -1)
        row = itemIndex_;
    // The upper bound lets the partly shown bottom row through.
    if (row < 0 || row < topIndex() || row > topIndex() + visibleRows())
        return;
    viewport()->update(rowRect(row));
}

void TScriptListBox::resetSelectionState() {
    editor_.state().selection.shown = false;
    editor_.state().wordLock = false;
}

void TScriptListBox::scriptLoaded() {
    editor_.scriptLoaded();
}

void TScriptListBox::markSaved() {
    editor_.markSaved();
}

void TScriptListBox::setActive(bool active) {
    if (active) {
        // The caret shows at once instead of after up to one blink interval; turning off leaves
        // caretPhase as it was.
        editor_.state().caretPhase = true;
        blinkTimer_.start();
        redrawRow(-1);
    } else {
        blinkTimer_.stop();
    }
}

void TScriptListBox::setListCursor(const QCursor& cursor) {
    viewport()->setCursor(cursor);
}

void TScriptListBox::updateScrollBar() {
    // The last row can be scrolled up to the bottom edge, never further.
    const int fully = std::max(1, viewport()->height() / kRowHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rowCount_ - fully));
    bar->setPageStep(fully);
}

// The viewport height has changed, so the scroll range and page step are recomputed.
void TScriptListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

// No pixels are moved: paintEvent reads the top row from the scroll bar, so a full repaint is
// enough.
void TScriptListBox::scrollContentsBy(int, int) {
    viewport()->update();
}

bool TScriptListBox::focusNextPrevChild(bool) {
    return false; // Tab belongs to the list, which ignores it, not to focus moves
}

void TScriptListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const RowColours colours = RowColours::system();
    const int top = topIndex();
    // With top 5 and a dirty rectangle two rows tall at the top, bottom()/kRowHeight is 1, so rows
    // 5 and 6 are painted.
    const int first = top + std::max(0, dirty.top() / kRowHeight);
    const int last = top + dirty.bottom() / kRowHeight;
    const ScriptEditorState& state = editor_.state();
    const EditorSelection& sel = state.selection;
    for (int row = first; row <= last; ++row) {
        const QRect rect = rowRect(row);
        if (row >= rowCount_ || !script_) {
            painter.fillRect(rect, colours.window);
            continue;
        }
        RowPaintRequest rq;
        rq.rect = rect;
        rq.modelLine = script_->displayRowToModel(row);
        // Selection rows are display rows and are mapped to model lines the same way as the
        // painted row.
        rq.selStartLine = script_->displayRowToModel(sel.startRow);
        rq.selStartColumn = sel.startColumn;
        rq.selEndLine = script_->displayRowToModel(sel.endRow);
        rq.selEndColumn = sel.endColumn;
        rq.selectionShown = sel.shown;
        rq.caretColumn = sel.caretColumn;
        rq.caretVisible = state.caretPhase;
        rq.selectedState = row == itemIndex_;
        paintScriptRow(painter, *script_, rq, colours);
    }
}

// ---- keys ----------------------------------------------------------------------------------------

void TScriptListBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    EditorKey key = editorKey(event->key());
    if (!ctrl && (key == EditorKey::A || key == EditorKey::C || key == EditorKey::X || key == EditorKey::V ||
                  key == EditorKey::F || key == EditorKey::Y || key == EditorKey::Z))
        key = EditorKey::Other; // a letter typed, not a command: it must not end a typing run
    // The editor sees every key first; a key it handles types nothing.
    if (editor_.keyDown(key, shift, ctrl)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    bool typed = false;
    // Each code point is converted on its own, and keyPress comes before the || so no byte is
    // skipped once one was typed.
    if (!ctrl && !text.isEmpty()) {
        for (const char32_t cp : text.toUcs4()) {
            // Characters Windows-1252 cannot hold are refused, never turned into something else.
            if (const std::optional<unsigned char> byte = cp1252Byte(cp))
                typed = editor_.keyPress(*byte) || typed;
        }
    }
    // Ignored keys go on to the parent widget.
    if (typed)
        event->accept();
    else
        event->ignore();
}

// ---- mouse ---------------------------------------------------------------------------------------

void TScriptListBox::mousePressEvent(QMouseEvent* event) {
    // Focus first, so that the following keys reach the list; a press below the rows still reaches
    // the editor with row -1.
    setFocus(Qt::MouseFocusReason);
    inDoubleClick_ = false;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (row >= 0) {
        setItemIndex(row);
        emit rowClicked(row);
    }
    editor_.mouseDown(row, pos.x(), false);
    event->accept();
}

void TScriptListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double-click as this event.
    inDoubleClick_ = true;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    // The row is set only when it changed, to avoid a needless scroll and redraw.
    if (row >= 0 && row != itemIndex_)
        setItemIndex(row);
    editor_.mouseDown(row, pos.x(), true);
    // The editor sees the double press for any button, but only the left button runs doubleClick;
    // other buttons leave the event unaccepted.
    if (event->button() != Qt::LeftButton)
        return;
    // The hover controller may take the double-click first; with no controller the callback
    // returns false.
    editor_.doubleClick([this](int current, int offset) {
        return hover_ && hover_->onDoubleClick(current, offset);
    });
    event->accept();
}

void TScriptListBox::mouseReleaseEvent(QMouseEvent* event) {
    // Clears the flag so that later moves drag or hover again.
    inDoubleClick_ = false;
    event->accept();
}

void TScriptListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Moves over the gutter are dropped entirely, drags included.
    if (pos.x() < ScriptEditor::kGutter || inDoubleClick_)
        return;
    const Qt::MouseButtons held = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    if (held) {
        // A drag does nothing while the word lock is set or the list is empty.
        if (editor_.state().wordLock || rowCount_ == 0)
            return;
        const int row = dragRowAt(pos);
        if (row != itemIndex_)
            setItemIndex(row);
        editor_.mouseDrag(pos.x());
        return;
    }
    if (hover_)
        hover_->onMouseMove(rowAt(pos), pos.x() - ScriptEditor::kGutter, event->globalPosition().toPoint());
}

} // namespace dodari
