/*
 * Checks how offline articles are encoded, decoded, merged and kept in a preferences file. The
 * tests climb from a single article's JSON, through OfflineStore's operations on whole lists, to
 * OfflineCache, which applies them to the list stored for the current language. Articles come from
 * one helper that places their times relative to a fixed instant, so expected orders follow from
 * small hour and minute offsets. Tests that touch the disk each take a new file in a shared
 * temporary directory, so they do not see one another's data.
 */
#include "core/data/local_store.h"
#include "core/services/offline_store.h"
#include "core/models/article_limits.h"
#include "core/models/translation_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {

const QDateTime kBase = QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC);

// Larger publishedHoursAgo means older, while larger savedMinutes means saved later; both may be
// negative. For example, article("mid", 10, 5) is published at 23:30 UTC on 3 March and saved at
// 09:35 UTC on 4 March.
OfflineArticle article(const QString &id, int publishedHoursAgo = 0, int savedMinutes = 0,
                       const QString &language = QStringLiteral("en"))
{
    OfflineArticle a;
    a.id = id;
    a.language = language;
    a.title = QStringLiteral("Title of ") + id;
    a.summary = QStringLiteral("Summary of ") + id;
    // Quotes, a semicolon, an equals sign and non-ASCII text all need escaping or encoding
    // somewhere in JSON or an INI file, so every round trip below also tests that.
    a.paragraphs = {QStringLiteral("First, with \"quotes\"; and = signs."), QStringLiteral("第二段。")};
    a.image = QStringLiteral("assets/images/city.jpg");
    a.publishedAt = kBase.addSecs(-3600 * publishedHoursAgo);
    a.savedAt = kBase.addSecs(60 * savedMinutes);
    return a;
}

// Keeps order and duplicates but drops the language, so tests that mix languages check that
// separately.
QStringList ids(const QList<OfflineArticle> &articles)
{
    QStringList result;
    for (const OfflineArticle &a : articles)
        result.append(a.id);
    return result;
}

// QJsonObject sorts its keys, so "articles" comes before "version" here, the reverse of what
// OfflineStore::encode writes. Decoding this text therefore also shows that key order does not
// matter to the reader.
QString listText(const QJsonArray &articles, int version = 1)
{
    QJsonObject root;
    root.insert(QStringLiteral("version"), version);
    root.insert(QStringLiteral("articles"), articles);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace

class OfflineStoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Raised before each use, so the first file is prefs-1.ini and no name repeats within the
    // directory.
    int m_files = 0;

    QString freshPath() { return m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_files)); }

