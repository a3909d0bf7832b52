// The profile and settings screen: the account card and the rows for signed-out and signed-in readers, the
// values the rows read from the state, what a tap on a row opens or changes, the cache-clearing flow, the
// reading statistics, the narrow and wide lists, the kept scroll position, and screenshots.

#include "features/account/profile_screen.h"

#include "features/account/interests_screen.h"
#include "features/account/notifications_screen.h"
#include "features/account/offline_articles_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using H = AppStateHarness;

namespace {

// The language is written to the settings before the state is loaded, because the tests compare
// rows and notices with English texts.
AppState &loadState(H &h, bool signedIn) {
    h.writeIni("[General]\nsettings.language=en\n");
    return signedIn ? account::loadSignedIn(h) : account::loadSignedOut(h);
}

// A signed-in start whose account has the given name and e-mail.
AppState &loadAs(H &h, const QString &name, const QString &email, bool mfa = false) {
    // The reply carries the same token that is handed to load(), and the user object holds the
    // fields the account card and the two-step row are tested with. An empty name or e-mail is
    // passed on as an empty string, not left out.
    h.writeIni("[General]\nsettings.language=en\n");
    const QJsonObject user{{"id", 7}, {"email", email}, {"name", name}, {"emailVerified", true}, {"mfaEnabled", mfa}};
    const FakeReply me = FakeReply::envelope(
        0, QJsonObject{{"token", "tok-1"}, {"user", user}, {"library", account::library()}});
    return account::load(h, QStringLiteral("tok-1"), me);
}

// The screen in a window as the shell gives one, with the page stack and the overlay host over it.
struct Fixture {
    // The window is declared before the screen pointer and owns the screen through the frame, so
    // nothing deletes the screen by hand. The overlays are added after the screen, since a later
    // sibling lies above an earlier one and has to cover it.
    Fixture(AppState &state, QSize size = QSize(1000, 900)) : window(state) {
        screen = new ProfileScreen(state, &window.frame);
        window.row->addWidget(screen);
        window.addOverlays();
        window.frame.resize(size);
        window.frame.show();
        // A window that is not exposed in time is logged and the test goes on; its own checks then
        // decide.
        if (!QTest::qWaitForWindowExposed(&window.frame))
            qWarning("window not exposed");
        uitest::settle();
    }

    // An unknown id ends the whole test program through qFatal(), so use this for rows that must
    // exist and rowIds() to show that one is absent. Ask for the row again after a change of the
    // state, rather than keeping the reference while the screen refreshes its rows.
    const profile::SettingRow &row(const QString &id) const {
        const profile::SettingRow *found = screen->row(id);
        if (!found)
            qFatal("no row %s", qPrintable(id));
        return *found;
    }

    // A real click in the middle of a row, scrolled into view first.
    bool tapRow(const QString &id) {
        // An empty rectangle stands for a row that is not there, and the answer is false. True
        // means that a click was delivered, not that it had an effect: a tap on a locked switch
        // also returns true.
        QRect r = screen->rowRect(id);
        if (r.isEmpty())
            return false;
        QScrollArea *area = screen->scrollArea();
        // The rectangle is in the screen's coordinates while ensureVisible() expects those of the
        // scrolled page, hence the mapping. The vertical margin of one row height brings the full
        // row into view and not just its middle.
        const QPoint inPage = area->widget()->mapFrom(screen, r.center());
        area->ensureVisible(inPage.x(), inPage.y(), 0, r.height());
        uitest::settle(1);
        // Scrolling has moved the row, so the earlier rectangle is out of date. At the old place
        // childAt() could find another row, or nothing if the point lay below the visible part.
        r = screen->rowRect(id);
        QWidget *target = screen->childAt(r.center());
        if (!target)
            return false;
        // The click goes to the innermost child under the point, in that child's own coordinates,
        // as a real mouse press would.
        uitest::click(target, target->mapFrom(screen, r.center()));
        uitest::settle();
        return true;
    }

    void tapAccountButton() {
        // The button is part of the account card, so the list is scrolled to its top before the
        // position is read.
        screen->scrollArea()->verticalScrollBar()->setValue(0);
        uitest::settle(1);
        const QRect r = screen->accountButtonRect();
        QWidget *target = screen->childAt(r.center());
        // A failed check leaves this helper and marks the test as failed, but it does not end the
        // calling test, whose next lines still run.
        QVERIFY(target);
        uitest::click(target, target->mapFrom(screen, r.center()));
        uitest::settle();
    }

