// The main shell with a thousand articles loaded: what one switch costs as the reader feels it — the state
// changes, the shell refreshes (making the new section's screen or article), lays out and paints the
// whole window once. Switching sections, opening and closing reader tabs, moving between open tabs, and
// resizing the window across the three width modes (each crossing rearranges the shell's layout).
//
// Baseline, measured in the same run: the same window painting one frame with nothing changed. The goal
// for a switch is one 16 ms frame.

#include "bench_table.h"
#include "widget_bench.h"

#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "features/shell/main_shell.h"
#include "support/app_state_harness.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using H = AppStateHarness;

constexpr int kArticles = 1000;

// The shell in a window as the root view holds it, over a state whose feed has a thousand articles.
struct Fixture {
    Fixture()
    {
        h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
        const QStringList categories{"world", "china", "business", "tech", "sports", "culture",
                                     "health", "society", "politics", "opinion", "special", "video"};
        QJsonArray items;
        for (int i = 0; i < kArticles; ++i) {
            QJsonObject article = H::article(QStringLiteral("story-%1").arg(i), categories.at(i % categories.size()),
                                             H::kNow.addSecs(-97 * i), (i * 37) % 20000, i % 97 == 0);
            article.insert("title", QStringLiteral("Headline number %1: what the day's talks mean for the region").arg(i));
            items.append(article);
        }
        h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
        state = &h.load();
        if (!h.drain() || state->repository().articles().size() != kArticles)
            qFatal("the thousand articles did not load (%d)", int(state->repository().articles().size()));

        window = std::make_unique<QWidget>();
        window->resize(1440, 940);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        shell = new MainShell(*state, window.get());
        layout->addWidget(shell);
        auto *pages = new PageStack(window.get());
        pages->setAnimationsEnabled(false);
        auto *overlays = new OverlayHost(window.get());
        overlays->setAnimationsEnabled(false);
        theme.setTransitionDuration(0);
        theme.attach(window.get());
        window->show();
        settle();
    }

    ~Fixture()
    {
        window.reset();
        h.drain();
    }

    // The queued refresh runs, then the window paints one whole frame. The update requests posted while
    // refreshing are held back, as the event loop would merge them into that one frame; letting them through
    // would paint the changed parts twice and count a second paint the reader never waits for.
    void frame()
    {
        QElapsedTimer clock;
        clock.start();
        window->installEventFilter(&holdUpdates);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window->removeEventFilter(&holdUpdates);
        lastRefreshNs = clock.nsecsElapsed();
        refreshNs += lastRefreshNs;
        clock.restart();
        window->repaint();
        lastPaintNs = clock.nsecsElapsed();
        paintNs += lastPaintNs;
        ++frames;
    }

    // Where a frame's time went: the refresh (state to widgets, layout) and the paint.
    void report(benchmark::State &st)
    {
        if (frames > 0) {
            st.counters["refresh_ms"] = double(refreshNs) / frames / 1e6;
            st.counters["paint_ms"] = double(paintNs) / frames / 1e6;
        }
        refreshNs = paintNs = 0;
        frames = 0;
    }
    qint64 refreshNs = 0;
    qint64 paintNs = 0;
    qint64 lastRefreshNs = 0; // of the frame made last
    qint64 lastPaintNs = 0;
    qint64 frames = 0;

    // The turn of the event loop that follows a frame, where the work put off until it has been shown runs
    // (the foot of a new page, what a mode change left behind). It is not part of the frame the reader
    // waits for, but it is work all the same: reported beside the frame, never dropped.
    qint64 afterFrame()
    {
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::processEvents();
        return clock.nsecsElapsed();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            frame();
    }

    NewsArticle article(int i) const { return state->repository().articles().at(i); }

    struct HoldUpdates : QObject {
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
    } holdUpdates;
    H h;
    AppState *state = nullptr;
    ThemeController theme;
    std::unique_ptr<QWidget> window;
    MainShell *shell = nullptr;
};

Fixture &fixture()
{
    static Fixture *f = new Fixture; // lives to the end of the process, like the application's state
    return *f;
}

