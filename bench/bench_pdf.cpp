// Building an article's PDF as the reader's "Export PDF" and "Print" do: a ten-page article with its cover
// fetched over loopback HTTP, in Chinese (packaged CJK font) and English, and a right-to-left translation of
// it. The baseline is a one-page document without cover built in the same run, so the figures read as
// "what ten pages and a cover add". Fonts are registered once per process; the first build, which pays for
// that, is timed separately before the benchmarks start.

#include "core/services/article_pdf_service.h"

#include "support/await_task.h"
#include "support/fake_backend.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Points at main's stack-allocated backend from before the first build until the benchmarks have
// ended. coverUrl() dereferences it unchecked, so nothing may ask for the cover outside that span.
FakeBackend *s_backend = nullptr;

QString coverUrl() {
    return s_backend->baseUrl() + QStringLiteral("/media/city.jpg");
}

// The %1 in each of these texts takes the paragraph's index, so no two paragraphs of one document
// are identical.
const QString kChineseParagraph = QStringLiteral(
    "第%1段：城市交通部门今天公布了新的公交线路调整方案，计划在未来三个月内优化二十条线路的站点布局。"
    "市民可以通过官方渠道查看详细信息，并在意见征集期内提出建议。专家认为，这次调整将明显缩短通勤时间。");
const QString kEnglishParagraph = QStringLiteral(
    "Paragraph %1. The city's transport office published a new plan for its bus network today, reworking the "
    "stops of twenty lines over the next three months. Residents can read the details online and comment "
    "during "
    "the consultation period; planners expect shorter commutes on the busiest routes.");
const QString kArabicParagraph = QStringLiteral(
    "الفقرة %1. نشر مكتب النقل في المدينة اليوم خطة جديدة لشبكة الحافلات، تعيد ترتيب محطات عشرين خطا خلال "
    "الأشهر الثلاثة المقبلة. ويمكن للسكان قراءة التفاصيل وتقديم ملاحظاتهم خلال فترة التشاور.");

// Fills both languages with the same number of paragraphs, so the AppLanguage given to the build
// picks the text. An empty imageUrl makes an article without a cover.
NewsArticle makeArticle(int paragraphs, const QString &imageUrl) {
    NewsArticle::Fields fields;
    fields.id = QStringLiteral("bench-article");
    fields.imageUrl = imageUrl;
    // A fixed UTC time, so the input does not change with the day or the machine's time zone.
    fields.publishedAt = QDateTime(QDate(2025, 3, 8), QTime(9, 5), Qt::UTC);
    ArticleText zh{QStringLiteral("城市公交线路调整方案公布"),
                   std::nullopt,
                   QStringLiteral("新的方案将在三个月内分批实施，涉及二十条线路。"),
                   {},
                   {}};
    ArticleText en{QStringLiteral("City publishes its new bus network plan"),
                   std::nullopt,
                   QStringLiteral("The plan reworks twenty lines over three months."),
                   {},
                   {}};
    for (int i = 0; i < paragraphs; ++i) {
        zh.paragraphs.append(kChineseParagraph.arg(i));
        en.paragraphs.append(kEnglishParagraph.arg(i));
    }
    fields.texts = {{QStringLiteral("zh-CN"), zh}, {QStringLiteral("en"), en}};
    return NewsArticle(fields);
}

TranslationPdfRequest makeTranslation(int paragraphs, const QString &imageUrl) {
    TranslationPdfRequest request;
    request.articleId = QStringLiteral("bench-article");
    request.imageUrl = imageUrl;
    request.languageCode = QStringLiteral("ar");
    request.languageName = QStringLiteral("Arabic");
    request.rtl = true;
    request.publishedAt = QDateTime(QDate(2025, 3, 8), QTime(9, 5), Qt::UTC);
    request.title = QStringLiteral("المدينة تنشر خطة شبكة الحافلات الجديدة");
    request.summary = QStringLiteral("تعيد الخطة ترتيب عشرين خطا خلال ثلاثة أشهر.");
    for (int i = 0; i < paragraphs; ++i)
        request.paragraphs.append(kArabicParagraph.arg(i));
    return request;
}

