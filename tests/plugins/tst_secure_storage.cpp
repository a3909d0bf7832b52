/*
 * Tests the keychain-backed storage at three levels: the mapping of QtKeychain errors to a status,
 * the storage itself against a real Secret Service, and the session token store on top of it.
 * Tests that need a keyring start with REQUIRE_KEYRING, which skips them or fails them depending
 * on the environment. The case without a Secret Service needs a different environment, so that
 * test starts this same program again as a child and judges it by its exit code, its output and
 * the files it left.
 */
#include "secure_storage/secure_storage_plugin.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/services/secure_token_store.h"

#include "support/await_task.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <qt6keychain/keychain.h>

using Status = SecureStorage::Status;
// Lets the status be used as a Qt Test data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SecureStorage::Status)

namespace {

// Set by tests/plugins/with_keyring.sh, which gives the test a private bus with an unlocked keyring.
bool insideKeyringWrapper()
{
    // Only the presence of the variable counts, not its value.
    return qEnvironmentVariableIsSet("TIDRANEWS_KEYRING");
}

// CTest runs the test through the wrapper and sets TIDRANEWS_REQUIRE_KEYRING: there a missing keyring is a
// failure, not a skip.
#define REQUIRE_KEYRING()                                                                                  \
    do {                                                                                                   \
        if (!insideKeyringWrapper()) {                                                                     \
            if (qEnvironmentVariableIsSet("TIDRANEWS_REQUIRE_KEYRING"))                                    \
                QFAIL("no keyring: the wrapper tests/plugins/with_keyring.sh did not set one up");         \
            QSKIP("needs a Secret Service: run through tests/plugins/with_keyring.sh");                   \
        }                                                                                                  \
    } while (false)

// Set for the child process of reportsUnavailableWithoutSecretService.
constexpr char kNoBusChild[] = "TIDRANEWS_SECURE_STORAGE_NO_BUS";

// This helper and the two below take the value straight from the outcome, so they suit calls that
// report trouble through a Status and not through an exception.
Status write(SecureStorage &storage, const QString &key, const QString &value)
{
    return *awaitTask(storage.write(key, value)).value;
}

SecureStorage::ReadResult read(SecureStorage &storage, const QString &key)
{
    return *awaitTask(storage.read(key)).value;
}

Status remove(SecureStorage &storage, const QString &key)
{
    return *awaitTask(storage.remove(key)).value;
}

// Whether `needle` appears in any file below `root`.
QString fileContaining(const QString &root, const QByteArray &needle)
{
    // Hidden entries are included because keyrings and settings usually live in dot directories,
    // which would otherwise be left out of the search.
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Files that cannot be opened are passed over. The path of the first match is returned, so
        // a failed comparison with the empty string names the file that holds the value.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return file.fileName();
    }
    return {};
}

QString lookUpWithSecretTool(const QString &service, const QString &key)
{
    QProcess tool;
    // Finds the entry by the attributes QtKeychain stores with it: the service name as "server"
    // and the key as "user".
    tool.start(QStringLiteral("secret-tool"), {"lookup", "server", service, "user", key});
    // A tool that is not installed, hangs for ten seconds or finds nothing gives an empty string,
    // which then fails the comparison with the stored value.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {};
    // Not trimmed, since the value under test ends in a blank that must survive.
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

class TestSecureStorage : public QObject {
    Q_OBJECT

private slots:
    void mapsKeychainErrors_data();
    void mapsKeychainErrors();
    void registersItself();
    void roundTripsThroughTheSecretService();
    void keepsTheSessionTokenAcrossRuns();
    void reportsUnavailableWithoutSecretService();
};

void TestSecureStorage::mapsKeychainErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<Status>("status");
    QTest::newRow("no error") << int(QKeychain::NoError) << Status::Ok;
    QTest::newRow("entry not found") << int(QKeychain::EntryNotFound) << Status::NotFound;
    QTest::newRow("could not delete") << int(QKeychain::CouldNotDeleteEntry) << Status::Failed;
    QTest::newRow("denied by user") << int(QKeychain::AccessDeniedByUser) << Status::Failed;
    QTest::newRow("denied") << int(QKeychain::AccessDenied) << Status::Failed;
    QTest::newRow("no backend") << int(QKeychain::NoBackendAvailable) << Status::Unavailable;
    QTest::newRow("not implemented") << int(QKeychain::NotImplemented) << Status::Unavailable;
    // No session bus, no Secret Service on it, a locked keyring: QtKeychain only says "other".
    QTest::newRow("other") << int(QKeychain::OtherError) << Status::Unavailable;
}

void TestSecureStorage::mapsKeychainErrors()
{
    QFETCH(int, error);
    QFETCH(Status, status);
    QCOMPARE(KeychainSecureStorage::statusFor(error), status);
}

void TestSecureStorage::registersItself()
{
    PlatformRegistry registry;
    registerSecureStoragePlugin(registry.registrarFor(QString::fromLatin1(pluginnames::kSecureStorage)));
    // Checks the concrete type, and a null pointer fails the cast as well.
    QVERIFY(dynamic_cast<KeychainSecureStorage *>(registry.secureStorage()));
}

