#include "store/rescued_memos.h"
#include "support/faulty_file_ops.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::FileOpError;
using platform::realFileOps;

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

// The folder's name is synced in the data folder before a text is kept in it:
// after a power cut, the text the program said it kept is there.
TEST_F(Rescued, TheFolderIsSyncedInTheDataFolderBeforeATextIsKeptInIt)
{
    FaultyFileOps ops;
    QString kept;
    ASSERT_TRUE(rescued::keep(ops, data, "text", at, kept).ok());
    const std::vector<std::string>& trace = ops.trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0], "makeFolder " + QDir::cleanPath(rescued::folder(data)).toStdString());
    EXPECT_EQ(trace[1], "syncFolder " + QDir::cleanPath(data).toStdString());
    EXPECT_EQ(trace[2], "createExclusive " + kept.toStdString());

    // Once it is there, it is not made again.
    FaultyFileOps again;
    ASSERT_TRUE(rescued::keep(again, data, "more", at, kept).ok());
    EXPECT_EQ(again.log().front(), "createExclusive");
}

// A folder that cannot be made fails the keeping, named.
TEST_F(Rescued, AFolderThatCannotBeMadeFailsTheKeeping)
{
    FaultyFileOps ops;
    ops.failCall(1, FileOpError::Access);
    QString kept;
    const memofile::WriteResult r = rescued::keep(ops, data, "text", at, kept);
    EXPECT_EQ(r.error, FileOpError::Access);
    EXPECT_EQ(r.where, rescued::folder(data));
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

namespace {

class Ledger : public Rescued {
protected:
    rescued::Ledger ledger;
    rescued::Ledger::Kept keep(const QString& memo, const QByteArray& bytes)
    {
        return ledger.keep(realFileOps(), data, memo, bytes, at);
    }
};

TEST_F(Ledger, FurtherFailuresOfOneMemoRewriteItsOneCopy)
{
    const rescued::Ledger::Kept a1 = keep("/m/a.TXT", "a");
    ASSERT_TRUE(a1.result.ok());
    EXPECT_TRUE(a1.first);
    const rescued::Ledger::Kept a2 = keep("/m/a.TXT", "a longer");
    ASSERT_TRUE(a2.result.ok());
    EXPECT_FALSE(a2.first);   // the user was told where it is
    EXPECT_EQ(a2.path, a1.path);
    EXPECT_EQ(readFile(a1.path), "a longer");

    const rescued::Ledger::Kept b = keep({}, "on the blank sheet");
    EXPECT_TRUE(b.first);
    EXPECT_NE(b.path, a1.path);
    EXPECT_EQ(filesIn(rescued::folder(data)).size(), 2);

    // A copy removed meanwhile is made again, and said again.
    QFile::remove(a1.path);
    const rescued::Ledger::Kept a3 = keep("/m/a.TXT", "again");
    EXPECT_TRUE(a3.first);
    EXPECT_EQ(readFile(a3.path), "again");
}

TEST_F(Ledger, ASaveThatSucceedsDropsTheCopyUnlessTheSheetWasReloadedSince)
{
    const QString a = keep("/m/a.TXT", "a").path;
    const QString b = keep("/m/b.TXT", "b").path;
    ledger.release(realFileOps(), "/m/a.TXT");   // the memo now holds that text
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));

    // The sheet showed its file again: the copy holds text that is nowhere
    // else, and a later save of the memo must not take it away.
    ledger.forgetAll();
    ledger.release(realFileOps(), "/m/b.TXT");
    EXPECT_EQ(readFile(b), "b");
    EXPECT_TRUE(keep("/m/b.TXT", "b2").first);
    EXPECT_EQ(readFile(b), "b");
}

} // namespace
