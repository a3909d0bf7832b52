// What a listener hears of the read-aloud pipeline: the silence between two chunks while the backend takes
// 300 ms per synthesis, the time from play() to sound when the audio is cached, and splitting a long
// article into chunks.
//
// The gap is measured from the moment the player reports a chunk's end to the moment it is told to resume
// with the next one. "Prefetched" lets every chunk play for 400 ms, longer than one synthesis, so the next
// chunk's audio is on hand when it is needed; the baseline, measured in the same run, ends every chunk as
// soon as it starts, which leaves the listener waiting for the synthesis as if there were no prefetch.

#include "core/services/tts_api.h"
#include "core/services/tts_cache.h"
#include "core/state/read_aloud_controller.h"

#include "support/fake_backend.h"
#include "support/fake_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A fake player that notes when it was last told to make sound.
class TimedPlayer : public FakeAudioPlayer {
public:
    void resume() override
    {
        FakeAudioPlayer::resume();
        resumedAt = std::chrono::steady_clock::now();
        ++resumes;
    }
    std::chrono::steady_clock::time_point resumedAt;
    int resumes = 0;
};

// Answers at once; used to fill the cache before the cache-hit measurements.
class InstantSynthesizer : public SpeechSynthesizer {
public:
    QCoro::Task<TtsAudio> synthesize(QString text, QString, QString, std::optional<QString>, double) override
    {
        co_return TtsAudio{QByteArray(24 * 1024, 'a') + text.toUtf8(), QStringLiteral("audio/mpeg"), false};
    }
};

NewsArticle articleOfChunks(int chunks)
{
    QStringList paragraphs;
    for (int i = 0; i < chunks; ++i)
        paragraphs.append(QString(239, QChar(u'a' + i)) + u'.'); // one chunk each, the title joins the first
    ArticleText text;
    text.title = QStringLiteral("Title");
    text.paragraphs = paragraphs;
    NewsArticle::Fields fields;
    fields.id = QStringLiteral("bench");
    fields.texts = {{QStringLiteral("en"), text}};
    return NewsArticle(fields);
}

// Runs the event loop until `done` holds or `limit` passes; false on the limit.
template <class Done>
bool spinUntil(Done done, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

void spinFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One reading of a 10-chunk article against a backend that takes 300 ms per synthesis.
void BM_ChunkGap(benchmark::State &state)
{
    const auto playTime = std::chrono::milliseconds(state.range(0));
    constexpr int kChunks = 10;
    FakeBackend backend;
    backend.route("POST", "/api/v1/tts/synthesize",
                  FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray(24 * 1024, 'a').toBase64())}})
                      .withDelay(300ms));
    TtsApiClient client(backend.baseUrl(), 10s, {});

    std::vector<double> gaps;
    double firstChunk = 0;
    for (auto _ : state) {
        QTemporaryDir cacheRoot; // cold cache: every chunk is synthesised
        TimedPlayer *player = nullptr;
        ReadAloudController controller(
            &client,
            [&] {
                auto made = std::make_unique<TimedPlayer>();
                player = made.get();
                return std::unique_ptr<AudioPlayer>(std::move(made));
            },
            std::make_unique<TtsCache>(cacheRoot.path()));
        controller.load(articleOfChunks(kChunks), AppLanguage::english);

        const auto start = std::chrono::steady_clock::now();
        controller.play();
        if (!spinUntil([&] { return player && player->resumes == 1; })) {
            state.SkipWithError("the first chunk never played");
            return;
        }
        firstChunk = ms(player->resumedAt - start);
        for (int chunk = 1; chunk < kChunks; ++chunk) {
            spinFor(playTime); // the chunk "plays"; meanwhile the next one is fetched
            const auto ended = std::chrono::steady_clock::now();
            player->emitCompleted();
            if (!spinUntil([&] { return player->resumes == chunk + 1; })) {
                state.SkipWithError("a chunk never played");
                return;
            }
            gaps.push_back(ms(player->resumedAt - ended));
        }
    }
    state.counters["gap_mean_ms"] = std::accumulate(gaps.begin(), gaps.end(), 0.0) / double(gaps.size());
    state.counters["gap_max_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["first_chunk_ms"] = firstChunk;
    state.SetLabel(playTime.count() == 0 ? "baseline: chunks end at once" : "prefetched: chunks play 400 ms");
}
BENCHMARK(BM_ChunkGap)->Arg(400)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// play() on a stopped reading whose chunks are all in the disk cache, up to the player's resume().
void BM_PlayToAudioOnCacheHit(benchmark::State &state)
{
    QTemporaryDir cacheRoot;
    InstantSynthesizer synth;
    TimedPlayer *player = nullptr;
    ReadAloudController controller(
        &synth,
        [&] {
            auto made = std::make_unique<TimedPlayer>();
            player = made.get();
            return std::unique_ptr<AudioPlayer>(std::move(made));
        },
        std::make_unique<TtsCache>(cacheRoot.path()));
    controller.load(articleOfChunks(10), AppLanguage::english);
    controller.play(); // fills the cache with chunks 0 and 1
    controller.stop();

    std::vector<double> times;
    for (auto _ : state) {
        const int before = player->resumes;
        const auto start = std::chrono::steady_clock::now();
        controller.play();
        if (player->resumes != before + 1) {
            state.SkipWithError("no sound from the cache");
            return;
        }
        const double elapsed = ms(player->resumedAt - start);
        times.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        controller.stop();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_PlayToAudioOnCacheHit)->UseManualTime()->Unit(benchmark::kMicrosecond);

QString longArticleText(bool withMarks)
{
    QString text;
    for (int i = 0; text.size() < 20000; ++i) {
        if (!withMarks) {
            text += QStringLiteral("word%1 ").arg(i);
            continue;
        }
        text += i % 2 == 0 ? QStringLiteral("The council met on Tuesday to discuss item %1 of the budget. ").arg(i)
                           : QStringLiteral("市议会周二开会讨论了第%1项预算。").arg(i);
        if (i % 6 == 5)
            text += QStringLiteral("\n\n");
    }
    return text.left(20000);
}

void BM_SplitReadAloudText(benchmark::State &state)
{
    const QString text = longArticleText(state.range(0) != 0);
    qsizetype chunks = 0;
    for (auto _ : state) {
        const QStringList out = ReadAloudController::splitReadAloudText(text);
        chunks = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["chunks"] = double(chunks);
    state.SetLabel(state.range(0) ? "20 000 chars, sentences" : "20 000 chars, no marks (hard cuts)");
}
BENCHMARK(BM_SplitReadAloudText)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
