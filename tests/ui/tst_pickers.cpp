// The language, theme and text-size pickers, the information dialog and the language pill: which tile is
// marked, what a tap calls, that every choice closes its sheet and that closing without a choice changes
// nothing; plus screenshots of each, light and dark, for people to look at.

#include "core/l10n/l10n.h"
#include "core/widgets/fonts.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/pickers.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

using H = AppStateHarness;

namespace {

// A window with a language pill and an overlay host, wired to a given AppState, plus helpers to
// read and tap the tiles of the open sheet. The state is only referred to, so it must outlive the
// Window.
struct Window {
    explicit Window(AppState &state, QSize size = QSize(1100, 800)) {
        // With no transition time, a theme change has no in-between colours that a screenshot
        // could catch.
        theme.setTransitionDuration(0);
        window.setLocale(state.language().locale());
        auto *column = new QVBoxLayout(&window);
        pill = new LanguagePill(state, &window);
        column->addWidget(pill, 0, Qt::AlignRight | Qt::AlignTop);
        column->addStretch(1);
        host = new OverlayHost(&window);
        host->setAnimationsEnabled(false);
        theme.attach(&window);
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
    }

    // Null while nothing is open. tiles() then answers with an empty list, but tap() needs an open
    // sheet.
    QWidget *content() const { return host->top() ? host->top()->content() : nullptr; }
    // The tiles of the open sheet whose names start with `prefix`, in layout order.
    QStringList tiles(const QString &prefix, bool selectedOnly = false) const {
        QStringList names;
        if (!content())
            return names;
        QList<QWidget *> found = content()->findChildren<QWidget *>();
        // findChildren() follows the object tree, which need not match what is seen, so the
        // widgets are sorted by their place in the window: by row, then from left to right. Tiles
        // at (0, 0), (310, 0) and (0, 74) come out in that order. The positions mean something
        // only once the sheet has been laid out.
        std::stable_sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        for (QWidget *w : found) {
            // A widget without the "selected" property yields an invalid variant, which counts as
            // not selected. The prefix is cut from the names returned: "languageTile:ko" becomes
            // "ko".
            if (w->objectName().startsWith(prefix) && (!selectedOnly || w->property("selected").toBool()))
                names.append(w->objectName().mid(prefix.size()));
        }
        return names;
    }
    void tap(const QString &name) const {
        QTest::qWait(10); // the sheet lays its content out
        QWidget *tile = content()->findChild<QWidget *>(name);
        // A missing tile fails with the name that was looked for and returns before the click.
        QVERIFY2(tile, qPrintable(name));
        QTest::mouseClick(tile, Qt::LeftButton);
    }

    // Declared before `window` so that it is destroyed after it: members go in reverse order, and
    // the controller is attached to the window.
    ThemeController theme;
    QWidget window;
    LanguagePill *pill = nullptr;
    OverlayHost *host = nullptr;
};

// Gives a harness whose start-up has ended. The settings and the feed's reply are put in place
// before load(), as start-up reads them; with an empty `ini` no settings file is written and the
// defaults apply.
std::unique_ptr<H> loaded(const QByteArray &ini = {}) {
    auto h = std::make_unique<H>();
    if (!ini.isEmpty())
        h->writeIni(ini);
    h->backend.route("GET", "/api/v1/feed", FakeReply::closed());
    h->load();
    // Fatal rather than a QVERIFY, whose bare return does not fit a function with a result; no
    // test could go on from a half-loaded state anyway.
    if (!h->drain())
        qFatal("start-up did not end");
    return h;
}

// The expected tiles come from AppLanguage itself, so a language added there is expected in the
// grid without a change here, in its declared place.
QStringList codes() {
    QStringList list;
    for (const AppLanguage &language : AppLanguage::values())
        list.append(language.code());
    return list;
}

} // namespace

// Each test that opens a picker makes the harness first and the Window second, so the window and
// its pill go before the state they refer to. A choice is checked in up to three places: the
// AppState, its changed() signal, and the store, which shows that the choice was saved too.
class TestPickers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void languageGridListsTheNineLanguagesAndMarksTheCurrent();
    void languageTapSetsTheLanguageAndCloses_data();
    void languageTapSetsTheLanguageAndCloses();
    void themeTapSetsTheModeAndCloses_data();
    void themeTapSetsTheModeAndCloses();
    void textSizeMarksTheTileWithinATolerance_data();
    void textSizeMarksTheTileWithinATolerance();
    void textSizeTapSetsTheFactorAndCloses_data();
    void textSizeTapSetsTheFactorAndCloses();
    void closingWithoutAChoiceChangesNothing_data();
    void closingWithoutAChoiceChangesNothing();
    void infoDialogShowsPlainTextAndCloses();
    void languageSheetIsHeldTo82PercentOfTheWindow();
    void withoutAnOverlayHostNothingOpens();

    void screenshots_data();
    void screenshots();

