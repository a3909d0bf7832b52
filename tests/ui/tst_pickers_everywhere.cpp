// Every choice of every picker, from every place that opens it, made with real clicks in the whole
// application: language, theme, text size, speed, voice and dialect from the settings screen, the top
// bar's and the sidebar's language pill, onboarding, the read-aloud bar's full player and its settings
// sheet. Each choice must reach the state, and no choice may leave a widget deleted under the restyle
// or a focus pointer on a widget that is gone.

#include "core/models/app_language.h"
#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/shell/main_shell.h"
#include "support/app_probe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <functional>

using H = AppStateHarness;

namespace {

// Panels slide in over a few hundred milliseconds; a sanitizer build beside a full parallel suite takes several
// times that.
constexpr int kOpenMs = 15000;


// The id is used for both the id and the label, so voice("en-a", ...) is labelled "Voice en-a".
// The voice test later compares the id with the end of the tile's name, not the label.
QJsonObject voice(const QString &id, const QString &gender, bool official) {
    return QJsonObject{{"id", id}, {"label", QStringLiteral("Voice ") + id}, {"gender", gender}, {"official", official}};
}

// English and Japanese with two voices each, English with two dialects.
QJsonObject catalog() {
    // Two entries in each list are the least that lets a test make a real change. A single voice
    // or dialect would fail the check for at least two choices.
    const QJsonObject english{
        {"code", "en"},
        {"voices", QJsonArray{voice("en-a", "male", true), voice("en-b", "female", false)}},
        {"dialects", QJsonArray{QJsonObject{{"id", "plain"}, {"label", "Plain"}, {"style", ""}},
                                QJsonObject{{"id", "south"}, {"label", "Southern"}, {"style", "southern"}}}},
        {"defaultVoice", "en-a"},
        {"defaultDialect", "plain"}};
    // Japanese has no dialects and no default dialect, so the dialect rows of the test depend on
    // the state being loaded in English.
    const QJsonObject japanese{{"code", "ja"},
                               {"voices", QJsonArray{voice("ja-a", "female", true), voice("ja-b", "male", true)}},
                               {"defaultVoice", "ja-a"}};
    // The slider test relies on these limits: it expects 0.5 after the Home key and 2.0 after the
    // last step. Change them here and there together.
    return QJsonObject{{"enabled", true},
                       {"speed", QJsonObject{{"min", 0.5}, {"max", 2.0}, {"default", 1.0}}},
                       {"fallback", false},
                       {"languages", QJsonArray{english, japanese}}};
}

// Call this before refreshTtsCatalog(), whose request is answered from the first route. The second
// route answers requests for speech with the three letters "mp3" in base64, which is enough for a
// reply of the right shape but is no playable sound.
void routeSpeech(H &h) {
    h.backend.route("GET", "/api/v1/tts/catalog", FakeReply::envelope(0, catalog()));
    h.backend.route("POST", "/api/v1/tts/synthesize",
                    FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray("mp3").toBase64())},
                                                       {"mimeType", "audio/mpeg"},
                                                       {"cached", false}}));
}

// The shown widgets whose names start with `prefix`, by name.
QStringList shownNames(QWidget *root, const QString &prefix) {
    // A name that occurs on two shown widgets is listed once, because the caller taps by name and
    // counts distinct choices. Hidden widgets are skipped, so a panel that has been built but is
    // not on screen adds nothing.
    QStringList names;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(prefix) && widget->isVisible() && !names.contains(widget->objectName()))
            names.append(widget->objectName());
    }
    return names;
}

// Returns what follows the first colon: "speedChip:1.25" gives "1.25". Without a colon indexOf()
// returns -1, the start becomes 0 and the whole name comes back.
QString suffix(const QString &name) {
    return name.mid(name.indexOf(u':') + 1);
}

