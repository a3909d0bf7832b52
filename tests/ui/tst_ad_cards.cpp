// The advertisement cards and their details dialog: what the dialog shows, what its main button reports
// and opens (only http and https, only through the URL launcher), which advertisement each place shows and
// that a tap there opens its details, that impressions are reported per load of advertisements and never
// by showing a card, and screenshots of the cards and the dialog.

#include "core/widgets/ad_card.h"

#include "features/home/home_screen.h"
#include "features/home/home_slots.h"
#include "features/home/mobile_home.h"
#include "features/home/wide_home.h"
#include "features/shell/right_rail.h"

#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;
using uitest::settle;

namespace {

// Every text is derived from the id, so a test can tell two advertisements apart by their
// headline: "cr-1" gives "Headline of cr-1". Slot, target and call to action are what the tests
// vary. An explicit empty `cta` stays empty; the default applies only when the argument is left
// out.
AdCreative makeAd(const QString &id, const QString &slot, const QString &target,
                  const QString &cta = QStringLiteral("Shop now")) {
    AdCreative::Fields f;
    f.creativeId = id;
    f.sponsor = QStringLiteral("Northwind Supply");
    f.headline = QStringLiteral("Headline of ") + id;
    f.description = QStringLiteral("Description of ") + id + QStringLiteral(", told in full in the dialog.");
    f.imageAsset = QStringLiteral("meeting.jpg");
    f.cta = cta;
    f.targetUrl = target;
    f.language = QStringLiteral("en");
    f.slot = slot;
    return AdCreative(f);
}

// An advertisement object as the service sends it.
QJsonObject adObject(const QString &id, const QString &slot) {
    // Headline, call to action and target all carry the id, so a card or dialog showing the wrong
    // advertisement fails on any of them. No picture or language is sent.
    return QJsonObject{{"creativeId", id},
                       {"sponsor", "Sponsor " + id},
                       {"headline", "Headline " + id},
                       {"description", "Description " + id},
                       {"cta", "Go " + id},
                       {"targetUrl", "https://ads.example.com/" + id},
                       {"slot", slot}};
}

// "type:creativeId:slot" of every advertisement event that reached the backend.
QStringList adEvents(const FakeBackend &backend) {
    // Events are kept in the order of the requests. A field missing from the body becomes an empty
    // string, so a report without a slot shows up as "click:cr-1:" and fails the comparison
    // instead of being passed over.
    QStringList events;
    for (const FakeRequest &request : backend.requests("POST", "/api/v1/ads/events")) {
        const QJsonObject body = account::bodyOf(request);
        events.append(body.value("type").toString() + ":" + body.value("creativeId").toString() + ":" +
                      body.value("slot").toString());
    }
    return events;
}

// The events of one type, sorted: reports sent together may arrive in any order.
QStringList eventsOfType(const FakeBackend &backend, const QString &type) {
    QStringList out;
    for (const QString &event : adEvents(backend)) {
        // The colon belongs to the prefix, so only the exact type matches and not a longer type
        // that begins with the same letters.
        if (event.startsWith(type + ":"))
            out.append(event);
    }
    // Lists compared with this result must be in sorted order too.
    out.sort();
    return out;
}

QJsonArray feedArticles(int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits, giving f00, f01 and so on. Article 0 is dated one
        // hour before H::kNow and gets 500, article 1 two hours and 499; the last argument is true
        // for these first two only.
        const QString id = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        items.append(H::article(id, "tech", H::kNow.addSecs(-3600 * (i + 1)), 500 - i, i < 2));
    }
    return items;
}

// A plain window with the overlay host, for the dialog and single cards.
struct Frame {
    // The window is held by value and is the parent of the anchor and the host, so the raw
    // pointers below are not owned here and are valid as long as the Frame is. The AppState passed
    // in must outlive the Frame; the tests get this by declaring the harness first.
    QWidget window;
    OverlayHost *host = nullptr;
    QWidget *anchor = nullptr;

    // The window is shown last, because children added to a window that is already visible would
    // stay hidden until shown themselves.
    explicit Frame(AppState &state, QSize size = QSize(1200, 800)) {
        window.setLocale(state.language().locale());
        anchor = new QWidget(&window);
        host = uitest::addOverlayHost(&window);
        window.resize(size);
        window.show();
    }

