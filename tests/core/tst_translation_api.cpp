/*
 * Drives TranslationApiClient against a local fake HTTP backend and checks both what it sends and
 * how it reads the replies. A test registers a canned reply for a method and path, builds a client
 * on the backend's address, waits for the task and inspects the outcome or the recorded request.
 * Errors are flattened into one line of text by describe(), so tables can state them as strings
 * and matches() can leave part of the wording open. The backend is replaced around each test row,
 * so routes and recorded requests do not carry over.
 */
#include "core/services/api_exceptions.h"
#include "core/services/translation_api.h"

#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Text that does not parse yields an empty object without any error, so a typo in a test literal
// shows up later as missing fields.
QJsonObject json(const QByteArray &text) {
    return QJsonDocument::fromJson(text).object();
}

// Two raw strings joined by the compiler into one object. Besides the three fields the tests read
// back, it carries extra ones that the client has to accept.
const QByteArray kTranslationData =
    R"({"title":"عنوان","summary":"ملخص","paragraphs":["أولا","ثانيا"],)"
    R"("sourceLanguage":"zh-CN","targetLanguage":"ar","characters":120,"cached":true})";

// "ok", or the failure's type, message, code and status ("-" where absent).
QString describe(const std::exception_ptr &error) {
    // A null exception_ptr means success and must be caught here, because rethrowing a null one is
    // undefined.
    if (!error)
        return QStringLiteral("ok");
    const auto optional = [](std::optional<int> value) {
        return value ? QString::number(*value) : QStringLiteral("-");
    };
    // Rethrowing is the way to get at the type inside an exception_ptr. Handlers are tried in
    // order, so the specific type stands before std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const TranslationApiException &e) {
        // Passing the three values in one arg() call fills the places in a single pass, so a "%2"
        // inside a server message is left alone.
        return QStringLiteral("Translation|%1|%2|%3")
            .arg(e.message(), optional(e.code()), optional(e.status()));
    } catch (const std::exception &e) {
        return QStringLiteral("Other|%1").arg(QString::fromUtf8(e.what()));
    }
}

// `described` against `pattern`, where a "*" stands for the free-worded description of a wrapped failure.
bool matches(const QString &described, const QString &pattern) {
    // Just the first star is a wildcard; a second one would be compared literally.
    const qsizetype star = pattern.indexOf(QLatin1Char('*'));
    if (star < 0)
        return described == pattern;
    // The star must cover at least one character. "Translation|翻译请求失败：*|-|-" has 23 characters
    // besides the star, so a text of 23 with an empty description fails. The length check also
    // keeps prefix and suffix from matching the same characters.
    return described.size() > pattern.size() - 1 && described.startsWith(pattern.left(star)) &&
           described.endsWith(pattern.mid(star + 1));
}

} // namespace

// Lets the tables hold these types as columns. The macros have to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(TranslationLanguage)

class TestTranslationApi : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each row, even a failed one. The checks on
    // the number of requests and on the first request rely on this fresh start.
    void init() { m_backend = std::make_unique<FakeBackend>(); }
    void cleanup() { m_backend.reset(); }

    void sendsTheArticleToTranslate();
    void clientKeyHeader_data();
    void clientKeyHeader();
    void readsTranslations_data();
    void readsTranslations();
    void readsLanguages_data();
    void readsLanguages();
    void keepsLanguageOrderAndDropsUnnamedOnes();
    void failures_data();
    void failures();
    void builtInLanguagesStandInForTheService();

private:
    TranslationApiClient client(QString key = QStringLiteral("key-1"), std::chrono::milliseconds limit = 3s) {
        // The added slashes make every test also check that the client trims them: the recorded
        // path must still be "/api/v1/..." with a single slash in front.
        return TranslationApiClient(m_backend->baseUrl() + QStringLiteral("//"), limit, std::move(key));
    }

    std::unique_ptr<FakeBackend> m_backend;
};

void TestTranslationApi::sendsTheArticleToTranslate() {
    m_backend->route("POST", "/api/v1/translation/article", FakeReply::envelope(0, json(kTranslationData)));
    // The blanks around the key are deliberate input; the header is expected to hold the bare
    // "key-1".
    TranslationApiClient api = client(QStringLiteral("  key-1 "));

    const auto outcome =
        awaitTask(api.translateArticle("标题", "摘要", {"第一段", "第二段 \"引号\""}, "zh-CN", "ar"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));

    const QList<FakeRequest> requests = m_backend->requests();
    // Guards first() below against an empty list and also shows that the call was sent once,
    // without a repeat.
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/api/v1/translation/article"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("X-Client-Key"), QByteArray("key-1"));
    QVERIFY(!request.hasHeader("Authorization"));
    // Keys in the documented order.
    const QByteArray expected =
        "{\"title\":\"标题\",\"summary\":\"摘要\",\"paragraphs\":[\"第一段\",\"第二段 \\\"引号\\\"\"],"
        "\"sourceLang\":\"zh-CN\",\"targetLang\":\"ar\"}";
    // Compares bytes, so key order, compact form, unescaped Chinese text and escaped quotes all
    // count. QJsonObject sorts its keys and would put "paragraphs" first, so a body written
    // straight from one would not match.
    QCOMPARE(request.body, expected);
}