// Rates and scales are read back from the text in a widget's name, so they are compared with a
// tolerance. It is far smaller than the gap between two neighbouring choices such as 1.25 and 1.5.
bool near(double a, double b) {
    return std::abs(a - b) < 0.001;
}

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row made there. The other two slots run once. Each run builds its own harness and window, so a
// choice made in one cannot leak into the next.
class TestPickersEverywhere : public QObject {
    Q_OBJECT

private slots:
    void everyChoiceFromEveryPlace_data();
    void everyChoiceFromEveryPlace();
    void onboardingChoices();
    void readAloudSettingsSpeedSlider();
};

void TestPickersEverywhere::everyChoiceFromEveryPlace_data() {
    // The column names and types must match the QFETCH lines of the test exactly, or the run stops
    // there.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QSize>("size");
    const QSize wide(1280, 800);
    // The row's place and picker are plain strings that select the branches of the test. A place
    // other than settings, topBar or sidebarPill is taken as the player, and a picker that matches
    // no branch is taken as the dialect, so a misspelt word picks the wrong path instead of being
    // refused.
    QTest::newRow("settings: language") << "settings" << "language" << wide;
    QTest::newRow("settings: theme") << "settings" << "theme" << wide;
    QTest::newRow("settings: text size") << "settings" << "textSize" << wide;
    QTest::newRow("settings: speed") << "settings" << "speed" << wide;
    QTest::newRow("settings: voice") << "settings" << "voice" << wide;
    QTest::newRow("settings: dialect") << "settings" << "dialect" << wide;
    QTest::newRow("settings, narrow: theme") << "settings" << "theme" << QSize(390, 844);
    // The two pills are looked for at different window widths, 1000 and 1280. If the named pill is
    // not shown at the given size, open() returns false and the row fails.
    QTest::newRow("top bar: language") << "topBar" << "language" << QSize(1000, 800);
    QTest::newRow("sidebar pill: language") << "sidebarPill" << "language" << wide;
    QTest::newRow("full player: speed") << "fullPlayer" << "speed" << wide;
    QTest::newRow("read-aloud sheet: voice") << "readAloudSheet" << "voice" << wide;
    QTest::newRow("read-aloud sheet: dialect") << "readAloudSheet" << "dialect" << wide;
    QTest::newRow("read-aloud sheet, narrow: dialect") << "readAloudSheet" << "dialect" << QSize(390, 844);
}