    QWidget *content() const { return host->top() ? host->top()->content() : nullptr; }
    // Searches only inside the topmost overlay, at any depth, so a widget of the same name on the
    // page behind it is never found. A hidden widget is still found, and a widget of another class
    // than T is not.
    template <class T = QWidget> T *part(const QString &name) const {
        return content() ? content()->findChild<T *>(name) : nullptr;
    }
    QString text(const QString &name) const {
        if (auto *label = part<QLabel>(name))
            return label->text();
        if (auto *button = part<QPushButton>(name)) {
            // What the button draws: "&&" stands for one "&", a lone "&" marks a shortcut and is not drawn.
            QString shown;
            const QString t = button->text();
            // At an ampersand that has a character after it, the loop steps on and takes that
            // character instead. "Shop && Save" gives "Shop & Save", while "Shop & Save" would
            // give "Shop  Save" with two spaces and fail the comparison. An ampersand at the very
            // end is kept.
            for (qsizetype i = 0; i < t.size(); ++i) {
                if (t.at(i) == u'&' && i + 1 < t.size())
                    ++i;
                shown.append(t.at(i));
            }
            return shown;
        }
        return QStringLiteral("<none>");
    }
};

// The home and the rail as the shell puts them side by side.
struct Screens {
    QWidget window;
    HomeScreen *home = nullptr;
    RightRail *rail = nullptr;
    OverlayHost *host = nullptr;

    // The home takes all the spare width through its stretch of 1 and the rail keeps its own, so
    // the home is narrower than `width` whenever the rail is visible.
    Screens(AppState &state, int width) {
        window.setLocale(state.language().locale());
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        HomeScreenOptions options;
        // The clock stands still at the moment from which feedArticles() counts back, so the ages
        // of the articles do not depend on when the test runs.
        options.clock = [] { return H::kNow; };
        home = new HomeScreen(state, &window, options);
        row->addWidget(home, 1);
        rail = new RightRail(state, &window);
        row->addWidget(rail);
        uitest::addPageStack(&window);
        host = uitest::addOverlayHost(&window);
        window.resize(width, 900);
        window.show();
    }

    // The cast gives null when the home currently has the other layout, which is how slot() tells
    // the two apart.
    WideHome *wide() const { return qobject_cast<WideHome *>(home->currentLayout()); }
    MobileHome *narrow() const { return qobject_cast<MobileHome *>(home->currentLayout()); }
    // Looked up on each call rather than kept, so it follows the layout the home has at that
    // moment. When the layout is not the wide one it must be the narrow one, as that pointer is
    // used without a check.
    HomeAdSlot *slot() const { return wide() ? wide()->adSlot() : narrow()->adSlot(); }
    // Found by object name and type; null when the rail has no such child, so the tests check it
    // before use.
    SidebarAd *railAd() const { return rail->findChild<SidebarAd *>(QStringLiteral("railAd")); }
};

QImage settledGrab(QWidget *widget) {
    return uitest::settledGrab(widget, {.tries = 40});
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for every row.
// The tests that need application state build their own harness, so requests, launched addresses
// and settings do not carry over; the image loader is the one thing they share.
class TestAdCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void targetAddress_data();
    void targetAddress();

    void dialogShowsTheAdvertisement_data();
    void dialogShowsTheAdvertisement();
    void dialogClosesWithoutFollowing_data();
    void dialogClosesWithoutFollowing();
    void mainButtonReportsThenOpens_data();
    void mainButtonReportsThenOpens();

    void placesShowTheirAdvertisementAndOpenItsDetails_data();
    void placesShowTheirAdvertisementAndOpenItsDetails();
    void impressionsComeWithLoadingNotShowing();
    void longTextsAreCut_data();
    void longTextsAreCut();

    void screenshots_data();
    void screenshots();
    void placedScreenshots_data();
    void placedScreenshots();

private:
    // Held by the test object so that it lives through all the tests and not just through
    // initTestCase().
    std::unique_ptr<ImageLoader> m_loader;
};

void TestAdCards::initTestCase() {
    // Qt Test calls this once, before the first test and not before every row.
    m_loader = uitest::prepareScreenTests();
}

// ---- the target address ----

void TestAdCards::targetAddress_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // "" when nothing may open
    QTest::newRow("https") << "https://shop.example.com/spring?ref=ad"
                           << "https://shop.example.com/spring?ref=ad";
    QTest::newRow("http") << "http://shop.example.com/"
                          << "http://shop.example.com/";
    // QUrl turns the scheme into lower case while parsing, so the expected address differs from
    // the input in its first letters only.
    QTest::newRow("scheme in capitals") << "HTTPS://shop.example.com/a"
                                        << "https://shop.example.com/a";
    QTest::newRow("mailto") << "mailto:sales@example.com"
                            << "";
    QTest::newRow("relative path") << "/promo/spring"
                                   << "";
    // Without a scheme QUrl reads the whole text as a relative path, so the part that looks like a
    // host does not count as one.
    QTest::newRow("no scheme") << "shop.example.com/spring"
                               << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("ftp") << "ftp://files.example.com/x"
                         << "";
    // The scheme is an accepted one but the host is empty, so checking the scheme alone would let
    // this row through.
    QTest::newRow("no host") << "https:///path-only"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // A space in the host and a port above 65535 each make the address invalid for QUrl.
    QTest::newRow("unreadable") << "http://exa mple.com:99999999/"
                                << "";
}

