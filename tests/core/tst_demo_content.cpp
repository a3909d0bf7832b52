/*
 * Pins the built-in demo articles to an exact expected list and checks what a ContentRepository
 * makes of them. One data-driven test compares each of the sixteen articles by position; the other
 * tests look at ages, shared source addresses, flags, feed orders and language coverage. Nearly
 * all of them build a new list from a fixed time, so ages come out as exact seconds;
 * builtOnceAndShared() instead uses the shared demoArticles() list and the real clock. Position
 * matters throughout: the first six articles are the ones carrying all ten languages.
 */
#include "core/data/content_repository.h"
#include "core/data/demo_content.h"
#include "support/article_ids.h"

#include <QSet>
#include <QTest>

namespace {

// Fixed reference time. Ages are measured from publishedAt() to this value, so the expected
// seconds don't depend on when the test runs.
const QDateTime kNow(QDate(2024, 5, 10), QTime(12, 0), Qt::LocalTime);

// The order counts: codesOf() results are compared with this as a list, so it also fixes the
// sequence in which texts() yields the languages.
const QStringList kAllCodes{"zh-CN", "en", "ru", "fr", "de", "es", "ar", "hi", "ja", "ko"};
const QStringList kChineseEnglish{"zh-CN", "en"};

// Keeps the order of texts() and any repeated code, so a comparison catches reordering and
// duplicates as well as a missing language.
QStringList codesOf(const NewsArticle &article)
{
    QStringList codes;
    for (const auto &entry : article.texts())
        codes.append(entry.first);
    return codes;
}

} // namespace

// QtTest feeds the rows of a slot ending in _data to the slot of the same name. The slots share no
// members, so each can run alone.
class DemoContentTest : public QObject {
    Q_OBJECT

private slots:
    void articlesAsListed_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("views");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("flags"); // f featured, b breaking, a audio
        QTest::addColumn<QString>("englishTitle");
        QTest::addColumn<QStringList>("englishTags");

