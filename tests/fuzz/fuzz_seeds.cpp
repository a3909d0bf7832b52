// Writes the seed corpus of every fuzz target anew: the replies the tests' fake backend gives, each as its
// body with the HTTP status in front when it is not 200, and preference files as LocalStore writes them.
//
//     cmake --build build-test --target fuzz_seeds && build-test/tests/fuzz/fuzz_seeds tests/fuzz/corpus

#include "core/data/local_store.h"
#include "core/services/offline_store.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The corpus root, shared by the functions below. main sets it before the first seed function
// runs; a default QDir means the working directory, so an earlier writeSeed would put its files
// there. Seeds pass from the group functions through writeReply, or straight to writeSeed when
// they are not replies, and main later reads some of them back from this folder.
QDir g_out;

// The target is a folder under g_out and the name a file in it. A file of the same name is
// replaced, while others in the folder stay. A file that cannot be opened ends the whole run
// through qFatal.
void writeSeed(const QString &target, const QString &name, const QByteArray &bytes) {
    QDir dir(g_out.filePath(target));
    // Creates the target's folder together with any missing parents, the corpus root included; a
    // folder that already exists is fine.
    dir.mkpath(QStringLiteral("."));
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    // The bytes may sit in QFile's buffer until the file is closed by its destructor on return,
    // which is what lets main read the seed back later.
    file.write(bytes);
}

// The reverse of fuzz::replyFrom: only status and body go into the seed, so a 404 with body {}
// becomes "404 {}" and a 200 is the bare body.
void writeReply(const QString &target, const QString &name, const FakeReply &reply) {
    QByteArray bytes = reply.body;
    // replyFrom takes exactly three digits and a space off the front. A 200 body that itself began
    // that way would be read as a status.
    if (reply.status != 200)
        bytes.prepend(QByteArray::number(reply.status) + ' ');
    writeSeed(target, name, bytes);
}

// The brackets make any value a valid document for fromJson, and first() takes it out again: 42 is
// parsed as [42]. Text that does not parse gives an empty array and so an undefined value, with no
// error shown.
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// Replies every client can get: a refusal, the fake backend's answer to an unknown route, a body that is
// not JSON.
void writeFailures(const QString &target) {
    writeReply(target, QStringLiteral("refused-401"), account::refused(401, QStringLiteral("请先登录")));
    writeReply(target, QStringLiteral("not-found"),
               FakeReply::envelope(404, QJsonValue::Null, QStringLiteral("not found"), 404));
    // The seed holds "502 <html>bad gateway</html>", so the target gets status 502 and a body its
    // JSON parser must refuse.
    writeReply(target, QStringLiteral("not-json-502"), FakeReply::raw(502, "<html>bad gateway</html>", "text/html"));
}

// fuzz_content runs both its feed reader and its list reader on each of these, so every seed also
// tests the reader it was not made for.
void contentSeeds() {
    const QString t = QStringLiteral("content");
    QJsonObject rich = AppStateHarness::article(QStringLiteral("a2"), QStringLiteral("world"));
    rich.insert("subtitle", "Sub");
    rich.insert("image", "/media/covers/city.jpg");
    // Plain http is enough for a cover image but not for a video, which has to come out empty or
    // as https.
    rich.insert("videoUrl", "http://cdn.example/v.mp4");
    rich.insert("audio", QJsonObject{{"available", true}});
    rich.insert("tags", QJsonArray{"one", 2});
    // One address without a scheme and one file: address under another key. Each image that comes
    // out of the article must be https.
    rich.insert("images", QJsonArray{QJsonObject{{"url", "//cdn.example/i.png"}, {"alt", "a"}, {"after", 1}},
                                     QJsonObject{{"source_url", "file:///etc/passwd"}}});
    rich.insert("slug", "a-story");
    writeReply(t, QStringLiteral("feed"),
               AppStateHarness::feedReply({AppStateHarness::article(QStringLiteral("a1")), rich}, true));
    writeReply(t, QStringLiteral("feed-empty"), AppStateHarness::feedReply({}));
    // The second child has a name but no slug. checkChannel goes down the tree and wants a slug at
    // every level, so such a child may not come out with an empty one.
    writeReply(t, QStringLiteral("channels"),
               AppStateHarness::channelsReply(QJsonArray{
                   QJsonObject{{"slug", "news"},
                               {"name", "News"},
                               {"children", QJsonArray{QJsonObject{{"slug", "world"}}, QJsonObject{{"name", "x"}}}}},
                   QJsonObject{{"slug", "tech"}}}));
    // The first entry is filled in and has a number as its id; the second has no headline, and
    // fuzz_content accepts no advertisement whose headline is empty.
    writeReply(t, QStringLiteral("ads"),
               FakeReply::envelope(0, QJsonArray{QJsonObject{{"creativeId", 17},
                                                             {"headline", "Try it"},
                                                             {"sponsor", "Acme"},
                                                             {"image", "/ads/acme.png"},
                                                             {"targetUrl", "https://acme.example/"},
                                                             {"slot", "app-home"}},
                                                 QJsonObject{{"creativeId", "x"}}}));
    writeReply(t, QStringLiteral("content-error"), FakeReply::envelope(5, QJsonValue::Null, QStringLiteral("busy")));
    writeFailures(t);
}

