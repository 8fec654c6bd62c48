// Start-up of the real program with 3000 memos to its first painted window,
// beside a bare Qt window showing the same sheet text, measured in the same
// run: wall time to the first paint and peak memory (VmHWM) at that moment.
#include "app/info_record.h"
#include "platform/cp932.h"
#include "memo_folder_generator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "figure_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The scratch home both sides run in. PIRUPO_BENCH_HOME names a new folder to
// build it in and keep, for profiling one side by hand.
struct Home {
    QTemporaryDir scratch;
    QString root = qEnvironmentVariable("PIRUPO_BENCH_HOME", scratch.path());
    QString memoFolder() const { return root + "/Documents/pirupomemo/"; }
    QString newestMemo;
    // A desktop session's runtime folder is memory-backed (/run/user/N), so
    // the instance lock's sync to disk costs nothing there; /dev/shm stands in.
    QTemporaryDir runtimeScratch{QStringLiteral("/dev/shm/pirupo-bench-XXXXXX")};
    QString runtime = runtimeScratch.isValid() ? runtimeScratch.path() : root + "/run";
    Home()
    {
        QDir().mkpath(memoFolder());
        benchsupport::writeMemoFolder(memoFolder(), 3000);
        const QStringList names = QDir(memoFolder()).entryList(QDir::Files, QDir::Name);
        // The bare window gets the newest memo's text already decoded.
        QFile memo(memoFolder() + names.last());
        memo.open(QIODevice::ReadOnly);
        newestMemo = root + "/newest-memo.txt";
        QFile text(newestMemo);
        text.open(QIODevice::WriteOnly);
        text.write(cp932::decode(memo.readAll()).toUtf8());
        const QString data = root + "/config/Fernquill/pirupomemo/";
        QDir().mkpath(data);
        InfoRecord record = InfoRecord::defaults(memoFolder());
        saveSettingsFile(data + "info.dat", record);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

Home& home()
{
    static Home h;
    return h;
}

qint64 peakKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts `program`, waits for "painted" on its standard error; the time and peak memory.
bool runToFirstPaint(const QString& program, const QStringList& args, double& seconds, qint64& peakKb)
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
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    // waitForReadyRead wakes only for the read channel: on standard output it
    // would sleep its whole timeout while "painted" sits on standard error.
    p.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray err;
    QDeadlineTimer deadline(20000);
    while (!err.contains("painted") && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    seconds = double(clock.nsecsElapsed()) / 1e9;
    peakKb = peakKilobytes(p.processId());
    p.kill();
    p.waitForFinished(5000);
    return err.contains("painted");
}

void report(benchmark::State& state, const QString& program, const QStringList& args)
{
    qint64 peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!runToFirstPaint(program, args, seconds, peak)) {
            state.SkipWithError("no first paint");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MB"] = double(peak) / 1024.0;
}

void BM_ProgramToFirstPaint(benchmark::State& state)
{
    report(state, QStringLiteral(PIRUPOMEMO_EXE), {});
}

void BM_BareWindowToFirstPaint(benchmark::State& state)
{
    report(state, QStringLiteral(BARE_WINDOW_EXE), {home().newestMemo});
}

BENCHMARK(BM_ProgramToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Prints the table, then the program beside the bare window: medians when
// the runs are repeated.
class RatioReporter : public benchsupport::FigureReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const Figures* a = find("BM_ProgramToFirstPaint");
        const Figures* b = find("BM_BareWindowToFirstPaint");
        if (!a || !b)
            return;
        std::printf("\nThe program beside the bare window (same run):\n");
        printRatio(40, "start-up to the first paint", a->wallSeconds, b->wallSeconds, 1e3, "ms", 1);
        const auto peak = [](const Figures* f) {
            const auto it = f->counters.find("peak_MB");
            return it == f->counters.end() ? 0.0 : it->second;
        };
        printRatio(40, "peak memory at the first paint", peak(a), peak(b), 1, "MB", 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    home();
    // Start-up times wander with the machine's load: by default both sides
    // run five times, interleaved, and the medians are compared.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of(args.begin(), args.end(), [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_repetitions");
    });
    if (!chosen) {
        args.push_back(repetitions.data());
        args.push_back(interleaved.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