private:
    QString m_dir;
};

void TestPickers::initTestCase() {
    // Test mode moves the per-user locations that QStandardPaths gives out, keeping the run away
    // from the user's own files. It has to be set before the first harness is made.
    QStandardPaths::setTestModeEnabled(true);
    // Registered once, ahead of any window, so that texts are measured and drawn with the bundled
    // fonts from the start.
    registerBundledFonts();
    m_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    // mkpath() also succeeds when the folder is already there, so repeated runs pass.
    QVERIFY(QDir().mkpath(m_dir));
}

void TestPickers::languageGridListsTheNineLanguagesAndMarksTheCurrent() {
    auto h = loaded("[General]\nsettings.language=fr\n");
    AppState &state = *h->state;
    Window w(state);
    QVERIFY(showLanguagePicker(w.pill, state));
    QCOMPARE(w.host->top()->kind(), OverlayEntry::Sheet);
    // Lets the event loop lay out the sheet; until then the tiles have no final places and tiles()
    // could not order them.
    QTest::qWait(10);
    // Two columns in the declared order: zh-CN en / ru fr / de es / hi ja / ko. "ar" is not offered.
    QCOMPARE(w.tiles(QStringLiteral("languageTile:")), codes());
    QCOMPARE(w.tiles(QStringLiteral("languageTile:"), true), QStringList{QStringLiteral("fr")});
    QWidget *zh = w.content()->findChild<QWidget *>(QStringLiteral("languageTile:zh-CN"));
    QWidget *en = w.content()->findChild<QWidget *>(QStringLiteral("languageTile:en"));
    QWidget *ru = w.content()->findChild<QWidget *>(QStringLiteral("languageTile:ru"));
    QCOMPARE(zh->height(), 64);
    // x() + width() is the first pixel past a tile, so the difference is the bare gap: a tile at 0
    // that is 300 wide puts its neighbour at 310.
    QCOMPARE(en->x() - (zh->x() + zh->width()), 10);
    QCOMPARE(ru->y() - (zh->y() + zh->height()), 10);
    QCOMPARE(ru->x(), zh->x());

    // The heading and the line below it, in the current language.
    QStringList texts;
    for (QLabel *label : w.content()->findChildren<QLabel *>())
        texts.append(label->text());
    const L10n fr(AppLanguage::french);
    // The whole list is compared, so these two must be the only QLabels in the sheet. A tile that
    // drew its name with a QLabel would fail here.
    QCOMPARE(texts,
             (QStringList{fr.t(QStringLiteral("chooseLanguage")), fr.t(QStringLiteral("allLanguages"))}));
}

void TestPickers::languageTapSetsTheLanguageAndCloses_data() {
    QTest::addColumn<QString>("tap");
    // Whether changed() is expected at all for this tap.
    QTest::addColumn<bool>("notifies");
    QTest::newRow("another language") << "ko" << true;
    QTest::newRow("the first tile") << "zh-CN" << true;
    // Choosing the current language calls the setter too, which then does nothing.
    QTest::newRow("the current language") << "en" << false;
}

void TestPickers::languageTapSetsTheLanguageAndCloses() {
    QFETCH(QString, tap);
    QFETCH(bool, notifies);
    auto h = loaded("[General]\nsettings.language=en\n");
    AppState &state = *h->state;
    Window w(state);
    // Opened by a click on the pill, not by showLanguagePicker(), so that the pill's own handling
    // is covered as well.
    QTest::mouseClick(w.pill, Qt::LeftButton);
    QVERIFY(w.host->hasModal());
    // Whether a sheet was still open at each notification.
    QList<bool> openAtChange;
    // Connected once the sheet is open, so only the tap's notifications are recorded. The window
    // as context ends the connection when the window goes, which is before the state does.
    connect(&state, &AppState::changed, &w.window, [&]() { openAtChange.append(w.host->hasModal()); });
    QSignalSpy closed(w.host->top(), &OverlayEntry::closed);

    w.tap(QStringLiteral("languageTile:") + tap);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.host->hasModal());
    QCOMPARE(state.language().code(), tap);
    // The setter's effects (its notification, the content refresh) come after the sheet has closed.
    QCOMPARE(!openAtChange.isEmpty(), notifies);
    // A single `true` would mean a notification went out with the sheet still up. The list is
    // empty for the current language and passes here too, which is why the check above looks at
    // whether there was a notification.
    QVERIFY(!openAtChange.contains(true));
    // Read before the drain below: the choice is to be in the store as soon as the tap returns.
    QCOMPARE(h->store().readLanguage().code(), tap);
    QVERIFY(h->drain());
    QCOMPARE(w.pill->language().code(), tap);
}

