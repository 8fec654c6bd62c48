#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole plain file, leaving room for `spare` more bytes so a caller can
// append without a copy. False when the file cannot be read or is not a plain
// file (a pipe or device is never opened for reading, so it cannot block).
bool readRegularFile(const QString& path, QByteArray& out, qsizetype spare = 0);
