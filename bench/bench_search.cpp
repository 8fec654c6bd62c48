// Speed of a search that finds nothing, against reading the same memos and
// against grep, in one run.
//
//   ReadEveryFile    open/read/close of every listed memo by its path, reading
//                    until read() reports the end: what any search must do.
//   ReadEveryFileInFolder
//                    the leanest such loop: the folder opened once, each memo
//                    opened by name within it, one read (stopping at the first
//                    short read), close; no size check, no pipe check. A stricter
//                    reference, reported beside the first.
//   SearchNoMatch    findInMemos over every memo with the real file reader
//                    (target: within 1.5x ReadEveryFile).
//   Grep<false>      `grep -r -i -F -c <text> <folder>` (LC_ALL=C, grep's fastest
//                    case) as a child process, wall time from start to exit
//                    (target: SearchNoMatch no slower).
//   Grep<true>       the same, grep's own CPU time (user + system).
//   ReadWithMemoReader, MatchInMemory
//                    the two halves of a search, to see where the time goes: the
//                    search's reader (given each memo's listed size), and the
//                    matcher over texts already in memory.
// The 10,000-file folder: the memo list holds 3000 memos, so the search reads
// the 3000 listed while grep reads all files; those two compare per byte.
// The search texts: an ASCII word (its first letter has four forms: a, A and
// the two full-width ones) and a Japanese phrase; neither occurs in the folder.
// All figures are wall time (grep runs in another process). On a busy machine run
//   bench_search --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// and the ratios use the medians.

#include "memo_folder_generator.h"
#include "platform/cp932.h"
#include "platform/regular_file.h"
#include "search/memo_search.h"
#include "search/text_search.h"
#include "store/memo_list.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using platform::RegularFileReader;
using store::MemoList;
using store::scanMemoFolder;
using store::sortMemoList;


extern char** environ;

namespace {

using benchsupport::generatedMemoFolder;

// The memo list of a folder as the program holds it: at most maxMemoFiles
// memos, so of the 10,000-file folder only the first 3000 listed are searched.
struct Listed {
    MemoList list;
    int pageCount = 1;
    qint64 bytes = 0; // of the listed memos
};

const Listed& listed(int files)
{
    static std::map<int, Listed> made;
    auto it = made.find(files);
    if (it == made.end()) {
        Listed l;
        l.pageCount = scanMemoFolder(generatedMemoFolder(files).path, l.list);
        sortMemoList(l.list, l.pageCount, 1);
        for (int e = 1; e < l.pageCount; ++e)
            l.bytes += QFileInfo(l.list[e].path).size();
        it = made.emplace(files, std::move(l)).first;
    }
    return it->second;
}

const char* searchText(int which)
{
    return which == 0 ? "Zebra42" : "ぴるぽ検索語";
}

QByteArray searchBytes(int which)
{
    return cp932::encode(QString::fromUtf8(searchText(which)));
}

void BM_ReadEveryFile(benchmark::State& state)
{
    const Listed& l = listed(static_cast<int>(state.range(0)));
    std::vector<QByteArray> paths;
    for (int e = 1; e < l.pageCount; ++e)
        paths.push_back(QFile::encodeName(l.list[e].path));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const QByteArray& path : paths) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ssize_t got = 0;
            while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
                total += static_cast<std::size_t>(got);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * l.bytes);
}

void BM_ReadEveryFileInFolder(benchmark::State& state)
{
    const Listed& l = listed(static_cast<int>(state.range(0)));
    const QString folder = generatedMemoFolder(static_cast<int>(state.range(0))).path;
    std::vector<QByteArray> names;
    for (int e = 1; e < l.pageCount; ++e) {
        if (!l.list[e].path.startsWith(folder)) {
            state.SkipWithError("a listed memo lies outside the folder");
            return;
        }
        names.push_back(QFile::encodeName(l.list[e].path.mid(folder.size())));
    }
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        std::size_t total = 0;
        const int dir = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (const QByteArray& name : names) {
            const int fd = ::openat(dir, name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ssize_t got = 0;
            while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
                total += static_cast<std::size_t>(got);
                if (static_cast<std::size_t>(got) < buffer.size())
                    break;
            }
            ::close(fd);
        }
        ::close(dir);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * l.bytes);
}

// The search's own reader alone (as findInMemos uses it), to see where the time goes.
void BM_ReadWithMemoReader(benchmark::State& state)
{
    const Listed& l = listed(static_cast<int>(state.range(0)));
    QByteArray bytes;
    for (auto _ : state) {
        qsizetype total = 0;
        RegularFileReader files;
        for (int e = 1; e < l.pageCount; ++e) {
            if (files.read(l.list[e].path, bytes, 2, l.list[e].size))
                total += bytes.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * l.bytes);
}

// The matching alone, over the memos already in memory.
void BM_MatchInMemory(benchmark::State& state)
{
    const Listed& l = listed(static_cast<int>(state.range(0)));
    std::vector<QByteArray> texts;
    for (int e = 1; e < l.pageCount; ++e) {
        QByteArray bytes;
        if (search::readMemoFile(l.list[e].path, bytes))
            texts.push_back(search::searchableText(bytes));
    }
    const search::TextMatcher matcher(searchBytes(static_cast<int>(state.range(1))));
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QByteArray& text : texts)
            found += matcher.first(text) >= 0;
        if (found != 0) {
            state.SkipWithError("the search text occurs");
            return;
        }
    }
    state.SetLabel(searchText(static_cast<int>(state.range(1))));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * l.bytes);
}