void TestPickers::themeTapSetsTheModeAndCloses_data() {
    QTest::addColumn<ThemeMode>("start");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<ThemeMode>("chosen");
    QTest::newRow("system to dark") << ThemeMode::system << "dark" << ThemeMode::dark;
    QTest::newRow("dark to light") << ThemeMode::dark << "light" << ThemeMode::light;
    QTest::newRow("light to system") << ThemeMode::light << "system" << ThemeMode::system;
    QTest::newRow("light again") << ThemeMode::light << "light" << ThemeMode::light;
}

void TestPickers::themeTapSetsTheModeAndCloses() {
    QFETCH(ThemeMode, start);
    QFETCH(QString, tap);
    QFETCH(ThemeMode, chosen);
    auto h = loaded();
    AppState &state = *h->state;
    // Set before the spy exists, so this change is not counted with the tap's.
    state.setThemeMode(start);
    Window w(state);
    QVERIFY(showThemePicker(w.pill, state));
    QTest::qWait(10);
    QCOMPARE(w.tiles(QStringLiteral("themeOption:")), (QStringList{"light", "dark", "system"}));
    QCOMPARE(w.tiles(QStringLiteral("themeOption:"), true), QStringList{themeModeName(start)});
    // Three equal options.
    QWidget *light = w.content()->findChild<QWidget *>(QStringLiteral("themeOption:light"));
    QWidget *system = w.content()->findChild<QWidget *>(QStringLiteral("themeOption:system"));
    // One pixel of slack, because a width that three does not divide leaves a remainder: 500 px
    // become 166, 167 and 167.
    QVERIFY(qAbs(light->width() - system->width()) <= 1);

    QSignalSpy changes(&state, &AppState::changed);
    w.tap(QStringLiteral("themeOption:") + tap);
    QVERIFY(!w.host->hasModal());
    QCOMPARE(state.themeMode(), chosen);
    // One notification in every row, "light again" included: unlike the language setter, the theme
    // setter also notifies when the mode stays the same.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(h->store().readTheme(), chosen);
}

// The rows close in on the tolerance from both sides. 0.925 is 0.005 off its tile and 1.009 is
// 0.009 off, and both are marked; 0.95 is 0.03 from the nearest tile and marks none. The limit may
// therefore lie anywhere from 0.009 up to 0.03.
void TestPickers::textSizeMarksTheTileWithinATolerance_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("0.92") << 0.92 << QStringList{"0.92"};
    QTest::newRow("0.925 is small") << 0.925 << QStringList{"0.92"};
    QTest::newRow("0.95 is none") << 0.95 << QStringList{};
    QTest::newRow("1.0") << 1.0 << QStringList{"1"};
    QTest::newRow("1.009 is standard") << 1.009 << QStringList{"1"};
    QTest::newRow("1.12") << 1.12 << QStringList{"1.12"};
    QTest::newRow("2.0 is none") << 2.0 << QStringList{};
}

void TestPickers::textSizeMarksTheTileWithinATolerance() {
    QFETCH(double, stored);
    QFETCH(QStringList, selected);
    auto h = loaded();
    AppState &state = *h->state;
    state.setTextScale(stored);
    Window w(state);
    QVERIFY(showTextSizePicker(w.pill, state));
    QTest::qWait(10);
    // All three tiles are offered whatever is stored; a factor that matches none of them adds no
    // tile of its own. The names carry the short form of the number, so standard is "1" and not
    // "1.0".
    QCOMPARE(w.tiles(QStringLiteral("textSizeTile:")), (QStringList{"0.92", "1", "1.12"}));
    QCOMPARE(w.tiles(QStringLiteral("textSizeTile:"), true), selected);
}

