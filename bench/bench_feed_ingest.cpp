// What the full feed costs on the UI thread: 20 pages of 50 articles, from the reply bytes to the article
// list (and to the installed repository), against a plain QJsonDocument parse of the same bytes; and what the
// 1000 articles hold in memory.
//
// Articles are of a realistic size: besides the asked-for text, each object carries its other two languages
// (which the reader skips), eight paragraphs per language, tags, inline images and media addresses. A page
// is about 1.2 MB.
//
// The "CPU" column is the benchmark thread's own time: Qt's HTTP thread and the fake backend's threads are
// not in it. `vsJsonDom` is our time over the DOM-only parse of the same bytes, measured in the same run.

#include "core/data/content_repository.h"
#include "core/services/content_api.h"
#include "support/await_task.h"
#include "support/fake_backend.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include <malloc.h>
#include <time.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr int kPages = ContentApiClient::kFeedMaxPages;
constexpr int kPageSize = ContentApiClient::kFeedPageSize;

const char *const kEnglishSentences[] = {
    "City officials said on Tuesday that the new transit line would open ahead of schedule. ",
    "Engineers worked through the winter to finish the tunnels beneath the old harbour district. ",
    "Residents have waited more than a decade for a direct connection to the airport. ",
    "The project, funded jointly by the province and national government, cost 4.2 billion. ",
    "Critics argue that ticket prices remain too high for the commuters who need the line most. ",
};
const char *const kChineseSentences[] = {
    "市政官员周二表示，新的轨道交通线路将提前开通。",
    "工程人员整个冬天都在施工，完成了老港区地下的隧道。",
    "居民们等待直达机场的线路已经超过十年。",
    "该项目由省政府和中央政府共同出资，耗资四十二亿元。",
    "批评者认为，对于最需要这条线路的通勤者来说，票价仍然过高。",
};
const char *const kRussianSentences[] = {
    "Городские власти заявили во вторник, что новая линия откроется раньше срока. ",
    "Инженеры всю зиму работали над тоннелями под старым портовым районом. ",
    "Жители более десяти лет ждали прямого сообщения с аэропортом. ",
    "Проект стоимостью 4,2 миллиарда финансируется провинцией и государством. ",
    "Критики считают, что билеты слишком дороги для тех, кому линия нужнее всего. ",
};

// About 900 bytes of UTF-8 per paragraph in every language.
QString paragraph(const char *const (&sentences)[5], int seed, int targetBytes) {
    QByteArray text;
    for (int i = seed; text.size() < targetBytes; ++i)
        text += sentences[i % 5];
    return QString::fromUtf8(text);
}

QJsonArray blocks(const char *const (&sentences)[5], int seed) {
    QJsonArray body;
    for (int p = 0; p < 8; ++p) {
        body.append(QJsonObject{{"type", "paragraph"}, {"text", paragraph(sentences, seed + p, 900)}});
        if (p == 3)
            body.append(QJsonObject{{"type", "image"}, {"url", "/media/inline/figure.jpg"}});
    }
    return body;
}

QJsonObject languageText(const char *const (&sentences)[5], int seed, const QString &title) {
    return QJsonObject{{"title", title},
                       {"subtitle", paragraph(sentences, seed, 80)},
                       {"summary", paragraph(sentences, seed + 1, 240)},
                       {"body", blocks(sentences, seed)},
                       {"tags", QJsonArray{"transit", "city", "infrastructure", "budget", "harbour"}}};
}

QJsonObject article(int page, int index) {
    const int n = page * kPageSize + index;
    const QString id = QStringLiteral("article-%1").arg(n);
    QJsonObject object =
        languageText(kEnglishSentences, n, QStringLiteral("Transit line opens early, story %1").arg(n));
    object.insert("id", id);
    object.insert("slug", QStringLiteral("transit-line-opens-early-%1").arg(n));
    object.insert("category", n % 3 == 0 ? "business" : "world");
    object.insert("subcategory", "infrastructure");
    object.insert("subcategoryName", "Infrastructure");
    object.insert("image", QStringLiteral("/media/covers/cover-%1.jpg").arg(n % 40));
    object.insert("publishedAt",
                  QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(-n * 300).toString(Qt::ISODate));
    object.insert("source", "Tidra Wire");
    object.insert("sourceUrl", QStringLiteral("https://wire.example/stories/%1").arg(n));
    object.insert("views", 1000 + n * 37);
    object.insert("featured", n % 17 == 0);
    object.insert("breaking", n % 29 == 0);
    object.insert("audio", QJsonObject{{"available", true}});
    object.insert("videoUrl", n % 5 == 0 ? QStringLiteral("//video.example/clips/%1.mp4").arg(n) : QString());
    object.insert("images",
                  QJsonArray{QJsonObject{{"url", "/media/inline/a.jpg"},
                                         {"alt", "Platform"},
                                         {"caption", "The new platform"},
                                         {"after", 2}},
                             QJsonObject{{"source_url", "http://img.example/b.jpg"}, {"after", 5}}});
    object.insert(
        "translations",
        QJsonObject{
            {"zh-CN", languageText(kChineseSentences, n, QStringLiteral("新线路提前开通 %1").arg(n))},
            {"ru", languageText(kRussianSentences, n, QStringLiteral("Новая линия открылась %1").arg(n))}});
    return object;
}