void TestPickersEverywhere::everyChoiceFromEveryPlace() {
    QFETCH(QString, place);
    QFETCH(QString, picker);
    QFETCH(QSize, size);
    // The harness comes first because locals are destroyed in reverse order: the window and the
    // probe, which work on the state taken from it, are gone before it is.
    H h;
    routeSpeech(h);
    AppState &state = apptest::loadState(h, QStringLiteral("en"), true);
    // The voice and dialect pickers need the catalog, so its request must be finished before the
    // window is built.
    QVERIFY(H::awaitDone(state.refreshTtsCatalog()));
    apptest::AppWindow w(state, size);
    QVERIFY(w.start());
    QWidget *app = w.app.get();
    apptest::TeardownProbe probe;
    probe.watch();

    // Where the picker opens from, and what its choices are called.
    const std::optional<NewsArticle> article = state.repository().byId(QStringLiteral("global-governance"));
    // The player branch dereferences this optional inside its lambda, so it is checked once here
    // for all places.
    QVERIFY(article);
    std::function<bool()> open;
    if (place == QLatin1String("settings")) {
        state.setSection(4);
        QTRY_VERIFY(apptest::shownChildOfClass(app, "ProfileScreen"));
        // The picker's name in the data table is not always the id of its row: textSize opens
        // through "fontSize" and voice through "ttsVoiceLabel".
        const QHash<QString, QString> rows{{"language", "language"}, {"theme", "theme"},     {"textSize", "fontSize"},
                                           {"speed", "speed"},       {"voice", "ttsVoiceLabel"}, {"dialect", "dialect"}};
        const QString row = rows.value(picker);
        // The screen is looked up on each call rather than captured, since a choice of language or
        // theme may come between two calls and no pointer should outlive it.
        open = [app, row] { return apptest::tapSettingsRow(apptest::shownChildOfClass(app, "ProfileScreen"), row); };
    } else if (place == QLatin1String("topBar") || place == QLatin1String("sidebarPill")) {
        const QString name = place == QLatin1String("topBar") ? QStringLiteral("languagePill")
                                                              : QStringLiteral("sidebarLanguagePill");
        open = [app, name] {
            QWidget *pill = apptest::shownChild(app, name);
            if (pill)
                apptest::tapShown(pill);
            return pill != nullptr;
        };
    } else {
        const bool sheet = place == QLatin1String("readAloudSheet");
        // Works in stages, bar, full player, settings sheet, and skips the first two when they are
        // already shown. It can therefore be called again after a choice, from whatever is still
        // open. A stage that does not appear within kOpenMs gives false, which fails the caller's
        // check.
        open = [app, &state, article, sheet] {
            if (!apptest::shownChildOfClass(app, "ReadAloudBar")) {
                state.openArticle(*article);
                if (!QTest::qWaitFor([app] { return apptest::shownChildOfClass(app, "ReadAloudBar"); }, kOpenMs))
                    return false;
            }
            if (!apptest::shownChild(app, QStringLiteral("fullPlayer"))) {
                apptest::tapShown(apptest::shownChildOfClass(app, "ReadAloudBar"));
                if (!QTest::qWaitFor([app] { return apptest::shownChild(app, QStringLiteral("playerConfigure")); }, kOpenMs))
                    return false;
                // The button is still moving while the panel slides in, and a click aimed at its
                // earlier place would miss it.
                apptest::waitSteady(apptest::shownChild(app, QStringLiteral("playerConfigure")));
            }
            if (sheet) {
                apptest::tapShown(apptest::shownChild(app, QStringLiteral("playerConfigure")));
                if (!QTest::qWaitFor([app] { return apptest::shownChild(app, QStringLiteral("readAloudSettings")); }, kOpenMs))
                    return false;
            }
            return true;
        };
    }

    QString prefix;
    std::function<bool(const QString &)> taken;
    // Each branch gives the prefix of the choices' names and a test of whether the state now holds
    // the named one. Reading the state and not the tile proves that the choice went through.
    if (picker == QLatin1String("language")) {
        prefix = QStringLiteral("languageTile:");
        taken = [&state](const QString &name) { return state.language().code() == suffix(name); };
    } else if (picker == QLatin1String("theme")) {
        prefix = QStringLiteral("themeOption:");
        taken = [&state](const QString &name) { return themeModeName(state.themeMode()) == suffix(name); };
    } else if (picker == QLatin1String("textSize")) {
        prefix = QStringLiteral("textSizeTile:");
        taken = [&state](const QString &name) { return near(state.textScale(), suffix(name).toDouble()); };
    } else if (picker == QLatin1String("speed")) {
        // The settings sheet and the full player name their speed choices differently.
        prefix = place == QLatin1String("settings") ? QStringLiteral("speedChip:") : QStringLiteral("speedChoice:");
        taken = [&state](const QString &name) { return near(state.speechRate(), suffix(name).toDouble()); };
    } else if (picker == QLatin1String("voice")) {
        prefix = QStringLiteral("voiceTile:");
        taken = [&state](const QString &name) {
            // An empty optional counts as not taken, so the wait in the loop goes on until a voice
            // is set.
            const std::optional<TtsVoice> voice = state.currentTtsVoice();
            return voice && voice->id == suffix(name);
        };
    } else {
        prefix = QStringLiteral("dialect:");
        taken = [&state](const QString &name) {
            const std::optional<TtsDialect> dialect = state.currentTtsDialect();
            return dialect && dialect->id == suffix(name);
        };
    }

    QVERIFY(open());
    // The first opening serves to collect the names. They are read again once the first tile has
    // come to rest, so that tiles shown late are included.
    QTRY_VERIFY(!shownNames(app, prefix).isEmpty());
    QVERIFY(apptest::waitSteady(apptest::shownChild(app, shownNames(app, prefix).constFirst())));
    const QStringList choices = shownNames(app, prefix);
    QVERIFY2(choices.size() >= 2, qPrintable(choices.join(u',')));
    // Backwards too, so that every choice is also a change from the one before.
    QStringList order = choices;
    // Starts one before the last, so the last is not repeated: a, b, c becomes a, b, c, b, a. The
    // check above guarantees at least two choices, so stepping past the first reverse element is
    // valid.
    for (auto it = choices.crbegin() + 1; it != choices.crend(); ++it)
        order.append(*it);
    // A choice on an open panel, not on one still sliding away after the last choice.
    OverlayHost *overlays = w.app->overlays();
    // Returns null when the tile is missing, or when it is shown but lies in no open overlay
    // entry. The loop takes null as a sign to open the picker again.
    const auto choice = [app, overlays](const QString &name) -> QWidget * {
        QWidget *tile = apptest::shownChild(app, name);
        for (OverlayEntry *entry : overlays->entries()) {
            if (tile && entry->isOpen() && entry->content() && entry->content()->isAncestorOf(tile))
                return tile;
        }
        return nullptr;
    };
    for (const QString &name : std::as_const(order)) {
        // A picker that stays open after a choice is used as it is, and one that closed is
        // reopened by the same route a reader would take.
        if (!choice(name)) {
            QVERIFY2(open(), qPrintable(name));
            QTRY_VERIFY(choice(name));
            QVERIFY(apptest::waitSteady(choice(name)));
        }
        // Watching starts again just before the tap, after any reopening, so the faults reported
        // under this name belong to this choice.
        probe.watch();
        apptest::tapShown(choice(name));
        QTRY_VERIFY2_WITH_TIMEOUT(taken(name), qPrintable(name), 15000);
        // The screens' queued refreshes run; the closing sheet and the cross-fade go on under the next
        // opening, as they do for a quick reader.
        apptest::pause(120);
        const QStringList faults = probe.takeFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.join(u'\n')));
    }
    // Closing everything can delete widgets too, so the probe is asked once more after the panels
    // have had time to go.
    w.app->overlays()->closeAll();
    apptest::pause(250);
    const QStringList faults = probe.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(h.drain());
}

