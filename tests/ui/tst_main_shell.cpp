// The main shell: its three width modes at their limits, what each mode shows (sidebar, top bar, reader
// tab strip, right rail, bottom navigation), the tab strip's and the sidebar's taps, the narrow mode's
// living section screens and full-window article, and the keyboard shortcuts with the cases in which
// they must stay quiet (narrow window, open sheet, pushed page, keypad digits, Meta with a digit).

#include "core/state/app_state.h"
#include "core/state/online_radio_controller.h"
#include "core/state/read_aloud_controller.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/overlay_scroll_bar.h"
#include "core/widgets/fonts.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/pickers.h"
#include "core/widgets/theme_controller.h"
#include "core/widgets/soft_icon_button.h"
#include "features/article/article_screen.h"
#include "features/listen/full_player.h"
#include "features/listen/listen_parts.h"
#include "features/listen/read_aloud_bar.h"
#include "features/shell/main_shell.h"
#include "support/app_state_harness.h"

#include <QApplication>
#include <QFontInfo>
#include <QWheelEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <limits>

using H = AppStateHarness;

Q_DECLARE_METATYPE(WidthMode)

namespace {

const QString kA = QStringLiteral("global-governance");
const QString kB = QStringLiteral("ai-future");
const QString kC = QStringLiteral("climate-summit");

// A window as the root view makes it: the shell filling it, a page stack and an overlay host.
struct ShellWindow {
    explicit ShellWindow(AppState &state, QSize size = QSize(1280, 860))
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        shell = new MainShell(state, &window);
        layout->addWidget(shell);
        pages = new PageStack(&window);
        pages->setAnimationsEnabled(false);
        overlays = new OverlayHost(&window);
        overlays->setAnimationsEnabled(false);
    }

    // Shown and active, so that shortcuts reach it.
    bool showActive()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The shell's queued refresh has run.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QWidget window;
    MainShell *shell = nullptr;
    PageStack *pages = nullptr;
    OverlayHost *overlays = nullptr;
};

NewsArticle demo(const AppState &state, const QString &id)
{
    const std::optional<NewsArticle> article = state.repository().byId(id);
    if (!article)
        qFatal("demo article %s missing", qPrintable(id));
    return *article;
}

// The article the read-aloud controller holds; empty for none.
QString voiceArticle(const AppState &state)
{
    const std::optional<NewsArticle> held = state.readAloud().article();
    return held ? held->id() : QString();
}

QStringList tabIds(const AppState &state)
{
    QStringList ids;
    for (const NewsArticle &article : state.openTabs())
        ids.append(article.id());
    return ids;
}

// Which of the sidebar's section entries show selected.
QList<int> selectedEntries(QWidget *sidebar)
{
    QList<int> out;
    for (int i = 0; i < 5; ++i)
        if (sidebar->findChild<QWidget *>(QStringLiteral("sidebarItem%1").arg(i))->property("selected").toBool())
            out.append(i);
    return out;
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}


// The part of `widget` that shows through its ancestors up to `top`, in `top`'s coordinates.
QRect shownPart(QWidget *widget, QWidget *top)
{
    QRect r = widget->rect();
    for (QWidget *w = widget; w != top; w = w->parentWidget())
        r = r.translated(w->pos()) & w->parentWidget()->rect();
    return r;
}

QWidget *chipOf(QWidget *strip, const QString &id)
{
    return strip->findChild<QWidget *>(id.isEmpty() ? QStringLiteral("homeChip") : "tabChip:" + id);
}

// The active chip shows whole, and a chip that shows only in part is cut at its end, never at its start.
void checkStrip(QWidget *strip, const std::optional<QString> &activeId, const char *when)
{
    if (activeId) {
        QWidget *active = chipOf(strip, *activeId);
        QVERIFY2(active && active->property("selected").toBool(), when);
        QVERIFY2(shownPart(active, strip).size() == active->size(),
                 qPrintable(QStringLiteral("%1: the active chip is not whole in view").arg(when)));
    }
    QList<QWidget *> chips = strip->findChildren<QWidget *>(QRegularExpression("^tabChip:"));
    chips.append(chipOf(strip, QString()));
    for (QWidget *chip : chips) {
        const QRect shown = shownPart(chip, strip);
        if (shown.isEmpty() || shown.size() == chip->size())
            continue;
        QVERIFY2(shown.left() == chip->mapTo(strip, QPoint()).x(),
                 qPrintable(QStringLiteral("%1: %2 is cut at its start").arg(when, chip->objectName())));
    }
}

} // namespace

class TestMainShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void widthModes_data();
    void widthModes();
    void resizingSwitchesModesAndKeepsTheTabs();
    void wideShowsStripAndRailByTheRules();
    void tabStripTaps();
    void activeTabStaysInViewAndNoChipIsCutAtTheStart_data();
    void activeTabStaysInViewAndNoChipIsCutAtTheStart();
    void crowdedChipsShareTheStrip();
    void tabTooltipShowsMarkupAsText();
    void closingTheActiveMiddleTabActivatesItsNeighbour();
    void contentIsTheActiveArticleOrTheSection_data();
    void contentIsTheActiveArticleOrTheSection();
    void sidebarSelectionAndChannels();
    void sidebarScrollBarOnlyWhileScrolledOrHovered();
    void narrowKeepsSectionScreensAliveAndShowsAnActiveTabFullWindow();
    void bottomNavigationSelectsSections();
    void shortcuts_data();
    void shortcuts();
    void shortcutsQuietInNarrowUnderASheetAndUnderAPage_data();
    void shortcutsQuietInNarrowUnderASheetAndUnderAPage();
    void heldKeyRepeats();
    void keptScreensLeaveTheVoiceAloneAndTheFullPlayerFollowsTheStory();
    void keptScreenIsMadeAfreshAfterTheContentReloads();
    void modeChangesKeepTheFocusInsideAndTheSheetOpen();
    void theVoiceReadsOnAcrossWidthModes();

