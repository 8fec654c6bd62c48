// Desktop services of a freedesktop.org (Linux and BSD) session.
#include "platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(PIRUPO_WITH_DBUS)
#  include <QDBusConnection>
#  include <QDBusConnectionInterface>
#  include <QDBusMessage>
#endif

namespace platform {

namespace {

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

class DesktopServices final : public PlatformServices {
public:
    QString appDataFolder() const override
    {
        // The XDG config home: settings belong there, not in the data home.
        return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    QString documentsFolder() const override
    {
        return withSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }
    int osMajorVersion() const override
    {
        return 6;   // the per-user folder layout
    }
    bool moveToTrash(const QString& path) override
    {
        if (!QFileInfo(path).isFile())
            return false;
        // Qt makes the home trash only when its parent folders exist, and
        // otherwise moves the file to a "files" folder under the working
        // directory and calls that success.
        const QString trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Trash");
        if (!QFileInfo(trash).isDir() && QDir().mkpath(trash))
            QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(trash + QStringLiteral("/files"));
        QDir().mkpath(trash + QStringLiteral("/info"));
        QFile file(path);
        if (!file.moveToTrash())
            return false;
        const QFileInfo moved(file.fileName());
        const QDir files = moved.dir();
        if (moved.isAbsolute() && moved.isFile() && files.dirName() == QLatin1String("files") &&
            QFileInfo(files.absoluteFilePath(QStringLiteral("../info"))).isDir())
            return true;
        // Wherever that was, it is no trash: the memo goes back.
        QFile::rename(moved.absoluteFilePath(), path);
        return false;
    }
    bool removeFile(const QString& path) override { return QFile::remove(path); }
    void openInputMethod() override
    {
#if defined(PIRUPO_WITH_DBUS)
        // fcitx5 takes the request for the focused field; IBus offers no such call.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return;
        const QString fcitx = QStringLiteral("org.fcitx.Fcitx5");
        if (bus.interface()->isServiceRegistered(fcitx))
            bus.asyncCall(QDBusMessage::createMethodCall(
                fcitx, QStringLiteral("/controller"), QStringLiteral("org.fcitx.Fcitx.Controller1"),
                QStringLiteral("Activate")));
#endif
    }
};

} // namespace

std::unique_ptr<PlatformServices> makePlatformServices()
{
    return std::make_unique<DesktopServices>();
}

} // namespace platform
