/*
 * Exercises TtsCache on real folders inside QTemporaryDir: what a write leaves on disk, what a
 * read returns, and which folder is chosen. A cache is built from a root path, or from two
 * callbacks of which the application folder is asked first and the temporary one second. The Unix
 * cases check permission bits and put links, files or another user's folder under the fixed name,
 * where the cache must switch itself off. Without a folder, reads miss and writes and clears do
 * nothing.
 */
#include "core/services/tts_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Consists of allowed characters alone, so its file name is the key itself plus ".mp3".
const QString kHexKey = QStringLiteral("d1052a543179032dad269172c332591e5a7e5041");

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed QVERIFY returns from this helper but not from the calling test, which goes on
    // although it is already marked as failed. The destructor closes the file and so flushes the
    // bytes.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A cache whose application-cache folder is unavailable, so that it falls back to `temporary`.
TtsCache sharedTemporaryCache(const QString &temporary)
{
    // The path is captured by value, because the callback outlives this function's reference
    // parameter.
    return TtsCache(TtsCache::Folders{[] { return QString(); }, [temporary] { return temporary; }});
}

#ifdef Q_OS_UNIX
mode_t modeOf(const QString &path)
{
    // Zeroed so that a failed lstat yields mode 0, which matches neither 0700 nor 0600. lstat
    // looks at the entry itself and does not follow a link.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Keeps the permission bits and drops the file type stored in the same field.
    return info.st_mode & 0777;
}
#endif

} // namespace

class TtsCacheTest : public QObject {
    Q_OBJECT

private slots:
    void fileNamesAreSanitisedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("sha-1 hex") << kHexKey << kHexKey + QStringLiteral(".mp3");
        QTest::newRow("allowed punctuation") << QStringLiteral("A-z_09") << QStringLiteral("A-z_09.mp3");
        QTest::newRow("slash and colon") << QStringLiteral("a/b:c") << QStringLiteral("a_b_c.mp3");
        // Dots are replaced as well as slashes, one underscore for each character: the six of
        // "../../" become six underscores, then "etc/x" becomes "etc_x".
        QTest::newRow("parent reference") << QStringLiteral("../../etc/x") << QStringLiteral("______etc_x.mp3");
        QTest::newRow("backslash and space") << QStringLiteral("C:\\tmp x") << QStringLiteral("C__tmp_x.mp3");
        // Replacement works on characters, not UTF-8 bytes: two characters give two underscores,
        // where their bytes would give six.
        QTest::newRow("non-ascii") << QStringLiteral("语音") << QStringLiteral("__.mp3");
    }

    // The file lands in the cache folder under the sanitised name, and nowhere else.
    void fileNamesAreSanitisedKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, fileName);
        QTemporaryDir root;
        TtsCache cache(root.path());
        cache.write(key, "audio");

        const QDir folder(root.filePath(QStringLiteral("tidranews_tts")));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the test.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("tidranews_tts")});
        QCOMPARE(cache.read(key), std::optional<QByteArray>("audio"));
    }

    void readWriteAndReplace()
    {
        QTemporaryDir root;
        // Neither level of this path exists yet. The first read must simply miss, and the write
        // has to create the whole chain.
        TtsCache cache(root.filePath(QStringLiteral("deep/er")));
        QVERIFY(!cache.read(kHexKey));

        // The length is given because the data starts with a zero byte: 2 raw bytes, "ID3", a
        // space and "first" make 11. It shows that content is handled as binary.
        const QByteArray first("\x00\xffID3 first", 11);
        cache.write(kHexKey, first);
        QCOMPARE(cache.read(kHexKey), std::optional<QByteArray>(first));

        cache.write(kHexKey, "second");
        QCOMPARE(cache.read(kHexKey), std::optional<QByteArray>("second"));
        // Nothing but the finished files is left beside them.
        cache.write(QStringLiteral("other"), "third");
        // Three writes but two keys: replacing must reuse the first file and leave no partial file
        // behind.
        QCOMPARE(QDir(*cache.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // Another instance over the same folder sees what the first wrote.
        TtsCache again(root.filePath(QStringLiteral("deep/er")));
        QCOMPARE(again.read(QStringLiteral("other")), std::optional<QByteArray>("third"));
    }

    void emptyFileIsAMissAndIsRemoved()
    {
        QTemporaryDir root;
        TtsCache cache(root.path());
        // writeFile does not create folders, so fileFor must already have put the cache folder in
        // place.
        const QString path = *cache.fileFor(kHexKey);
        writeFile(path, {});
        QVERIFY(QFile::exists(path));

        // The read itself has to delete the empty file, so that it cannot stand in for audio
        // later.
        QVERIFY(!cache.read(kHexKey));
        QVERIFY(!QFile::exists(path));
    }

    void clearRemovesEverythingAndTheNextWriteRecreates()
    {
        QTemporaryDir root;
        TtsCache cache(root.path());
        cache.write(QStringLiteral("a"), "1");
        cache.write(QStringLiteral("b"), "2");
        // Remembered before clearing, so that the checks below look at the path on disk without
        // asking the cache again.
        const QString folder = *cache.folder();

        cache.clear();
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!cache.read(QStringLiteral("a")));
        QVERIFY(!cache.read(QStringLiteral("b")));

        // Clearing a folder that is already gone must do no harm, nor stop the next write from
        // making it anew.
        cache.clear();
        cache.write(QStringLiteral("c"), "3");
        QCOMPARE(cache.read(QStringLiteral("c")), std::optional<QByteArray>("3"));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void noFolderAtAllMeansNoCache()
    {
        TtsCache cache(TtsCache::Folders{[] { return QString(); }, [] { return QString(); }});
        cache.write(kHexKey, "x");
        QVERIFY(!cache.read(kHexKey));
        QVERIFY(!cache.folder());
        // There is nothing to compare here; the call just has to return when no folder exists.
        cache.clear();
    }

#ifdef Q_OS_UNIX
    // In the shared temporary folder the cache folder is made for this user alone.
#ifdef Q_OS_UNIX
    // Speech of what the reader listened to is the reader's alone, in the application's cache folder too.
    void cacheFilesArePrivate()
    {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("tidranews_tts"))));
        // The folder is made beforehand with mode 0755, so the test shows that an existing folder
        // is narrowed and not merely that a new one is created privately.
        QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("tidranews_tts")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
        TtsCache cache(root.path());
        cache.write(kHexKey, "mp3 bytes");
        QCOMPARE(modeOf(*cache.folder()), mode_t(0700));
        QCOMPARE(modeOf(*cache.fileFor(kHexKey)), mode_t(0600));
    }
