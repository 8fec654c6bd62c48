#include "search/memo_search.h"

#include "platform/regular_file.h"
#include "search/text_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

using platform::RegularFileReader;
using platform::readRegularFile;
using store::MemoEntry;
using store::MemoList;

namespace search {

// Room for the line end that searchableText may add.
constexpr qsizetype lineEndRoom = 2;

bool readMemoFile(const QString& path, QByteArray& bytes)
{
    return readRegularFile(path, bytes, lineEndRoom);
}

namespace {

// The memo files on disk; findInMemos recognises it and reads through one
// RegularFileReader for the whole search.
struct FileReader {
    bool operator()(const QString& path, QByteArray& bytes) const { return readMemoFile(path, bytes); }
};

// The text's length up to its first NUL (all of it when it has none), and
// whether in that part every CR is followed by LF and every LF follows a CR:
// the common case, where the file's bytes are searched as they are. One pass.
struct TextShape {
    qsizetype length = 0;
    bool onlyCrLf = true;
};

// Whether each byte of p[from, n) is an LF exactly when the byte before it is a CR.
bool lineEndsPaired(const unsigned char* p, qsizetype from, qsizetype n)
{
    for (qsizetype k = std::max<qsizetype>(from, 1); k < n; ++k) {
        if ((p[k] == '\n') != (p[k - 1] == '\r'))
            return false;
    }
    return true;
}

// The pairs of p[0, n) from `checked` on, and its two ends.
bool onlyCrLf(const unsigned char* p, qsizetype checked, qsizetype n)
{
    return n == 0 || (p[0] != '\n' && p[n - 1] != '\r' && lineEndsPaired(p, checked, n));
}

TextShape textShape(const char* text, qsizetype n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 1;
#if defined(__GNUC__)
    // Sixteen bytes at a time: a NUL, or an LF exactly when the byte before is not a CR?
    typedef unsigned char Block __attribute__((vector_size(16)));
    const Block cr = Block{} + '\r', lf = Block{} + '\n', nul = Block{};
    Block mismatch{};
    if (n > 0 && p[0] != '\0') {
        for (; i + 16 <= n; i += 16) {
            Block here, before;
            std::memcpy(&here, p + i, sizeof here);
            std::memcpy(&before, p + i - 1, sizeof before);
            const Block stop = reinterpret_cast<Block>(here == nul);
            mismatch |= reinterpret_cast<Block>((here == lf) ^ (before == cr));
            std::uint64_t half[2];
            std::memcpy(half, &stop, sizeof half);
            if (half[0] | half[1])
                break; // the block with the NUL is looked at again below
        }
    } else {
        i = 0;
    }
    std::uint64_t half[2];
    std::memcpy(half, &mismatch, sizeof half);
    if (half[0] | half[1]) {
        // A lone line end before the NUL, or only after it: look again.
        const void* end = std::memchr(p, '\0', static_cast<std::size_t>(n));
        const qsizetype length = end ? static_cast<const unsigned char*>(end) - p : n;
        return {length, onlyCrLf(p, 1, length)};
    }
#else
    i = 0;
#endif
    // The pairs before i are checked and hold no NUL.
    const void* end = std::memchr(p + i, '\0', static_cast<std::size_t>(n - i));
    const qsizetype length = end ? static_cast<const unsigned char*>(end) - p : n;
    return {length, onlyCrLf(p, i, length)};
}

} // namespace

MemoReader fileReader()
{
    return FileReader{};
}

QByteArray searchableText(QByteArray fileBytes)
{
    // The sheet shows the text up to a NUL; positions must agree with it.
    const TextShape shape = textShape(fileBytes.constData(), fileBytes.size());
    fileBytes.truncate(shape.length);
    if (fileBytes.isEmpty())
        return fileBytes;
    if (!shape.onlyCrLf) {
        QByteArray joined;
        joined.reserve(fileBytes.size() + fileBytes.size() / 8 + 2);
        const char* p = fileBytes.constData();
        const qsizetype n = fileBytes.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] == '\r' || p[i] == '\n') {
                if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                    ++i;
                joined.append("\r\n", 2);
            } else {
                joined.append(p[i]);
            }
        }
        fileBytes = std::move(joined);
    }
    if (!fileBytes.endsWith('\n'))
        fileBytes.append("\r\n", 2);
    return fileBytes;
}

MemoMatch findInMemos(int entry, qsizetype start, int direction, const QByteArray& searchText,
                      const MemoList& list, int pageCount, const MemoReader& reader)
{
    MemoMatch result;
    const TextMatcher matcher(searchText);
    if (matcher.isEmpty())
        return result;
    const int lastMemo = std::min(pageCount - 1, MemoList::size() - 1);
    const int step = direction > 0 ? 1 : -1;
    if (step < 0 && entry >= pageCount) {
        entry = pageCount - 1;
        start = 0;
    }
    // The memos all lie in the memo folder: look its path up once.
    std::optional<RegularFileReader> files;
    if (reader.target<FileReader>())
        files.emplace();
    const auto read = [&](const MemoEntry& memo, QByteArray& bytes) {
        return files ? files->read(memo.path, bytes, lineEndRoom, memo.size)
                     : reader(memo.path, bytes);
    };
    QByteArray text; // one buffer for every memo read
    for (int e = entry; e >= 1 && e <= lastMemo; e += step, start = 0) {
        const QString& path = list[e].path;
        if (path.isEmpty())
            continue;
        if (!read(list[e], text)) {
            result.unreadable << path;
            continue;
        }
        // Most memos hold no match, which one pass over the bytes as read shows.
        if (start == 0 && matcher.absentFromFile(text))
            continue;
        text = searchableText(std::move(text));
        const qsizetype at = step > 0 ? matcher.first(text, start == 0 ? 0 : start - 1)
                                      : matcher.last(text, start == 0 ? text.size() : start - 1);
        if (at < 0)
            continue;
        result.found = true;
        result.entry = e;
        result.position = at + 1;
        result.length = selectionLength(text, result.position, searchText);
        result.text = text;
        return result;
    }
    return result;
}

} // namespace search