private:
    // Section 1 with the tabs A, B, C open and B active.
    void openThreeTabs();
    // The speech service answers every synthesis with a few bytes of audio.
    void routeSpeech();

    std::unique_ptr<H> m_h;
    AppState *m_state = nullptr;
    std::unique_ptr<ThemeController> m_theme;
};

void TestMainShell::initTestCase()
{
    // The look as the root view puts it in force: bundled fonts, the theme's palette and style sheet.
    registerBundledFonts();
    m_theme = std::make_unique<ThemeController>();
    m_theme->setTransitionDuration(0);
    m_theme->attach(nullptr);
}

void TestMainShell::init()
{
    m_h = std::make_unique<H>();
    m_h->writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    m_state = &m_h->load();
    QVERIFY(m_h->drain());
    QVERIFY(m_state->repository().byId(kA)); // the demo content, the backend has no feed
}

void TestMainShell::cleanup()
{
    m_state = nullptr;
    m_h.reset();
}

void TestMainShell::openThreeTabs()
{
    m_state->setSection(1);
    m_state->openArticle(demo(*m_state, kA));
    m_state->openArticle(demo(*m_state, kB));
    m_state->openArticle(demo(*m_state, kC));
    m_state->activateTab(kB);
}

void TestMainShell::widthModes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<WidthMode>("mode");
    QTest::newRow("390 narrow") << 390 << WidthMode::Narrow;
    QTest::newRow("759 narrow") << 759 << WidthMode::Narrow;
    QTest::newRow("760 compact") << 760 << WidthMode::Compact;
    QTest::newRow("1179 compact") << 1179 << WidthMode::Compact;
    QTest::newRow("1180 wide") << 1180 << WidthMode::Wide;
    QTest::newRow("1600 wide") << 1600 << WidthMode::Wide;
}

void TestMainShell::widthModes()
{
    QFETCH(int, width);
    QFETCH(WidthMode, mode);
    QCOMPARE(widthModeFor(width), mode);

    m_state->openArticle(demo(*m_state, kA));
    m_state->goHome(); // a tab is open, none active, on home
    ShellWindow w(*m_state, QSize(width, 800));
    QVERIFY(w.showActive());
    w.settle();
    MainShell &shell = *w.shell;
    QCOMPARE(shell.mode(), mode);

    const bool narrow = mode == WidthMode::Narrow;
    const bool wide = mode == WidthMode::Wide;
    QCOMPARE(shell.sidebar() != nullptr, !narrow);
    QCOMPARE(shell.topBar() != nullptr, !narrow);
    QCOMPARE(shell.bottomNavigation() != nullptr, narrow);
    QCOMPARE(shell.tabStrip() != nullptr, wide); // one tab open
    QCOMPARE(shell.rightRail() != nullptr, wide); // home
    QCOMPARE(shell.shortcutsEnabled(), !narrow);
    if (!narrow) {
        QCOMPARE(shell.sidebar()->width(), wide ? MainShell::expandedSidebarWidth : MainShell::collapsedSidebarWidth);
        QCOMPARE(shell.topBar()->height(), 76);
        // The expanded sidebar lists the channels; the collapsed one does not.
        QCOMPARE(shell.sidebar()->findChildren<QWidget *>(QRegularExpression("^sidebarChannel:")).size(),
                 wide ? 12 : 0);
        QCOMPARE(shell.sidebar()->findChild<LanguagePill *>("sidebarLanguagePill") != nullptr, wide);
    } else {
        QCOMPARE(shell.sectionScreens().size(), 5);
        const QRect bar = shell.bottomNavigation()->geometry();
        // 14 from each side and 8 above the foot, 66 high (its widget has room for the shadow around it).
        const int shadow = (bar.height() - MainShell::bottomNavigationHeight) / 2;
        QCOMPARE(bar.left() + shadow, 14);
        QCOMPARE(bar.right() - shadow, width - 1 - 14);
        QCOMPARE(bar.bottom() - shadow, 800 - 1 - 8);
    }
    if (wide)
        QCOMPARE(shell.tabStrip()->height(), MainShell::tabStripHeight);
}

void TestMainShell::resizingSwitchesModesAndKeepsTheTabs()
{
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    struct Step {
        int width;
        WidthMode mode;
    };
    for (const Step step : {Step{1300, WidthMode::Wide}, Step{900, WidthMode::Compact}, Step{700, WidthMode::Narrow},
                            Step{1180, WidthMode::Wide}, Step{759, WidthMode::Narrow}, Step{760, WidthMode::Compact}}) {
        w.window.resize(step.width, 800);
        w.settle();
        QCOMPARE(w.shell->mode(), step.mode);
        QCOMPARE(tabIds(*m_state), (QStringList{kA, kB, kC}));
        QCOMPARE(m_state->activeArticleId(), std::optional<QString>(kB));
        auto *view = qobject_cast<ArticleScreen *>(w.shell->content());
        QVERIFY2(view, "the active tab's article shows in every mode");
        QCOMPARE(view->article().id(), kB);
        QCOMPARE(view->isEmbedded(), step.mode != WidthMode::Narrow);
        // Back goes home in the compact and narrow shell; the wide one leaves an article by its strip.
        QCOMPARE(view->backButton() != nullptr, step.mode != WidthMode::Wide);
        QCOMPARE(w.shell->tabStrip() != nullptr, step.mode == WidthMode::Wide);
        QCOMPARE(w.shell->rightRail() != nullptr, step.mode == WidthMode::Wide);
        QCOMPARE(w.shell->sidebar() ? w.shell->sidebar()->width() : 0,
                 step.mode == WidthMode::Wide      ? MainShell::expandedSidebarWidth
                 : step.mode == WidthMode::Compact ? MainShell::collapsedSidebarWidth
                                                   : 0);
    }

    // Between compact and wide the section's screen stays (the section did not change); the narrow
    // shell has screens of its own.
    m_state->setSection(3);
    w.window.resize(1000, 800);
    w.settle();
    QPointer<QWidget> saved = w.shell->content();
    QVERIFY(saved);
    w.window.resize(1300, 800);
    w.settle();
    QCOMPARE(w.shell->content(), saved.data());
    QCOMPARE(w.shell->sidebar()->width(), MainShell::expandedSidebarWidth);
    w.window.resize(1000, 800);
    w.settle();
    QCOMPARE(w.shell->content(), saved.data());
    w.window.resize(600, 800);
    w.settle();
    QVERIFY(!saved);
    QCOMPARE(w.shell->content(), w.shell->sectionScreens().at(3));
}

