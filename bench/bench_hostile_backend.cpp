// What a hostile backend costs the reader: memory and the longest stretch the UI thread is held, for
// - every endpoint answering with a 50 MB body (a valid envelope, so nothing fails on its format);
// - an advertisement reply of 20 000 small advertisements, each asking for its impression report;
// - an article whose paragraphs are each 1 MiB of text, opened on the article screen.
//
// Counters: `peakMiB` is the growth of the process's peak resident memory over the case (the fake backend's
// own copies of the bodies included); `stallMs` the longest gap between two turns of the event loop while
// the case runs (what the reader feels as a frozen window); `wallMs` the time until everything it started has
// ended. Each case runs once per process state: the figures are not averages.

#include "widget_bench.h"

#include "core/state/app_state.h"
#include "features/article/article_body.h"
#include "features/article/article_screen.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Peak resident memory since the last reset, in KiB.
qint64 peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Sets the peak back to what the process holds now.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The longest gap between two ticks of a fast timer on the UI thread.
class StallMeter {
public:
    StallMeter() {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Measure {
    Measure() {
        resetPeak();
        m_startPeak = peakKiB();
        m_wall.start();
    }
    void report(benchmark::State &state, const StallMeter &stalls) {
        state.counters["wallMs"] = double(m_wall.elapsed());
        state.counters["stallMs"] = stalls.longestMs();
        state.counters["peakMiB"] = double(peakKiB() - m_startPeak) / 1024.0;
    }
    qint64 m_startPeak = 0;
    QElapsedTimer m_wall;
};

QByteArray hugeEnvelope(qsizetype bytes) {
    QByteArray body = R"({"code":0,"message":")";
    body.append(QByteArray(bytes, 'x'));
    body.append(R"("})");
    return body;
}

void BM_EveryEndpoint50MB(benchmark::State &state) {
    for (auto _ : state) {
        auto h = std::make_unique<AppStateHarness>();
        const QByteArray body = hugeEnvelope(50ll * 1000 * 1000);
        h->backend.setFallback([body](const FakeRequest &) { return FakeReply::raw(200, body); });
        Measure measure;
        StallMeter stalls;
        h->load();
        if (!h->drain(600000))
            state.SkipWithError("start-up did not end");
        measure.report(state, stalls);
        h.reset();
    }
}
BENCHMARK(BM_EveryEndpoint50MB)->Iterations(1)->Unit(benchmark::kMillisecond);

QJsonArray manyAds(int count) {
    QJsonArray ads;
    for (int i = 0; i < count; ++i)
        ads.append(QJsonObject{{"creativeId", QString::number(100000 + i)},
                               {"headline", QStringLiteral("Ad %1").arg(i)},
                               {"slot", "app-home"}});
    return ads;
}

void BM_ManyAdvertisements(benchmark::State &state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed", AppStateHarness::feedReply({AppStateHarness::article("a1")}));
        h.backend.route("GET", "/api/v1/ads", FakeReply::envelope(0, manyAds(count)));
        auto inFlight = std::make_shared<std::atomic<int>>(0);
        auto mostInFlight = std::make_shared<std::atomic<int>>(0);
        h.backend.route("POST", "/api/v1/ads/events", [inFlight, mostInFlight](const FakeRequest &) {
            const int now = ++*inFlight;
            int seen = mostInFlight->load();
            while (now > seen && !mostInFlight->compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(1ms);
            --*inFlight;
            return FakeReply::envelope(0, QJsonValue::Null);
        });
        AppState &app = h.load();
        if (!h.drain(600000))
            state.SkipWithError("start-up did not end");
        h.backend.clearRequests();
        *mostInFlight = 0;

        // One section switch, as the reader makes it.
        Measure measure;
        StallMeter stalls;
        app.detach(app.refreshAds(QStringLiteral("tech")));
        if (!h.drain(600000))
            state.SkipWithError("the advertisement refresh did not end");
        measure.report(state, stalls);
        state.counters["reports"] = double(h.backend.requests("POST", "/api/v1/ads/events").size());
        state.counters["mostInFlight"] = double(mostInFlight->load());
        state.counters["installed"] = double(app.repository().ads().size());
    }
}
BENCHMARK(BM_ManyAdvertisements)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

QJsonObject hugeArticle(int paragraphs, int paragraphBytes) {
    QJsonArray body;
    const QByteArray sentence = "City officials said on Tuesday that the new transit line would open early. ";
    QByteArray text;
    while (text.size() < paragraphBytes)
        text += sentence;
    text.truncate(paragraphBytes);
    for (int i = 0; i < paragraphs; ++i)
        body.append(QJsonObject{{"type", "paragraph"}, {"text", QString::fromLatin1(text)}});
    QJsonObject article = AppStateHarness::article(QStringLiteral("huge"));
    article.insert(QStringLiteral("body"), body);
    return article;
}

// Opening the article: from the screen's construction to its body being laid out whole and painted.
void BM_OpenHugeArticle(benchmark::State &state) {
    const int paragraphs = int(state.range(0));
    for (auto _ : state) {
        AppStateHarness h;
        h.backend.route("GET", "/api/v1/feed",
                        AppStateHarness::feedReply({hugeArticle(paragraphs, 1024 * 1024)}));
        AppState &app = h.load();
        if (!h.drain(600000) || !app.repository().byId(QStringLiteral("huge"))) {
            state.SkipWithError("the article did not arrive");
            continue;
        }
        const NewsArticle article = *app.repository().byId(QStringLiteral("huge"));
        Measure measure;
        StallMeter stalls;
        {
            uitest::ThemedWindow themed(app, false);
            auto *column = new QVBoxLayout(&themed.frame);
            column->setContentsMargins(0, 0, 0, 0);
            auto *screen = new ArticleScreen(app, article, true, {}, &themed.frame);
            column->addWidget(screen);
            themed.frame.resize(1200, 900);
            themed.frame.show();
            if (!QTest::qWaitForWindowExposed(&themed.frame))
                state.SkipWithError("the window was not shown");
            // Until the whole body is there and nothing more is pending.
            for (int i = 0; i < 200; ++i) {
                uitest::settle(5);
                themed.frame.grab();
                QTest::qWait(20);
                if (h.state->pendingOperations() == 0)
                    break;
            }
            state.counters["paragraphsShown"] = [&] {
                int shown = 0;
                for (const ArticleBody *body : screen->findChildren<ArticleBody *>())
                    for (const ArticleParagraphs *run : body->runs())
                        shown += int(run->paragraphs().size());
                return double(shown);
            }();
        }
        measure.report(state, stalls);
        h.release();
    }
}
BENCHMARK(BM_OpenHugeArticle)->Arg(4)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    probe::WidgetBenchProcess process(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
