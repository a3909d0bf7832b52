// The keyword search that the article body runs over every paragraph, each time it is rebuilt while
// read-aloud progresses. Goal: well under 1 ms for a whole 50-paragraph article.

#include "core/services/keyword_analysis.h"
#include "support/keyword_reference_scan.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

// A news article of mixed Chinese and Latin text: 50 paragraphs of a few sentences, with names
// from the table, near-misses ("Parisian", "2050Tokyo") and plain filler, the way a bilingual
// report reads. Deterministic, so runs compare.
QStringList article() {
    const QStringList sentences{
        QStringLiteral("据新华社报道，北京和上海的科技企业本周公布了新的季度数据，市场反应总体平稳。"),
        QStringLiteral("华为与中国移动在深圳签署合作协议，双方将在5G和云计算领域展开更深入的合作。"),
        QStringLiteral(
            "Analysts in Hong Kong and Singapore expect Tencent and Alibaba to report steady growth."),
        QStringLiteral(
            "The Parisian start-up, founded in 2050Tokyo style, opened an office near the Forbidden City."),
        QStringLiteral("游客在故宫、长城和颐和园排起长队，大熊猫基地的门票也已提前售罄。"),
        QStringLiteral("气象部门提醒，未来三天江苏、浙江和安徽将有大范围降雨，请市民注意出行安全。"),
        QStringLiteral(
            "Officials from the United Nations met in New York to discuss climate finance for Africa."),
        QStringLiteral("比亚迪和特斯拉在欧洲市场的竞争日趋激烈，Tesla 的降价策略引发广泛讨论。"),
        QStringLiteral("研究人员表示，这项技术有望在三年内投入商业应用，但成本仍是主要挑战。"),
        QStringLiteral("Exports to Germany, France and India rose by 4.2 per cent in the third quarter."),
        QStringLiteral("在杭州举行的论坛上，多位专家就人工智能的监管框架交换了意见。"),
        QStringLiteral(
            "The panda and the tiger enclosures at the Beijing zoo reopened after renovation work."),
    };
    QRandomGenerator random(42);
    QStringList paragraphs;
    for (int p = 0; p < 50; ++p) {
        QString paragraph;
        const int count = int(random.bounded(3, 6));
        for (int s = 0; s < count; ++s)
            paragraph += sentences[random.bounded(sentences.size())] + u' ';
        paragraphs.append(paragraph.trimmed());
    }
    return paragraphs;
}

qsizetype totalLength(const QStringList &paragraphs) {
    qsizetype units = 0;
    for (const QString &p : paragraphs)
        units += p.size();
    return units;
}

// What the body does on every rebuild: one search per paragraph.
void BM_KeywordsArticle(benchmark::State &state) {
    const QStringList paragraphs = article();
    findKeywordHits(u"北京"); // the search list is prepared once per process, outside the clock
    qsizetype hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const QString &paragraph : paragraphs) {
            const QList<KeywordHit> found = findKeywordHits(paragraph);
            hits += found.size();
            benchmark::DoNotOptimize(found.constData());
        }
    }
    state.counters["hits"] = double(hits);
    state.counters["utf16_units"] = double(totalLength(paragraphs));
    state.SetItemsProcessed(state.iterations() * paragraphs.size());
}
BENCHMARK(BM_KeywordsArticle)->Unit(benchmark::kMicrosecond);

// Baseline in the same run: the same search as one find-next loop per name.
void BM_KeywordsArticleScanBaseline(benchmark::State &state) {
    const QStringList paragraphs = article();
    findKeywordHitsByScanning(QStringLiteral("北京"));
    for (auto _ : state) {
        for (const QString &paragraph : paragraphs)
            benchmark::DoNotOptimize(findKeywordHitsByScanning(paragraph).constData());
    }
    state.SetItemsProcessed(state.iterations() * paragraphs.size());
}
BENCHMARK(BM_KeywordsArticleScanBaseline)->Unit(benchmark::kMicrosecond);

// One long paragraph of a few thousand characters, the size the search must stay cheap for.
void BM_KeywordsLongParagraph(benchmark::State &state) {
    const QString paragraph = article().mid(0, 20).join(u' ');
    findKeywordHits(paragraph);
    for (auto _ : state)
        benchmark::DoNotOptimize(findKeywordHits(paragraph).constData());
    state.counters["utf16_units"] = double(paragraph.size());
}
BENCHMARK(BM_KeywordsLongParagraph)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