void TestPickers::textSizeTapSetsTheFactorAndCloses_data() {
    QTest::addColumn<QString>("tap");
    QTest::addColumn<double>("factor");
    QTest::newRow("small") << "0.92" << 0.92;
    QTest::newRow("standard") << "1" << 1.0;
    QTest::newRow("large") << "1.12" << 1.12;
}

void TestPickers::textSizeTapSetsTheFactorAndCloses() {
    QFETCH(QString, tap);
    QFETCH(double, factor);
    auto h = loaded("[General]\nsettings.language=en\n");
    AppState &state = *h->state;
    // A stored factor outside the three, replaced by the one chosen.
    state.setTextScale(0.95);
    Window w(state);
    showTextSizePicker(w.pill, state);
    QStringList labels;
    for (const QString &name : w.tiles(QStringLiteral("textSizeTile:")))
        labels.append(
            w.content()->findChild<QWidget *>(QStringLiteral("textSizeTile:") + name)->accessibleName());
    // The object names hold only the factors, so the wording is read from the accessible names. It
    // is English because the settings above say so.
    QCOMPARE(labels, (QStringList{"Small", "Standard", "Large"}));

    w.tap(QStringLiteral("textSizeTile:") + tap);
    QVERIFY(!w.host->hasModal());
    QCOMPARE(state.textScale(), factor);
    // QCOMPARE compares doubles with a small relative tolerance, so the factor may lose its last
    // digits on the way through the store.
    QCOMPARE(h->store().readTextScale(), factor);
}

void TestPickers::closingWithoutAChoiceChangesNothing_data() {
    // 0 is the language picker, 1 the theme picker and 2 the text-size picker. Each is closed in
    // one of the two ways, not in both.
    QTest::addColumn<int>("picker");
    QTest::addColumn<bool>("escape");
    QTest::newRow("language, scrim") << 0 << false;
    QTest::newRow("theme, escape") << 1 << true;
    QTest::newRow("text size, scrim") << 2 << false;
}

void TestPickers::closingWithoutAChoiceChangesNothing() {
    QFETCH(int, picker);
    QFETCH(bool, escape);
    auto h = loaded();
    AppState &state = *h->state;
    Window w(state);
    const AppLanguage language = state.language();
    const ThemeMode mode = state.themeMode();
    const double scale = state.textScale();
    QSignalSpy changes(&state, &AppState::changed);

    OverlayEntry *entry = picker == 0   ? showLanguagePicker(w.pill, state)
                          : picker == 1 ? showThemePicker(w.pill, state)
                                        : showTextSizePicker(w.pill, state);
    QVERIFY(entry);
    QSignalSpy closed(entry, &OverlayEntry::closed);
    QTest::qWait(10);
    // Escape goes to the widget with the focus, as a real key press would, or to the window if
    // none has it. The click goes to whatever lies at (20, 200), near the left edge and beside the
    // sheet. The same point serves as the position inside that widget, which fits a scrim that
    // starts at the window's corner.
    if (escape)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window,
                        Qt::Key_Escape);
    else
        QTest::mouseClick(w.window.childAt(QPoint(20, 200)) ? w.window.childAt(QPoint(20, 200)) : &w.window,
                          Qt::LeftButton, {}, QPoint(20, 200));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.host->hasModal());
    // No signal at all, which also rules out a value that was changed and then put back.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(state.language(), language);
    QCOMPARE(state.themeMode(), mode);
    QCOMPARE(state.textScale(), scale);
}

void TestPickers::infoDialogShowsPlainTextAndCloses() {
    auto h = loaded("[General]\nsettings.language=de\n");
    AppState &state = *h->state;
    Window w(state);
    // Both texts look like markup on purpose. A QLabel left to guess its format would render the
    // tags, while text() returns the raw string either way, so it is the textFormat() checks that
    // prove the tags are shown as written.
    const QString title = QStringLiteral("<b>About</b>");
    const QString body = QStringLiteral("Line one <img src=\"x.png\">\nLine two");
    OverlayEntry *entry = showInfoDialog(w.pill, state, title, body);
    QVERIFY(entry);
    QCOMPARE(entry->kind(), OverlayEntry::Dialog);
    auto *shownTitle = entry->content()->findChild<QLabel *>(QStringLiteral("infoTitle"));
    auto *shownBody = entry->content()->findChild<QLabel *>(QStringLiteral("infoBody"));
    QCOMPARE(shownTitle->text(), title);
    QCOMPARE(shownTitle->textFormat(), Qt::PlainText);
    QCOMPARE(shownBody->text(), body);
    QCOMPARE(shownBody->textFormat(), Qt::PlainText);

    auto *close = entry->content()->findChild<QPushButton *>(QStringLiteral("infoClose"));
    // The button's text follows the state's language, German here, while title and body are shown
    // just as the caller passed them.
    QCOMPARE(close->text(), L10n(AppLanguage::german).t(QStringLiteral("close")));
    QSignalSpy closed(entry, &OverlayEntry::closed);
    close->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.host->hasModal());
}

