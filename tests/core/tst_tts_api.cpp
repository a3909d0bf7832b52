/*
 * Runs TtsApiClient against a FakeBackend with canned replies and checks the requests it sends and
 * the values or errors it yields. A networked case routes a reply, builds a client on the
 * backend's base URL, drives the coroutine with awaitTask and flattens the outcome with describe,
 * so success and failure are compared as plain strings. Other cases feed JSON straight to
 * TtsCatalog to pin down how partial, odd or unusable catalogues are read, and the last one reads
 * the catalogue bundled as a resource. Backend and client are local to each run, so rows share no
 * state.
 */
#include "core/models/app_language.h"
#include "core/models/tts_catalog.h"
#include "core/services/api_exceptions.h"
#include "core/services/tts_api.h"

#include "support/await_task.h"
#include "support/fake_backend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>
#include <utility>

using namespace std::chrono_literals;

// Lets a FakeReply travel through the test tables, whose cells are stored by meta type. The macro
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Serves both as the route key of the fake backend and as the expected tail of the client's URIs,
// so a changed path in the client shows up in both places.
const QByteArray kSynthesize = "/api/v1/tts/synthesize";
const QByteArray kCatalog = "/api/v1/tts/catalog";

// Text that does not parse, or is not an object, silently becomes an empty object. A typo in one
// of the literals below therefore looks like missing fields, not like a parse error.
QJsonObject json(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// The failure as "<message>|<code>|<status>", "-" for an absent field; "ok" for no failure; the type's name
// for anything that is not a TtsApiException.
QString describe(const std::exception_ptr &error)
{
    // Must come before the rethrow: std::rethrow_exception on a null pointer is undefined
    // behaviour.
    if (!error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(error);
    } catch (const TtsApiException &e) {
        // An absent value gives "-", so it stays distinct from a real 0, which gives "0".
        const auto field = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        // The three-argument arg() fills all places in one pass, so a "%1" inside a server message
        // is left alone. Message "配额不足", code 7 and status 500 give "配额不足|7|500".
        return QStringLiteral("%1|%2|%3").arg(e.message(), field(e.code()), field(e.status()));
    } catch (const std::exception &e) {
        return QStringLiteral("not TtsApiException: ") + QString::fromUtf8(e.what());
    }
}

// Hands on the client's own task for tests where the request's content does not matter. It is not
// a coroutine itself, and the client has to live until the task has been awaited.
QCoro::Task<TtsAudio> synthesizeSample(TtsApiClient &client)
{
    return client.synthesize(QStringLiteral("你好。"), QStringLiteral("zh-CN"), QStringLiteral("zh-bingtang"),
                             QStringLiteral("mandarin"), 1.0);
}

} // namespace

// Qt Test runs the private slots; a slot named like another plus "_data" fills the table for it,
// and the test slot then runs once per row.
class TtsApiTest : public QObject {
    Q_OBJECT

private slots:
    void synthesisRequestCarriesTheFieldsInOrder_data()
    {
        // Values streamed into a row must follow the order and exact types of these columns, while
        // QFETCH finds them again by name.
        QTest::addColumn<QString>("clientKey");
        QTest::addColumn<std::optional<QString>>("dialect");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QByteArray>("expectedBody");
        QTest::addColumn<QByteArray>("expectedKey");

        // Bodies are compared byte for byte, so the field order and the "1.0" with its decimal
        // count. A QJsonObject could not express this, since it keeps its keys sorted. The blanks
        // around the key must be trimmed before it goes into the header.
        QTest::newRow("dialect, key")
            << QStringLiteral(" key-1 ") << std::optional<QString>(QStringLiteral("mandarin")) << 1.0
            << QByteArray(R"({"text":"你好。","language":"zh-CN","voiceKey":"zh-bingtang","dialectKey":"mandarin","speed":1.0})")
            << QByteArray("key-1");
        // A missing dialect is sent as an explicit null instead of being left out. A key of blanks
        // trims to nothing and must count as no key.
        QTest::newRow("no dialect, blank key")
            << QStringLiteral("   ") << std::optional<QString>() << 1.25
            << QByteArray(R"({"text":"你好。","language":"zh-CN","voiceKey":"zh-bingtang","dialectKey":null,"speed":1.25})")
            << QByteArray();
    }

