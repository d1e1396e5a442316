/*
 * Shows an IByteSource either as numbered text lines or as a hex dump. setSource reads the first
 * page to choose the mode. In text mode, scanLines then walks the whole source in slices from a
 * zero-interval timer, recording each line start and the widest line for the scroll ranges.
 * Painting and copying ask rowText for each row, which reads through bytesAt and page(), a
 * most-recently-used list of cached pages. The first exception from the source is kept in error_;
 * it stops the scan and replaces the drawn rows with its message.
 */
#include "app/data_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/cp1252.h"

namespace dodari {

namespace {

// 8 offset digits, two spaces, 16 bytes as "XX ", one space and 16 characters make 75 columns, the
// same layout rowText builds for hex rows.
constexpr int kHexRowChars = 8 + 2 + 16 * 3 + 1 + 16; // offset, gap, bytes, gap, characters
constexpr int kMargin = 4;
// Together with kMaxCopiedBytes, this caps what selectedText gathers.
constexpr std::int64_t kMaxCopiedRows = 1'000'000;

bool printableCp1252(std::uint8_t b)
{
    // Tab, CR and LF count as printable here, so ordinary text with line ends passes.
    if (b == '\t' || b == '\r' || b == '\n')
        return true;
    // Other bytes below 32 and 127 are not printable; of the high bytes, five values are rejected
    // as well.
    if (b < 32 || b == 127)
        return false;
    return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

char shownChar(std::uint8_t b)
{
    // For the hex character column, tab, CR and LF also become '.', so a row stays on one line and
    // keeps its width.
    return (b >= 32 && b != 127 && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) ? static_cast<char>(b)
                                                                                                  : '.';
}

QString fromCp1252(const std::string& bytes)
{
    return QString::fromStdString(utf8FromCp1252(bytes));
}

} // namespace

std::size_t MemoryByteSource::read(std::uint64_t offset, std::size_t length, std::uint8_t* out)
{
    if (offset >= bytes_.size())
        return 0;
    // An offset at or past the end gives zero bytes; otherwise the count is clipped to what
    // remains, e.g. 10 bytes asked at offset 95 of 100 give 5.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
}

bool TDataView::looksLikeText(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return false;
    std::size_t printable = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // A zero byte anywhere in the sample means binary at once.
        if (bytes[i] == 0)
            return false;
        printable += printableCp1252(bytes[i]);
    }
    // E.g. 1000 bytes with 950 printable pass (95000 >= 95000), while 949 printable do not.
    return printable * 100 >= size * 95; // "mostly": a few stray control bytes still read as text
}

TDataView::TDataView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("dataView"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    // A zero-interval timer fires whenever the event loop is idle, so each timeout scans one slice
    // and the window stays responsive.
    scanTimer_.setInterval(0);
    connect(&scanTimer_, &QTimer::timeout, this, &TDataView::scanLines);
}

TDataView::~TDataView() = default;

void TDataView::setSource(std::unique_ptr<IByteSource> source)
{
    scanTimer_.stop();
    // Swapping with an empty vector frees the last slice's memory, which clear() would keep.
    std::vector<std::uint8_t>().swap(scanBuffer_);
    pages_.clear();
    lineStarts_.clear();
    error_.clear();
    // -1 means no selection and no anchor.
    selFirst_ = selLast_ = anchor_ = -1;
    source_ = std::move(source);
    size_ = source_ ? source_->size() : 0;
    scanAt_ = 0;
    widestLine_ = scanColumn_ = scanLineBytes_ = 0;
    mode_ = Mode::Empty;
    if (source_ && size_ > 0) {
        // The sample is at most the first page and is read through the cache, so the first
        // screen's bytes are already cached.
        std::vector<std::uint8_t> sample(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kPageSize)));
        const std::size_t got = bytesAt(0, sample.size(), sample.data());
        mode_ = looksLikeText(sample.data(), got) ? Mode::Text : Mode::Hex;
        if (mode_ == Mode::Text) {
            lineStarts_.push_back(0);
            scanLines(); // the first slice at once, so the first screen is there when shown
            // A source no longer than one slice is fully scanned by the call above, and the timer
            // never starts.
            if (!lineScanFinished())
                scanTimer_.start();
        }
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
}

std::int64_t TDataView::rowCount() const
{
    switch (mode_) {
    case Mode::Hex:
        // Rounded up: 17 bytes give 2 rows, the last one partial.
        return static_cast<std::int64_t>((size_ + 15) / 16);
    case Mode::Text:
        // One row per line start found; a newline that is the last byte opens no further row.
        return static_cast<std::int64_t>(lineStarts_.size());
    case Mode::Empty:
        break;
    }
    return 0;
}

