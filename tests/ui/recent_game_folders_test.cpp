// The recent game folders: newest first, each once, five kept, folders that went away not offered.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "app/recent_game_folders.h"

using namespace dodari;

TEST(RecentGameFolders, NewestFirstEachOnceFiveKept)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QSettings settings(root.filePath("settings.ini"), QSettings::IniFormat);
    RecentGameFolders recent(&settings);
    QStringList made;
    for (int i = 0; i < 7; ++i) {
        const QString f = root.filePath(QString("game%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(f));
        made << f;
        recent.add(f);
    }
    EXPECT_EQ(recent.folders(), (QStringList{made[6], made[5], made[4], made[3], made[2]}));

    recent.add(made[3] + "/"); // the same folder with a trailing separator moves up, not in twice
    EXPECT_EQ(recent.folders(), (QStringList{made[3], made[6], made[5], made[4], made[2]}));

    ASSERT_TRUE(QDir(made[6]).removeRecursively()); // gone since: not offered
    EXPECT_EQ(recent.folders(), (QStringList{made[3], made[5], made[4], made[2]}));

    RecentGameFolders again(&settings); // remembered across runs
    EXPECT_EQ(again.folders(), (QStringList{made[3], made[5], made[4], made[2]}));
    again.clear();
    EXPECT_TRUE(recent.folders().isEmpty());
}
