/*
 * Checks a store that keeps one sign-in token in a platform secret store and falls back to memory
 * when that store is absent, failing or throwing. The tests drive it through small helpers that
 * wait for each coroutine and turn an unfinished or raising call into an exception, so a test sees
 * just plain results. A fake plugin holds the stored values, a log of calls and a status to force.
 * Building a second token store over the same plugin stands for the next run of the program, since
 * it shares the plugin but no memory.
 */
#include "core/services/secure_token_store.h"

#include "support/await_task.h"
#include "support/fake_platform.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

// Test data columns carry their cells as meta types, so both optional types are declared here
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(std::optional<SecureStorage::Status>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Status = SecureStorage::Status;
const QString kKey = QStringLiteral("tidranews.auth.token");

// An empty result means there is no token, while a call that did not complete throws, so the two
// can't be confused. It throws because QVERIFY returns without a value and can't be used in a
// function that has a result.
std::optional<QString> readToken(SecureTokenStore &store)
{
    const auto outcome = awaitTask(store.read());
    if (!outcome.succeeded())
        throw std::runtime_error("read did not finish or raised");
    return *outcome.value;
}

// True means the secret store took the token. False is a normal answer, which the tests expect
// when the token stays in memory.
bool writeToken(SecureTokenStore &store, const QString &token)
{
    const auto outcome = awaitTask(store.write(token));
    if (!outcome.succeeded())
        throw std::runtime_error("write did not finish or raised");
    return *outcome.value;
}

// Gives the removal a value to return, so its outcome can be checked like that of a read or write.
// The store is held by reference and must outlive the task.
QCoro::Task<int> removed(SecureTokenStore &store)
{
    co_await store.remove();
    co_return 0;
}

void removeToken(SecureTokenStore &store)
{
    if (!awaitTask(removed(store)).succeeded())
        throw std::runtime_error("remove did not finish or raised");
}

// A plugin whose every call throws, as a broken platform layer might.
class ThrowingStorage : public SecureStorage {
public:
    QCoro::Task<ReadResult> read(QString) override
    {
        throw std::runtime_error("backend exploded");
        // Never reached, but it makes the function a coroutine. The exception is then kept in the
        // task and raised at the co_await; without this line it would leave the call itself.
        co_return ReadResult{};
    }
    QCoro::Task<Status> write(QString, QString) override
    {
        throw std::runtime_error("backend exploded");
        co_return Status::Failed;
    }
    QCoro::Task<Status> remove(QString) override
    {
        throw std::runtime_error("backend exploded");
        co_return Status::Failed;
    }
};

} // namespace

class TestSecureTokenStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsOneTokenUnderItsKey();
    void readsNothingWhenNothingUsableIsStored_data();
    void readsNothingWhenNothingUsableIsStored();
    void withoutASecretStoreTheTokenLivesInMemoryOnly_data();
    void withoutASecretStoreTheTokenLivesInMemoryOnly();
    void aMemoryTokenWinsOverAnOlderStoredOne();
    void removeClearsMemoryEvenWhenTheStoreFails();
    void aThrowingPluginIsAFailingStore();

private:
    // Shared by the whole run and deleted with the test object.
    QTemporaryDir m_home;
};

void TestSecureTokenStore::initTestCase()
{
    // Stop here if the folder is missing: its path would be empty, and the locations below would
    // become /config, /data and /cache at the root.
    QVERIFY(m_home.isValid());
    // Every per-user location points into the temporary folder, so the check for plain copies below sees
    // everything this process could have written.
    qputenv("HOME", m_home.path().toUtf8());
    // Set explicitly because values inherited from the environment would take precedence over
    // HOME.
    qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (m_home.path() + "/cache").toUtf8());
    // A default QSettings finds its file by these two names, so they are set before any test
    // builds one.
    QCoreApplication::setOrganizationName(QStringLiteral("TidraNewsTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_secure_token_store"));
}

void TestSecureTokenStore::keepsOneTokenUnderItsKey()
{
    // Declared before the token store, which gets its bare address, so it is destroyed after it.
    FakeSecureStorage storage;
    SecureTokenStore store(&storage);

    QVERIFY(writeToken(store, QStringLiteral("tok-1 ")));
    // Stored unchanged, read back trimmed.
    QCOMPARE(storage.values, (QHash<QString, QString>{{kKey, QStringLiteral("tok-1 ")}}));
    QCOMPARE(readToken(store), std::optional<QString>(QStringLiteral("tok-1")));

    QVERIFY(writeToken(store, QStringLiteral("tok-2")));
    QCOMPARE(storage.values.size(), 1);
    QCOMPARE(readToken(store), std::optional<QString>(QStringLiteral("tok-2")));

    // The next run finds it in the secret store.
    SecureTokenStore nextRun(&storage);
    QCOMPARE(readToken(nextRun), std::optional<QString>(QStringLiteral("tok-2")));

    removeToken(store);
    QVERIFY(storage.values.isEmpty());
    QCOMPARE(readToken(store), std::nullopt);
    // Removing again, with nothing stored, is quiet.
    removeToken(store);
    QCOMPARE(storage.log.last(), QStringLiteral("remove:") + kKey);
}