void TestAdCards::targetAddress() {
    QFETCH(QString, target);
    QFETCH(QString, opened);
    const std::optional<QUrl> url = adTargetAddress(target);
    // A refused address becomes a null string, which Qt treats as equal to the empty `opened` of
    // the rows where nothing may open.
    QCOMPARE(url ? url->toString() : QString(), opened);
}

// ---- the dialog ----

void TestAdCards::dialogShowsTheAdvertisement_data() {
    // A built-in id shows that built-in advertisement as it is; any other id one made here with `cta`.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("creativeId");
    QTest::addColumn<QString>("cta");
    QTest::addColumn<bool>("demoNote");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QSize>("window");
    const QSize wide(1440, 940);
    const QSize phone(390, 844);
    QTest::newRow("demo edition") << "en"
                                  << "ad-tradelume-en"
                                  << "" << true << "Visit tradelume.com"
                                  << "Close" << wide;
    QTest::newRow("demo edition, phone") << "en"
                                         << "ad-tradelume-en"
                                         << "" << true << "Visit tradelume.com"
                                         << "Close" << phone;
    // The note and the close label are expected in the language of the interface, the main button
    // in the words of the advertisement itself.
    QTest::newRow("demo edition in Chinese") << "zh-CN"
                                             << "ad-tradelume-zh-CN"
                                             << "" << true << "访问 tradelume.com"
                                             << "关闭" << phone;
    QTest::newRow("other built-in") << "en"
                                    << "ad-travel"
                                    << "" << false << "Explore journeys"
                                    << "Close" << wide;
    // The empty text reaches the advertisement as it is, and the dialog is expected to fill in
    // "Read more" so that the button is never blank.
    QTest::newRow("backend, no call to action") << "en"
                                                << "cr-501"
                                                << "" << false << "Read more"
                                                << "Close" << phone;
    // Qt reads a single ampersand in a button's text as the mark of a shortcut key, so it has to
    // be doubled for the button to draw one.
    QTest::newRow("call to action with an ampersand") << "en"
                                                     << "cr-502"
                                                     << "Shop & Save" << false << "Shop & Save"
                                                     << "Close" << wide;
    // The note is expected here although the advertisement is made by makeAd() with a call to
    // action of its own.
    QTest::newRow("backend named like the demo") << "en"
                                                 << "ad-tradelume"
                                                 << "Go" << true << "Go"
                                                 << "Close" << wide;
}

