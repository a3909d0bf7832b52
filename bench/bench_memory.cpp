// Memory at rest, in fresh processes: the real runner with the demo home shown (started with --shot=home,
// so the splash leads straight to the shell) and the empty window program, each read from
// /proc/PID/smaps_rollup five seconds after its window is shown. "Anonymous" is the memory the
// program made for itself (heap, decoded pictures, font data, thread stacks); "Pss" adds its share of the
// libraries and files it maps. Three starts of each, taking turns; the medians.
//
// Needs an X display (scripts/bench starts one); prints a note and ends without one.

#include "process_probe.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kRestMs = 5000;

struct Reading {
    std::vector<double> anonymousMiB;
    std::vector<double> pssMiB;
};

// `shown` is the runner's mark of its window being shown; the empty window shows within a few tens of
// milliseconds and makes no marks.
void readAtRest(probe::Process &process, const char *shown, Reading &reading)
{
    if (shown)
        process.waitForMark(shown, 6000);
    else
        usleep(200 * 1000);
    usleep(kRestMs * 1000);
    const qint64 anonymous = process.rollupKiB("Anonymous");
    const qint64 pss = process.rollupKiB("Pss");
    if (anonymous >= 0 && pss >= 0) {
        reading.anonymousMiB.push_back(double(anonymous) / 1024.0);
        reading.pssMiB.push_back(double(pss) / 1024.0);
    }
}

QString mib(double v) { return QString::number(v, 'f', 1) + QStringLiteral(" MB"); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("bench_memory: needs an X display (run it through scripts/bench)\n");
        return 0;
    }
    Reading runner, empty;
    for (int round = 0; round < 3; ++round) {
        {
            probe::Process process(QStringLiteral(TIDRANEWS_EMPTY_WINDOW_PATH), {});
            readAtRest(process, nullptr, empty);
        }
        {
            probe::Process process(QStringLiteral(TIDRANEWS_RUNNER_PATH), {QStringLiteral("--shot=home")});
            readAtRest(process, "root-view-ready", runner);
        }
        std::printf("round %d: runner anonymous %.1f MB, PSS %.1f MB; empty window anonymous %.1f MB, PSS %.1f MB\n",
                    round + 1, runner.anonymousMiB.empty() ? 0 : runner.anonymousMiB.back(),
                    runner.pssMiB.empty() ? 0 : runner.pssMiB.back(),
                    empty.anonymousMiB.empty() ? 0 : empty.anonymousMiB.back(),
                    empty.pssMiB.empty() ? 0 : empty.pssMiB.back());
    }
    const double anon = probe::median(runner.anonymousMiB);
    const double anonEmpty = probe::median(empty.anonymousMiB);
    const double pss = probe::median(runner.pssMiB);
    const double pssEmpty = probe::median(empty.pssMiB);
    probe::tableRow(QStringLiteral("anonymous memory at rest, demo home shown"), mib(anon),
                    QStringLiteral("empty window ") + mib(anonEmpty),
                    anonEmpty > 0 ? QString::number(anon / anonEmpty, 'f', 1) + QLatin1Char('x') : QStringLiteral("-"),
                    QStringLiteral("<= 24 MB"));
    probe::tableRow(QStringLiteral("proportional memory (PSS) at rest"), mib(pss),
                    QStringLiteral("empty window ") + mib(pssEmpty),
                    pssEmpty > 0 ? QString::number(pss / pssEmpty, 'f', 1) + QLatin1Char('x') : QStringLiteral("-"),
                    QStringLiteral("(reported)"));
    return 0;
}