void TestTranslationApi::clientKeyHeader_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("sent"); // empty: no header at all

    QTest::newRow("key") << QStringLiteral("abc") << QByteArray("abc");
    QTest::newRow("key with blanks around") << QStringLiteral(" abc\t") << QByteArray("abc");
    // A key of blanks is treated like an empty one: the header is left out rather than sent
    // without a value.
    QTest::newRow("blanks only") << QStringLiteral("   ") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestTranslationApi::clientKeyHeader() {
    QFETCH(QString, key);
    QFETCH(QByteArray, sent);
    // An empty list is a valid answer, so the call succeeds and the test can concentrate on the
    // request.
    m_backend->route("GET", "/api/v1/translation/languages",
                     FakeReply::envelope(0, QJsonObject{{"languages", QJsonArray()}}));
    TranslationApiClient api = client(key);

    const auto outcome = awaitTask(api.fetchLanguages());
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    const FakeRequest request = m_backend->requests().first();
    QCOMPARE(request.path, QByteArray("/api/v1/translation/languages"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Presence is checked apart from the value, because a header sent with an empty value would
    // otherwise look the same as a missing one.
    QCOMPARE(request.hasHeader("X-Client-Key"), !sent.isEmpty());
    QCOMPARE(request.header("X-Client-Key"), sent);
}

void TestTranslationApi::readsTranslations_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("full reply") << FakeReply::envelope(0, json(kTranslationData)) << QStringLiteral("عنوان")
                                << QStringLiteral("ملخص")
                                << QStringList{QStringLiteral("أولا"), QStringLiteral("ثانيا")};
    // A reply without "code" counts as success as long as it has usable data.
    QTest::newRow("no code") << FakeReply::raw(200,
                                               R"({"data":{"title":"T","summary":"S","paragraphs":["p"]}})")
                             << QStringLiteral("T") << QStringLiteral("S")
                             << QStringList{QStringLiteral("p")};
    // Missing fields become empty strings and an empty list; they are not errors.
    QTest::newRow("no paragraphs") << FakeReply::envelope(0, QJsonObject{{"title", "T"}})
                                   << QStringLiteral("T") << QString() << QStringList();
    // Entries that are not strings are turned into text, and null becomes an empty string instead
    // of being dropped. Four entries in give four out, so paragraphs keep their positions.
    QTest::newRow("paragraphs in text form")
        << FakeReply::raw(200, R"({"code":0,"data":{"paragraphs":["a",42,true,null]}})") << QString()
        << QString()
        << QStringList{QStringLiteral("a"), QStringLiteral("42"), QStringLiteral("true"), QString()};
}

void TestTranslationApi::readsTranslations() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, title);
    QFETCH(QString, summary);
    QFETCH(QStringList, paragraphs);
    m_backend->route("POST", "/api/v1/translation/article", reply);
    TranslationApiClient api = client();

    const auto outcome = awaitTask(api.translateArticle("t", "s", {"p"}, "en", "fr"));
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    // value may be dereferenced from here on because the comparison above has left the function if
    // there was an error.
    QCOMPARE(outcome.value->title, title);
    QCOMPARE(outcome.value->summary, summary);
    QCOMPARE(outcome.value->paragraphs, paragraphs);
}

