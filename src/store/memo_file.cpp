#include "store/memo_file.h"

#include "platform/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>
#include <cstring>

using platform::FileOpError;
using platform::FileOps;
using platform::readWholeFile;

namespace memofile {

// ---------------------------------------------------------------------------
// Text <-> bytes

namespace {

// Each CR LF, lone CR and lone LF of `text` as one LF, in one pass in place
// (replacing one pattern after another moves the text's tail once per batch
// of matches: tens of milliseconds of copying for a memo of megabytes).
void settleBreaksToLf(QString& text)
{
    QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype w = 0;
    for (qsizetype r = 0; r < n; ++r) {
        QChar c = d[r];
        if (c == u'\r') {
            if (r + 1 < n && d[r + 1] == u'\n')
                ++r;
            c = u'\n';
        }
        d[w++] = c;
    }
    text.truncate(w);
}

// `bytes` with each CR LF, lone CR and lone LF written as CR LF.
QByteArray withCrLfBreaks(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.count('\n') + bytes.count('\r'));
    const char* d = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype r = 0; r < n; ++r) {
        const char c = d[r];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && r + 1 < n && d[r + 1] == '\n')
                ++r;
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

// savesUnchanged() with `bytes` already decoded into `text`.
bool keepsBytes(const QByteArray& bytes, const QString& text)
{
    // CP932 trail bytes are never CR or LF, so breaks can be settled bytewise.
    return !bytes.contains('\0') && encodeMemo(text) == withCrLfBreaks(bytes);
}

} // namespace

QString decodeMemo(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    QString text = cp932::decode(nul < 0 ? bytes : bytes.left(nul));
    // CP932 trail bytes are never CR or LF, so breaks can be settled after decoding.
    settleBreaksToLf(text);
    return text;
}

QByteArray encodeMemo(const QString& text, bool* lossless)
{
    QString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    bool clean = true;
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    for (; p != end; ++p) {
        const char16_t c = p->unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && p + 1 != end && p[1] == u'\n')
                ++p;
            crlf += QLatin1String("\r\n");
        } else if (c == 0) {
            // A NUL would end the text on the next load and hide the rest.
            crlf += QLatin1Char('?');
            clean = false;
        } else if (QChar::isHighSurrogate(c) && p + 1 != end && p[1].isLowSurrogate()) {
            crlf += *p;
            crlf += *++p;
        } else if (QChar::isSurrogate(c)) {
            // Half a pair: the converter would take the next character with it.
            crlf += QLatin1Char('?');
            clean = false;
        } else {
            crlf += *p;
        }
    }
    bool encoded = true;
    QByteArray bytes = cp932::encode(crlf, &encoded);
    if (lossless)
        *lossless = clean && encoded;
    return bytes;
}

bool savesUnchanged(const QByteArray& bytes)
{
    return keepsBytes(bytes, decodeMemo(bytes));
}

QString memoFileName(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return QString::asprintf("%04d%02d%02d%02d%02d%02d%d.TXT", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second(), t.msec() / 100);
}

bool loadMemo(FileOps& ops, const QString& path, QString& text, bool* unchanged)
{
    QByteArray bytes;
    if (!ops.readRegular(path, -1, bytes))
        return false;
    text = decodeMemo(bytes);
    if (unchanged)
        *unchanged = keepsBytes(bytes, text);
    return true;
}

bool loadMemoBeginning(FileOps& ops, const QString& path, qint64 maxBytes, QString& text,
                       bool& truncated, bool* unchanged)
{
    QByteArray bytes;
    if (!ops.readRegular(path, maxBytes + 1, bytes))
        return false;
    truncated = bytes.size() > maxBytes;
    if (truncated) {
        // End at a line break so no double-byte character is split.
        const qsizetype cut = bytes.lastIndexOf('\n', maxBytes - 1);
        bytes.truncate(cut > 0 ? cut + 1 : maxBytes);
    }
    text = decodeMemo(bytes);
    if (unchanged)
        *unchanged = keepsBytes(bytes, text);
    return true;
}

