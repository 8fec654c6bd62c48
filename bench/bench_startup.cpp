// Start-up of the real program with 3000 memos to the end of its first paint,
// beside a bare Qt window showing the same view (bare_window.cpp), measured
// in interleaved pairs in the same run: the wall time from starting the
// process to its "painted" line, and its peak memory (VmHWM) at that moment.
//
//   bench_startup [--pairs=N] [--platforms=xcb,tray,offscreen]
//
// xcb and tray need DISPLAY (a window manager running; tray also a system
// tray, e.g. trayer); the cases that cannot run are said and left out. The
// default is every case that can run, 30 pairs each.
#include "app/info_record.h"
#include "platform/cp932.h"
#include "platform/window_frame.h"
#include "memo_folder_generator.h"
#include "paired_comparison.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using app::InfoRecord;
using app::WindowRect;
using app::saveSettingsFile;
using platform::assumedFrameExtraHeight;
using platform::assumedFrameExtraWidth;

namespace {

constexpr int memoCount = 3000;

// The scratch home both sides run in. PIRUPO_BENCH_HOME names a new folder to
// build it in and keep, for profiling one side by hand.
struct Home {
    QTemporaryDir scratch;
    QString root = qEnvironmentVariable("PIRUPO_BENCH_HOME", scratch.path());
    QString memoFolder() const { return root + "/Documents/pirupomemo/"; }
    QString settingsFile() const { return root + "/config/Fernquill/pirupomemo/info.dat"; }
    QString newestMemo;
    int pageCount = 1;
    // A desktop session's runtime folder is memory-backed (/run/user/N), so
    // the instance lock's sync to disk costs nothing there; /dev/shm stands in.
    QTemporaryDir runtimeScratch{QStringLiteral("/dev/shm/pirupo-bench-XXXXXX")};
    QString runtime = runtimeScratch.isValid() ? runtimeScratch.path() : root + "/run";
    Home()
    {
        QDir().mkpath(memoFolder());
        benchsupport::writeMemoFolder(memoFolder(), memoCount);
        const QStringList names = QDir(memoFolder()).entryList(QDir::Files, QDir::Name);
        pageCount = static_cast<int>(names.size()) + 1;
        // The bare window gets the newest memo's text already decoded.
        QFile memo(memoFolder() + names.last());
        memo.open(QIODevice::ReadOnly);
        newestMemo = root + "/newest-memo.txt";
        QFile text(newestMemo);
        text.open(QIODevice::WriteOnly);
        text.write(cp932::decode(memo.readAll()).toUtf8());
        QDir().mkpath(QFileInfo(settingsFile()).path());
        writeSettings(false);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A user's memo folder has been still for a while when a session
        // starts; the program keeps its newest memos for the next start only
        // from a folder still for a second or two.
        QThread::msleep(2500);
    }
    InfoRecord settings(bool tray) const
    {
        InfoRecord record = InfoRecord::defaults(memoFolder());
        record.setInt32At(InfoRecord::trayOffset, tray ? 1 : 0);
        return record;
    }
    void writeSettings(bool tray) const { saveSettingsFile(settingsFile(), settings(tray)); }
    // Where the program puts its window from these settings: x, y, client width and height.
    QStringList windowPlace() const
    {
        const WindowRect r = settings(false).windowRect();
        return {QString::number(r.left), QString::number(r.top),
                QString::number(r.width - assumedFrameExtraWidth),
                QString::number(r.height - assumedFrameExtraHeight)};
    }
};

Home& home()
{
    static Home h;
    return h;
}

QProcessEnvironment environment(const QString& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = home().root;
    env.insert("HOME", root);
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_RUNTIME_DIR", home().runtime);
    env.insert("PIRUPOMEMO_ADVERT_BASE", "http://127.0.0.1:1");
    env.insert("QT_LOGGING_RULES", "pirupomemo.startup.info=true");
    env.insert("QT_QPA_PLATFORM", platform);
    return env;
}

struct Run {
    double milliseconds = -1;
    double peakMegabytes = 0;
};

// Starts `program`, waits for its "painted, peak N kB" line on standard error;
// ends it then, or `lingerMs` later.
Run runToFirstPaint(const QString& platform, const QString& program, const QStringList& args,
                    int lingerMs = 0)
{
    QProcess p;
    p.setProcessEnvironment(environment(platform));
    // waitForReadyRead wakes only for the read channel: on standard output it
    // would sleep its whole timeout while "painted" sits on standard error.
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray err;
    QDeadlineTimer deadline(20000);
    qsizetype at = -1;
    while ((at = err.indexOf("painted, peak ")) < 0 || err.indexOf('\n', at) < 0) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    Run run;
    const qint64 nanoseconds = clock.nsecsElapsed();
    if (at >= 0 && err.indexOf('\n', at) >= 0) {
        run.milliseconds = double(nanoseconds) / 1e6;
        const QByteArray line = err.mid(at + 14, err.indexOf('\n', at) - at - 14);
        run.peakMegabytes = line.split(' ').first().toDouble() / 1024.0;
    } else {
        std::fprintf(stderr, "%s gave no first paint:\n%s\n", qPrintable(program), err.constData());
    }
    if (lingerMs > 0)
        p.waitForFinished(lingerMs);
    p.kill();
    p.waitForFinished(5000);
    // The window manager and the X server let go of the window before the next start.
    QThread::msleep(50);
    return run;
}

bool trayAvailable()
{
    QProcess p;
    p.setProcessEnvironment(environment(QStringLiteral("xcb")));
    p.start(QStringLiteral(BARE_WINDOW_EXE), {QStringLiteral("--tray-available")});
    p.waitForFinished(10000);
    return p.exitCode() == 0 && p.readAllStandardOutput().trimmed() == "yes";
}

void measure(const QString& name, const QString& platform, bool tray, int pairs)
{
    home().writeSettings(tray);
    QStringList bareArgs{home().newestMemo, QString::number(home().pageCount)};
    bareArgs += home().windowPlace();
    if (tray)
        bareArgs << QStringLiteral("--tray");
    // One start each first, so both find the files in the page cache; the
    // program's runs on well past its start, as a session does, so that it
    // has kept what it learnt of the folder (its creation index and newest memos).
    runToFirstPaint(platform, QStringLiteral(PIRUPOMEMO_EXE), {}, 2000);
    runToFirstPaint(platform, QStringLiteral(BARE_WINDOW_EXE), bareArgs);
    std::vector<double> ourPeak, barePeak;
    const benchsupport::Samples times = benchsupport::runPairs(
        pairs,
        [&] {
            const Run r = runToFirstPaint(platform, QStringLiteral(PIRUPOMEMO_EXE), {});
            ourPeak.push_back(r.peakMegabytes);
            return r.milliseconds;
        },
        [&] {
            const Run r = runToFirstPaint(platform, QStringLiteral(BARE_WINDOW_EXE), bareArgs);
            barePeak.push_back(r.peakMegabytes);
            return r.milliseconds;
        });
    ourPeak.resize(times.ours.size());
    barePeak.resize(times.baseline.size());
    benchsupport::printRatio("start-up to the end of the first paint, " + name.toStdString(),
                             benchsupport::compare(times), "ms", 1);
    benchsupport::printRatio("peak memory (VmHWM) at the first paint, " + name.toStdString(),
                             benchsupport::compare({ourPeak, barePeak}), "MB", 1);
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = benchsupport::takePairsArgument(argc, argv, 30);
    QCoreApplication app(argc, argv);
    QStringList platforms;
    for (const QString& a : QCoreApplication::arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--platforms=")))
            platforms = a.mid(12).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else {
            std::fprintf(stderr, "usage: bench_startup [--pairs=N] [--platforms=xcb,tray,offscreen]\n");
            return 2;
        }
    }
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (platforms.isEmpty())
        platforms = display ? QStringList{"xcb", "tray", "offscreen"} : QStringList{"offscreen"};
    home();
    std::printf("The program beside the bare window, %d memos, %d pairs in a shuffled order each:\n"
                "  %-60s %11s   %11s\n",
                memoCount, pairs, "", "program", "bare window");
    for (const QString& platform : platforms) {
        if (platform == QLatin1String("offscreen")) {
            measure(platform, platform, false, pairs);
        } else if (!display) {
            std::printf("  %s: left out, no DISPLAY\n", qPrintable(platform));
        } else if (platform == QLatin1String("xcb")) {
            measure(platform, platform, false, pairs);
        } else if (platform == QLatin1String("tray")) {
            if (trayAvailable())
                measure(QStringLiteral("tray (xcb)"), QStringLiteral("xcb"), true, pairs);
            else
                std::printf("  tray: left out, no system tray on the display\n");
        } else {
            std::fprintf(stderr, "unknown platform %s\n", qPrintable(platform));
            return 2;
        }
    }
    return 0;
}
