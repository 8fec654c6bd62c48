/*
 * Chooses where sample memos come from: a memo/ folder beside the executable, else the relative
 * installed path.
 */
#include "app/sample_memos.h"

#include <QDir>
#include <QFileInfo>

#ifndef PIRUPO_SAMPLE_MEMO_RELATIVE
#  define PIRUPO_SAMPLE_MEMO_RELATIVE "../share/pirupomemo/memo"
#endif

namespace app {

QString sampleMemoFolder(const QString& exeFolder)
{
    const QString beside = exeFolder + QStringLiteral("memo/");
    if (QFileInfo(beside).isDir())
        return beside;
    // exeFolder must end with a separator, so "/opt/x/bin/" gives "/opt/x/share/pirupomemo/memo/".
    return QDir::cleanPath(exeFolder + QStringLiteral(PIRUPO_SAMPLE_MEMO_RELATIVE)) + QLatin1Char('/');
}

} // namespace app
