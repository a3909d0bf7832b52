/*
 * Runs LocalStore against real INI files in temporary folders. The reading tests prepare a file,
 * by hand or through QSettings, and open a store on it with a fixed clock; the writing tests go
 * through the store, call sync() to get the data onto disk, and then look at the file through
 * QSettings, as raw bytes or with another store. QSettings objects on one path share cached data
 * within a process, so tests use new file names, or a copy, where the stored text itself matters.
 * The last tests cover file permissions and writes that cannot succeed.
 */
#include "data/local_store.h"
#include "models/tts_catalog.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock handed to every store made by storeFor. History entries without a usable time take
// this value, so the tests can compare it exactly.
const QDateTime kNow = QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::LocalTime);

// An INI file written by hand, as another run of the program would leave it: INI keeps no types, so every
// value comes back as text, which is exactly what a fresh start sees.
QString writeIni(const QTemporaryDir &dir, const QByteArray &body)
{
    // The counter runs on across all tests and folders, so no two calls share a path: prefs-1.ini,
    // prefs-2.ini and so on. That matters in m_dir, where reusing a name could serve settings
    // cached from an earlier test.
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("prefs-%1.ini").arg(++counter));
    QFile file(path);
    // [General] is where QSettings keeps keys that have no group. The keys here use dots, not the
    // slash QSettings splits groups on, so "settings.theme" is one plain key in that section.
    if (file.open(QIODevice::WriteOnly))
        file.write("[General]\n" + body);
    // The QFile closes as it goes out of scope on return, so the body is on disk before the caller
    // opens a store on the path.
    return path;
}

LocalStore storeFor(const QString &path)
{
    return LocalStore::openFile(path, [] { return kNow; });
}

} // namespace

class LocalStoreTest : public QObject {
    Q_OBJECT

private:
    // Shared by the tests that only need a hand-written file, and removed with the test object.
    // Tests that pick fixed file names or write through a store make a folder of their own.
    QTemporaryDir m_dir;

private slots:
    // The file holds just the section header, so each reader has to supply its own default.
    // Notifications are the one switch here that starts on, and a missing token is an empty
    // optional, not an empty string.
    void defaultsWhenEmpty()
    {
        const LocalStore store = storeFor(writeIni(m_dir, ""));
        QCOMPARE(store.readLanguage(), AppLanguage(AppLanguage::chinese));
        QCOMPARE(store.readTheme(), ThemeMode::system);
        QCOMPARE(store.readTextScale(), 1.0);
        QCOMPARE(store.readOnboarded(), false);
        QCOMPARE(store.readNotifications(), true);
        QCOMPARE(store.readOffline(), false);
        QCOMPARE(store.readRate(), 1.0);
        QVERIFY(store.readVoiceSelections().isEmpty());
        QVERIFY(store.readBookmarks().isEmpty());
        QVERIFY(store.readHistory().isEmpty());
        QVERIFY(store.readSearches().isEmpty());
        QVERIFY(!store.readAuthToken().has_value());
    }

    void untypedValuesFromAFreshStart()
    {
        // Each value differs from the default checked in defaultsWhenEmpty, so a reader that
        // failed to convert the text and fell back would be caught.
        const LocalStore store = storeFor(writeIni(m_dir, "settings.language=ja\n"
                                                          "settings.theme=dark\n"
                                                          "settings.textScale=1.15\n"
                                                          "settings.onboarded=true\n"
                                                          "settings.notifications=false\n"
                                                          "settings.offline=true\n"
                                                          "settings.rate=1.5\n"
                                                          "library.searches=only\n"));
        QCOMPARE(store.readLanguage(), AppLanguage(AppLanguage::japanese));
        QCOMPARE(store.readTheme(), ThemeMode::dark);
        QCOMPARE(store.readTextScale(), 1.15);
        QCOMPARE(store.readOnboarded(), true);
        QCOMPARE(store.readNotifications(), false);
        QCOMPARE(store.readOffline(), true);
        QCOMPARE(store.readRate(), 1.5);
        // A one-item list is stored as a plain value.
        QCOMPARE(store.readSearches(), QStringList{QStringLiteral("only")});
    }