void BM_SearchNoMatch(benchmark::State& state)
{
    const Listed& l = listed(static_cast<int>(state.range(0)));
    const QByteArray text = searchBytes(static_cast<int>(state.range(1)));
    const search::MemoReader reader = search::fileReader();
    for (auto _ : state) {
        const search::MemoMatch m =
            search::findInMemos(1, 0, +1, text, l.list, l.pageCount, reader);
        if (m.found || !m.unreadable.isEmpty()) {
            state.SkipWithError("the search text occurs, or a memo could not be read");
            return;
        }
    }
    state.SetLabel(searchText(static_cast<int>(state.range(1))));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * l.bytes);
}

// Runs grep once; its exit status (1: no line matched) and its CPU time.
int runGrep(const std::string& pattern, const std::string& folder, double& cpuSeconds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"grep", "-r", "-i", "-F", "-c", pattern, folder};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // grep's fastest case: no multibyte locale rules.
    std::string locale = "LC_ALL=C";
    std::vector<char*> env = {locale.data()};
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("LC_", 0) != 0 && std::string(*e).rfind("LANG", 0) != 0)
            env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return -1;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WEXITSTATUS(status);
}

// Wall time from start to exit, or (cpu = true) grep's own CPU time, which a
// busy machine disturbs less.
template <bool cpu>
void BM_Grep(benchmark::State& state)
{
    const std::string folder = generatedMemoFolder(static_cast<int>(state.range(0))).path.toStdString();
    const QByteArray text = searchBytes(static_cast<int>(state.range(1)));
    const std::string pattern(text.constData(), static_cast<std::size_t>(text.size()));
    for (auto _ : state) {
        double cpuSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        const int status = runGrep(pattern, folder, cpuSeconds);
        const auto end = std::chrono::steady_clock::now();
        if (status != 1) {
            state.SkipWithError("grep failed or found the search text");
            return;
        }
        state.SetIterationTime(cpu ? cpuSeconds : std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            generatedMemoFolder(static_cast<int>(state.range(0))).bytes);
    state.SetLabel(searchText(static_cast<int>(state.range(1))));
}

// Prints the console table and then the ratios the targets speak of.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const double cpuSeconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    seconds_[name] = seconds;
                    cpuSeconds_[name] = cpuSeconds;
                    medians_[name] = true;
                }
            } else if (!medians_[name]) {
                seconds_[name] = seconds;
                cpuSeconds_[name] = cpuSeconds;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const bool cpu : {false, true}) {
            std::printf(cpu ? "\nRatios of CPU time (grep: the child's user + system time):\n"
                            : "\nRatios of wall time (same run):\n");
            Times times = cpu ? cpuSeconds_ : seconds_;
            if (cpu) {
                // grep's CPU time is its benchmark's manual time.
                for (const auto& [name, seconds] : seconds_) {
                    if (name.rfind("BM_Grep<true>", 0) == 0)
                        times[name] = seconds;
                }
            }
            const std::string grep = cpu ? "BM_Grep<true>/" : "BM_Grep<false>/";
            for (const char* files : {"3000", "10000"}) {
                for (const char* text : {"0", "1"}) {
                    const std::string args = std::string(files) + "/" + text;
                    const std::string what =
                        std::string(files) + " files, " + (text[0] == '0' ? "ascii" : "japanese");
                    ratio(times, what + ": search / read every file", "BM_SearchNoMatch/" + args,
                          std::string("BM_ReadEveryFile/") + files);
                    ratio(times, what + ": search / read in folder", "BM_SearchNoMatch/" + args,
                          std::string("BM_ReadEveryFileInFolder/") + files);
                    if (std::string(files) == "3000")
                        ratio(times, what + ": search / grep", "BM_SearchNoMatch/" + args, grep + args);
                    else
                        perByte(times, what + ": search / grep, per byte", "BM_SearchNoMatch/" + args,
                                grep + args);
                }
            }
        }
    }

private:
    using Times = std::map<std::string, double>;

    void ratio(const Times& times, const std::string& what, const std::string& ours,
               const std::string& reference)
    {
        const auto a = times.find(ours);
        const auto b = times.find(reference);
        if (a == times.end() || b == times.end() || b->second <= 0)
            return;
        std::printf("  %-48s %6.2fx  (%.3f ms / %.3f ms)\n", what.c_str(), a->second / b->second,
                    a->second * 1e3, b->second * 1e3);
    }

    // The 10,000-file folder: the search covers the 3000 listed memos, grep
    // every file, so only time per byte compares.
    void perByte(const Times& times, const std::string& what, const std::string& ours,
                 const std::string& reference)
    {
        const auto a = times.find(ours);
        const auto b = times.find(reference);
        const auto files = static_cast<int>(std::stol(reference.substr(reference.find('/') + 1)));
        if (a == times.end() || b == times.end() || b->second <= 0)
            return;
        const double ourBytes = static_cast<double>(listed(files).bytes);
        const double grepBytes = static_cast<double>(generatedMemoFolder(files).bytes);
        std::printf("  %-48s %6.2fx  (%.0f MB/s / %.0f MB/s)\n", what.c_str(),
                    (a->second / ourBytes) / (b->second / grepBytes), ourBytes / a->second / 1e6,
                    grepBytes / b->second / 1e6);
    }

    Times seconds_;
    Times cpuSeconds_;
    std::map<std::string, bool> medians_;
};

} // namespace

BENCHMARK(BM_ReadEveryFile)->Arg(3000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryFileInFolder)->Arg(3000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWithMemoReader)->Arg(3000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchInMemory)->ArgsProduct({{3000}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoMatch)
    ->ArgsProduct({{3000, 10000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Grep, false)
    ->ArgsProduct({{3000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Grep, true)
    ->ArgsProduct({{3000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
