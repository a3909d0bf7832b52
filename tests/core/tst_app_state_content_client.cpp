// The content client that AppState hands to the screens that read from it directly: it is the state's
// own, speaking to the state's backend address.

#include "core/state/app_state.h"
#include "support/app_state_harness.h"

#include <QJsonArray>
#include <QTest>

using H = AppStateHarness;

class AppStateContentClientTest : public QObject {
    Q_OBJECT

private slots:
    void clientReachesTheStatesBackend();
};

void AppStateContentClientTest::clientReachesTheStatesBackend() {
    H h;
    // The setting has to be on disk before the load so that the state starts in German; the "de"
    // checked in the request below comes from here.
    h.writeIni("[General]\nsettings.language=de\n");
    h.backend.route("GET", "/api/v1/leaderboard",
                    FakeReply::envelope(0, QJsonArray{H::article("r1"), H::article("r2")}));
    AppState &state = h.load();
    QVERIFY(h.drain());
    // The load sends requests of its own. Dropping them once they have finished leaves only what
    // the fetch asks for.
    h.backend.clearRequests();

    const std::optional<QList<NewsArticle>> ranked =
        H::awaitValue(state.fetchLeaderboard(state.language(), QStringLiteral("saved")));
    // An empty optional stands for a fetch that brought no list. QVERIFY leaves the test at that
    // point, so the dereferences below are not reached.
    QVERIFY(ranked);
    QCOMPARE(ranked->size(), 2);
    QCOMPARE(ranked->at(0).id(), QStringLiteral("r1"));
    QCOMPARE(ranked->at(1).id(), QStringLiteral("r2"));

    const QList<FakeRequest> asked = h.backend.requests("GET", "/api/v1/leaderboard");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(H::queryValue(asked.first(), "lang"), QStringLiteral("de"));
    QCOMPARE(H::queryValue(asked.first(), "kind"), QStringLiteral("saved"));
}

QTEST_GUILESS_MAIN(AppStateContentClientTest)
#include "tst_app_state_content_client.moc"
