// Start-up as a reader sees it, in fresh processes: from the exec of the real runner to the first pixels of
// its splash on the screen, and to the main shell laid out behind the splash; against an empty Qt Widgets
// window program built in the same tree, from its exec to its window's pixels. The two programs take turns
// (which one goes first alternates), each start with a fresh profile, so the machine's drift touches both
// alike; the figure is the ratio of the medians.
//
// The screen is read, not the program's word: the pixel at a fixed point of the window is read from the
// X server until it changes (the empty window) or shows the splash's blue backdrop (the runner, which must
// not show an empty window first). The shell's mark comes from the runner's start-up trace.
//
// Needs an X display (scripts/bench starts one); prints a note and ends without one.

#include "process_probe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

// Inside the window (placed at 10, 10), left of the splash's corner circle and above its picture band.
constexpr int kProbeX = 10 + 240;
constexpr int kProbeY = 10 + 60;

QRgb screenPixel(QScreen *screen)
{
    return screen->grabWindow(0, kProbeX, kProbeY, 1, 1).toImage().pixel(0, 0);
}

// The splash's backdrop is a light blue; an empty window or the root window is grey or black.
bool isSplash(QRgb pixel)
{
    return qBlue(pixel) >= 200 && qBlue(pixel) - qRed(pixel) >= 12;
}

// Polls the screen until `seen` holds; the time, or -1 after `timeoutMs`.
template <typename Seen>
qint64 waitForPixel(QScreen *screen, Seen seen, int timeoutMs)
{
    const qint64 end = probe::monotonicNs() + qint64(timeoutMs) * 1000000;
    while (probe::monotonicNs() < end) {
        const QRgb pixel = screenPixel(screen);
        const qint64 now = probe::monotonicNs();
        if (seen(pixel))
            return now;
    }
    return -1;
}

// The runner's own marks, in order: where its time before the first frame goes, and the rest of the start
// that runs behind the splash.
const char *const kPhases[] = {"entry", "state-opened", "root-view-ready", "splash-painted", "state-loaded"};

struct Samples {
    std::vector<double> emptyMs;
    std::vector<double> splashMs;
    std::vector<double> shellMs;
    std::vector<double> phaseMs[std::size(kPhases)];
};

void runEmpty(QScreen *screen, Samples &samples)
{
    const QRgb before = screenPixel(screen);
    probe::Process process(QStringLiteral(TIDRANEWS_EMPTY_WINDOW_PATH), {});
    const qint64 seen = waitForPixel(screen, [before](QRgb p) { return p != before; }, 5000);
    if (seen > 0)
        samples.emptyMs.push_back(double(seen - process.startNs()) / 1e6);
}

void runRunner(QScreen *screen, Samples &samples)
{
    probe::Process process(QStringLiteral(TIDRANEWS_RUNNER_PATH), {QStringLiteral("--shot=home")});
    const qint64 seen = waitForPixel(screen, isSplash, 5000);
    if (seen > 0)
        samples.splashMs.push_back(double(seen - process.startNs()) / 1e6);
    const qint64 shell = process.waitForMark("shell-laid-out", 6000);
    if (shell > 0)
        samples.shellMs.push_back(double(shell - process.startNs()) / 1e6);
    for (size_t i = 0; i < std::size(kPhases); ++i) {
        const qint64 at = process.mark(kPhases[i]);
        if (at > 0)
            samples.phaseMs[i].push_back(double(at - process.startNs()) / 1e6);
    }
}

// Lets the X server drop the last window before the next start reads the screen.
void pause(QScreen *screen)
{
    const qint64 end = probe::monotonicNs() + 150 * 1000000LL;
    while (probe::monotonicNs() < end)
        (void)screenPixel(screen);
}

QString ms(double value) { return QString::number(value, 'f', 1) + QStringLiteral(" ms"); }

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_first_frame: needs an X display (run it through scripts/bench)\n");
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    int rounds = 10;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
    }

    Samples samples;
    // One start of each first: the page cache then holds both programs and Qt, for every round alike.
    Samples warmUp;
    runEmpty(screen, warmUp);
    pause(screen);
    runRunner(screen, warmUp);
    pause(screen);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            runEmpty(screen, samples);
            pause(screen);
            runRunner(screen, samples);
        } else {
            runRunner(screen, samples);
            pause(screen);
            runEmpty(screen, samples);
        }
        pause(screen);
        std::printf("round %2d: empty window %s, splash %s, shell laid out %s\n", round + 1,
                    qPrintable(samples.emptyMs.empty() ? QStringLiteral("-") : ms(samples.emptyMs.back())),
                    qPrintable(samples.splashMs.empty() ? QStringLiteral("-") : ms(samples.splashMs.back())),
                    qPrintable(samples.shellMs.empty() ? QStringLiteral("-") : ms(samples.shellMs.back())));
    }

    const double empty = probe::median(samples.emptyMs);
    const double splash = probe::median(samples.splashMs);
    const double shell = probe::median(samples.shellMs);
    std::printf("%d rounds: empty window min %.1f / median %.1f ms; splash min %.1f / median %.1f ms (%.2fx); "
                "shell laid out min %.1f / median %.1f ms (%.2fx)\n",
                rounds, probe::minimum(samples.emptyMs), empty, probe::minimum(samples.splashMs), splash,
                empty > 0 ? splash / empty : 0, probe::minimum(samples.shellMs), shell, empty > 0 ? shell / empty : 0);
    std::printf("runner, median from exec:");
    for (size_t i = 0; i < std::size(kPhases); ++i)
        std::printf(" %s %.1f ms%s", kPhases[i], probe::median(samples.phaseMs[i]), i + 1 < std::size(kPhases) ? "," : "\n");
    const auto figure = [](const std::vector<double> &v) {
        return v.empty() ? QStringLiteral("not seen")
                         : QStringLiteral("%1 (min %2)").arg(ms(probe::median(v)), ms(probe::minimum(v)));
    };
    probe::tableRow(QStringLiteral("exec -> first splash pixels (median of %1)").arg(rounds), figure(samples.splashMs),
                    QStringLiteral("empty window ") + figure(samples.emptyMs),
                    empty > 0 && splash > 0 ? QString::number(splash / empty, 'f', 2) + QLatin1Char('x') : QStringLiteral("-"),
                    QStringLiteral("<= 1.5x"));
    probe::tableRow(QStringLiteral("exec -> shell laid out behind the splash"), figure(samples.shellMs),
                    QStringLiteral("empty window ") + figure(samples.emptyMs),
                    empty > 0 && shell > 0 ? QString::number(shell / empty, 'f', 2) + QLatin1Char('x') : QStringLiteral("-"),
                    QStringLiteral("(reported)"));
    return 0;
}
