// Memo list speed against a bare directory read of the same folder, in one run.
//
//   BareListing        opendir/readdir + statx (birth and modification time) of
//                      every file into a new array, sorted by birth time: the
//                      least any listing in creation order has to do, and the
//                      baseline of the ratio lines.
//   BareDirectoryRead  the same without the array and the sort.
//   StartupListing     the list as start-up makes it: a new list, the creation
//                      index loaded from its file, scanMemoFolder,
//                      settleCreationTimes, sortMemoList.
//   StartupNewest      what start-up lists before its first paint: the index
//                      read from its file and the two newest memos.
//   Count, Scan, Sort  parts of that.
//   CheckTick          one change-watch tick on an unchanged folder, i.e. the
//                      second and later MemoFolderCheck::check.
//   WatchTick          one run of the change watch as the window's timer runs
//                      it (ChangeWatch::look): the edited memo's file, the
//                      folder through the creation index.
//   WatchTickReplaced  the same with every memo replaced by rename since it
//                      was first seen, so every file goes through the index.
//   Compare*           the tick's folder-against-list comparison alone, linear
//                      against the literal nested search, at 3000 and 10,000
//                      entries (the list itself holds at most 3000).
//   Sort*Ties          sorting 3000 entries whose keys repeat a lot.
// After the table, the ratio lines: start-up's listing and one watch tick,
// each beside the bare listing, measured in interleaved pairs (thread CPU
// time and wall time; --pairs=N, 30 by default, 0 for none).

#include "memo_folder_generator.h"
#include "store/change_watch.h"
#include "store/memo_list.h"
#include "store/newest_memos.h"
#include "support/memo_list_reference.h"
#include "paired_comparison.h"

#include <QFile>
#include <QTemporaryDir>

#include "figure_reporter.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using changewatch::MemoFolderCheck;
using filetimes::LocalFileTime;
using platform::Answer;
using platform::Prompt;
using platform::realFileOps;
using store::CreationIndex;
using store::MemoEntry;
using store::MemoList;
using store::exchangeSortOrder;
using store::scanMemoFolder;
using store::settleCreationTimes;
using store::sortMemoList;

namespace {

using benchsupport::generatedMemoFolder;

const QString& folderFor(const benchmark::State& state)
{
    return generatedMemoFolder(static_cast<int>(state.range(0))).path;
}

// What any listing with both times has to do at least.
std::uint64_t bareDirectoryRead(const QByteArray& folder)
{
    std::uint64_t sum = 0;
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        struct statx sx {};
        if (statx(dirfd(dir), e->d_name, AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) == 0)
            sum += static_cast<std::uint64_t>(sx.stx_btime.tv_sec + sx.stx_mtime.tv_nsec);
    }
    closedir(dir);
    return sum;
}