void reset(Fixture &f, QSize size)
{
    for (const NewsArticle &tab : f.state->openTabs())
        f.state->closeTab(tab.id());
    f.state->goHome();
    f.window->resize(size);
    f.settle();
    f.h.drain();
    f.refreshNs = f.paintNs = f.frames = 0;
}

// Baseline: one whole frame of the wide shell on home, nothing changed.
void BM_Frame_Baseline(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    for (auto _ : st)
        f.frame();
    f.report(st);
}
BENCHMARK(BM_Frame_Baseline)->Unit(benchmark::kMillisecond);

// Each iteration moves to the next section (home, channels, search, saved, settings, home, ...): the
// compact and wide shell make the shown section's screen anew; the narrow one keeps all five alive.
void BM_SwitchSection(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(int(st.range(0)), 940));
    int section = 0;
    for (auto _ : st) {
        section = (section + 1) % 5;
        f.state->setSection(section);
        f.frame();
    }
    st.SetLabel(st.range(0) >= 1180 ? "wide" : st.range(0) >= 760 ? "compact" : "narrow");
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_SwitchSection)->Arg(1440)->Arg(1000)->Arg(500)->Unit(benchmark::kMillisecond);

// Into home and out of it again, alone: the section whose screen holds the feed.
void BM_SwitchHomeAndBack(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    bool home = true;
    for (auto _ : st) {
        home = !home;
        f.state->setSection(home ? 0 : 3);
        f.frame();
    }
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_SwitchHomeAndBack)->Unit(benchmark::kMillisecond);

// Opening an article from home as a reader tab (the content becomes its article screen, the strip gains a
// chip), then closing it again, which brings the home screen back: two switches per iteration.
void BM_OpenAndCloseTab(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(int(st.range(0)), 940));
    int i = 0;
    std::vector<double> openMs;
    std::vector<double> openRefreshMs;
    std::vector<double> openPaintMs;
    std::vector<double> closeMs;
    std::vector<double> afterOpenMs;
    QElapsedTimer clock;
    for (auto _ : st) {
        const NewsArticle article = f.article(i++ % kArticles);
        clock.start();
        f.state->openArticle(article, st.range(0) >= 1180);
        f.frame();
        openMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        openRefreshMs.push_back(double(f.lastRefreshNs) / 1e6);
        openPaintMs.push_back(double(f.lastPaintNs) / 1e6);
        afterOpenMs.push_back(double(f.afterFrame()) / 1e6);
        clock.restart();
        f.state->closeTab(article.id());
        f.frame();
        closeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // A reader feels the slow ones: the median and the worst, not only the mean.
    st.counters["open_ms"] = probe::median(openMs);
    st.counters["open_max_ms"] = openMs.empty() ? 0 : *std::max_element(openMs.begin(), openMs.end());
    // Where an open's time goes: the state to widgets and their layout, then the paint.
    st.counters["open_refresh_ms"] = probe::median(openRefreshMs);
    st.counters["open_paint_ms"] = probe::median(openPaintMs);
    st.counters["after_open_ms"] = probe::median(afterOpenMs);
    st.counters["close_ms"] = probe::median(closeMs);
    st.counters["close_max_ms"] = closeMs.empty() ? 0 : *std::max_element(closeMs.begin(), closeMs.end());
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_OpenAndCloseTab)->Arg(1440)->Arg(1000)->Unit(benchmark::kMillisecond);

// Moving between eight open tabs in the wide shell.
void BM_ActivateTab(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    for (int i = 0; i < 8; ++i)
        f.state->openArticle(f.article(i * 50), true);
    f.settle();
    int i = 0;
    for (auto _ : st) {
        f.state->activateTab(f.article((i++ % 8) * 50).id());
        f.frame();
    }
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_ActivateTab)->Unit(benchmark::kMillisecond);

