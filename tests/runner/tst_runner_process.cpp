// Starts the real runner as a process: a missing or broken application library must end it with a clear
// message and exit code 1; with the library in place it must open its window and keep running.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class RunnerProcessTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

    // The runner writes preferences and caches: keep them out of the real user's folders.
    QProcessEnvironment isolatedEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        return env;
    }

    // A copy of the runner and its plugin libraries in a fresh folder, without the application library.
    static QString stageRunner(const QTemporaryDir &dir)
    {
        const QFileInfo runner(QStringLiteral(TIDRANEWS_RUNNER_PATH));
        const QDir buildDir = runner.dir();
        const QString target = dir.filePath(runner.fileName());
        if (!QFile::copy(runner.filePath(), target))
            return {};
        QFile::setPermissions(target, QFile::permissions(runner.filePath()));
        for (const QString &lib : buildDir.entryList({QStringLiteral("libtidranews_*.so")}, QDir::Files))
            QFile::copy(buildDir.filePath(lib), dir.filePath(lib));
        return target;
    }

private slots:
    void unusableLibraryEndsWithMessage_data()
    {
        QTest::addColumn<QByteArray>("libraryBytes");
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a library") << QByteArray("this is not an ELF file") << true;
    }

    void unusableLibraryEndsWithMessage()
    {
        QFETCH(QByteArray, libraryBytes);
        QFETCH(bool, present);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runner = stageRunner(dir);
        QVERIFY(!runner.isEmpty());
        if (present) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
            QFile lib(dir.filePath(QStringLiteral("data/app.so")));
            QVERIFY(lib.open(QIODevice::WriteOnly));
            lib.write(libraryBytes);
        }

        QProcess process;
        process.setProcessEnvironment(isolatedEnvironment());
        process.start(runner, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.contains("cannot load the application library"), err.constData());
        QVERIFY2(err.contains("data/app.so"), err.constData());
    }

    void startsAndKeepsRunning()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setProcessEnvironment(isolatedEnvironment());
        process.start(QStringLiteral(TIDRANEWS_RUNNER_PATH),
                      {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--shot=home")});
        QVERIFY(process.waitForStarted(10000));
        // Running after a few seconds means the library loaded, its entry returned success and the event loop
        // runs; a failure would have ended the process with code 1 by now.
        QVERIFY2(!process.waitForFinished(4000), process.readAllStandardError().constData());
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(!process.readAllStandardError().contains("tidranews:"));
        // The start option marked onboarding done in the isolated preferences, not in the real ones.
        QVERIFY(QFile::exists(m_home.filePath(QStringLiteral("config/TidraNews/TidraNews.conf"))));
    }
};

QTEST_GUILESS_MAIN(RunnerProcessTest)
#include "tst_runner_process.moc"
