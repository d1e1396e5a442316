// The view for entries without a viewer of their own: text or hex, read lazily, copy of a selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <stdexcept>

#include "app/data_view.h"

using namespace dodari;

namespace {

// A large source whose bytes are computed, counting what is asked of it.
class CountingSource : public IByteSource {
public:
    CountingSource(std::uint64_t size, bool text) : size_(size), text_(text) {}
    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, std::size_t length, std::uint8_t* out) override
    {
        if (offset >= size_)
            return 0;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t at = offset + i;
            out[i] = text_ ? static_cast<std::uint8_t>(at % 40 == 39 ? '\n' : 'a' + at % 26) : static_cast<std::uint8_t>(at * 7);
        }
        bytesRead += n;
        return n;
    }
    std::uint64_t bytesRead = 0;

private:
    std::uint64_t size_;
    bool text_;
};

class FailingSource : public IByteSource {
public:
    std::uint64_t size() const override { return 1000; }
    std::size_t read(std::uint64_t, std::size_t, std::uint8_t*) override
    {
        throw std::runtime_error("big.dat: the archive changed on disk");
    }
};

std::unique_ptr<IByteSource> memory(const std::string& s)
{
    return std::make_unique<MemoryByteSource>(std::vector<std::uint8_t>(s.begin(), s.end()));
}

TEST(DataView, TextOrHexFromTheFirstBytes)
{
    struct Case {
        std::string bytes;
        TDataView::Mode mode;
    };
    const Case cases[] = {
        {"ON INIT\r\n  SET \xA3x 1\r\n\tACCEPT\r\n", TDataView::Mode::Text}, // Windows-1252 and tabs
        {std::string("MZ\0\0\x90\0", 6), TDataView::Mode::Hex},              // a zero byte
        {"abc\x01\x02\x03\x04\x05\x06", TDataView::Mode::Hex},                // too many controls
        {std::string(99, 'a') + "\x1b", TDataView::Mode::Text},               // one stray control of 100
        {"", TDataView::Mode::Empty},
    };
    for (const Case& c : cases) {
        TDataView view;
        view.setSource(memory(c.bytes));
        EXPECT_EQ(view.mode(), c.mode) << c.bytes;
    }
}

TEST(DataView, TextRowsWithoutLineEndsAndTabsExpanded)
{
    TDataView view;
    view.setSource(memory("first\r\n\tsecond\r\n\r\nlast"));
    ASSERT_TRUE(view.lineScanFinished());
    ASSERT_EQ(view.rowCount(), 4);
    EXPECT_EQ(view.rowText(0), "first");
    EXPECT_EQ(view.rowText(1), "    second");
    EXPECT_EQ(view.rowText(2), "");
    EXPECT_EQ(view.rowText(3), "last");
    EXPECT_EQ(view.rowText(4), "");
}

TEST(DataView, HexRowsShowOffsetBytesAndCharacters)
{
    TDataView view;
    view.setSource(memory(std::string("MZ\0\x01", 4) + std::string(14, 'x')));
    ASSERT_EQ(view.mode(), TDataView::Mode::Hex);
    ASSERT_EQ(view.rowCount(), 2);
    EXPECT_EQ(view.rowText(0), "00000000  4D 5A 00 01 78 78 78 78 78 78 78 78 78 78 78 78  MZ..xxxxxxxxxxxx");
    EXPECT_EQ(view.rowText(1), "00000010  78 78" + std::string(14 * 3 + 1, ' ') + " xx");
}

TEST(DataView, ALargeEntryOpensWithoutBeingReadWhole)
{
    for (bool text : {false, true}) {
        auto source = std::make_unique<CountingSource>(300ull << 20, text);
        CountingSource* counting = source.get();
        TDataView view;
        view.resize(800, 600);
        view.setSource(std::move(source));
        view.show();
        QTest::qWait(1);
        // The view scrolls to the end (hex: every row is known at once) and paints there.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.repaint();
        EXPECT_LT(counting->bytesRead, 20ull << 20) << (text ? "text" : "hex");
        if (!text) {
            EXPECT_EQ(view.rowCount(), static_cast<std::int64_t>((300ull << 20) / 16));
            EXPECT_EQ(view.rowText(view.rowCount() - 1).substr(0, 8), "12BFFFF0");
        } else {
            EXPECT_FALSE(view.lineScanFinished());
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.lineScanFinished(); }, 60000));
            EXPECT_EQ(view.rowCount(), static_cast<std::int64_t>((300ull << 20) / 40)); // ends with a line end
        }
    }
}

TEST(DataView, CopyTheSelectedRows)
{
    TDataView view;
    view.resize(400, 300);
    view.setSource(memory("one\r\ntwo\r\nthree\r\n"));
    view.show();
    const int h = view.fontMetrics().height();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, h / 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, h + h / 2));
    EXPECT_EQ(view.selectedText(), "one\ntwo\n");
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "one\ntwo\n");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectedText(), "one\ntwo\nthree\n");
}

// Hex rows of a very large entry: a million of them would be about 76 MB; the copy stops at whole
// rows before the byte limit.
TEST(DataView, ACopyIsBoundedInBytesAndEndsOnAWholeRow)
{
    TDataView view;
    view.setSource(std::make_unique<CountingSource>(300ull << 20, false));
    view.selectRows(0, view.rowCount() - 1);
    const std::string text = view.selectedText();
    const std::size_t rowBytes = view.rowText(0).size() + 1;
    EXPECT_LE(text.size(), TDataView::kMaxCopiedBytes);
    EXPECT_GT(text.size() + rowBytes, TDataView::kMaxCopiedBytes);
    EXPECT_EQ(text.size() % rowBytes, 0u);
    EXPECT_EQ(text.back(), '\n');
}

// The horizontal range is that of the widest line (tabs expanded), not of the longest line the
// view could show.
TEST(DataView, TheHorizontalRangeFollowsTheWidestLine)
{
    const struct {
        const char* name;
        std::string text;
        std::size_t chars; // of the widest line as shown
    } cases[] = {
        {"short lines", "one\r\ntwo\r\n", 3},
        {"a long line", "a\r\n" + std::string(300, 'x') + "\r\nb\r\n", 300},
        {"tabs", "\t\t\tx\r\n", 13},
        {"a cut line", std::string(20000, 'y'), TDataView::kMaxShownLineBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDataView view;
        view.resize(300, 200);
        view.setSource(memory(c.text));
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.lineScanFinished(); }, 5000));
        const int charWidth = view.fontMetrics().horizontalAdvance(QLatin1Char('0'));
        const int content = view.horizontalScrollBar()->maximum() + view.viewport()->width();
        // The gutter of line numbers and the margins come on top of the line itself.
        EXPECT_GE(content, static_cast<int>(c.chars) * charWidth);
        EXPECT_LE(content, std::max(view.viewport()->width(), static_cast<int>(c.chars + 20) * charWidth));
    }
}

TEST(DataView, AReadFailureIsShownNotThrown)
{
    TDataView view;
    view.setSource(std::make_unique<FailingSource>());
    EXPECT_EQ(view.readError(), "big.dat: the archive changed on disk");
    view.show();
    view.repaint(); // paints the message, asks nothing more of the source
}

} // namespace
