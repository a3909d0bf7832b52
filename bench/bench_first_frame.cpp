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
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>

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

void runFirstFrame(benchmark::State &state, QWidget *(*content)(QWidget *))
{
    for (auto _ : state) {
        const double ms = firstFrameMs(content);
        state.SetIterationTime(ms / 1000.0);
        QCoreApplication::processEvents();
    }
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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_harness = nullptr;
    return 0;
}
