// Saves five memos in a loop until it is killed, alternating each memo between
// a short text A and a longer text B, through the same journalled save the
// program uses. Given a folder ROOT it keeps the memos in ROOT/memos, its
// journals in ROOT/journal, and writes the two texts of memo i to ROOT/ref/Ai
// and ROOT/ref/Bi for the checker. Prints "looping" once every memo has been
// rewritten at least once.
//
// Prints "two rounds: N calls" once two rounds of saves (every memo grown,
// then shrunk again) took N file-system calls.
//
// Given also CALL (and CUT, in thousandths), it kills itself with SIGKILL at
// file-system call number CALL of the saves (counted from 1, the memos' first
// creation not included): before the call, or for a write after its first CUT
// thousandths of the bytes went to disk. So every step of a save, and every
// point inside a write, can be the one a crash hits.

#include "store/memo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using platform::FileOpError;
using platform::FileOps;
using platform::describe;
using platform::realFileOps;

namespace {

constexpr int memoCount = 5;

class KillingFileOps final : public FileOps {
public:
    KillingFileOps(FileOps& inner, long killAt, int cutPermille)
        : inner_(inner), killAt_(killAt), cutPermille_(cutPermille) {}

    FileOpError openExisting(const QString& path, Handle& out) override
    {
        step();
        return inner_.openExisting(path, out);
    }
    FileOpError createExclusive(const QString& path, Handle& out) override
    {
        step();
        return inner_.createExclusive(path, out);
    }
    FileOpError createTemporary(const QString& path, Handle& out) override
    {
        step();
        return inner_.createTemporary(path, out);
    }
    FileOpError reserve(Handle h, std::int64_t size) override
    {
        step();
        return inner_.reserve(h, size);
    }
    FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) override
    {
        if (++calls_ == killAt_) {
            const qsizetype cut = data.size() * cutPermille_ / 1000;
            inner_.writeAt(h, offset, data.left(cut));
            die();
        }
        return inner_.writeAt(h, offset, data);
    }
    FileOpError truncate(Handle h, std::int64_t size) override
    {
        step();
        return inner_.truncate(h, size);
    }
    FileOpError sync(Handle h) override
    {
        step();
        return inner_.sync(h);
    }
    FileOpError close(Handle h) override
    {
        step();
        return inner_.close(h);
    }
    FileOpError syncFolder(const QString& folder) override
    {
        step();
        return inner_.syncFolder(folder);
    }
    FileOpError makeFolder(const QString& path) override
    {
        step();
        return inner_.makeFolder(path);
    }
    FileOpError remove(const QString& path) override
    {
        step();
        return inner_.remove(path);
    }
    FileOpError rename(const QString& from, const QString& to) override
    {
        step();
        return inner_.rename(from, to);
    }

    long calls() const { return calls_; }

private:
    void step()
    {
        if (++calls_ == killAt_)
            die();
    }
    [[noreturn]] static void die()
    {
        std::raise(SIGKILL);
        std::abort();
    }

    FileOps& inner_;
    long calls_ = 0;
    long killAt_;
    int cutPermille_;
};

QByteArray memoText(int memo, char version, int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("メモ%1 版%2 行%3 いろはにほへと ちりぬるを わかよたれそ\n")
                    .arg(memo)
                    .arg(QLatin1Char(version))
                    .arg(i);
    return memofile::encodeMemo(text);
}

bool writeReference(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

int fail(const char* what, const QString& path, const memofile::WriteResult& r = {})
{
    std::fprintf(stderr, "save_loop: %s %s: %s %s\n", what, qPrintable(path),
                 qPrintable(describe(r.error)), qPrintable(r.step));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: save_loop ROOT [CALL [CUT]]\n");
        return 1;
    }
    const long killAt = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    const int cutPermille = argc > 3 ? int(std::strtol(argv[3], nullptr, 10)) : 500;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString memos = root.filePath(QStringLiteral("memos"));
    const QString journal = root.filePath(QStringLiteral("journal"));
    const QString ref = root.filePath(QStringLiteral("ref"));
    for (const QString& folder : {memos, journal, ref})
        if (!QDir().mkpath(folder))
            return fail("cannot make", folder);

    FileOps& plain = realFileOps();
    QByteArray texts[memoCount][2];
    QString paths[memoCount];
    for (int i = 0; i < memoCount; ++i) {
        // A of a few KB, B about twice as long, so every save grows or shrinks.
        texts[i][0] = memoText(i, 'A', 30 + 5 * i);
        texts[i][1] = memoText(i, 'B', 70 + 9 * i);
        for (int v = 0; v < 2; ++v) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1Char("AB"[v])).arg(i);
            if (!writeReference(ref + QLatin1Char('/') + name, texts[i][v]))
                return fail("cannot write", name);
        }
        paths[i] = memos + QStringLiteral("/memo%1.TXT").arg(i);
        if (!QFileInfo::exists(paths[i])) {
            const memofile::WriteResult r = memofile::createMemo(plain, paths[i], texts[i][0]);
            if (!r.ok())
                return fail("cannot create", paths[i], r);
        }
    }

    KillingFileOps killing(plain, killAt, cutPermille);
    FileOps& ops = killing;
    for (unsigned long round = 0;; ++round) {
        for (int i = 0; i < memoCount; ++i) {
            const memofile::WriteResult r =
                memofile::writeMemo(ops, journal, paths[i], texts[i][(round + 1) % 2]);
            if (!r.ok())
                return fail("cannot save", paths[i], r);
        }
        if (round == 0) {
            std::printf("looping\n");
            std::fflush(stdout);
        } else if (round == 1) {
            std::printf("two rounds: %ld calls\n", killing.calls());
            std::fflush(stdout);
        }
    }
}