    uitest::ShellWindow window;
    ProfileScreen *screen = nullptr;
};

// Readings as (days before today, local time of day).
using Reads = QList<QPair<int, QTime>>;

// Counts calendar days and not spans of 24 hours: with now on 4 March, one day ago at 23:59 is 3
// March 23:59. A change to or from summer time therefore does not shift the hour.
QDateTime localAt(int daysAgo, int hour, int minute, const QDateTime &now) {
    return QDateTime(now.date().addDays(-daysAgo), QTime(hour, minute), Qt::LocalTime);
}

} // namespace

class TestProfileScreen : public QObject {
    Q_OBJECT

private slots:
    // The loader is kept in a member so that it lives through all tests of the class and not just
    // through this slot.
    void initTestCase() { m_loader = uitest::prepareScreenTests(); }

    void readingStatistics_data();
    void readingStatistics();
    void rateText_data();
    void rateText();

    void signedOutShowsGuestCardAndLockedSwitches();
    void accountCardNames_data();
    void accountCardNames();
    void signInAndOutFollowTheState();
    void rowValuesFollowTheState();
    void textSizeValue_data();
    void textSizeValue();
    void switchesChangeTheState();
    void rowsOpenTheirSheetsAndPages_data();
    void rowsOpenTheirSheetsAndPages();
    void speedPickerSetsTheRate();
    void clearCacheCancelKeepsEverything();
    void clearCacheConfirmEmptiesCaches();
    void contentSourceCheckTellsTheSource();
    void shortcutsOnlyWhenNotNarrow_data();
    void shortcutsOnlyWhenNotNarrow();
    void scrollPositionIsKept();

    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<ImageLoader> m_loader;
};

// ---- Pure parts ----

void TestProfileScreen::readingStatistics_data() {
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<int>("streak");
    QTest::addColumn<int>("today");

    using R = Reads;
    // The expected values are judged against 4 March 2025, 10:00 local time, set in the test. The
    // streak counts days in a row with a reading, and today counts the readings of the current
    // day.
    QTest::newRow("none") << R{} << 0 << 0;
    // The reading at 23:59 is about ten hours old but belongs to the day before, so the streak is
    // 2 and today has 1.
    QTest::newRow("today and late yesterday") << R{{0, QTime(9, 0)}, {1, QTime(23, 59)}} << 2 << 1;
    // A day without a reading so far does not end the run: yesterday and the day before still give
    // 2, with 0 for today.
    QTest::newRow("yesterday and the day before") << R{{1, QTime(8, 0)}, {2, QTime(20, 0)}} << 2 << 0;
    // With neither today nor yesterday read, the run is over and the streak is 0.
    QTest::newRow("only two days ago") << R{{2, QTime(12, 0)}} << 0 << 0;
    // Several readings on one day add one day to the streak but count singly for today. Midnight
    // itself belongs to the day it begins.
    QTest::newRow("three today") << R{{0, QTime(0, 0)}, {0, QTime(7, 30)}, {0, QTime(9, 59)}} << 1 << 3;
    // Yesterday is missing, so the days two and three back are not joined to today and the streak
    // stays at 1.
    QTest::newRow("gap breaks the run") << R{{0, QTime(8, 0)}, {2, QTime(8, 0)}, {3, QTime(8, 0)}} << 1 << 1;
    QTest::newRow("long run") << R{{0, QTime(1, 0)}, {1, QTime(1, 0)}, {2, QTime(1, 0)}, {3, QTime(23, 0)}}
                              << 4 << 1;
}

void TestProfileScreen::readingStatistics() {
    QFETCH(Reads, reads);
    QFETCH(int, streak);
    QFETCH(int, today);
    // A fixed time keeps the rows valid whenever the test runs. At 10:00 the latest reading of
    // today in the table, 9:59, is still in the past.
    const QDateTime now(QDate(2025, 3, 4), QTime(10, 0), Qt::LocalTime);
    QList<QDateTime> times;
    for (const auto &[daysAgo, time] : reads)
        times << localAt(daysAgo, time.hour(), time.minute(), now);
    QCOMPARE(profile::readingStreak(times, now), streak);
    QCOMPARE(profile::todayReadCount(times, now), today);
    // The same instants given in UTC count on their local days.
    QList<QDateTime> utc;
    // In a zone two hours ahead of UTC, the reading at 00:00 on 4 March becomes 22:00 on 3 March.
    // Counting by the date as given would move it to yesterday, so the functions have to convert
    // to local time first.
    for (const QDateTime &t : times)
        utc << t.toUTC();
    QCOMPARE(profile::readingStreak(utc, now.toUTC()), streak);
    QCOMPARE(profile::todayReadCount(utc, now.toUTC()), today);
}

