/*
 * Lets an entry be dragged out as a file. EntryMimeData offers only a uri-list pointing at a
 * temporary path named after the entry. It writes the entry there the first time a target
 * retrieves that format. prepareFile remembers either the success or the first error, so later
 * calls neither write again nor retry. removeDragLeftover deletes whatever the drag left behind.
 */
#include "app/drag_export.h"

#include <QFile>
#include <QUrl>

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "platform/temp_dir.h"

namespace dodari {

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
}

bool shouldStartDrag(const QPoint& pressed, const QPoint& now) {
    // Either axis alone can pass the threshold: a move of 10 pixels right and 0 down starts a
    // drag, 9 and 9 do not.
    return std::abs(now.x() - pressed.x()) > kDragThreshold || std::abs(now.y() - pressed.y()) > kDragThreshold;
}

std::string dragTempFilePath(const TreeNode& node) {
    return sessionTempFilePath(node.text);
}

bool removeDragLeftover(const std::string& nativeFile) {
    std::error_code ec;
    const std::filesystem::path path(nativeFile);
    // symlink_status looks at a link itself, so a dangling link still counts as present and is
    // removed; when nothing is there, there is nothing to remove.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return true;
    std::filesystem::remove(path, ec);
    return !ec;
}

EntryMimeData::EntryMimeData(const Catalogue& catalogue, const TreeNode* node, std::string nativeFile)
    : catalogue_(catalogue), node_(node), file_(std::move(nativeFile)) {}

QStringList EntryMimeData::formats() const {
    return {kUriList};
}

bool EntryMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kUriList;
}

bool EntryMimeData::prepareFile() const {
    if (written_)
        return true;
    // A failed write is not retried; each later request fails the same way.
    if (!error_.empty())
        return false;
    try {
        // A null node or a folder fails with a message, so the URL is withheld.
        if (!node_ || !node_->isEntry())
            throw std::runtime_error("only entries can be dragged");
        ExtractEntryToFile(file_, catalogue_, node_);
        written_ = true;
    } catch (const std::exception& e) {
        error_ = e.what();
    }
    return written_;
}

QVariant EntryMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kUriList || !prepareFile())
        return {};
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file_)));
    // Callers asking for a list or a URL get the URL as a one-item list; any other type gets the
    // encoded URL ended by CRLF, as a uri-list carries it.
    if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QUrl)
        return QVariantList{url};
    return QByteArray(url.toEncoded() + "\r\n");
}

} // namespace dodari
