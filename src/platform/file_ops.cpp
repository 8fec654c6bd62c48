#include "platform/file_ops.h"
#include "platform/regular_file.h"

#include <QFile>

QString describe(FileOpError e)
{
    switch (e) {
    case FileOpError::None: return QStringLiteral("成功");
    case FileOpError::Io: return QStringLiteral("読み書きのエラー");
    case FileOpError::NoSpace: return QStringLiteral("ディスクの空きが足りません");
    case FileOpError::Access: return QStringLiteral("書き込みが許可されていません");
    case FileOpError::Exists: return QStringLiteral("同じ名前のファイルがあります");
    case FileOpError::NotFound: return QStringLiteral("ファイルまたはフォルダがありません");
    case FileOpError::ShortWrite: return QStringLiteral("書き込みが途中で止まりました");
    case FileOpError::Other: break;
    }
    return QStringLiteral("ファイル操作のエラー");
}


bool readWholeFile(const QString& path, QByteArray& out)
{
    return readRegularFile(path, out);
}
