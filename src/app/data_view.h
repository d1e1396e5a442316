#pragma once
// The view of an entry that has no viewer of its own: its bytes as text with line numbers when
// they are mostly printable Windows-1252, otherwise as a hex dump (offset, 16 bytes, characters).
//
// Nothing is read before it is shown: rows are painted from a small cache of pages asked of the
// byte source, so an entry of hundreds of megabytes opens at once and scrolls smoothly. In text
// mode the line starts are found a slice at a time while the event loop is idle; the scroll range
// grows as they are found. Whole rows are selected with the mouse (Shift extends) and copied with
// Ctrl+C as the rows' text.
#include <QAbstractScrollArea>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace dodari {

// Random access to the bytes shown. read() fills up to length bytes from offset and returns how
// many it gave (fewer only at the end); it may raise std::exception with a message naming the file.
class IByteSource {
public:
    virtual ~IByteSource() = default;
    virtual std::uint64_t size() const = 0;
    virtual std::size_t read(std::uint64_t offset, std::size_t length, std::uint8_t* out) = 0;
};

// A source over bytes already in memory.
class MemoryByteSource : public IByteSource {
public:
    explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, std::size_t length, std::uint8_t* out) override;

private:
    std::vector<std::uint8_t> bytes_;
};

class TDataView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Mode { Empty, Text, Hex };

    explicit TDataView(QWidget* parent = nullptr);
    ~TDataView() override;

    // Shows a new source (nullptr: nothing). The mode is decided from the first bytes.
    void setSource(std::unique_ptr<IByteSource> source);
    Mode mode() const { return mode_; }
    // Rows known so far: hex rows, or text lines found so far.
    std::int64_t rowCount() const;
    bool lineScanFinished() const { return scanAt_ >= size_; }
    // The text of one row as painted (without the line number), Windows-1252 bytes.
    std::string rowText(std::int64_t row);
    // The selected rows' text, one row a line; empty without a selection.
    std::string selectedText();
    void selectRows(std::int64_t first, std::int64_t last);
    // The problem met while reading, if any (the view then shows it instead of the bytes).
    const QString& readError() const { return error_; }

    // A sample that is mostly printable Windows-1252 (tabs and line ends allowed, no zero byte).
    static bool looksLikeText(const std::uint8_t* bytes, std::size_t size);

    static constexpr std::size_t kPageSize = 64 * 1024;
    static constexpr std::size_t kCachedPages = 32;
    static constexpr std::size_t kScanSlice = 8 * 1024 * 1024;
    static constexpr std::size_t kMaxShownLineBytes = 4096;
    // A copy holds whole rows, at most this many bytes (and at most a million rows).
    static constexpr std::size_t kMaxCopiedBytes = 64 * 1024 * 1024;

signals:
    void linesCounted(qint64 lines, bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Page {
        std::uint64_t index;
        std::vector<std::uint8_t> bytes;
    };
    const Page* page(std::uint64_t index);
    std::size_t bytesAt(std::uint64_t offset, std::size_t length, std::uint8_t* out);
    void scanLines();
    void updateScrollRange();
    std::int64_t rowAt(int y) const;
    int rowHeight() const;

    std::unique_ptr<IByteSource> source_;
    std::uint64_t size_ = 0;
    Mode mode_ = Mode::Empty;
    std::list<Page> pages_; // most recently used first
    std::vector<std::uint64_t> lineStarts_;
    std::vector<std::uint8_t> scanBuffer_; // one slice of the line scan, kept while it runs
    std::uint64_t scanAt_ = 0;
    // The widest line found so far in shown characters (tabs expanded, cut lines at their cut), and
    // where the scan is within the current line: the horizontal range follows what there is.
    std::size_t widestLine_ = 0;
    std::size_t scanColumn_ = 0;
    std::size_t scanLineBytes_ = 0;
    QTimer scanTimer_;
    std::int64_t selFirst_ = -1, selLast_ = -1, anchor_ = -1;
    QString error_;
};

} // namespace dodari
