/*
 * Tests how ContentRepository selects, orders and cuts down articles and ads. Most tests describe
 * articles as Sample values, turn them into a repository through make() and repositoryOf(), call
 * one query and compare the ids of the result in order. Publication times are ages counted back
 * from the fixed kNow, so the expected orders don't depend on the day the tests run. Where a slot
 * has a partner ending in _data, Qt Test calls that one first and then runs the slot once per row,
 * so column names and types must match the QFETCH lines.
 */
#include "core/data/content_repository.h"
#include "support/article_ids.h"

#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {

// Fixed reference instant for the ages given in samples. The todayNews tests also pass it in as
// the current time, so an article with ageSeconds of 3600 is exactly one hour old there.
const QDateTime kNow(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC);

// Short description of an article, with defaults for whatever a test doesn't care about: English
// only, world category, no views. Samples are written with designated initializers, which must
// follow the declaration order, so moving a field here breaks the lists that use it.
struct Sample {
    QString id;
    qint64 ageSeconds = 0;
    int views = 0;
    NewsCategory category = NewsCategory::world;
    QStringList codes{"en"};
    QString title;
    QString summary;
    QStringList paragraphs;
    QStringList tags;
    QString source;
    QString subcategory;
    bool featured = false;
    bool breaking = false;
};

// Turns a sample into an article with one text per language code. Summary, paragraphs and tags are
// the same in each language, so a test that needs different wording per language uses separate
// samples.
NewsArticle make(const Sample &sample)
{
    NewsArticle::Fields fields;
    fields.id = sample.id;
    fields.category = sample.category;
    fields.subcategory = sample.subcategory;
    // A larger age means an earlier publication: 9000 seconds gives 09:30 UTC on the day of kNow.
    fields.publishedAt = kNow.addSecs(-sample.ageSeconds);
    fields.source = sample.source;
    fields.views = sample.views;
    fields.featured = sample.featured;
    fields.breaking = sample.breaking;
    for (const QString &code : sample.codes) {
        // Without a title the text gets the id and the code, such as "w-old en". A title that is
        // set is used unchanged for each of the codes.
        const QString title = sample.title.isEmpty() ? sample.id + QLatin1Char(' ') + code : sample.title;
        fields.texts.append({code, ArticleText{title, std::nullopt, sample.summary, sample.paragraphs, sample.tags}});
    }
    return NewsArticle(std::move(fields));
}

// Builds a repository holding exactly these samples. The article list is set even when it is
// empty, so the demo articles don't slip in, while leaving out the ads gives the built-in ones.
ContentRepository repositoryOf(const QList<Sample> &samples, std::optional<QList<AdCreative>> ads = std::nullopt)
{
    QList<NewsArticle> articles;
    // Keeps the order of the samples, which the byId test relies on when two articles share an id.
    for (const Sample &sample : samples)
        articles.append(make(sample));
    return ContentRepository({.articles = articles, .ads = std::move(ads)});
}

// Only id and language differ between these ads, since adFor() is tested by which id it returns
// for a language.
AdCreative ad(const QString &id, const QString &language)
{
    return AdCreative({id, "Sponsor", "Headline " + id, QString(), "default-cover.png", "Go", "https://example.com",
                       language, QString(), "app-home"});
}

// A small mixed feed: four languages' worth of availability, two categories, a subchannel, distinct views.
QList<Sample> mixedFeed()
{
    // For English, newest first (t-new, w-mid, t-mid, w-old) is the exact reverse of most read
    // (900, 700, 300, 50 views), so mixing up the two orders can't go unnoticed. zh-only is both
    // the newest and the most viewed, so it would lead either list if the language filter let it
    // through.
    return {
        {.id = "w-old", .ageSeconds = 9000, .views = 900, .category = NewsCategory::world, .codes = {"zh-CN", "en"}},
        {.id = "t-new", .ageSeconds = 100, .views = 50, .category = NewsCategory::tech, .codes = {"en"},
         .subcategory = "ai"},
        {.id = "w-mid", .ageSeconds = 3000, .views = 300, .category = NewsCategory::world, .codes = {"en", "fr"},
         .subcategory = "europe"},
        {.id = "t-mid", .ageSeconds = 4000, .views = 700, .category = NewsCategory::tech, .codes = {"fr", "en"},
         .subcategory = "ai"},
        {.id = "zh-only", .ageSeconds = 50, .views = 10000, .category = NewsCategory::world, .codes = {"zh-CN"}},
    };
}

} // namespace

// The todayNews table has a column of QList<Sample>, and Qt Test stores column values by metatype.
// The macro specializes a Qt template, so it has to stand outside the unnamed namespace and after
// the full definition of Sample.
Q_DECLARE_METATYPE(Sample)

class ContentRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    // Covers the difference between articles that are not given, which brings in the demo, and a
    // list that is given but empty, which stays empty.
    void builtWithoutArticlesHoldsTheDemo()
    {
        const ContentRepository demo;
        QCOMPARE(demo.articles().size(), 16);
        QCOMPARE(demo.ads().size(), 13);
        // An explicit empty list is a backend answer, not a request for the demo.
        const ContentRepository empty({.articles = QList<NewsArticle>{}});
        QVERIFY(empty.articles().isEmpty());
        QVERIFY(empty.forLanguage(AppLanguage::english).isEmpty());
        // Articles and ads fall back separately: only the articles were given here, so the 13
        // built-in ads are still present.
        QCOMPARE(empty.ads().size(), 13);
        // Copies share their data (the application state replaces whole repositories often).
        const ContentRepository copy = demo;
        // Compares addresses, not contents: both repositories must hand out a reference to the
        // very same list. Returning the list by value or copying it in the copy constructor would
        // break this.
        QCOMPARE(&copy.articles(), &demo.articles());
    }

    // The list is passed with "late" first, so the expected order can't come from leaving the
    // input as it is.
    void forLanguageNewestFirstAcrossZones()
    {
        // The same clock reading in different zones must order by the instant, not by the wall time.
        NewsArticle::Fields early;
        early.id = "early";
        early.publishedAt = QDateTime(QDate(2024, 5, 10), QTime(10, 0), Qt::OffsetFromUTC, -3600 * 5); // 15:00Z
        early.texts = {{"en", ArticleText{"a", std::nullopt, "", {}, {}}}};
        // Copying the fields carries over the English text, without which the article would be
        // missing from the English list.
        NewsArticle::Fields late = early;
        late.id = "late";
        late.publishedAt = QDateTime(QDate(2024, 5, 10), QTime(12, 0), Qt::UTC); // 12:00Z, wall time later
        const ContentRepository repository({.articles = QList<NewsArticle>{NewsArticle(late), NewsArticle(early)}});
        QCOMPARE(ids(repository.forLanguage(AppLanguage::english)), (QStringList{"early", "late"}));
    }

    // The category travels as its integer value, which feed() uses as a position in
    // NewsCategory::values(). Each row runs on the same mixedFeed() repository.
    void feed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("subcategory"); // "-" means none
        QTest::addColumn<bool>("mostRead");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("top is everything, newest first")
            << "en" << int(NewsCategory::top) << "-" << false << QStringList{"t-new", "w-mid", "t-mid", "w-old"};
        // Only w-mid and t-mid have a French text. The English-only and Chinese articles are left
        // out, with no fallback to another language.
        QTest::newRow("other languages only with own text")
            << "fr" << int(NewsCategory::top) << "-" << false << QStringList{"w-mid", "t-mid"};
        QTest::newRow("chinese") << "zh-CN" << int(NewsCategory::top) << "-" << false
                                 << QStringList{"zh-only", "w-old"};
        QTest::newRow("category") << "en" << int(NewsCategory::tech) << "-" << false
                                  << QStringList{"t-new", "t-mid"};
        QTest::newRow("category most read") << "en" << int(NewsCategory::tech) << "-" << true
                                            << QStringList{"t-mid", "t-new"};
        QTest::newRow("top most read") << "en" << int(NewsCategory::top) << "-" << true
                                       << QStringList{"w-old", "t-mid", "w-mid", "t-new"};
        // The top category sets no limit of its own, so the subcategory alone decides: both "ai"
        // articles come from tech.
        QTest::newRow("subcategory under top") << "en" << int(NewsCategory::top) << "ai" << false
                                               << QStringList{"t-new", "t-mid"};
        QTest::newRow("subcategory and category")
            << "en" << int(NewsCategory::world) << "europe" << false << QStringList{"w-mid"};
        // Category and subcategory must both match. "ai" exists only under tech here, so asking
        // for it under world gives an empty list.
        QTest::newRow("subcategory of another category")
            << "en" << int(NewsCategory::world) << "ai" << false << QStringList{};
        QTest::newRow("empty subcategory means all")
            << "en" << int(NewsCategory::world) << "" << false << QStringList{"w-mid", "w-old"};
        QTest::newRow("category without articles") << "en" << int(NewsCategory::sports) << "-" << false
                                                   << QStringList{};
    }

    void feed()
    {
        QFETCH(QString, language);
        QFETCH(int, category);
        QFETCH(QString, subcategory);
        QFETCH(bool, mostRead);
        QFETCH(QStringList, expected);
        const ContentRepository repository = repositoryOf(mixedFeed());
        ContentRepository::FeedOptions options;
        // Depends on values() listing the categories in the order of their integer values. If the
        // two drift apart, the rows test a different category from the one they name.
        options.category = NewsCategory::values().at(category);
        // "-" leaves the option unset, while an empty string is passed on as a set but empty
        // subcategory. Both must mean no limit, and the marker lets the table tell them apart.
        if (subcategory != QLatin1String("-"))
            options.subcategory = subcategory;
        options.mostRead = mostRead;
        QCOMPARE(ids(repository.feed(AppLanguage::fromCode(language), options)), expected);
    }

    // The older of the two articles with 10 views is listed first, so sorting the input by views
    // alone would leave it ahead of the newer one.
    void feedDefaultsAndEqualViews()
    {
        // Equal view counts under "most read" keep the newer article first.
        const ContentRepository repository = repositoryOf({
            {.id = "older", .ageSeconds = 500, .views = 10},
            {.id = "newer", .ageSeconds = 100, .views = 10},
            {.id = "top", .ageSeconds = 900, .views = 20},
        });
        // Without options the feed has no category limit and ignores views: "top" has the most
        // views but comes last because it is the oldest.
        QCOMPARE(ids(repository.feed(AppLanguage::english)), (QStringList{"newer", "older", "top"}));
        QCOMPARE(ids(repository.feed(AppLanguage::english, {.mostRead = true})),
                 (QStringList{"top", "newer", "older"}));
    }

    // Ages in minutes double as ids, so m2 is the article published two minutes before kNow.
    void featured_data()
    {
        QTest::addColumn<QList<int>>("featuredAges"); // ages of articles marked featured (minutes)
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none marked: three newest") << QList<int>{} << QStringList{"m1", "m2", "m3"};
        // Two marked articles give a result of two. The list is not filled up to three with
        // unmarked ones.
        QTest::newRow("marked ones only") << QList<int>{5, 2} << QStringList{"m2", "m5"};
        // Four articles are marked, and m6 drops out as the oldest of them.
        QTest::newRow("at most three, newest") << QList<int>{6, 4, 3, 5} << QStringList{"m3", "m4", "m5"};
    }

    void featured()
    {
        QFETCH(QList<int>, featuredAges);
        QFETCH(QStringList, expected);
        QList<Sample> samples;
        // Counts down so that the oldest article is appended first, the opposite of the expected
        // order.
        for (int minutes = 6; minutes >= 1; --minutes) {
            samples.append({.id = QStringLiteral("m%1").arg(minutes), .ageSeconds = minutes * 60,
                          .featured = featuredAges.contains(minutes)});
        }
        // Newest of all and marked, but German only. It must not appear in the English result, nor
        // stop the fallback to the three newest when no English article is marked.
        samples.append({.id = "other-language", .ageSeconds = 1, .codes = {"de"}, .featured = true});
        QCOMPARE(ids(repositoryOf(samples).featured(AppLanguage::english)), expected);
    }

    // Of the seven English articles the two with 5 and 10 views fall outside the five. The
    // Japanese one has 1000 views and would come first if language were ignored.
    void trendingTopFiveByViews()
    {
        QList<Sample> samples;
        const QList<int> views{5, 70, 30, 90, 10, 60, 40};
        for (int i = 0; i < views.size(); ++i)
            samples.append({.id = QStringLiteral("v%1").arg(views[i]), .ageSeconds = i * 10, .views = views[i]});
        samples.append({.id = "hidden", .views = 1000, .codes = {"ja"}});
        QCOMPARE(ids(repositoryOf(samples).trending(AppLanguage::english)),
                 (QStringList{"v90", "v70", "v60", "v40", "v30"}));
    }

    // Many equal view counts around the cut: the five kept are the newest of the most viewed, in that order,
    // as a stable ordering by views gives them, whatever order the feed holds them in.
    void trendingTiesKeepNewestFirst()
    {
        QList<Sample> samples;
        for (int i = 0; i < 60; ++i) {
            // Ages shuffled against list order; views 10 for every third, 40 for two of them, 5 otherwise.
            const int age = (i * 37) % 60;
            const int views = i == 7 || i == 31 ? 40 : i % 3 == 0 ? 10 : 5;
            samples.append({.id = QStringLiteral("a%1").arg(age), .ageSeconds = age * 60, .views = views});
        }
        // The two articles with 40 views have ages 7 × 37 % 60 = 19 and 31 × 37 % 60 = 7, so after
        // sorting by age a7 comes before a19.
        QStringList expected{QStringLiteral("a%1").arg((7 * 37) % 60), QStringLiteral("a%1").arg((31 * 37) % 60)};
        std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            // Compares the number behind the "a", because as text "a19" would sort before "a7".
            return a.mid(1).toInt() < b.mid(1).toInt();
        });
        // Collects the ages of the twenty articles with 10 views. They come out as the multiples
        // of 3, so the three newest are a0, a3 and a6, which fill the places left after the two
        // with 40 views.
        QList<int> tenAges;
        for (int i = 0; i < 60; i += 3)
            tenAges.append((i * 37) % 60);
        std::sort(tenAges.begin(), tenAges.end());
        for (int k = 0; k < 3; ++k)
            expected.append(QStringLiteral("a%1").arg(tenAges.at(k)));
        QCOMPARE(ids(repositoryOf(samples).trending(AppLanguage::english)), expected);
    }

    // byId takes no language and ignores age: of two articles with the same id the first in the
    // list wins, here the Japanese one, although the English one is newer and has more views.
    void byIdFirstInListOrderAnyLanguage()
    {
        const ContentRepository repository = repositoryOf({
            {.id = "same", .ageSeconds = 500, .views = 1, .codes = {"ja"}},
            {.id = "same", .ageSeconds = 10, .views = 2, .codes = {"en"}},
        });
        const std::optional<NewsArticle> found = repository.byId("same");
        QVERIFY(found);
        QCOMPARE(found->views(), 1);
        // Goes further than comparing fields: the article found must be the same shared object as
        // the one in the list.
        QVERIFY(found->isSameObject(repository.articles().first()));
        QVERIFY(!repository.byId("missing"));
        QVERIFY(!repository.byId(""));
    }

    // Search trims the query, ignores case and looks in title, summary, tags and source, but not
    // in paragraphs.
    void search_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capital and blanks, title in capitals") << "en" << "  Climate " << QStringList{"title"};
        QTest::newRow("summary") << "en" << "quiet harbour" << QStringList{"summary"};
        QTest::newRow("tag") << "en" << "ocean" << QStringList{"tag"};
        QTest::newRow("source") << "en" << "gazette" << QStringList{"source"};
        // Every English sample has an "e" in a searched field, for example "Quiet" in the summary
        // of "summary", whose title has none. The row therefore shows the full order by age.
        QTest::newRow("several, newest first") << "en" << "e" << QStringList{"tag", "title", "summary", "source", "paragraph"};
        QTest::newRow("paragraph only is not found") << "en" << "glacier" << QStringList{};
        // A query of blanks is empty once trimmed and must find nothing, although an empty string
        // is contained in any text.
        QTest::newRow("blank") << "en" << "   " << QStringList{};
        QTest::newRow("language's own text") << "de" << "klima" << QStringList{"german"};
        QTest::newRow("articles without the language left out") << "de" << "CLIMATE" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        const ContentRepository repository = repositoryOf({
            {.id = "title", .ageSeconds = 20, .title = "CLIMATE deal signed", .source = "Wire"},
            {.id = "summary", .ageSeconds = 30, .title = "Harbour", .summary = "A Quiet Harbour at dawn"},
            {.id = "tag", .ageSeconds = 10, .title = "Reefs", .tags = {"Blue", "Ocean life"}},
            {.id = "source", .ageSeconds = 40, .title = "Markets", .source = "The Gazette"},
            {.id = "paragraph", .ageSeconds = 50, .title = "Ice", .paragraphs = {"The glacier melts"},
             .source = "Wire"},
            {.id = "german", .ageSeconds = 60, .codes = {"de"}, .title = "Klimagipfel"},
        });
        QCOMPARE(ids(repository.search(AppLanguage::fromCode(language), query)), expected);
    }

    // The expected orders come from a score: 5 points per hit in the title, 3 per matching tag, 2
    // per hit in the summary and 1 per hit in a paragraph. Articles with no points are left out.
    void keywordArticles_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // ai: "AI, and, aid" has two title hits (10); the tag article 3 + summary 2 = 5 ties with the paragraph
        // article (5 hits) and is newer; "said" in a paragraph counts too.
        QTest::newRow("scored, ties newer first") << " AI " << QStringList{"title", "tagged", "paragraphs"};
        QTest::newRow("non-overlapping") << "aa" << QStringList{"between", "overlap"};
        QTest::newRow("no hit") << "zebra" << QStringList{};
        QTest::newRow("blank") << " " << QStringList{};
    }

    void keywordArticles()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        const ContentRepository repository = repositoryOf({
            {.id = "paragraphs", .ageSeconds = 300, .title = "Robots",
             .paragraphs = {"ai ai", "He said ai", "Main"}},
            {.id = "title", .ageSeconds = 500, .title = "AI, and, aid"},
            {.id = "tagged", .ageSeconds = 100, .title = "Chips", .summary = "AI chips", .tags = {"AI", "Chips"}},
            {.id = "overlap", .ageSeconds = 50, .title = "aaaa"},
            // 5 + 4 × 2 = 13: above "aaaa" counted without overlaps (10), below it counted with them (15).
            {.id = "between", .ageSeconds = 400, .title = "aa", .summary = "aa aa aa aa"},
            {.id = "elsewhere", .ageSeconds = 10, .codes = {"ja"}, .title = "AI AI AI"},
        });
        // "elsewhere" would score 15 for "AI" and lead the list, but it has no English text and so
        // takes no part.
        QCOMPARE(ids(repository.keywordArticles(AppLanguage::english, keyword)), expected);
    }

    // The article with 17 points is the newer one. Missing a single paragraph hit, such as the
    // second "rail" in "RAIL rail", would make it 17 against 17 and put the newer article first.
    void keywordScoresAddUp()
    {
        // Title 2 × 5, summary 1 × 2, one tag × 3, paragraphs 3 × 1 = 18 beats 17 from the other article.
        const ContentRepository repository = repositoryOf({
            {.id = "seventeen", .ageSeconds = 10, .title = "rail rail rail", .summary = "rail",
             .tags = {"x"}},                                                       // 15 + 2 = 17
            {.id = "eighteen", .ageSeconds = 20, .title = "Rail and rail", .summary = "rail",
             .paragraphs = {"rail", "RAIL rail"}, .tags = {"High-speed rail", "Cities"}}, // 10+2+3+3 = 18
        });
        QCOMPARE(ids(repository.keywordArticles(AppLanguage::english, "rail")),
                 (QStringList{"eighteen", "seventeen"}));
    }

    // The order of the ids passed in has no effect, as the result is newest first. Ids that match
    // no article, and articles without a text in the chosen language, are skipped without an
    // error.
    void library()
    {
        const ContentRepository repository = repositoryOf(mixedFeed());
        QCOMPARE(ids(repository.library({"w-old", "t-new", "zh-only", "gone"}, AppLanguage::english)),
                 (QStringList{"t-new", "w-old"}));
        QCOMPARE(ids(repository.library({"w-old", "zh-only"}, AppLanguage::chinese)),
                 (QStringList{"zh-only", "w-old"}));
        QVERIFY(repository.library({}, AppLanguage::english).isEmpty());
    }

    // Related articles come in two groups, the article's own category first and then the others,
    // each newest first, up to four in all. The article itself and those without the language are
    // left out.
    void related()
    {
        const ContentRepository repository = repositoryOf({
            {.id = "me", .ageSeconds = 10, .category = NewsCategory::tech},
            {.id = "w1", .ageSeconds = 20, .category = NewsCategory::world},
            {.id = "t-old", .ageSeconds = 90, .category = NewsCategory::tech},
            {.id = "w2", .ageSeconds = 30, .category = NewsCategory::world},
            {.id = "t-new", .ageSeconds = 40, .category = NewsCategory::tech},
            {.id = "w3", .ageSeconds = 50, .category = NewsCategory::world},
            {.id = "t-ja", .ageSeconds = 5, .category = NewsCategory::tech, .codes = {"ja"}},
        });
        const NewsArticle me = repository.byId("me").value();
        // t-old is older than w1 and w2 but still comes before them, because category counts more
        // than age. t-ja is the newest tech article and drops out for lack of an English text.
        QCOMPARE(ids(repository.related(me, AppLanguage::english)), (QStringList{"t-new", "t-old", "w1", "w2"}));

        const ContentRepository small = repositoryOf({
            {.id = "me", .ageSeconds = 10}, {.id = "a", .ageSeconds = 20}, {.id = "b", .ageSeconds = 30}});
        // With only two other articles the result is simply shorter than four.
        QCOMPARE(ids(small.related(small.byId("me").value(), AppLanguage::english)), (QStringList{"a", "b"}));

        // Many of other categories newer than the article's own: its own category still fills all four.
        QList<Sample> many{{.id = "me", .ageSeconds = 1, .category = NewsCategory::tech}};
        for (int i = 0; i < 6; ++i)
            many.append({.id = QStringLiteral("w%1").arg(i), .ageSeconds = 10 + i, .category = NewsCategory::world});
        for (int i = 0; i < 5; ++i)
            many.append({.id = QStringLiteral("t%1").arg(i), .ageSeconds = 100 + i, .category = NewsCategory::tech});
        const ContentRepository crowded = repositoryOf(many);
        // The six world articles are all newer than the tech ones. Cutting to the newest few
        // before grouping by category would lose t0 to t3.
        QCOMPARE(ids(crowded.related(crowded.byId("me").value(), AppLanguage::english)),
                 (QStringList{"t0", "t1", "t2", "t3"}));
    }

    // Covers the two sources of search terms: Korean terms are collected from article tags, while
    // English and Chinese have a fixed list.
    void hotSearches()
    {
        const QList<Sample> korean{
            {.id = "k1", .ageSeconds = 10, .codes = {"ko"}, .tags = {"경제", "기술", "경제"}},
            {.id = "k2", .ageSeconds = 20, .codes = {"ko"}, .tags = {"기술", "Sport", "sport", "A", "B"}},
            {.id = "k3", .ageSeconds = 30, .codes = {"ko"}, .tags = {"C", "D", "E", "F"}},
            {.id = "e1", .ageSeconds = 1, .codes = {"en"}, .tags = {"english"}},
        };
        const ContentRepository repository = repositoryOf(korean);
        // Repeated tags count once, both within k1 and between k1 and k2. The comparison is
        // case-sensitive, so "Sport" and "sport" both stay, and the limit of eight cuts off E and
        // F.
        QCOMPARE(repository.hotSearches(AppLanguage::korean),
                 (QStringList{"경제", "기술", "Sport", "sport", "A", "B", "C", "D"}));
        const QStringList english{"global governance", "climate summit", "artificial intelligence", "city renewal",
                                  "ocean protection", "slow reading", "high-speed rail", "space exploration"};
        // The English article e1 carries the tag "english", yet the fixed list comes back
        // unchanged.
        QCOMPARE(repository.hotSearches(AppLanguage::english), english);
        QCOMPARE(repository.hotSearches(AppLanguage::japanese), english); // nothing to collect
        QCOMPARE(repository.hotSearches(AppLanguage::chinese).first(), QStringLiteral("全球治理"));
        QCOMPARE(repository.hotSearches(AppLanguage::chinese).size(), 8);
    }

    // Positions matter as much as contents: with an empty ad list adFor() indexes this list
    // directly, so moving an entry changes which ad a slot shows.
    void defaultAds()
    {
        const QList<AdCreative> &ads = ContentRepository::defaultAds();
        QCOMPARE(ads.size(), 13);
        // Languages of the first ten ads in list order. The last three entries follow a different
        // pattern and are checked one by one below.
        const QStringList codes{"zh-CN", "en", "ar", "de", "fr", "es", "ru", "ja", "ko", "hi"};
        for (int i = 0; i < ads.size(); ++i) {
            const AdCreative &ad = ads.at(i);
            QVERIFY(ad.image().isEmpty());
            QVERIFY(ad.slot().isEmpty());
            QVERIFY(!ad.description().isEmpty() && !ad.cta().isEmpty());
            QVERIFY2(ad.targetUrl().startsWith(QLatin1String("https://")), qPrintable(ad.targetUrl()));
            if (i < 10) {
                QCOMPARE(ad.creativeId(), "ad-tradelume-" + codes.at(i));
                QCOMPARE(ad.language(), codes.at(i));
                QCOMPARE(ad.imageAsset(), QStringLiteral("meeting.jpg"));
                // The call to action names the host the target opens.
                QVERIFY2(ad.cta().contains(QUrl(ad.targetUrl()).host()), qPrintable(ad.cta()));
            }
        }
        QCOMPARE(ads.at(0).cta(), QStringLiteral("访问 ") + QUrl(ads.at(0).targetUrl()).host());
        // In these three languages the wording follows the host, so the ending is checked here,
        // while the loop has already checked that the host is in the text.
        QVERIFY(ads.at(7).cta().endsWith(QStringLiteral(" にアクセスしてください")));
        QVERIFY(ads.at(8).cta().endsWith(QStringLiteral("를 방문하세요")));
        QVERIFY(ads.at(9).cta().endsWith(QStringLiteral(" पर जाएँ")));
        QCOMPARE(ads.at(10).creativeId(), QStringLiteral("ad-travel"));
        QVERIFY(ads.at(10).targetUrl().endsWith(QLatin1String("/travel")));
        // The path has to be joined to the base address with a single slash.
        QVERIFY(!ads.at(10).targetUrl().contains(QLatin1String("//travel")));
        QCOMPARE(ads.at(11).creativeId(), QStringLiteral("ad-home"));
        QVERIFY(ads.at(11).targetUrl().endsWith(QLatin1String("/living")));
        QCOMPARE(ads.at(12).creativeId(), QStringLiteral("ad-audio"));
        QCOMPARE(ads.at(12).cta(), QStringLiteral("Listen now"));
    }

    // Language picks the ads and the slot rotates among them, with English as the fallback. The
    // built-in list is used when the repository has no ad list, and also when its list is empty or
    // has neither the language nor English.
    void adFor_data()
    {
        QTest::addColumn<QStringList>("adLanguages"); // "none" builds the repository without an ad list
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QStringList empty;
        // An empty list falls back to the built-in ads without choosing by language: slot 2 gives
        // the third entry, Arabic, for Chinese and English readers alike.
        QTest::newRow("empty list, slot 2, zh") << empty << 2 << "zh-CN" << "ad-tradelume-ar";
        QTest::newRow("empty list, slot 2, en") << empty << 2 << "en" << "ad-tradelume-ar";
        // 14 % 13 = 1, the second built-in ad.
        QTest::newRow("empty list wraps at 13") << empty << 14 << "ja" << "ad-tradelume-en";
        // This fallback also ignores language: slot 1 gives the second built-in ad, the English
        // one, although a Japanese ad exists further down the list.
        QTest::newRow("no ja, no en: defaults") << QStringList{"de", "fr"} << 1 << "ja" << "ad-tradelume-en";
        // The German ads are ad0 and ad2, so slot 1 counts among those two and gives ad2. In the
        // next row slot 2 wraps to 2 % 2 = 0 and gives ad0.
        QTest::newRow("own language, rotating") << QStringList{"de", "fr", "de"} << 1 << "de" << "ad2";
        QTest::newRow("own language wraps") << QStringList{"de", "fr", "de"} << 2 << "de" << "ad0";
        QTest::newRow("english fallback") << QStringList{"de", "en", "en"} << 1 << "ko" << "ad2";
        // Counting backwards wraps to the end: -1 among three ads is index 2. The plain % operator
        // in C++ gives -1 here, which is no valid index.
        QTest::newRow("negative slot stays in range") << QStringList{"en", "en", "en"} << -1 << "en" << "ad2";
        // Without an ad list the built-in ads are chosen by language, unlike in the rows with an
        // empty list. There is one Japanese ad, so any slot leads to it; direct indexing would
        // give the sixth entry, the Spanish one.
        QTest::newRow("built-in list by language") << QStringList{"none"} << 5 << "ja" << "ad-tradelume-ja";
        QTest::newRow("built-in english rotates") << QStringList{"none"} << 1 << "en" << "ad-travel";
        QTest::newRow("built-in, unknown code falls to english") << QStringList{"none"} << 0 << "xx"
                                                                 << "ad-tradelume-en";
    }

    void adFor()
    {
        QFETCH(QStringList, adLanguages);
        QFETCH(int, slot);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        std::optional<QList<AdCreative>> ads;
        if (adLanguages != QStringList{"none"}) {
            // Creates the list before the loop, so that no languages gives a list that is present
            // but empty. Left unset, it would mean the built-in ads chosen by language.
            ads.emplace();
            for (int i = 0; i < adLanguages.size(); ++i)
                ads->append(ad(QStringLiteral("ad%1").arg(i), adLanguages.at(i)));
        }
        const ContentRepository repository({.articles = QList<NewsArticle>{}, .ads = ads});
        QCOMPARE(repository.adFor(slot, language).creativeId(), expected);
    }

    // The orders follow from a score. A view gives 0.35 points (600 views are 210), each whole
    // hour under 48 gives about 16.7, breaking gives 900, featured 250, and each recent read of
    // the same category 120. If any article is less than a day old, the older ones are dropped
    // before ranking.
    void todayNews_data()
    {
        QTest::addColumn<QList<Sample>>("samples");
        QTest::addColumn<QList<int>>("history"); // category indexes of recent reads
        QTest::addColumn<QStringList>("expected");

        const qint64 h = 3600;
        QTest::newRow("age counts in whole hours")
            // Both are 1 whole hour old, so the one more view wins despite being 59 minutes older.
            << QList<Sample>{{.id = "1h00", .ageSeconds = h, .views = 0},
                           {.id = "1h59", .ageSeconds = 2 * h - 60, .views = 1}}
            << QList<int>{} << QStringList{"1h59", "1h00"};
        // 9000 views are worth 3150 points, far more than "fresh" has, so only dropping the older
        // articles first explains this result.
        QTest::newRow("the last day's articles only, when there are any")
            << QList<Sample>{{.id = "48h", .ageSeconds = 48 * h, .views = 9000}, {.id = "30h", .ageSeconds = 30 * h},
                           {.id = "fresh", .ageSeconds = 5 * h}}
            << QList<int>{} << QStringList{"fresh"};
        // The older article is listed first, so keeping the input order on a tie would fail.
        QTest::newRow("equal scores newer first")
            // Past 48 hours freshness gives nothing, so these two score the same.
            << QList<Sample>{{.id = "60h", .ageSeconds = 60 * h}, {.id = "48h", .ageSeconds = 48 * h}}
            << QList<int>{} << QStringList{"48h", "60h"};
        // 25h has 23 hours of freshness, about 383 points, and 47h has one, about 16.7. 60h gets
        // 0.35 for its single view and 48h gets nothing. If freshness went below zero past 48
        // hours, 60h would fall to the end.
        QTest::newRow("older than a day only: all ranked, beyond 48 h no freshness")
            << QList<Sample>{{.id = "60h", .ageSeconds = 60 * h, .views = 1},
                           {.id = "48h", .ageSeconds = 48 * h},
                           {.id = "47h", .ageSeconds = 47 * h},
                           {.id = "25h", .ageSeconds = 25 * h}}
            << QList<int>{} << QStringList{"25h", "47h", "60h", "48h"};
        // The limit is strict: at exactly 24 hours an article is out, even with 100000 views.
        QTest::newRow("exactly a day old is not today's")
            << QList<Sample>{{.id = "day", .ageSeconds = 24 * h, .views = 100000}, {.id = "new", .ageSeconds = 10}}
            << QList<int>{} << QStringList{"new"};
        // All three are 0 whole hours old, so freshness is equal. "featured" gets 250 + 630 = 880,
        // "breaking" 900 and "both" 1150, which is the reverse of their order by age.
        QTest::newRow("breaking 900 beats featured 250 plus views")
            << QList<Sample>{{.id = "featured", .ageSeconds = 10, .views = 1800, .featured = true},
                           {.id = "breaking", .ageSeconds = 20, .breaking = true},
                           {.id = "both", .ageSeconds = 30, .featured = true, .breaking = true}}
            << QList<int>{} << QStringList{"both", "breaking", "featured"};
        QTest::newRow("taste: 120 per read of the category")
            // tech read twice: +240 beats 600 views (210) but not 800 views (280).
            << QList<Sample>{{.id = "tech", .ageSeconds = 10, .category = NewsCategory::tech},
                           {.id = "world600", .ageSeconds = 20, .views = 600},
                           {.id = "world800", .ageSeconds = 30, .views = 800}}
            << QList<int>{int(NewsCategory::tech), int(NewsCategory::sports), int(NewsCategory::tech)}
            << QStringList{"world800", "tech", "world600"};
        QTest::newRow("only the language's articles")
            << QList<Sample>{{.id = "ja", .ageSeconds = 10, .views = 5000, .codes = {"ja"}},
                           {.id = "en", .ageSeconds = 20}}
            << QList<int>{} << QStringList{"en"};

        QList<Sample> twenty;
        // Article i is 30 + i hours old with 10 × i views. old0 scores 300, old11 about 155 and
        // old12 about 142, so the cut after twelve falls between the last two.
        for (int i = 0; i < 20; ++i)
            twenty.append({.id = QStringLiteral("old%1").arg(i), .ageSeconds = (30 + i) * h, .views = i * 10});
        // Views 10 apart (3.5 points) are outweighed by one hour's freshness (16.7 points): newest wins.
        QStringList freshest;
        for (int i = 0; i < 12; ++i)
            freshest.append(QStringLiteral("old%1").arg(i));
        QTest::newRow("twenty old ones still give twelve") << twenty << QList<int>{} << freshest;
    }

    void todayNews()
    {
        QFETCH(QList<Sample>, samples);
        QFETCH(QList<int>, history);
        QFETCH(QStringList, expected);
        QList<NewsCategory> categories;
        // Repeated indexes are kept, since each read of a category adds its own points.
        for (int index : history)
            categories.append(NewsCategory::values().at(index));
        QCOMPARE(ids(repositoryOf(samples).todayNews(AppLanguage::english, kNow, categories)), expected);
    }

    // The current time is an argument of todayNews(), so one repository can give different answers
    // without being rebuilt.
    void todayNewsFollowsTheInjectedClock()
    {
        // The same repository read a day later: yesterday's fresh story is no longer today's.
        const ContentRepository repository = repositoryOf({
            {.id = "yesterday", .ageSeconds = 3600, .views = 10},
            {.id = "older", .ageSeconds = 30 * 3600, .views = 5000},
        });
        QCOMPARE(ids(repository.todayNews(AppLanguage::english, kNow)), (QStringList{"yesterday"}));
        // A day later the ages are 25 and 54 hours. Nothing is under a day old, so both are
        // ranked: "older" has 1750 points from its views, "yesterday" about 387 from freshness and
        // views.
        QCOMPARE(ids(repository.todayNews(AppLanguage::english, kNow.addDays(1))),
                 (QStringList{"older", "yesterday"}));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp, and it must come after
// that class.
QTEST_GUILESS_MAIN(ContentRepositoryTest)
#include "tst_content_repository.moc"
