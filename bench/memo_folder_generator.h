#pragma once
// Realistic memo folders for the benchmarks: CP932 text with CR LF line ends,
// mostly 200 B to 4 KB with a few up to 50 KB, named like the program names new
// memos ("yyyymmddhhnnss" + tenths digit + ".TXT"), last-write times at or after
// the named time. The same count always gives the same folder.

#include <QString>
#include <QtGlobal>

namespace benchsupport {

struct MemoFolder {
    QString path; // ends with '/'
    int files = 0;
    qint64 bytes = 0;
};

// Writes `files` memos into the existing folder `path` (ending with '/').
MemoFolder writeMemoFolder(const QString& path, int files);

// A folder of `files` memos in a temporary folder, made on the first call for
// that count and removed when the process ends.
const MemoFolder& generatedMemoFolder(int files);

} // namespace benchsupport