void TestProfileScreen::rateText_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    // Whole rates keep one decimal, so 1 is shown as "1.0x", while a rate that needs two decimals
    // keeps both, as in "0.75x".
    QTest::newRow("1") << 1.0 << "1.0x";
    QTest::newRow("2") << 2.0 << "2.0x";
    QTest::newRow("0.75") << 0.75 << "0.75x";
    QTest::newRow("1.25") << 1.25 << "1.25x";
    QTest::newRow("1.5") << 1.5 << "1.5x";
}

void TestProfileScreen::rateText() {
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(profile::rateText(rate), text);
}

// ---- Account card and rows ----

void TestProfileScreen::signedOutShowsGuestCardAndLockedSwitches() {
    H h;
    AppState &state = loadState(h, false);
    Fixture f(state);
    QCOMPARE(f.screen->accountName(), QStringLiteral("Reader"));
    QCOMPARE(f.screen->accountLine(), QStringLiteral("Sign in to sync your library"));
    QCOMPARE(f.screen->accountButtonText(), QStringLiteral("Sign in"));
    // The third figure on the card is the short label of the current language, which is why it is
    // compared with the state and not with a fixed text.
    QCOMPARE(f.screen->accountFigures().at(2), state.language().shortLabel());

    // Both rows stay in the list when signed out, drawn as switches that are off and disabled,
    // with the hint to sign in as their value.
    for (const QString &id : {QStringLiteral("aiPersonalizedHome"), QStringLiteral("adPersonalization")}) {
        const profile::SettingRow &row = f.row(id);
        QCOMPARE(row.value, QStringLiteral("Sign in to use"));
        QCOMPARE(row.trail, profile::SettingRow::Trail::Switch);
        QVERIFY(!row.on);
        QVERIFY(!row.enabled);
    }
    // The security rows, in contrast, are left out altogether without an account.
    QVERIFY(!f.screen->rowIds().contains(QStringLiteral("mfaSettingsTitle")));
    QVERIFY(!f.screen->rowIds().contains(QStringLiteral("passkeyTitle")));

    // A tap on a locked switch changes nothing.
    const bool before = state.personalizationEnabled();
    // tapRow() must return true here: the click has to reach the row for the unchanged state to
    // prove anything.
    QVERIFY(f.tapRow(QStringLiteral("aiPersonalizedHome")));
    QCOMPARE(state.personalizationEnabled(), before);
    QVERIFY(!f.row(QStringLiteral("aiPersonalizedHome")).on);
}

void TestProfileScreen::accountCardNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownLine");
    QTest::newRow("named") << "Ann" << "ann@example.com" << "Ann" << "ann@example.com";
    // An empty name falls back to the same word a guest sees, while the e-mail is still shown.
    QTest::newRow("empty name") << "" << "ann@example.com" << "Reader" << "ann@example.com";
    // An empty e-mail leaves the line empty. It does not bring back the guest's invitation to sign
    // in.
    QTest::newRow("empty e-mail") << "Ann" << "" << "Ann" << "";
}

void TestProfileScreen::accountCardNames() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, shownName);
    QFETCH(QString, shownLine);
    H h;
    AppState &state = loadAs(h, name, email);
    // Makes sure the sign-in worked. Otherwise the "Reader" expected in the second row could come
    // from the guest card.
    QVERIFY(state.profile());
    Fixture f(state);
    QCOMPARE(f.screen->accountName(), shownName);
    QCOMPARE(f.screen->accountLine(), shownLine);
    QCOMPARE(f.screen->accountButtonText(), QStringLiteral("Sign out"));
}

void TestProfileScreen::signInAndOutFollowTheState() {
    H h;
    // The last argument turns two-step sign-in on for the account, which is what makes the row
    // below read "Enabled".
    AppState &state = loadAs(h, QStringLiteral("Ann"), QStringLiteral("ann@example.com"), true);
    // The answer to the sign-out request must be in place before the button is tapped.
    h.backend.route("POST", "/api/v1/auth/logout", account::ok());
    Fixture f(state);
    QCOMPARE(f.row(QStringLiteral("mfaSettingsTitle")).value, QStringLiteral("Enabled"));
    QCOMPARE(f.row(QStringLiteral("passkeyTitle")).value, QStringLiteral("Manage"));
    QVERIFY(f.row(QStringLiteral("aiPersonalizedHome")).enabled);

    // Signing out happens at once, without a confirmation, and the screen follows.
    f.tapAccountButton();
    // The profile is expected to be gone as soon as the click has settled, without waiting for the
    // service. The screen is given time, as it learns of the change through a refresh.
    QVERIFY(!state.profile());
    QVERIFY(!f.window.host->hasModal());
    QTRY_COMPARE(f.screen->accountButtonText(), QStringLiteral("Sign in"));
    QCOMPARE(f.screen->accountName(), QStringLiteral("Reader"));
    QVERIFY(!f.screen->rowIds().contains(QStringLiteral("mfaSettingsTitle")));
    QVERIFY(!f.screen->rowIds().contains(QStringLiteral("passkeyTitle")));
    QVERIFY(!f.row(QStringLiteral("aiPersonalizedHome")).enabled);
    // Lets the sign-out request finish, so that its reply cannot arrive during the second tap.
    QVERIFY(h.drain());

    // Signed out, the button opens the sign-in sheet.
    f.tapAccountButton();
    QVERIFY(f.window.host->hasModal());
    QCOMPARE(f.window.host->top()->kind(), OverlayEntry::Sheet);
}