    void oddStoredValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("scale");
        // Theme names match by exact case, so "Dark" falls back to system and not to dark.
        QTest::newRow("capital D theme") << QByteArray("settings.theme=Dark\n") << "zh-CN" << int(ThemeMode::system) << 1.0;
        // An unknown language reads as English, while a missing one reads as Chinese, as the rows
        // without a language key show.
        QTest::newRow("unknown language") << QByteArray("settings.language=ar\n") << "en" << int(ThemeMode::system) << 1.0;
        // Text that is no number gives the default scale of 1.0, not the 0 a failed conversion
        // would yield.
        QTest::newRow("text under a number") << QByteArray("settings.textScale=big\n") << "zh-CN" << int(ThemeMode::system) << 1.0;
        QTest::newRow("light") << QByteArray("settings.theme=light\nsettings.textScale=0.9\n") << "zh-CN" << int(ThemeMode::light) << 0.9;
    }

    void oddStoredValues()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, language);
        QFETCH(int, theme);
        QFETCH(double, scale);
        const LocalStore store = storeFor(writeIni(m_dir, ini));
        QCOMPARE(store.readLanguage().code(), language);
        QCOMPARE(int(store.readTheme()), theme);
        QCOMPARE(store.readTextScale(), scale);
    }

    // Any finite number reads back from the file; only a rate some catalogue could offer is kept.
    void storedRateBounds_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<double>("rate");
        // Finite values outside the range are pulled to the nearest end: -3 and 0 go up to
        // kSlowest, 1e300 comes down to kFastest.
        QTest::newRow("negative") << QByteArray("settings.rate=-3\n") << TtsCatalog::kSlowest;
        QTest::newRow("zero") << QByteArray("settings.rate=0\n") << TtsCatalog::kSlowest;
        QTest::newRow("huge") << QByteArray("settings.rate=1e300\n") << TtsCatalog::kFastest;
        // "inf" parses as a number but isn't finite, so it is not clamped to kFastest; the default
        // of 1.0 is used.
        QTest::newRow("infinite") << QByteArray("settings.rate=inf\n") << 1.0;
        // Kept unchanged, so kFastest can't be lowered under 2.75 without breaking this row. The
        // next one pins the other end in the same way: kSlowest must not rise above 0.25.
        QTest::newRow("wider catalogue's choice") << QByteArray("settings.rate=2.75\n") << 2.75;
        QTest::newRow("slowest") << QByteArray("settings.rate=0.25\n") << 0.25;
    }

    void storedRateBounds()
    {
        QFETCH(QByteArray, ini);
        QFETCH(double, rate);
        QCOMPARE(storeFor(writeIni(m_dir, ini)).readRate(), rate);
    }

    void selectionMaps_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected"); // key=value pairs
        QTest::newRow("object") << R"({"en":"ava","zh-CN":"xiaoxiao"})" << QStringList{"en=ava", "zh-CN=xiaoxiao"};
        // Values that aren't text are turned into their JSON spelling, so null becomes the word
        // "null" and the entry is kept.
        QTest::newRow("non-text values") << R"({"a":1,"b":null,"c":true,"d":1.5})"
                                         << QStringList{"a=1", "b=null", "c=true", "d=1.5"};
        // Valid JSON of the wrong shape, broken JSON and an empty string all end as an empty map.
        QTest::newRow("array") << R"(["en","ava"])" << QStringList{};
        QTest::newRow("broken json") << R"({"en":)" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void selectionMaps()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.ini"));
        {
            // QSettings does the INI quoting that JSON text needs. The inner scope matters: its
            // destructor writes the file before the store opens it.
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(QString::fromLatin1(prefkeys::kVoiceSelections), json);
            raw.setValue(QString::fromLatin1(prefkeys::kDialectSelections), json);
        }
        const LocalStore store = storeFor(path);
        // Both maps are stored in the same form, so one JSON text is put under both keys and must
        // read back alike from each.
        for (const auto &map : {store.readVoiceSelections(), store.readDialectSelections()}) {
            // The list comparison is sensitive to order, which is why the expected pairs are
            // written in key order.
            QStringList pairs;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                pairs.append(it.key() + QLatin1Char('=') + it.value());
            QCOMPARE(pairs, expected);
        }
    }

    void bookmarksKeepFirstPlace()
    {
        // QSettings splits the line at the commas into b, a, b, c, a. Later repeats are dropped
        // and the first positions stay, which leaves b, a, c.
        const LocalStore store = storeFor(writeIni(m_dir, "library.bookmarks=b, a, b, c, a\n"));
        QCOMPARE(store.readBookmarks(), (QStringList{"b", "a", "c"}));
    }

    void historySkipsBrokenItems()
    {
        // An entry needs a text id, and readAt, if there, must be text. That drops five of the
        // eight items: the non-JSON one, the one without an id, the numeric id, the array and the
        // numeric readAt.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.ini"));
        {
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(QString::fromLatin1(prefkeys::kHistory),
                         QStringList{
                             R"({"id":"good","readAt":"2026-02-01T08:00:00.250Z"})",
                             R"(not json)",
                             R"({"readAt":"2026-02-01T08:00:00Z"})",
                             R"({"id":7})",
                             R"(["id","x"])",
                             R"({"id":"wrong-time-type","readAt":5})",
                             R"({"id":"bad-time","readAt":"yesterday"})",
                             R"({"id":"no-time"})",
                         });
        }
        const QList<HistoryEntry> history = storeFor(path).readHistory();
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(0).id, QStringLiteral("good"));
        // The quarter second and the UTC marker must survive parsing.
        QCOMPARE(history.at(0).readAt, QDateTime(QDate(2026, 2, 1), QTime(8, 0, 0, 250), Qt::UTC));
        QCOMPARE(history.at(1).id, QStringLiteral("bad-time"));
        // A time that is text but can't be parsed doesn't cost the reader the entry: it is kept
        // and dated with the store's clock. A missing readAt is treated the same way.
        QCOMPARE(history.at(1).readAt, kNow);
        QCOMPARE(history.at(2).id, QStringLiteral("no-time"));
        QCOMPARE(history.at(2).readAt, kNow);
    }

    void historyRoundTripThroughAFreshRead()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("w.ini"));
        // One local and one UTC time, both with milliseconds, because the two are written
        // differently: only the UTC one carries a Z.
        const QList<HistoryEntry> history{
            {QStringLiteral("local"), QDateTime(QDate(2026, 1, 2), QTime(23, 30, 0, 5), Qt::LocalTime)},
            {QStringLiteral("utc"), QDateTime(QDate(2026, 1, 3), QTime(1, 2, 3, 400), Qt::UTC)},
        };
        {
            LocalStore store = storeFor(written);
            store.writeHistory(history);
            store.writeBookmarks({QStringLiteral("x"), QStringLiteral("y")});
            // Pushes the changes to disk; the file is copied and read as bytes straight after this
            // block.
            store.sync();
        }
        // Copy the file so the read does not come from this process's settings cache.
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        QVERIFY(QFile::copy(written, copy));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Comparing the entries after reading is not enough. On a machine whose zone is UTC, a
        // lost or added Z would still give the same instant, so the stored text is checked too.
        QVERIFY2(raw.contains(R"(2026-01-02T23:30:00.005)") && !raw.contains("23:30:00.005Z"), raw.constData());
        QVERIFY2(raw.contains(R"(2026-01-03T01:02:03.400Z)"), raw.constData());
        const LocalStore fresh = storeFor(copy);
        QCOMPARE(fresh.readHistory(), history);
        QCOMPARE(fresh.readBookmarks(), (QStringList{"x", "y"}));
    }

    void clearLibraryAndLegacyToken()
    {
        QTemporaryDir dir;
        // The history line is a single JSON item with its quotes escaped for INI. It comes back as
        // a plain value, like the one-item search list above.
        const QString path = writeIni(dir, "library.bookmarks=a, b\n"
                                           "library.history=\"{\\\"id\\\":\\\"a\\\"}\"\n"
                                           "library.searches=q1, q2\n"
                                           "account.token=legacy-secret\n"
                                           "settings.language=fr\n");
        LocalStore store = storeFor(path);
        QCOMPARE(store.readAuthToken(), std::optional<QString>(QStringLiteral("legacy-secret")));
        // Removes the token alone; the bookmarks check below shows that the library is left in
        // place.
        store.clearAuthToken();
        QVERIFY(!store.readAuthToken().has_value());
        QVERIFY(!store.readBookmarks().isEmpty());
        // A QCoro task starts running when it is called, and nothing here waits for it. The checks
        // that follow therefore rely on clearLibrary() finishing without suspending.
        [&]() -> QCoro::Task<void> { co_await store.clearLibrary(); }();
        QVERIFY(store.readBookmarks().isEmpty());
        QVERIFY(store.readHistory().isEmpty());
        QVERIFY(store.readSearches().isEmpty());
        // Settings are not part of the library.
        QCOMPARE(store.readLanguage(), AppLanguage(AppLanguage::french));
    }

    // Reads the file through QSettings instead of the store's readers, so a writer and a reader
    // that agreed on a wrong format would still fail. Language and theme are stored as their text
    // names, selections as compact JSON.
    void writersStoreWhatReadersExpect()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rw.ini"));
        {
            LocalStore store = storeFor(path);
            store.writeLanguage(AppLanguage::korean);
            store.writeTheme(ThemeMode::light);
            store.writeOnboarded();
            store.writeVoiceSelections({{QStringLiteral("en"), QStringLiteral("ava")}});
            store.sync();
        }
        QSettings raw(dir.filePath(QStringLiteral("rw.ini")), QSettings::IniFormat);
        QCOMPARE(raw.value(QString::fromLatin1(prefkeys::kLanguage)).toString(), QStringLiteral("ko"));
        QCOMPARE(raw.value(QString::fromLatin1(prefkeys::kTheme)).toString(), QStringLiteral("light"));
        QCOMPARE(raw.value(QString::fromLatin1(prefkeys::kVoiceSelections)).toString(), QStringLiteral(R"({"en":"ava"})"));
        LocalStore store = storeFor(path);
        QCOMPARE(store.readOnboarded(), true);
        store.resetOnboarding();
        // Read without a sync() in between: a store sees its own changes at once.
        QCOMPARE(store.readOnboarded(), false);
    }
