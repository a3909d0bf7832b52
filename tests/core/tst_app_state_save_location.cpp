// The save dialog as the state offers it: the reader's answer comes back as given, a cancel as nothing,
// and a platform without a file selector is a failure rather than a silent cancel.

#include "support/app_state_harness.h"

#include <QTest>

#include <stdexcept>

class TestAppStateSaveLocation : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void withoutSelectorFails();
};

void TestAppStateSaveLocation::answers_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("chosen") << std::optional<QString>(QStringLiteral("/home/reader/Story.pdf"));
    QTest::newRow("cancelled") << std::optional<QString>();
}

void TestAppStateSaveLocation::answers()
{
    QFETCH(std::optional<QString>, answer);
    AppStateHarness harness;
    harness.platform.fileSelector->answer = answer;
    AppState &state = harness.load();
    QVERIFY(harness.drain());

    // The outer optional says whether awaitValue got a result, the inner one is the reader's
    // answer. In the "cancelled" row got must be engaged around an empty answer, so a task without
    // a result cannot pass as a cancel.
    const std::optional<std::optional<QString>> got =
        AppStateHarness::awaitValue(state.chooseSaveLocation(QStringLiteral("Story.pdf")));
    QVERIFY(got.has_value());
    QCOMPARE(*got, answer);
    QCOMPARE(harness.platform.fileSelector->suggestedNames, QStringList{QStringLiteral("Story.pdf")});
}

void TestAppStateSaveLocation::withoutSelectorFails()
{
    AppStateHarness harness;
    // Taken out before load(), so the state starts without a selector. The harness still holds the
    // fake, which is why its suggestedNames can be read at the end.
    harness.platform.registry.setFileSelector(nullptr);
    AppState &state = harness.load();
    QVERIFY(harness.drain());

    bool failed = false;
    // The coroutine reaches state and failed through the closure, which is not copied into its
    // frame, so attempt has to stay a named variable until awaitDone returns.
    auto attempt = [&state, &failed]() -> QCoro::Task<void> {
        try {
            co_await state.chooseSaveLocation(QStringLiteral("x.pdf"));
        } catch (const std::runtime_error &) {
            failed = true;
        }
    };
    QVERIFY(AppStateHarness::awaitDone(attempt()));
    QVERIFY(failed);
    QVERIFY(harness.platform.fileSelector->suggestedNames.isEmpty());
}

QTEST_GUILESS_MAIN(TestAppStateSaveLocation)
#include "tst_app_state_save_location.moc"
