#include "store/rescued_memos.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class Rescued : public testing::Test {
protected:
    TempHome home;
    QString data = home.dataFolder();
    QString memos = home.memoFolder();
    const QDateTime at = QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12, 300));

    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(Rescued, AKeptTextWaitsInTheDataFolderNamedLikeANewMemo)
{
    QString kept;
    ASSERT_TRUE(rescued::keep(realFileOps(), data, "text\r\nmore", at, kept).ok());
    EXPECT_EQ(kept, rescued::folder(data) + "202612121011123.TXT");
    EXPECT_EQ(readFile(kept), "text\r\nmore");
    // A second one in the same tenth of a second gets a name of its own.
    QString second;
    ASSERT_TRUE(rescued::keep(realFileOps(), data, "other", at, second).ok());
    EXPECT_NE(second, kept);
    EXPECT_EQ(readFile(kept), "text\r\nmore");
}

TEST_F(Rescued, TheNextStartPutsThemBackAsMemosAndNeverOverAnExistingOne)
{
    QDir().mkpath(memos);
    QString kept;
    ASSERT_TRUE(rescued::keep(realFileOps(), data, "kept text", at, kept).ok());
    const QString name = QFileInfo(kept).fileName();
    writeFile(memos + name, "a memo of that very name");   // hand-made, say
    const QStringList restored = rescued::restore(realFileOps(), data, memos);
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(readFile(restored.first()), "kept text");
    EXPECT_EQ(readFile(memos + name), "a memo of that very name");
    EXPECT_TRUE(filesIn(rescued::folder(data)).isEmpty());
    EXPECT_TRUE(rescued::restore(realFileOps(), data, memos).isEmpty());   // once only
}

TEST_F(Rescued, WithoutAMemoFolderTheyWait)
{
    QString kept;
    ASSERT_TRUE(rescued::keep(realFileOps(), data, "kept text", at, kept).ok());
    QDir(memos).removeRecursively();
    EXPECT_TRUE(rescued::restore(realFileOps(), data, memos).isEmpty());
    EXPECT_EQ(readFile(kept), "kept text");
}

} // namespace
