// Checks the shipped interface-text files themselves: every language carries exactly the
// keys its sections must hold, keeps the placeholders the code fills in, and writes the
// brand the way each edition writes it.

#include "core/l10n/l10n.h"
#include "core/l10n/l10n_tables.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using KeySet = QSet<QString>;

const QString kTablesRoot = QStringLiteral(":/l10n/tables/");

// The English extra section must hold these keys and no other language may. initTestCase demands
// them in en, and keySets subtracts them from what every other file is expected to carry.
const QStringList kEnglishOnly{"splashTagline",         "syndicatedNote",        "shortcutCloseTab",
                               "shortcutSwitchSection", "shortcutBackHeadlines", "shortcutReaderZoom"};
// In English these sit in both main and extra. An edition section leaves them out, so a language
// without main supplies them through extra alone.
const QStringList kCommentKeys{"commentsEmpty", "commentHint", "commentLogin"};

// Writes *error on failure and leaves it untouched on success, so callers pass a fresh string and
// test it for emptiness. The returned object alone can't tell a failure from a file that holds {}.
QJsonObject readFile(const QString &name, QString *error) {
    QFile file(kTablesRoot + name);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("missing file ") + name;
        return {};
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = name + QStringLiteral(": ") + parse.errorString();
        return {};
    }
    return doc.object();
}

KeySet keysOf(const QJsonObject &object) {
    const QStringList keys = object.keys();
    return KeySet(keys.begin(), keys.end());
}

KeySet setOf(const QStringList &keys) {
    return KeySet(keys.begin(), keys.end());
}

// QSet order can change from run to run, so the keys are sorted to keep messages stable. Comparing
// the joined strings also lets QCOMPARE print both lists on a mismatch.
QString describe(const KeySet &keys) {
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted.join(u", ");
}

// Every "{name}" in a text.
KeySet placeholdersIn(const QString &text) {
    // Only ASCII letters count between the braces: {n} and {date} match, {0} does not.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]+\\}"));
    KeySet found;
    // next() advances the iterator, so the loop header needs no step. Repeats merge in the set: a
    // text with {n} twice yields one entry.
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The language's own texts, whichever section holds them.
QHash<QString, QString> ownTexts(const QJsonObject &file) {
    QHash<QString, QString> texts;
    // A section the file lacks reads as an empty object and adds nothing, so one list serves files
    // with main and files with edition. Order matters for the comment keys: insert() replaces, so
    // their extra text wins over the one in main.
    for (const char *section : {"main", "edition", "screen", "extra"}) {
        const QJsonObject rows = file.value(QLatin1String(section)).toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it)
            texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

} // namespace

// initTestCase loads English and derives the reference key sets from it; the table-driven tests
// then hold each language's file against them. actionLabels stands apart, since its file is keyed
// by label first and language second.
class TestL10nTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with its _data namesake by name and runs it once per row, here once per
    // language code.
    void keySets_data() { languages(); }
    void keySets();
    void textsAreNonEmptyStrings_data() { languages(); }
    void textsAreNonEmptyStrings();
    void placeholdersKept_data() { languages(); }
    void placeholdersKept();
    void brandForms_data();
    void brandForms();
    void brandNamedInFixedTexts_data() { languages(); }
    void brandNamedInFixedTexts();
    void actionLabels();

private:
    // Filled in initTestCase and only read afterwards. Qt Test runs none of the other tests if
    // initTestCase fails, so they can rely on it.
    QJsonObject m_english;
    KeySet m_mainKeys;
    KeySet m_extraKeys; // the extra table's English row
    KeySet m_screenKeys;

    static void languages();
    QJsonObject fileFor(const QString &code);
};

void TestL10nTables::languages() {
    QTest::addColumn<QString>("code");
    for (const QString &code : L10nTables::languageCodes())
        QTest::newRow(qPrintable(code)) << code;
}

QJsonObject TestL10nTables::fileFor(const QString &code) {
    QString error;
    const QJsonObject file = readFile(code + QStringLiteral(".json"), &error);
    // qFail records the failure but does not leave the calling test, which goes on with an empty
    // object. keySets asks currentTestFailed() for that reason, to avoid reporting every section
    // as missing as well.
    if (!error.isEmpty())
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return file;
}