void TestAdCards::dialogShowsTheAdvertisement() {
    QFETCH(QString, language);
    QFETCH(QString, creativeId);
    QFETCH(QString, cta);
    QFETCH(bool, demoNote);
    QFETCH(QString, action);
    QFETCH(QString, close);
    QFETCH(QSize, window);
    H h;
    // Written before load(), so the state starts in this language. The codes are plain ASCII, so
    // nothing is lost in toLatin1().
    h.writeIni(QByteArray("[General]\nsettings.language=") + language.toLatin1() + "\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    // With the application's style in force, as in the running program.
    ThemeController theme;
    // The theme is declared before the frame and so is destroyed after it; the window it is
    // attached to goes first.
    uitest::useTheme(theme, false);
    Frame frame(state, window);
    theme.attach(&frame.window);
    QVERIFY(QTest::qWaitForWindowExposed(&frame.window));

    // Filled only on an exact id match. The advertisement is copied, so it can be used after the
    // loop has ended.
    std::optional<AdCreative> builtIn;
    for (const AdCreative &ad : ContentRepository::defaultAds()) {
        if (ad.creativeId() == creativeId)
            builtIn = ad;
    }
    const AdCreative ad =
        builtIn ? *builtIn : makeAd(creativeId, "app-home", "https://shop.example.com/", cta);
    OverlayEntry *entry = showAdDetails(frame.anchor, state, ad);
    QVERIFY(entry);
    QCOMPARE(entry->kind(), OverlayEntry::Dialog);
    settle();
    QVERIFY(frame.part(QStringLiteral("adDialogPicture")));
    // The dialog shows the sponsor in capitals, for example "NORTHWIND SUPPLY", while the
    // advertisement keeps its own spelling.
    QCOMPARE(frame.text("adSponsor"), ad.sponsor().toUpper());
    QCOMPARE(frame.text("adHeadline"), ad.headline());
    QCOMPARE(frame.text("adDescription"), ad.description());
    // Without the note the widget must not exist at all; a hidden or empty one would still be
    // found and fail the row.
    QCOMPARE(frame.part(QStringLiteral("adDemoNote")) != nullptr, demoNote);
    if (demoNote)
        QCOMPARE(frame.text("adDemoNote"), L10n(state.language()).t(QStringLiteral("demoAdBody")));
    QCOMPARE(frame.text("adAction"), action);
    // text() has already undone the doubling of ampersands, so this looks at the button itself to
    // see that no shortcut key was made from the text.
    QVERIFY2(frame.part<QPushButton>(QStringLiteral("adAction"))->shortcut().isEmpty(),
             "the sponsor's text gave the button a shortcut key");
    QCOMPARE(frame.text("adClose"), close);
    // Backend text is never read as markup.
    QCOMPARE(frame.part<QLabel>(QStringLiteral("adHeadline"))->textFormat(), Qt::PlainText);
    // The dialog keeps to 480 even in a wide window; the picture is twice as wide as high.
    QVERIFY(frame.content()->width() <= 480);
    QWidget *picture = frame.part(QStringLiteral("adDialogPicture"));
    // One pixel of slack covers odd widths: 441 wide may be 220 or 221 high, and both are off by
    // exactly one.
    QVERIFY(std::abs(picture->width() - 2 * picture->height()) <= 1);
    // Everything fits without scrolling, so the buttons at the foot are in sight.
    QScrollArea *area = nullptr;
    // Climbs from the content's parent to the nearest scroll area and stops at the window if there
    // is none, which leaves `area` null for the check below.
    for (QWidget *up = frame.content()->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    QVERIFY(area);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QCOMPARE(frame.content()->width(), area->width());
    // Nothing was sent by showing it.
    QCOMPARE(adEvents(h.backend), QStringList{});
}

void TestAdCards::dialogClosesWithoutFollowing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "close";
    QTest::newRow("escape") << "escape";
    QTest::newRow("tap outside") << "outside";
}

void TestAdCards::dialogClosesWithoutFollowing() {
    QFETCH(QString, how);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    // Drops the requests of the start-up, so what is counted at the end comes from opening and
    // closing the dialog.
    h.backend.clearRequests();
    Frame frame(state);
    QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
    OverlayEntry *entry =
        showAdDetails(frame.anchor, state, makeAd("cr-1", "app-home", "https://shop.example.com/"));
    QVERIFY(entry);
    settle();
    if (how == QLatin1String("close")) {
        QTest::mouseClick(frame.part(QStringLiteral("adClose")), Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        // The key goes to the widget that has the focus, as a real key press would, and to the
        // window when nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame.window,
                        Qt::Key_Escape);
    } else {
        // The point lies in the window's top left corner, outside the dialog. childAt() gives the
        // deepest widget there, and the click position is mapped into that widget's own
        // coordinates because mouseClick() expects them.
        QWidget *scrim = frame.content()->window()->childAt(QPoint(3, 3));
        QVERIFY(scrim);
        QTest::mouseClick(scrim, Qt::LeftButton, {}, scrim->mapFrom(&frame.window, QPoint(3, 3)));
    }
    // Tries again for a while, since closing need not be finished when the click or key press
    // returns.
    QTRY_VERIFY(!frame.host->hasModal());
    // Draining before the two checks gives a report sent on closing the time to reach the backend
    // and be counted.
    QVERIFY(h.drain());
    QCOMPARE(adEvents(h.backend), QStringList{});
    QVERIFY(h.platform.urlLauncher->launched.isEmpty());
}

void TestAdCards::mainButtonReportsThenOpens_data() {
    QTest::addColumn<QString>("creativeId");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("eventsStatus"); // what the event endpoint answers
    QTest::addColumn<int>("eventsDelayMs"); // how long it takes to answer
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("opened");
    QTest::newRow("backend, https") << "cr-7"
                                    << "app-home"
                                    << "https://shop.example.com/spring" << 200 << 0
                                    << QStringList{"click:cr-7:app-home"}
                                    << "https://shop.example.com/spring";
    QTest::newRow("backend, http") << "cr-8"
                                   << "article-inline"
                                   << "http://shop.example.com/" << 200 << 0
                                   << QStringList{"click:cr-8:article-inline"} << "http://shop.example.com/";
    // The click is still expected when the address is refused: reporting does not depend on
    // whether anything can be opened.
    QTest::newRow("mailto opens nothing")
        << "cr-9"
        << "app-home"
        << "mailto:sales@example.com" << 200 << 0 << QStringList{"click:cr-9:app-home"} << "";
    QTest::newRow("relative opens nothing") << "cr-10"
                                            << "app-home"
                                            << "/promo" << 200 << 0 << QStringList{"click:cr-10:app-home"} << "";
    QTest::newRow("empty target") << "cr-11"
                                  << "app-home"
                                  << "" << 200 << 0 << QStringList{"click:cr-11:app-home"} << "";
    // The answer only times the opening; an error status must not keep the reader from the
    // sponsor's page.
    QTest::newRow("failed report still opens")
        << "cr-12"
        << "app-home"
        << "https://shop.example.com/x" << 500 << 0 << QStringList{"click:cr-12:app-home"}
        << "https://shop.example.com/x";
    QTest::newRow("slow report: opened only after its answer")
        << "cr-13"
        << "app-home"
        << "https://shop.example.com/slow" << 200 << 400 << QStringList{"click:cr-13:app-home"}
        << "https://shop.example.com/slow";
    // The advertisement is made here but carries a built-in id and no slot. No event may reach the
    // backend, yet the address opens as usual.
    QTest::newRow("built-in: no report, opens")
        << "ad-travel"
        << ""
        << "https://travel.example.com/" << 200 << 0 << QStringList{} << "https://travel.example.com/";
}

void TestAdCards::mainButtonReportsThenOpens() {
    QFETCH(QString, creativeId);
    QFETCH(QString, slot);
    QFETCH(QString, target);
    QFETCH(int, eventsStatus);
    QFETCH(int, eventsDelayMs);
    QFETCH(QStringList, events);
    QFETCH(QString, opened);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", "/api/v1/ads/events",
                    FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, eventsStatus)
                        .withDelay(std::chrono::milliseconds(eventsDelayMs)));
    AppState &state = h.load();
    QVERIFY(h.drain());
    h.backend.clearRequests();
    // The launcher records whatever it is handed: only the dialog decides what reaches it.
    Frame frame(state);
    OverlayEntry *entry = showAdDetails(frame.anchor, state, makeAd(creativeId, slot, target));
    QVERIFY(entry);
    settle();
    // The check that follows does not wait or try again, so the dialog must already be closed when
    // the click returns.
    QTest::mouseClick(frame.part(QStringLiteral("adAction")), Qt::LeftButton);
    // The dialog closes first, before any answer.
    QVERIFY(!frame.host->hasModal());
    // With a delay of 400 ms the look at the launcher comes after 133 ms, well before the answer.
    // Rows without a delay have no such moment to look at.
    if (eventsDelayMs > 0) {
        // The report is on its way: nothing is opened before its answer.
        QTest::qWait(eventsDelayMs / 3);
        QVERIFY(h.platform.urlLauncher->launched.isEmpty());
    }
    // Lets the report be answered, and with it the opening that waits for that answer, before
    // either is counted.
    QVERIFY(h.drain());

    QCOMPARE(adEvents(h.backend), events);
    // The built-in row sends no report, and first() must not be called on an empty list.
    if (!events.isEmpty()) {
        const QJsonObject body = account::bodyOf(h.backend.requests("POST", "/api/v1/ads/events").first());
        QCOMPARE(body.value("session").toString(), state.sessionId());
        QCOMPARE(body.value("language").toString(), QStringLiteral("en"));
    }
    const QList<QUrl> launched = h.platform.urlLauncher->launched;
    // The exact count also catches an address that is opened twice.
    QCOMPARE(launched.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(launched.first().toString(), opened);
}