void TestSecureStorage::roundTripsThroughTheSecretService()
{
    // Expanded in the test function itself because QSKIP and QFAIL work by returning from the
    // function they are written in.
    REQUIRE_KEYRING();
    const QString service = QStringLiteral("TidraNewsTest");
    const QString key = QStringLiteral("round.trip");
    // Mixes scripts and symbols and ends in a blank, so wrong encoding or trimming on the way
    // would show.
    const QString value = QStringLiteral("令牌 ✓ tok-Ünïcode ");
    KeychainSecureStorage storage(service);

    // Relies on a keyring without an entry from an earlier run, and the removal at the end
    // restores that state.
    QCOMPARE(read(storage, key).status, Status::NotFound);
    QCOMPARE(write(storage, key, value), Status::Ok);
    const SecureStorage::ReadResult first = read(storage, key);
    QCOMPARE(first.status, Status::Ok);
    QCOMPARE(first.value, value);
    // It is in the Secret Service itself, where other programs of the desktop see it too.
    QCOMPARE(lookUpWithSecretTool(service, key), value);
    // ... and in no plain file of this user (the keyring's own file is encrypted).
    QCOMPARE(fileContaining(QDir::homePath(), value.toUtf8()), QString());

    // Writing to an existing key replaces its value.
    QCOMPARE(write(storage, key, QStringLiteral("second")), Status::Ok);
    QCOMPARE(read(storage, key).value, QStringLiteral("second"));
    // Entries of other keys stay apart.
    QCOMPARE(read(storage, QStringLiteral("other.key")).status, Status::NotFound);

    QCOMPARE(remove(storage, key), Status::Ok);
    QCOMPARE(read(storage, key).status, Status::NotFound);
    QCOMPARE(remove(storage, key), Status::Ok); // nothing there: still a success
}

void TestSecureStorage::keepsTheSessionTokenAcrossRuns()
{
    REQUIRE_KEYRING();
    KeychainSecureStorage storage;
    {
        // The scope ends the first store before the next one reads. A store can answer from its
        // own memory, as the child process below shows, so only a second one proves that the token
        // was really saved.
        SecureTokenStore store(&storage);
        // Written with a trailing blank and expected back without it. The trimming belongs to the
        // token store, as the storage alone keeps blanks.
        QVERIFY(*awaitTask(store.write(QStringLiteral("session-tok "))).value);
    }
    SecureTokenStore nextRun(&storage);
    QCOMPARE(*awaitTask(nextRun.read()).value, std::optional<QString>(QStringLiteral("session-tok")));
    // Wraps the removal in a task that yields a value, so that awaitTask can report whether it
    // went through.
    const auto removed = [](SecureTokenStore &store) -> QCoro::Task<int> {
        co_await store.remove();
        co_return 0;
    };
    QVERIFY(awaitTask(removed(nextRun)).succeeded());
    // Asks the storage directly, so the store's own memory cannot influence the answer.
    QCOMPARE(read(storage, QString::fromLatin1(SecureTokenStore::kKey)).status, Status::NotFound);
}

void TestSecureStorage::reportsUnavailableWithoutSecretService()
{
    // The same function serves parent and child. Without this variable the child would take the
    // parent's path and start yet another process.
    if (qEnvironmentVariableIsSet(kNoBusChild)) {
        // The child: a session bus address that leads nowhere and no display to start one from.
        KeychainSecureStorage storage(QStringLiteral("TidraNewsTest"));
        QCOMPARE(write(storage, QStringLiteral("k"), QStringLiteral("NO-BUS-SECRET")), Status::Unavailable);
        QCOMPARE(read(storage, QStringLiteral("k")).status, Status::Unavailable);
        SecureTokenStore store(&storage);
        // False says that the token was not saved, yet the same store still returns it on the next
        // line, so the session lasts as long as the process.
        QVERIFY(!*awaitTask(store.write(QStringLiteral("NO-BUS-SECRET"))).value);
        QCOMPARE(*awaitTask(store.read()).value, std::optional<QString>(QStringLiteral("NO-BUS-SECRET")));
        // Never the insecure fallback: the value is in no file below the child's home.
        QCOMPARE(fileContaining(QDir::homePath(), "NO-BUS-SECRET"), QString());
        return;
    }

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kNoBusChild), QStringLiteral("1"));
    // Points into the new temporary directory, where no socket of that name exists.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + home.path() + "/no-bus");
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Home, config and data all move below the temporary directory, so a file the child writes
    // through them ends up where the searches look.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + "/config");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + "/data");

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Naming the function limits the child to this one test.
    child.start(QCoreApplication::applicationFilePath(), {"reportsUnavailableWithoutSecretService"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // An exit code of zero is also what a skipped test gives; only the PASS line shows that the
    // checks ran.
    QVERIFY2(output.contains("PASS   : TestSecureStorage::reportsUnavailableWithoutSecretService()"), output.constData());
    // Searched once more after the child has ended, which also catches a file written while it was
    // shutting down.
    QCOMPARE(fileContaining(home.path(), "NO-BUS-SECRET"), QString());
}

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