// The 20 reply bodies, made once.
const QList<QByteArray> &pageBodies() {
    static const QList<QByteArray> bodies = [] {
        QList<QByteArray> result;
        for (int page = 0; page < kPages; ++page) {
            QJsonArray items;
            for (int i = 0; i < kPageSize; ++i)
                items.append(article(page, i));
            const QJsonObject envelope{
                {"code", 0},
                {"message", "ok"},
                {"data", QJsonObject{{"items", items}, {"hasMore", page + 1 < kPages}}}};
            result.append(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        }
        return result;
    }();
    return bodies;
}

qint64 totalBytes() {
    qint64 total = 0;
    for (const QByteArray &body : pageBodies())
        total += body.size();
    return total;
}

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Kept for the whole run (never destroyed: its network manager must not outlive the application object).
const ContentApiClient &reader() {
    static const ContentApiClient *client = new ContentApiClient(QStringLiteral("https://api.example.test"));
    return *client;
}

// The pages as fetchFeed reads them once they have arrived: each body read, repeated ids dropped.
QList<NewsArticle> readPages() {
    QList<NewsArticle> articles;
    QSet<QString> seen;
    for (const QByteArray &body : pageBodies()) {
        ContentApiClient::FeedPage page = reader().readFeedPage(body, QStringLiteral("en"));
        for (NewsArticle &a : page.articles) {
            if (seen.contains(a.id()))
                continue;
            seen.insert(a.id());
            articles.append(std::move(a));
        }
    }
    return articles;
}

void parseOnly() {
    for (const QByteArray &body : pageBodies())
        benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
}

// Thread CPU time of the DOM-only parse of all 20 pages, best of several runs.
double baselineNs() {
    static const double best = [] {
        parseOnly();
        qint64 bestRun = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 15; ++run) {
            const qint64 start = threadCpuNs();
            parseOnly();
            bestRun = std::min(bestRun, threadCpuNs() - start);
        }
        return double(bestRun);
    }();
    return best;
}

// Runs `body` like a benchmark loop and adds the ratio to the baseline (best iteration against best parse).
template <class Body> void measuredAgainstBaseline(benchmark::State &state, Body body) {
    const double baseline = baselineNs();
    qint64 bestRun = std::numeric_limits<qint64>::max();
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        body();
        bestRun = std::min(bestRun, threadCpuNs() - start);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
    state.counters["vsJsonDom"] = double(bestRun) / baseline;
    state.counters["bestMs"] = double(bestRun) / 1e6;
}

void BM_JsonDomOnly(benchmark::State &state) {
    pageBodies();
    measuredAgainstBaseline(state, parseOnly);
}
BENCHMARK(BM_JsonDomOnly)->Unit(benchmark::kMillisecond);

void BM_ReadFeedPages(benchmark::State &state) {
    pageBodies();
    measuredAgainstBaseline(state, [] {
        QList<NewsArticle> articles = readPages();
        if (articles.size() != kPages * kPageSize)
            std::abort();
        benchmark::DoNotOptimize(articles);
    });
}
BENCHMARK(BM_ReadFeedPages)->Unit(benchmark::kMillisecond);

// Up to the repository the home screen reads, and its first query.
void BM_ReadFeedPagesAndInstall(benchmark::State &state) {
    pageBodies();
    measuredAgainstBaseline(state, [] {
        const ContentRepository repository(ContentRepository::Contents{readPages(), std::nullopt});
        benchmark::DoNotOptimize(repository.feed(AppLanguage::english));
    });
}
BENCHMARK(BM_ReadFeedPagesAndInstall)->Unit(benchmark::kMillisecond);

// The installing step alone, for telling reading and querying apart.
void BM_InstallOnly(benchmark::State &state) {
    const QList<NewsArticle> articles = readPages();
    for (auto _ : state) {
        const ContentRepository repository(ContentRepository::Contents{articles, std::nullopt});
        benchmark::DoNotOptimize(repository.feed(AppLanguage::english));
    }
}
BENCHMARK(BM_InstallOnly)->Unit(benchmark::kMillisecond);

// The whole fetchFeed over loopback HTTP. Wall time includes the transfer of ~22 MB; CPU is the UI thread's.
void BM_FetchFeedLoopback(benchmark::State &state) {
    FakeBackend backend;
    backend.route("GET", "/api/v1/feed", [](const FakeRequest &request) {
        const int page = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("page").toInt();
        return FakeReply::raw(200, pageBodies().at(std::clamp(page, 1, kPages) - 1));
    });
    ContentApiClient client(backend.baseUrl());
    const double baseline = baselineNs();
    qint64 bestRun = std::numeric_limits<qint64>::max();
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        const auto outcome = awaitTask(client.fetchFeed(AppLanguage::english), 60s);
        bestRun = std::min(bestRun, threadCpuNs() - start);
        if (!outcome.succeeded() || outcome.value->size() != kPages * kPageSize) {
            state.SkipWithError("the feed did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes());
    state.counters["vsJsonDom"] = double(bestRun) / baseline;
    state.counters["bestCpuMs"] = double(bestRun) / 1e6;
}
BENCHMARK(BM_FetchFeedLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

// Heap held by the 1000 articles once the reply bodies and their JSON are gone.
void BM_FeedMemory(benchmark::State &state) {
    pageBodies();
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        QList<NewsArticle> articles = readPages();
        const size_t after = mallinfo2().uordblks;
        state.counters["articles"] = double(articles.size());
        state.counters["heapMiB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["heapKiBPerArticle"] = double(after - before) / 1024.0 / double(articles.size());
        state.counters["bodiesMiB"] = double(totalBytes()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_FeedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