void accountSeeds() {
    const QString t = QStringLiteral("account");
    const QDateTime read(QDate(2025, 3, 4), QTime(9, 30), Qt::UTC);
    // a1 appears twice among the bookmarks and twice in the history, at 9:30 and 9:31.
    // checkLibrary allows no repeats in either, so reading has to reduce them to one.
    const QJsonObject lib = account::library({QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a1")},
                                             {{QStringLiteral("a1"), read}, {QStringLiteral("a3"), read.addDays(-1)},
                                              {QStringLiteral("a1"), read.addSecs(60)}},
                                             {QStringLiteral("a9")});
    writeReply(t, QStringLiteral("session"), account::session(QStringLiteral("tok-1"), QStringLiteral("ann@example.com"), lib, true));
    writeReply(t, QStringLiteral("mfa-required"), account::mfaRequired(QStringLiteral("ch-1")));
    writeReply(t, QStringLiteral("ok"), account::ok());
    // Here the library is the data itself, while the session seed is given it as part of a larger
    // reply. fuzz_account reads both places, the "library" member and the whole object.
    writeReply(t, QStringLiteral("sync"), FakeReply::envelope(0, lib));
    writeReply(t, QStringLiteral("mfa-setup"),
               FakeReply::envelope(0, QJsonObject{{"secret", "JBSWY3DP"},
                                                  {"otpauthUri", "otpauth://totp/x?secret=JBSWY3DP"},
                                                  {"recoveryCodes", QJsonArray{"a-1", "b-2"}}}));
    // The second entry has a fractional id and neither name nor date, yet every passkey that is
    // returned must have a valid date and a name that is not null.
    writeReply(t, QStringLiteral("passkeys"),
               FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 3},
                                                                                   {"name", "Laptop"},
                                                                                   {"createdAt", "2025-01-02T03:04:05Z"}},
                                                                       QJsonObject{{"id", 4.5}}}}}));
    writeFailures(t);
}

