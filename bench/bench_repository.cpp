// The repository's queries over a full feed (20 pages of 50 articles, and 8000 for the long run): what each
// home refresh, channel switch and radio start costs.
//
// A repository keeps each language's newest-first list once it has made it, so most queries are a copy of
// that list and a pass over it: the "cached" runs. The first query after a content refresh (a new
// repository) filters and sorts the whole feed: the "uncached" runs make a fresh repository over the same
// articles for every query and pay that too.

#include "bench_table.h"
#include "core/data/content_repository.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(12, 0), Qt::LocalTime);

// 1000 articles over three days, in the backend's order (newest first, with some disorder between pages),
// every one in zh-CN and en and every fifth also in fr; categories and views spread evenly.
QList<NewsArticle> syntheticFeed(int count)
{
    QRandomGenerator random(20240510);
    const QList<NewsCategory> &categories = NewsCategory::values();
    QList<NewsArticle> articles;
    for (int i = 0; i < count; ++i) {
        NewsArticle::Fields fields;
        fields.id = QStringLiteral("story-%1").arg(i);
        fields.category = categories.at(1 + i % (categories.size() - 1));
        fields.subcategory = i % 3 == 0 ? QStringLiteral("sub-a") : QStringLiteral("sub-b");
        fields.publishedAt = kNow.addSecs(-(i * 250 + random.bounded(4000)));
        fields.source = QStringLiteral("Source %1").arg(i % 40);
        fields.views = random.bounded(20000);
        fields.featured = i % 17 == 0;
        fields.breaking = i % 29 == 0;
        const ArticleText text{QStringLiteral("Headline number %1 about the day").arg(i), std::nullopt,
                               QStringLiteral("A summary of story %1 in a sentence or two.").arg(i),
                               {QStringLiteral("First paragraph."), QStringLiteral("Second paragraph.")},
                               {QStringLiteral("Tag%1").arg(i % 50), QStringLiteral("World")}};
        fields.texts.append({QStringLiteral("zh-CN"), text});
        fields.texts.append({QStringLiteral("en"), text});
        if (i % 5 == 0)
            fields.texts.append({QStringLiteral("fr"), text});
        articles.append(NewsArticle(std::move(fields)));
    }
    return articles;
}

const ContentRepository &repository(int count = 1000)
{
    static const ContentRepository thousand({.articles = syntheticFeed(1000)});
    static const ContentRepository eightThousand({.articles = syntheticFeed(8000)});
    return count == 8000 ? eightThousand : thousand;
}

// A repository as a content refresh leaves it: the same articles, nothing kept yet.
ContentRepository fresh(int count)
{
    return ContentRepository({.articles = repository(count).articles()});
}

// Baseline: one pass over the articles asking each for the language, no copy and no sort.
void BM_BaselineScan(benchmark::State &state)
{
    const QList<NewsArticle> &articles = repository(int(state.range(0))).articles();
    for (auto _ : state) {
        int available = 0;
        for (const NewsArticle &article : articles)
            available += article.availableIn(AppLanguage::english) ? 1 : 0;
        benchmark::DoNotOptimize(available);
    }
}
BENCHMARK(BM_BaselineScan)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Cached: a copy of the kept list.
void BM_ForLanguage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().forLanguage(AppLanguage::english));
}
BENCHMARK(BM_ForLanguage)->Unit(benchmark::kMicrosecond);

// Uncached: the filter and sort of the first query after a refresh.
void BM_ForLanguageUncached(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ContentRepository repo = fresh(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(repo.forLanguage(AppLanguage::english));
    }
}
BENCHMARK(BM_ForLanguageUncached)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The right rail's five most viewed, on a kept list (cached) and as the first query (uncached).
void BM_Trending(benchmark::State &state)
{
    const ContentRepository &repo = repository(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.trending(AppLanguage::english));
}
BENCHMARK(BM_Trending)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

void BM_TrendingUncached(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ContentRepository repo = fresh(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(repo.trending(AppLanguage::english));
    }
}
BENCHMARK(BM_TrendingUncached)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// One language and one category, as a channel screen asks; range(0) 1 = most read.
void BM_Feed(benchmark::State &state)
{
    const ContentRepository::FeedOptions options{.category = NewsCategory::tech, .mostRead = state.range(0) == 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().feed(AppLanguage::english, options));
    state.SetLabel(state.range(0) == 1 ? "en tech most read" : "en tech newest");
}
BENCHMARK(BM_Feed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The home feed: every article of the language.
void BM_FeedTop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().feed(AppLanguage::english));
}
BENCHMARK(BM_FeedTop)->Unit(benchmark::kMicrosecond);

void BM_TodayNews(benchmark::State &state)
{
    const QList<NewsCategory> history(30, NewsCategory::tech);
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().todayNews(AppLanguage::english, kNow, history));
}
BENCHMARK(BM_TodayNews)->Unit(benchmark::kMicrosecond);

void BM_TodayNewsUncached(benchmark::State &state)
{
    const QList<NewsCategory> history(30, NewsCategory::tech);
    for (auto _ : state) {
        state.PauseTiming();
        ContentRepository repo = fresh(1000);
        state.ResumeTiming();
        benchmark::DoNotOptimize(repo.todayNews(AppLanguage::english, kNow, history));
    }
}
BENCHMARK(BM_TodayNewsUncached)->Unit(benchmark::kMicrosecond);

// One keystroke of search.
void BM_Search(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().search(AppLanguage::english, QStringLiteral("number 42")));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    repository(1000);
    repository(8000);
    probe::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double scan = reporter.ns("BM_BaselineScan/1000");
    const double scan8k = reporter.ns("BM_BaselineScan/8000");
    const auto row = [&](const char *measure, const std::string &run, double baseline, const char *baselineName,
                         const char *goal) {
        const double ns = reporter.ns(run);
        if (ns > 0)
            probe::tableRow(QString::fromLatin1(measure), probe::usText(ns),
                            QString::fromLatin1(baselineName) + QLatin1Char(' ') + probe::usText(baseline),
                            probe::ratioText(ns, baseline), QString::fromLatin1(goal));
    };
    row("today's news, 1000 articles (cached list)", "BM_TodayNews", scan, "scan", "no per-article time conversion");
    row("today's news, 1000 articles (uncached)", "BM_TodayNewsUncached", scan, "scan", "(reported)");
    row("trending, 1000 articles (cached list)", "BM_Trending/1000", scan, "scan", "partial selection");
    row("trending, 8000 articles (cached list)", "BM_Trending/8000", scan8k, "scan", "partial selection");
    row("trending, 8000 articles (uncached)", "BM_TrendingUncached/8000", scan8k, "scan", "(reported)");
    row("home feed, 1000 articles (cached list)", "BM_FeedTop", scan, "scan", "(reported)");
    row("language list, 1000 articles (uncached)", "BM_ForLanguageUncached/1000", scan, "scan", "(reported)");
    return 0;
}