    void synthesisRequestCarriesTheFieldsInOrder()
    {
        QFETCH(QString, clientKey);
        QFETCH(std::optional<QString>, dialect);
        QFETCH(double, speed);
        QFETCH(QByteArray, expectedBody);
        QFETCH(QByteArray, expectedKey);

        FakeBackend backend;
        backend.route("POST", kSynthesize, FakeReply::envelope(0, json(R"({"audio":"AAEC"})")));
        // The extra slashes stand for a carelessly typed base URL. The client has to drop them,
        // since the expected URIs below have just the one slash that begins the path.
        TtsApiClient client(backend.baseUrl() + QStringLiteral("//"), 2s, clientKey);
        QCOMPARE(client.synthesizeUri().toString(), backend.baseUrl() + QString::fromLatin1(kSynthesize));
        QCOMPARE(client.catalogUri().toString(), backend.baseUrl() + QString::fromLatin1(kCatalog));

        const auto outcome = awaitTask(client.synthesize(QStringLiteral("你好。"), QStringLiteral("zh-CN"),
                                                         QStringLiteral("zh-bingtang"), dialect, speed));
        QCOMPARE(describe(outcome.error), QStringLiteral("ok"));

        // Exactly one request must arrive; a silent retry would make this 2.
        const QList<FakeRequest> requests = backend.requests("POST", kSynthesize);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().body, expectedBody);
        QCOMPARE(requests.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests.first().header("Accept"), QByteArray("application/json"));
        // Presence is checked apart from the value, because a header sent empty and a header not
        // sent could both compare equal to an empty key.
        QCOMPARE(requests.first().hasHeader("X-Client-Key"), !expectedKey.isEmpty());
        QCOMPARE(requests.first().header("X-Client-Key"), expectedKey);
    }

    void synthesisReply_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<bool>("cached");

        // The encoded audio has to come back as the four raw bytes, and the extra "chars" field
        // must not disturb reading.
        QTest::newRow("all fields")
            << FakeReply::envelope(0, json(R"({"audio":"SUQzBA==","mimeType":"audio/wav","cached":true,"chars":3})"))
            << QByteArray("ID3\x04", 4) << QStringLiteral("audio/wav") << true;
        // Base64 without its "==" padding decodes to the same four bytes. The MIME type falls back
        // to audio/mpeg, and the string "true" does not count as the boolean.
        QTest::newRow("no mime type, cached not exactly true")
            << FakeReply::envelope(0, json(R"({"audio":"SUQzBA","cached":"true"})"))
            << QByteArray("ID3\x04", 4) << QStringLiteral("audio/mpeg") << false;
        // At HTTP 200 a reply without "code" still counts as success, and the number 1 is not a
        // true "cached". The length 3 is given explicitly because the first byte is zero and would
        // end a C string.
        QTest::newRow("no code at all")
            << FakeReply::raw(200, R"({"data":{"audio":"AAEC","cached":1}})") << QByteArray("\x00\x01\x02", 3)
            << QStringLiteral("audio/mpeg") << false;
    }

    void synthesisReply()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mimeType);
        QFETCH(bool, cached);

        FakeBackend backend;
        backend.route("POST", kSynthesize, reply);
        TtsApiClient client(backend.baseUrl(), 2s, {});
        const auto outcome = awaitTask(synthesizeSample(client));
        // Has to precede the lines below: QCOMPARE leaves the function on a mismatch, so
        // outcome.value is not dereferenced after a failure.
        QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
        QCOMPARE(outcome.value->bytes, bytes);
        QCOMPARE(outcome.value->mimeType, mimeType);
        QCOMPARE(outcome.value->cached, cached);
    }

    void synthesisFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("expected"); // a trailing "*" compares only the beginning

        // Empty and missing audio are one and the same error to the caller. Code and status stay
        // "-", because the HTTP exchange itself succeeded.
        QTest::newRow("empty audio") << FakeReply::envelope(0, json(R"({"audio":""})"))
                                     << QStringLiteral("语音合成返回了空音频|-|-");
        QTest::newRow("missing audio") << FakeReply::envelope(0, json(R"({"mimeType":"audio/mpeg"})"))
                                       << QStringLiteral("语音合成返回了空音频|-|-");
        // The text starts with valid base64 characters. A lenient decoder, such as
        // QByteArray::fromBase64 with its default options, would skip the foreign ones and return
        // bytes, so this row demands strict decoding.
        QTest::newRow("not base64") << FakeReply::envelope(0, json(R"({"audio":"QUJD@*&"})"))
                                    << QStringLiteral("语音合成返回的音频不是有效 base64|-|-");
        // The last character has no Latin-1 form, so turning the text into bytes before decoding
        // would lose it. The result must still be the invalid-base64 error.
        QTest::newRow("beyond latin-1") << FakeReply::envelope(0, json(R"({"audio":"QUJ语"})"))
                                        << QStringLiteral("语音合成返回的音频不是有效 base64|-|-");
        QTest::newRow("data not an object") << FakeReply::envelope(0, QJsonArray{1})
                                            << QStringLiteral("语音合成返回格式错误|-|-");
        QTest::newRow("data absent") << FakeReply::raw(200, R"({"code":0})")
                                     << QStringLiteral("语音合成返回格式错误|-|-");
        // On an HTTP error the server's own message wins, and both numbers are kept apart: 7 from
        // the envelope, 500 from HTTP.
        QTest::newRow("status 500 with message")
            << FakeReply::envelope(7, QJsonValue::Null, QStringLiteral("配额不足"), 500)
            << QStringLiteral("配额不足|7|500");
        // Without a message the client supplies its general text; the missing envelope code shows
        // as "-" while the status is still reported.
        QTest::newRow("status 503 without message") << FakeReply::raw(503, R"({"data":null})")
                                                    << QStringLiteral("语音合成请求失败|-|503");
        // A non-zero code is a failure even at HTTP 200, and the status is then left absent.
        QTest::newRow("code not 0 at 200") << FakeReply::envelope(3, QJsonValue::Null, QStringLiteral("voice off"))
                                           << QStringLiteral("voice off|3|-");
        // Nothing could be parsed, so there is no code; the HTTP status appears both in the
        // message and in its own field.
        QTest::newRow("not JSON") << FakeReply::raw(502, "<html>bad gateway</html>", "text/html")
                                  << QStringLiteral("语音合成后台返回了非 JSON 响应（HTTP 502）|-|502");
        // A number in place of the audio is not treated as missing audio. It ends in the wrapped
        // failure, with the detail after the colon.
        QTest::newRow("audio of another type") << FakeReply::envelope(0, json(R"({"audio":42})"))
                                               << QStringLiteral("语音合成请求失败：*");
        QTest::newRow("connection closed") << FakeReply::closed() << QStringLiteral("语音合成请求失败：*");
    }

    void synthesisFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, expected);

        FakeBackend backend;
        backend.route("POST", kSynthesize, reply);
        TtsApiClient client(backend.baseUrl(), 2s, {});
        const auto outcome = awaitTask(synthesizeSample(client));
        // Comes first so that a task that hung is reported as such and not through a puzzling text
        // mismatch.
        QVERIFY(outcome.finished);
        const QString got = describe(outcome.error);
        // The star is cut off before the prefix is compared, and the size check demands real
        // detail behind it. "语音合成请求失败：*" has 10 characters, so the text must start with the first
        // 9 and be at least 11 long.
        if (expected.endsWith(u'*'))
            QVERIFY2(got.startsWith(expected.chopped(1)) && got.size() > expected.size(), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void synthesisPastTheTimeLimit()
    {
        FakeBackend backend;
        // The numbers bracket the check: the client gives up after 200 ms, the reply would come
        // after 1500 ms, and the bound of 1200 ms below lies between them. That leaves a slow
        // machine a second of slack, yet waiting for the reply would still fail.
        backend.route("POST", kSynthesize,
                      FakeReply::envelope(0, json(R"({"audio":"AAEC"})")).withDelay(1500ms));
        TtsApiClient client(backend.baseUrl(), 200ms, {});
        QElapsedTimer clock;
        clock.start();
        const auto outcome = awaitTask(synthesizeSample(client));
        QVERIFY(outcome.finished);
        QVERIFY2(clock.elapsed() < 1200, "the limit must end the wait, not the reply");
        const QString got = describe(outcome.error);
        // A timeout is reported under the same prefix as other transport failures, and the rest of
        // the text is left open.
        QVERIFY2(got.startsWith(QStringLiteral("语音合成请求失败：")), qPrintable(got));
    }

    void catalogue()
    {
        FakeBackend backend;
        // Entries of the wrong type are mixed in on purpose: "junk" among the voices and 7 among
        // the languages. They must be dropped without losing their neighbours, so three entries
        // become two in both lists.
        backend.route("GET", kCatalog, FakeReply::envelope(0, json(R"({
            "enabled": true, "fallback": false, "provider": "p", "model": "m", "requiresClientKey": true,
            "maxChars": 300, "speed": {"min": 0.5, "max": 3, "default": 1},
            "languages": [
              {"code": "zh-CN", "label": "中文", "direction": "ltr", "flag": "cn",
               "voices": [{"id": "zh-a", "label": "A", "gender": "male", "official": true},
                          {"id": "zh-b", "label": "B"}, "junk"],
               "dialects": [{"id": "mandarin", "label": "普通话", "style": "", "official": true},
                            {"id": "sichuan", "label": "四川话", "style": "四川话"}],
               "defaultVoice": "zh-b", "defaultDialect": "sichuan"},
              7,
              {"code": "ja", "voices": [], "dialects": []}
            ]})")));
        TtsApiClient client(backend.baseUrl(), 2s, QStringLiteral("k"));
        const auto outcome = awaitTask(client.fetchCatalog());
        QCOMPARE(describe(outcome.error), QStringLiteral("ok"));
        const TtsCatalog catalog = *outcome.value;
        // The client key goes with the catalogue request too, not just with synthesis.
        QCOMPARE(backend.requests("GET", kCatalog).first().header("X-Client-Key"), QByteArray("k"));

        QCOMPARE(catalog.enabled, true);
        QCOMPARE(catalog.fallback, false);
        QCOMPARE(catalog.min, 0.5);
        QCOMPARE(catalog.max, 3.0);
        QCOMPARE(catalog.languages.size(), 2);

        const TtsLanguage zh = *catalog.language(QStringLiteral("zh-CN"));
        QCOMPARE(zh.voices.size(), 2);
        QCOMPARE(zh.voices.at(0).gender, QStringLiteral("male"));
        QCOMPARE(zh.voices.at(0).official, true);
        // The second voice names neither gender nor official, so these are the defaults for absent
        // fields.
        QCOMPARE(zh.voices.at(1).gender, QStringLiteral("female"));
        QCOMPARE(zh.voices.at(1).official, false);
        QCOMPARE(zh.dialects.at(1).style, QStringLiteral("四川话"));
        QCOMPARE(zh.defaultVoice, QStringLiteral("zh-b"));
        QCOMPARE(zh.defaultDialect, std::optional<QString>(QStringLiteral("sichuan")));

        const TtsLanguage ja = *catalog.language(QStringLiteral("ja"));
        // Missing defaults read differently: the voice becomes an empty string, the dialect an
        // empty optional.
        QCOMPARE(ja.defaultVoice, QString());
        QVERIFY(!ja.defaultDialect);
        // An unknown language code finds nothing, unlike the voice and dialect lookups, which fall
        // back to the first entry.
        QVERIFY(!catalog.language(QStringLiteral("ko")));
    }

    void catalogueDefaults()
    {
        // Flags need a real JSON true; the string "true" and the number 1 both read as false.
        // Absent speed and languages give the range 0.75 to 2 and an empty list.
        const TtsCatalog catalog = TtsCatalog::fromJson(json(R"({"enabled": "true", "fallback": 1})"));
        QCOMPARE(catalog.enabled, false);
        QCOMPARE(catalog.fallback, false);
        QCOMPARE(catalog.min, 0.75);
        QCOMPARE(catalog.max, 2.0);
        QVERIFY(catalog.languages.isEmpty());
    }

    // The sheet divides by the range and makes one slider step per quarter; a range it cannot use reads
    // as the default one.
    void catalogueSpeedRange_data()
    {
        QTest::addColumn<QByteArray>("speed");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("wide but usable") << QByteArray(R"({"min": 0.25, "max": 4})") << 0.25 << 4.0;
        // A missing end is filled in from the default range before the check, so 0.75 to 3 is
        // usable.
        QTest::newRow("only a maximum") << QByteArray(R"({"max": 3})") << 0.75 << 3.0;
        // The smallest width that passes: 1.25 - 1 is exactly one quarter, while the 0.1 of the
        // "narrower than a step" row is refused.
        QTest::newRow("one step") << QByteArray(R"({"min": 1, "max": 1.25})") << 1.0 << 1.25;
        QTest::newRow("empty") << QByteArray(R"({"min": 1, "max": 1})") << 0.75 << 2.0;
        QTest::newRow("narrower than a step") << QByteArray(R"({"min": 1, "max": 1.1})") << 0.75 << 2.0;
        QTest::newRow("inverted") << QByteArray(R"({"min": 2, "max": 1})") << 0.75 << 2.0;
        // The missing maximum becomes 2, which puts the range upside down at 2.5 to 2. Both ends
        // then revert to the defaults, so the given 2.5 is lost as well.
        QTest::newRow("minimum above the default maximum") << QByteArray(R"({"min": 2.5})") << 0.75 << 2.0;
        // Finite and the right way round, but far too wide to use. The accepted maximum of 4 above
        // shows that the cap lies somewhere beyond that.
        QTest::newRow("huge maximum") << QByteArray(R"({"min": 0.75, "max": 1e12})") << 0.75 << 2.0;
        QTest::newRow("negative minimum") << QByteArray(R"({"min": -5, "max": 2})") << 0.75 << 2.0;
        // The minimum has to be greater than zero, not merely non-negative.
        QTest::newRow("zero minimum") << QByteArray(R"({"min": 0, "max": 2})") << 0.75 << 2.0;
    }

    void catalogueSpeedRange()
    {
        QFETCH(QByteArray, speed);
        QFETCH(double, min);
        QFETCH(double, max);
        // The row's object is spliced into an outer one, as in {"speed": {"max": 3}}.
        const TtsCatalog catalog = TtsCatalog::fromJson(json(R"({"speed": )" + speed + "}"));
        QCOMPARE(catalog.min, min);
        QCOMPARE(catalog.max, max);
    }

    // JSON has no way to write NaN or infinity, so these values go to usableRange directly instead
    // of through fromJson.
    void usableRangeRefusesNonFinite_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        const double inf = std::numeric_limits<double>::infinity();
        // Comparisons with NaN are false, so a check that merely rejects max < min would let it
        // through.
        QTest::newRow("NaN minimum") << std::nan("") << 2.0;
        QTest::newRow("NaN maximum") << 0.75 << std::nan("");
        QTest::newRow("infinite maximum") << 0.75 << inf;
        QTest::newRow("infinite minimum") << -inf << 2.0;
    }

    void usableRangeRefusesNonFinite()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QCOMPARE(TtsCatalog::usableRange(min, max), std::pair(0.75, 2.0));
    }

    void catalogueFailures_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("expected");

        // An empty array is still not an object, and must not be read as an empty catalogue.
        QTest::newRow("data not an object") << FakeReply::envelope(0, QJsonArray{})
                                            << QStringLiteral("TTS 目录返回格式错误|-|-");
        // A container of the wrong type fails the whole fetch, whereas a wrong entry inside a list
        // is skipped, as the catalogue test shows.
        QTest::newRow("speed not an object") << FakeReply::envelope(0, json(R"({"speed": 1})"))
                                             << QStringLiteral("无法连接语音合成后台：*");
        QTest::newRow("languages not an array") << FakeReply::envelope(0, json(R"({"languages": {}})"))
                                                << QStringLiteral("无法连接语音合成后台：*");
        // One malformed language is enough to lose the whole catalogue, since its "voices" is a
        // container and not a mere entry.
        QTest::newRow("voices not an array")
            << FakeReply::envelope(0, json(R"({"languages": [{"code": "en", "voices": "x"}]})"))
            << QStringLiteral("无法连接语音合成后台：*");
        QTest::newRow("status 500") << FakeReply::envelope(9, QJsonValue::Null, QStringLiteral("down"), 500)
                                    << QStringLiteral("down|9|500");
        QTest::newRow("connection closed") << FakeReply::closed() << QStringLiteral("无法连接语音合成后台：*");
    }

    void catalogueFailures()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, expected);

        FakeBackend backend;
        backend.route("GET", kCatalog, reply);
        TtsApiClient client(backend.baseUrl(), 2s, {});
        const auto outcome = awaitTask(client.fetchCatalog());
        QVERIFY(outcome.finished);
        const QString got = describe(outcome.error);
        if (expected.endsWith(u'*'))
            QVERIFY2(got.startsWith(expected.chopped(1)) && got.size() > expected.size(), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void voiceAndDialectLookups()
    {
        TtsLanguage language;
        // With empty lists there is no first entry to fall back to, so the lookups return nothing.
        QVERIFY(!language.voice(QStringLiteral("any")));
        QVERIFY(!language.dialect(QStringLiteral("any")));

        // The braces set just the id, which relies on it being the first member of both types.
        language.voices = {TtsVoice{QStringLiteral("a")}, TtsVoice{QStringLiteral("b")}};
        language.dialects = {TtsDialect{QStringLiteral("x")}, TtsDialect{QStringLiteral("y")}};
        QCOMPARE(language.voice(QStringLiteral("b"))->id, QStringLiteral("b"));
        // An id that is no longer offered yields the first entry, so a stored choice that has gone
        // still gives a usable voice.
        QCOMPARE(language.voice(QStringLiteral("gone"))->id, QStringLiteral("a"));
        QCOMPARE(language.dialect(QStringLiteral("y"))->id, QStringLiteral("y"));
        QCOMPARE(language.dialect(QStringLiteral("gone"))->id, QStringLiteral("x"));
    }

    // The bundled catalogue stands in when the service cannot be reached: every interface language must find
    // its built-in default voice in it, and only Chinese has dialects.
    void packagedFallbackCatalogue_data()
    {
        // An empty string in this column means that the language must have no dialects at all.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("dialect");
        const QList<std::pair<const char *, const char *>> defaults = {
            {"zh-CN", "zh-bingtang"}, {"en", "en-mia"},   {"ru", "ru-mia"},   {"fr", "fr-chloe"}, {"de", "de-mia"},
            {"es", "es-chloe"},       {"hi", "hi-moli"}, {"ja", "ja-moli"}, {"ko", "ko-moli"}};
        for (const auto &[code, voice] : defaults) {
            // The code is wrapped in a QByteArray so that == compares the text; on two plain char
            // pointers it would compare addresses.
            QTest::newRow(code) << QString::fromLatin1(code) << QString::fromLatin1(voice)
                                << (QByteArray(code) == "zh-CN" ? QStringLiteral("mandarin") : QString());
        }
    }

    void packagedFallbackCatalogue()
    {
        QFETCH(QString, code);
        QFETCH(QString, voice);
        QFETCH(QString, dialect);

        // The ":/" path reads from the Qt resources, so the catalogue has to be linked into the
        // test under this name.
        QFile file(QStringLiteral(":/assets/data/tts_catalog.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        const TtsCatalog catalog = TtsCatalog::fromJson(document.object());
        QVERIFY(catalog.fallback);
        QVERIFY(catalog.enabled);
        // Catches a language added to the interface but not to the bundled catalogue, even before
        // it has a row in the table above.
        QCOMPARE(catalog.languages.size(), AppLanguage::values().size());

        const std::optional<TtsLanguage> language = catalog.language(code);
        QVERIFY(language);
        QCOMPARE(language->defaultVoice, voice);
        // A successful lookup alone proves little, because an unknown id returns the first voice.
        // Comparing the id shows that the default really is in the list.
        QCOMPARE(language->voice(voice)->id, voice);
        QVERIFY(!language->voice(voice)->label.isEmpty());
        if (dialect.isEmpty()) {
            QVERIFY(language->dialects.isEmpty());
            QVERIFY(!language->defaultDialect);
        } else {
            QCOMPARE(language->defaultDialect, std::optional<QString>(dialect));
            QCOMPARE(language->dialect(dialect)->id, dialect);
            // The name the interface shows for the Chinese voice is kept apart from the catalogue,
            // so the two have to be changed together.
            QCOMPARE(language->voice(voice)->label, AppLanguage(AppLanguage::chinese).voiceLabel());
        }
    }
};

// Starts a QCoreApplication without any GUI, which gives the network code its event loop. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TtsApiTest)
#include "tst_tts_api.moc"
