/*
 * Checks which addresses DesktopUrlLauncher passes on to the desktop and what it reports back.
 * Each data row pairs an address with the expected answer. The test diverts http, https and file
 * through QDesktopServices to a local catcher, launches the address, then compares both the
 * returned bool and the number of URLs caught.
 */
#include "url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

class UrlLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://news.example.com/a?b=1" << true;
        QTest::newRow("http") << "http://news.example.com/" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://news.example.com/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("FILE upper-case") << "FILE:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

        DesktopUrlLauncher launcher;
        // Starts as the opposite of the expected answer, so a launch that never delivers a result
        // fails the comparison.
        bool result = !opened;
        // No event loop runs before the comparison, so the launch has to complete within this
        // statement.
        [&]() -> QCoro::Task<void> { result = co_await launcher.launch(QUrl(address)); }();
        QCOMPARE(result, opened);
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);

        // URL handlers are process-wide while the catcher is local, so the next row must not
        // inherit them.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
};

QTEST_MAIN(UrlLauncherTest)
#include "tst_url_launcher.moc"
