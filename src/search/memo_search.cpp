#include "search/memo_search.h"

#include "platform/regular_file.h"
#include "search/text_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace search {

bool readMemoFile(const QString& path, QByteArray& bytes)
{
    // Room for the line end that searchableText may add.
    return readRegularFile(path, bytes, 2);
}

MemoReader fileReader()
{
    return readMemoFile;
}

namespace {

// True when every CR is followed by LF and every LF follows a CR: the common
// case, where the file's bytes are searched as they are.
bool onlyCrLf(const char* text, qsizetype n)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (n == 0)
        return true;
    if (p[0] == '\n' || p[n - 1] == '\r')
        return false;
    qsizetype i = 1;
#if defined(__GNUC__)
    // Sixteen bytes at a time: is each byte an LF exactly when the byte before is a CR?
    typedef unsigned char Block __attribute__((vector_size(16)));
    const Block cr = Block{} + '\r', lf = Block{} + '\n';
    Block mismatch{};
    for (; i + 16 <= n; i += 16) {
        Block here, before;
        std::memcpy(&here, p + i, sizeof here);
        std::memcpy(&before, p + i - 1, sizeof before);
        mismatch |= (here == lf) ^ (before == cr);
    }
    std::uint64_t half[2];
    std::memcpy(half, &mismatch, sizeof half);
    if (half[0] | half[1])
        return false;
#endif
    for (; i < n; ++i) {
        if ((p[i] == '\n') != (p[i - 1] == '\r'))
            return false;
    }
    return true;
}

} // namespace

QByteArray searchableText(QByteArray fileBytes)
{
    // The sheet shows the text up to a NUL; positions must agree with it.
    if (const void* nul = std::memchr(fileBytes.constData(), '\0',
                                      static_cast<std::size_t>(fileBytes.size())))
        fileBytes.truncate(static_cast<const char*>(nul) - fileBytes.constData());
    if (fileBytes.isEmpty())
        return fileBytes;
    if (!onlyCrLf(fileBytes.constData(), fileBytes.size())) {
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
    QByteArray text; // one buffer for every memo read
    for (int e = entry; e >= 1 && e <= lastMemo; e += step, start = 0) {
        const QString& path = list[e].path;
        if (path.isEmpty())
            continue;
        if (!reader(path, text)) {
            result.unreadable << path;
            continue;
        }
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