#endif

    void temporaryFallbackIsPrivate()
    {
        QTemporaryDir temporary;
        TtsCache cache = sharedTemporaryCache(temporary.path());
        cache.write(kHexKey, "voice");
        const QString folder = temporary.filePath(QStringLiteral("tidranews_tts"));
        QCOMPARE(cache.folder(), std::optional<QString>(folder));
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(cache.read(kHexKey), std::optional<QByteArray>("voice"));
    }

    void temporaryFallbackNarrowsOurOwnOpenFolder()
    {
        QTemporaryDir temporary;
        const QString folder = temporary.filePath(QStringLiteral("tidranews_tts"));
        QVERIFY(QDir().mkdir(folder));
        // Set with chmod because the mode given by mkdir is cut down by the process's umask.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

        TtsCache cache = sharedTemporaryCache(temporary.path());
        cache.write(kHexKey, "voice");
        // An open folder that belongs to the same user is narrowed and then used, not refused.
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(cache.read(kHexKey), std::optional<QByteArray>("voice"));
    }

    // A link planted under the fixed name must not lead writes, reads or the recursive clear elsewhere.
    void temporaryFallbackRefusesALink()
    {
        QTemporaryDir temporary;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("keep.txt"));
        writeFile(victim, "precious");
        // Carries exactly the name the cache would look for, so a read that followed the link
        // would return this content instead of missing.
        writeFile(elsewhere.filePath(TtsCache::fileNameFor(kHexKey)), "planted audio");
        QVERIFY(QFile::link(elsewhere.path(), temporary.filePath(QStringLiteral("tidranews_tts"))));

        TtsCache cache = sharedTemporaryCache(temporary.path());
        QVERIFY(!cache.folder());
        QVERIFY(!cache.read(kHexKey));
        cache.write(QStringLiteral("new"), "x");
        cache.clear();

        // Both files must survive: a write through the link would make it three, and a clear
        // through it would leave none.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files).size(), 2);
        QVERIFY(QFile::exists(victim));
    }

    void temporaryFallbackRefusesAFile()
    {
        QTemporaryDir temporary;
        // A plain file occupies the folder's name, so no folder can be made there and the cache
        // stays off.
        writeFile(temporary.filePath(QStringLiteral("tidranews_tts")), "not a folder");
        TtsCache cache = sharedTemporaryCache(temporary.path());
        cache.write(kHexKey, "x");
        QVERIFY(!cache.folder());
        QVERIFY(!cache.read(kHexKey));
    }

    void temporaryFallbackRefusesAnotherUsersFolder()
    {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir temporary;
        const QString folder = temporary.filePath(QStringLiteral("tidranews_tts"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        // With mode 0777 and a matching audio file inside, nothing but the owner gives a reason to
        // refuse this folder.
        writeFile(folder + QStringLiteral("/") + TtsCache::fileNameFor(kHexKey), "someone else's audio");
        // The test runs as user 0 here, so any other id makes the folder a stranger's.
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

        TtsCache cache = sharedTemporaryCache(temporary.path());
        QVERIFY(!cache.folder());
        QVERIFY(!cache.read(kHexKey));
        cache.write(QStringLiteral("mine"), "x");
        QVERIFY(!QFile::exists(folder + QStringLiteral("/mine.mp3")));
    }

    // Below the application's own cache folder no such checks are needed: the folder is simply made.
    void applicationCacheFolderIsUsedFirst()
    {
        QTemporaryDir cacheRoot;
        QTemporaryDir temporary;
        // The callbacks hold references to both folders, which are declared first and therefore
        // outlive the cache.
        TtsCache cache(TtsCache::Folders{[&] { return cacheRoot.path(); }, [&] { return temporary.path(); }});
        cache.write(kHexKey, "x");
        QCOMPARE(cache.folder(), std::optional<QString>(cacheRoot.filePath(QStringLiteral("tidranews_tts"))));
        // The temporary folder must stay untouched as long as the first callback gives a usable
        // path.
        QVERIFY(!QFileInfo::exists(temporary.filePath(QStringLiteral("tidranews_tts"))));
    }
#endif
};

QTEST_GUILESS_MAIN(TtsCacheTest)
#include "tst_tts_cache.moc"
