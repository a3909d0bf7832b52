// Opening an address in the reader's browser: only http and https addresses with a host reach the URL
// launcher, and what the launcher says is the answer.

#include "core/state/app_state.h"
#include "support/app_state_harness.h"

#include <QTest>

using H = AppStateHarness;

// Both tests load a state, let its start-up work finish and then await openInBrowser, whose answer
// must arrive even when no address is opened.
class TestAppStateBrowser : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("launcherSucceeds");
        QTest::addColumn<bool>("handedOn");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://shop.example.com/a?b=c" << true << true << true;
        QTest::newRow("http") << "http://shop.example.com/" << true << true << true;
        // The only row where the last two columns differ: the address reaches the launcher, but
        // its refusal becomes the answer.
        QTest::newRow("launcher refuses") << "https://shop.example.com/" << false << true << false;
        // From here on the launcher would succeed, so a false answer must come from the state's
        // own check.
        QTest::newRow("mailto") << "mailto:sales@example.com" << true << false << false;
        QTest::newRow("file") << "file:///etc/hosts" << true << false << false;
        QTest::newRow("script") << "javascript:alert(1)" << true << false << false;
        QTest::newRow("relative") << "/promo" << true << false << false;
        // The scheme alone is not enough: this one is https, but the host is empty.
        QTest::newRow("no host") << "https:///promo" << true << false << false;
        QTest::newRow("empty") << "" << true << false << false;
    }

    void opensOnlyWebAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, launcherSucceeds);
        QFETCH(bool, handedOn);
        QFETCH(bool, opened);
        H h;
        h.platform.urlLauncher->succeed = launcherSucceeds;
        AppState &state = h.load();
        QVERIFY(h.drain());
        const std::optional<bool> answer = H::awaitValue(state.openInBrowser(QUrl(address)));
        QVERIFY(answer);
        QCOMPARE(*answer, opened);
        // The whole list is compared, so an accepted address must be launched exactly once and
        // unchanged.
        QCOMPARE(h.platform.urlLauncher->launched, handedOn ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }

    void withoutLauncherNothingOpens() {
        H h;
        // Without a registered launcher the answer is a plain false. The harness keeps its fake,
        // which shows that it was not reached some other way.
        h.platform.registry.setUrlLauncher(nullptr);
        AppState &state = h.load();
        QVERIFY(h.drain());
        const std::optional<bool> answer =
            H::awaitValue(state.openInBrowser(QUrl("https://shop.example.com/")));
        QVERIFY(answer);
        QVERIFY(!*answer);
        QVERIFY(h.platform.urlLauncher->launched.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppStateBrowser)
#include "tst_app_state_browser.moc"