// ---------------------------------------------------------------------------
// Journal
//
// One journal per memo, named by a hash of the memo's absolute path. A journal
// left by a failed save of one memo therefore never has to be settled, kept or
// overwritten when another memo is saved, and the same memo's next save simply
// replaces it. The hash only picks the name; the journal carries the full path,
// so a (64-bit, practically impossible) name clash could only replace the other
// memo's pending journal, never write the wrong file.
//
// A journal is replaced atomically: written and synced as "<name>.tmp", then
// renamed over "<name>". A save that dies while writing the new journal leaves
// the previous one intact, which matters when an earlier failed save left that
// memo half written.
//
// Layout (little endian):
//   "PMJRNL02" | u32 path length | path (UTF-8) | u64 text length | text
//              | u64 earlier length | earlier text | u32 CRC-32
// The earlier text is what the memo held when the save began. At the next start
// it tells a memo that this save left half written (every byte from the earlier
// or the new text) from one that another program changed after the save
// failed: the first gets the new text, the second is kept and the new text
// becomes a memo of its own. "PMJRNL01" journals, written before the earlier
// text was kept (and still written when the memo cannot be read first), lack
// that part: nothing tells their memo's state apart, so their text, too,
// becomes a memo beside it. The CRC covers everything before it, so a torn or
// truncated journal is recognised and dropped.
//
// A journal lives only as long as its save may have left the memo half
// written: a save that cannot open its memo writes none, and one that fails
// leaving the memo as it was drops its own.