void TestPickers::languageSheetIsHeldTo82PercentOfTheWindow() {
    auto h = loaded();
    AppState &state = *h->state;
    // Low enough that the grid cannot fit: nine tiles in two columns make five rows, 5 × 64 + 4 ×
    // 10 = 360 px without the heading, against a limit of 344 px (420 × 0.82 = 344.4, cut to an
    // integer).
    Window w(state, QSize(900, 420));
    showLanguagePicker(w.pill, state);
    QTest::qWait(10);
    // The content does not sit directly in the panel, so the parents are climbed until the panel's
    // object name turns up; reaching the top without it leaves null and fails.
    QWidget *panel = w.content()->parentWidget();
    while (panel && panel->objectName() != u"overlaySheet")
        panel = panel->parentWidget();
    QVERIFY(panel);
    QVERIFY(panel->height() <= int(420 * 0.82));
    // The grid scrolls instead: the last tile lies below the panel's foot.
    QWidget *last = w.content()->findChild<QWidget *>(QStringLiteral("languageTile:ko"));
    // The tile's lower edge in the panel's coordinates. Beyond the panel's height means the tile
    // kept its size and is out of view, not squeezed in.
    QVERIFY(last->mapTo(panel, QPoint(0, last->height())).y() > panel->height());
}

// A widget whose window has no overlay host gets null from all four functions, so a caller can
// tell that nothing was opened.
void TestPickers::withoutAnOverlayHostNothingOpens() {
    auto h = loaded();
    AppState &state = *h->state;
    QWidget lonely;
    QVERIFY(!showLanguagePicker(&lonely, state));
    QVERIFY(!showThemePicker(&lonely, state));
    QVERIFY(!showTextSizePicker(&lonely, state));
    QVERIFY(!showInfoDialog(&lonely, state, QStringLiteral("t"), QStringLiteral("b")));
}

void TestPickers::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("picker");
    QTest::addColumn<QString>("language");
    const QStringList names = {"language", "theme", "textsize", "info", "language"};
    // Two looks times four overlays make eight rows, and the Chinese one below is the ninth. Each
    // tag becomes part of a file name, so it must be unique: `dark` 1 with `p` 2 gives
    // "dark-textsize".
    for (int dark = 0; dark < 2; ++dark) {
        for (int p = 0; p < 4; ++p) {
            QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(dark ? "dark" : "light", names.at(p))))
                << bool(dark) << p << "en";
        }
    }
    QTest::newRow("light-language-zh") << false << 0 << "zh-CN";
}

void TestPickers::screenshots() {
    QFETCH(bool, dark);
    QFETCH(int, picker);
    QFETCH(QString, language);
    auto h = loaded("[General]\nsettings.language=" + language.toUtf8() + "\n");
    AppState &state = *h->state;
    state.setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    Window w(state, QSize(1100, 800));
    // The Window does not pass the state's mode on to its ThemeController, so it is done by hand
    // here, before the overlay is built.
    w.theme.setMode(state.themeMode());
    switch (picker) {
    case 0:
        showLanguagePicker(w.pill, state);
        break;
    case 1:
        showThemePicker(w.pill, state);
        break;
    case 2:
        showTextSizePicker(w.pill, state);
        break;
    // Picker 3, the information dialog.
    default:
        showInfoDialog(w.pill, state, QStringLiteral("About TidraNews"),
                       QStringLiteral("TidraNews brings the world's news to you in nine languages, with "
                                      "translation and read-aloud for every story."));
    }
    QTest::qWait(60);
    const QImage shot = w.window.grab().toImage();
    // The row's tag keeps the pictures apart, as in "pickers-dark-theme.png".
    const QString name = QStringLiteral("pickers-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    // Only the saving is checked; the picture itself is not compared with anything.
    QVERIFY(shot.save(QDir(m_dir).filePath(name + QStringLiteral(".png"))));
}

// Provides main() with a QApplication, which widgets need. The class with Q_OBJECT is declared in
// a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