// ---- the places ----

void TestAdCards::placesShowTheirAdvertisementAndOpenItsDetails_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("windowWidth");
    // This is the number handed to adFor(), not the slot text an advertisement carries; all three
    // advertisements below carry "app-home".
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("compact");
    QTest::newRow("wide home") << "home" << 1300 << 1 << false;
    QTest::newRow("narrow home") << "home" << 500 << 0 << true;
    QTest::newRow("right rail") << "rail" << 1440 << 0 << false;
}

void TestAdCards::placesShowTheirAdvertisementAndOpenItsDetails() {
    QFETCH(QString, place);
    QFETCH(int, windowWidth);
    QFETCH(int, slot);
    QFETCH(bool, compact);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The routes are set before load(), because the start-up already fetches from them; the count
    // of three advertisements below relies on it.
    h.backend.route("GET", "/api/v1/feed", H::feedReply(feedArticles(14)));
    h.backend.route(
        "GET", "/api/v1/ads",
        FakeReply::envelope(0, QJsonArray{adObject("cr-a", "app-home"), adObject("cr-b", "app-home"),
                                          adObject("cr-c", "app-home")}));
    AppState &state = h.load();
    QVERIFY(h.drain());
    QCOMPARE(state.repository().ads().size(), 3);
    Screens screens(state, windowWidth);
    settle();
    // (The narrow home loads the advertisements again when it opens.)
    QVERIFY(h.drain());
    settle();
    // Asked for after the last load has settled, so it comes from the same list the card was
    // filled from.
    const AdCreative expected = state.repository().adFor(slot, QStringLiteral("en"));

    // The common base of both kinds of card, so the tap and the later comparison of pointers are
    // written once.
    TappableWidget *card = nullptr;
    if (place == QLatin1String("home")) {
        HomeAdSlot *adSlot = screens.slot();
        QVERIFY(adSlot->isPlaced());
        QCOMPARE(adSlot->slot(), slot);
        QVERIFY(adSlot->card());
        QCOMPARE(adSlot->card()->ad(), expected);
        QCOMPARE(adSlot->card()->isCompact(), compact);
        QVERIFY(adSlot->card()->isVisible());
        // The card's height follows its width: the picture's share is 9/16 or 7/16 of it.
        const int w = adSlot->card()->width();
        QCOMPARE(adSlot->card()->height(), adSlot->card()->heightForWidth(w));
        card = adSlot->card();
    } else {
        QVERIFY(screens.railAd());
        QCOMPARE(screens.railAd()->ad(), expected);
        QCOMPARE(screens.railAd()->height(), SidebarAd::boxHeight);
        card = screens.railAd();
    }

    // A tap opens the details of that same advertisement; nothing is reported by it.
    h.backend.clearRequests();
    // Without a position Qt Test clicks the middle of the widget, so the card as a whole has to
    // react and not just its call to action.
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    QVERIFY(screens.host->hasModal());
    QWidget *content = screens.host->top()->content();
    QCOMPARE(content->findChild<QLabel *>(QStringLiteral("adHeadline"))->text(), expected.headline());
    // The raw button text can be compared here because "Go cr-a" and its like contain no ampersand
    // that would be doubled.
    QCOMPARE(content->findChild<QPushButton *>(QStringLiteral("adAction"))->text(), expected.cta());
    QVERIFY(h.drain());
    QCOMPARE(adEvents(h.backend), QStringList{});

    // A new advertisement list is shown in place, by the same card.
    h.backend.route(
        "GET", "/api/v1/ads",
        FakeReply::envelope(0, QJsonArray{adObject("cr-x", "app-home"), adObject("cr-y", "app-home")}));
    screens.host->closeAll();
    QVERIFY(H::awaitDone(state.refreshAds()));
    settle();
    const AdCreative next = state.repository().adFor(slot, QStringLiteral("en"));
    // Makes sure the new list really changes this place; otherwise a card that never refreshed
    // would pass the checks below.
    QVERIFY(!(next == expected));
    if (place == QLatin1String("home")) {
        // The same pointer as before: the card must take over the new advertisement and not be
        // replaced by another widget.
        QCOMPARE(screens.slot()->card(), card);
        QCOMPARE(screens.slot()->card()->ad(), next);
    } else {
        QCOMPARE(screens.railAd(), card);
        QCOMPARE(screens.railAd()->ad(), next);
    }
}