void TestSecureTokenStore::readsNothingWhenNothingUsableIsStored_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<Status>>("failure");
    QTest::newRow("fresh installation") << std::optional<QString>() << std::optional<Status>();
    QTest::newRow("empty") << std::optional<QString>(QString()) << std::optional<Status>();
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral(" \t\n")) << std::optional<Status>();
    // This row and the next hold a usable token, so the empty result must come from the forced
    // status and not from a missing value.
    QTest::newRow("store unavailable") << std::optional<QString>(QStringLiteral("tok"))
                                       << std::optional<Status>(Status::Unavailable);
    QTest::newRow("store failing") << std::optional<QString>(QStringLiteral("tok")) << std::optional<Status>(Status::Failed);
}

void TestSecureTokenStore::readsNothingWhenNothingUsableIsStored()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<Status>, failure);
    FakeSecureStorage storage;
    if (stored)
        storage.values.insert(kKey, *stored);
    storage.forcedStatus = failure;
    SecureTokenStore store(&storage);
    QCOMPARE(readToken(store), std::nullopt);
}

void TestSecureTokenStore::withoutASecretStoreTheTokenLivesInMemoryOnly_data()
{
    QTest::addColumn<bool>("noPlugin");
    QTest::addColumn<std::optional<Status>>("failure");
    QTest::newRow("no plugin") << true << std::optional<Status>();
    QTest::newRow("store unavailable") << false << std::optional<Status>(Status::Unavailable);
    QTest::newRow("store failing") << false << std::optional<Status>(Status::Failed);
}

void TestSecureTokenStore::withoutASecretStoreTheTokenLivesInMemoryOnly()
{
    QFETCH(bool, noPlugin);
    QFETCH(std::optional<Status>, failure);
    // Each row gets its own text, such as SESSION-TOKEN-store failing, so a match in a file points
    // to the row that wrote it.
    const QString token = QStringLiteral("SESSION-TOKEN-%1").arg(QTest::currentDataTag());
    FakeSecureStorage storage;
    storage.forcedStatus = failure;
    SecureStorage *plugin = noPlugin ? nullptr : &storage;

    {
        // The inner scope destroys the first store, and its memory with it, before the next run is
        // played.
        SecureTokenStore store(plugin);
        QVERIFY(!writeToken(store, token));
        // The run goes on signed in.
        QCOMPARE(readToken(store), std::optional<QString>(token));
    }
    // The next run starts signed out.
    SecureTokenStore nextRun(plugin);
    QCOMPARE(readToken(nextRun), std::nullopt);

    // Nothing reached the preferences or any other file of this user.
    QSettings settings;
    settings.sync();
    QVERIFY(settings.allKeys().isEmpty());
    // Hidden files are included because settings and caches often sit under dotted names. A file
    // that can't be opened fails the test instead of being skipped.
    QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(token.toUtf8()), qPrintable(file.fileName()));
    }
}

void TestSecureTokenStore::aMemoryTokenWinsOverAnOlderStoredOne()
{
    FakeSecureStorage storage;
    storage.values.insert(kKey, QStringLiteral("tok-old"));
    SecureTokenStore store(&storage);

    storage.forcedStatus = Status::Failed;
    QVERIFY(!writeToken(store, QStringLiteral("tok-new")));
    // The plugin must work again before the read. If it still failed, tok-new would be the only
    // token on offer, and the test would not show that it beats tok-old.
    storage.forcedStatus.reset();
    QCOMPARE(readToken(store), std::optional<QString>(QStringLiteral("tok-new")));

    // Once the secret store takes a token again, it is the one read.
    QVERIFY(writeToken(store, QStringLiteral("tok-newer")));
    // A memory copy left over from the failed write would give tok-new here, so a successful write
    // has to replace or drop it.
    QCOMPARE(readToken(store), std::optional<QString>(QStringLiteral("tok-newer")));
    QCOMPARE(storage.values.value(kKey), QStringLiteral("tok-newer"));
}

void TestSecureTokenStore::removeClearsMemoryEvenWhenTheStoreFails()
{
    FakeSecureStorage storage;
    storage.forcedStatus = Status::Unavailable;
    SecureTokenStore store(&storage);
    QVERIFY(!writeToken(store, QStringLiteral("tok")));
    removeToken(store);
    QCOMPARE(readToken(store), std::nullopt);
    // One call per operation, in order: the failing plugin is still asked to remove, and the last
    // read reaches it because memory no longer holds a token.
    QCOMPARE(storage.log, (QStringList{"write:" + kKey, "remove:" + kKey, "read:" + kKey}));
}

// Runs through the whole cycle: nothing to read, a refused write, tok served from memory, then
// nothing after removal. An exception escaping the token store would make a helper throw and end
// the test.
void TestSecureTokenStore::aThrowingPluginIsAFailingStore()
{
    ThrowingStorage storage;
    SecureTokenStore store(&storage);
    QCOMPARE(readToken(store), std::nullopt);
    QVERIFY(!writeToken(store, QStringLiteral("tok")));
    QCOMPARE(readToken(store), std::optional<QString>(QStringLiteral("tok")));
    removeToken(store);
    QCOMPARE(readToken(store), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSecureTokenStore)
#include "tst_secure_token_store.moc"