namespace {

constexpr char journalMagic[6] = {'P', 'M', 'J', 'R', 'N', 'L'};
constexpr qsizetype journalFixedSize = 8 + 4 + 8 + 4; // without the earlier text
constexpr quint32 maxJournalPath = 64 * 1024;

const QString journalSuffix = QStringLiteral(".journal");
const QString tempSuffix = QStringLiteral(".tmp");

constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

quint32 crc32(const char* data, qsizetype size)
{
    static constexpr std::array<quint32, 256> table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putLE(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

quint64 getLE(const char* p, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<quint64>(static_cast<unsigned char>(p[i])) << (8 * i);
    return value;
}

QString inFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString journalPathFor(const QString& journalFolder, const QString& memoPath)
{
    quint64 h = 0xcbf29ce484222325ull; // FNV-1a
    for (const char c : memoPath.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return inFolder(journalFolder,
                    QStringLiteral("memo-%1").arg(h, 16, 16, QLatin1Char('0')) + journalSuffix);
}

WriteResult failed(FileOpError error, const QString& step, const QString& where)
{
    return WriteResult{error, step, where};
}

// Closes a handle on a path that already failed; its own error adds nothing.
void abandon(FileOps& ops, FileOps::Handle& h)
{
    if (h != FileOps::invalidHandle)
        ops.close(h);
    h = FileOps::invalidHandle;
}

// Overwrites the file open as `h` with `bytes` without ever truncating it
// first, so the file keeps its identity (and birth time) and a failure midway
// leaves the journal able to put the text back. `oldSize` is its size before.
WriteResult rewriteOpen(FileOps& ops, FileOps::Handle& h, const QString& path,
                        const QByteArray& bytes, qint64 oldSize)
{
    FileOpError e = FileOpError::None;
    const auto step = [&](FileOpError error, const QString& name) {
        abandon(ops, h);
        return failed(error, name, path);
    };
    // Growing is where a full disk would stop the write halfway; ask first.
    if (bytes.size() > oldSize && (e = ops.reserve(h, bytes.size())) != FileOpError::None) {
        // Room reserved in part may have grown the file: it goes again, so a
        // memo that could not be written is left exactly as it was.
        ops.truncate(h, oldSize);
        return step(e, QStringLiteral("領域の確保"));
    }
    if ((e = ops.writeAt(h, 0, bytes)) != FileOpError::None)
        return step(e, QStringLiteral("メモの書き込み"));
    if ((e = ops.truncate(h, bytes.size())) != FileOpError::None)
        return step(e, QStringLiteral("メモの切り詰め"));
    if ((e = ops.sync(h)) != FileOpError::None)
        return step(e, QStringLiteral("メモの同期"));
    e = ops.close(h);
    h = FileOps::invalidHandle;
    if (e != FileOpError::None)
        return failed(e, QStringLiteral("メモを閉じる"), path);
    return {};
}

WriteResult openMemo(FileOps& ops, const QString& path, FileOps::Handle& h)
{
    const FileOpError e = ops.openExisting(path, h);
    if (e != FileOpError::None)
        return failed(e, QStringLiteral("メモを開く"), path);
    return {};
}

// Opens and overwrites an existing file (see rewriteOpen).
WriteResult writeInPlace(FileOps& ops, const QString& path, const QByteArray& bytes)
{
    const qint64 oldSize = QFileInfo(path).size();
    FileOps::Handle h = FileOps::invalidHandle;
    WriteResult r = openMemo(ops, path, h);
    return r.ok() ? rewriteOpen(ops, h, path, bytes, oldSize) : r;
}

// Writes and syncs the journal under its temporary name, then renames it into
// place. Until the rename the previous journal (if any) stands.
WriteResult putJournal(FileOps& ops, const QString& journalFolder, const QString& journalPath,
                       const QByteArray& image)
{
    const QString temp = journalPath + tempSuffix;
    FileOps::Handle h = FileOps::invalidHandle;
    FileOpError e = ops.createTemporary(temp, h);
    if (e != FileOpError::None)
        return failed(e, QStringLiteral("ジャーナルの作成"), journalFolder);
    const auto step = [&](FileOpError error, const QString& name) {
        abandon(ops, h);
        ops.remove(temp);
        return failed(error, name, journalFolder);
    };
    // Reserving first reports a full disk as such rather than as a short write.
    if ((e = ops.reserve(h, image.size())) != FileOpError::None)
        return step(e, QStringLiteral("ジャーナルの領域確保"));
    if ((e = ops.writeAt(h, 0, image)) != FileOpError::None)
        return step(e, QStringLiteral("ジャーナルの書き込み"));
    if ((e = ops.sync(h)) != FileOpError::None)
        return step(e, QStringLiteral("ジャーナルの同期"));
    e = ops.close(h);
    h = FileOps::invalidHandle;
    if (e != FileOpError::None)
        return step(e, QStringLiteral("ジャーナルを閉じる"));
    if ((e = ops.rename(temp, journalPath)) != FileOpError::None)
        return step(e, QStringLiteral("ジャーナルの確定"));
    if ((e = ops.syncFolder(journalFolder)) != FileOpError::None) {
        // The memo is not touched yet: a journal left now would outlive its
        // failed save and write its text over the memo at a later start.
        ops.remove(journalPath);
        return failed(e, QStringLiteral("ジャーナルのフォルダの同期"), journalFolder);
    }
    return {};
}

WriteResult dropJournal(FileOps& ops, const QString& journalFolder, const QString& journalPath)
{
    FileOpError e = ops.remove(journalPath);
    if (e != FileOpError::None)
        return failed(e, QStringLiteral("ジャーナルの削除"), journalFolder);
    if ((e = ops.syncFolder(journalFolder)) != FileOpError::None)
        return failed(e, QStringLiteral("ジャーナルのフォルダの同期"), journalFolder);
    return {};
}

} // namespace

// Decides whether `current` is what an interrupted overwrite of `earlier` by
// `next` can leave: the length of one of them (or, growing, one in between,
// where the file system could not reserve the room first), and every byte from
// one of them or zero (room past the earlier end not yet written).
bool isInterruptedWrite(const QByteArray& current, const QByteArray& earlier,
                        const QByteArray& next)
{
    const qsizetype size = current.size();
    const bool grows = next.size() > earlier.size();
    if (grows ? size < earlier.size() || size > next.size()
              : size != earlier.size() && size != next.size())
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = current[i];
        if (i < next.size() && c == next[i])
            continue;
        if (i < earlier.size() ? c == earlier[i] : c == '\0')
            continue;
        return false;
    }
    return true;
}

QByteArray journalImage(const Journal& journal)
{
    const QByteArray path = journal.memoPath.toUtf8();
    QByteArray image;
    image.reserve(journalFixedSize + 8 + path.size() + journal.bytes.size() +
                  (journal.earlier ? journal.earlier->size() : 0));
    image.append(journalMagic, sizeof journalMagic);
    image.append(journal.earlier ? "02" : "01", 2);
    putLE(image, static_cast<quint64>(path.size()), 4);
    image.append(path);
    putLE(image, static_cast<quint64>(journal.bytes.size()), 8);
    image.append(journal.bytes);
    if (journal.earlier) {
        putLE(image, static_cast<quint64>(journal.earlier->size()), 8);
        image.append(*journal.earlier);
    }
    putLE(image, crc32(image.constData(), image.size()), 4);
    return image;
}

bool parseJournal(const QByteArray& image, Journal& out)
{
    const qsizetype size = image.size();
    if (size < journalFixedSize || std::memcmp(image.constData(), journalMagic, 6) != 0)
        return false;
    const char* p = image.constData();
    const bool withEarlier = p[6] == '0' && p[7] == '2';
    if (!withEarlier && !(p[6] == '0' && p[7] == '1'))
        return false;
    const qsizetype fixed = journalFixedSize + (withEarlier ? 8 : 0);
    if (size < fixed)
        return false;
    const quint64 pathLength = getLE(p + 8, 4);
    if (pathLength == 0 || pathLength > maxJournalPath ||
        static_cast<quint64>(size) < fixed + pathLength)
        return false;
    const qsizetype pathSize = static_cast<qsizetype>(pathLength);
    const quint64 room = static_cast<quint64>(size - fixed - pathSize);
    const quint64 textLength = getLE(p + 12 + pathSize, 8);
    if (withEarlier ? textLength > room : textLength != room)
        return false;
    const qsizetype textSize = static_cast<qsizetype>(textLength);
    const qsizetype textAt = 12 + pathSize + 8;
    if (withEarlier && getLE(p + textAt + textSize, 8) != room - textLength)
        return false;
    const qsizetype body = size - 4;
    if (crc32(p, body) != static_cast<quint32>(getLE(p + body, 4)))
        return false;
    out.memoPath = QString::fromUtf8(p + 12, pathSize);
    out.bytes = image.mid(textAt, textSize);
    if (withEarlier)
        out.earlier = image.mid(textAt + textSize + 8, static_cast<qsizetype>(room - textLength));
    else
        out.earlier.reset();
    return true;
}

QString journalPath(const QString& journalFolder, const QString& memoPath)
{
    return journalPathFor(journalFolder, memoPath);
}

WriteResult writeMemo(FileOps& ops, const QString& journalFolder, const QString& path,
                      const QByteArray& bytes)
{
    const QString memoPath = QFileInfo(path).absoluteFilePath();
    const QString journalPath = journalPathFor(journalFolder, memoPath);

    Journal journal{memoPath, bytes, std::nullopt};
    // What the memo holds now lets the next start tell our own half-written
    // memo from a later edit by another program. Unreadable, it is left out,
    // and the next start keeps the journal's text beside the memo.
    if (QByteArray earlier; readWholeFile(memoPath, earlier))
        journal.earlier = std::move(earlier);
    const qint64 oldSize = journal.earlier ? journal.earlier->size() : QFileInfo(memoPath).size();

    // A memo that cannot be opened for writing (read-only, immutable, its
    // folder gone) is not touched, and nothing is journalled for it: a journal
    // of a save that never began would put its text over the memo at a later
    // start, once the memo can be written again, without a word. A journal of
    // an earlier failed save of this memo stays as it is.
    FileOps::Handle h = FileOps::invalidHandle;
    WriteResult r = openMemo(ops, memoPath, h);
    if (!r.ok())
        return r;
    r = putJournal(ops, journalFolder, journalPath, journalImage(journal));
    if (!r.ok()) {
        abandon(ops, h);
        return r;
    }
    r = rewriteOpen(ops, h, memoPath, bytes, oldSize);
    if (!r.ok()) {
        // The journal stays only while the memo may be half written: it is what
        // puts the new text in at the next start (or the next successful save
        // replaces it). A memo left exactly as it was (no room to grow it, a
        // write refused before any byte) needs none; nor does a memo deleted
        // meanwhile, or a memo created later under its name would be
        // overwritten by this text at the next start.
        QByteArray now;
        const bool untouched = journal.earlier && readWholeFile(memoPath, now) &&
                               now == *journal.earlier;
        if (untouched || !QFileInfo::exists(memoPath))
            dropJournal(ops, journalFolder, journalPath);
        return r;
    }
    // The memo holds the new text; a journal that cannot be removed is reported
    // too, because left behind it would later override edits made elsewhere.
    return dropJournal(ops, journalFolder, journalPath);
}

WriteResult createMemo(FileOps& ops, const QString& path, const QByteArray& bytes)
{
    // No journal: a crash here leaves a new file holding a prefix of the text (or
    // nothing), and there is no older text that could be lost.
    FileOps::Handle h = FileOps::invalidHandle;
    FileOpError e = ops.createExclusive(path, h);
    if (e != FileOpError::None)
        return failed(e, QStringLiteral("メモの作成"), path);
    // The file is ours alone; on failure it goes, so a retry under another name
    // does not leave a stray partial memo in the folder.
    const auto step = [&](FileOpError error, const QString& name) {
        abandon(ops, h);
        ops.remove(path);
        return failed(error, name, path);
    };
    if ((e = ops.writeAt(h, 0, bytes)) != FileOpError::None)
        return step(e, QStringLiteral("メモの書き込み"));
    if ((e = ops.sync(h)) != FileOpError::None)
        return step(e, QStringLiteral("メモの同期"));
    e = ops.close(h);
    h = FileOps::invalidHandle;
    if (e != FileOpError::None)
        return step(e, QStringLiteral("メモを閉じる"));
    if ((e = ops.syncFolder(QFileInfo(path).absolutePath())) != FileOpError::None)
        return step(e, QStringLiteral("メモのフォルダの同期"));
    return {};
}

WriteResult createNewMemo(FileOps& ops, const QString& memoFolder, const QDateTime& startTime,
                          const QByteArray& bytes, QString& createdPath)
{
    // Two memos started within one tenth of a second (or a clock set back) must
    // not share a file: take the next free tenth.
    constexpr int maxTries = 100;
    WriteResult r;
    QDateTime t = startTime;
    for (int i = 0; i < maxTries; ++i, t = t.addMSecs(100)) {
        const QString path = inFolder(memoFolder, memoFileName(t));
        r = createMemo(ops, path, bytes);
        if (r.ok())
            createdPath = path;
        if (r.error != FileOpError::Exists)
            return r;
    }
    return r;
}

namespace {

// Puts a journal's text into a new memo in `folder`, unless an earlier start
// already did and died before dropping the journal.
bool keepBeside(FileOps& ops, const QString& folder, const QByteArray& bytes, const QDateTime& now,
                QString& createdPath)
{
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        QByteArray existing;
        if (file.size() == bytes.size() && file.isFile() &&
            readWholeFile(file.absoluteFilePath(), existing) && existing == bytes) {
            createdPath = file.absoluteFilePath();
            return true;
        }
    }
    return createNewMemo(ops, folder, now, bytes, createdPath).ok();
}

} // namespace

int recoverJournals(FileOps& ops, const QString& journalFolder, QStringList* keptBeside,
                    const QDateTime& now)
{
    const QDir dir(journalFolder);
    if (!dir.exists())
        return 0;
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    bool removedAny = false;
    const auto drop = [&](const QString& path) {
        if (ops.remove(path) == FileOpError::None)
            removedAny = true;
    };

    // Names are matched here rather than by name filters: those compile a
    // regular expression, which start-up has no other need for.
    const QStringList names = dir.entryList(files);
    const auto endsWith = [](const QString& name, const QString& suffix) {
        return name.endsWith(suffix, Qt::CaseInsensitive);
    };
    // A journal that never got its final name was never relied on.
    for (const QString& name : names) {
        if (endsWith(name, journalSuffix + tempSuffix))
            drop(dir.filePath(name));
    }

    int restored = 0;
    for (const QString& name : names) {
        if (!endsWith(name, journalSuffix))
            continue;
        const QString journalPath = dir.filePath(name);
        QByteArray image;
        if (!readWholeFile(journalPath, image))
            continue; // cannot judge it now; the next start tries again
        Journal journal;
        if (!parseJournal(image, journal)) {
            drop(journalPath);
            continue;
        }
        QByteArray current;
        const bool currentRead = readWholeFile(journal.memoPath, current);
        if (currentRead && current == journal.bytes) {
            drop(journalPath);
            continue;
        }
        const QFileInfo memo(journal.memoPath);
        if (!memo.exists()) {
            // Saves never delete a memo, so a missing one was deleted on purpose
            // afterwards; but a missing folder may be an unplugged drive.
            if (memo.absoluteDir().exists())
                drop(journalPath);
            continue;
        }
        // Only a memo that holds what it held when the journal was written, or
        // what an overwrite of that by the journal's text cut short can leave,
        // is the save's own: it gets the text. Anything else (changed by someone
        // else since, unreadable, not a plain file, or a journal that never knew
        // the earlier text) is never written over: both texts stay.
        if (journal.earlier && memo.isFile() && currentRead &&
            isInterruptedWrite(current, *journal.earlier, journal.bytes)) {
            if (!writeInPlace(ops, journal.memoPath, journal.bytes).ok())
                continue; // the memo stays as it is; the journal waits for the next start
            ++restored;
            drop(journalPath);
            continue;
        }
        QString besidePath;
        if (!keepBeside(ops, memo.absolutePath(), journal.bytes, now, besidePath))
            continue; // nothing lost yet; the next start tries again
        if (keptBeside)
            keptBeside->append(besidePath);
        drop(journalPath);
    }
    if (removedAny)
        ops.syncFolder(journalFolder);
    return restored;
}

} // namespace memofile