private slots:
    // A stored copy (or a translation) of an article larger than the reader accepts from the feed is read
    // back within the same bounds, so an old or tampered preferences file cannot freeze the article screen.
    void oversizedCopiesAreBoundedWhenRead()
    {
        using namespace articlelimits;
        // Breaks both bounds at once: 100 paragraphs too many, and a first paragraph twice the
        // allowed length. The first paragraph survives the cut in count, so its own shortening can
        // be checked.
        QJsonArray paragraphs;
        for (int i = 0; i < kMaxParagraphs + 100; ++i)
            paragraphs.append(i == 0 ? QString(kMaxTextLength * 2, QLatin1Char('p')) : QStringLiteral("p%1").arg(i));
        // One character over the limit, to catch an off-by-one in the cut.
        const QString title(kMaxTextLength + 1, QLatin1Char('t'));

        const std::optional<OfflineArticle> copy = OfflineArticle::fromJson(
            QJsonObject{{"id", "a1"}, {"language", "en"}, {"title", title}, {"paragraphs", paragraphs}});
        QVERIFY(copy);
        QCOMPARE(copy->paragraphs.size(), kMaxParagraphs);
        QCOMPARE(copy->paragraphs.first().size(), kMaxTextLength);
        QCOMPARE(copy->title.size(), kMaxTextLength);

        // Translations are parsed by a separate type, so the same input has to be checked against
        // the same bounds again.
        const ArticleTranslation translation =
            ArticleTranslation::fromJson(QJsonObject{{"title", title}, {"paragraphs", paragraphs}});
        QCOMPARE(translation.paragraphs.size(), kMaxParagraphs);
        QCOMPARE(translation.paragraphs.first().size(), kMaxTextLength);
        QCOMPARE(translation.title.size(), kMaxTextLength);
    }

    void storedFormKeepsKeyOrderAndUtcTimes()
    {
        OfflineArticle a = article(QStringLiteral("a1"));
        // 23:30:00.250 at +08:00 is 15:30:00.250 UTC on the same day, the text expected below.
        a.publishedAt = QDateTime(QDate(2026, 1, 2), QTime(23, 30, 0, 250), QTimeZone(8 * 3600));
        const QString text = OfflineStore::encode({a});

        QVERIFY2(text.startsWith(QLatin1String(R"({"version":1,"articles":[{"id":"a1","language":"en","title":)")),
                 qPrintable(text));
        const QStringList keys = {"id", "language", "title", "summary", "paragraphs", "image", "publishedAt",
                                  "savedAt"};
        // indexOf gives -1 for a missing key, and -1 is not greater than this start value, so the
        // loop catches an absent key as well as one out of order. Quotes inside article text are
        // escaped in the JSON, so the quoted key with its colon does not match there.
        qsizetype last = -1;
        for (const QString &key : keys) {
            const qsizetype at = text.indexOf(QLatin1Char('"') + key + QLatin1String("\":"));
            QVERIFY2(at > last, qPrintable(key));
            last = at;
        }
        // An offset time is stored as the same instant in UTC; milliseconds are always written.
        QVERIFY(text.contains(QLatin1String(R"("publishedAt":"2026-01-02T15:30:00.250Z")")));
        // kBase has no milliseconds, yet .000 is written out.
        QVERIFY(text.contains(QLatin1String(R"("savedAt":"2026-03-04T09:30:00.000Z")")));

        const QList<OfflineArticle> back = OfflineStore::decode(text);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first(), a);
        // QDateTime equality compares instants, so the comparison above would also hold for a time
        // with an offset; the UTC form needs its own check.
        QCOMPARE(back.first().publishedAt.timeSpec(), Qt::UTC);
        QCOMPARE(OfflineArticle::fromJson(a.toJson()), std::optional<OfflineArticle>(a));
    }

    void readingOneArticle_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QDateTime>("publishedAt");
        // The publication time expected when none is given or the text cannot be read. Such an
        // article is still accepted.
        const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        QTest::newRow("complete") << R"({"id":"x","language":"en","title":"T","paragraphs":["p"],)"
                                     R"("publishedAt":"2026-03-04T09:30:00.000Z"})"
                                  << true << QStringList{"p"} << kBase;
        // 400 microseconds are less than the millisecond QDateTime can hold, so the result equals
        // kBase.
        QTest::newRow("microseconds") << R"({"id":"x","language":"en","title":"T",)"
                                         R"("publishedAt":"2026-03-04T09:30:00.000400Z"})"
                                      << true << QStringList{} << kBase;
        // 17:30 at +08:00 is 09:30 UTC, which is kBase.
        QTest::newRow("offset converted") << R"({"id":"x","language":"en","title":"T",)"
                                             R"("publishedAt":"2026-03-04T17:30:00+08:00"})"
                                          << true << QStringList{} << kBase;
        QTest::newRow("no times") << R"({"id":"x","language":"en","title":"T"})" << true << QStringList{} << epoch;
        QTest::newRow("unreadable time") << R"({"id":"x","language":"en","title":"T","publishedAt":"soon"})"
                                         << true << QStringList{} << epoch;
        // Numbers and booleans become their text form here instead of being dropped or making the
        // article unreadable.
        QTest::newRow("non-text paragraphs") << R"({"id":"x","language":"en","title":"T","paragraphs":[1,2.5,true]})"
                                             << true << QStringList{"1", "2.5", "true"} << epoch;
        QTest::newRow("numeric id") << R"({"id":42,"language":"en","title":"T"})" << true << QStringList{} << epoch;
        // An article needs a title, a non-empty id and a language. In these refused rows the last
        // two columns are only placeholders, because the test returns before comparing them.
        QTest::newRow("no title") << R"({"id":"x","language":"en"})" << false << QStringList{} << epoch;
        QTest::newRow("empty id") << R"({"id":"","language":"en","title":"T"})" << false << QStringList{} << epoch;
        QTest::newRow("no language") << R"({"id":"x","title":"T"})" << false << QStringList{} << epoch;
    }

    void readingOneArticle()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QFETCH(QStringList, paragraphs);
        QFETCH(QDateTime, publishedAt);
        const std::optional<OfflineArticle> a =
            OfflineArticle::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(a.has_value(), readable);
        if (!a)
            return;
        QCOMPARE(a->paragraphs, paragraphs);
        QCOMPARE(a->publishedAt, publishedAt);
        QCOMPARE(a->publishedAt.timeSpec(), Qt::UTC);
        // No row supplies savedAt, so this covers the fallback value too: it must be in UTC like a
        // parsed time.
        QCOMPARE(a->savedAt.timeSpec(), Qt::UTC);
    }

    void decodingStoredText_data()
    {
        // Optional, so that a key that was never stored can be told from one holding empty text.
        // Both must decode to an empty list.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QStringList>("expected");
        const QJsonObject good1 = article(QStringLiteral("a1")).toJson();
        // Published five hours before a1 and in another language, so a sort or a language filter
        // in decode would move or drop it in the mixed row.
        const QJsonObject good2 = article(QStringLiteral("a2"), 5, 0, QStringLiteral("ja")).toJson();
        QJsonObject noTitle = good1;
        noTitle.remove(QStringLiteral("title"));
        // Given its own id so that, if the entry without a title were wrongly kept, it would show
        // up in the compared ids.
        noTitle.insert(QStringLiteral("id"), QStringLiteral("untitled"));
        QTest::newRow("absent") << std::optional<QString>() << QStringList{};
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList{};
        QTest::newRow("blank") << std::optional<QString>(" \n\t ") << QStringList{};
        QTest::newRow("empty object") << std::optional<QString>("{}") << QStringList{};
        QTest::newRow("not json") << std::optional<QString>("offline!") << QStringList{};
        QTest::newRow("array at top") << std::optional<QString>("[]") << QStringList{};
        QTest::newRow("articles not an array") << std::optional<QString>(R"({"version":1,"articles":{}})")
                                               << QStringList{};
        // The three characters cut are the end of the version field, ":1}". The article before
        // them is complete, but the text is no longer valid JSON, so nothing is recovered from it.
        QTest::newRow("truncated") << std::optional<QString>(listText({good1}).chopped(3)) << QStringList{};
        // Stored order, no language filter, no limit; unreadable entries are skipped, the others stay.
        QTest::newRow("mixed entries")
            << std::optional<QString>(listText({good2, 7, noTitle, "text", good1})) << QStringList{"a2", "a1"};
        // The version number does not stop the entries from being read.
        QTest::newRow("other version") << std::optional<QString>(listText({good1}, 7)) << QStringList{"a1"};
    }

    void decodingStoredText()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(OfflineStore::decode(text)), expected);
    }

    void mergeKeepsOnePerIdNewestPublicationFirst()
    {
        const OfflineStore store;
        // Listed oldest first and all saved at the same moment, so neither input order nor save
        // time can produce the expected result by chance.
        const QList<OfflineArticle> existing = {article("old", 30, 0), article("mid", 10, 0), article("new", 1, 0)};

        // Published newest first, whatever the save or input order.
        QCOMPARE(ids(store.merge({}, existing, "en")), (QStringList{"new", "mid", "old"}));

        // A later save replaces the kept entry; an equal or earlier one does not.
        OfflineArticle resaved = article("mid", 10, 5);
        resaved.title = QStringLiteral("revised");
        // merge returns a new list and leaves its inputs alone, so existing serves every case
        // below. In the result, index 1 is "mid": 10 hours old, between 1 and 30.
        QList<OfflineArticle> merged = store.merge(existing, {resaved}, "en");
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[1].title, QStringLiteral("revised"));
        OfflineArticle sameTime = article("mid", 10, 0);
        sameTime.title = QStringLiteral("same time");
        QCOMPARE(store.merge(existing, {sameTime}, "en")[1].title, QStringLiteral("Title of mid"));
        OfflineArticle earlier = article("mid", 10, -5);
        earlier.title = QStringLiteral("earlier");
        QCOMPARE(store.merge(existing, {earlier}, "en")[1].title, QStringLiteral("Title of mid"));

        // Other languages are dropped, and the same id in another language is another entry.
        merged = store.merge(existing, {article("new", 1, 9, "ja"), article("ja-only", 0, 0, "ja")}, "en");
        // The Japanese "new" was saved nine minutes later and would replace the English one if
        // entries were matched by id alone.
        QCOMPARE(ids(merged), (QStringList{"new", "mid", "old"}));
        // Asked for Japanese, the same inputs lose all three English entries, so the language
        // argument filters the existing list as well as the added one.
        merged = store.merge(existing, {article("new", 1, 9, "ja")}, "ja");
        QCOMPARE(ids(merged), QStringList{"new"});
        QCOMPARE(merged.first().language, QStringLiteral("ja"));

        // Equal publication times keep the first-seen order, and a replacement keeps its place.
        const QList<OfflineArticle> ties = {article("t1", 2, 0), article("t2", 2, 0), article("t3", 2, 0)};
        // The later save replaces t1's content in its old position; removing it and appending the
        // new copy would give t2, t3, t1.
        QCOMPARE(ids(store.merge(ties, {article("t1", 2, 1)}, "en")), (QStringList{"t1", "t2", "t3"}));
    }

    void mergeLimit()
    {
        const OfflineStore store;
        QCOMPARE(store.limit(), 20);
        QList<OfflineArticle> full;
        // s0 is the newest and s19 is 19 hours older, so the list is already in merged order and
        // at the limit.
        for (int i = 0; i < 20; ++i)
            full.append(article(QStringLiteral("s%1").arg(i), i));

        // A 21st story older than all kept ones is the one dropped.
        QCOMPARE(ids(store.merge(full, {article("oldest", 100)}, "en")), ids(full));
        // A newer one pushes out the oldest kept story.
        const QList<OfflineArticle> merged = store.merge(full, {article("newest", -1)}, "en");
        // "newest" is published an hour after kBase and goes in front of s0. That makes 21
        // stories, so s19 falls off the end.
        QCOMPARE(merged.size(), 20);
        QCOMPARE(merged.first().id, QStringLiteral("newest"));
        QVERIFY(!OfflineStore::contains(merged, "s19", "en"));

        // The limit also applies when nothing is added: an existing list that is too long is cut.
        QCOMPARE(OfflineStore(2).merge(full, {}, "en").size(), 2);
    }

    void removeAndContains()
    {
        // Holds "a" in two languages, since an entry is identified by id and language together.
        // Removing the English one must leave the Japanese one, with the remaining order
        // unchanged.
        const QList<OfflineArticle> list = {article("a", 1), article("b", 2), article("a", 3, 0, "ja"),
                                            article("c", 4)};
        const QList<OfflineArticle> left = OfflineStore::remove(list, "a", "en");
        QCOMPARE(ids(left), (QStringList{"b", "a", "c"}));
        QCOMPARE(left[1].language, QStringLiteral("ja"));
        QVERIFY(!OfflineStore::contains(left, "a", "en"));
        QVERIFY(OfflineStore::contains(left, "a", "ja"));
        QVERIFY(!OfflineStore::contains(left, "b", "ja"));
        QCOMPARE(OfflineStore::remove(list, "missing", "en"), list);
    }

    // One list per interface language, each under its own key, surviving a restart.
    void cachePerLanguageAcrossRuns()
    {
        const QString path = freshPath();
        // The caches below capture this by reference and ask for it on each use, so assigning to
        // it switches an existing cache to another list.
        AppLanguage current = AppLanguage::chinese;
        {
            // The enclosing block destroys this cache before the file is opened again, which
            // stands in for the end of a run.
            OfflineCache cache(LocalStore::openFile(path), [&] { return current; });
            QCOMPARE(cache.key(), QStringLiteral("offline.articles.zh-CN"));
            QVERIFY(cache.load().isEmpty());
            cache.put(article("z1", 3, 0, "zh-CN"));
            // put returns the list as it now stands, newest publication first: z2 at 1 hour comes
            // before z1 at 3.
            const QList<OfflineArticle> zh = cache.put(article("z2", 1, 0, "zh-CN"));
            QCOMPARE(ids(zh), (QStringList{"z2", "z1"}));

            current = AppLanguage::english;
            QCOMPARE(cache.key(), QStringLiteral("offline.articles.en"));
            QVERIFY(cache.load().isEmpty());
            QCOMPARE(ids(cache.put(article("e1", 2))), QStringList{"e1"});
            QCOMPARE(cache.store().limit(), 20);
        }
        {
            // A new run reads the untyped INI file back.
            QSettings settings(path, QSettings::IniFormat);
            // Read through plain QSettings to show that the JSON, with its commas and quotes,
            // comes back from the INI file as one string.
            const QString stored = settings.value(QStringLiteral("offline.articles.zh-CN")).toString();
            QVERIFY2(stored.startsWith(QLatin1String(R"({"version":1,"articles":[)")), qPrintable(stored));
        }
        OfflineCache cache(LocalStore::openFile(path), [&] { return current; });
        QCOMPARE(ids(cache.load()), QStringList{"e1"});
        // Compares the whole article, so the special characters in its paragraphs must survive the
        // file too.
        QCOMPARE(cache.load().first(), article("e1", 2));
        current = AppLanguage::chinese;
        QCOMPARE(ids(cache.load()), (QStringList{"z2", "z1"}));

        // Removing one keeps the rest of that language; clearing leaves the other language's list.
        QCOMPARE(ids(cache.save(OfflineStore::remove(cache.load(), "z2", "zh-CN"))), QStringList{"z1"});
        QCOMPARE(ids(cache.load()), QStringList{"z1"});
        cache.clear();
        QVERIFY(cache.load().isEmpty());
        // Clearing removes the key itself and does not leave an empty list behind.
        QVERIFY(!LocalStore::openFile(path).prefs().contains(QStringLiteral("offline.articles.zh-CN")));
        current = AppLanguage::english;
        QCOMPARE(ids(cache.load()), QStringList{"e1"});
    }

    void cacheSaveKeepsTheInvariants()
    {
        OfflineCache cache(LocalStore::openFile(freshPath()), [] { return AppLanguage(AppLanguage::english); });
        QList<OfflineArticle> given;
        // s0 is 25 hours old and s24 one hour, so the input runs oldest first and save has to
        // reorder it.
        for (int i = 0; i < 25; ++i)
            given.append(article(QStringLiteral("s%1").arg(i), 25 - i));
        given.append(article("s3", 22, 10));          // the same story saved again later
        given.append(article("foreign", 0, 0, "fr")); // not of this list's language
        const QList<OfflineArticle> stored = cache.save(given);
        // The repeated s3 counts once and the foreign story not at all, which leaves 25 stories.
        // The newest 20 run from s24 down to s5.
        QCOMPARE(stored.size(), 20);
        QCOMPARE(stored.first().id, QStringLiteral("s24"));
        QCOMPARE(stored.last().id, QStringLiteral("s5"));
        // With zero hours of age it would otherwise head the list.
        QVERIFY(!OfflineStore::contains(stored, "foreign", "fr"));
        // What save returns must be the list actually stored, not the one it was given.
        QCOMPARE(cache.load(), stored);
    }

    void damagedStoredTextIsReplacedByTheNextPut()
    {
        const QString path = freshPath();
        LocalStore prefs = LocalStore::openFile(path);
        // Must be the key the cache uses for English; otherwise load would find nothing and the
        // damaged text would go untested.
        prefs.prefs().setValue(QStringLiteral("offline.articles.en"), QStringLiteral("{not json"));
        OfflineCache cache(prefs, [] { return AppLanguage(AppLanguage::english); });
        // Unreadable text counts as an empty list, so the next put starts from nothing and
        // overwrites it.
        QVERIFY(cache.load().isEmpty());
        QCOMPARE(ids(cache.put(article("a1"))), QStringList{"a1"});
        QCOMPARE(ids(cache.load()), QStringList{"a1"});
    }

    // Putting an article of another language than the list's must not replace that list.
    void putOfAnotherLanguageLeavesTheListAlone()
    {
        OfflineCache cache(LocalStore::openFile(freshPath()), [] { return AppLanguage(AppLanguage::english); });
        cache.put(article("e1"));
        cache.put(article("e2", 1));
        // put has to merge for the list's language, not the article's. Merging for "ja" would
        // filter out e1 and e2 and store j1 alone under the English key.
        QCOMPARE(ids(cache.put(article("j1", 0, 0, "ja"))), (QStringList{"e1", "e2"}));
        QCOMPARE(ids(cache.load()), (QStringList{"e1", "e2"}));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(OfflineStoreTest)
#include "tst_offline_store.moc"
