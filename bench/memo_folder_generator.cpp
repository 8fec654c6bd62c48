/*
 * Writes reproducible folders of CP932 memo files for the benchmarks. A splitmix64 generator
 * seeded from the file count drives every choice: memoSize picks a length, memoText fills it with
 * lines of characters from character(), and writeMemoFolder names each file from a clock advanced
 * by random steps, then sets its last-write time. generatedMemoFolder keeps one temporary folder
 * per count for the life of the process. Any write or time failure aborts the run.
 */
#include "memo_folder_generator.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace benchsupport {

namespace {

// splitmix64: the same sequence on every compiler and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Inclusive at both ends: between(8, 40) is 8 + below(33), so 8 to 40.
    int between(int low, int high) { return low + below(high - low + 1); }

private:
    std::uint64_t state_;
};

struct Character {
    char bytes[2];
    int size;
};

// One character of Japanese prose in CP932: mostly hiragana, then kanji,
// katakana, punctuation and some ASCII.
Character character(Random& r)
{
    const auto pair = [](int lead, int trail) {
        return Character{{static_cast<char>(lead), static_cast<char>(trail)}, 2};
    };
    // With kind in 0-99 the shares are 50 hiragana, 22 kanji, 10 katakana, 4 punctuation and 14
    // ASCII.
    const int kind = r.below(100);
    if (kind < 50) // hiragana 0x829F-0x82F1
        return pair(0x82, 0x9F + r.below(0xF1 - 0x9F + 1));
    if (kind < 72) { // JIS level-1 kanji: leads 0x89-0x97, any trail byte
        // There are 188 trail values: t 0-62 maps to 0x40-0x7E and t 63-187 to 0x80-0xFC, skipping
        // 0x7F.
        const int t = r.below(188);
        return pair(0x89 + r.below(0x97 - 0x89 + 1), t < 63 ? 0x40 + t : 0x80 + (t - 63));
    }
    if (kind < 82) // katakana 0x8340-0x837E
        return pair(0x83, 0x40 + r.below(63));
    if (kind < 86) // 、 or 。
        return pair(0x81, 0x41 + r.below(2));
    static const char ascii[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    // sizeof counts the terminating NUL, hence the minus one; the second byte is unused for a
    // one-byte character.
    return Character{{ascii[r.below(static_cast<int>(sizeof ascii) - 1)], 0}, 1};
}

// At most `size` bytes of lines, CR LF between them, no final line end.
QByteArray memoText(Random& r, int size)
{
    QByteArray text;
    text.reserve(size);
    // Line lengths count characters, not bytes, so a line of 40 kanji takes 80 bytes.
    int lineLeft = r.between(8, 40);
    while (true) {
        // A line break is the default unit. It is replaced by a character unless the current line
        // is used up; in that case the break is written and a new length is drawn.
        Character next{{'\r', '\n'}, 2};
        if (lineLeft == 0)
            lineLeft = r.between(8, 40);
        else {
            next = character(r);
            --lineLeft;
        }
        // Stops at the first unit that would not fit, so a two-byte character or break is dropped
        // even when one byte is left.
        if (text.size() + next.size > size)
            break;
        text.append(next.bytes, next.size);
    }
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text;
}

int memoSize(Random& r)
{
    // One draw in 50 gives a large memo of 4,000 to 50,000 bytes.
    return r.below(50) == 0 ? r.between(4'000, 50'000) : r.between(200, 4'000);
}

void fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "memo folder generator: %s %s\n", what, qPrintable(path));
    std::abort();
}

} // namespace

MemoFolder writeMemoFolder(const QString& path, int files)
{
    // Seeding from the count is what makes the same count give the same names, texts and times.
    Random r(0x5EED0000ULL + static_cast<std::uint64_t>(files));
    MemoFolder folder{path, files, 0};
    QDateTime named(QDate(2016, 4, 1), QTime(8, 0), Qt::LocalTime);
    for (int i = 0; i < files; ++i) {
        // Steps of 10 minutes to 12 hours keep the names increasing.
        named = named.addSecs(r.between(600, 12 * 3600));
        const QString name = named.toString(QStringLiteral("yyyyMMddhhmmss")) +
                             QString::number(r.below(10)) + QStringLiteral(".TXT");
        const QString file = path + name;
        const QByteArray text = memoText(r, memoSize(r));
        QFile f(file);
        // NewOnly makes an existing file of the same name a failure rather than an overwrite.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(text) != text.size())
            fail("cannot write", file);
        f.close();
        folder.bytes += text.size();

        // Many memos are written once; the rest were edited days or weeks later.
        const qint64 edited = r.below(10) < 4 ? r.between(1, 120) : r.between(3600, 60 * 86400);
        struct timespec times[2];
        times[0].tv_sec = 0;
        // UTIME_OMIT leaves the access time as it is; only the modification time in times[1] is
        // set.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(named.toSecsSinceEpoch() + edited);
        times[1].tv_nsec = r.below(1'000'000'000);
        if (utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) != 0)
            fail("cannot set the time of", file);
    }
    return folder;
}

const MemoFolder& generatedMemoFolder(int files)
{
    struct Made {
        std::unique_ptr<QTemporaryDir> dir;
        MemoFolder folder;
    };
    // One entry per count. The unique_ptr keeps the QTemporaryDir alive, so its folder is removed
    // only when this map is destroyed at exit. References returned stay valid because map nodes do
    // not move.
    static std::map<int, Made> made;
    auto it = made.find(files);
    if (it == made.end()) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            fail("cannot make a temporary folder", dir->errorString());
        MemoFolder folder = writeMemoFolder(dir->path() + QLatin1Char('/'), files);
        it = made.emplace(files, Made{std::move(dir), folder}).first;
    }
    return it->second.folder;
}

} // namespace benchsupport