        // The position is the index in the built list. The id is also used as the row name, so a
        // failure names the article concerned.
        const auto row = [](int position, const char *id, NewsCategory::Value category, int views, const char *cover,
                            const char *source, const char *flags, const char *title, const QStringList &tags) {
            // Values must be streamed in the order of the addColumn() calls and with exactly their
            // types, hence int(category) for an int column and fromUtf8() for the QString ones.
            QTest::newRow(id) << position << QString::fromUtf8(id) << int(category) << views
                              << QString::fromUtf8(cover) << QString::fromUtf8(source) << QString::fromUtf8(flags)
                              << QString::fromUtf8(title) << tags;
        };
        // The flags "fba" expect featured, breaking and audio all true. A letter left out expects
        // false, so the empty string used from position 6 onwards demands that all three are off.
        row(0, "global-governance", NewsCategory::world, 12800, "city.jpg", "新华社 / Xinhua", "fba",
            "A new direction for global governance", {"Global governance", "Cooperation", "Multilateralism"});
        row(1, "climate-summit", NewsCategory::world, 9600, "lake.jpg", "联合国新闻 / UN News", "fa",
            "Climate summit reaches landmark deal", {"Climate", "Sustainability", "Diplomacy"});
        row(2, "ai-future", NewsCategory::tech, 15400, "ai.jpg", "自然 / Nature", "fba",
            "How AI is reshaping the future of work", {"Artificial intelligence", "Future of work", "Ethics"});
        row(3, "economy-outlook", NewsCategory::business, 8700, "business.jpg", "财经日报 / Financial Daily", "a",
            "The global economy looks for its next engine", {"Global economy", "Green investment", "Digital trade"});
        row(4, "culture-heritage", NewsCategory::culture, 7300, "culture.jpg", "文化周刊 / Culture Weekly", "a",
            "Cultural heritage finds new life in modern cities", {"Cultural heritage", "Urban renewal", "Public art"});
        row(5, "sports-unity", NewsCategory::sports, 6200, "sports.jpg", "体坛周报 / Sports Weekly", "a",
            "Sport connects the world: a gathering beyond victory", {"Sport", "Exchange", "Sportsmanship"});
        row(6, "city-renewal", NewsCategory::china, 11200, "skyline.jpg", "中国新闻网 / China News", "",
            "City renewal with a human touch", {"Urban renewal", "Community", "Lifestyle"});
        row(7, "ocean-protection", NewsCategory::life, 5400, "ocean.jpg", "海洋地理 / Ocean Geographic", "",
            "A new chance for ocean protection", {"Ocean", "Conservation", "Climate"});
        row(8, "slow-reading", NewsCategory::culture, 4300, "books.jpg", "阅读周刊 / Reading Weekly", "",
            "Slow down and read a book", {"Reading", "Lifestyle", "Books"});
        row(9, "guilin", NewsCategory::travel, 9900, "travel.jpg", "旅行家 / Traveller", "",
            "Between mountains and water, meet a better self", {"Travel", "Nature", "Slow living"});
        row(10, "space-mission", NewsCategory::tech, 8800, "space.jpg", "科技日报 / Science Daily", "",
            "A new step in space exploration", {"Space", "Science", "Exploration"});
        row(11, "health-hiking", NewsCategory::health, 3900, "hiking.jpg", "健康时报 / Health Times", "",
            "Into nature: the health benefits of hiking", {"Health", "Hiking", "Nature"});
        row(12, "home-design", NewsCategory::life, 4600, "interior.jpg", "家居美学 / Home & Design", "",
            "A good home starts with comfort", {"Home", "Design", "Living"});
        row(13, "education", NewsCategory::education, 3500, "meeting.jpg", "教育观察 / Education Observer", "",
            "A new picture of education: helping every child be seen", {"Education", "Classroom", "Growth"});
        row(14, "global-trade", NewsCategory::world, 7100, "globe.jpg", "环球时报 / Global Times", "",
            "Where does global trade resilience come from?", {"Global trade", "Supply chains", "Economy"});
        row(15, "rail-network", NewsCategory::china, 8300, "train.jpg", "中国铁路 / China Railway", "",
            "High-speed rail links cities and lives", {"High-speed rail", "Cities", "Transport"});
    }

    void articlesAsListed()
    {
        QFETCH(int, position);
        QFETCH(QString, id);
        QFETCH(int, category);
        QFETCH(int, views);
        QFETCH(QString, cover);
        QFETCH(QString, source);
        QFETCH(QString, flags);
        QFETCH(QString, englishTitle);
        QFETCH(QStringList, englishTags);

        const QList<NewsArticle> articles = buildDemoArticles(kNow);
        // Guards the at() call below: QCOMPARE leaves the function on a mismatch, so a shorter
        // list fails here instead of being indexed past its end.
        QCOMPARE(articles.size(), 16);
        const NewsArticle &article = articles.at(position);
        QCOMPARE(article.id(), id);
        // Relies on index() giving the same number as the NewsCategory::Value enumerator that the
        // row converted to int.
        QCOMPARE(article.category().index(), category);
        QCOMPARE(article.views(), views);
        QCOMPARE(article.coverAsset(), cover);
        QCOMPARE(article.source(), source);
        QCOMPARE(article.featured(), flags.contains('f'));
        QCOMPARE(article.breaking(), flags.contains('b'));
        QCOMPARE(article.audioAvailable(), flags.contains('a'));
        QCOMPARE(article.textFor(QStringLiteral("en")).title, englishTitle);
        QCOMPARE(article.textFor(QStringLiteral("en")).tags, englishTags);

        // Optional fields that every demo article leaves empty. The picture comes from
        // coverAsset() alone, not from imageUrl() or images().
        QVERIFY(article.subcategory().isEmpty());
        QVERIFY(article.subcategoryName().isEmpty());
        QVERIFY(article.imageUrl().isEmpty());
        QVERIFY(article.slug().isEmpty());
        QVERIFY(article.videoUrl().isEmpty());
        QVERIFY(article.images().isEmpty());
        QVERIFY(article.sourceUrl().startsWith(QLatin1String("https://")));

        // Texts: every one filled, none with a subtitle, lengths as the language calls for.
        const bool manyLanguages = position < 6;
        // Positions 0 to 5 need all ten languages, positions 6 to 15 just Chinese and English, in
        // that order.
        QCOMPARE(codesOf(article), manyLanguages ? kAllCodes : kChineseEnglish);
        for (const auto &[code, text] : article.texts()) {
            const bool main = code == QLatin1String("zh-CN") || code == QLatin1String("en");
            // Chinese and English need three paragraphs everywhere; other languages need three at
            // positions 2 to 5 and two at positions 0 and 1. So the French text of article 0 has
            // two and that of article 2 has three. The tag count depends on the language alone.
            const int paragraphs = (main || (position >= 2 && position < 6)) ? 3 : 2;
            QVERIFY2(!text.title.isEmpty() && !text.summary.isEmpty(), qPrintable(code));
            QVERIFY2(!text.subtitle.has_value(), qPrintable(code));
            QCOMPARE(text.paragraphs.size(), paragraphs);
            QCOMPARE(text.tags.size(), main ? 3 : 2);
            // Trimmed first, so a paragraph made up only of spaces or line breaks fails too.
            for (const QString &paragraph : text.paragraphs)
                QVERIFY2(!paragraph.trimmed().isEmpty(), qPrintable(code));
        }
    }

    void firstArticleTexts()
    {
        // Held by value, because the texts referred to below must not depend on the lifetime of
        // the list the call returns.
        const NewsArticle first = buildDemoArticles(kNow).first();
        const ArticleText &en = first.textFor(QStringLiteral("en"));
        QCOMPARE(en.summary, QStringLiteral("From climate finance to digital rules, multilateral cooperation is back "
                                            "at the top of the world's agenda."));
        const ArticleText &zh = first.textFor(QStringLiteral("zh-CN"));
        QCOMPARE(zh.title, QStringLiteral("全球治理新动向：合作共赢成为共识"));
        QCOMPARE(zh.summary, QStringLiteral("从气候资金到数字规则，多边合作正在回到国际议程的中心。"));
        QCOMPARE(zh.tags, (QStringList{"全球治理", "国际合作", "多边主义"}));
        // Each language has its own wording, not a copy of another's.
        QSet<QString> titles;
        // Equal titles collapse in the set. If one language repeated another's title, it would
        // hold nine entries instead of ten and the size check would fail.
        for (const auto &entry : first.texts())
            titles.insert(entry.second.title);
        QCOMPARE(titles.size(), kAllCodes.size());
    }

    void agesFromNow()
    {
        const QList<NewsArticle> articles = buildDemoArticles(kNow);
        // Seconds before kNow, by position: 2100 is 35 minutes, 7200 two hours, 28800 eight hours.
        // A positive secsTo() also means that the article lies in the past.
        const QList<qint64> firstSix{2100, 7200, 12000, 15000, 21600, 28800};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(articles.at(i).publishedAt().secsTo(kNow), firstSix.at(i));
        QList<qint64> rest;
        for (int i = 6; i < 16; ++i)
            rest.append(articles.at(i).publishedAt().secsTo(kNow));
        // Sorting checks the ten remaining ages as a collection without tying each to an article.
        // The list as a whole isn't in age order: 13200 here is younger than the 15000 at position
        // 3.
        std::sort(rest.begin(), rest.end());
        QCOMPARE(rest, (QList<qint64>{13200, 19200, 25200, 32400, 36000, 43200, 93600, 104400, 115200, 172800}));
    }

    void sourceAddressesGroupedByOutlet()
    {
        const QList<NewsArticle> articles = buildDemoArticles(kNow);
        // Numbers in the groups count from one, hence the minus one. Group {3, 8, 11} therefore
        // means positions 2, 7 and 10: ai-future, ocean-protection and space-mission.
        const auto url = [&](int number) { return articles.at(number - 1).sourceUrl(); };
        const QList<QList<int>> groups{{1}, {2}, {3, 8, 11}, {4, 15}, {5, 6, 7, 9, 10, 12, 13, 14, 16}};
        QSet<QString> distinct;
        for (const QList<int> &group : groups) {
            for (int number : group)
                QCOMPARE(url(number), url(group.first()));
            distinct.insert(url(group.first()));
        }
        // The loop only proves that addresses agree within a group. Five distinct values prove
        // that no two groups share one.
        QCOMPARE(distinct.size(), 5);
    }

    void builtOnceAndShared()
    {
        // Taken by reference so that the next line can compare addresses: a second call must
        // return the very same list, not an equal one.
        const QList<NewsArticle> &first = demoArticles();
        QCOMPARE(&demoArticles(), &first);
        const ContentRepository a;
        // Passes contents without any articles. It must end up with the same demo articles as the
        // default-constructed repository.
        const ContentRepository b(ContentRepository::Contents{});
        QCOMPARE(a.articles().size(), 16);
        for (int i = 0; i < 16; ++i) {
            // Equal values wouldn't be enough here: both repositories have to hold the shared
            // objects themselves.
            QVERIFY(a.articles().at(i).isSameObject(first.at(i)));
            QVERIFY(b.articles().at(i).isSameObject(first.at(i)));
            QCOMPARE(b.articles().at(i).publishedAt(), a.articles().at(i).publishedAt());
        }
        // "Now" was taken when the list was first built: the newest article is 35 minutes old at most by then.
        const qint64 age = first.first().publishedAt().secsTo(QDateTime::currentDateTime());
        // The first article was dated 2100 seconds before the list was built, so its age starts
        // there and grows with the clock. The further 600 seconds allow ten minutes between that
        // first build and this check; a longer pause in a debugger makes it fail.
        QVERIFY(age >= 2100 && age < 2100 + 600);
    }

    void demoFeedOrders()
    {
        const ContentRepository repository({.articles = buildDemoArticles(kNow)});
        const QList<NewsArticle> english = repository.forLanguage(AppLanguage::english);
        QCOMPARE(english.size(), 16);
        // Newest first: the ages 2100, 7200 and 12000 are the three smallest, the next being
        // 13200. The last entry is the oldest, at two days.
        QCOMPARE(ids(english.mid(0, 3)), (QStringList{"global-governance", "climate-summit", "ai-future"}));
        QCOMPARE(english.last().publishedAt().secsTo(kNow), 172800);
        // These have the three highest view counts in the table, 15400, 12800 and 11200, so the
        // expected order differs from the newest-first one.
        QCOMPARE(ids(repository.trending(AppLanguage::english).mid(0, 3)),
                 (QStringList{"ai-future", "global-governance", "city-renewal"}));
        QCOMPARE(repository.forLanguage(AppLanguage::chinese).size(), 16);
    }

    void otherLanguagesSeeTheFirstSix_data()
    {
        QTest::addColumn<int>("language");
        // Rows come from values(), so a language added there is tested without a change here. The
        // index is turned back into a language with values().at(), which needs index() to equal
        // the position in that list.
        for (AppLanguage language : AppLanguage::values()) {
            if (language != AppLanguage::chinese && language != AppLanguage::english)
                QTest::newRow(qPrintable(language.code())) << language.index();
        }
    }

    void otherLanguagesSeeTheFirstSix()
    {
        QFETCH(int, language);
        const AppLanguage lang = AppLanguage::values().at(language);
        const ContentRepository repository({.articles = buildDemoArticles(kNow)});
        // Both sides are sorted because this test is about which articles appear; demoFeedOrders()
        // covers their order.
        QStringList shown = ids(repository.forLanguage(lang));
        std::sort(shown.begin(), shown.end());
        QStringList expected{"global-governance", "climate-summit", "ai-future", "economy-outlook",
                             "culture-heritage", "sports-unity"};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
        // The reader sees the language's own words, not an English fallback.
        const NewsArticle first = repository.byId(QStringLiteral("global-governance")).value();
        QVERIFY(first.textFor(lang).title != first.textFor(AppLanguage::english).title);
    }

    void flagSets()
    {
        QStringList breaking, featured, audio, shortened;
        for (const NewsArticle &article : buildDemoArticles(kNow)) {
            if (article.breaking())
                breaking.append(article.id());
            if (article.featured())
                featured.append(article.id());
            if (article.audioAvailable())
                audio.append(article.id());
            // The suffix 万 stands for ten thousand and marks a shortened count. 11200 views get
            // it, while guilin with 9900 stays just below.
            if (article.formattedViews(AppLanguage::chinese).endsWith(QStringLiteral("万")))
                shortened.append(article.id());
        }
        QCOMPARE(breaking, (QStringList{"global-governance", "ai-future"}));
        QCOMPARE(featured, (QStringList{"global-governance", "climate-summit", "ai-future"}));
        // Ids are appended in list order, so six entries ending with sports-unity at position 5
        // can only be the first six articles.
        QCOMPARE(audio.size(), 6);
        QCOMPARE(audio.last(), QStringLiteral("sports-unity"));
        QCOMPARE(shortened, (QStringList{"global-governance", "ai-future", "city-renewal"}));
    }
};

// Runs the tests without a GUI. The .moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(DemoContentTest)
#include "tst_demo_content.moc"