void TestMainShell::wideShowsStripAndRailByTheRules()
{
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    MainShell &shell = *w.shell;
    QVERIFY(!shell.tabStrip()); // no tab open
    QVERIFY(shell.rightRail()); // home

    m_state->setSection(3);
    w.settle();
    QVERIFY2(!shell.rightRail(), "saved without an active tab has no rail");
    m_state->openArticle(demo(*m_state, kA));
    w.settle();
    QVERIFY(shell.tabStrip());
    QVERIFY2(shell.rightRail(), "an active tab brings the rail back");
    QCOMPARE(m_state->section(), 3);

    for (int section : {1, 2, 4}) {
        m_state->setSection(section);
        w.settle();
        QVERIFY(!shell.rightRail());
        QVERIFY(shell.tabStrip()); // still open
    }
    m_state->closeTab(kA);
    w.settle();
    QVERIFY2(!shell.tabStrip(), "the strip goes with the last tab");
}

void TestMainShell::tabStripTaps()
{
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    QWidget *strip = w.shell->tabStrip();
    QVERIFY(strip);
    const QList<QWidget *> chips = strip->findChildren<QWidget *>(QRegularExpression("^tabChip:"));
    QCOMPARE(chips.size(), 3);
    QVERIFY(strip->findChild<QWidget *>("homeChip"));
    for (QWidget *chip : chips) {
        QVERIFY(chip->width() >= 58);
        QVERIFY(chip->width() <= 220);
    }
    // The hint at the end.
    QVERIFY(strip->findChild<QWidget *>("shortcutHint"));

    QVERIFY(strip->findChild<QWidget *>("tabChip:" + kB)->property("selected").toBool());
    QVERIFY(!strip->findChild<QWidget *>("homeChip")->property("selected").toBool());
    click(strip->findChild<QWidget *>("tabChip:" + kC));
    QCOMPARE(m_state->activeArticleId(), std::optional<QString>(kC));
    w.settle();
    QVERIFY(strip->findChild<QWidget *>("tabChip:" + kC)->property("selected").toBool());
    QVERIFY(!strip->findChild<QWidget *>("tabChip:" + kB)->property("selected").toBool());
    click(w.shell->tabStrip()->findChild<QWidget *>("homeChip"));
    QCOMPARE(m_state->activeArticleId(), std::nullopt);
    QCOMPARE(m_state->section(), 0);
    QCOMPARE(tabIds(*m_state), (QStringList{kA, kB, kC}));
    w.settle();
    QVERIFY(w.shell->tabStrip()->findChild<QWidget *>("homeChip")->property("selected").toBool());
}

void TestMainShell::activeTabStaysInViewAndNoChipIsCutAtTheStart_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1180") << 1180;
    QTest::newRow("1440") << 1440;
}