void TestProfileScreen::rowValuesFollowTheState() {
    H h;
    AppState &state = loadState(h, false);
    Fixture f(state);
    // Values that come from the state are worked out from the state, so the test does not depend
    // on the starting speed or the number of stored articles.
    QCOMPARE(f.row(QStringLiteral("speed")).value, profile::rateText(state.speechRate()));
    QCOMPARE(f.row(QStringLiteral("notificationsSettings")).value, QStringLiteral("Read"));
    QCOMPARE(f.row(QStringLiteral("offlineTitle")).value,
             QString::number(state.offlineArticles().size()) + QStringLiteral(" stories"));
    // This is the label a screen starts with, not a measured size; the cache tests below show it
    // turning to "0 MB" after clearing.
    QCOMPARE(f.row(QStringLiteral("clearCache")).value, QStringLiteral("24.8 MB"));
    QCOMPARE(f.row(QStringLiteral("version")).value, QStringLiteral("1.5.12 (18)"));
    // Without a reading history the streak row still appears and shows zeros in both its title and
    // its value.
    QCOMPARE(f.row(QStringLiteral("readingStreak")).title, QStringLiteral("0-day streak"));
    QCOMPARE(f.row(QStringLiteral("readingStreak")).value, QStringLiteral("Read 0 today"));
    QCOMPARE(f.row(QStringLiteral("contentSource")).value,
             state.liveContent() ? QStringLiteral("总后台内容 API") : QStringLiteral("内置演示内容"));

    // Each change of the state reaches the rows after one turn of the event loop.
    state.setSpeechRate(1.25);
    state.setThemeMode(ThemeMode::dark);
    state.setLanguage(AppLanguage::fromCode(QStringLiteral("de")));
    // The three changes were made without returning to the event loop. Once the wait on the speed
    // has succeeded, the other rows are compared directly, because the same refresh brings them
    // all.
    QTRY_COMPARE(f.row(QStringLiteral("speed")).value, QStringLiteral("1.25x"));
    const L10n de(AppLanguage::fromCode(QStringLiteral("de")));
    QCOMPARE(f.row(QStringLiteral("theme")).value, de.t(QStringLiteral("dark")));
    // The value is the language's name in that language, while the title is translated like the
    // titles of the other rows.
    QCOMPARE(f.row(QStringLiteral("language")).value, AppLanguage::fromCode(QStringLiteral("de")).nativeName());
    QCOMPARE(f.row(QStringLiteral("language")).title, de.t(QStringLiteral("language")));
    // A second change of theme, with the language already switched, shows that a later refresh
    // works as the first did.
    state.setThemeMode(ThemeMode::system);
    QTRY_COMPARE(f.row(QStringLiteral("theme")).value, de.t(QStringLiteral("system")));
    QVERIFY(h.drain());
}

void TestProfileScreen::textSizeValue_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("value");
    // The plus sign appears somewhere between 1.05 and 1.12. The smaller size 0.92 has no mark of
    // its own and reads like the normal one.
    QTest::newRow("0.92") << 0.92 << "Aa";
    QTest::newRow("1.0") << 1.0 << "Aa";
    QTest::newRow("1.05") << 1.05 << "Aa";
    QTest::newRow("1.12") << 1.12 << "Aa+";
}

void TestProfileScreen::textSizeValue() {
    QFETCH(double, scale);
    QFETCH(QString, value);
    H h;
    AppState &state = loadState(h, false);
    Fixture f(state);
    state.setTextScale(scale);
    // refreshNow() makes the rows read the state at once, so the value can be compared without
    // waiting for the queued refresh.
    f.screen->refreshNow();
    QCOMPARE(f.row(QStringLiteral("fontSize")).value, value);
}

