// Starts the real runner as a process: a missing or broken application library must end it with a clear
// message and exit code 1; with the library in place it must open its window and keep running.

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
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
    static QString stageRunner(const QTemporaryDir &dir, const QString &leaveOut = {})
    {
        const QFileInfo runner(QStringLiteral(TIDRANEWS_RUNNER_PATH));
        const QDir buildDir = runner.dir();
        const QString target = dir.filePath(runner.fileName());
        if (!QFile::copy(runner.filePath(), target))
            return {};
        QFile::setPermissions(target, QFile::permissions(runner.filePath()));
        for (const QString &lib : buildDir.entryList({QStringLiteral("libtidranews_*.so")}, QDir::Files)) {
            if (lib != leaveOut)
                QFile::copy(buildDir.filePath(lib), dir.filePath(lib));
        }
        return target;
    }

    // The start-up marks the runner writes with the trace on, by name, until `last` is written.
    static QHash<QByteArray, qint64> startupMarks(QProcess &process, const QByteArray &last, int timeoutMs)
    {
        QHash<QByteArray, qint64> marks;
        QByteArray pending;
        QElapsedTimer clock;
        clock.start();
        while (!marks.contains(last) && clock.elapsed() < timeoutMs && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            pending += process.readAllStandardError();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> fields = pending.left(end).split(' ');
                pending.remove(0, end + 1);
                if (fields.size() == 3 && fields[0] == "tidranews-startup" && !marks.contains(fields[1]))
                    marks.insert(fields[1], fields[2].toLongLong());
            }
        }
        return marks;
    }

private slots:
    void unusableLibraryEndsWithMessage_data()
    {
        QTest::addColumn<QByteArray>("libraryBytes");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("leftOut"); // a plugin library not staged
        QTest::addColumn<QByteArrayList>("told");
        const QByteArrayList application{"cannot load the application library", "data/app.so"};
        QTest::newRow("missing") << QByteArray() << false << QString() << application;
        QTest::newRow("not a library") << QByteArray("this is not an ELF file") << true << QString() << application;
        // The plugins loaded on first use are still required at start, as if they were bound then.
        QTest::newRow("plugin loaded on first use missing")
            << QByteArray() << false << QStringLiteral("libtidranews_video_player.so")
            << QByteArrayList{"the plugin library", "libtidranews_video_player.so"};
    }

    void unusableLibraryEndsWithMessage()
    {
        QFETCH(QByteArray, libraryBytes);
        QFETCH(bool, present);
        QFETCH(QString, leftOut);
        QFETCH(QByteArrayList, told);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString runner = stageRunner(dir, leftOut);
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
        for (const QByteArray &words : told)
            QVERIFY2(err.contains(words), err.constData());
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

    // The window goes on screen only once its content is made and laid out: the first frame painted in it
    // is the splash filling it, never an empty window.
    void showsTheWindowWithItsFirstFrame()
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = isolatedEnvironment();
        env.insert(QStringLiteral("TIDRANEWS_STARTUP_TRACE"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TIDRANEWS_RUNNER_PATH),
                      {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--shot=home")});
        QVERIFY(process.waitForStarted(10000));
        const QHash<QByteArray, qint64> marks = startupMarks(process, "state-loaded", 20000);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));

        const QByteArrayList names = marks.keys();
        for (const char *name : {"root-view-ready", "window-shown", "splash-painted", "state-loaded"})
            QVERIFY2(marks.contains(name), qPrintable(QStringLiteral("no %1 in %2").arg(QLatin1String(name),
                                                                                   QString::fromLatin1(names.join(' ')))));
        QVERIFY2(!marks.contains("empty-frame"), "the first frame painted in the window was not the splash");
        QVERIFY(marks.value("root-view-ready") <= marks.value("window-shown"));
        QVERIFY(marks.value("window-shown") <= marks.value("splash-painted"));
    }
};

QTEST_GUILESS_MAIN(RunnerProcessTest)
#include "tst_runner_process.moc"