void TestAdCards::impressionsComeWithLoadingNotShowing() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("POST", "/api/v1/ads/events", FakeReply::envelope(0, QJsonObject{}));
    h.backend.route("GET", "/api/v1/feed", H::feedReply(feedArticles(14)));
    h.backend.route(
        "GET", "/api/v1/ads",
        FakeReply::envelope(0, QJsonArray{adObject("cr-a", "app-home"), adObject("cr-b", "app-rail")}));
    AppState &state = h.load();
    QVERIFY(h.drain());
    // The start-up load reported each received advertisement once.
    const QStringList loaded{"impression:cr-a:app-home", "impression:cr-b:app-rail"};
    // The expected list is written in sorted order, as eventsOfType() returns it.
    QCOMPARE(eventsOfType(h.backend, "impression"), loaded);

    // One request only, so the two impressions above belong to a single load.
    QCOMPARE(h.backend.requests("GET", "/api/v1/ads").size(), 1);
    // Both the events and the advertisement requests are counted afresh from here; the number of
    // loads taken further down starts at this point.
    h.backend.clearRequests();

    // Showing the cards, refreshing them, resizing and making them anew loads nothing and reports nothing.
    {
        Screens wide(state, 1440);
        settle();
        QVERIFY(wide.slot()->card());
        QVERIFY(wide.railAd());
        // The signal makes listeners refresh themselves without any new advertisements having been
        // fetched.
        for (int i = 0; i < 3; ++i)
            emit state.changed();
        settle();
        wide.window.resize(1300, 900);
        settle();
        // A second set of screens beside the first, so the same advertisements are on show twice
        // and still nothing is reported. Both sets are gone at the end of the block.
        Screens again(state, 1500);
        settle();
        QVERIFY(again.slot()->isPlaced());
        QVERIFY(h.drain());
    }
    QCOMPARE(adEvents(h.backend), QStringList{});

    // Every load reports what it received once, whoever started it (the narrow home loads when it opens)
    // and whatever is on screen.
    Screens screens(state, 1440);
    settle();
    {
        // Opened while the wide screens still exist, so two homes share one state during its load.
        Screens narrow(state, 500);
        settle();
        QVERIFY(narrow.slot()->isPlaced());
        QVERIFY(h.drain());
        emit state.changed();
        settle();
        QVERIFY(h.drain());
    }
    QVERIFY(H::awaitDone(state.refreshAds(QStringLiteral("tech"))));
    QVERIFY(h.drain());
    settle();
    // The number of loads is counted rather than fixed, so the test does not depend on how many
    // the narrow home starts. With two loads, each advertisement is expected twice.
    const qsizetype loads = h.backend.requests("GET", "/api/v1/ads").size();
    QVERIFY(loads >= 1);
    QStringList expected;
    for (qsizetype i = 0; i < loads; ++i)
        expected += loaded;
    // Repeating the pair gives a, b, a, b, while the events come back sorted as a, a, b, b.
    expected.sort();
    QCOMPARE(eventsOfType(h.backend, "impression"), expected);

    // A tap and the main button add the click and no impression.
    QTest::mouseClick(screens.railAd(), Qt::LeftButton);
    settle();
    QVERIFY(screens.host->hasModal());
    QTest::mouseClick(screens.host->top()->content()->findChild<QPushButton *>(QStringLiteral("adAction")),
                      Qt::LeftButton);
    QVERIFY(h.drain());
    // The rail shows the advertisement of slot 0, so the same lookup gives the one that was
    // tapped.
    const AdCreative railAd = state.repository().adFor(0, QStringLiteral("en"));
    QCOMPARE(eventsOfType(h.backend, "click"),
             QStringList{"click:" + railAd.creativeId() + ":" + railAd.slot()});
    // Compared with the same list as before the tap, so one extra impression from opening the
    // dialog would fail.
    QCOMPARE(eventsOfType(h.backend, "impression"), expected);
    QCOMPARE(h.platform.urlLauncher->launched, QList<QUrl>{QUrl(railAd.targetUrl())});
}