void TestProfileScreen::switchesChangeTheState() {
    H h;
    // The account is needed for the last part: signed out, the personalisation switch is locked
    // and a tap would change nothing.
    AppState &state = loadState(h, true);
    h.backend.route("PUT", "/api/v1/personalization", account::ok());
    Fixture f(state);

    // The starting value is remembered instead of assumed, and each check expects its opposite.
    const bool notifications = state.notificationsEnabled();
    QVERIFY(f.tapRow(QStringLiteral("notifications")));
    QCOMPARE(state.notificationsEnabled(), !notifications);
    QVERIFY(f.window.host->isNoticeShown());
    // The variable still holds the value from before the tap, so true here means that alerts have
    // just been turned off.
    QCOMPARE(f.window.host->noticeText(), notifications ? QStringLiteral("Breaking news alerts are off")
                                                        : QStringLiteral("Breaking news alerts are on"));
    // The state changes with the tap, but the row follows at the next refresh, hence a wait here
    // and a plain comparison above.
    QTRY_COMPARE(f.row(QStringLiteral("notifications")).on, !notifications);

    const bool offline = state.offlineMode();
    QVERIFY(f.tapRow(QStringLiteral("offlineMode")));
    QCOMPARE(state.offlineMode(), !offline);
    QTRY_COMPARE(f.row(QStringLiteral("offlineMode")).on, !offline);

    // Signed in, the personalisation switch is usable and shows the state's value.
    const bool personal = state.personalizationEnabled();
    QCOMPARE(f.row(QStringLiteral("aiPersonalizedHome")).on, personal);
    QCOMPARE(f.row(QStringLiteral("aiPersonalizedHome")).value, personal ? QStringLiteral("On") : QStringLiteral("Off"));
    QVERIFY(f.tapRow(QStringLiteral("aiPersonalizedHome")));
    QCOMPARE(state.personalizationEnabled(), !personal); // changes at once, the service decides later
    // The request to the service is finished first, since its answer may still alter the value
    // that the last check reads.
    QVERIFY(h.drain());
    // Whatever the service answered, the switch shows what the state holds.
    QTRY_COMPARE(f.row(QStringLiteral("aiPersonalizedHome")).on, state.personalizationEnabled());
}

void TestProfileScreen::rowsOpenTheirSheetsAndPages_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("opens"); // "sheet", "dialog" or a page class

    QTest::newRow("language") << "language" << false << "sheet";
    QTest::newRow("theme") << "theme" << false << "sheet";
    QTest::newRow("text size") << "fontSize" << false << "sheet";
    QTest::newRow("voice") << "ttsVoiceLabel" << false << "sheet";
    QTest::newRow("speed") << "speed" << false << "sheet";
    QTest::newRow("clear cache") << "clearCache" << false << "dialog";
    QTest::newRow("about") << "about" << false << "dialog";
    QTest::newRow("privacy") << "privacy" << false << "dialog";
    QTest::newRow("feedback") << "feedback" << false << "dialog";
    // The two security rows exist only for a signed-in reader. With false here tapRow() would find
    // no rectangle and the row would fail.
    QTest::newRow("two-step") << "mfaSettingsTitle" << true << "sheet";
    QTest::newRow("passkey") << "passkeyTitle" << true << "sheet";
    // For pages the last column is the class name as the meta-object reports it, so renaming such
    // a class means changing its row here.
    QTest::newRow("notifications") << "notificationsSettings" << false << "NotificationsScreen";
    QTest::newRow("offline") << "offlineTitle" << false << "OfflineScreen";
    QTest::newRow("interests") << "miTitle" << false << "MyInterestsScreen";
}

void TestProfileScreen::rowsOpenTheirSheetsAndPages() {
    QFETCH(QString, row);
    QFETCH(bool, signedIn);
    QFETCH(QString, opens);
    H h;
    AppState &state = loadState(h, signedIn);
    Fixture f(state);
    QVERIFY(!f.window.host->hasModal());
    // The stack counts the pages laid over the screen, so it is 0 while the profile itself is
    // showing. Together with the check for no modal, this proves that whatever is found later was
    // opened by the tap.
    QCOMPARE(f.window.stack->depth(), 0);
    QVERIFY(f.tapRow(row));
    if (opens == QLatin1String("sheet") || opens == QLatin1String("dialog")) {
        QTRY_VERIFY(f.window.host->hasModal());
        // Sheets and dialogs both count as modal, so the kind is compared as well.
        QCOMPARE(f.window.host->top()->kind(),
                 opens == QLatin1String("sheet") ? OverlayEntry::Sheet : OverlayEntry::Dialog);
        // An overlay must leave the page stack alone, and a page, in the other branch, must not
        // bring up an overlay.
        QCOMPARE(f.window.stack->depth(), 0);
        f.window.host->closeAll();
    } else {
        QTRY_COMPARE(f.window.stack->depth(), 1);
        // The page is held as a base class pointer; its meta-object gives the name of the real
        // class.
        QCOMPARE(QString::fromLatin1(f.window.stack->top()->metaObject()->className()), opens);
        QVERIFY(!f.window.host->hasModal());
        // The page is removed before the fixture goes and before the requests it may have started
        // are drained.
        f.window.stack->clear();
    }
    uitest::settle();
    QVERIFY(h.drain());
}

