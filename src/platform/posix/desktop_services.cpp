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
        QFile file(path);
        return file.moveToTrash();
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
