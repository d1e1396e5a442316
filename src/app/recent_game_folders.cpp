/*
 * Keeps the recent folders as one string list under a single settings key, and writes and syncs it
 * on every change. folders() only hides folders that are no longer directories and leaves them
 * stored, so a folder that comes back shows again.
 */
#include "app/recent_game_folders.h"

#include <QDir>
#include <QFileInfo>

namespace dodari {

namespace {

const QString kKey = QStringLiteral("recentGameFolders");

QString normalised(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

RecentGameFolders::RecentGameFolders(QSettings* settings) : external_(settings) {}

QSettings& RecentGameFolders::settings() const {
    // Uses the settings passed in, or the default-constructed own_ when none were.
    return external_ ? *external_ : own_;
}

QStringList RecentGameFolders::stored() const {
    return settings().value(kKey).toStringList();
}

QStringList RecentGameFolders::folders() const {
    QStringList existing;
    for (const QString& f : stored())
        if (QFileInfo(f).isDir())
            existing << f;
    return existing;
}

void RecentGameFolders::add(const QString& folder) {
    // Cleaning the absolute path makes "games/x/" and "games/x" one entry, so removeAll followed
    // by prepend moves an existing folder to the front instead of duplicating it.
    const QString f = normalised(folder);
    QStringList list = stored();
    list.removeAll(f);
    list.prepend(f);
    // With kKept = 5, a sixth entry drops the oldest one from the end.
    while (list.size() > kKept)
        list.removeLast();
    settings().setValue(kKey, list);
    settings().sync();
}

void RecentGameFolders::clear() {
    settings().remove(kKey);
    settings().sync();
}

} // namespace dodari