void TestProfileScreen::speedPickerSetsTheRate() {
    H h;
    AppState &state = loadState(h, false);
    // The rate is set before the screen is built, so that the sheet has to open with 1.25 marked
    // and not with the default.
    state.setSpeechRate(1.25);
    Fixture f(state);
    QVERIFY(f.tapRow(QStringLiteral("speed")));
    QTRY_VERIFY(f.window.host->hasModal());
    QWidget *content = f.window.host->top()->content();
    QStringList labels;
    QList<QWidget *> chips;
    // The chips are found by the prefix of their object names, and the part after the colon is the
    // rate. This ties the test to the names and not to the widget class or the texts.
    for (QWidget *w : content->findChildren<QWidget *>())
        if (w->objectName().startsWith(QLatin1String("speedChip:")))
            chips << w;
    QCOMPARE(chips.size(), 5);
    int selected = 0;
    QWidget *onePointFive = nullptr;
    for (QWidget *chip : chips) {
        // A widget without this property yields an invalid QVariant, which reads as false, so a
        // chip that was never marked counts as not selected.
        if (chip->property("selected").toBool()) {
            ++selected;
            QCOMPARE(chip->objectName(), QStringLiteral("speedChip:1.25"));
        }
        if (chip->objectName() == QLatin1String("speedChip:1.5"))
            onePointFive = chip;
    }
    // Exactly one chip may be marked. Together with the name check in the loop this means that
    // 1.25 is marked and nothing else.
    QCOMPARE(selected, 1);
    QVERIFY(onePointFive);
    // Taken while the sheet is still open, because the click below closes it.
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&f.window.frame), QStringLiteral("profile-speed-sheet.png")));
    uitest::click(onePointFive);
    uitest::settle();
    QCOMPARE(state.speechRate(), 1.5);
    // Choosing a speed closes the sheet by itself; no separate confirmation is needed.
    QTRY_VERIFY(!f.window.host->hasModal());
    QTRY_COMPARE(f.row(QStringLiteral("speed")).value, QStringLiteral("1.5x"));
}

// ---- Cache ----

namespace {

// Returns null both when no overlay is open and when the topmost one has no button of that name,
// so callers check the pointer before they click.
QPushButton *dialogButton(OverlayHost *host, const QString &name) {
    if (!host->top())
        return nullptr;
    return host->top()->content()->findChild<QPushButton *>(name);
}

} // namespace

void TestProfileScreen::clearCacheCancelKeepsEverything() {
    H h;
    // Signed in, so that the search is kept among the recent ones.
    AppState &state = loadState(h, true);
    state.commitSearch(QStringLiteral("climate"));
    // The search is followed by a drain, so any request it causes is over before the list of
    // recent searches is taken as the starting point.
    QVERIFY(h.drain());
    QCOMPARE(state.recentSearches(), QStringList{QStringLiteral("climate")});
    QVERIFY(!state.recentSearches().isEmpty());
    Fixture f(state);
    QVERIFY(f.tapRow(QStringLiteral("clearCache")));
    QTRY_VERIFY(f.window.host->hasModal());
    auto *text = f.window.host->top()->content()->findChild<QLabel *>(QStringLiteral("clearCacheText"));
    QVERIFY(text);
    // The size in the dialog is the same label the row shows, so the two must change together.
    QCOMPARE(text->text(), QStringLiteral("Cache: 24.8 MB\nYour reading history will appear here."));
    QPushButton *cancel = dialogButton(f.window.host, QStringLiteral("clearCacheCancel"));
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // click() triggers the button directly without a mouse event, so this test covers the answer
    // to the dialog and not the position of the button.
    cancel->click();
    uitest::settle();
    QVERIFY(h.drain());
    QVERIFY(!f.window.host->hasModal());
    QCOMPARE(f.screen->cacheSizeLabel(), QStringLiteral("24.8 MB"));
    QCOMPARE(state.recentSearches(), QStringList{QStringLiteral("climate")});
    // The notice belongs to a cache that was really cleared. After a refusal none may appear.
    QVERIFY(!f.window.host->isNoticeShown());

    // Dismissing the dialog otherwise counts as no, too.
    QVERIFY(f.tapRow(QStringLiteral("clearCache")));
    QTRY_VERIFY(f.window.host->hasModal());
    // Closes the dialog without pressing either button, as a dismissal from outside would.
    f.window.host->closeTop();
    uitest::settle();
    QVERIFY(h.drain());
    QCOMPARE(f.screen->cacheSizeLabel(), QStringLiteral("24.8 MB"));
    // The search is still there after two refusals, so neither way of saying no cleared it.
    QCOMPARE(state.recentSearches().size(), 1);
}

