#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Makes `base`/pirupomemo-instance with mode 0700. A folder of that name that
// is ours but open to others is closed; anything else there is refused.
QString privateFolderUnder(const QString& base)
{
    if (base.isEmpty() || !QDir().mkpath(base))
        return {};
    const QString path = QDir(base).filePath(QStringLiteral("pirupomemo-instance"));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return isPrivateFolder(path) ? path : QString();
}

} // namespace

bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString privateRuntimeFolder()
{
    // Not QStandardPaths::RuntimeLocation: without XDG_RUNTIME_DIR it falls back
    // to a fixed name in /tmp that another user can take first.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    for (const auto location : {QStandardPaths::GenericCacheLocation,
                                QStandardPaths::GenericConfigLocation}) {
        const QString folder = privateFolderUnder(QStandardPaths::writableLocation(location));
        if (!folder.isEmpty())
            return folder;
    }
    return {};
}

} // namespace platform
