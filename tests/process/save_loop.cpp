// Saves five memos in a loop until it is killed, alternating each memo between
// a short text A and a longer text B, through the same journalled save the
// program uses. Given a folder ROOT it keeps the memos in ROOT/memos, its
// journals in ROOT/journal, and writes the two texts of memo i to ROOT/ref/Ai
// and ROOT/ref/Bi for the checker. Prints "looping" once every memo has been
// rewritten at least once.

#include "store/memo_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int memoCount = 5;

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop ROOT\n");
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString memos = root.filePath(QStringLiteral("memos"));
    const QString journal = root.filePath(QStringLiteral("journal"));
    const QString ref = root.filePath(QStringLiteral("ref"));
    for (const QString& folder : {memos, journal, ref})
        if (!QDir().mkpath(folder))
            return fail("cannot make", folder);

    FileOps& ops = realFileOps();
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
            const memofile::WriteResult r = memofile::createMemo(ops, paths[i], texts[i][0]);
            if (!r.ok())
                return fail("cannot create", paths[i], r);
        }
    }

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
        }
    }
}