// Counts page objects by searching the raw file, which works only while their dictionaries stand
// uncompressed in it. The lookahead skips the page tree's own "/Type /Pages": ten pages under one
// tree node give ten matches, not eleven. Latin-1 maps each byte to one character, so binary
// streams cannot upset the decoding.
int pageCount(const QByteArray &pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Blocks until the task ends, with a limit of 60 seconds. A build that did not succeed aborts the
// whole process, so its time never enters the figures.
QByteArray run(QCoro::Task<QByteArray> task) {
    TaskOutcome<QByteArray> outcome = awaitTask(std::move(task), 60s);
    if (!outcome.succeeded()) {
        std::fprintf(stderr, "PDF build failed\n");
        std::abort();
    }
    return *outcome.value;
}

// The paragraph count that fills ten pages, cover included.
template <class Build> int paragraphsForTenPages(Build build) {
    // Each step is a full build, so the search works on real page breaks. It moves in twos: if 33
    // paragraphs were enough, 32 fails and 34 is returned. At 400 it gives up and returns 400 even
    // if that is short of ten pages.
    int paragraphs = 20;
    while (pageCount(run(build(paragraphs))) < 10 && paragraphs < 400)
        paragraphs += 2;
    return paragraphs;
}

// Zero until main has run the searches. The benchmarks read them when they run, not when they are
// registered, so main must fill them before RunSpecifiedBenchmarks.
int chineseParagraphs = 0;
int englishParagraphs = 0;
int arabicParagraphs = 0;

// Called after the timing loop with the last PDF built, so counting the pages is not part of the
// measured time.
void report(benchmark::State &state, const QByteArray &pdf) {
    state.counters["pages"] = pageCount(pdf);
    state.counters["KiB"] = double(pdf.size()) / 1024.0;
}

// The article is made before the loop, so only the build and the wait for it are timed.
void BM_Baseline_OnePageNoCover(benchmark::State &state) {
    const NewsArticle article = makeArticle(1, QString());
    QByteArray pdf;
    for (auto _ : state)
        pdf = run(ArticlePdfService::build(article, AppLanguage::english));
    report(state, pdf);
}

void BM_Article_TenPagesWithCover_Chinese(benchmark::State &state) {
    const NewsArticle article = makeArticle(chineseParagraphs, coverUrl());
    QByteArray pdf;
    for (auto _ : state)
        pdf = run(ArticlePdfService::build(article, AppLanguage::chinese));
    report(state, pdf);
}

void BM_Article_TenPagesWithCover_English(benchmark::State &state) {
    const NewsArticle article = makeArticle(englishParagraphs, coverUrl());
    QByteArray pdf;
    for (auto _ : state)
        pdf = run(ArticlePdfService::build(article, AppLanguage::english));
    report(state, pdf);
}

// Uses the paragraph count found with the cover, so the cover is the only difference from the
// covered Chinese run. Without it the document may come to fewer than ten pages; the "pages"
// counter tells.
void BM_Article_TenPagesNoCover_Chinese(benchmark::State &state) {
    const NewsArticle article = makeArticle(chineseParagraphs, QString());
    QByteArray pdf;
    for (auto _ : state)
        pdf = run(ArticlePdfService::build(article, AppLanguage::chinese));
    report(state, pdf);
}

void BM_Translation_TenPagesWithCover_ArabicRtl(benchmark::State &state) {
    const TranslationPdfRequest request = makeTranslation(arabicParagraphs, coverUrl());
    QByteArray pdf;
    for (auto _ : state)
        pdf = run(ArticlePdfService::buildTranslation(request));
    report(state, pdf);
}

} // namespace

// Registration happens during static initialization, before main and its backend exist; nothing is
// built at this point.
BENCHMARK(BM_Baseline_OnePageNoCover)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Article_TenPagesWithCover_Chinese)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Article_TenPagesWithCover_English)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Article_TenPagesNoCover_Chinese)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Translation_TenPagesWithCover_ArabicRtl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv) {
    // Must come before QGuiApplication, which reads the variable when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    FakeBackend backend;
    s_backend = &backend;
    // The cover comes from the Qt resources linked into the program; if it cannot be opened, the
    // run ends with 1 before anything is measured.
    QFile cover(QStringLiteral(":/assets/images/city.jpg"));
    if (!cover.open(QIODevice::ReadOnly))
        return 1;
    // The path must match the one in coverUrl(), and the route must stand before the first build
    // below.
    backend.route("GET", "/media/city.jpg", FakeReply::raw(200, cover.readAll(), "image/jpeg"));

    // The first build of the run registers the CJK font (4 MB) with the font database.
    QElapsedTimer first;
    // The time taken from here also covers making the three-paragraph article and getting its
    // cover.
    first.start();
    const QByteArray firstPdf =
        run(ArticlePdfService::build(makeArticle(3, coverUrl()), AppLanguage::chinese));
    std::printf("first Chinese build of the process (font registration included): %.1f ms, %d page(s)\n",
                double(first.nsecsElapsed()) / 1e6, pageCount(firstPdf));

    // Each language is searched separately, since its text fills a page at its own rate. These
    // builds come after the timed first one, which would otherwise no longer be the first.
    chineseParagraphs = paragraphsForTenPages(
        [](int n) { return ArticlePdfService::build(makeArticle(n, coverUrl()), AppLanguage::chinese); });
    englishParagraphs = paragraphsForTenPages(
        [](int n) { return ArticlePdfService::build(makeArticle(n, coverUrl()), AppLanguage::english); });
    arabicParagraphs = paragraphsForTenPages(
        [](int n) { return ArticlePdfService::buildTranslation(makeTranslation(n, coverUrl())); });
    std::printf("paragraphs for ten pages: Chinese %d, English %d, Arabic %d\n", chineseParagraphs,
                englishParagraphs, arabicParagraphs);

    // The benchmark flags are parsed only here, so even a filtered run first goes through the
    // first build and all three searches.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_backend = nullptr;
    return 0;
}