void TestTranslationApi::readsLanguages_data() {
    QTest::addColumn<QByteArray>("object");
    // The expected values are listed as code, name, English name, popular, right-to-left.
    QTest::addColumn<TranslationLanguage>("expected");

    QTest::newRow("every field")
        << QByteArray(R"({"code":"fr","name":"法语","nameEn":"French","popular":true,"rtl":false})")
        << TranslationLanguage{"fr", "法语", "French", true, false};
    // With nothing but a code, the English name falls back to the code and the direction is worked
    // out from it.
    QTest::newRow("only a right-to-left code")
        << QByteArray(R"({"code":"fa"})") << TranslationLanguage{"fa", "", "fa", false, true};
    QTest::newRow("name_en spelling") << QByteArray(R"({"code":"ur","name":"乌尔都语","name_en":"Urdu"})")
                                      << TranslationLanguage{"ur", "乌尔都语", "Urdu", false, true};
    // A null counts as absent here, so the second spelling is still consulted.
    QTest::newRow("null nameEn gives way to name_en")
        << QByteArray(R"({"code":"de","nameEn":null,"name_en":"German"})")
        << TranslationLanguage{"de", "", "German", false, false};
    QTest::newRow("rtl flag on a code not in the list")
        << QByteArray(R"({"code":"xx","rtl":true})") << TranslationLanguage{"xx", "", "xx", false, true};
    // "AR" in capitals is not recognised as right-to-left, although "ar" is.
    QTest::newRow("codes compare exactly")
        << QByteArray(R"({"code":"AR"})") << TranslationLanguage{"AR", "", "AR", false, false};
    // "yes" and 1 do not count as true, so popular stays false. The direction is still
    // right-to-left, but because of the code, not the flag.
    QTest::newRow("flags only when exactly true")
        << QByteArray(R"({"code":"ms-arab","popular":"yes","rtl":1})")
        << TranslationLanguage{"ms-arab", "", "ms-arab", false, true};
    QTest::newRow("numeric code") << QByteArray(R"({"code":7,"popular":1})")
                                  << TranslationLanguage{"7", "", "7", false, false};
}

void TestTranslationApi::readsLanguages() {
    QFETCH(QByteArray, object);
    QFETCH(TranslationLanguage, expected);
    // The row's object is spliced into the reply as raw text, so nulls and numbers reach the
    // client just as written.
    m_backend->route("GET", "/api/v1/translation/languages",
                     FakeReply::raw(200, R"({"code":0,"data":{"languages":[)" + object + "]}}"));
    TranslationApiClient api = client();

    const auto outcome = awaitTask(api.fetchLanguages());
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QCOMPARE(outcome.value->size(), 1);
    const TranslationLanguage &got = outcome.value->first();
    QCOMPARE(got.code, expected.code);
    QCOMPARE(got.name, expected.name);
    QCOMPARE(got.nameEn, expected.nameEn);
    QCOMPARE(got.popular, expected.popular);
    QCOMPARE(got.rtl, expected.rtl);
}

void TestTranslationApi::keepsLanguageOrderAndDropsUnnamedOnes() {
    // Of the seven entries three survive. The empty code, the bare string "ar", the object without
    // a code and the null are skipped without failing the whole list, and the later object with
    // code "ar" is kept.
    m_backend->route(
        "GET", "/api/v1/translation/languages",
        FakeReply::raw(200, R"({"data":{"languages":[{"code":"th"},{"code":""},"ar",{"name":"无代码"},)"
                            R"(null,{"code":"ar"},{"code":"en"}]}})"));
    TranslationApiClient api = client();

    const auto outcome = awaitTask(api.fetchLanguages());
    QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
    QStringList codes;
    for (const TranslationLanguage &language : *outcome.value)
        codes.append(language.code);
    // The extra parentheses keep the commas of the braced list from being read as macro arguments.
    QCOMPARE(codes, (QStringList{"th", "ar", "en"}));
}