void TestProfileScreen::clearCacheConfirmEmptiesCaches() {
    H h;
    // Signed in, so that the search is kept among the recent ones.
    AppState &state = loadState(h, true);
    state.commitSearch(QStringLiteral("climate"));
    QVERIFY(h.drain());
    QCOMPARE(state.recentSearches(), QStringList{QStringLiteral("climate")});
    // The pixmap cache is shared by the whole program, so a pixmap under a name of its own serves
    // as a marker: present before the clearing, it must not be found afterwards.
    QPixmap marker(4, 4);
    marker.fill(Qt::red);
    QVERIFY(QPixmapCache::insert(QStringLiteral("profile-test-marker"), marker));
    Fixture f(state);
    QVERIFY(f.tapRow(QStringLiteral("clearCache")));
    QTRY_VERIFY(f.window.host->hasModal());
    QPushButton *confirm = dialogButton(f.window.host, QStringLiteral("clearCacheConfirm"));
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), QStringLiteral("Confirm"));
    confirm->click();
    // The label turns to "0 MB" some time after the click, so it is waited for. The checks that
    // follow rely on the clearing being finished by then.
    QTRY_COMPARE(f.screen->cacheSizeLabel(), QStringLiteral("0 MB"));
    QVERIFY(!f.window.host->hasModal());
    QCOMPARE(f.row(QStringLiteral("clearCache")).value, QStringLiteral("0 MB"));
    QVERIFY(f.window.host->isNoticeShown());
    QCOMPARE(f.window.host->noticeText(), QStringLiteral("Cache cleared"));
    QVERIFY(state.recentSearches().isEmpty());
    QPixmap found;
    // Confirming clears both kinds of data: the recent searches in the state and the images in the
    // pixmap cache.
    QVERIFY(!QPixmapCache::find(QStringLiteral("profile-test-marker"), &found));
    QVERIFY(h.drain());

    // A new screen starts from the initial label again.
    ProfileScreen again(state);
    // The second screen shares the state with the first but not its label, so the "0 MB" of the
    // cleared screen is not carried over.
    QCOMPARE(again.cacheSizeLabel(), QStringLiteral("24.8 MB"));
}

void TestProfileScreen::contentSourceCheckTellsTheSource() {
    H h;
    AppState &state = loadState(h, false);
    Fixture f(state);
    // Removes any notice already showing, so that the one awaited below must come from the tap.
    f.window.host->hideNotice();
    QVERIFY(f.tapRow(QStringLiteral("contentSource")));
    // The check may ask the service for content, so outstanding requests are finished before the
    // outcome is read.
    QVERIFY(h.drain());
    QTRY_VERIFY(f.window.host->isNoticeShown());
    QCOMPARE(f.window.host->noticeText(),
             state.liveContent() ? QStringLiteral("总后台内容 API") : QStringLiteral("内置演示内容"));
    // The row and the notice have to name the same source, whichever of the two it is.
    QTRY_COMPARE(f.row(QStringLiteral("contentSource")).value, f.window.host->noticeText());
}

// ---- Layout ----

void TestProfileScreen::shortcutsOnlyWhenNotNarrow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortcuts");
    QTest::newRow("390") << 390 << false;
    // The rows 759 and 760 stand on either side of the boundary: at 760 the shortcuts are already
    // shown, one pixel less hides them.
    QTest::newRow("759") << 759 << false;
    QTest::newRow("760") << 760 << true;
    QTest::newRow("1440") << 1440 << true;
}

