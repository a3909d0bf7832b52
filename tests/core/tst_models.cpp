/*
 * Builds small articles in memory and checks what the model types derive from them: the text
 * chosen for a language, the view count, the reading time, the link and the cover path. Categories
 * and languages are checked for how they read stored names, including absent and unknown ones. The
 * helpers fill in the fields a test doesn't care about, and most tests take their cases from a
 * _data slot with one row per rule.
 */
#include "models/app_language.h"
#include "models/news_article.h"
#include "models/news_category.h"

#include <QTest>

namespace {

ArticleText text(const QString &title, const QStringList &paragraphs = {})
{
    // Filled by position, so a change in the order of ArticleText's members has to be followed
    // here.
    return ArticleText{title, std::nullopt, QString(), paragraphs, {}};
}

// The id is always "story-1", which shareUrl expects in the link when no slug is given. Fields
// left at their defaults are zero or empty.
NewsArticle article(ArticleTexts texts, int views = 0, const QString &slug = QString(),
                    const QString &cover = QString())
{
    NewsArticle::Fields fields;
    fields.id = QStringLiteral("story-1");
    fields.texts = std::move(texts);
    fields.views = views;
    fields.slug = slug;
    fields.coverAsset = cover;
    return NewsArticle(std::move(fields));
}

} // namespace

