// A process killed with SIGKILL while it saves memos leaves, once the start-up
// recovery has run, every memo holding exactly its old or its new text.
#include "store/memo_file.h"
#include "support/temp_home.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::realFileOps;

extern char** environ;

namespace {

constexpr int memoCount = 5; // as save_loop keeps

// save_loop as a child whose stdout and stderr come through one pipe.
class SaveLoop {
public:
    explicit SaveLoop(const QString& root, const std::vector<std::string>& extra = {})
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        const QByteArray rootArg = QFile::encodeName(root);
        char exe[] = SAVE_LOOP_EXE;
        std::vector<char*> argv = {exe, const_cast<char*>(rootArg.constData())};
        for (const std::string& arg : extra)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, exe, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~SaveLoop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads the child's output until `line` shows, it ends, or the deadline passes.
    bool waitFor(const std::string& line, QDeadlineTimer deadline)
    {
        while (output_.find(line) == std::string::npos) {
            pollfd p{out_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            char buffer[512];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            output_.append(buffer, size_t(n));
        }
        return true;
    }

    // Reads its output to the end (it ends), then reaps it; true when SIGKILL
    // ended it, false at the deadline or when it exited by itself.
    bool waitKilled(QDeadlineTimer deadline)
    {
        waitFor(std::string(1, '\0'), deadline);
        int status = 0;
        if (!deadline.hasExpired() && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
        return false;
    }

    // SIGKILL; true when that is what ended it (not an exit of its own).
    bool kill()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return waited > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(SaveCrash, KilledDuringSavesLeavesOldOrNewTextAfterRecovery)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString journal = root.filePath(QStringLiteral("journal"));

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Long enough to land anywhere in a few saves, short enough for many runs.
    std::uniform_int_distribution<int> delayMicros(0, 15000);

    constexpr int maxRuns = 40;
    const QDeadlineTimer budget(std::chrono::seconds(20));
    int runs = 0;
    int putBack = 0;
    for (; runs < maxRuns && !budget.hasExpired(); ++runs) {
        SCOPED_TRACE("run " + std::to_string(runs));
        {
            SaveLoop loop(root.path());
            ASSERT_TRUE(loop.started());
            ASSERT_TRUE(loop.waitFor("looping\n", QDeadlineTimer(std::chrono::seconds(10))))
                << loop.output();
            // The point of the test: a kill at an arbitrary moment of a save.
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
            ASSERT_TRUE(loop.kill()) << "save_loop ended by itself: " << loop.output();
        }
        putBack += memofile::recoverJournals(realFileOps(), journal);
        EXPECT_TRUE(QDir(journal).entryList(QDir::Files | QDir::Hidden).isEmpty());

        for (int i = 0; i < memoCount; ++i) {
            const QByteArray memo =
                readFile(root.filePath(QStringLiteral("memos/memo%1.TXT").arg(i)));
            const QByteArray a = readFile(root.filePath(QStringLiteral("ref/A%1").arg(i)));
            const QByteArray b = readFile(root.filePath(QStringLiteral("ref/B%1").arg(i)));
            ASSERT_FALSE(a.isEmpty());
            ASSERT_GT(b.size(), a.size());
            EXPECT_TRUE(memo == a || memo == b)
                << "memo " << i << " holds " << memo.size() << " bytes, neither A ("
                << a.size() << ") nor B (" << b.size() << ")";
        }
        if (testing::Test::HasFailure())
            break;
    }
    if (!testing::Test::HasFailure()) {
        EXPECT_GE(runs, 10) << "too few kills in the time allowed to mean anything";
    }
    std::printf("%d kills, %d memos put back from their journal\n", runs, putBack);
}

QByteArray memoFile(const QTemporaryDir& root, int i)
{
    return readFile(root.filePath(QStringLiteral("memos/memo%1.TXT").arg(i)));
}

// A crash at every file-system call of two rounds of saves (every memo grown,
// then shrunk), each write also cut partway: the kills land inside the saves,
// many leave memos half written, and the start-up recovery must repair every one.
TEST(SaveCrash, KilledAtEveryStepOfTheSavesLeavesOldOrNewText)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString journal = root.filePath(QStringLiteral("journal"));
    QDir memos(root.filePath(QStringLiteral("memos")));

    long calls = 0;
    {
        SaveLoop loop(root.path());
        ASSERT_TRUE(loop.started());
        const std::string mark = "two rounds: ";
        ASSERT_TRUE(loop.waitFor(" calls\n", QDeadlineTimer(std::chrono::seconds(10))))
            << loop.output();
        const size_t at = loop.output().find(mark);
        ASSERT_NE(at, std::string::npos) << loop.output();
        calls = std::stol(loop.output().substr(at + mark.size()));
        ASSERT_TRUE(loop.kill());
    }
    ASSERT_GT(calls, 2 * memoCount * 10) << "a save takes more calls than that";

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cut(1, 999); // thousandths of a write

    std::vector<QByteArray> a(memoCount), b(memoCount);
    for (int i = 0; i < memoCount; ++i) {
        a[i] = readFile(root.filePath(QStringLiteral("ref/A%1").arg(i)));
        b[i] = readFile(root.filePath(QStringLiteral("ref/B%1").arg(i)));
        ASSERT_GT(b[i].size(), a[i].size());
    }

    int halfWritten = 0;
    int putBack = 0;
    for (long k = 1; k <= calls; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        // Every run starts from the short texts, so call k is the same step each time.
        ASSERT_TRUE(memos.removeRecursively());
        const int thousandths = cut(random);
        {
            SaveLoop loop(root.path(), {std::to_string(k), std::to_string(thousandths)});
            ASSERT_TRUE(loop.started());
            ASSERT_TRUE(loop.waitKilled(QDeadlineTimer(std::chrono::seconds(10))))
                << "save_loop did not die at its kill point: " << loop.output();
        }
        for (int i = 0; i < memoCount; ++i) {
            const QByteArray memo = memoFile(root, i);
            if (memo != a[i] && memo != b[i])
                ++halfWritten;
        }
        putBack += memofile::recoverJournals(realFileOps(), journal);
        EXPECT_TRUE(QDir(journal).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(memos.entryList(QDir::Files).size(), memoCount)
            << "recovery made or lost a memo";
        for (int i = 0; i < memoCount; ++i) {
            const QByteArray memo = memoFile(root, i);
            EXPECT_TRUE(memo == a[i] || memo == b[i])
                << "memo " << i << " holds " << memo.size() << " bytes, neither A ("
                << a[i].size() << ") nor B (" << b[i].size() << ")";
        }
        if (testing::Test::HasFailure())
            break;
    }
    std::printf("%ld kills, one at each file-system call of two rounds of saves; "
                "%d memos found half written and repaired; %d put back from their journal\n",
                calls, halfWritten, putBack);
    EXPECT_GT(halfWritten, 0) << "no kill left a memo half written";
}

} // namespace
