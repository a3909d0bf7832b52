/*
 * Checks text lookup, placeholder filling, relative times, short dates and translation action
 * labels, mostly as tables of inputs and expected strings. The probe order is tested on small
 * tables written to a temporary directory and loaded once before the tests; the other tests go
 * through L10n objects and the texts those use by themselves. Slots ending in _data supply the
 * rows that the slot of the same name then fetches, one row per run. Times are built in fixed
 * zones and the clock is mostly injected, so expected ages and dates don't depend on the machine.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/l10n_tables.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Lets parameter lists travel through QVariant, which QTest::addColumn and QFETCH need for the
// params column. It has to stand at global scope, ahead of the first use of the type as test data.
Q_DECLARE_METATYPE(L10nParams)

namespace {

// Expected text for a key that Chinese and Hindi are shown to take from English, shared by the
// table rows and the AppLanguage test.
const QString kTagline = QStringLiteral("ONE NEWSROOM · TEN EDITIONS");

// Builds a UTC time, at noon unless told otherwise, so the expected texts hold whatever zone the
// test machine is set to.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls initTestCase before the
// others. A _data slot must keep the name of its test plus the suffix, or the test runs without
// its rows.
class TestL10n : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lookupOrder_data();
    void lookupOrder();
    void shippedTexts_data();
    void shippedTexts();
    void boundToAppLanguage();
    void placeholders_data();
    void placeholders();
    void timeAgo_data();
    void timeAgo();
    void timeAgoUsesInjectedClock();
    void shortDate_data();
    void shortDate();
    void translationActionLabel_data();
    void translationActionLabel();

private:
    // Holds the fixture files and deletes them when the test object is destroyed.
    QTemporaryDir m_fixtureDir;
    // Filled once by initTestCase and only read afterwards, by lookupOrder.
    L10nTables m_fixture;

    void writeFixture(const QString &name, const QJsonObject &object);
};

// Writes one language file into the fixture directory. A failed QVERIFY leaves just this helper,
// so the caller has to ask whether the test has failed. The file is closed and flushed when the
// QFile goes out of scope, before the tables are loaded.
void TestL10n::writeFixture(const QString &name, const QJsonObject &object) {
    QFile file(m_fixtureDir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
}

// Tables where each key sits in several steps of the lookup, every text naming the
// table and row it came from, so the order of the probes can be read off the answer.
void TestL10n::initTestCase() {
    QVERIFY(m_fixtureDir.isValid());
    // Turns a list of keys into a table whose texts name their source: row("main-en", {"k1"})
    // gives {"k1": "main-en:k1"}.
    const auto row = [](const QString &origin, const QStringList &keys) {
        QJsonObject object;
        for (const QString &key : keys)
            object.insert(key, origin + u':' + key);
        return object;
    };
    // k6 sits only in the English extra table and k7 only in the English screen table, so they
    // show which of the two serves other languages. k1 and k2 also sit in main, to show what
    // shadows it.
    writeFixture(QStringLiteral("en.json"), {{"main", row("main-en", {"k1", "k2", "k3", "k4", "k5"})},
                                             {"extra", row("extra-en", {"k1", "k6"})},
                                             {"screen", row("screen-en", {"k2", "k7"})}});
    // Each key from k1 to k4 drops out of one more table: k1 is in all four, k2 not in extra, k3
    // only in edition and main, k4 only in main. k5 is left out, so it has to come from English.
    writeFixture(QStringLiteral("fr.json"), {{"main", row("main-fr", {"k1", "k2", "k3", "k4"})},
                                             {"extra", row("extra-fr", {"k1"})},
                                             {"screen", row("screen-fr", {"k1", "k2"})},
                                             {"edition", row("edition-fr", {"k1", "k2", "k3"})}});
    // ar carries only an edition row; ja's file is broken and must count as absent.
    writeFixture(QStringLiteral("ar.json"), {{"edition", row("edition-ar", {"k3"})}});
    // Stops here if one of the helper calls failed, since their QVERIFY could not end this
    // function.
    if (QTest::currentTestFailed())
        return;
    QFile broken(m_fixtureDir.filePath(QStringLiteral("ja.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The JSON breaks off where the value of k1 should follow, so it cannot be parsed.
    broken.write("{\"main\": {\"k1\": ");
    broken.close();

    // Must come after the files are written and closed, because the tables are read from the
    // directory here.
    m_fixture = L10nTables::load(m_fixtureDir.path());
}

// The rows pin this order: the language's own extra, screen, edition and main tables, then English
// main, then English extra. An empty expected text stands for a miss.
void TestL10n::lookupOrder_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("extra before screen, edition, main") << "fr"
                                                        << "k1"
                                                        << "extra-fr:k1";
    QTest::newRow("screen before edition and main") << "fr"
                                                    << "k2"
                                                    << "screen-fr:k2";
    QTest::newRow("edition before main") << "fr"
                                         << "k3"
                                         << "edition-fr:k3";
    QTest::newRow("own main row") << "fr"
                                  << "k4"
                                  << "main-fr:k4";
    QTest::newRow("English main row") << "fr"
                                      << "k5"
                                      << "main-en:k5";
    QTest::newRow("English extra row last") << "fr"
                                            << "k6"
                                            << "extra-en:k6";
    // k7 exists only in the English screen table, which is consulted for English itself but not on
    // behalf of another language.
    QTest::newRow("English screen row is no fallback") << "fr"
                                                       << "k7"
                                                       << "";
    // English reads its own extra table before main, while as a fallback main comes first. The
    // same k1 therefore gives "extra-en:k1" for en but "main-en:k1" for ar below.
    QTest::newRow("English own extra shadows main") << "en"
                                                    << "k1"
                                                    << "extra-en:k1";
    QTest::newRow("English own screen shadows main") << "en"
                                                     << "k2"
                                                     << "screen-en:k2";
    QTest::newRow("missing rows are misses") << "ar"
                                             << "k1"
                                             << "main-en:k1";
    // English main also has k3, so this shows that a language's edition row beats the English
    // fallback.
    QTest::newRow("a language with only an edition row") << "ar"
                                                         << "k3"
                                                         << "edition-ar:k3";
    QTest::newRow("a broken file is absent") << "ja"
                                             << "k4"
                                             << "main-en:k4";
    QTest::newRow("unknown code") << "xx"
                                  << "k6"
                                  << "extra-en:k6";
    QTest::newRow("unknown key") << "fr"
                                 << "nope"
                                 << "";
}

void TestL10n::lookupOrder() {
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const QString *text = m_fixture.lookup(code, key);
    // lookup reports a miss as a null pointer, unlike L10n::t, which answers with the key. The
    // null check in the other branch ends the test before the pointer is dereferenced.
    if (expected.isEmpty())
        QCOMPARE(text, nullptr);
    else {
        QVERIFY(text);
        QCOMPARE(*text, expected);
    }
}

// These rows go through L10n::t, so a key found nowhere comes back unchanged. Changing one of the
// quoted texts in the tables means changing it here too.
void TestL10n::shippedTexts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en main") << "en"
                             << "navHome"
                             << "Home";
    QTest::newRow("zh-CN main") << "zh-CN"
                                << "navHome"
                                << "首页";
    QTest::newRow("zh-CN screen") << "zh-CN"
                                  << "offlineTitle"
                                  << "离线阅读";
    QTest::newRow("zh-CN extra") << "zh-CN"
                                 << "statusOn"
                                 << "已开启";
    QTest::newRow("zh-CN codeSignIn") << "zh-CN"
                                      << "codeSignIn"
                                      << "验证码登录";
    QTest::newRow("zh-CN emailCodeLogin") << "zh-CN"
                                          << "emailCodeLogin"
                                          << "验证码登录";
    QTest::newRow("zh-CN mfaSettingsTitle") << "zh-CN"
                                            << "mfaSettingsTitle"
                                            << "两步验证";
    QTest::newRow("en comment key") << "en"
                                    << "commentsEmpty"
                                    << "No comments yet.";
    QTest::newRow("zh-CN comment key") << "zh-CN"
                                       << "commentsEmpty"
                                       << "还没有评论。";
    QTest::newRow("zh-CN English-only key") << "zh-CN"
                                            << "splashTagline" << kTagline;
    QTest::newRow("zh-CN shortcut in English") << "zh-CN"
                                               << "shortcutCloseTab"
                                               << "Close tab";
    QTest::newRow("hi English-only key") << "hi"
                                         << "splashTagline" << kTagline;
    QTest::newRow("ar English-only key") << "ar"
                                         << "shortcutReaderZoom"
                                         << "Reader zoom";
    QTest::newRow("ar own brand") << "ar"
                                  << "appName"
                                  << "تيدرا";
    QTest::newRow("ar edition key en") << "ar"
                                       << "en"
                                       << "English";
    QTest::newRow("ru edition key en") << "ru"
                                       << "en"
                                       << "English";
    // The key "en" has a text in the Arabic and Russian tables but none for English, so the key
    // itself is returned. The Chinese row below gives the same result, which shows that no English
    // fallback exists for it either.
    QTest::newRow("en has no text for key en") << "en"
                                               << "en"
                                               << "en";
    QTest::newRow("zh-CN has no text for key en") << "zh-CN"
                                                  << "en"
                                                  << "en";
    QTest::newRow("unknown code falls back to English main") << "xx"
                                                             << "navHome"
                                                             << "Home";
    QTest::newRow("unknown code, English extra") << "xx"
                                                 << "shortcutCloseTab"
                                                 << "Close tab";
    QTest::newRow("unknown key in en") << "en"
                                       << "noSuchKey"
                                       << "noSuchKey";
    QTest::newRow("unknown key in ko") << "ko"
                                       << "noSuchKey"
                                       << "noSuchKey";
    QTest::newRow("unknown key, unknown code") << "xx"
                                               << "noSuchKey"
                                               << "noSuchKey";
    QTest::newRow("empty key") << "en"
                               << ""
                               << "";
}

void TestL10n::shippedTexts() {
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QCOMPARE(L10n(code).t(key), expected);
}

void TestL10n::boundToAppLanguage() {
    // A default-constructed AppLanguage has to give Chinese texts; changing that default breaks
    // this line.
    QCOMPARE(L10n(AppLanguage()).t(QStringLiteral("navHome")), QStringLiteral("首页"));
    QCOMPARE(L10n(AppLanguage::russian).t(QStringLiteral("en")), QStringLiteral("English"));
    QCOMPARE(L10n(AppLanguage::english).t(QStringLiteral("en")), QStringLiteral("en"));
    QCOMPARE(L10n(AppLanguage::hindi).t(QStringLiteral("splashTagline")), kTagline);
    QCOMPARE(L10n(AppLanguage::korean).shortDate(at(2024, 3, 5)), QStringLiteral("3월 5일"));
    QCOMPARE(L10n(AppLanguage::japanese).shortDate(at(2024, 3, 5)), QStringLiteral("3月5日"));
    QCOMPARE(L10n(AppLanguage::german).translationActionLabel(QStringLiteral("copied")),
             QStringLiteral("Kopiert"));
}

// Pairs are applied one after another, in list order, to the text as it stands by then. Markers
// without a matching pair stay in the text, and pairs without a marker are ignored.
void TestL10n::placeholders_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<L10nParams>("params");
    QTest::addColumn<QString>("expected");

    QTest::newRow("template without params") << "en"
                                             << "minAgo" << L10nParams{} << "{n} min ago";
    QTest::newRow("search text") << "en"
                                 << "searchResultsFor" << L10nParams{{"q", "war"}} << "Results for “war”";
    QTest::newRow("zh-CN search text") << "zh-CN"
                                       << "searchResultsFor" << L10nParams{{"q", "war"}} << "“war”的搜索结果";
    QTest::newRow("unused param") << "en"
                                  << "searchResultsFor" << L10nParams{{"n", "3"}} << "Results for “{q}”";
    QTest::newRow("date") << "zh-CN"
                          << "passkeyCreated" << L10nParams{{"date", "3月5日"}} << "创建于 3月5日";
    QTest::newRow("value with braces stays") << "en"
                                             << "readTime" << L10nParams{{"n", "{q}"}} << "{q} min read";
    // The first pair turns "{n} min read" into "{q} min read", and the second then fills the
    // marker that the first one brought in.
    QTest::newRow("later pair fills earlier value")
        << "en"
        << "readTime" << L10nParams{{"n", "{q}"}, {"q", "7"}} << "7 min read";
    // The key is in no table, so it serves as its own template. Filling a gives "x {b}", then
    // filling b gives "x {a}"; the pair for a has already been applied and is not tried again.
    QTest::newRow("earlier pair does not see later value")
        << "en"
        << "{a} {b}" << L10nParams{{"a", "x"}, {"b", "{a}"}} << "x {a}";
    QTest::newRow("every occurrence") << "en"
                                      << "{n}/{n}" << L10nParams{{"n", "2"}} << "2/2";
    QTest::newRow("key itself is filled") << "ja"
                                          << "{n} left" << L10nParams{{"n", "4"}} << "4 left";
    // The braces belong to the match: "{n}" does not occur inside "{nn}".
    QTest::newRow("name is matched whole") << "en"
                                           << "{nn} {n}" << L10nParams{{"n", "1"}} << "{nn} 1";
}

void TestL10n::placeholders() {
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(L10nParams, params);
    QFETCH(QString, expected);

    QCOMPARE(L10n(code).t(key, params), expected);
}

// Ages are cut down to whole units, and the rows sit on both sides of each change of unit.
// Negative ages, meaning times in the future, read as "Just now".
void TestL10n::timeAgo_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("expected");

    // The units are qint64 because 400 days are 34,560,000,000 ms, more than a 32-bit int can
    // hold.
    constexpr qint64 s = 1000, min = 60 * s, h = 60 * min, d = 24 * h;
    QTest::newRow("now") << "en" << qint64(0) << "Just now";
    QTest::newRow("59.999 s") << "en" << 60 * s - 1 << "Just now";
    QTest::newRow("future") << "en" << -5 * min << "Just now";
    QTest::newRow("far future") << "en" << -3 * d << "Just now";
    QTest::newRow("60 s") << "en" << 60 * s << "1 min ago";
    // 3,599,000 ms is just under 60 minutes, so it is cut to 59 rather than rounded up to an hour.
    QTest::newRow("59 min 59 s") << "en" << h - s << "59 min ago";
    QTest::newRow("60 min") << "en" << h << "1 hr ago";
    QTest::newRow("23 h 59 min") << "en" << d - min << "23 hr ago";
    QTest::newRow("24 h") << "en" << d << "1 d ago";
    // Days are the largest unit, so they go on counting past a year, and the extra 5 hours are
    // dropped.
    QTest::newRow("400 d") << "en" << 400 * d + 5 * h << "400 d ago";
    QTest::newRow("zh-CN now") << "zh-CN" << 10 * s << "刚刚";
    QTest::newRow("zh-CN 5 min") << "zh-CN" << 5 * min << "5 分钟前";
    QTest::newRow("zh-CN 3 h") << "zh-CN" << 3 * h + 59 * min << "3 小时前";
    QTest::newRow("zh-CN 2 d") << "zh-CN" << 2 * d + 23 * h << "2 天前";
}

void TestL10n::timeAgo() {
    QFETCH(QString, code);
    QFETCH(qint64, ageMs);
    QFETCH(QString, expected);

    // Half past midnight makes even short ages cross a date line. An age of 23 h 59 min reaches
    // back to 00:31 on 29 February, yet must read "23 hr ago", so elapsed time counts and not
    // calendar days.
    const QDateTime now = at(2024, 3, 1, 0, 30);
    const L10n l10n(code, [now] { return now; });
    QCOMPARE(l10n.timeAgo(now.addMSecs(-ageMs)), expected);
    // The same instant written in another zone is the same age.
    QCOMPARE(l10n.timeAgo(now.addMSecs(-ageMs).toOffsetFromUtc(-7 * 3600)), expected);
    // Passing the present time explicitly must agree with the injected clock.
    QCOMPARE(l10n.timeAgo(now.addMSecs(-ageMs), now), expected);
}

// The clock is captured by reference and has to be read again at each call, so moving it by 7200 s
// turns "Just now" into "2 hr ago" on the same object. The last check uses the real clock: the
// time spent between the two readings only adds to the 180 s, and the answer stays at 3 minutes
// until a further full minute has passed.
void TestL10n::timeAgoUsesInjectedClock() {
    QDateTime now = at(2024, 6, 1);
    const L10n l10n(QStringLiteral("en"), [&now] { return now; });
    // A copy, so it keeps the old time when the clock moves on.
    const QDateTime published = now;
    QCOMPARE(l10n.timeAgo(published), QStringLiteral("Just now"));
    now = now.addSecs(2 * 3600);
    QCOMPARE(l10n.timeAgo(published), QStringLiteral("2 hr ago"));

    // Without a clock the age is taken against the system time.
    QCOMPARE(L10n(QStringLiteral("en")).timeAgo(QDateTime::currentDateTime().addSecs(-180)),
             QStringLiteral("3 min ago"));
}

// Chinese and Japanese put the month first without padding, Korean adds a space between the parts,
// and the other codes tested give day.month with two digits each.
void TestL10n::shortDate_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");

    const QDateTime march5 = at(2024, 3, 5);
    const QDateTime december9 = at(2023, 12, 9);
    QTest::newRow("zh-CN 5 March") << "zh-CN" << march5 << "3月5日";
    QTest::newRow("zh-CN 9 December") << "zh-CN" << december9 << "12月9日";
    QTest::newRow("ja 9 December") << "ja" << december9 << "12月9日";
    QTest::newRow("ko 5 March") << "ko" << march5 << "3월 5일";
    QTest::newRow("ko 9 December") << "ko" << december9 << "12월 9일";
    QTest::newRow("en 5 March") << "en" << march5 << "05.03";
    QTest::newRow("en 9 December") << "en" << december9 << "09.12";
    QTest::newRow("ar 9 December") << "ar" << december9 << "09.12";
    QTest::newRow("ru 31 October") << "ru" << at(2024, 10, 31) << "31.10";
    // The code must match as a whole: "zh" is not taken as "zh-CN" and gets the numeric form.
    QTest::newRow("unknown code") << "zh" << march5 << "05.03";
    // The time's own day, even where that day has not begun (or has ended) elsewhere.
    const QDateTime lateInKiritimati(QDate(2024, 3, 5), QTime(1, 0), QTimeZone(14 * 3600));
    // 01:00 on 5 March at UTC+14 is 11:00 on 4 March in UTC, so converting the time first would
    // give "04.03".
    QTest::newRow("own zone, ahead") << "en" << lateInKiritimati << "05.03";
    QTest::newRow("own zone, ahead, zh-CN") << "zh-CN" << lateInKiritimati << "3月5日";
    // 23:30 on 31 December at UTC-11 is already 10:30 on 1 January in UTC, so a conversion would
    // change day, month and year.
    const QDateTime lateInSamoa(QDate(2024, 12, 31), QTime(23, 30), QTimeZone(-11 * 3600));
    QTest::newRow("own zone, behind") << "ko" << lateInSamoa << "12월 31일";
}

void TestL10n::shortDate() {
    QFETCH(QString, code);
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);

    QCOMPARE(L10n(code).shortDate(time), expected);
}

// Action labels have a lookup of their own: a language without the label gets the English one, and
// an unknown key comes back unchanged.
void TestL10n::translationActionLabel_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en") << "en"
                        << "copyTranslation"
                        << "Copy translation";
    QTest::newRow("zh-CN") << "zh-CN"
                           << "translationPdfError"
                           << "PDF 导出失败";
    QTest::newRow("ru") << "ru"
                        << "translationPdfExported"
                        << "PDF сохранён";
    QTest::newRow("fr") << "fr"
                        << "translationPdfError"
                        << "Échec de l’export PDF";
    QTest::newRow("ko") << "ko"
                        << "copied"
                        << "복사됨";
    QTest::newRow("ar falls back to English") << "ar"
                                              << "exportTranslationPdf"
                                              << "Export PDF";
    QTest::newRow("unknown code") << "pt"
                                  << "copied"
                                  << "Copied";
    QTest::newRow("unknown key") << "de"
                                 << "copyLink"
                                 << "copyLink";
    // navHome has the text "Home" when asked for through t, so getting the key back proves that
    // the two lookups are separate.
    QTest::newRow("interface keys are not consulted") << "en"
                                                      << "navHome"
                                                      << "navHome";
}

void TestL10n::translationActionLabel() {
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QCOMPARE(L10n(code).translationActionLabel(key), expected);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"
