#pragma once
// A throw-away HOME with its own XDG folders, so tests never touch the real
// user's settings, memos or running instance.

#include <QString>
#include <QTemporaryDir>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString root() const { return dir_.path(); }
    QString configHome() const { return root() + QStringLiteral("/config/"); }
    QString documents() const { return root() + QStringLiteral("/Documents/"); }
    QString runtime() const { return root() + QStringLiteral("/runtime"); }
    QString dataFolder() const { return configHome() + QStringLiteral("Fernquill/pirupomemo/"); }
    QString memoFolder() const { return documents() + QStringLiteral("pirupomemo/"); }
    QString settingsFile() const { return dataFolder() + QStringLiteral("info.dat"); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldRuntime_, oldData_;
};

// Writes `bytes` to `path`, creating parent folders.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