class ModelsTest : public QObject {
    Q_OBJECT

private slots:
    void textForFallsBackInOrder_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<bool>("available");
        // The order of choice is the asked language, English, Chinese, then whichever text was
        // added first. "available" is true only when the asked language itself is there, not when
        // a fallback is found.
        QTest::newRow("own language") << QStringList{"zh-CN", "en", "ja"} << "ja" << "ja" << true;
        QTest::newRow("english before chinese") << QStringList{"zh-CN", "en"} << "ko" << "en" << false;
        // French was added first, yet Chinese wins: insertion order counts only when neither
        // English nor Chinese exists.
        QTest::newRow("chinese when no english") << QStringList{"fr", "zh-CN"} << "ko" << "zh-CN" << false;
        QTest::newRow("first inserted otherwise") << QStringList{"fr", "de"} << "ja" << "fr" << false;
        QTest::newRow("first inserted, other order") << QStringList{"de", "fr"} << "ja" << "de" << false;
    }

    void textForFallsBackInOrder()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, asked);
        QFETCH(QString, expectedTitle);
        QFETCH(bool, available);
        ArticleTexts texts;
        // Each text gets its own code as its title, so the title shows which one was picked.
        for (const QString &code : codes)
            texts.append({code, text(code)});
        const NewsArticle a = article(texts);
        const AppLanguage language = AppLanguage::fromCode(asked);
        QCOMPARE(a.textFor(language).title, expectedTitle);
        QCOMPARE(a.availableIn(language), available);
    }

    void formattedViews_data()
    {
        QTest::addColumn<int>("views");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zh below threshold") << 9999 << "zh-CN" << "9999";
        // From 10000 on, Chinese counts in units of 10000 and the others in thousands, always with
        // one decimal: 12850 / 10000 = 1.285 gives 1.3万, and 12800 / 1000 gives 12.8k. Smaller
        // numbers are printed as they are.
        QTest::newRow("zh threshold") << 10000 << "zh-CN" << "1.0万";
        QTest::newRow("zh rounds up") << 12850 << "zh-CN" << "1.3万";
        QTest::newRow("zh 12800") << 12800 << "zh-CN" << "1.3万";
        QTest::newRow("zh rounds down") << 12449 << "zh-CN" << "1.2万";
        QTest::newRow("zh large") << 1234567 << "zh-CN" << "123.5万";
        QTest::newRow("en below threshold") << 9999 << "en" << "9999";
        QTest::newRow("en thousands") << 12800 << "en" << "12.8k";
        QTest::newRow("en threshold") << 10000 << "en" << "10.0k";
        // 15450 / 1000 = 15.45 lies halfway between two results, and the upper one is expected.
        QTest::newRow("en rounds") << 15450 << "en" << "15.5k";
        QTest::newRow("ja") << 15400 << "ja" << "15.4k";
        QTest::newRow("zero") << 0 << "en" << "0";
    }

    void formattedViews()
    {
        QFETCH(int, views);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The article has English text only; the format follows the language asked for, not the
        // texts present.
        QCOMPARE(article({{"en", text("t")}}, views).formattedViews(AppLanguage::fromCode(code)), expected);
    }

    void readMinutes_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("minutes");
        // All rows fit 420 characters a minute, rounded up and held between 2 and 45: 4201 / 420
        // is just over 10 and gives 11, while 50000 would give 120 and is capped.
        QTest::newRow("short is at least 2") << 100 << 2;
        QTest::newRow("exactly 2 pages") << 840 << 2;
        QTest::newRow("rounded up") << 4201 << 11;
        QTest::newRow("capped") << 50000 << 45;
        QTest::newRow("empty") << 0 << 2;
    }

    void readMinutes()
    {
        QFETCH(int, characters);
        QFETCH(int, minutes);
        // Split across paragraphs: the count is over all of them, title excluded.
        const QString half(characters / 2, QLatin1Char('x'));
        // Takes the remainder, so an odd count loses nothing: 4201 splits into 2100 and 2101.
        const QString rest(characters - characters / 2, QLatin1Char('y'));
        ArticleText t = text(QString(5000, QLatin1Char('T')), {half, rest});
        // The summary must not count either. If it did, the row with 0 characters would come out
        // at 12 minutes instead of 2.
        t.summary = QString(5000, QLatin1Char('S'));
        // wordCount() counts characters, not words.
        QCOMPARE(t.wordCount(), characters);
        QCOMPARE(article({{"en", t}}).readMinutes(AppLanguage::english), minutes);
    }

    void shareUrl()
    {
        const NewsArticle withSlug = article({{"en", text("t")}}, 0, QStringLiteral("a new direction"));
        const QString link = withSlug.shareUrl(AppLanguage::chinese);
        QVERIFY2(link.startsWith(QStringLiteral("https://")), qPrintable(link));
        // The path uses the language asked for, even though this article has only English text,
        // and spaces in the slug are percent-encoded.
        QVERIFY2(link.endsWith(QStringLiteral("/zh-CN/news/a%20new%20direction/")), qPrintable(link));

        const NewsArticle noSlug = article({{"en", text("t")}});
        // Without a slug the article's id takes its place.
        QVERIFY(noSlug.shareUrl(AppLanguage::english).endsWith(QStringLiteral("/en/news/story-1/")));
    }

    void coverAssetNeverLeavesPackagedImages_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::newRow("parent path") << "../../etc/passwd";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("backslash") << "..\\secret.jpg";
        QTest::newRow("dot dot") << "..";
        // This name has no path parts at all, so filtering out slashes and dots would not pass;
        // the name has to be a known cover.
        QTest::newRow("unknown name") << "not-a-packaged-cover.jpg";
        QTest::newRow("empty") << "";
    }

    void coverAssetNeverLeavesPackagedImages()
    {
        QFETCH(QString, cover);
        QCOMPARE(article({{"en", text("t")}}, 0, QString(), cover).imagePath(),
                 QStringLiteral("assets/images/default-cover.png"));
    }

    void packagedCoverIsKept()
    {
        // imagePath() puts the folder in front, while packagedCoverAsset() below returns the bare
        // file name.
        QCOMPARE(article({{"en", text("t")}}, 0, QString(), QStringLiteral("city.jpg")).imagePath(),
                 QStringLiteral("assets/images/city.jpg"));
        QCOMPARE(packagedCoverAsset(QStringLiteral("default-cover.png")), QStringLiteral("default-cover.png"));
    }

    void categoryFromName()
    {
        QCOMPARE(NewsCategory::fromName(QStringLiteral("breaking")), NewsCategory(NewsCategory::breaking));
        QCOMPARE(NewsCategory::fromName(QStringLiteral("tech")), NewsCategory(NewsCategory::tech));
        // Names match by exact case. Anything unknown, the empty name included, becomes top.
        QCOMPARE(NewsCategory::fromName(QStringLiteral("Tech")), NewsCategory(NewsCategory::top));
        QCOMPARE(NewsCategory::fromName(QStringLiteral("")), NewsCategory(NewsCategory::top));
        QCOMPARE(NewsCategory::values().size(), 17);
        // Every member's name is its wire name and reads back to itself.
        for (const NewsCategory category : NewsCategory::values())
            QCOMPARE(NewsCategory::fromName(category.name()), category);
        QCOMPARE(NewsCategory(NewsCategory::video).labelKey(), QStringLiteral("catVideo"));
    }

    void languageFromCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // No code at all gives Chinese, but a code that isn't recognised gives English. "zh"
        // without its region is in the second group.
        QTest::newRow("absent") << QString() << "zh-CN";
        QTest::newRow("chinese") << "zh-CN" << "zh-CN";
        QTest::newRow("region missing") << "zh" << "en";
        QTest::newRow("arabic has no interface") << "ar" << "en";
        QTest::newRow("case matters") << "EN" << "en";
        QTest::newRow("korean") << "ko" << "ko";
    }

    void languageFromCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(AppLanguage::fromCode(code).code(), expected);
    }

    void languageLocaleAndFlag()
    {
        const AppLanguage chinese(AppLanguage::chinese);
        QCOMPARE(chinese.localeLanguage(), QStringLiteral("zh"));
        QCOMPARE(chinese.localeCountry(), QStringLiteral("CN"));
        QCOMPARE(chinese.locale().language(), QLocale::Chinese);
        const AppLanguage hindi(AppLanguage::hindi);
        QCOMPARE(hindi.localeLanguage(), QStringLiteral("hi"));
        QVERIFY(hindi.localeCountry().isEmpty());
        // The flag file is not named after the language code: Hindi is "hi" but uses in.png.
        QCOMPARE(hindi.flagAsset(), QStringLiteral("assets/flags/in.png"));
        // Nine interface languages, without Arabic, whose code falls back to English in the rows
        // above.
        QCOMPARE(AppLanguage::values().size(), 9);
        for (const AppLanguage language : AppLanguage::values())
            QCOMPARE(AppLanguage::fromCode(language.code()), language);
    }
};

QTEST_GUILESS_MAIN(ModelsTest)
#include "tst_models.moc"
