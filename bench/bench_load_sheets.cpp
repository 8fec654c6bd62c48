// Filling the sheets and changing the page with a real main window, offscreen.
#include "window/Pmmain.h"
#include "app/app_folders.h"
#include "platform/cp932.h"
#include "platform/platform_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>

#include "figure_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <memory>

namespace {

class QuietPrompter final : public Prompter {
public:
    Answer ask(Prompt, const PromptText&) override { return Answer::Ok; }
};

QByteArray memoText(int bytes, int seed)
{
    const QString line = QStringLiteral("メモの%1行目：買い物リストと打ち合わせの予定 abc\r\n").arg(seed);
    QByteArray out;
    while (out.size() < bytes)
        out += cp932::encode(line);
    out.truncate(bytes);
    return out;
}

// A temporary HOME with `sizes.size()` memos of the given sizes and a window on it.
class Stack {
public:
    Stack(const std::vector<int>& sizes, int sheetCount, bool smooth)
    {
        const QString root = home_.path();
        qputenv("HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
        QDir().mkpath(root + "/Documents/pirupomemo");
        QDir().mkpath(root + "/config/Fernquill/pirupomemo");
        for (size_t i = 0; i < sizes.size(); ++i) {
            QFile f(root + QStringLiteral("/Documents/pirupomemo/2000010100%1000.TXT").arg(i, 2, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write(memoText(sizes[i], int(i)));
        }
        InfoRecord record = InfoRecord::defaults(root + "/Documents/pirupomemo/");
        record.setInt32At(InfoRecord::sheetCountOffset, sheetCount);
        record.setInt32At(InfoRecord::smoothScrollOffset, smooth ? 1 : 0);
        saveSettingsFile(root + "/config/Fernquill/pirupomemo/info.dat", record);

        MainWindowDeps deps;
        deps.prompter = &prompter_;
        deps.clock = &clock_;
        deps.platform = platform_.get();
        deps.fileOps = &realFileOps();
        deps.folders = prepareAppFolders(*platform_, root + "/app/");
        deps.trayAvailable = [] { return false; };
        window_ = std::make_unique<TfrmPirupoMemo>(deps);
        window_->FormCreate();
        QApplication::processEvents();
    }
    TfrmPirupoMemo& window() { return *window_; }
    QSlider* slider() { return window_->findChild<QSlider*>("barPosi"); }

private:
    QTemporaryDir home_;
    QuietPrompter prompter_;
    SystemClock clock_;
    std::unique_ptr<PlatformServices> platform_ = makePlatformServices();
    std::unique_ptr<TfrmPirupoMemo> window_;
};

void BM_LoadSheets_FiveMemos4KB(benchmark::State& state)
{
    Stack stack(std::vector<int>(6, 4096), 3, false);
    TfrmPirupoMemo& w = stack.window();
    for (auto _ : state)
        w.loadSheets(w.pageCount(), 3);
}
BENCHMARK(BM_LoadSheets_FiveMemos4KB)->Unit(benchmark::kMillisecond);

void BM_LoadSheets_OneMemo1MB(benchmark::State& state)
{
    Stack stack({1 << 20}, 1, false);
    TfrmPirupoMemo& w = stack.window();
    for (auto _ : state)
        w.loadSheets(w.pageCount(), 1);
}
BENCHMARK(BM_LoadSheets_OneMemo1MB)->Unit(benchmark::kMillisecond);

// One page change through the slider, alternating between two pages.
void pageChange(benchmark::State& state, bool smooth)
{
    Stack stack(std::vector<int>(10, 4096), 3, smooth);
    QSlider* slider = stack.slider();
    int target = 4;
    for (auto _ : state) {
        slider->setValue(target);
        target = target == 4 ? 5 : 4;
    }
}
void BM_PageChange_NoAnimation(benchmark::State& state) { pageChange(state, false); }

// One sheet, paging past a 5 MB memo that only peeks in above or below.
void BM_PageChange_Beside5MBMemo(benchmark::State& state)
{
    std::vector<int> sizes(10, 4096);
    sizes[4] = 5 << 20;   // entry 5
    Stack stack(sizes, 1, false);
    QSlider* slider = stack.slider();
    int target = 4;
    for (auto _ : state) {
        slider->setValue(target);   // the big memo is the lower or the upper peek
        target = target == 4 ? 6 : 4;
    }
}
BENCHMARK(BM_PageChange_Beside5MBMemo)->Unit(benchmark::kMillisecond);

// Landing on a 5 MB memo, repaint included, at 1 and 3 sheets (the big memo
// on the middle sheet), beside the same change between 4 KB memos.
void landing(benchmark::State& state, int sheets, int bigBytes)
{
    std::vector<int> sizes(10, 4096);
    sizes[4] = bigBytes;   // entry 5
    Stack stack(sizes, sheets, false);
    QSlider* slider = stack.slider();
    slider->setFocus();   // paging with the slider, as a user does
    int target = 5;
    for (auto _ : state) {
        slider->setValue(target);
        stack.window().repaint();
        target = target == 5 ? 8 : 5;
    }
}
void BM_Landing_5MBMemo_1Sheet(benchmark::State& state) { landing(state, 1, 5 << 20); }
void BM_Landing_4KBMemo_1Sheet(benchmark::State& state) { landing(state, 1, 4096); }
void BM_Landing_5MBMemo_3Sheets(benchmark::State& state) { landing(state, 3, 5 << 20); }
void BM_Landing_4KBMemo_3Sheets(benchmark::State& state) { landing(state, 3, 4096); }
void BM_Landing_100MBMemo_1Sheet(benchmark::State& state) { landing(state, 1, 100 << 20); }
BENCHMARK(BM_Landing_5MBMemo_1Sheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Landing_100MBMemo_1Sheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Landing_4KBMemo_1Sheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Landing_5MBMemo_3Sheets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Landing_4KBMemo_3Sheets)->Unit(benchmark::kMillisecond);

// Going into a big memo's sheet: what holds the window is reading the memo and
// its first slice; the rest goes in a slice at a time afterwards (paging there
// and away again is in the figure, a few milliseconds).
void focusing(benchmark::State& state, int bigBytes)
{
    std::vector<int> sizes(10, 4096);
    sizes[4] = bigBytes;   // entry 5
    Stack stack(sizes, 1, false);
    QSlider* slider = stack.slider();
    auto* sheet = stack.window().findChild<QPlainTextEdit*>("memMemo0");
    for (auto _ : state) {
        slider->setFocus();
        slider->setValue(5);
        sheet->setFocus();
        QApplication::processEvents();
        stack.window().repaint();
        slider->setFocus();
        slider->setValue(8);
    }
}
// Going into a big memo's sheet until all of it is in, the event loop running.
void BM_FocusingUntilWhole_5MBMemo(benchmark::State& state)
{
    std::vector<int> sizes(10, 4096);
    sizes[4] = 5 << 20;
    Stack stack(sizes, 1, false);
    QSlider* slider = stack.slider();
    auto* sheet = stack.window().findChild<QPlainTextEdit*>("memMemo0");
    const auto goThere = [&] {
        slider->setFocus();
        slider->setValue(5);
        sheet->setFocus();
    };
    // How long the whole memo is on the sheet, learnt once outside the timing.
    goThere();
    QElapsedTimer settled;
    settled.start();
    int whole = 0;
    while (settled.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        whole = std::max(whole, sheet->document()->characterCount());
    }
    slider->setFocus();
    slider->setValue(8);
    for (auto _ : state) {
        goThere();
        while (sheet->document()->characterCount() < whole)
            QApplication::processEvents();
        slider->setFocus();
        slider->setValue(8);
    }
}
BENCHMARK(BM_FocusingUntilWhole_5MBMemo)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Focusing_1MBMemo(benchmark::State& state) { focusing(state, 1 << 20); }
void BM_Focusing_5MBMemo(benchmark::State& state) { focusing(state, 5 << 20); }
void BM_Focusing_20MBMemo(benchmark::State& state) { focusing(state, 20 << 20); }
BENCHMARK(BM_Focusing_1MBMemo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Focusing_5MBMemo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Focusing_20MBMemo)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_PageChange_Animated(benchmark::State& state) { pageChange(state, true); }
BENCHMARK(BM_PageChange_NoAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageChange_Animated)->Unit(benchmark::kMillisecond)->Iterations(20);

// Prints the table, then each big-memo figure beside the same step between
// small memos (one repaint's worth of work), from the same run.
class RatioReporter : public benchsupport::FigureReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nBig memos beside small ones (same run):\n");
        ratio("landing on 5 MB / on 4 KB, 1 sheet", "BM_Landing_5MBMemo_1Sheet", "BM_Landing_4KBMemo_1Sheet");
        ratio("landing on 100 MB / on 4 KB, 1 sheet", "BM_Landing_100MBMemo_1Sheet",
              "BM_Landing_4KBMemo_1Sheet");
        ratio("landing on 5 MB / on 4 KB, 3 sheets", "BM_Landing_5MBMemo_3Sheets", "BM_Landing_4KBMemo_3Sheets");
    }

private:
    void ratio(const char* what, const char* ours, const char* reference) const
    {
        timeRatio(40, what, ours, reference, false, 2);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
