/*
 * Keeps the per-user autostart desktop entry under the config home: builds its text with the
 * program path escaped, writes it only when it differs, reads whether the session would run it,
 * and turns the user's choice into a write or a removal. The public wrappers find the entry from
 * GenericConfigLocation and the running executable; with no config location they touch no file and
 * return the stored or wanted value instead.
 */
#include "app/autostart_entry.h"

#include "platform/file_ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using platform::FileOpError;
using platform::makeFolders;
using platform::realFileOps;


namespace app {

namespace {

// Seconds after log-on, so the panel's tray is up before the program asks for it.
constexpr int logOnDelaySeconds = 5;

// A value of the "string" type: backslashes are the file format's escapes.
QString escapeString(const QString& text)
{
    QString out = text;
    // Runs after execArgument, so the backslash it put before a quote is doubled again: the path
    // /a b"c becomes "/a b\"c", written as "/a b\\"c".
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with ", `, $ and \ escaped inside the quotes; % is doubled everywhere.
QString execArgument(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    // An empty argument is quoted so it still stands as one argument "".
    bool quote = arg.isEmpty();
    for (const QChar c : arg)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : arg) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') ||
                           c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    // Examples: "/opt/my app" is written "/opt/my app" within double quotes, while /bin/x50% is
    // left unquoted as /bin/x50%%.
    return quote ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

QString userEntryPath()
{
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configHome.isEmpty() ? QString() : autostartEntryPath(configHome);
}

} // namespace

QString autostartEntryPath(const QString& configHome)
{
    return configHome + QStringLiteral("/autostart/pirupomemo.desktop");
}

QByteArray autostartEntryText(const QString& program)
{
    // A line break would split the entry into other lines, so no text is made; callers take empty
    // text as failure.
    if (program.isEmpty() || program.contains(QLatin1Char('\n')) || program.contains(QLatin1Char('\r')))
        return {};
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=ぴるぽメモ Ⅲ\n"
                       "Comment=Sticky memo stack, waiting in the tray\n"
                       "Comment[ja]=付箋メモをトレイに常駐させる\n"
                       "Exec=%1 startup\n"
                       "TryExec=%2\n"
                       "Icon=pirupomemo\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n"
                       "X-GNOME-Autostart-Delay=%3\n")
            .arg(escapeString(execArgument(program)), escapeString(program),
                 QString::number(logOnDelaySeconds));
    return text.toUtf8();
}

bool syncAutostartEntry(bool wanted, const QString& entryPath, const QString& program)
{
    if (!wanted)
        return !QFileInfo::exists(entryPath) || QFile::remove(entryPath);
    const QByteArray text = autostartEntryText(program);
    if (text.isEmpty())
        return false;
    QFile current(entryPath);
    // An entry with exactly this text is left alone, so its file times do not change.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    // The folder's name is synced in its parent, so a power cut cannot keep
    // the entry while losing the folder it is in.
    if (makeFolders(realFileOps(), QFileInfo(entryPath).absolutePath()) != FileOpError::None)
        return false;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write keeps the old
    // entry.
    QSaveFile file(entryPath);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

LogOnEntry readLogOnEntry(const QString& entryPath)
{
    QFile file(entryPath);
    // exists() follows links, so a link whose target is missing counts as turned off, not absent.
    if (!file.exists())
        return QFileInfo(entryPath).isSymLink() ? LogOnEntry::TurnedOff : LogOnEntry::Absent;
    if (!file.open(QIODevice::ReadOnly))
        return LogOnEntry::TurnedOff; // the session cannot read it either
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Only keys in the [Desktop Entry] group count; any later group resets this and is
            // skipped.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Lines without a key before '=' are skipped.
        if (!inMainGroup || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // Either key turns the entry off; any other value leaves it on.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return LogOnEntry::TurnedOff;
    }
    return LogOnEntry::On;
}

bool followLogOnChoice(bool shown, bool wanted, const QString& entryPath, const QString& program)
{
    // Nothing is written when the choice already matches what is shown.
    if (wanted == shown)
        return shown;
    bool done = false;
    if (wanted) {
        // A turned-off entry reads otherwise, so it is written afresh.
        done = syncAutostartEntry(true, entryPath, program);
    } else {
        done = !QFileInfo::exists(entryPath) || QFile::remove(entryPath);
    }
    // The new state is returned only when the file change worked: shown false, wanted true and a
    // failed write gives false.
    return done ? wanted : shown;
}

bool syncLogOnStart(bool wanted)
{
    const QString path = userEntryPath();
    // With no config location nothing is written and false is returned.
    return !path.isEmpty() &&
           syncAutostartEntry(wanted, path, QCoreApplication::applicationFilePath());
}

bool logOnStartShown(bool stored)
{
    const QString path = userEntryPath();
    // With no config location the stored setting stands.
    return path.isEmpty() ? stored : readLogOnEntry(path) == LogOnEntry::On;
}

bool followLogOnStart(bool shown, bool wanted)
{
    const QString path = userEntryPath();
    if (path.isEmpty())
        return wanted;
    return followLogOnChoice(shown, wanted, path, QCoreApplication::applicationFilePath());
}

} // namespace app
