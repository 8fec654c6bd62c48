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

extern char** environ;

namespace {

constexpr int memoCount = 5; // as save_loop keeps

// save_loop as a child whose stdout and stderr come through one pipe.
class SaveLoop {
public:
    explicit SaveLoop(const QString& root)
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
        char* argv[] = {exe, const_cast<char*>(rootArg.constData()), nullptr};
        if (::posix_spawn(&pid_, exe, &actions, nullptr, argv, environ) != 0)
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

} // namespace
