#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

TempHome::TempHome()
    : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldRuntime_(qgetenv("XDG_RUNTIME_DIR")), oldData_(qgetenv("XDG_DATA_HOME"))
{
    EXPECT_TRUE(dir_.isValid());
    QDir().mkpath(configHome());
    QDir().mkpath(documents());
    QDir().mkpath(dataFolder());
    QDir().mkpath(root() + QStringLiteral("/data"));
    QDir().mkpath(runtime());
    QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
    // Documents are found through user-dirs.dirs when present; make it explicit.
    writeFile(configHome() + QStringLiteral("user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    qputenv("HOME", root().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().chopped(1).toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime().toUtf8());
    qputenv("XDG_DATA_HOME", (root() + QStringLiteral("/data")).toUtf8());
}

TempHome::~TempHome()
{
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("HOME", oldHome_);
    restore("XDG_CONFIG_HOME", oldConfig_);
    restore("XDG_RUNTIME_DIR", oldRuntime_);
    restore("XDG_DATA_HOME", oldData_);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
