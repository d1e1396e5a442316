/*
 * Test helpers that turn byte vectors and text lines into file or archive content, and that lay
 * out folders and files on disk for UI tests. The disk helpers return a gtest AssertionResult, so
 * a test can ASSERT_TRUE on them and see the path that failed. copyTree stops at the first failure
 * and keeps whatever it has already copied. writeGameFile takes a catalogue path with backslashes
 * and writes it under a temporary game folder.
 */
#include "window_test_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace dodari::test {

QByteArray bytes(const std::vector<std::uint8_t>& v) {
    // The QByteArray constructor copies the bytes. An empty vector gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Every line, the last one included, ends in CR LF. For example {"a", "b"} gives a\r\nb\r\n, and
// an empty list gives no bytes.
std::vector<std::uint8_t> crlf(const std::vector<std::string>& lines) {
    std::vector<std::uint8_t> out;
    for (const std::string& l : lines) {
        out.insert(out.end(), l.begin(), l.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

PakInputEntry archiveEntry(const std::string& path, std::vector<std::uint8_t> bytes) {
    // The lambda owns the moved bytes and returns a copy on each call, so the entry can be read
    // any number of times.
    return PakInputEntry{path, [b = std::move(bytes)] { return b; }, std::nullopt};
}

::testing::AssertionResult copyTree(const QString& from, const QString& to) {
    // QDir::Hidden copies dot-files too, and Subdirectories walks the whole tree.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // For example, from /a with src /a/x/y.txt and to /b gives /b/x/y.txt.
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return ::testing::AssertionFailure() << "cannot create " << dst.toStdString();
        } else if (!QDir().mkpath(QFileInfo(dst).path()) || !QFile::copy(src, dst)) {
            return ::testing::AssertionFailure() << "cannot copy " << src.toStdString() << " to " << dst.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeFile(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return ::testing::AssertionFailure() << "cannot create the folder of " << path.toStdString();
    QFile f(path);
    // A short write counts as a failure, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult writeGameFile(const QTemporaryDir& game, const std::string& cataloguePath,
                                         const QByteArray& content) {
    QString native = QString::fromStdString(cataloguePath);
    // For example, DATA\X.BMP becomes DATA/X.BMP before it is joined to the temporary folder.
    native.replace('\\', '/');
    return writeFile(game.filePath(native), content);
}

} // namespace dodari::test