// The window resized across the mode limits (wide -> compact -> narrow -> wide), three relayouts per
// iteration, with a tab open. Into the narrow mode the shown section's screen is made for it, out of it
// the home screen of the row (the row itself is kept aside meanwhile).
void BM_ResizeAcrossModes(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    f.state->openArticle(f.article(3), true);
    f.state->goHome();
    f.settle();
    std::array<qint64, 3> ns{};
    std::array<qint64, 3> paintNs{};
    qint64 afterNs = 0;
    double maxMs = 0;
    QElapsedTimer clock;
    for (auto _ : st) {
        int step = 0;
        for (int width : {1000, 500, 1440}) {
            clock.start();
            f.window->resize(width, 940);
            f.frame();
            const qint64 took = clock.nsecsElapsed();
            paintNs[size_t(step)] += f.lastPaintNs;
            ns[size_t(step++)] += took;
            maxMs = std::max(maxMs, double(took) / 1e6);
            afterNs += f.afterFrame();
        }
    }
    const double n = double(st.iterations()) * 1e6;
    st.counters["to_compact_ms"] = double(ns[0]) / n;
    st.counters["to_narrow_ms"] = double(ns[1]) / n;
    st.counters["to_wide_ms"] = double(ns[2]) / n;
    // Of which painting the new arrangement.
    st.counters["to_wide_paint_ms"] = double(paintNs[2]) / n;
    st.counters["to_narrow_paint_ms"] = double(paintNs[1]) / n;
    st.counters["max_ms"] = maxMs;
    st.counters["after_ms"] = double(afterNs) / n / 3;
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_ResizeAcrossModes)->Unit(benchmark::kMillisecond);

// Across the 1180 limit only, both ways: the row stays, the sidebar, strip and rail change.
void BM_ResizeCompactWide(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    bool wide = true;
    for (auto _ : st) {
        wide = !wide;
        f.window->resize(wide ? 1440 : 1000, 940);
        f.frame();
    }
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_ResizeCompactWide)->Unit(benchmark::kMillisecond);

// For comparison: resizing within the wide mode (no rebuild, only the layout follows).
void BM_ResizeWithinWide(benchmark::State &st)
{
    Fixture &f = fixture();
    reset(f, QSize(1440, 940));
    bool wider = false;
    for (auto _ : st) {
        wider = !wider;
        f.window->resize(wider ? 1500 : 1440, 940);
        f.frame();
    }
    f.report(st);
    f.h.drain();
}
BENCHMARK(BM_ResizeWithinWide)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    probe::WidgetBenchProcess process(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    probe::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double frame = reporter.ns("BM_Frame_Baseline");
    const auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
    for (const char *run : {"BM_OpenAndCloseTab/1440", "BM_OpenAndCloseTab/1000"}) {
        const double median = reporter.counter(run, "open_ms");
        const double worst = reporter.counter(run, "open_max_ms");
        if (median > 0)
            probe::tableRow(QStringLiteral("open a reader tab, %1 articles, %2 wide (median / max)")
                                .arg(kArticles)
                                .arg(QString::fromLatin1(run).section(QLatin1Char('/'), 1)),
                            ms(median) + QStringLiteral(" / ") + ms(worst) + QStringLiteral(" (then ") +
                                ms(reporter.counter(run, "after_open_ms")) + QStringLiteral(" after the frame)"),
                            QStringLiteral("unchanged frame ") + probe::msText(frame),
                            probe::ratioText(median * 1e6, frame), QStringLiteral("< 8 ms / < 16 ms"));
    }
    const std::string resize = "BM_ResizeAcrossModes";
    if (reporter.find(resize)) {
        probe::tableRow(QStringLiteral("resize across width modes (compact / narrow / wide, max)"),
                        ms(reporter.counter(resize, "to_compact_ms")) + QStringLiteral(" / ") +
                            ms(reporter.counter(resize, "to_narrow_ms")) + QStringLiteral(" / ") +
                            ms(reporter.counter(resize, "to_wide_ms")) + QStringLiteral(", max ") +
                            ms(reporter.counter(resize, "max_ms")) + QStringLiteral(" (then ") +
                            ms(reporter.counter(resize, "after_ms")) + QStringLiteral(" after the frame)"),
                        QStringLiteral("unchanged frame ") + probe::msText(frame),
                        probe::ratioText(reporter.counter(resize, "max_ms") * 1e6, frame), QStringLiteral("max < 12 ms"));
    }
    return 0;
}
