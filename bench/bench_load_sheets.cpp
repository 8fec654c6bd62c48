// Filling the sheets and changing the page with a real main window, offscreen
// unless QT_QPA_PLATFORM says otherwise. After the table:
//   - a page change with its repaint, 4 KB memos, at 1 and 3 sheets, a
//     one-page step (the next and previous buttons) and a jump (the slider),
//     each beside the plain floor: five plain QPlainTextEdits at the same
//     places in the same font, given the same texts and repainted the same
//     way; interleaved pairs, wall and thread CPU time (--pairs=N, 60 by
//     default, 0 for none);
//   - the heartbeat while going into a 5 MB memo: a click on its sheet, and
//     the event loop's longest pause until the memo is whole on the sheet.
#include "window/Pmmain.h"
#include "app/app_folders.h"
#include "platform/cp932.h"
#include "platform/platform_services.h"
#include "platform/window_frame.h"
#include "store/memo_file.h"
#include "view/sheet_layout.h"
#include "window/form_font.h"
#include "paired_comparison.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "figure_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <memory>

using app::InfoRecord;
using app::prepareAppFolders;
using app::saveSettingsFile;
using platform::Answer;
using platform::PlatformServices;
using platform::Prompt;
using platform::PromptText;
using platform::Prompter;
using platform::SystemClock;
using platform::assumedFrameExtraWidth;
using platform::makePlatformServices;
using platform::realFileOps;
using view::SheetLayout;
using view::SheetLoadPlan;
using view::SheetRect;
using view::SheetVisibility;
using view::Visibility;
using view::layoutSheets;
using view::memoLeft;
using view::planSheetLoad;
using view::sheetVisibility;
using view::slotCount;
using view::slotIndex;
using window::MainWindowDeps;
using window::TfrmPirupoMemo;
using window::formFont;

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
    QToolButton* button(const char* name) { return window_->findChild<QToolButton*>(name); }
    QString memoPath(int entry) const
    {
        return home_.path() + QStringLiteral("/Documents/pirupomemo/2000010100%1000.TXT")
                                  .arg(entry - 1, 2, 10, QLatin1Char('0'));
    }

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
        stack.window().repaint();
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
        stack.window().repaint();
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