// English is the reference for the key sets; its own shape is checked by keySets("en").
void TestL10nTables::initTestCase() {
    // languages() builds its rows from this same list, so a language dropped from it would simply
    // stop being tested; the fixed number makes that visible.
    QCOMPARE(L10nTables::languageCodes().size(), 10);
    QString error;
    m_english = readFile(QStringLiteral("en.json"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_mainKeys = keysOf(m_english.value(u"main").toObject());
    m_extraKeys = keysOf(m_english.value(u"extra").toObject());
    m_screenKeys = keysOf(m_english.value(u"screen").toObject());
    // A missing section would give an empty set here, and these totals catch it. They have to be
    // updated along with the tables when a key is added or removed.
    QCOMPARE(m_mainKeys.size(), 263);
    QCOMPARE(m_extraKeys.size(), 28);
    QCOMPARE(m_screenKeys.size(), 35);
    QVERIFY(m_extraKeys.contains(setOf(kEnglishOnly)));
    // Only the comment keys live in two tables, and no table holds the key "en".
    QCOMPARE(m_mainKeys & m_extraKeys, setOf(kCommentKeys));
    QVERIFY((m_mainKeys & m_screenKeys).isEmpty());
    QVERIFY((m_extraKeys & m_screenKeys).isEmpty());
    // 263 + 28 + 35 = 326, less the three comment keys counted twice, gives 323.
    QCOMPARE((m_mainKeys | m_extraKeys | m_screenKeys).size(), 323);
    QVERIFY(!(m_mainKeys | m_extraKeys | m_screenKeys).contains(QStringLiteral("en")));
}

void TestL10nTables::keySets() {
    QFETCH(QString, code);
    const QJsonObject file = fileFor(code);
    if (QTest::currentTestFailed())
        return;

    const bool isEnglish = code == u"en";
    // English and zh-CN keep their texts under main; the other languages use edition, which drops
    // the three comment keys and adds "en": 263 - 3 + 1 = 261 rows.
    const bool hasMain = isEnglish || code == u"zh-CN";
    QHash<QString, KeySet> expected;
    if (hasMain)
        expected.insert(QStringLiteral("main"), m_mainKeys);
    else
        expected.insert(QStringLiteral("edition"), (m_mainKeys - setOf(kCommentKeys)) | KeySet{"en"});
    expected.insert(QStringLiteral("extra"), isEnglish ? m_extraKeys : m_extraKeys - setOf(kEnglishOnly));
    expected.insert(QStringLiteral("screen"), m_screenKeys);

    // Compares the section names first, so a surplus or misspelt section fails too. For ru the
    // list must read "edition, extra, screen".
    QCOMPARE(describe(keysOf(file)), describe(KeySet(expected.keyBegin(), expected.keyEnd())));
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const KeySet actual = keysOf(file.value(it.key()).toObject());
        // Both differences are printed, so a renamed key shows up twice: its old name as missing
        // and its new one as unexpected.
        QVERIFY2(actual == it.value(), qPrintable(QStringLiteral("%1.%2: missing [%3], unexpected [%4]")
                                                      .arg(code, it.key(), describe(it.value() - actual),
                                                           describe(actual - it.value()))));
    }
    if (!hasMain)
        QCOMPARE(file.value(u"edition").toObject().value(u"en").toString(), QStringLiteral("English"));
}

void TestL10nTables::textsAreNonEmptyStrings() {
    QFETCH(QString, code);
    const QJsonObject file = fileFor(code);
    // Walks whatever sections the file has. One that isn't an object offers no rows here, but
    // keySets then reports its keys as missing.
    for (auto section = file.begin(); section != file.end(); ++section) {
        const QJsonObject rows = section.value().toObject();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            // Whitespace alone counts as empty. The message names the row as code.section.key.
            QVERIFY2(it.value().isString() && !it.value().toString().trimmed().isEmpty(),
                     qPrintable(code + u'.' + section.key() + u'.' + it.key()));
        }
    }
}

// A placeholder lost or renamed in translation would show "{n}" to the reader, or drop
// the count; an added one would never be filled.
void TestL10nTables::placeholdersKept() {
    QFETCH(QString, code);
    const QHash<QString, QString> english = ownTexts(m_english);
    const QHash<QString, QString> own = ownTexts(fileFor(code));

    // The loop further down compares English with itself in the en row and can't fail there, so
    // this list is what pins the English texts. A key that is absent reads as an empty string and
    // fails as well.
    const QList<QPair<QString, QString>> required{
        {"minAgo", "{n}"},   {"hourAgo", "{n}"},       {"dayAgo", "{n}"},    {"searchResultsFor", "{q}"},
        {"readTime", "{n}"}, {"readingStreak", "{n}"}, {"todayRead", "{n}"}, {"passkeyCreated", "{date}"},
    };
    for (const auto &[key, placeholder] : required) {
        QVERIFY2(english.value(key).contains(placeholder), qPrintable(QStringLiteral("en.") + key));
        QVERIFY2(own.value(key).contains(placeholder), qPrintable(code + u'.' + key));
    }
    // Keys that English lacks, such as "en" in an edition, have no reference and are skipped.
    for (auto it = own.begin(); it != own.end(); ++it) {
        const auto reference = english.constFind(it.key());
        if (reference == english.constEnd())
            continue;
        // Sets are compared, so a translation may reorder or repeat placeholders but not lose,
        // rename or add one.
        QVERIFY2(placeholdersIn(it.value()) == placeholdersIn(*reference),
                 qPrintable(code + u'.' + it.key() + QStringLiteral(": ") + it.value()));
    }
}