void BM_BareDirectoryRead(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(folderFor(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareDirectoryRead(folder));
}

// One file as a bare listing keeps it.
struct BareEntry {
    std::string name;
    std::int64_t birth = 0;
    std::int64_t updated = 0;
};

// What a listing in creation order has to do at least: every *.txt file's
// name and both times into a new array, sorted by birth time.
std::vector<BareEntry> bareListing(const QByteArray& folder)
{
    std::vector<BareEntry> entries;
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return entries;
    while (const dirent* e = readdir(dir)) {
        const size_t length = std::strlen(e->d_name);
        if (length < 4 || strcasecmp(e->d_name + length - 4, ".txt") != 0)
            continue;
        struct statx sx {};
        if (statx(dirfd(dir), e->d_name, AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0)
            continue;
        if (!S_ISREG(sx.stx_mode))
            continue;
        entries.push_back({std::string(e->d_name, length),
                           sx.stx_btime.tv_sec * 1'000'000'000LL + sx.stx_btime.tv_nsec,
                           sx.stx_mtime.tv_sec * 1'000'000'000LL + sx.stx_mtime.tv_nsec});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const BareEntry& a, const BareEntry& b) { return a.birth < b.birth; });
    return entries;
}

void BM_BareListing(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(folderFor(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareListing(folder).size());
}

// The creation index as the last session left it, for the folder of `files` memos.
const QString& indexFileFor(int files)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto it = made.find(files);
    if (it != made.end())
        return it->second;
    const QString& folder = generatedMemoFolder(files).path;
    const QString file = dir.path() + QStringLiteral("/created-%1.idx").arg(files);
    CreationIndex index;
    index.reset(folder);
    auto list = std::make_unique<MemoList>();
    settleCreationTimes(index, *list, scanMemoFolder(folder, *list), true);
    if (!index.save(realFileOps(), file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return made.emplace(files, file).first->second;
}

// The list as start-up makes it, before the window shows it; the first entry's path.
struct StartupList {
    std::unique_ptr<MemoList> list = std::make_unique<MemoList>();
    CreationIndex index;
    int pageCount = 1;
};
StartupList startupListing(const QString& folder, const QString& indexFile)
{
    StartupList s;
    s.index.load(indexFile, folder);
    s.pageCount = scanMemoFolder(folder, *s.list);
    settleCreationTimes(s.index, *s.list, s.pageCount, true);
    sortMemoList(*s.list, s.pageCount, 1);
    return s;
}

void BM_StartupListing(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    const QString& indexFile = indexFileFor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(startupListing(folder, indexFile).pageCount);
}

// What start-up lists before its first paint when the creation index is
// there: the index read from its file and the two newest memos.
void BM_StartupNewest(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    const QString& indexFile = indexFileFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CreationIndex index;
        index.load(indexFile, folder);
        const auto newest = store::listNewestMemos(folder, index, 2);
        benchmark::DoNotOptimize(newest ? newest->pageCount : 0);
    }
}

// Parts of the start-up listing, to see where time goes.
void BM_Count(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(countMemoFiles(folder));
}

void BM_Scan(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    MemoList list;
    for (auto _ : state)
        benchmark::DoNotOptimize(scanMemoFolder(folder, list));
}

void BM_Sort(benchmark::State& state)
{
    MemoList scanned;
    const int pageCount = scanMemoFolder(folderFor(state), scanned);
    MemoList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = scanned;
        state.ResumeTiming();
        sortMemoList(list, pageCount, 1);
        benchmark::DoNotOptimize(list[1].path.constData());
    }
}

void BM_CheckTick(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    sortMemoList(list, pageCount, 1);
    MemoFolderCheck check;
    check.check(folder, list, pageCount); // the first tick always reports the count
    if (check.check(folder, list, pageCount) != MemoFolderCheck::Outcome::Unchanged) {
        state.SkipWithError("the folder looks changed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(check.check(folder, list, pageCount));
}

// The window's state after start-up and its first tick: the list scanned,
// settled through the creation index and sorted, the current memo edited.
struct WatchedFolder {
    changewatch::ChangeWatch watch;
    MemoList list;
    int pageCount = 1;
};

void setUpWatch(WatchedFolder& w, const QString& folder, bool everyMemoReplaced)
{
    w.watch.creationIndex().reset(folder);
    w.pageCount = scanMemoFolder(folder, w.list);
    if (everyMemoReplaced) {
        // First seen a second before the file's birth now, as after a rename over it.
        for (int i = 1; i < w.pageCount; ++i)
            w.watch.creationIndex().settle(w.list[i].path, w.list[i].birth - 10'000'000);
    }
    settleCreationTimes(w.watch.creationIndex(), w.list, w.pageCount, true);
    sortMemoList(w.list, w.pageCount, 1);
}

// One tick after another on such a folder, the current memo edited.
class Ticker {
public:
    Ticker(const QString& folder, bool everyMemoReplaced) : folder_(folder)
    {
        setUpWatch(*w_, folder, everyMemoReplaced);
        run_.editedModified = true;
        tick(); // the first run reloads
        settled_ = !tick();
    }
    // Whether the folder looked unchanged after the first run.
    bool settled() const { return settled_; }
    // One run; whether it would reload.
    bool tick()
    {
        const MemoEntry& edited = w_->list[w_->pageCount / 2];
        return w_->watch.look(run_, false, edited, folder_, w_->list, w_->pageCount, ask_).reload;
    }

private:
    QString folder_;
    std::unique_ptr<WatchedFolder> w_ = std::make_unique<WatchedFolder>();
    changewatch::RunState run_;
    changewatch::Ask ask_ = [](Prompt) { return Answer::Ok; };
    bool settled_ = false;
};

template <bool EveryMemoReplaced>
void BM_WatchTick(benchmark::State& state)
{
    Ticker ticker(folderFor(state), EveryMemoReplaced);
    if (!ticker.settled()) {
        state.SkipWithError("the folder looks changed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ticker.tick());
}

// Every file of the folder, without the list's limit: fresh in listing order,
// listed sorted by creation time, as the two sides of a tick are.
struct ComparedSides {
    std::vector<MemoEntry> fresh;
    std::vector<MemoEntry> listed;
};

const ComparedSides& comparedSides(int files)
{
    static std::map<int, ComparedSides> made;
    auto it = made.find(files);
    if (it != made.end())
        return it->second;
    ComparedSides sides;
    const QString& folder = generatedMemoFolder(files).path;
    filetimes::FolderListing listing(folder);
    while (listing.nextFile(".txt")) {
        MemoEntry e{folder + listing.name(), 0, 0};
        listing.readTimes(e.created, e.updated);
        sides.fresh.push_back(e);
    }
    std::vector<LocalFileTime> keys;
    for (const MemoEntry& e : sides.fresh)
        keys.push_back(e.created);
    for (int i : exchangeSortOrder(keys))
        sides.listed.push_back(sides.fresh[static_cast<size_t>(i)]);
    return made.emplace(files, std::move(sides)).first->second;
}

void BM_CompareLinear(benchmark::State& state)
{
    const ComparedSides& sides = comparedSides(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(memoEntriesDiffer(sides.fresh, sides.listed));
}

void BM_CompareQuadratic(benchmark::State& state)
{
    const ComparedSides& sides = comparedSides(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(memoEntriesDifferQuadratic(sides.fresh, sides.listed));
}

// 3000 entries with update times drawn from 60 values, in random order: files
// unpacked from an archive share their times like this.
MemoList listWithTies()
{
    std::mt19937 rng(3);
    MemoList list;
    for (int i = 1; i <= 3000; ++i)
        list[i] = MemoEntry{QStringLiteral("/memo/%1.txt").arg(i), rng(), rng() % 60};
    return list;
}

template <void (*Sort)(MemoList&, int, int)>
void BM_SortTies(benchmark::State& state)
{
    const MemoList original = listWithTies();
    MemoList list;
    for (auto _ : state) {
        state.PauseTiming();
        list = original;
        state.ResumeTiming();
        Sort(list, 3001, 2);
        benchmark::DoNotOptimize(list[1].path.constData());
    }
}

// Prints the console table and then the ratios the targets speak of.
class RatioReporter : public benchsupport::FigureReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* zone = std::getenv("TZ");
        std::printf("\nRatios of CPU time, medians of the table (same run, TZ=%s):\n",
                    zone ? zone : "unset");
        ratio("start-up listing, 3000 memos / bare listing", "BM_StartupListing/3000",
              "BM_BareListing/3000");
        ratio("check tick, 3000 memos / bare read", "BM_CheckTick/3000", "BM_BareDirectoryRead/3000");
        ratio("check tick, 10000-file folder / bare read of 3000", "BM_CheckTick/10000",
              "BM_BareDirectoryRead/3000");
        ratio("watch tick as the timer runs it, 3000 memos / bare read", "BM_WatchTick<false>/3000",
              "BM_BareDirectoryRead/3000");
        ratio("watch tick, every memo replaced by rename / bare read",
              "BM_WatchTick<true>/3000", "BM_BareDirectoryRead/3000");
        ratio("watch tick, 10000-file folder / bare read of 3000", "BM_WatchTick<false>/10000",
              "BM_BareDirectoryRead/3000");
        ratio("linear comparison 10000 / 3000 (linear: 3.3)", "BM_CompareLinear/10000",
              "BM_CompareLinear/3000");
        ratio("literal comparison 10000 / 3000 (quadratic: 11.1)", "BM_CompareQuadratic/10000",
              "BM_CompareQuadratic/3000");
        ratio("literal / linear comparison, 3000", "BM_CompareQuadratic/3000", "BM_CompareLinear/3000");
        ratio("literal / fast sort with ties, 3000", "BM_SortTies<exchangeSortMemoList>",
              "BM_SortTies<sortMemoList>");
    }

private:
    // CPU time: on a shared machine the wall clock mostly measures the neighbours.
    void ratio(const char* what, const char* ours, const char* reference) const
    {
        timeRatio(55, what, ours, reference, true, 3);
    }
};

} // namespace

BENCHMARK(BM_BareListing)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDirectoryRead)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupListing)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupNewest)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckTick)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WatchTick, false)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WatchTick, true)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareLinear)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareQuadratic)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SortTies, sortMemoList)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SortTies, exchangeSortMemoList)->Unit(benchmark::kMillisecond);