void voicesSeeds() {
    const QString t = QStringLiteral("voices");
    // A Qt resource path, so the catalogue must be built into this program. Without it the run
    // stops here, after the content and account seeds are written.
    QFile packaged(QStringLiteral(":/assets/data/tts_catalog.json"));
    if (!packaged.open(QIODevice::ReadOnly))
        qFatal("no packaged voice catalogue");
    const QJsonObject catalogue = QJsonDocument::fromJson(packaged.readAll()).object();
    writeReply(t, QStringLiteral("catalogue"), FakeReply::envelope(0, catalogue));
    // Sound entries stand beside a string among the voices and a number among the languages, and
    // the last language has empty lists and no defaults.
    writeReply(t, QStringLiteral("catalogue-small"), FakeReply::envelope(0, json(R"({
        "enabled": true, "speed": {"min": 0.5, "max": 3},
        "languages": [{"code": "zh-CN", "voices": [{"id": "zh-a", "gender": "male", "official": true}, "junk"],
                       "dialects": [{"id": "mandarin", "label": "普通话"}], "defaultVoice": "zh-a",
                       "defaultDialect": "mandarin"}, 7, {"code": "ja", "voices": [], "dialects": []}]})")));
    writeReply(t, QStringLiteral("synthesis"), FakeReply::envelope(0, json(R"({"audio":"SUQzBA==","mimeType":"audio/wav","cached":true})")));
    writeReply(t, QStringLiteral("quota-500"), FakeReply::envelope(7, QJsonValue::Null, QStringLiteral("配额不足"), 500));
    writeFailures(t);
}

void notificationsSeeds() {
    const QString t = QStringLiteral("notifications");
    // Written as raw text: the items mix objects with 7 and null, one object has only an id, and
    // the unread count is a fraction.
    writeReply(t, QStringLiteral("page"), FakeReply::raw(200, R"({"code":0,"data":{"items":[{"id":2,"title":"Hi","body":"b","url":"https://x.example/","kind":"news","read":true,"createdAt":"2025-01-02T03:04:05Z"},7,null,{"id":1}],"unreadCount":4.6}})"));
    writeReply(t, QStringLiteral("count"), FakeReply::envelope(0, QJsonObject{{"unreadCount", 4}}));
    writeReply(t, QStringLiteral("interests"),
               account::interestsReply({QStringLiteral("world")}, {QStringLiteral("ai")}, {QStringLiteral("mine")}));
    writeReply(t, QStringLiteral("not-found-code"), FakeReply::envelope(40, QJsonValue::Null, QStringLiteral("通知不存在")));
    writeFailures(t);
}

void translationSeeds() {
    const QString t = QStringLiteral("translation");
    writeReply(t, QStringLiteral("article"),
               FakeReply::envelope(0, json(R"({"title":"عنوان","summary":"ملخص","paragraphs":["أ","ب",3,null],"cached":false})")));
    // The envelope has no code member. The entries vary as well: nameEn and name_en, an empty
    // code, a missing code and a bare string.
    writeReply(t, QStringLiteral("languages"),
               FakeReply::raw(200, R"({"data":{"languages":[{"code":"th","name":"泰语","nameEn":"Thai","popular":true},{"code":""},"ar",{"name":"无代码"},{"code":"fa-af","name_en":"Dari"},{"code":"x","rtl":true}]}})"));
    writeReply(t, QStringLiteral("code-set-500"), FakeReply::envelope(12, QJsonValue::Null, QStringLiteral("busy"), 500));
    writeFailures(t);
}

// LocalStore itself writes the first file, so the seed has the format fuzz_preferences opens.
// These are settings files, not replies, and go to writeSeed without a status.
void preferencesSeeds(const QString &workFolder) {
    const QString t = QStringLiteral("preferences");
    const QDateTime now(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    const QString path = QDir(workFolder).filePath(QStringLiteral("prefs.ini"));
    {
        LocalStore store = LocalStore::openFile(path, [now] { return now; });
        store.writeLanguage(AppLanguage::english);
        store.writeTheme(ThemeMode::dark);
        store.writeTextScale(1.15);
        store.writeOnboarded();
        store.writeNotifications(false);
        store.writeOffline(true);
        store.writeRate(1.25);
        store.writeVoiceSelections({{QStringLiteral("en"), QStringLiteral("en-a")}});
        store.writeDialectSelections({{QStringLiteral("zh-CN"), QStringLiteral("sichuan")}});
        // A leading @ marks a typed value in QSettings' INI text, and commas and quotes shape its
        // lists. This id and the second search below therefore need escaping to read back the
        // same.
        store.writeBookmarks({QStringLiteral("a1"), QStringLiteral("a 2"), QStringLiteral("@a3")});
        store.writeHistory({{QStringLiteral("a1"), now}, {QStringLiteral("a2"), now.addDays(-2)}});
        store.writeSearches({QStringLiteral("climate"), QStringLiteral("气候, \"x\"")});
        store.prefs().setValue(QString::fromLatin1(prefkeys::kLegacyToken), QStringLiteral("tok-legacy"));
        OfflineCache cache(store, [] { return AppLanguage(AppLanguage::english); });
        cache.put(OfflineArticle{QStringLiteral("a1"), QStringLiteral("en"), QStringLiteral("Title"),
                                 QStringLiteral("Summary"), {QStringLiteral("One."), QStringLiteral("Two.")},
                                 QStringLiteral("assets/images/city.jpg"), now.addDays(-1), now});
        // QSettings may hold changes in memory; this puts them in the file before it is opened by
        // path below.
        store.sync();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no preferences written");
    writeSeed(t, QStringLiteral("written"), file.readAll());
    // Values of the wrong kind: abc and inf for numbers that must read as finite, a1 twice in
    // bookmarks that must not repeat, a number as a voice, and a history item that is not JSON.
    writeSeed(t, QStringLiteral("hand-edited"),
              "[General]\nsettings.language=ja\nsettings.theme=light\nsettings.textScale=abc\nsettings.rate=inf\n"
              "settings.onboarded=1\nsettings.ttsVoiceSelections=\"{\\\"en\\\":3}\"\n"
              "library.bookmarks=a1, a1, a2\nlibrary.history=\"{\\\"id\\\":\\\"a1\\\"}\", not json\n");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1]));
    // Holds only the preferences file while it is being made, and is removed when main returns.
    QTemporaryDir work;
    contentSeeds();
    accountSeeds();
    voicesSeeds();
    notificationsSeeds();
    translationSeeds();
    preferencesSeeds(work.path());
    // The envelope target reads every reply: it gets a few of each kind.
    for (const QString &from : {QStringLiteral("content"), QStringLiteral("account"), QStringLiteral("voices"),
                                QStringLiteral("notifications"), QStringLiteral("translation")}) {
        // Reads what was written above, so this loop has to follow the seed functions.
        const QDir dir(g_out.filePath(from));
        // The first three by name: in a fresh content folder these are ads, channels and
        // content-error, so a new seed with an early name pushes another out.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name).mid(0, 3)) {
            QFile seed(dir.filePath(name));
            seed.open(QIODevice::ReadOnly);
            // The group's name in front keeps equal names apart, such as account-not-found and
            // voices-not-found. Any status prefix is already in the bytes.
            writeSeed(QStringLiteral("envelope"), from + QLatin1Char('-') + name, seed.readAll());
        }
    }
    // Too short for a status prefix, so it is a 200 reply with the body 42: valid JSON that is not
    // an object, for which checkEnvelope expects no code, data or message.
    writeSeed(QStringLiteral("envelope"), QStringLiteral("scalar"), "42");
    return 0;
}