// Written out by hand instead of taken from languages(), so a new language needs its own row here.
void TestL10nTables::brandForms_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("about");

    QTest::newRow("en") << "en"
                        << "Tidra News"
                        << "About Tidra News";
    QTest::newRow("zh-CN") << "zh-CN"
                           << "Tidra News"
                           << "关于 Tidra News";
    QTest::newRow("ru") << "ru"
                        << "TidraНовости"
                        << "О компании TidraНовости";
    // The two columns can differ within one language: French joins the brand in appName but keeps
    // "Tidra News" in about.
    QTest::newRow("fr") << "fr"
                        << "TidraActualités"
                        << "À propos de Tidra News";
    QTest::newRow("de") << "de"
                        << "Tidra News"
                        << "Über Tidra News";
    QTest::newRow("es") << "es"
                        << "TidraNoticias"
                        << "Acerca de Tidra News";
    QTest::newRow("ar") << "ar"
                        << "تيدرا"
                        << "حول تيدرا نيوز";
    QTest::newRow("hi") << "hi"
                        << "Tidra News"
                        << "Tidra News के बारे में";
    QTest::newRow("ja") << "ja"
                        << "Tidra News"
                        << "ティドラニュースについて";
    QTest::newRow("ko") << "ko"
                        << "Tidra뉴스"
                        << "Tidra News 소개";
}

void TestL10nTables::brandForms() {
    QFETCH(QString, code);
    QFETCH(QString, appName);
    QFETCH(QString, about);

    // From the file and through the lookup, so an English fallback cannot pass for the brand.
    const QHash<QString, QString> own = ownTexts(fileFor(code));
    QCOMPARE(own.value(QStringLiteral("appName")), appName);
    QCOMPARE(own.value(QStringLiteral("about")), about);
    const L10n l10n(code);
    QCOMPARE(l10n.t(QStringLiteral("appName")), appName);
    QCOMPARE(l10n.t(QStringLiteral("about")), about);
}

// These texts keep the Latin "Tidra News" in every language, even where appName has another form,
// as in Arabic.
void TestL10nTables::brandNamedInFixedTexts() {
    QFETCH(QString, code);
    const QHash<QString, QString> own = ownTexts(fileFor(code));
    for (const char *key : {"aboutBody", "privacyBody", "readAloudSample", "managedByAdmin", "ttsAdminNote",
                            "ttsSecurityNote"}) {
        QVERIFY2(own.value(QLatin1String(key)).contains(u"Tidra News"), qPrintable(code + u'.' + key));
    }
    // Every edition names the same feedback address as the English text.
    static const QRegularExpression address(QStringLiteral("[\\w.+-]+@[\\w-]+(\\.[\\w-]+)+"));
    const QString feedbackAddress =
        address.match(ownTexts(m_english).value(QStringLiteral("feedbackBody"))).captured();
    // Every string contains the empty string, so without this check a failed match in English
    // would let all languages pass.
    QVERIFY(!feedbackAddress.isEmpty());
    QVERIFY2(own.value(QStringLiteral("feedbackBody")).contains(feedbackAddress), qPrintable(code));
}

void TestL10nTables::actionLabels() {
    QString error;
    const QJsonObject labels = readFile(QStringLiteral("action_labels.json"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(describe(keysOf(labels)), describe(KeySet{"copyTranslation", "copied", "exportTranslationPdf",
                                                       "translationPdfExported", "translationPdfError"}));
    // Nine codes: Arabic has a table file but no action labels.
    const KeySet codes{"en", "zh-CN", "ru", "fr", "de", "es", "hi", "ja", "ko"};
    for (auto it = labels.begin(); it != labels.end(); ++it)
        QCOMPARE(describe(keysOf(it.value().toObject())), describe(codes));
}

QTEST_GUILESS_MAIN(TestL10nTables)
#include "tst_l10n_tables.moc"
