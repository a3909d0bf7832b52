// First frame of the root view and of the main shell with the demo content, against an empty Qt window built,
// shown and painted the same way in the same run. The figure a reader feels is the ratio: how much the
// application adds to what Qt itself costs to put a window on screen.

#include "app.h"
#include "core/widgets/fonts.h"
#include "features/shell/main_shell.h"
#include "support/app_state_harness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <malloc.h>

namespace {

AppStateHarness *g_harness = nullptr;

// Builds one window with `content` inside, shows it at the reader's size and forces its first paint.
double firstFrameMs(const std::function<QWidget *(QWidget *)> &content)
{
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(1440, 940);
    if (QWidget *child = content(&window))
        child->setGeometry(0, 0, 1440, 940);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window, 5000);
    const QPixmap frame = window.grab();
    benchmark::DoNotOptimize(frame.cacheKey());
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QWidget *emptyContent(QWidget *) { return nullptr; }
QWidget *rootContent(QWidget *window) { return new TidraNewsApp(*g_harness->state, window); }
QWidget *shellContent(QWidget *window) { return new MainShell(*g_harness->state, window); }

// What a window left running (a backdrop composed off the UI thread, queued deliveries) ends here, not
// inside the next window's frame.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void runFirstFrame(benchmark::State &state, QWidget *(*content)(QWidget *))
{
    for (auto _ : state) {
        const double ms = firstFrameMs(content);
        state.SetIterationTime(ms / 1000.0);
        settle();
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The ratios, from pairs measured back to back so that the machine's drift touches both alike.
void printWarmRatios(int pairs)
{
    std::vector<double> empty, root, shell;
    for (int i = 0; i < pairs; ++i) {
        empty.push_back(firstFrameMs(emptyContent));
        settle();
        root.push_back(firstFrameMs(rootContent));
        settle();
        shell.push_back(firstFrameMs(shellContent));
        settle();
    }
    const double e = median(empty);
    std::printf("warm, median of %d: empty window %.2f ms, root view %.2f ms (%.2fx), main shell %.2f ms (%.2fx)\n",
                pairs, e, median(root), median(root) / e, median(shell), median(shell) / e);
}

void BM_EmptyWindow(benchmark::State &state) { runFirstFrame(state, emptyContent); }
void BM_RootView(benchmark::State &state) { runFirstFrame(state, rootContent); }
void BM_MainShell(benchmark::State &state) { runFirstFrame(state, shellContent); }

BENCHMARK(BM_EmptyWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RootView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MainShell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // A fixed threshold keeps every window-sized buffer fresh memory, as it is in a program just started.
    // glibc otherwise raises the threshold after the first large free and later windows reuse warm heap,
    // which made the empty window's frame swing between 0.4 and 7 ms with what ran before it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    AppStateHarness harness;
    harness.load();
    g_harness = &harness;

    // The very first frame of the process also pays for fonts, styles and image decoding once; report it on
    // its own before the warm figures.
    const double coldEmpty = firstFrameMs(emptyContent);
    const double coldRoot = firstFrameMs(rootContent);
    const double coldShell = firstFrameMs(shellContent);
    std::printf("first in process: empty window %.1f ms, root view %.1f ms (%.2fx), main shell %.1f ms (%.2fx)\n",
                coldEmpty, coldRoot, coldRoot / coldEmpty, coldShell, coldShell / coldEmpty);
    settle();
    printWarmRatios(30);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_harness = nullptr;
    return 0;
}