// More tabs than the strip shows: opening, activating, closing and resizing keep the active tab in view,
// and a wheel, vertical as a mouse gives it, steps through the chips.
void TestMainShell::activeTabStaysInViewAndNoChipIsCutAtTheStart()
{
    QFETCH(int, width);
    QStringList ids;
    for (const NewsArticle &article : m_state->repository().articles()) {
        if (article.availableIn(m_state->language()) && ids.size() < 6)
            ids.append(article.id());
    }
    QCOMPARE(ids.size(), 6);
    ShellWindow w(*m_state, QSize(width, 800));
    QVERIFY(w.showActive());
    w.settle();
    for (const QString &id : ids) {
        m_state->openArticle(demo(*m_state, id));
        w.settle();
        QWidget *strip = w.shell->tabStrip();
        QVERIFY(strip);
        checkStrip(strip, id, "opened");
    }
    QWidget *strip = w.shell->tabStrip();
    QVERIFY2(shownPart(chipOf(strip, QString()), strip).isEmpty(), "six tabs fit: the test shows nothing");

    m_state->activateTab(ids[0]);
    w.settle();
    checkStrip(strip, ids[0], "first activated");
    m_state->activateTab(ids[5]);
    w.settle();
    checkStrip(strip, ids[5], "last activated");
    m_state->closeTab(ids[5]);
    w.settle();
    checkStrip(strip, ids[4], "active closed");
    m_state->activateTab(ids[3]);
    w.settle();
    w.window.resize(width == 1180 ? 1440 : 1180, 800);
    w.settle();
    strip = w.shell->tabStrip();
    checkStrip(strip, ids[3], "resized");
    w.window.resize(width, 800);
    w.settle();
    strip = w.shell->tabStrip();
    checkStrip(strip, ids[3], "resized back");

    // The wheel: down shows later chips, up earlier ones, each stop without a cut at the start.
    m_state->activateTab(ids[0]);
    w.settle();
    QWidget *home = chipOf(strip, QString());
    const QPoint homeAt = home->mapTo(strip, QPoint());
    // Over a chip, which leaves the wheel to the row it stands in (Qt passes a wheel a widget ignores on
    // to its parent only when it comes from the system, so the test hands it to the row).
    const auto wheel = [&](int delta) {
        QWidget *target = chipOf(strip, ids[1])->parentWidget();
        const QPoint at(target->width() / 2, target->height() / 2);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(-120);
    QVERIFY2(home->mapTo(strip, QPoint()).x() < homeAt.x(), "a wheel down does not move the chips");
    checkStrip(strip, std::nullopt, "wheeled down");
    wheel(-120);
    wheel(-120);
    checkStrip(strip, std::nullopt, "wheeled down more");
    for (int i = 0; i < 6; ++i)
        wheel(120);
    QVERIFY2(shownPart(home, strip).size() == home->size(), "wheeling up does not come back to the home chip");
    checkStrip(strip, std::nullopt, "wheeled up");
}

// At the narrowest wide window six long titles do not fit even shrunk: the strip still shows several chips,
// each wide enough to read a little of its title, and the row is not left half empty beside them.
void TestMainShell::crowdedChipsShareTheStrip()
{
    QStringList ids;
    for (const NewsArticle &article : m_state->repository().articles()) {
        if (article.availableIn(m_state->language()) && ids.size() < 6)
            ids.append(article.id());
    }
    QCOMPARE(ids.size(), 6);
    ShellWindow w(*m_state, QSize(1180, 800));
    QVERIFY(w.showActive());
    w.settle();
    for (const QString &id : ids)
        m_state->openArticle(demo(*m_state, id));
    w.settle();
    QWidget *strip = w.shell->tabStrip();
    QVERIFY(strip);
    QWidget *row = chipOf(strip, ids[0])->parentWidget();
    const QRect rowBox(row->mapTo(strip, QPoint()), row->size());

    const auto check = [&](const char *when) {
        checkStrip(strip, m_state->activeArticleId(), when);
        int whole = 0;
        int shownEnd = rowBox.left();
        bool hidden = false;
        int narrowest = std::numeric_limits<int>::max();
        QWidget *active = chipOf(strip, m_state->activeArticleId().value_or(QString()));
        for (const QString &id : ids) {
            QWidget *chip = chipOf(strip, id);
            const QRect shown = shownPart(chip, strip) & rowBox;
            narrowest = std::min(narrowest, chip->width());
            QVERIFY2(chip->width() >= 120, qPrintable(QStringLiteral("%1: %2 is %3 px wide, too narrow to read")
                                                          .arg(when, id).arg(chip->width())));
            QVERIFY2(active->width() >= chip->width(),
                     qPrintable(QStringLiteral("%1: the active chip is narrower than %2").arg(when, id)));
            if (shown.size() == chip->size())
                ++whole;
            else
                hidden = true;
            if (!shown.isEmpty())
                shownEnd = std::max(shownEnd, shown.right() + 1);
        }
        QVERIFY2(whole >= 3, qPrintable(QStringLiteral("%1: only %2 chips show whole").arg(when).arg(whole)));
        QVERIFY(hidden); // six long titles cannot all fit here
        const int gap = rowBox.right() + 1 - shownEnd;
        QVERIFY2(gap < narrowest, qPrintable(QStringLiteral("%1: %2 px left blank at the strip's end")
                                                  .arg(when).arg(gap)));
    };
    check("last opened");
    m_state->activateTab(ids[2]);
    w.settle();
    check("middle activated");
    m_state->activateTab(ids[0]);
    w.settle();
    check("first activated");
}

// A title is shown as the characters it is: a tooltip that Qt took for HTML would load the picture's
// address (a device such as /dev/zero never ends) on the UI thread at the first hover.
void TestMainShell::tabTooltipShowsMarkupAsText()
{
    QTemporaryDir files;
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString probe = files.filePath(QStringLiteral("probe.png"));
    QVERIFY(picture.save(probe));
    const QString title = QStringLiteral("<b>x</b><img src=\"") + QUrl::fromLocalFile(probe).toString() +
                          QStringLiteral("\"> & more");

    m_h = std::make_unique<H>();
    m_h->writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    QJsonObject hostile = H::article(QStringLiteral("hostile"));
    hostile.insert(QStringLiteral("title"), title);
    m_h->backend.route("GET", "/api/v1/feed", H::feedReply({hostile}));
    m_state = &m_h->load();
    QVERIFY(m_h->drain());
    const std::optional<NewsArticle> article = m_state->repository().byId(QStringLiteral("hostile"));
    QVERIFY(article);
    m_state->openArticle(*article);

    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    QWidget *chip = w.shell->tabStrip()->findChild<QWidget *>(QStringLiteral("tabChip:hostile"));
    QVERIFY(chip);
    const QPoint at(chip->width() / 2, chip->height() / 2);
    QHelpEvent hover(QEvent::ToolTip, at, chip->mapToGlobal(at));
    QCoreApplication::sendEvent(chip, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString shown = QToolTip::text();
    QToolTip::hideText();

    // Read the tooltip as its label does: as HTML whenever it could be HTML.
    QTextDocument document;
    if (Qt::mightBeRichText(shown))
        document.setHtml(shown);
    else
        document.setPlainText(shown);
    QCOMPARE(document.toPlainText(), title);
    QVERIFY2(!document.toPlainText().contains(QChar::ObjectReplacementCharacter), "an image is in the tooltip");
}

void TestMainShell::closingTheActiveMiddleTabActivatesItsNeighbour()
{
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    QWidget *chipB = w.shell->tabStrip()->findChild<QWidget *>("tabChip:" + kB);
    QVERIFY(chipB);
    click(chipB->findChild<QWidget *>("tabClose"));
    QCOMPARE(tabIds(*m_state), (QStringList{kA, kC}));
    QCOMPARE(m_state->activeArticleId(), std::optional<QString>(kC)); // the one now at B's place
    w.settle();
    auto *view = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(view);
    QCOMPARE(view->article().id(), kC);
    QCOMPARE(w.shell->tabStrip()->findChildren<QWidget *>(QRegularExpression("^tabChip:")).size(), 2);

    // Closing a tab that is not active keeps the active one.
    click(w.shell->tabStrip()->findChild<QWidget *>("tabChip:" + kA)->findChild<QWidget *>("tabClose"));
    QCOMPARE(tabIds(*m_state), QStringList{kC});
    QCOMPARE(m_state->activeArticleId(), std::optional<QString>(kC));
}

void TestMainShell::contentIsTheActiveArticleOrTheSection_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("backButton");
    QTest::newRow("compact: back goes home") << 900 << true;
    QTest::newRow("wide: the strip leaves it") << 1300 << false;
}

void TestMainShell::contentIsTheActiveArticleOrTheSection()
{
    QFETCH(int, width);
    QFETCH(bool, backButton);
    ShellWindow w(*m_state, QSize(width, 800));
    QVERIFY(w.showActive());
    w.settle();
    QVERIFY(w.shell->content());
    QVERIFY(!qobject_cast<ArticleScreen *>(w.shell->content()));

    m_state->setSection(2);
    w.settle();
    QPointer<QWidget> search = w.shell->content();
    QVERIFY(search);
    m_state->setSection(3);
    w.settle();
    QVERIFY2(!search, "only the shown section's screen exists");
    QPointer<QWidget> saved = w.shell->content();

    m_state->openArticle(demo(*m_state, kA));
    w.settle();
    auto *view = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(view);
    QVERIFY(view->isEmbedded());
    QCOMPARE(view->titleText(), demo(*m_state, kA).textFor(AppLanguage::english).title);
    QCOMPARE(view->backButton() != nullptr, backButton);
    // The heading keeps its own type size inside the shell (the application style sheet repolishes
    // widgets that move into it).
    QVERIFY(view->block(QStringLiteral("heading")));
    QVERIFY2(view->titlePixelSize() > 2 * QFontInfo(QApplication::font()).pixelSize() - 1,
             qPrintable(QString::number(view->titlePixelSize())));
    QVERIFY2(saved && !saved->isVisible(), "the section's screen waits behind the article");
    if (backButton) {
        click(view->backButton());
        QCOMPARE(m_state->activeArticleId(), std::nullopt);
        QCOMPARE(m_state->section(), 0);
        QCOMPARE(tabIds(*m_state), QStringList{kA});
        w.settle();
        QVERIFY2(!saved, "another section's screen takes its place");
    } else {
        m_state->closeTab(kA);
        w.settle();
        QCOMPARE(w.shell->content(), saved.data());
        QVERIFY(saved->isVisible());
        m_state->openArticle(demo(*m_state, kA));
        w.settle();
    }

    // Another active tab is another article screen. The one put aside stays while its tab is open: shown
    // again it is the same screen (its column is not made again), started afresh from the top with the
    // voice handed back to its article; it goes with its tab.
    m_state->openArticle(demo(*m_state, kB));
    w.settle();
    QPointer<ArticleScreen> first = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(first);
    QTRY_COMPARE(voiceArticle(*m_state), kB);
    QPointer<QWidget> firstHeading = first->block(QStringLiteral("heading"));
    QScrollBar *scroll = first->scrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(first->progress() > 0.5);
    m_state->openArticle(demo(*m_state, kC));
    w.settle();
    QCOMPARE(qobject_cast<ArticleScreen *>(w.shell->content())->article().id(), kC);
    QVERIFY(first && !first->isVisible());
    QTRY_COMPARE(voiceArticle(*m_state), kC);

    m_state->activateTab(kB);
    w.settle();
    QCOMPARE(w.shell->content(), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(firstHeading);
    QCOMPARE(scroll->value(), 0);
    QCOMPARE(first->progress(), 0.0);
    QTRY_COMPARE(voiceArticle(*m_state), kB);

    m_state->activateTab(kC);
    w.settle();
    m_state->closeTab(kB);
    w.settle();
    QVERIFY2(!first, "a closed tab's screen goes with it");
}

void TestMainShell::sidebarSelectionAndChannels()
{
    ShellWindow w(*m_state, QSize(1300, 900));
    QVERIFY(w.showActive());
    w.settle();
    QWidget *sidebar = w.shell->sidebar();
    QVERIFY(sidebar);

    // Each listed channel counts the language's articles of its category.
    const QList<QWidget *> channels = sidebar->findChildren<QWidget *>(QRegularExpression("^sidebarChannel:"));
    QCOMPARE(channels.size(), 12);
    QStringList order;
    for (QWidget *channel : channels)
        order.append(channel->objectName().mid(15));
    QCOMPARE(order, (QStringList{"world", "china", "business", "tech", "sports", "culture", "health", "society",
                                 "politics", "opinion", "special", "video"}));
    int worldCount = -1;
    for (QWidget *channel : channels) {
        const NewsCategory category = NewsCategory::fromName(channel->objectName().mid(15));
        const int expected =
            int(m_state->repository().feed(m_state->language(), ContentFeedOptions{category}).size());
        QCOMPARE(channel->property("count").toInt(), expected);
        if (category == NewsCategory::world)
            worldCount = expected;
    }
    QVERIFY(worldCount >= 3);

    // The foot holds the language pill, below the scrolling entries.
    auto *pill = sidebar->findChild<LanguagePill *>("sidebarLanguagePill");
    QVERIFY(pill && pill->isVisible());
    QCOMPARE(pill->language(), AppLanguage::english);
    QVERIFY(pill->geometry().bottom() < sidebar->height());
    auto *entries = sidebar->findChild<QScrollArea *>();
    QVERIFY(entries);
    QVERIFY(pill->geometry().top() > entries->geometry().bottom());
    click(pill);
    QVERIFY(w.overlays->hasModal());
    w.overlays->closeAll();
    QVERIFY(!w.overlays->hasModal());

    QCOMPARE(selectedEntries(sidebar), QList<int>{0});
    click(sidebar->findChild<QWidget *>("sidebarChannel:tech"));
    QCOMPARE(m_state->selectedCategory(), NewsCategory::tech);
    QCOMPARE(m_state->section(), 1);
    w.settle();
    QVERIFY(sidebar->findChild<QWidget *>("sidebarChannel:tech")->property("selected").toBool());
    QVERIFY(!sidebar->findChild<QWidget *>("sidebarChannel:world")->property("selected").toBool());
    QCOMPARE(selectedEntries(sidebar), QList<int>{1});

    click(sidebar->findChild<QWidget *>("sidebarItem3"));
    QCOMPARE(m_state->section(), 3);
    w.settle();
    QCOMPARE(selectedEntries(sidebar), QList<int>{3});
    QVERIFY2(!sidebar->findChild<QWidget *>("sidebarChannel:tech")->property("selected").toBool(),
             "a channel is selected only on the channels section");

    // An active tab: no section entry is selected, though the section keeps its value; an entry clears it.
    m_state->openArticle(demo(*m_state, kA));
    w.settle();
    QCOMPARE(m_state->section(), 3);
    QCOMPARE(selectedEntries(sidebar), QList<int>{});
    click(sidebar->findChild<QWidget *>("sidebarItem3"));
    QCOMPARE(m_state->activeArticleId(), std::nullopt);
    QCOMPARE(m_state->section(), 3);
    w.settle();
    QCOMPARE(selectedEntries(sidebar), QList<int>{3});

    // The radio entry starts the radio and never changes the section.
    click(sidebar->findChild<QWidget *>("sidebarRadio"));
    QTRY_VERIFY(m_state->radio().isActive());
    QCOMPARE(m_state->section(), 3);
    QTRY_VERIFY(sidebar->findChild<QWidget *>("sidebarRadio")->property("selected").toBool());
    QCOMPARE(selectedEntries(sidebar), QList<int>{3});
    // Stopped, and its first speech request over, before the state goes.
    m_state->radio().stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->readAloud().isLoading(), 5000);
    QVERIFY(m_h->drain());
}

// A window too low for the expanded sidebar's entries: they scroll, yet no bar stands beside the channel
// counts until the reader scrolls or points at the panel, and it goes again a moment later.
void TestMainShell::sidebarScrollBarOnlyWhileScrolledOrHovered()
{
    ShellWindow w(*m_state, QSize(1440, 940));
    QVERIFY(w.showActive());
    w.settle();
    auto *scroll = w.shell->sidebar()->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the entries fit: the test shows nothing");
    QVERIFY2(!bar->isVisible(), "a permanent scroll bar");
    auto *overlay = scroll->findChild<OverlayScrollBar *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->opacity(), 0.0);
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    bar->setValue(bar->maximum());
    QTRY_COMPARE(overlay->opacity(), 1.0);
    QVERIFY(!overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(overlay->geometry().right(), scroll->viewport()->geometry().right());
    QTRY_COMPARE_WITH_TIMEOUT(overlay->opacity(), 0.0, 3000);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(scroll, &enter);
    QTRY_COMPARE(overlay->opacity(), 1.0);
    QTest::qWait(1300);
    QCOMPARE(overlay->opacity(), 1.0); // stays while pointed at
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scroll, &leave);
    QTRY_COMPARE_WITH_TIMEOUT(overlay->opacity(), 0.0, 3000);
}

