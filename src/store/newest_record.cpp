/*
 * Saves and checks a text record of the newest memos. It holds a header line, the memo folder,
 * stamps of the folder and of the index file, the page count, then one line per memo with its
 * creation time, birth time and name, each line ended by a newline. recordNewestMemos builds it
 * from a list sorted by creation only while the folder's stamp still equals the one taken before
 * the listing, and replaces the file through a ".new" file and a rename. readNewestRecord takes it
 * only when every field parses, both stamps equal the current ones and each memo still gives the
 * birth time written for it.
 */
#include "store/newest_record.h"

#include "platform/regular_file.h"

#include <QByteArrayList>

#include <charconv>
#include <string_view>

using filetimes::LocalFileTime;
using filetimes::PathStamp;
using platform::FileOpError;
using platform::FileOps;

namespace store {

namespace {

const QByteArray header = QByteArrayLiteral("pirupomemo newest 1");
constexpr qint64 largestRecord = 64 * 1024;

// The whole field must be one number: an empty field, text after the digits or a value too big for
// Number gives false.
template <typename Number>
bool readNumber(const QByteArray& text, Number& out)
{
    const char* end = text.constData() + text.size();
    const auto [at, error] = std::from_chars(text.constData(), end, out);
    return error == std::errc() && at == end && !text.isEmpty();
}

// "-" for a missing file, else the seven numbers in the order decodeStamp reads them.
QByteArray encodeStamp(const std::optional<PathStamp>& s)
{
    if (!s)
        return QByteArrayLiteral("-");
    return QByteArray::number(s->device) + ' ' + QByteArray::number(s->inode) + ' ' +
           QByteArray::number(s->size) + ' ' + QByteArray::number(s->modifiedSeconds) + ' ' +
           QByteArray::number(s->modifiedNanoseconds) + ' ' +
           QByteArray::number(s->changedSeconds) + ' ' + QByteArray::number(s->changedNanoseconds);
}

// False for a line that is no stamp; `out` empty for the stamp of a missing file.
bool decodeStamp(const QByteArray& line, std::optional<PathStamp>& out)
{
    out.reset();
    if (line == "-")
        return true;
    const QByteArrayList f = line.split(' ');
    PathStamp s;
    if (f.size() != 7 || !readNumber(f[0], s.device) || !readNumber(f[1], s.inode) ||
        !readNumber(f[2], s.size) || !readNumber(f[3], s.modifiedSeconds) ||
        !readNumber(f[4], s.modifiedNanoseconds) || !readNumber(f[5], s.changedSeconds) ||
        !readNumber(f[6], s.changedNanoseconds))
        return false;
    out = s;
    return true;
}

// Names are joined straight to the folder and written as tab-separated fields of one line, so a
// slash, a newline or a tab would change the path or the line's shape.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\t'));
}

} // namespace

std::optional<NewestMemos> readNewestRecord(const QString& recordFile, const QString& memoFolder,
                                            const QString& indexFile, int wanted)
{
    QByteArray bytes;
    if (!platform::readRegularFile(recordFile, bytes) || bytes.size() > largestRecord)
        return std::nullopt;
    QByteArrayList lines = bytes.split('\n');
    // Five lines come before the memos, plus the empty piece after the final newline; a record
    // without that final newline, such as a cut-off one, is refused.
    if (lines.size() < 6 || lines[0] != header || QString::fromUtf8(lines[1]) != memoFolder ||
        !lines.last().isEmpty())
        return std::nullopt;
    lines.removeLast();
    std::optional<PathStamp> folderThen, indexThen;
    int pageCount = 0;
    // The folder must have a stamp; the index's may be "-", which matches only while no index file
    // exists.
    if (!decodeStamp(lines[2], folderThen) || !folderThen || !decodeStamp(lines[3], indexThen) ||
        !readNumber(lines[4], pageCount) || pageCount < 1 || pageCount > maxMemoFiles + 1)
        return std::nullopt;
    const int kept = static_cast<int>(lines.size()) - 5;
    // shown is wanted, at least 1, but no more than the memos listed; a pageCount of 1 gives 0.
    const int shown = std::min(std::max(wanted, 1), pageCount - 1);
    if (kept > pageCount - 1 || kept < shown)
        return std::nullopt;
    if (!filetimes::keepsExactFolderTimes(memoFolder) ||
        filetimes::pathStamp(memoFolder) != folderThen ||
        filetimes::pathStamp(indexFile) != indexThen)
        return std::nullopt;

    NewestMemos newest;
    newest.pageCount = pageCount;
    for (qsizetype i = 5 + kept - shown; i < lines.size(); ++i) {
        const QByteArrayList f = lines[i].split('\t');
        MemoEntry e;
        LocalFileTime birthThen = 0, created = 0, updated = 0;
        if (f.size() != 3 || !readNumber(f[0], e.created) || !readNumber(f[1], birthThen))
            return std::nullopt;
        const QString name = QString::fromUtf8(f[2]);
        if (!isPlainName(name))
            return std::nullopt;
        e.path = memoFolder + name;
        // The same file gives the same birth in the same time zone.
        if (!filetimes::readFileTimes(e.path, created, updated) || created != birthThen)
            return std::nullopt;
        // Creation stays as recorded; birth and update are read now, and size stays unknown.
        e.birth = created;
        e.updated = updated;
        newest.entries.push_back(std::move(e));
    }
    return newest;
}