namespace {

// The floor of a page change: five plain QPlainTextEdits where the program
// has its sheets, in its sheet font, shown and hidden as it shows them; a
// change sets the texts of the sheets the program loads and repaints.
class PlainFloor {
public:
    PlainFloor(const QWidget& like, int sheetCount, int pageCount, const std::vector<QString>& texts)
        : sheetCount_(sheetCount), pageCount_(pageCount), texts_(texts)
    {
        window_.resize(like.size());
        QFont font = formFont();
        font.setPointSize(9);
        const SheetLayout layout =
            layoutSheets(like.height(), like.width() + assumedFrameExtraWidth, sheetCount);
        for (size_t s = 0; s < sheets_.size(); ++s) {
            auto* sheet = new QPlainTextEdit(&window_);
            sheet->setFrameShape(QFrame::NoFrame);
            sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            sheet->setFont(font);
            const SheetRect& r = layout.slots[s].memo;
            sheet->setGeometry(r.left, r.top, r.width, r.height);
            sheets_[s] = sheet;
        }
        window_.show();
    }
    // Shows `position` (1..pageCount, the blank sheet last) and repaints.
    void show(int position)
    {
        const auto isBlank = [this](int entry) { return entry < 1 || entry >= pageCount_; };
        const SheetLoadPlan plan = planSheetLoad(sheetCount_, pageCount_, position, isBlank);
        const SheetVisibility visibility = sheetVisibility(sheetCount_, pageCount_, position);
        for (int k = -2; k <= 2; ++k) {
            const size_t s = static_cast<size_t>(slotIndex(k));
            if (visibility.slot[s] != Visibility::Keep)
                sheets_[s]->setVisible(visibility.slot[s] == Visibility::Show);
            if (!plan.load[s])
                continue;
            if (*plan.load[s])
                sheets_[s]->setPlainText(texts_[static_cast<size_t>(position + k)]);
            else
                sheets_[s]->clear();
        }
        window_.repaint();
    }

private:
    QWidget window_;
    std::array<QPlainTextEdit*, slotCount> sheets_{};
    int sheetCount_;
    int pageCount_;
    const std::vector<QString>& texts_;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The wall time of `f` in milliseconds; its thread CPU time goes to `cpu`.
double wallMs(std::vector<double>& cpu, const std::function<void()>& f)
{
    const double start = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    f();
    const double wall = double(clock.nsecsElapsed()) / 1e6;
    cpu.push_back(threadCpuMs() - start);
    return wall;
}

// Page changes between 4 KB memos, repaint included, beside the plain floor.
void pageChangeRatios(int pairs)
{
    constexpr int memos = 10;
    std::vector<QString> texts(memos + 2);   // by entry; the blank sheet's is empty
    for (int entry = 1; entry <= memos; ++entry)
        texts[static_cast<size_t>(entry)] = cp932::decode(memoText(4096, entry - 1));
    std::printf("\nA page change with its repaint, %d memos of 4 KB, %d interleaved pairs\n"
                "  %-60s %11s   %11s\n",
                memos, pairs, "", "program", "plain floor");
    for (const int sheets : {1, 3}) {
        Stack stack(std::vector<int>(memos, 4096), sheets, false);
        TfrmPirupoMemo& w = stack.window();
        PlainFloor floor(w, sheets, w.pageCount(), texts);
        QSlider* slider = stack.slider();
        QToolButton* next = stack.button("btnNext");
        QToolButton* prev = stack.button("btnPrev");
        // One page on and back with the buttons, from 5; a jump between 3 and 8 with the slider.
        struct Case {
            const char* what;
            int from, to;
            std::function<void(int)> go;
        };
        const Case cases[] = {
            {"one-page step", 5, 6,
             [&](int target) { (target > w.position() ? next : prev)->click(); }},
            {"jump of five pages", 3, 8, [&](int target) { slider->setValue(target); }},
        };
        for (const Case& c : cases) {
            slider->setValue(c.from);
            floor.show(c.from);
            QApplication::processEvents();
            int ours = c.to, plain = c.to;
            std::vector<double> ourCpu, plainCpu;
            const auto runOurs = [&] {
                const double ms = wallMs(ourCpu, [&] {
                    c.go(ours);
                    w.repaint();
                });
                if (w.position() != ours)
                    return -1.0;   // the change did not happen: no figure
                ours = ours == c.to ? c.from : c.to;
                return ms;
            };
            const auto runPlain = [&] {
                const double ms = wallMs(plainCpu, [&] { floor.show(plain); });
                plain = plain == c.to ? c.from : c.to;
                return ms;
            };
            benchsupport::runPairs(std::max(4, pairs / 10), runOurs, runPlain, 7);   // warm-up
            ourCpu.clear();
            plainCpu.clear();
            const benchsupport::Samples samples = benchsupport::runPairs(pairs, runOurs, runPlain);
            if (samples.ours.size() < static_cast<size_t>(pairs))
                std::printf("  (the program did not reach page %d)\n", ours);
            ourCpu.resize(samples.ours.size());
            plainCpu.resize(samples.baseline.size());
            const std::string what = std::string(c.what) + ", " + std::to_string(sheets) +
                                     (sheets == 1 ? " sheet" : " sheets");
            benchsupport::printRatio(what + ", wall", benchsupport::compare(samples), "ms", 2);
            benchsupport::printRatio(what + ", CPU", benchsupport::compare({ourCpu, plainCpu}),
                                     "ms", 2);
        }
    }
}

// Going into a 5 MB memo the way a user does, by a click on its sheet: the
// event loop's pauses, seen by a 1 ms timer, from the click until the whole
// memo is on the sheet. With three sheets the memo is on the full sheet
// below the current one, showing its head; with one sheet it peeks in above
// the current sheet, and the click there pages to it.
struct HeartbeatCase {
    const char* what;
    int sheets;
    int position;          // where the click is made
    const char* clicked;   // the sheet clicked
    int windowY;           // where on it, in the window
    const char* filled;    // the sheet that takes the memo whole
    int positionAfter;
};

void heartbeat(const HeartbeatCase& c)
{
    std::vector<int> sizes(10, 4096);
    sizes[4] = 5 << 20;   // entry 5
    std::printf("  %s:\n", c.what);
    constexpr double frame = 16;
    // A new window each round: one that had the memo whole may keep it so.
    for (int round = 1; round <= 3; ++round) {
        Stack stack(sizes, c.sheets, false);
        TfrmPirupoMemo& w = stack.window();
        QString whole;
        memofile::loadMemo(realFileOps(), stack.memoPath(5), whole);
        auto* clicked = w.findChild<QPlainTextEdit*>(c.clicked);
        auto* filled = w.findChild<QPlainTextEdit*>(c.filled);
        stack.slider()->setFocus();
        stack.slider()->setValue(c.position);
        // Past the change watch's first run, which lists the folder anew.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QPoint at = clicked->viewport()->mapFrom(&w, QPoint(memoLeft + 60, c.windowY));
        if (!clicked->isVisible() || !clicked->viewport()->rect().contains(at)) {
            std::printf("    the sheet to click is not where a click can reach it\n");
            return;
        }
        if (filled->document()->characterCount() > whole.size()) {
            std::printf("    the memo is whole on its sheet before the click\n");
            return;
        }
        double longest = 0, wholeAt = 0;
        int over = 0, beats = 0;
        QElapsedTimer clock;
        qint64 last = 0;
        QEventLoop loop;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double gap = double(now - last) / 1e6;
            last = now;
            ++beats;
            longest = std::max(longest, gap);
            if (gap > frame)
                ++over;
            const bool done = w.position() == c.positionAfter &&
                              filled->document()->characterCount() > whole.size();
            if (done)
                wholeAt = double(now) / 1e6;
            if (done || now > 30'000'000'000LL)
                loop.quit();
        });
        // The click is delivered as the window system's would be, from the event loop.
        QMetaObject::invokeMethod(
            &loop,
            [viewport = clicked->viewport(), at] {
                QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
            },
            Qt::QueuedConnection);
        clock.start();
        beat.start();
        loop.exec();
        beat.stop();
        if (wholeAt == 0) {
            std::printf("    round %d: not whole after %.0f ms (%d of %lld characters, page %d)\n",
                        round, double(clock.nsecsElapsed()) / 1e6,
                        filled->document()->characterCount() - 1,
                        static_cast<long long>(whole.size()), w.position());
            continue;
        }
        std::printf("    round %d: longest gap %6.1f ms, %3d gaps over %.0f ms, %4d beats, "
                    "whole after %6.1f ms\n",
                    round, longest, over, frame, beats, wholeAt);
        std::fflush(stdout);
    }
}

void heartbeats()
{
    std::printf("\nGoing into a 5 MB memo by a click on its sheet, 1 ms heartbeat\n");
    // With three sheets the sheet below the current one spans window rows 302 to 415.
    heartbeat({"3 sheets, a click into the sheet below the current one", 3, 4, "memMemoP1", 320,
               "memMemoP1", 4});
    // With one sheet the memo above peeks in on window rows 0 to 28.
    heartbeat({"1 sheet, a click on the strip above the current sheet (pages there)", 1, 6,
               "memMemoM1", 14, "memMemo0", 5});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int pairs = benchsupport::takePairsArgument(argc, argv, 60);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (pairs > 0) {
        pageChangeRatios(pairs);
        heartbeats();
    }
    return 0;
}