void TestProfileScreen::shortcutsOnlyWhenNotNarrow() {
    QFETCH(int, width);
    QFETCH(bool, shortcuts);
    H h;
    AppState &state = loadState(h, false);
    Fixture f(state, QSize(width, 800));
    // The wait allows the first layout to pass, after which the narrow flag must be the exact
    // opposite of the shortcuts.
    QTRY_COMPARE(f.screen->showsShortcuts(), shortcuts);
    QCOMPARE(f.screen->isNarrow(), !shortcuts);
    // The list is at most 860 wide and centred.
    const QRect language = f.screen->rowRect(QStringLiteral("language"));
    QVERIFY(language.width() <= ProfileScreen::maxListWidth);
    // The 80 leaves room for the margins on both sides. With a list of at most 860, a 1440 wide
    // screen needs a row of at least 780, and a 390 wide one at least 310.
    QVERIFY(language.width() >= std::min(ProfileScreen::maxListWidth, f.screen->width()) - 80);
    // Allows a few pixels for rounding and for a scroll bar: at a width of 1440 the middle of the
    // row must lie between 710 and 730.
    QVERIFY(std::abs(language.center().x() - f.screen->width() / 2) <= 10);

    // Resizing across the boundary switches the section.
    f.window.frame.resize(shortcuts ? 759 : 760, 800);
    QTRY_COMPARE(f.screen->showsShortcuts(), !shortcuts);
}

void TestProfileScreen::scrollPositionIsKept() {
    H h;
    AppState &state = loadState(h, false);
    // The window is set up by hand here and not through Fixture, because the test has to delete
    // the screen and put another in the same window.
    uitest::ShellWindow window(state);
    auto *first = new ProfileScreen(state, &window.frame);
    window.row->addWidget(first);
    window.frame.resize(400, 500);
    window.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
    QScrollBar *bar = first->scrollArea()->verticalScrollBar();
    // A scroll bar limits setValue() to its maximum, so the page must be laid out and longer than
    // the view by more than 300 before the position is set.
    QTRY_VERIFY(bar->maximum() > 300);
    bar->setValue(300);
    // Deleting the widget also takes it out of the layout and the frame. The position must
    // therefore be kept somewhere that outlives the screen.
    delete first;

    auto *second = new ProfileScreen(state, &window.frame);
    window.row->addWidget(second);
    // A child added to a window that is already visible starts hidden, so it is shown explicitly.
    second->show();
    // The position can return only after the new page has its full height, so the value is waited
    // for.
    QTRY_COMPARE(second->scrollArea()->verticalScrollBar()->value(), 300);
}

// ---- Screenshots ----

void TestProfileScreen::screenshots_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("signedIn");
    // The four rows cover both widths, both themes and both account states, without running all
    // eight combinations.
    QTest::newRow("wide-light") << QSize(1440, 940) << false << false;
    QTest::newRow("wide-dark") << QSize(1440, 940) << true << true;
    QTest::newRow("narrow-light") << QSize(390, 844) << false << true;
    QTest::newRow("narrow-dark") << QSize(390, 844) << true << false;
}

void TestProfileScreen::screenshots() {
    QFETCH(QSize, window);
    QFETCH(bool, dark);
    QFETCH(bool, signedIn);
    H h;
    // The harness is given the present time before the state is loaded from it.
    h.now = QDateTime::currentDateTime();
    AppState &state = loadState(h, signedIn);
    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    auto *row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ProfileScreen(state, &frame);
    row->addWidget(screen);
    // The overlay host and the page stack are added after the screen, as in the fixture, so that
    // they lie above it.
    uitest::addOverlayHost(&frame);
    uitest::addPageStack(&frame);
    frame.resize(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The row's tag becomes part of the file name, as in profile-wide-light.png, so tags must stay
    // distinct and usable in a file name.
    const QString name = QStringLiteral("profile-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&frame), name + QStringLiteral(".png")));

    QScrollArea *area = screen->scrollArea();
    // heightForWidth() returns -1 for a widget whose height does not depend on its width. In that
    // case the size hint below is used.
    const int full = area->widget()->heightForWidth(area->viewport()->width());
    // The window is made as tall as the whole page so that one picture shows all rows. It never
    // becomes lower than the row's window: a page 700 high in a window of 940 stays at 940.
    frame.resize(window.width(), std::max(window.height(), full > 0 ? full : area->widget()->sizeHint().height()));
    QImage whole = uitest::settledGrab(&frame);
    // A full page 390 wide makes a long, thin strip, so narrow pictures go through sideBySide()
    // before they are saved, while the wide ones are stored as grabbed.
    if (window.width() < 600)
        whole = uitest::sideBySide(whole, window.width(), 1100);
    QVERIFY(uitest::saveScreenshot(whole, name + QStringLiteral("-full.png")));
}

// The tests need widgets and an event loop, which this macro provides by creating a QApplication
// before it runs the class.
QTEST_MAIN(TestProfileScreen)
#include "tst_profile_screen.moc"