#ifdef Q_OS_UNIX
    // History, searches and article copies are nobody else's: the preferences file is 0600, and the
    // application's own folder that holds it 0700; a file given by path is narrowed, its folder left alone.
    void preferencesFileIsPrivate()
    {
        // Keeps just the group and other bits, so an empty result means nobody but the owner has
        // access. Owner bits are not looked at.
        const auto modeOf = [](const QString &path) {
            return QFile::permissions(path) &
                   (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        };
        QTemporaryDir config;
        // The config path and both names have to be set before open(), which takes no path. The
        // startsWith check below confirms that the file landed in the temporary folder and not in
        // the user's real settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QCoreApplication::setOrganizationName(QStringLiteral("TidraNewsTest"));
        QCoreApplication::setApplicationName(QStringLiteral("TidraNewsTest"));
        QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("TidraNewsTest"))));
        // The folder exists beforehand with mode 0705, so open() has to narrow it; creating new
        // folders with the right mode would not be enough to pass.
        QVERIFY(QFile::setPermissions(config.filePath(QStringLiteral("TidraNewsTest")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
        {
            LocalStore opened = *awaitTask(LocalStore::open()).value;
            opened.writeSearches({QStringLiteral("a search")});
            opened.sync();
            const QString file = opened.prefs().fileName();
            QVERIFY2(file.startsWith(config.path()), qPrintable(file));
            QCOMPARE(modeOf(file), QFileDevice::Permissions());
            QCOMPARE(modeOf(QFileInfo(file).absolutePath()), QFileDevice::Permissions());
            // Written again and again, the file stays the reader's.
            opened.writeSearches({QStringLiteral("another")});
            // QSettings normally saves by writing a new file and renaming it over the old one, so
            // the mode can change with each save and not just the first. Hence the second round.
            opened.sync();
            QCOMPARE(modeOf(file), QFileDevice::Permissions());
        }

        QTemporaryDir dir;
        const QString path = writeIni(dir, "settings.language=en\n");
        // Starts as 0644, the usual mode of a file made by hand, so the store has to take the read
        // bits away.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        LocalStore store = LocalStore::openFile(path);
        store.writeTheme(ThemeMode::dark);
        store.sync();
        QCOMPARE(modeOf(path), QFileDevice::Permissions());
    }
#endif

    // A preferences folder that cannot be made (a file stands where it would be: no write gets through, not
    // even as root): one warning line, without keys or values, and the run goes on with what was written.
    void failedWritesWarnOnceAndKeepTheValues()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A Qt message handler is a plain function pointer, so the lambda can't capture. A static
        // list can be used without capturing; it is cleared because it outlives the call.
        static QStringList warnings;
        warnings.clear();
        // The handler applies to the whole process, so the previous one is kept and put back once
        // the store is gone.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                    const QString &message) {
            if (type == QtWarningMsg)
                warnings.append(message);
        });
        {
            // "blocker" is a regular file, so no folder can be created beneath it and every write
            // to disk fails.
            LocalStore store = LocalStore::openFile(dir.filePath(QStringLiteral("blocker/prefs/prefs.ini")));
            store.writeBookmarks({QStringLiteral("secret-id")});
            store.writeSearches({QStringLiteral("secret query")});
            // Pushed on the next turn of the event loop, as every change is.
            QTRY_COMPARE(warnings.size(), 1);
            // A further change and an explicit sync after the first warning must not add a second
            // line.
            store.writeTheme(ThemeMode::dark);
            store.sync();
            // Lets the event loop turn, so a push still waiting there runs before the warnings are
            // counted.
            QTest::qWait(20);
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(store.readBookmarks(), QStringList{QStringLiteral("secret-id")});
            QCOMPARE(store.readSearches(), QStringList{QStringLiteral("secret query")});
            QCOMPARE(store.readTheme(), ThemeMode::dark);
        }
        qInstallMessageHandler(previous);
        // Both stored values contain "secret" so that a leak of either one into the message can be
        // found by one search. The next check does the same for the key names through their
        // "library." prefix.
        QVERIFY2(!warnings.first().contains(QLatin1String("secret")), qPrintable(warnings.first()));
        QVERIFY(!warnings.first().contains(QLatin1String("library.")));
    }
};

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "tst_local_store.moc"