void TestPickersEverywhere::onboardingChoices() {
    // The language applies at once, the reading mode when the reader starts.
    H h;
    // Passing false here, where the other tests pass true, makes the application start on
    // onboarding, as the comparison below confirms.
    AppState &state = apptest::loadState(h, QStringLiteral("en"), false);
    apptest::AppWindow w(state, QSize(1280, 800));
    QVERIFY(w.start());
    QWidget *app = w.app.get();
    QCOMPARE(w.app->screen(), TidraNewsApp::Screen::Onboarding);
    apptest::TeardownProbe probe;

    QStringList languages;
    for (const AppLanguage &language : AppLanguage::values())
        languages.append(language.code());
    // The first language is tapped again at the end, so a, b, c becomes a, b, c, a. Even if the
    // first tap chose the language already set, the last one is a real change.
    languages.append(languages.first());
    for (const QString &code : std::as_const(languages)) {
        probe.watch();
        // Onboarding tiles are named with a hyphen, not with the colon used by the pickers, so
        // suffix() does not fit them. The tile is looked up anew for each language.
        QWidget *tile = apptest::shownChild(app, QStringLiteral("languageTile-") + code);
        QVERIFY2(tile, qPrintable(code));
        apptest::tapShown(tile);
        QTRY_COMPARE(state.language().code(), code);
        apptest::pause(100);
        const QStringList faults = probe.takeFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(code + QStringLiteral(": ") + faults.join(u'\n')));
    }

    // Neighbours differ, so each tap after the first must change the choice. The list ends on dark
    // because the checks after the start expect dark.
    const QList<ThemeMode> modes{ThemeMode::dark, ThemeMode::system, ThemeMode::light, ThemeMode::dark};
    for (ThemeMode mode : modes) {
        QWidget *tile = apptest::shownChild(app, QStringLiteral("themeTile-") + themeModeName(mode));
        QVERIFY(tile);
        apptest::tapShown(tile);
        // The cast gives null if the application has already left onboarding, which fails the
        // check before the pointer is used. The mode is read from the screen since the state need
        // not hold it yet.
        auto *screen = qobject_cast<OnboardingScreen *>(w.app->screenWidget());
        QVERIFY(screen);
        QTRY_COMPARE(screen->chosenThemeMode(), mode);
    }
    // Watching begins before the start button is tapped, so that it covers the replacement of the
    // onboarding screen by the shell.
    probe.watch();
    apptest::tapShown(apptest::shownChild(app, QStringLiteral("onboardingStart")));
    QTRY_COMPARE(w.app->screen(), TidraNewsApp::Screen::Shell);
    QTRY_VERIFY(!w.app->isSwitching());
    // The state and the theme controller are checked separately: the first holds the choice, the
    // second applies it to the widgets.
    QCOMPARE(state.themeMode(), ThemeMode::dark);
    QCOMPARE(w.app->themeController().mode(), ThemeMode::dark);
    apptest::pause(250);
    const QStringList faults = probe.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(h.drain());
}