void TestAdCards::longTextsAreCut_data() {
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("width");
    QTest::newRow("compact, narrow") << true << 340;
    QTest::newRow("wide picture") << false << 720;
}

void TestAdCards::longTextsAreCut() {
    QFETCH(bool, compact);
    QFETCH(int, width);
    // Headline and description get the same words, so both lines are put to the test together. One
    // word fits a single line; 80 words come to 549 characters, too long for the lines allowed at
    // either width.
    const auto withTexts = [](int words) {
        AdCreative::Fields f;
        f.creativeId = QStringLiteral("cr-long");
        f.sponsor = QStringLiteral("Sponsor");
        QStringList text;
        for (int i = 0; i < words; ++i)
            text.append(QStringLiteral("word%1").arg(i));
        f.headline = text.join(QLatin1Char(' '));
        f.description = f.headline;
        return AdCreative(f);
    };
    const qreal shortH = AdCard::heightForWidth(withTexts(1), compact, width);
    const qreal longH = AdCard::heightForWidth(withTexts(80), compact, width);
    const qreal longerH = AdCard::heightForWidth(withTexts(400), compact, width);
    // The headline takes at most two lines and the description one: past that the card stops growing.
    QVERIFY(longH > shortH);
    // Equal heights alone would also hold for a card of fixed height; the check before this one
    // rules that out by showing that the headline did make the card grow.
    QCOMPARE(longerH, longH);
}

// ---- screenshots ----

void TestAdCards::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    // The row names end up in the file names, as in ads-cards-wide-light.png, so renaming a row
    // renames its pictures.
    QTest::newRow("wide-light") << QSize(1440, 940) << false;
    QTest::newRow("wide-dark") << QSize(1440, 940) << true;
    QTest::newRow("narrow-light") << QSize(390, 844) << false;
    QTest::newRow("narrow-dark") << QSize(390, 844) << true;
}

