// The service clients and plugins that AppState hands to screens which keep nothing in the state: they
// must be the ones the state was set up with, so that a screen's calls reach the same backend and dialogs.

#include "support/app_state_harness.h"

#include "core/platform/platform_registry.h"
#include "core/services/translation_api.h"

#include <QTest>

class TestAppStateServices : public QObject {
    Q_OBJECT

private slots:
    void translationClientReachesConfiguredBackend();
    void platformIsTheRegisteredOne();
};

void TestAppStateServices::translationClientReachesConfiguredBackend() {
    AppStateHarness h;
    h.backend.route("GET", "/api/v1/translation/languages",
                    FakeReply::envelope(0, QJsonObject{{"languages", QJsonArray{QJsonObject{{"code", "ar"}}}}}));
    AppState &state = h.load();
    TranslationApiClient &api = state.translationApi();
    QCOMPARE(&api, &state.translationApi());
    QCOMPARE(api.timeLimit(), TranslationApiClient::kTimeLimit);
    const auto languages = AppStateHarness::awaitValue(api.fetchLanguages());
    QVERIFY(languages.has_value());
    QCOMPARE(languages->size(), 1);
    QCOMPARE(languages->first().code, QStringLiteral("ar"));
    QCOMPARE(h.backend.requests("GET", "/api/v1/translation/languages").size(), 1);
}

void TestAppStateServices::platformIsTheRegisteredOne() {
    AppStateHarness h;
    AppState &state = h.load();
    QCOMPARE(&state.platform(), &h.platform.registry);
    QCOMPARE(state.platform().fileSelector(), static_cast<FileSelector *>(h.platform.fileSelector.get()));
}

QTEST_MAIN(TestAppStateServices)
#include "tst_app_state_services.moc"