void TestMainShell::narrowKeepsSectionScreensAliveAndShowsAnActiveTabFullWindow()
{
    ShellWindow w(*m_state, QSize(420, 840));
    QVERIFY(w.showActive());
    w.settle();
    const QList<QWidget *> screens = w.shell->sectionScreens();
    QCOMPARE(screens.size(), 5);
    QList<QPointer<QWidget>> alive;
    for (QWidget *screen : screens)
        alive.append(screen);
    for (int section : {2, 4, 1, 0, 3}) {
        m_state->setSection(section);
        w.settle();
        QCOMPARE(w.shell->content(), screens[section]);
        QVERIFY(screens[section]->isVisible());
    }
    for (const QPointer<QWidget> &screen : alive)
        QVERIFY2(screen, "the five section screens live together");

    // A tab opened while the window was wider shows alone, full window; back goes home and clears it.
    m_state->openArticle(demo(*m_state, kB));
    w.settle();
    auto *view = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(view);
    QVERIFY(!view->isEmbedded());
    QCOMPARE(view->size(), w.window.size());
    QVERIFY(!w.shell->bottomNavigation());
    QVERIFY(view->backButton());
    click(view->backButton());
    w.settle();
    QCOMPARE(m_state->activeArticleId(), std::nullopt);
    QCOMPARE(m_state->section(), 0);
    QCOMPARE(w.shell->content(), screens[0]);
    QVERIFY(w.shell->bottomNavigation());

    // Widening with no active tab: the section screen and, wide, the strip of the still open tab.
    w.window.resize(1300, 840);
    w.settle();
    QVERIFY(w.shell->tabStrip());
    QVERIFY(!qobject_cast<ArticleScreen *>(w.shell->content()));
}

