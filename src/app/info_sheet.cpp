/*
 * Turns a catalogue node into caption/value rows and shows them as an HTML table in a selectable
 * label; text() returns the same rows as plain lines. nodeInfo picks one of three shapes. A folder
 * gets its kind and how many entries lie below it. An entry with no archive is a user file, shown
 * with its file on disk. An archive entry gets its archive, offset, sizes, compression and any
 * loose file overriding it. TInfoSheet keeps the last rows, so the copied text matches what is
 * displayed.
 */
#include "app/info_sheet.h"
#include "app/display_text.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/cp1252.h"

namespace dodari {
namespace {

QString bytes(std::int32_t n) {
    // %L1 groups digits by the locale, so 12345 reads "12,345 bytes" in an English locale.
    return QStringLiteral("%L1 bytes").arg(n);
}

} // namespace

std::size_t entriesBelow(const TreeNode& node) {
    std::size_t n = 0;
    // A child entry counts 1 and a child folder adds its own count; an empty folder yields 0.
    for (const auto& child : node.children)
        n += child->isEntry() ? 1 : entriesBelow(*child);
    return n;
}

std::vector<std::pair<QString, QString>> nodeInfo(const Catalogue& catalogue, const TreeNode* node) {
    std::vector<std::pair<QString, QString>> rows;
    // No node gives no rows; showNode then blanks the label.
    if (!node)
        return rows;
    rows.emplace_back(QStringLiteral("Path"), fromGame(Catalogue::GetNodePath(node)));
    if (!node->isEntry()) {
        rows.emplace_back(QStringLiteral("Kind"), QStringLiteral("folder"));
        rows.emplace_back(QStringLiteral("Entries below"), QString::number(entriesBelow(*node)));
        return rows;
    }
    const TOrvNode& rec = *node->data;
    const std::string loose = looseFileFor(catalogue, node);
    // An empty archive name marks a user-added file; an empty loose path means its file is no
    // longer on disk.
    if (rec.archive.empty()) {
        rows.emplace_back(QStringLiteral("Archive"), QStringLiteral("user file"));
        rows.emplace_back(QStringLiteral("File"), loose.empty() ? QStringLiteral("(no longer on disk)") : nativeName(loose));
        return rows;
    }
    rows.emplace_back(QStringLiteral("Archive"), nativeName(rec.archive));
    rows.emplace_back(QStringLiteral("Offset"), QString::number(rec.offset));
    rows.emplace_back(QStringLiteral("Stored size"), bytes(rec.storedSize));
    // Bit 0 of flags marks an imploded (compressed) entry.
    const bool imploded = (rec.flags & 1) != 0;
    // An entry stored as it is keeps no size of its own besides the stored one (the table holds 0).
    rows.emplace_back(QStringLiteral("Uncompressed size"),
                      imploded ? bytes(rec.uncompressedSize)
                               : QStringLiteral("stored uncompressed, ") + bytes(rec.storedSize));
    rows.emplace_back(QStringLiteral("Imploded"), imploded ? QStringLiteral("yes") : QStringLiteral("no"));
    // A non-empty loose path for an archive entry means a file on disk shadows the archived bytes.
    rows.emplace_back(QStringLiteral("Overridden by a loose file"),
                      loose.empty() ? QStringLiteral("no") : QStringLiteral("yes: ") + nativeName(loose));
    return rows;
}

TInfoSheet::TInfoSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoSheet"));
    auto* layout = new QVBoxLayout(this);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::RichText);
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TInfoSheet::showNode(const Catalogue& catalogue, const TreeNode* node) {
    rows_ = nodeInfo(catalogue, node);
    QString html = QStringLiteral("<table cellspacing=\"4\">");
    for (const auto& [caption, value] : rows_)
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(caption.toHtmlEscaped(), value.toHtmlEscaped());
    html += QStringLiteral("</table>");
    // With no rows the label is cleared rather than given an empty table.
    lblInfo->setText(rows_.empty() ? QString() : html);
}

QString TInfoSheet::text() const {
    QStringList lines;
    for (const auto& [caption, value] : rows_)
        lines << caption + QStringLiteral(": ") + value;
    // Lines are joined without a trailing newline; no rows gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace dodari