bool recordNewestMemos(FileOps& ops, const QString& recordFile, const QString& memoFolder,
                       const PathStamp& folderBefore, std::int64_t listedAtSeconds,
                       const QString& indexFile, const MemoList& list, int pageCount, int kept,
                       QByteArray* known)
{
    // A change in the same tick of the file system's clock as the last one
    // before the listing would leave the folder's times as they were.
    constexpr std::int64_t settledSeconds = 2;
    // Listed at second 1000, a folder last changed at 999 is too fresh (999 > 998), so nothing is
    // recorded; one last changed at 998 passes.
    if (folderBefore.modifiedSeconds > listedAtSeconds - settledSeconds ||
        !filetimes::keepsExactFolderTimes(memoFolder) ||
        filetimes::pathStamp(memoFolder) != folderBefore)
        return false;
    QByteArray bytes = header + '\n' + memoFolder.toUtf8() + '\n' + encodeStamp(folderBefore) +
                       '\n' + encodeStamp(filetimes::pathStamp(indexFile)) + '\n' +
                       QByteArray::number(pageCount) + '\n';
    // Equal creation times are ordered by the whole list's sort, which a
    // list kept in order since may not repeat.
    for (int i = std::max(1, pageCount - kept - 1); i + 1 < pageCount; ++i) {
        // The recorded memos and the one just below them must have strictly rising creation times.
        // With pageCount 10 and kept 3, entries 6 to 9 are compared and 7 to 9 are written.
        if (list[i].created >= list[i + 1].created)
            return false;
    }
    for (int i = std::max(1, pageCount - kept); i < pageCount; ++i) {
        const MemoEntry& e = list[i];
        if (!e.path.startsWith(memoFolder))
            return false;
        const QString name = e.path.sliced(memoFolder.size());
        if (!isPlainName(name))
            return false;
        bytes += QByteArray::number(e.created) + '\t' + QByteArray::number(e.birth) + '\t' +
                 name.toUtf8() + '\n';
    }
    // The same as the last known record: the file is not looked at.
    if (known && *known == bytes)
        return true;
    QByteArray before;
    // The file already holds these bytes, so nothing is written.
    if (platform::readRegularFile(recordFile, before) && before == bytes) {
        if (known)
            *known = bytes;
        return true;
    }
    // Only a hint, checked at every use: a record lost to a crash is only
    // a start that lists the folder, so it is not synced.
    const QString fresh = recordFile + QStringLiteral(".new");
    FileOps::Handle h = FileOps::invalidHandle;
    if (ops.createTemporary(fresh, h) != FileOpError::None)
        return false;
    const bool written = ops.writeAt(h, 0, bytes) == FileOpError::None;
    const bool closed = ops.close(h) == FileOpError::None;
    // If the write, the close or the rename fails, the temporary file is removed and false is
    // returned.
    if (!written || !closed || ops.rename(fresh, recordFile) != FileOpError::None) {
        ops.remove(fresh);
        return false;
    }
    if (known)
        *known = bytes;
    return true;
}

} // namespace store