void TestMainShell::bottomNavigationSelectsSections()
{
    ShellWindow w(*m_state, QSize(420, 840));
    QVERIFY(w.showActive());
    w.settle();
    QWidget *bar = w.shell->bottomNavigation();
    QVERIFY(bar);
    for (int i : {3, 1, 4, 2, 0}) {
        click(bar->findChild<QWidget *>(QStringLiteral("navEntry%1").arg(i)));
        QCOMPARE(m_state->section(), i);
        w.settle();
        for (int j = 0; j < 5; ++j)
            QCOMPARE(bar->findChild<QWidget *>(QStringLiteral("navEntry%1").arg(j))->property("selected").toBool(),
                     i == j);
    }
    // A section outside 0..4 shows home.
    m_state->setSection(7);
    w.settle();
    QCOMPARE(w.shell->content(), w.shell->sectionScreens().at(0));
}

void TestMainShell::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("active"); // "" none
    QTest::addColumn<QStringList>("tabs");
    const QStringList all{kA, kB, kC};
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::ControlModifier | Qt::KeypadModifier;
    // Start: section 1, tabs A B C, B active.
    QTest::newRow("Ctrl+K search") << int(Qt::Key_K) << ctrl << 2 << "" << all;
    QTest::newRow("Meta+K search") << int(Qt::Key_K) << int(Qt::MetaModifier) << 2 << "" << all;
    QTest::newRow("Ctrl+W closes the active tab") << int(Qt::Key_W) << ctrl << 1 << kC << QStringList{kA, kC};
    QTest::newRow("Meta+W closes the active tab")
        << int(Qt::Key_W) << int(Qt::MetaModifier) << 1 << kC << QStringList{kA, kC};
    QTest::newRow("Escape home") << int(Qt::Key_Escape) << 0 << 0 << "" << all;
    QTest::newRow("Ctrl+1 home") << int(Qt::Key_1) << ctrl << 0 << "" << all;
    QTest::newRow("Ctrl+2 channels") << int(Qt::Key_2) << ctrl << 1 << "" << all;
    QTest::newRow("Ctrl+3 search") << int(Qt::Key_3) << ctrl << 2 << "" << all;
    QTest::newRow("Ctrl+4 saved") << int(Qt::Key_4) << ctrl << 3 << "" << all;
    QTest::newRow("Ctrl+5 settings") << int(Qt::Key_5) << ctrl << 4 << "" << all;
    for (int digit = 1; digit <= 5; ++digit)
        QTest::addRow("Ctrl+keypad %d does nothing", digit) << int(Qt::Key_0 + digit) << keypad << 1 << kB << all;
    QTest::newRow("Meta+3 does nothing") << int(Qt::Key_3) << int(Qt::MetaModifier) << 1 << kB << all;
    QTest::newRow("Ctrl+6 does nothing") << int(Qt::Key_6) << ctrl << 1 << kB << all;
    QTest::newRow("plain K does nothing") << int(Qt::Key_K) << 0 << 1 << kB << all;
}

