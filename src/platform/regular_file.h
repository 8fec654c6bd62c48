#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// Reads a whole plain file, leaving room for `spare` more bytes so a caller can
// append without a copy. False when the file cannot be read or is not a plain
// file (a pipe or device is never opened for reading, so it cannot block).
bool readRegularFile(const QString& path, QByteArray& out, qsizetype spare = 0);

// Reads many plain files, most of them in one folder, as readRegularFile does,
// but looks the folder's path up only once: while the files' folder stays the
// same, each file is opened by its name within the folder already open. Meant
// for one pass over a set of files; the folder stays open until destruction,
// so a folder renamed meanwhile is still read where it now is.
class RegularFileReader {
public:
    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // sizeHint: the file's size when its folder was last listed (-1: not
    // known). A right hint spares asking the file for its size and type; a
    // wrong one only costs that question.
    bool read(const QString& path, QByteArray& out, qsizetype spare = 0, qsizetype sizeHint = -1);

private:
    QString folder_;               // of the open folder, ending with '/'
    std::intptr_t folderHandle_ = -1; // -1: none open
};

} // namespace platform
