#pragma once
// Memo file format and safe writing.
// A memo file is its text's CP932 bytes with CR LF line ends: no BOM, no header,
// no added final line end.

#include "platform/file_ops.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace memofile {

// File bytes to sheet text: CR LF, lone CR and lone LF each become one line
// break; a NUL ends the text. The sheet (QPlainTextEdit) holds "\n" breaks.
QString decodeMemo(const QByteArray& bytes);

// Sheet text to file bytes: CP932 with CR LF. `lossless` tells whether every
// character could be held.
QByteArray encodeMemo(const QString& text, bool* lossless = nullptr);

// Whether saving the text of `bytes` writes the same bytes back, line ends
// aside: false for bytes CP932 cannot read, a NUL, or a character it writes
// another way.
bool savesUnchanged(const QByteArray& bytes);

// "yyyymmddhhnnss" + tenths digit + ".TXT".
QString memoFileName(const QDateTime& localTime);

// Reads and decodes a memo; false when the file cannot be read (or is not a
// plain file). `unchanged`, when given, tells savesUnchanged() of what was read.
bool loadMemo(platform::FileOps& ops, const QString& path, QString& text,
              bool* unchanged = nullptr);

// The beginning of a memo, at most about `maxBytes`, for sheets that only show
// its first lines; `truncated` tells whether text was left out.
bool loadMemoBeginning(platform::FileOps& ops, const QString& path, qint64 maxBytes, QString& text,
                       bool& truncated,
                       bool* unchanged = nullptr);

struct WriteResult {
    platform::FileOpError error = platform::FileOpError::None;
    QString step;          // which step failed, for the message to the user
    // What that step worked on: the memo file, or the folder of the journal
    // (a full disk there is no fault of the memo's).
    QString where;
    bool ok() const { return error == platform::FileOpError::None; }
};

// Writes `bytes` over an existing memo so that a crash at any point leaves the
// old or the new text: open the memo, journal (synced) in `journalFolder`,
// overwrite in place (which keeps the birth time), truncate, sync, drop the
// journal. A failure that leaves the memo as it was leaves no journal either.
WriteResult writeMemo(platform::FileOps& ops, const QString& journalFolder, const QString& path,
                      const QByteArray& bytes);

// Creates a new memo file exclusively with `bytes`; never replaces a file.
WriteResult createMemo(platform::FileOps& ops, const QString& path, const QByteArray& bytes);

// Creates a new memo in `memoFolder` named from `startTime`; when that name is
// taken, the next tenth of a second is tried (up to a bound). On success
// `createdPath` is the file's full path.
WriteResult createNewMemo(platform::FileOps& ops, const QString& memoFolder,
                          const QDateTime& startTime, const QByteArray& bytes,
                          QString& createdPath);

// Settles a journal left by a crash: incomplete → deleted; memo already equal →
// deleted; memo holding what it held when the journal was written, or what
// the save left of it when cut short → the journal's text is written back to
// it; anything else (changed by another program since, unreadable, or a
// journal that does not know the memo's earlier text) → the memo is kept and
// the journal's text becomes a new memo beside it (its path added to
// `keptBeside`), named from `now` like a memo started then. Returns the number
// of memos put back.
int recoverJournals(platform::FileOps& ops, const QString& journalFolder,
                    QStringList* keptBeside = nullptr,
                    const QDateTime& now = QDateTime::currentDateTime());

// Where the save journal of the memo at absolute path `memoPath` is kept.
QString journalPath(const QString& journalFolder, const QString& memoPath);

// The save journal's bytes, for the checks that read them as a stranger would.
struct Journal {
    QString memoPath;
    QByteArray bytes;                  // the text being saved
    std::optional<QByteArray> earlier; // the memo when the save began, when known
};
QByteArray journalImage(const Journal& journal);
// False for anything torn, damaged or not a journal.
bool parseJournal(const QByteArray& image, Journal& out);
// Whether `current` can be what an overwrite of `earlier` by `next` left when it
// was cut short (so the save's own doing, not another program's edit).
bool isInterruptedWrite(const QByteArray& current, const QByteArray& earlier,
                        const QByteArray& next);

} // namespace memofile
