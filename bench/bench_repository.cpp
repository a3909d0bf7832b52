// The repository's queries over a full feed (20 pages of 50 articles): what each home refresh, channel switch
// and radio start costs. Each query filters and sorts afresh, so these are the whole cost.

#include "core/data/content_repository.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(12, 0), Qt::LocalTime);

// 1000 articles over three days, in the backend's order (newest first, with some disorder between pages),
// every one in zh-CN and en and every fifth also in fr; categories and views spread evenly.
QList<NewsArticle> syntheticFeed()
{
    QRandomGenerator random(20240510);
    const QList<NewsCategory> &categories = NewsCategory::values();
    QList<NewsArticle> articles;
    for (int i = 0; i < 1000; ++i) {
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

const ContentRepository &repository()
{
    static const ContentRepository repo({.articles = syntheticFeed()});
    return repo;
}

// Baseline: one pass over the articles asking each for the language, no copy and no sort.
void BM_BaselineScan(benchmark::State &state)
{
    const QList<NewsArticle> &articles = repository().articles();
    for (auto _ : state) {
        int available = 0;
        for (const NewsArticle &article : articles)
            available += article.availableIn(AppLanguage::english) ? 1 : 0;
        benchmark::DoNotOptimize(available);
    }
}
BENCHMARK(BM_BaselineScan)->Unit(benchmark::kMicrosecond);

void BM_ForLanguage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().forLanguage(AppLanguage::english));
}
BENCHMARK(BM_ForLanguage)->Unit(benchmark::kMicrosecond);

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

// One keystroke of search.
void BM_Search(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(repository().search(AppLanguage::english, QStringLiteral("number 42")));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
