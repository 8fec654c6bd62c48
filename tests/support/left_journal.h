#pragma once
// The journal a save leaves when it dies once its journal stands, before the
// memo is touched: the state a crash (or power cut) at that point leaves.

#include "store/memo_file.h"
#include "support/temp_home.h"

#include <QFileInfo>

// Leaves the journal of a save of `text` over `memo`, which holds what it
// holds now (its earlier text, when it can be read).
inline QString leaveJournal(const QString& journalFolder, const QString& memo,
                            const QByteArray& text)
{
    const QString memoPath = QFileInfo(memo).absoluteFilePath();
    memofile::Journal journal{memoPath, text, std::nullopt};
    if (QByteArray earlier; platform::readWholeFile(memoPath, earlier))
        journal.earlier = earlier;
    const QString path = memofile::journalPath(journalFolder, memoPath);
    writeFile(path, memofile::journalImage(journal));
    return path;
}
