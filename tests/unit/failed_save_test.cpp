// A save that fails, followed by starts while the cause lasts and after it is
// gone: no memo ever changes unless the user saves it, and the text that could
// not be saved exists once, as the program said (kept, then a memo of its own).
#include "store/memo_file.h"
#include "store/rescued_memos.h"
#include "support/faulty_file_ops.h"
#include "support/temp_home.h"
#include "support/unremovable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileOpError;
using platform::FileOps;
using platform::realFileOps;

namespace {

// What makes the save fail, and how it goes away again.
struct Cause {
    const char* name;
    // False when this cause cannot be had here (the test is then skipped).
    bool (*begin)(FaultyFileOps& ops, const QString& memo, const QString& home);
    void (*end)(FaultyFileOps& ops, const QString& memo, const QString& home);
};

// The file itself refuses writing: mode 0444 for an ordinary user, the
// immutable attribute for root (who ignores the mode).
bool setUnwritable(const QString& path, bool on)
{
    if (::geteuid() != 0)
        return ::chmod(QFile::encodeName(path).constData(), on ? 0444 : 0644) == 0;
    return setImmutable(path, on);
}

QString folderOf(const QString& memo) { return QFileInfo(memo).absolutePath() + '/'; }
QString goneFolder(const QString& memo) { return QFileInfo(memo).absolutePath() + ".gone"; }

const Cause causes[] = {
    {"read_only",
     [](FaultyFileOps& ops, const QString& memo, const QString&) {
         ops.refusePath(memo, FileOpError::Access);
         return true;
     },
     [](FaultyFileOps& ops, const QString&, const QString&) {
         ops.refusePath({}, FileOpError::None);
     }},
    {"unwritable_on_disk",
     [](FaultyFileOps&, const QString& memo, const QString&) { return setUnwritable(memo, true); },
     [](FaultyFileOps&, const QString& memo, const QString&) { setUnwritable(memo, false); }},
    {"disk_full",
     [](FaultyFileOps& ops, const QString&, const QString& home) {
         ops.fill(home + '/');
         return true;
     },
     [](FaultyFileOps& ops, const QString&, const QString&) { ops.fill({}); }},
    // The memos on a disk of their own, full; the data folder has room.
    {"memo_disk_full",
     [](FaultyFileOps& ops, const QString& memo, const QString&) {
         ops.fill(folderOf(memo));
         return true;
     },
     [](FaultyFileOps& ops, const QString&, const QString&) { ops.fill({}); }},
    // An unplugged drive or a folder moved away, brought back later.
    {"folder_gone",
     [](FaultyFileOps&, const QString& memo, const QString&) {
         return QDir().rename(QFileInfo(memo).absolutePath(), goneFolder(memo));
     },
     [](FaultyFileOps&, const QString& memo, const QString&) {
         QDir().rename(goneFolder(memo), QFileInfo(memo).absolutePath());
     }},
};

// How many starts follow while the cause lasts, before it goes.
struct Case {
    Cause cause;
    int startsWhileFailing;
};

std::string caseName(const testing::TestParamInfo<Case>& p)
{
    return std::string(p.param.cause.name) + "_then_" +
           std::to_string(p.param.startsWhileFailing) + "_starts";
}

class FailedSave : public testing::TestWithParam<Case> {
protected:
    TempHome home;
    QString data = home.dataFolder();
    QString memos = home.memoFolder();
    QString memo = memos + "200112250903074.TXT";
    const QByteArray original = memofile::encodeMemo(QStringLiteral("元のメモ\nもとのまま"));
    const QByteArray edited =
        memofile::encodeMemo(QStringLiteral("元のメモ\nもとのまま\n書き足した行がここに続く"));
    const QDateTime at = QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12, 300));

    void SetUp() override
    {
        QDir().mkpath(data);
        writeFile(memo, original);
    }
    void TearDown() override
    {
        FaultyFileOps ops;
        GetParam().cause.end(ops, memo, home.root());
    }

    // A start as the program makes it: journals settled, kept texts back.
    void start(FileOps& ops)
    {
        memofile::recoverJournals(ops, data, nullptr, at.addSecs(60));
        rescued::restore(ops, data, memos);
    }

    // Every file under the memo and data folders that holds `bytes`.
    QStringList holding(const QByteArray& bytes) const
    {
        QStringList found;
        for (const QString& folder : {memos, rescued::folder(data)}) {
            for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
                if (readFile(f.absoluteFilePath()) == bytes)
                    found << f.absoluteFilePath();
            }
        }
        return found;
    }
};

TEST_P(FailedSave, ChangesNoMemoAndKeepsTheTextOnce)
{
    const Case& c = GetParam();
    FaultyFileOps ops;
    if (!c.cause.begin(ops, memo, home.root()))
        GTEST_SKIP() << "this cause cannot be made here";

    // The save fails; as the program does, the text is kept elsewhere.
    ASSERT_FALSE(memofile::writeMemo(ops, data, memo, edited).ok());
    rescued::Ledger ledger;
    const bool kept = ledger.keep(ops, data, memo, edited, at).result.ok();

    for (int i = 0; i < c.startsWhileFailing; ++i) {
        start(ops);
        if (QFileInfo::exists(memo)) {
            EXPECT_EQ(readFile(memo), original) << "start " << i + 1 << " while it lasts";
        }
    }
    c.cause.end(ops, memo, home.root());
    for (int i = 0; i < 2; ++i) {
        start(realFileOps());
        EXPECT_EQ(readFile(memo), original) << "start " << i + 1 << " after the cause went";
    }
    EXPECT_TRUE(QDir(data).entryList({"*.journal", "*.tmp"}, QDir::Files | QDir::System).isEmpty())
        << "a journal outlived its failed save";
    // Kept, the text is back as a memo of its own, once; not kept (no room
    // anywhere), it is on no disk and the sheet still holds it.
    EXPECT_EQ(holding(edited).size(), kept ? 1 : 0) << holding(edited).join(' ').toStdString();
}

std::vector<Case> allCases()
{
    std::vector<Case> all;
    for (const Cause& cause : causes)
        for (int starts : {0, 1})
            all.push_back({cause, starts});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, FailedSave, testing::ValuesIn(allCases()), caseName);

} // namespace