const TDataView::Page* TDataView::page(std::uint64_t index)
{
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->index == index) {
            // A cache hit moves the page to the front, so eviction at the back drops the least
            // recently used page.
            pages_.splice(pages_.begin(), pages_, it);
            return &pages_.front();
        }
    }
    // After a failure no new reads are made; only pages already cached are served.
    if (!error_.isEmpty())
        return nullptr;
    Page p{index, {}};
    const std::uint64_t offset = index * kPageSize;
    // The last page is shorter: with 100000 bytes, page 1 starts at 65536 and holds 34464; a page
    // past the end is empty.
    p.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, size_ - std::min(size_, offset))));
    try {
        // Shrinks to what the source actually gave.
        p.bytes.resize(source_->read(offset, p.bytes.size(), p.bytes.data()));
    } catch (const std::exception& e) {
        error_ = QString::fromLocal8Bit(e.what());
        scanTimer_.stop();
        viewport()->update();
        return nullptr;
    }
    pages_.push_front(std::move(p));
    // Holds at most kCachedPages pages, evicting the oldest use.
    if (pages_.size() > kCachedPages)
        pages_.pop_back();
    return &pages_.front();
}

std::size_t TDataView::bytesAt(std::uint64_t offset, std::size_t length, std::uint8_t* out)
{
    std::size_t done = 0;
    // Stops at the end of the source, on a failed page, or on a page shorter than expected, so it
    // may return fewer bytes than asked.
    while (done < length && offset + done < size_) {
        const std::uint64_t at = offset + done;
        const Page* p = page(at / kPageSize);
        if (!p)
            break;
        const std::size_t within = static_cast<std::size_t>(at % kPageSize);
        if (within >= p->bytes.size())
            break;
        const std::size_t n = std::min(length - done, p->bytes.size() - within);
        std::memcpy(out + done, p->bytes.data() + within, n);
        done += n;
    }
    return done;
}

void TDataView::scanLines()
{
    if (mode_ != Mode::Text || !source_) {
        scanTimer_.stop();
        return;
    }
    // Straight from the source in large reads: the page cache is kept for what is on screen.
    const std::size_t slice = static_cast<std::size_t>(std::min<std::uint64_t>(kScanSlice, size_ - scanAt_));
    std::vector<std::uint8_t>& buffer = scanBuffer_;
    if (buffer.size() < slice)
        buffer.resize(slice);
    std::size_t got = 0;
    try {
        got = source_->read(scanAt_, slice, buffer.data());
    } catch (const std::exception& e) {
        // On failure got stays 0, which the step below takes as the end of the source, so the scan
        // ends.
        error_ = QString::fromLocal8Bit(e.what());
    }
    for (std::size_t i = 0; i < got; ++i) {
        const std::uint8_t b = buffer[i];
        if (b == '\n') {
            widestLine_ = std::max(widestLine_, scanColumn_);
            scanColumn_ = scanLineBytes_ = 0;
            // A newline that is the last byte starts no new line, so "a\n" is one row.
            if (scanAt_ + i + 1 < size_)
                lineStarts_.push_back(scanAt_ + i + 1);
        } else if (scanLineBytes_ < kMaxShownLineBytes) {
            ++scanLineBytes_;
            // As rowText shows it: tabs to the next multiple of four; a carriage return not at all.
            scanColumn_ = b == '\t' ? scanColumn_ + 4 - scanColumn_ % 4 : scanColumn_ + (b == '\r' ? 0 : 1);
        }
    }
    widestLine_ = std::max(widestLine_, scanColumn_);
    scanAt_ = got == 0 ? size_ : scanAt_ + got; // a short source ends the scan
    if (lineScanFinished()) {
        scanTimer_.stop();
        std::vector<std::uint8_t>().swap(scanBuffer_);
    }
    updateScrollRange();
    viewport()->update();
    // The signal lets the caption follow the count while the scan runs and report when it is done.
    emit linesCounted(static_cast<qint64>(lineStarts_.size()), lineScanFinished());
}

std::string TDataView::rowText(std::int64_t row)
{
    std::string out;
    if (row < 0 || row >= rowCount())
        return out;
    if (mode_ == Mode::Hex) {
        std::uint8_t bytes[16];
        const std::uint64_t offset = static_cast<std::uint64_t>(row) * 16;
        const std::size_t n = bytesAt(offset, 16, bytes);
        char head[16];
        // Eight hex digits and two spaces are 10 characters plus the terminator, well within head.
        std::snprintf(head, sizeof head, "%08llX  ", static_cast<unsigned long long>(offset));
        out = head;
        for (std::size_t i = 0; i < 16; ++i) {
            if (i < n) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
                out += hex;
            } else {
                // Bytes missing in the last row are padded with spaces, so its character column
                // lines up with full rows.
                out += "   ";
            }
        }
        out += ' ';
        for (std::size_t i = 0; i < n; ++i)
            out += shownChar(bytes[i]);
        return out;
    }
    const std::uint64_t start = lineStarts_[static_cast<std::size_t>(row)];
    // A row ends where the next line starts; the last known row ends at the end of the source, or
    // at the scan position while the scan runs.
    const std::uint64_t end = static_cast<std::size_t>(row) + 1 < lineStarts_.size()
                                  ? lineStarts_[static_cast<std::size_t>(row) + 1]
                                  : (lineScanFinished() ? size_ : scanAt_);
    // Longer lines are cut at kMaxShownLineBytes bytes.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(end - start, kMaxShownLineBytes));
    std::string raw(length, '\0');
    raw.resize(bytesAt(start, length, reinterpret_cast<std::uint8_t*>(raw.data())));
    // The line-end bytes are trimmed, so CRLF and LF lines show alike.
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
        raw.pop_back();
    for (char c : raw) {
        if (c == '\t')
            out.append(4 - out.size() % 4, ' ');
        else
            out += printableCp1252(static_cast<std::uint8_t>(c)) ? c : '.';
    }
    return out;
}