void TestTranslationApi::failures_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("translate"); // outcome of translateArticle
    QTest::addColumn<QString>("languages"); // outcome of fetchLanguages

    // Expected texts follow describe(): type, message, code, status. A body that is not JSON
    // reports its HTTP status, even when that is 200 as in the next row.
    QTest::newRow("502 not JSON") << FakeReply::raw(502, "<html>Bad gateway</html>", "text/html")
                                  << "Translation|翻译后台返回了非 JSON 响应（HTTP 502）|-|502"
                                  << "Translation|翻译后台返回了非 JSON 响应（HTTP 502）|-|502";
    QTest::newRow("200 not JSON") << FakeReply::raw(200, "ok", "text/plain")
                                  << "Translation|翻译后台返回了非 JSON 响应（HTTP 200）|-|200"
                                  << "Translation|翻译后台返回了非 JSON 响应（HTTP 200）|-|200";
    // The server's own message wins over the general one, and code and status are both passed on.
    QTest::newRow("500 with code and message")
        << FakeReply::envelope(12, QJsonValue::Null, "额度不足", 500) << "Translation|额度不足|12|500"
        << "Translation|额度不足|12|500";
    QTest::newRow("404 empty object") << FakeReply::raw(404, "{}") << "Translation|翻译请求失败|-|404"
                                      << "Translation|翻译请求失败|-|404";
    // With HTTP 200 the non-zero code alone makes it a failure, and the status stays absent.
    QTest::newRow("200 with code 3") << FakeReply::raw(200, R"({"code":3})") << "Translation|翻译请求失败|3|-"
                                     << "Translation|翻译请求失败|3|-";
    QTest::newRow("200 with code 3 and message")
        << FakeReply::envelope(3, QJsonObject(), "不支持的语言") << "Translation|不支持的语言|3|-"
        << "Translation|不支持的语言|3|-";
    QTest::newRow("data an array") << FakeReply::envelope(0, QJsonArray())
                                   << "Translation|翻译返回格式错误|-|-"
                                   << "Translation|翻译返回格式错误|-|-";
    // The array is read as an object without "data", so the result is a format error, the same as
    // for data of the wrong type.
    QTest::newRow("array body counts as empty object")
        << FakeReply::raw(200, "[]") << "Translation|翻译返回格式错误|-|-"
        << "Translation|翻译返回格式错误|-|-";
    // One reply, two verdicts: translating tolerates missing paragraphs, but listing languages
    // needs its array.
    QTest::newRow("languages missing") << FakeReply::envelope(0, QJsonObject{{"title", "T"}}) << "ok"
                                       << "Translation|翻译语言列表格式错误|-|-";
    // A paragraphs value that is present but no list does fail, unlike a missing one. The failure
    // is wrapped, hence the star.
    QTest::newRow("paragraphs not a list")
        << FakeReply::envelope(0, QJsonObject{{"paragraphs", "one"}, {"languages", 1}})
        << "Translation|翻译请求失败：*|-|-"
        << "Translation|翻译语言列表格式错误|-|-";
    // The two calls wrap a transport failure in different words, so a row needs a separate
    // expectation for each.
    QTest::newRow("connection closed") << FakeReply::closed() << "Translation|翻译请求失败：*|-|-"
                                       << "Translation|无法连接翻译后台：*|-|-";
    // The reply comes after 1500 ms while the test's client gives up after 300 ms, a margin wide
    // enough for a slow machine.
    QTest::newRow("time limit") << FakeReply::envelope(0, json(kTranslationData)).withDelay(1500ms)
                                << "Translation|翻译请求失败：*|-|-"
                                << "Translation|无法连接翻译后台：*|-|-";
}

void TestTranslationApi::failures() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, translate);
    QFETCH(QString, languages);
    // Both routes get the same reply, so one row shows how the two calls judge identical input.
    m_backend->route("POST", "/api/v1/translation/article", reply);
    m_backend->route("GET", "/api/v1/translation/languages", reply);
    TranslationApiClient api = client(QStringLiteral("key-1"), 300ms);

    const auto translated = awaitTask(api.translateArticle("t", "s", {"p"}, "en", "ar"));
    // Checked before the text, because a task that never ended and carries no error would be
    // described as "ok".
    QVERIFY(translated.finished);
    QVERIFY2(matches(describe(translated.error), translate), qPrintable(describe(translated.error)));
    const auto listed = awaitTask(api.fetchLanguages());
    QVERIFY(listed.finished);
    QVERIFY2(matches(describe(listed.error), languages), qPrintable(describe(listed.error)));
}

void TestTranslationApi::builtInLanguagesStandInForTheService() {
    const QList<TranslationLanguage> &languages = TranslationApiClient::builtInLanguages();
    QCOMPARE(languages.size(), 27);
    QCOMPARE(languages.first().code, QStringLiteral("zh-CN"));
    QCOMPARE(languages.first().name, QStringLiteral("中文（简体）"));
    // Sets drop duplicates, so comparing their size with the list's 27 entries proves that no code
    // occurs twice.
    QSet<QString> codes, rightToLeft;
    int popular = 0;
    for (const TranslationLanguage &language : languages) {
        codes.insert(language.code);
        popular += language.popular ? 1 : 0;
        if (language.rtl)
            rightToLeft.insert(language.code);
        // Both names must be filled, since these entries are used without any reply that could
        // supply them.
        QVERIFY(!language.name.isEmpty() && !language.nameEn.isEmpty());
    }
    QCOMPARE(codes.size(), 27);
    // An English reader sees 20 popular targets (en itself left out) and 6 others.
    QCOMPARE(popular, 21);
    QVERIFY(codes.contains("en"));
    // Compared as a whole set, so a missing right-to-left flag fails just as a wrongly set one
    // does.
    QCOMPARE(rightToLeft, (QSet<QString>{"ar", "ug", "ur", "fa", "he"}));
}

// Network calls need an event loop but no window, so a main function without a GUI application is
// enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestTranslationApi)

#include "tst_translation_api.moc"