void TestPickersEverywhere::readAloudSettingsSpeedSlider() {
    // Each step of the slider, by keys, from the slowest to the fastest.
    H h;
    routeSpeech(h);
    AppState &state = apptest::loadState(h, QStringLiteral("en"), true);
    QVERIFY(H::awaitDone(state.refreshTtsCatalog()));
    apptest::AppWindow w(state, QSize(1280, 800));
    QVERIFY(w.start());
    QWidget *app = w.app.get();
    state.setSection(4);
    QTRY_VERIFY(apptest::shownChildOfClass(app, "ProfileScreen"));
    // The slider is reached through the voice row of the settings.
    QVERIFY(apptest::tapSettingsRow(apptest::shownChildOfClass(app, "ProfileScreen"), QStringLiteral("ttsVoiceLabel")));
    QTRY_VERIFY(apptest::shownChild(app, QStringLiteral("speedSlider")));
    QVERIFY(apptest::waitSteady(apptest::shownChild(app, QStringLiteral("speedSlider"))));
    auto *slider = qobject_cast<QSlider *>(apptest::shownChild(app, QStringLiteral("speedSlider")));
    QVERIFY(slider);
    apptest::TeardownProbe probe;
    probe.watch();
    slider->setFocus();
    // Home moves a slider to its minimum, which must arrive in the state as the catalog's lowest
    // speed.
    QTest::keyClick(slider, Qt::Key_Home);
    QTRY_VERIFY(near(state.speechRate(), 0.5));
    double last = state.speechRate();
    // The number of presses is the slider's maximum, which fits a range that starts at 0 and moves
    // by one for each key. A press that did not raise the rate would time out below, and ending at
    // 2.0 shows that the presses span the whole range.
    for (int step = 0; step < slider->maximum(); ++step) {
        QTest::keyClick(slider, Qt::Key_Right);
        // The loop waits for the state after each press, so two steps cannot be merged into one
        // and a skipped step is noticed.
        QTRY_VERIFY(state.speechRate() > last);
        last = state.speechRate();
    }
    QVERIFY(near(state.speechRate(), 2.0));
    apptest::pause(100);
    const QStringList faults = probe.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(h.drain());
}

// Supplies main() with a QApplication. The moc file has to be included at the end because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPickersEverywhere)
#include "tst_pickers_everywhere.moc"
