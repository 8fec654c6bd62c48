// What stands under a temporary name (the save journal's, the settings file's,
// the creation index's) before the program writes there: a pipe cannot hold
// the save, a link cannot send the text elsewhere, and a folder fails the save
// at once without harm.
#include "app/info_record.h"
#include "store/creation_index.h"
#include "store/memo_file.h"
#include "support/pipe_guard.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using app::InfoRecord;
using app::SettingsFileResult;
using app::saveSettingsFile;
using platform::FileOpError;
using platform::FileOps;
using platform::realFileOps;
using store::CreationIndex;

namespace {

class TempName;

// One of the program's files written through a temporary name.
struct Writer {
    const char* name;
    QString (*target)(const TempName& t);        // the file the write ends in
    QString (*temporary)(const TempName& t);     // its temporary name
    bool (*write)(const TempName& t);            // true when the write succeeded
    bool (*landed)(const TempName& t);           // the target holds what was written
};

// What stands under the temporary name.
enum class Obstacle { Pipe, LinkToAFile, LinkToNowhere, Folder };

struct Case {
    Writer writer;
    Obstacle obstacle;
};

class TempName : public testing::TestWithParam<Case> {
public:
    TempHome home;
    QString data = home.dataFolder();
    QString memos = home.memoFolder();
    QString memo = memos + "200112250903074.TXT";
    QString outside = home.root() + "/outside/victim";
    const QByteArray text = memofile::encodeMemo(QStringLiteral("新しい本文"));

    void SetUp() override
    {
        QDir().mkpath(data);
        writeFile(memo, "old text");
        QDir().mkpath(QFileInfo(outside).absolutePath());
    }
};

const Writer writers[] = {
    {"journal",
     [](const TempName& t) { return t.memo; },
     [](const TempName& t) { return memofile::journalPath(t.data, t.memo) + ".tmp"; },
     [](const TempName& t) { return memofile::writeMemo(realFileOps(), t.data, t.memo, t.text).ok(); },
     [](const TempName& t) { return readFile(t.memo) == t.text; }},
    {"settings",
     [](const TempName& t) { return t.data + "info.dat"; },
     [](const TempName& t) { return t.data + "info.dat.new"; },
     [](const TempName& t) {
         return saveSettingsFile(t.data + "info.dat", InfoRecord::defaults(t.memos)) ==
                SettingsFileResult::Ok;
     },
     [](const TempName& t) { return readFile(t.data + "info.dat").size() == InfoRecord::size; }},
    {"creation_index",
     [](const TempName& t) { return t.data + "created.idx"; },
     [](const TempName& t) { return t.data + "created.idx.new"; },
     [](const TempName& t) {
         CreationIndex index;
         index.reset(t.memos);
         index.settle(t.memo, 1234567);
         return index.save(realFileOps(), t.data + "created.idx");
     },
     [](const TempName& t) { return readFile(t.data + "created.idx").contains("200112250903074.TXT"); }},
};

std::string caseName(const testing::TestParamInfo<Case>& p)
{
    static const char* obstacles[] = {"pipe", "link_to_a_file", "link_to_nowhere", "folder"};
    return std::string(p.param.writer.name) + "_" + obstacles[int(p.param.obstacle)];
}

TEST_P(TempName, NeitherHoldsTheWriteNorSendsItElsewhere)
{
    const Case& c = GetParam();
    const QString temp = c.writer.temporary(*this);
    const QByteArray targetBefore = readFile(c.writer.target(*this));
    switch (c.obstacle) {
    case Obstacle::Pipe: ASSERT_TRUE(makePipe(temp)); break;
    case Obstacle::LinkToAFile:
        writeFile(outside, "someone else's file");
        ASSERT_TRUE(QFile::link(outside, temp));
        break;
    case Obstacle::LinkToNowhere: ASSERT_TRUE(QFile::link(outside, temp)); break;
    case Obstacle::Folder: ASSERT_TRUE(QDir().mkpath(temp + "/inside")); break;
    }

    bool written = false;
    ASSERT_TRUE(returnsWithoutWaitingOn(temp, [&] { written = c.writer.write(*this); }))
        << "the write waited on a pipe under its temporary name";

    // Nothing went through a link.
    if (c.obstacle == Obstacle::LinkToAFile) {
        EXPECT_EQ(readFile(outside), "someone else's file");
    }
    if (c.obstacle == Obstacle::LinkToNowhere) {
        EXPECT_FALSE(QFileInfo::exists(outside)) << "the write made the file a link pointed to";
    }

    if (c.obstacle == Obstacle::Folder) {
        // Not ours to clear away: the write fails and nothing changes.
        EXPECT_FALSE(written);
        EXPECT_TRUE(QFileInfo(temp + "/inside").isDir());
        EXPECT_EQ(readFile(c.writer.target(*this)), targetBefore);
        return;
    }
    // A stale pipe or link is cleared away and the write goes where it should.
    EXPECT_TRUE(written);
    EXPECT_TRUE(c.writer.landed(*this));
    EXPECT_FALSE(QFileInfo(temp).exists() || QFileInfo(temp).isSymLink())
        << "the temporary name was left behind";
}

std::vector<Case> allCases()
{
    std::vector<Case> all;
    for (const Writer& w : writers)
        for (Obstacle o : {Obstacle::Pipe, Obstacle::LinkToAFile, Obstacle::LinkToNowhere,
                           Obstacle::Folder})
            all.push_back({w, o});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, TempName, testing::ValuesIn(allCases()), caseName);

// A temporary file is made for this user alone, whatever the umask.
TEST(TemporaryFile, IsMadeForThisUserAlone)
{
    TempHome home;
    const QString path = home.root() + "/fresh.tmp";
    FileOps::Handle h = FileOps::invalidHandle;
    ASSERT_EQ(realFileOps().createTemporary(path, h), FileOpError::None);
    ASSERT_EQ(realFileOps().close(h), FileOpError::None);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