void TestMainShell::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, section);
    QFETCH(QString, active);
    QFETCH(QStringList, tabs);
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    QVERIFY(w.shell->shortcutsEnabled());

    QTest::keyClick(&w.window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_state->section(), section);
    QCOMPARE(m_state->activeArticleId().value_or(QString()), active);
    QCOMPARE(tabIds(*m_state), tabs);
}

void TestMainShell::shortcutsQuietInNarrowUnderASheetAndUnderAPage_data()
{
    QTest::addColumn<QString>("cover");
    QTest::newRow("narrow window") << "narrow";
    QTest::newRow("sheet open") << "sheet";
    QTest::newRow("dialog open") << "dialog";
    QTest::newRow("page pushed") << "page";
}

void TestMainShell::shortcutsQuietInNarrowUnderASheetAndUnderAPage()
{
    QFETCH(QString, cover);
    openThreeTabs();
    ShellWindow w(*m_state, cover == "narrow" ? QSize(700, 800) : QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    if (cover == "sheet")
        w.overlays->showSheet(new QLabel("sheet"), OverlayOptions{false});
    else if (cover == "dialog")
        w.overlays->showDialog(new QLabel("dialog"), OverlayOptions{false});
    else if (cover == "page")
        w.pages->push(new QLabel("page"));
    w.settle();
    QVERIFY(!w.shell->shortcutsEnabled());

    const QList<QPair<int, int>> keys{{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_W, Qt::ControlModifier},
                                      {Qt::Key_Escape, 0},             {Qt::Key_3, Qt::ControlModifier},
                                      {Qt::Key_K, Qt::MetaModifier},   {Qt::Key_1, Qt::ControlModifier}};
    for (const auto &[key, modifiers] : keys) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_state->section(), 1);
        QCOMPARE(m_state->activeArticleId(), std::optional<QString>(kB));
        QCOMPARE(tabIds(*m_state), (QStringList{kA, kB, kC}));
    }

    // Once the cover is gone the shortcuts act again.
    if (cover == "narrow")
        w.window.resize(1000, 800);
    else if (cover == "page")
        w.pages->pop();
    else
        w.overlays->closeAll();
    w.settle();
    QVERIFY(w.shell->shortcutsEnabled());
    QTest::keyClick(&w.window, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(m_state->section(), 3);
}

void TestMainShell::heldKeyRepeats()
{
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    // Ctrl+W held: the press and two repeats of it close all three tabs.
    QWindow *window = w.window.windowHandle();
    QVERIFY(window);
    QTest::simulateEvent(window, true, Qt::Key_W, Qt::ControlModifier, QString(), false);
    QCOMPARE(tabIds(*m_state).size(), 2);
    QTest::simulateEvent(window, true, Qt::Key_W, Qt::ControlModifier, QString(), true);
    QTest::simulateEvent(window, true, Qt::Key_W, Qt::ControlModifier, QString(), true);
    QTest::simulateEvent(window, false, Qt::Key_W, Qt::ControlModifier, QString(), false);
    QCOMPARE(tabIds(*m_state), QStringList{});
    QCOMPARE(m_state->activeArticleId(), std::nullopt);
}

void TestMainShell::routeSpeech()
{
    m_h->backend.route("POST", "/api/v1/tts/synthesize",
                       FakeReply::envelope(0, QJsonObject{{"audio", QString::fromLatin1(QByteArray("mp3").toBase64())},
                                                          {"mimeType", "audio/mpeg"},
                                                          {"cached", false}}));
}

void TestMainShell::keptScreensLeaveTheVoiceAloneAndTheFullPlayerFollowsTheStory()
{
    routeSpeech();
    ShellWindow w(*m_state, QSize(1300, 900));
    QVERIFY(w.showActive());
    m_state->openArticle(demo(*m_state, kA));
    w.settle();
    QPointer<ArticleScreen> first = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(first);
    QTRY_COMPARE(voiceArticle(*m_state), kA);

    // The full player's neighbour becomes the reader tab; the player stays open and plays it, acting
    // through the neighbour's screen from then on.
    QPointer<OverlayEntry> sheet = qobject_cast<ReadAloudBar *>(first->readAloudBar())->openFullPlayer();
    QVERIFY(sheet);
    QPointer<listen::FullPlayer> player = qobject_cast<listen::FullPlayer *>(sheet->content());
    QVERIFY(player);
    QVERIFY(player->nextButton()->hasAction() || player->previousButton()->hasAction());
    const bool forward = player->nextButton()->hasAction();
    click(forward ? player->nextButton() : player->previousButton());
    w.settle();
    const QString neighbour = m_state->activeArticleId().value_or(QString());
    QVERIFY(!neighbour.isEmpty() && neighbour != kA);
    QVERIFY(first && !first->isVisible());
    auto *second = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(second && second != first);
    QVERIFY(sheet && sheet->isOpen());
    QVERIFY(w.overlays->hasModal());
    QCOMPARE(player->article().id(), neighbour);
    QCOMPARE(player->titleText(), second->titleText());
    QCOMPARE(qobject_cast<ReadAloudBar *>(second->readAloudBar())->fullPlayer(), sheet.data());
    QVERIFY(!qobject_cast<ReadAloudBar *>(first->readAloudBar())->fullPlayer());

    // The neighbour's voice plays; closing the first tab, whose screen waits out of sight, leaves it playing
    // and the player open.
    QTRY_COMPARE(voiceArticle(*m_state), neighbour);
    click(player->playButton());
    QTRY_VERIFY(!m_h->platform.audioPlayers.empty());
    m_h->platform.audioPlayers.back()->emitStarted();
    QTRY_VERIFY(m_state->readAloud().isPlaying());
    m_state->closeTab(kA);
    w.settle();
    QVERIFY(!first);
    QVERIFY(m_state->readAloud().isPlaying());
    QVERIFY(sheet && sheet->isOpen());
    // The player's way back now leads from the neighbour's screen.
    QCOMPARE(forward ? player->previousButton()->hasAction() : player->nextButton()->hasAction(), true);

    // Closing the tab that is shown leaves no article to play: the voice stops and the player closes.
    m_state->closeTab(neighbour);
    w.settle();
    QVERIFY(!m_state->readAloud().isPlaying());
    QTRY_VERIFY(!sheet || !sheet->isOpen());
    QVERIFY(!w.overlays->hasModal());
    QVERIFY(m_h->drain());
}