namespace {

// This thread's CPU time, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One run of `f`, in milliseconds: the mean of a few, so that one figure is
// well above the clocks' resolution. Thread CPU time is the figure; the wall
// time goes to `wall`.
template <typename F>
double perRun(std::vector<double>& wall, F&& f)
{
    constexpr int runs = 5;
    const auto clock = std::chrono::steady_clock::now();
    const double start = threadCpuMs();
    for (int i = 0; i < runs; ++i)
        f();
    const double cpu = (threadCpuMs() - start) / runs;
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clock)
                       .count() / runs);
    return cpu;
}

// `ours` beside the bare listing: a line of thread CPU time and one of wall time.
template <typename F>
void pairedRatio(const std::string& what, int pairs, const QByteArray& bareFolder, F&& ours)
{
    std::vector<double> ourWall, bareWall;
    const benchsupport::Samples cpu = benchsupport::runPairs(
        pairs, [&] { return perRun(ourWall, ours); },
        [&] {
            return perRun(bareWall,
                          [&] { benchmark::DoNotOptimize(bareListing(bareFolder).size()); });
        });
    benchsupport::printRatio(what + ", CPU", benchsupport::compare(cpu), "ms", 3);
    benchsupport::printRatio(what + ", wall", benchsupport::compare({ourWall, bareWall}), "ms", 3);
}

void pairedRatios(int pairs)
{
    const QString& folder = generatedMemoFolder(3000).path;
    const QByteArray bareFolder = QFile::encodeName(folder);
    const QString& indexFile = indexFileFor(3000);
    Ticker ticker(folder, false);
    if (!ticker.settled()) {
        std::printf("the folder looks changed to the watch: no ratio lines\n");
        return;
    }
    std::printf("\nThe program beside the bare listing, %d interleaved pairs, per run\n"
                "  %-60s %11s   %11s\n",
                pairs, "", "program", "bare listing");
    pairedRatio("scan + sort of 3000, a new list as start-up makes it", pairs, bareFolder,
                [&] { benchmark::DoNotOptimize(startupListing(folder, indexFile).pageCount); });
    pairedRatio("one watch tick, 3000 memos", pairs, bareFolder,
                [&] { benchmark::DoNotOptimize(ticker.tick()); });
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = benchsupport::takePairsArgument(argc, argv, 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (pairs > 0)
        pairedRatios(pairs);
    return 0;
}
