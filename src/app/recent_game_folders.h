#pragma once
// The game folders opened last, newest first, remembered across runs (QSettings), so that the user
// can switch installations from the File menu instead of going through the folder dialog.
#include <QSettings>
#include <QString>
#include <QStringList>

namespace dodari {

class RecentGameFolders {
public:
    static constexpr int kKept = 5;

    // settings: where the list lives (the application's own settings when null).
    explicit RecentGameFolders(QSettings* settings = nullptr);

    // The remembered folders that still exist, newest first.
    QStringList folders() const;
    // Puts folder first (once; the same folder spelled with or without a trailing separator counts
    // once) and keeps the newest kKept.
    void add(const QString& folder);
    void clear();

private:
    QSettings& settings() const;
    QStringList stored() const;

    QSettings* external_ = nullptr;
    mutable QSettings own_;
};

} // namespace dodari