void TestAdCards::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Without a folder for the pictures the test fails rather than being skipped.
    QVERIFY(!uitest::screenshotDir().isEmpty());
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    uitest::ThemedWindow themed(state, dark);
    QWidget &window = themed.frame;
    // placedScreenshots() uses the same limit of 760 to decide whether the rail is shown.
    const bool wide = size.width() >= 760;
    auto *page = new QVBoxLayout(&window);
    page->setContentsMargins(wide ? 28 : 16, 24, wide ? 28 : 16, 24);
    page->setSpacing(18);
    const ContentRepository &repo = state.repository();
    if (wide) {
        // Created without a parent; the page takes ownership when the row is added to it at the
        // end of this branch.
        auto *row = new QHBoxLayout;
        row->setSpacing(24);
        // The widths the wide home and a channel grid give them beside the sidebar and the rail.
        auto *column = new QVBoxLayout;
        column->setSpacing(18);
        auto *wideCard = new AdCard(repo.adFor(1, "en"), false, &window);
        wideCard->setFixedWidth(820);
        column->addWidget(wideCard);
        auto *compactRow = new QHBoxLayout;
        compactRow->setSpacing(14);
        // Two cards of 360 with 14 between them take 734, so they fit below the wide card of 820.
        for (int slot : {2, 12}) {
            auto *card = new AdCard(repo.adFor(slot, "en"), true, &window);
            card->setFixedWidth(360);
            compactRow->addWidget(card);
        }
        compactRow->addStretch(1);
        column->addLayout(compactRow);
        column->addStretch(1);
        row->addLayout(column, 1);
        auto *railColumn = new QVBoxLayout;
        auto *sidebar = new SidebarAd(repo.adFor(0, "en"), &window);
        sidebar->setFixedWidth(276);
        railColumn->addWidget(sidebar);
        // The call to action is left unset, which is the case this second rail card is there to
        // show.
        AdCreative::Fields empty;
        empty.creativeId = QStringLiteral("cr-empty");
        empty.sponsor = QStringLiteral("Sponsor");
        empty.headline = QStringLiteral("No call to action here, so the pill is empty");
        empty.imageAsset = QStringLiteral("ocean.jpg");
        auto *emptyCta = new SidebarAd(AdCreative(empty), &window);
        emptyCta->setFixedWidth(276);
        railColumn->addWidget(emptyCta);
        railColumn->addStretch(1);
        row->addLayout(railColumn);
        page->addLayout(row, 1);
    } else {
        page->addWidget(new AdCard(repo.adFor(0, "en"), true, &window));
        page->addWidget(new AdCard(repo.adFor(11, "en"), true, &window));
        page->addStretch(1);
    }
    // Added after the cards, so it lies above them in the stacking order and the dialog can cover
    // them.
    auto *host = uitest::addOverlayHost(&window);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(uitest::saveScreenshot(settledGrab(&window), QStringLiteral("ads-cards-") + name + ".png"));

    // Opened only after the picture of the cards has been saved, since both pictures are taken of
    // the same window.
    QVERIFY(showAdDetails(&window, state, repo.adFor(0, "en")));
    QVERIFY(uitest::saveScreenshot(settledGrab(&window), QStringLiteral("ads-dialog-") + name + ".png"));
    host->closeAll();
}

void TestAdCards::placedScreenshots_data() {
    // The same sizes, themes and row names; the "ads-home-" prefix keeps the files apart from
    // those of screenshots().
    screenshots_data();
}

// The cards where they stand: the home scrolled to its advertisement, with the rail beside the wide one.
void TestAdCards::placedScreenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QVERIFY(!uitest::screenshotDir().isEmpty());
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.now = QDateTime::currentDateTime();
    AppState &state = h.load();
    QVERIFY(h.drain());
    // Declared before the screens, so it is still there when their window is destroyed.
    ThemeController theme;
    uitest::useTheme(theme, dark);

    Screens screens(state, size.width());
    // The Screens constructor always adds a rail; at phone width it is hidden, so the home gets
    // the full 390.
    screens.rail->setVisible(size.width() >= 760);
    theme.attach(&screens.window);
    screens.window.resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&screens.window));
    settle();
    QVERIFY(h.drain());
    // Settled a second time because the answers that came in while draining can still move the
    // card, and its position is read next.
    settle();
    HomeAdSlot *slot = screens.slot();
    QVERIFY(slot->isPlaced());
    // Scrolled so the card stands in the middle of the window.
    QScrollArea *page = screens.home->currentLayout();
    // Measured against the page's content and not the window, so the value does not depend on how
    // far the page is scrolled.
    const int top = slot->mapTo(page->widget(), QPoint(0, 0)).y();
    // With a height of 940 and a card at 1200 the page scrolls to 887, which puts the card's top
    // 313 below the upper edge. A card near the start would give a negative value and is held at
    // 0; the scroll bar itself limits the other end.
    page->verticalScrollBar()->setValue(std::max(0, top - size.height() / 3));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(
        uitest::saveScreenshot(settledGrab(&screens.window), QStringLiteral("ads-home-") + name + ".png"));
}

QTEST_MAIN(TestAdCards)
#include "tst_ad_cards.moc"
