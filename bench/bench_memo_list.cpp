// Memo list speed against a bare directory read of the same folder, in one run.
//
//   BareDirectoryRead  opendir/readdir + statx (birth and modification time) of
//                      every file: the reference.
//   ScanAndSort        scanMemoFolder + sortMemoList (target: 1.5x the reference).
//   Count, Scan, Sort  the parts of those two.
//   CheckTick          one change-watch tick on an unchanged folder, i.e. the
//                      second and later MemoFolderCheck::check (target: 1.5x).
//   WatchTick          one run of the change watch as the window's timer runs
//                      it (ChangeWatch::look): the edited memo's file, the
//                      folder through the creation index (target: 1.5x).
//   WatchTickReplaced  the same with every memo replaced by rename since it
//                      was first seen, so every file goes through the index.
//   Compare*           the tick's folder-against-list comparison alone, linear
//                      against the literal nested search, at 3000 and 10,000
//                      entries (the list itself holds at most 3000).
//   Sort*Ties          sorting 3000 entries whose keys repeat a lot.
// A summary of the ratios is printed at the end. On a busy machine run e.g.
//   bench_memo_list --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                   --benchmark_report_aggregates_only=true
// and the ratios use the medians.

#include "memo_folder_generator.h"
#include "store/change_watch.h"
#include "store/memo_list.h"
#include "support/memo_list_reference.h"

#include <QFile>

#include "figure_reporter.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

void BM_ScanAndSort(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    MemoList list;
    for (auto _ : state) {
        const int pageCount = scanMemoFolder(folder, list);
        sortMemoList(list, pageCount, 1);
        benchmark::DoNotOptimize(list[1].path.constData());
    }
}

// The parts of the two above, to see where time goes.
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

template <bool EveryMemoReplaced>
void BM_WatchTick(benchmark::State& state)
{
    const QString& folder = folderFor(state);
    auto w = std::make_unique<WatchedFolder>();
    setUpWatch(*w, folder, EveryMemoReplaced);
    changewatch::RunState run;
    run.editedModified = true;
    const MemoEntry& edited = w->list[w->pageCount / 2];
    const changewatch::Ask ask = [](Prompt) { return Answer::Ok; };
    w->watch.look(run, false, edited, folder, w->list, w->pageCount, ask); // the first run reloads
    if (w->watch.look(run, false, edited, folder, w->list, w->pageCount, ask).reload) {
        state.SkipWithError("the folder looks changed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            w->watch.look(run, false, edited, folder, w->list, w->pageCount, ask).reload);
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
        std::printf("\nRatios of CPU time (same run, TZ=%s):\n", zone ? zone : "unset");
        ratio("scan + sort, 3000 memos / bare read", "BM_ScanAndSort/3000", "BM_BareDirectoryRead/3000");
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

BENCHMARK(BM_BareDirectoryRead)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndSort)->Arg(3000)->Unit(benchmark::kMillisecond);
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