void TestMainShell::keptScreenIsMadeAfreshAfterTheContentReloads()
{
    const QString one = QStringLiteral("n1");
    const QString two = QStringLiteral("n2");
    m_h->backend.route("GET", "/api/v1/feed", H::feedReply({H::article(one), H::article(two)}));
    QVERIFY(H::awaitDone(m_state->refreshContent()));
    QVERIFY(m_state->repository().byId(one) && m_state->repository().byId(two));
    ShellWindow w(*m_state, QSize(1300, 900));
    QVERIFY(w.showActive());
    m_state->openArticle(demo(*m_state, one));
    w.settle();
    QPointer<ArticleScreen> first = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(first);
    m_state->openArticle(demo(*m_state, two));
    w.settle();
    const auto commentLoads = [&] {
        return m_h->backend.requests("GET", "/api/v1/articles/" + one.toUtf8() + "/comments").size();
    };
    QTRY_COMPARE(commentLoads(), qsizetype(1));
    m_state->activateTab(one);
    w.settle();
    QCOMPARE(w.shell->content(), first.data());
    // Shown again, it asks for the comments again as a new screen would.
    QTRY_COMPARE(commentLoads(), qsizetype(2));

    // Loaded again, the content holds new records: the screen put aside is not shown with the old one.
    m_state->activateTab(two);
    w.settle();
    QVERIFY(H::awaitDone(m_state->refreshContent()));
    w.settle();
    m_state->activateTab(one);
    w.settle();
    QVERIFY(!first);
    auto *shown = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(shown);
    QVERIFY(shown->article().isSameRecord(*m_state->repository().byId(one)));
    QVERIFY(m_h->drain());
}

// The window dragged across every limit and back, with the focus on a control of the shown screen and a
// sheet open: the focus never stays on something put out of sight, is back inside the shortcut scope in
// the compact and wide modes, and the sheet outlives every change. With the sheet closed the shortcuts act.
void TestMainShell::modeChangesKeepTheFocusInsideAndTheSheetOpen()
{
    openThreeTabs();
    ShellWindow w(*m_state, QSize(1300, 800));
    QVERIFY(w.showActive());
    w.settle();
    auto *article = qobject_cast<ArticleScreen *>(w.shell->content());
    QVERIFY(article);
    article->saveButton()->setFocus(Qt::TabFocusReason);
    QVERIFY(article->saveButton()->hasFocus());
    QPointer<QLabel> sheet = new QLabel("sheet");
    w.overlays->showSheet(sheet, OverlayOptions{false});
    w.settle();

    for (const int width : {700, 1300, 900, 500, 1000, 1300}) {
        w.window.resize(width, 800);
        w.settle();
        QCOMPARE(w.shell->mode(), widthModeFor(width));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(!focus || focus->isVisible(), qPrintable(QStringLiteral("the focus is on a hidden %1 at %2")
                                                               .arg(focus ? focus->metaObject()->className() : "")
                                                               .arg(width)));
        QVERIFY2(sheet && sheet->isVisible(), qPrintable(QStringLiteral("the sheet went at %1").arg(width)));
        QVERIFY(w.overlays->hasModal());
    }

    w.overlays->closeAll();
    w.settle();
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && focus->isVisible() && w.shell->isAncestorOf(focus));
    QVERIFY(w.shell->shortcutsEnabled());
    QTest::keyClick(focus, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(m_state->section(), 3);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.window, Qt::Key_K,
                    Qt::ControlModifier);
    QCOMPARE(m_state->section(), 2);
}

// A window dragged across the width limits makes the article's page again; the story read aloud is the same,
// so its voice goes on. Closing the story afterwards still stops it.
void TestMainShell::theVoiceReadsOnAcrossWidthModes()
{
    routeSpeech();
    ShellWindow w(*m_state, QSize(1300, 900));
    QVERIFY(w.showActive());
    m_state->openArticle(demo(*m_state, kA));
    w.settle();
    QTRY_COMPARE(voiceArticle(*m_state), kA);
    m_state->detach(m_state->readAloud().play());
    QTRY_VERIFY(!m_h->platform.audioPlayers.empty());
    m_h->platform.audioPlayers.back()->emitStarted();
    QTRY_VERIFY(m_state->readAloud().isPlaying());

    for (const int width : {900, 500, 1300, 600, 1000, 1300}) {
        w.window.resize(width, 900);
        w.settle();
        QCOMPARE(w.shell->mode(), widthModeFor(width));
        QVERIFY(qobject_cast<ArticleScreen *>(w.shell->content()));
        QVERIFY2(m_state->readAloud().isPlaying(), qPrintable(QStringLiteral("the voice stopped at %1").arg(width)));
        QCOMPARE(voiceArticle(*m_state), kA);
    }

    m_state->closeTab(kA);
    w.settle();
    QVERIFY(!m_state->readAloud().isPlaying());
}

QTEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