void TDataView::selectRows(std::int64_t first, std::int64_t last)
{
    selFirst_ = std::min(first, last);
    selLast_ = std::max(first, last);
    viewport()->update();
}

std::string TDataView::selectedText()
{
    std::string text;
    if (selFirst_ < 0)
        return text;
    // Clamped to the rows known so far and to a million rows from the first selected one.
    const std::int64_t last = std::min({selLast_, rowCount() - 1, selFirst_ + kMaxCopiedRows - 1});
    for (std::int64_t r = selFirst_; r <= last; ++r) {
        const std::string row = rowText(r);
        // Stops before the row that would pass the byte cap, so a copy holds only whole rows.
        if (text.size() + row.size() + 1 > kMaxCopiedBytes)
            break;
        text += row;
        text += '\n';
    }
    return text;
}

int TDataView::rowHeight() const
{
    return fontMetrics().height();
}

std::int64_t TDataView::rowAt(int y) const
{
    // The vertical scroll value counts rows, so the row under y is the top row plus the whole row
    // heights above y.
    return verticalScrollBar()->value() + y / std::max(1, rowHeight());
}

void TDataView::updateScrollRange()
{
    const int visibleRows = std::max(1, viewport()->height() / std::max(1, rowHeight()));
    const std::int64_t rows = rowCount();
    // The range is in rows and ends where the last rows fill the view; it is clamped to int.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(rows - visibleRows, INT32_MAX))));
    verticalScrollBar()->setPageStep(visibleRows);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Hex rows have a fixed width; the text width follows the widest line scanned so far, so the
    // range grows as the scan proceeds.
    const int chars = mode_ == Mode::Hex ? kHexRowChars : static_cast<int>(widestLine_) + 12;
    horizontalScrollBar()->setRange(0, std::max(0, chars * charWidth + 2 * kMargin - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth * 4);
}

void TDataView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    // Once a read has failed, only the message is painted, not the rows.
    if (!error_.isEmpty()) {
        p.setPen(Qt::darkRed);
        p.drawText(viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::TextWordWrap, error_);
        return;
    }
    const int h = rowHeight();
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const std::int64_t first = verticalScrollBar()->value();
    // One row more than fits, so a partly visible bottom row is painted too.
    const std::int64_t last = std::min<std::int64_t>(rowCount() - 1, first + viewport()->height() / h + 1);
    // The gutter fits the digits of the row count, at least 4: 12345 rows give 5 digits.
    const int digits = mode_ == Mode::Text ? std::max(4, static_cast<int>(std::to_string(rowCount()).size())) : 0;
    const int gutter = mode_ == Mode::Text ? (digits + 1) * charWidth + kMargin : 0;
    const int x0 = kMargin - horizontalScrollBar()->value();
    for (std::int64_t row = first; row <= last; ++row) {
        const int y = static_cast<int>(row - first) * h;
        const bool selected = row >= selFirst_ && row <= selLast_ && selFirst_ >= 0;
        if (selected)
            p.fillRect(QRect(0, y, viewport()->width(), h), palette().highlight());
        p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        p.drawText(QPoint(x0 + gutter, y + fontMetrics().ascent()), fromCp1252(rowText(row)));
        // Only here does a failed read show up mid-paint.
        if (!error_.isEmpty())
            break; // the read failed while painting: the next paint shows why
        if (mode_ == Mode::Text) {
            // The gutter is painted over the row, so text scrolled left passes beneath the line
            // numbers.
            p.fillRect(QRect(0, y, gutter - kMargin / 2, h), palette().window());
            p.setPen(palette().placeholderText().color());
            p.drawText(QRect(0, y, gutter - kMargin, h), Qt::AlignRight | Qt::AlignVCenter, QString::number(row + 1));
        }
    }
}

void TDataView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TDataView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        const std::string text = selectedText();
        if (!text.empty())
            QApplication::clipboard()->setText(fromCp1252(text));
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectRows(0, rowCount() - 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TDataView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click below the last row selects the last row; with no rows the row is -1 and the click is
    // ignored.
    const std::int64_t row = std::min(rowAt(event->position().toPoint().y()), rowCount() - 1);
    if (row < 0)
        return;
    // Shift extends from the anchor without moving it; a plain click moves the anchor.
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0) {
        selectRows(anchor_, row);
    } else {
        anchor_ = row;
        selectRows(row, row);
    }
}

void TDataView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0)
        return;
    // Dragging above or below the view clamps to the first or last row.
    const std::int64_t row = std::clamp<std::int64_t>(rowAt(event->position().toPoint().y()), 0, rowCount() - 1);
    selectRows(anchor_, row);
}

} // namespace dodari
