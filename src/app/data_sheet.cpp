/*
 * Builds the Data page: a caption label above a TDataView, fed by an EntrySource that adapts the
 * archive's EntryByteReader to IByteSource. showEntry clears the page, installs a new source and
 * records its size. The caption is rebuilt then, and again on each linesCounted signal while the
 * view is still counting lines.
 */
#include "app/data_sheet.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <memory>

#include "app/data_view.h"
#include "archive/entry_byte_reader.h"

namespace dodari {

namespace {

// Each read from the view goes straight to the reader with the same offset and length.
class EntrySource : public IByteSource {
public:
    EntrySource(const Catalogue& catalogue, const TreeNode* node) : reader_(catalogue, node) {}
    std::uint64_t size() const override { return reader_.size(); }
    std::size_t read(std::uint64_t offset, std::size_t length, std::uint8_t* out) override
    {
        return reader_.read(offset, length, out);
    }

private:
    EntryByteReader reader_;
};

} // namespace

TDataSheet::TDataSheet(QWidget* page) : QObject(page), tbData(page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    lblData = new QLabel;
    lblData->setObjectName(QStringLiteral("lblData"));
    view = new TDataView;
    layout->addWidget(lblData);
    layout->addWidget(view, 1);
    connect(view, &TDataView::linesCounted, this, [this] { updateCaption(); });
}

void TDataSheet::showEntry(const Catalogue& catalogue, const TreeNode* node) {
    // Clearing first means that if building the reader in the next line throws, the sheet is left
    // empty rather than still showing the previous entry.
    clear();
    auto source = std::make_unique<EntrySource>(catalogue, node);
    size_ = source->size();
    view->setSource(std::move(source));
    updateCaption();
}

void TDataSheet::clear() {
    view->setSource(nullptr);
    size_ = 0;
    lblData->clear();
}

void TDataSheet::updateCaption() {
    const QLocale locale = QLocale::system();
    const QString bytes = tr("%1 bytes").arg(locale.toString(size_));
    switch (view->mode()) {
    case TDataView::Mode::Text:
        // While the scan runs the count is partial, hence "so far"; a count of exactly 1 takes the
        // singular word.
        lblData->setText((view->lineScanFinished() ? tr("Text, %1 %2, %3") : tr("Text, %1 %2 so far, %3"))
                             .arg(locale.toString(view->rowCount()), view->rowCount() == 1 ? tr("line") : tr("lines"),
                                  bytes));
        break;
    case TDataView::Mode::Hex:
        lblData->setText(tr("Binary data, %1, as hex").arg(bytes));
        break;
    case TDataView::Mode::Empty:
        lblData->setText(size_ == 0 ? tr("Empty entry") : QString());
        break;
    }
    // A read error replaces whatever caption the mode chose.
    if (!view->readError().isEmpty())
        lblData->setText(view->readError());
}

} // namespace dodari
