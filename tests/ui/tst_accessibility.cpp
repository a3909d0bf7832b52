// What a keyboard and a screen reader meet in the shell: at home, on an article and on the settings
// screen, every interactive element that assistive tools see has a role and a name, every element the
// Tab key stops at is one of them, and Tab and Shift+Tab walk through the whole window and back without
// getting stuck; on an article and on the settings screen, Tab goes through the controls in the order the
// screen shows them.

#include "core/state/app_state.h"
#include "core/widgets/fonts.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/painted_list.h"
#include "core/widgets/pickers.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/theme_controller.h"
#include "features/account/profile_screen.h"
#include "features/article/article_screen.h"
#include "features/shell/main_shell.h"
#include "support/app_state_harness.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

using H = AppStateHarness;

namespace {

// Builds the shell in a top-level window, brings it to a named view and compares two pictures of
// it: the tree of accessible interfaces, and the stops that simulated Tab presses visit. The state
// is loaded afresh before a test runs, and the window is local to the test, so the widgets go
// before the state they were built on. Painted lists are the special case throughout: one widget
// holds the focus for many stops, so a stop is a widget together with a position inside it.
struct ShellWindow;
QWidget *rootOf(ShellWindow &w, const QString &view);

// The page stack and the overlay host are created after the shell as its siblings, which in Qt
// puts them above it. They are not in the layout. All three belong to `window`, so the raw
// pointers here own nothing and are valid for as long as this struct.
struct ShellWindow {
    ShellWindow(AppState &state, QSize size)
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        shell = new MainShell(state, &window);
        layout->addWidget(shell);
        pages = new PageStack(&window);
        // With animations off here and on the overlays, the tests need not wait out a transition
        // before they look for widgets or send keys.
        pages->setAnimationsEnabled(false);
        overlays = new OverlayHost(&window);
        overlays->setAnimationsEnabled(false);
    }
    QWidget window;
    MainShell *shell = nullptr;
    PageStack *pages = nullptr;
    OverlayHost *overlays = nullptr;
};

// What the keyboard and assistive tools should cover: the window, or the open sheet's layer over it.
QWidget *rootOf(ShellWindow &w, const QString &view)
{
    // Views whose name ends in "sheet" are judged by their overlay. If none is open, the whole
    // window is the root, as it is for the other views.
    if (!view.endsWith(QLatin1String("sheet")) || !w.overlays->top())
        return &w.window;
    // Climbs from the sheet's content to the ancestor that is a direct child of the window, so
    // that everything else in that layer, not just the content, counts as inside the sheet. The
    // loop also ends at a widget without a parent.
    QWidget *layer = w.overlays->top()->content();
    while (layer->parentWidget() && layer->parentWidget() != &w.window)
        layer = layer->parentWidget();
    return layer;
}

// QAccessible::List is left out on purpose: a painted list is a container, and its items are what
// count. Adding a role here tightens the tests at once, because such elements must then have a
// name and be reachable by Tab.
bool isInteractiveRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    // Items painted inside a list have no QObject of their own, so the message names the class of
    // the nearest ancestor that has one. The role is printed in hexadecimal: a link shows as 0x1e.
    for (QAccessibleInterface *p = iface; !object && p; p = p->parent())
        object = p->object();
    return QStringLiteral("%1 (role 0x%2) in %3 \"%4\"")
        .arg(iface->text(QAccessible::Name))
        .arg(int(iface->role()), 0, 16)
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
             object ? object->objectName() : QString());
}

// Every interactive element under `root` that shows, depth first.
void collect(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0)
{
    // A null interface is allowed, so callers can pass on a failed query unchecked. The depth
    // limit ends the recursion should a tree refer back to itself.
    if (!iface || !iface->isValid() || depth > 60)
        return;
    // Returning here drops the whole subtree, not just this element: what lies under an invisible
    // parent is not offered to the user either.
    if (iface->state().invisible)
        return;
    // Asks the widget itself as well, since isVisible() is also false when an ancestor is hidden,
    // for example on a page that is not in front.
    if (QWidget *w = qobject_cast<QWidget *>(iface->object()); w && !w->isVisible())
        return;
    // The search goes on below a match, so an interactive element nested in another is listed too.
    // The pointers are borrowed from Qt's accessibility cache and must not be kept once the
    // widgets change.
    if (isInteractiveRole(iface->role()))
        out.append(iface);
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        collect(iface->child(i), out, depth + 1);
}

// Where the keyboard focus is: the widget, and the stop inside a painted list.
struct FocusAt {
    // Null when no widget of the application has the keyboard focus.
    QWidget *widget = nullptr;
    // Keeps its default value for widgets that are not painted lists, so for those the comparison
    // comes down to the widget alone.
    PaintedList::Hit stop;
    // Compares both members: two stories of one feed are different stops although the same widget
    // holds the focus.
    friend bool operator==(const FocusAt &, const FocusAt &) = default;
};

FocusAt focusNow()
{
    FocusAt at{QApplication::focusWidget(), {}};
    // The cast of a null focus widget gives null, so this needs no check of its own.
    if (auto *list = qobject_cast<PaintedList *>(at.widget))
        at.stop = list->focusStop();
    return at;
}

// The accessible element the focus stands on.
QAccessibleInterface *focusedInterface(const FocusAt &at)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(at.widget);
    // A painted list keeps the focus itself and reports the current item as its focus child. That
    // may be null when no item is current, so callers check the result.
    if (iface && qobject_cast<PaintedList *>(at.widget))
        return iface->focusChild();
    return iface;
}

} // namespace

// QtTest calls init() and cleanup() around each data row, but a _data slot runs outside that pair.
// m_state is null there, so the _data functions must not touch it.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyInteractiveElementHasARoleAndAName_data();
    void everyInteractiveElementHasARoleAndAName();
    void tabWalksTheWholeWindowWithoutATrap_data();
    void tabWalksTheWholeWindowWithoutATrap();
    void aPaintedListIsWalkedByKeysAndSeenItemByItem();
    void tabFollowsTheArticlesReadingOrder_data();
    void tabFollowsTheArticlesReadingOrder();
    void theAccountButtonIsAKeyboardControl();

private:
    void addViews();
    bool showView(ShellWindow &w, const QString &view);

    // Holds the harness whose load() hands out the state; replaced before a test row and dropped
    // after it.
    std::unique_ptr<H> m_h;
    // Borrowed from m_h and only set between init() and cleanup().
    AppState *m_state = nullptr;
    // Made once and shared by all tests of this class, unlike the state.
    std::unique_ptr<ThemeController> m_theme;
};

void TestAccessibility::initTestCase()
{
    registerBundledFonts();
    m_theme = std::make_unique<ThemeController>();
    // Zero duration makes a theme change take effect without intermediate colours.
    m_theme->setTransitionDuration(0);
    m_theme->attach(nullptr);
}

void TestAccessibility::init()
{
    m_h = std::make_unique<H>();
    // Has to be written before load(), which starts the state from it. English matters to the
    // tests below that look for words such as "Sign in" and "Language".
    m_h->writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    m_state = &m_h->load();
    // Work started by loading is finished here, so that a late answer does not rebuild widgets
    // while a test is walking through them.
    QVERIFY(m_h->drain());
}

void TestAccessibility::cleanup()
{
    // Cleared first so that the pointer never outlives the harness, not even for the length of
    // reset().
    m_state = nullptr;
    m_h.reset();
}

void TestAccessibility::addViews()
{
    // Makes ten rows: three views in two sizes, three more in the wide size, and the sheet. Both
    // tests that use them read the columns by these names, so a new view needs a row here and,
    // unless it is the start page, a branch in showView().
    QTest::addColumn<QString>("view");
    QTest::addColumn<QSize>("size");
    for (const char *view : {"home", "article", "settings"}) {
        QTest::addRow("wide-%s", view) << QString::fromLatin1(view) << QSize(1440, 900);
        QTest::addRow("compact-%s", view) << QString::fromLatin1(view) << QSize(1000, 800);
    }
    for (const char *view : {"channels", "search", "saved"})
        QTest::addRow("wide-%s", view) << QString::fromLatin1(view) << QSize(1440, 900);
    // A sheet over the shell: the keyboard stays inside it.
    QTest::addRow("wide-language-sheet") << QStringLiteral("language-sheet") << QSize(1440, 900);
}

bool TestAccessibility::showView(ShellWindow &w, const QString &view)
{
    if (view == QLatin1String("article")) {
        // Iterates over a list of its own, so whatever openArticle() does to the repository cannot
        // disturb the loop.
        const QList<NewsArticle> articles = m_state->repository().articles();
        int opened = 0;
        for (const NewsArticle &article : articles) {
            // Opens the first two articles that exist in the current language, one after the
            // other. If the articles at 0, 2 and 3 qualify, 0 and 2 are opened and 2 is the
            // latest.
            if (opened < 2 && article.availableIn(m_state->language())) {
                m_state->openArticle(article);
                ++opened;
            }
        }
    } else if (view == QLatin1String("settings")) {
        // Sections are addressed by number: 1 channels, 2 search, 3 saved and 4 settings. "home"
        // and the sheet have no branch and stay on the section a fresh state starts with.
        m_state->setSection(4);
    } else if (view == QLatin1String("channels")) {
        m_state->setSection(1);
    } else if (view == QLatin1String("search")) {
        m_state->setSection(2);
    } else if (view == QLatin1String("saved")) {
        m_state->setSection(3);
    }
    w.window.show();
    // Failures are returned rather than checked with QVERIFY, which contains a bare return and
    // does not compile in a function with a result. Callers wrap the call in QVERIFY instead.
    if (!QTest::qWaitForWindowExposed(&w.window))
        return false;
    w.window.activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the Tab tests would fail
    // for reasons that have nothing to do with the shell.
    if (!QTest::qWaitForWindowActive(&w.window))
        return false;
    // Several rounds, because handling one event can post another, such as a layout request that
    // follows from a resize.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    if (view == QLatin1String("language-sheet")) {
        // Starts from whichever tappable widget is found first and lets a language pill replace
        // it. The cast below then covers both a bar without such widgets and one without a pill.
        auto *pill = w.shell->topBar()->findChild<TappableWidget *>();
        for (TappableWidget *t : w.shell->topBar()->findChildren<TappableWidget *>()) {
            if (qobject_cast<LanguagePill *>(t))
                pill = t;
        }
        if (!qobject_cast<LanguagePill *>(pill))
            return false;
        pill->activate();
        // Checked without waiting: activating the pill has to open the sheet within the call.
        if (!w.overlays->hasModal())
            return false;
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Runs the event loop for a moment more, so that short timers and deferred deletions are done
    // before the caller collects pointers.
    QTest::qWait(50);
    return true;
}

void TestAccessibility::everyInteractiveElementHasARoleAndAName_data()
{
    addViews();
}

void TestAccessibility::everyInteractiveElementHasARoleAndAName()
{
    QFETCH(QString, view);
    QFETCH(QSize, size);
    ShellWindow w(*m_state, size);
    // Goes through the window twice, in opposite directions: from the accessible tree to its
    // names, then from the focusable widgets to their accessible roles. Each pass finds what the
    // other cannot, such as a Tab stop that has no interface at all.
    QVERIFY(showView(w, view));

    // Under a sheet, what counts is the sheet.
    QWidget *root = rootOf(w, view);
    QList<QAccessibleInterface *> found;
    collect(QAccessible::queryAccessibleInterface(root), found);
    // Guards against passing on nothing: an empty tree has no nameless elements. It needs at least
    // nine.
    QVERIFY2(found.size() > 8, qPrintable(QStringLiteral("only %1 interactive elements").arg(found.size())));
    QStringList nameless;
    for (QAccessibleInterface *iface : std::as_const(found)) {
        // A name made of blanks counts as missing. The offenders are gathered instead of failing
        // at the first, so one run shows the full list.
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            nameless.append(describe(iface));
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(QStringLiteral("without a name:\n  ") + nameless.join("\n  ")));

    // Whatever takes the Tab focus is one of them: a control assistive tools can tell apart.
    QStringList mute;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Strong and wheel focus contain the Tab bit and are included; a widget that takes focus
        // by click alone is not.
        if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QAbstractScrollArea *>(widget))
            continue; // scrolls with the keys: an action of its own
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        // A list may take the focus for its items, provided it has some. An empty one that still
        // stops Tab is reported, as there would be nothing for a screen reader to announce.
        const bool list = iface && iface->role() == QAccessible::List && iface->childCount() > 0;
        if (!iface || !(isInteractiveRole(iface->role()) || list))
            mute.append(QStringLiteral("%1 \"%2\" (role 0x%3)")
                            .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                            .arg(iface ? int(iface->role()) : -1, 0, 16));
    }
    QVERIFY2(mute.isEmpty(),
             qPrintable(QStringLiteral("takes the focus without a role:\n  ") + mute.join("\n  ")));
}

void TestAccessibility::tabWalksTheWholeWindowWithoutATrap_data()
{
    addViews();
}

void TestAccessibility::tabWalksTheWholeWindowWithoutATrap()
{
    QFETCH(QString, view);
    QFETCH(QSize, size);
    ShellWindow w(*m_state, size);
    QVERIFY(showView(w, view));

    // keyClick needs a receiver even when nothing has the focus yet, and then the window itself
    // gets the first Tab.
    QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : &w.window;
    QTest::keyClick(start, Qt::Key_Tab);
    const FocusAt first = focusNow();
    QVERIFY2(first.widget, "Tab gives nothing the focus");
    // Records the cycle once. For stops A, B and C the Tab from C lands on A, which ends the loop
    // without being added: the list is A, B, C and the focus stands on A. The way back below
    // relies on that.
    QList<FocusAt> walk{first};
    // What each stop tells assistive tools, read while it holds the focus.
    QStringList nameless;
    // Must run while the stop has the focus, because for a painted list the element is looked up
    // through its focus child. Scroll areas are exempt, as they stop Tab just to be scrolled by
    // keys.
    const auto check = [&nameless](const FocusAt &at) {
        if (qobject_cast<QAbstractScrollArea *>(at.widget))
            return;
        QAccessibleInterface *iface = focusedInterface(at);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty() || !isInteractiveRole(iface->role()))
            nameless.append(iface ? describe(iface) : QString::fromLatin1(at.widget->metaObject()->className()));
    };
    check(first);
    // Ends a walk that circles without meeting its first stop again; the check after the loop then
    // fails.
    const int limit = 2000;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const FocusAt now = focusNow();
        QVERIFY(now.widget);
        // Compares with the previous stop, including the position in a painted list, so moving
        // from story to story within one feed is progress.
        QVERIFY2(!(now == walk.last()),
                 qPrintable(QStringLiteral("Tab is stuck on %1 \"%2\"")
                                .arg(QString::fromLatin1(now.widget->metaObject()->className()),
                                     now.widget->objectName())));
        if (now == first)
            break;
        check(now);
        walk.append(now);
    }
    QVERIFY2(focusNow() == first, "Tab does not come round to where it started");
    QVERIFY2(walk.size() > 6, qPrintable(QStringLiteral("only %1 stops").arg(walk.size())));

    QVERIFY2(nameless.isEmpty(),
             qPrintable(QStringLiteral("focus stops without role or name:\n  ") + nameless.join("\n  ")));

    // Everything interactive that assistive tools see, the keyboard reaches.
    QSet<QPair<QObject *, int>> reached;
    for (const FocusAt &at : std::as_const(walk)) {
        int stop = -1;
        if (auto *list = qobject_cast<PaintedList *>(at.widget)) {
            const std::vector<PaintedList::Hit> stops = list->stops();
            // This index is compared with indexOfChild() further down, so a painted list has to
            // give its stops and its accessible children in the same order.
            stop = int(std::find(stops.begin(), stops.end(), at.stop) - stops.begin());
        }
        reached.insert({at.widget, stop});
    }
    QWidget *root = rootOf(w, view);
    for (const FocusAt &at : std::as_const(walk))
        QVERIFY2(root->isAncestorOf(at.widget), "Tab leaves the sheet for the shell under it");
    QList<QAccessibleInterface *> found;
    collect(QAccessible::queryAccessibleInterface(root), found);
    QStringList unreached;
    for (QAccessibleInterface *iface : std::as_const(found)) {
        QPair<QObject *, int> key{iface->object(), -1};
        // An element without an object of its own is looked up under its parent: the third story
        // of a feed becomes the feed and 2, matching the key built from the walk.
        if (!key.first && iface->parent()) {
            key = {iface->parent()->object(), iface->parent()->indexOfChild(iface)};
        }
        if (!reached.contains(key))
            unreached.append(describe(iface));
    }
    // The painted feeds count too: every story of the home's feeds is a stop of its own.
    QSet<QString> reachedNames;
    for (const FocusAt &at : std::as_const(walk)) {
        if (auto *list = qobject_cast<PaintedList *>(at.widget))
            reachedNames.insert(list->stopName(at.stop));
    }
    // Asks the feeds for their articles instead of the accessible tree. A story that is missing
    // from both the tree and the walk would go unnoticed by the comparison above. Titles serve as
    // keys here.
    for (const StoryFeedView *feed : root->findChildren<StoryFeedView *>()) {
        if (!feed->isVisible())
            continue;
        for (int i = 0; i < feed->count(); ++i) {
            const QString title = feed->articleAt(i).textFor(m_state->language()).title;
            if (!reachedNames.contains(title))
                unreached.append(QStringLiteral("feed story \"%1\"").arg(title));
        }
    }
    QVERIFY2(unreached.isEmpty(),
             qPrintable(QStringLiteral("out of the keyboard's reach:\n  ") + unreached.join("\n  ")));

    // Shift+Tab walks the same way back.
    for (int i = walk.size() - 1; i >= std::max(0, int(walk.size()) - 25); --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(focusNow() == walk[i], qPrintable(QStringLiteral("Shift+Tab leaves the order at step %1").arg(i)));
    }
}

// One list on its own: where Tab, the arrows and Enter lead in a grid, what assistive tools are told of
// each story, their press action, and children that follow the list when it changes.
void TestAccessibility::aPaintedListIsWalkedByKeysAndSeenItemByItem()
{
    QList<NewsArticle> articles;
    for (const NewsArticle &article : m_state->repository().articles()) {
        // Seven stories in three columns give rows 0 to 2, 3 to 5 and a last row with 6 alone. The
        // key steps below depend on exactly this shape.
        if (article.availableIn(m_state->language()) && articles.size() < 7)
            articles.append(article);
    }
    QCOMPARE(articles.size(), 7);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    layout->addWidget(before);
    auto *area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto *feed = new StoryFeedView;
    StoryFeedGrid grid;
    grid.columns = 3;
    // Three rows of this height cannot fit into a window 500 high, so reaching the last story has
    // to scroll.
    grid.cellHeight = 300;
    feed->setGrid(grid);
    feed->setArticles(articles);
    // The scroll area takes ownership of the feed, which was created without a parent.
    area->setWidget(feed);
    layout->addWidget(area);
    auto *after = new QLineEdit(&window);
    layout->addWidget(after);
    window.resize(900, 500);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList activated;
    QObject::connect(feed, &StoryFeedView::activated, feed,
                     [&activated](const NewsArticle &article) { activated.append(article.id()); });

    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), area); // the scroll area is a stop of its own, as Qt makes it
    QTest::keyClick(area, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), feed);
    QCOMPARE(feed->focusStop().index, 0);
    QVERIFY(feed->showsFocus(0));
    QTest::keyClick(feed, Qt::Key_Tab);
    QCOMPARE(feed->focusStop().index, 1);
    QTest::keyClick(feed, Qt::Key_Down); // a whole row of three
    QCOMPARE(feed->focusStop().index, 4);
    QTest::keyClick(feed, Qt::Key_Down); // nothing under the middle of the last row: the last story
    QCOMPARE(feed->focusStop().index, 6);
    QVERIFY2(area->verticalScrollBar()->value() > 0, "the focused story is not scrolled into view");
    // Left goes from 6 to 5, from the start of the last row to the end of the one above.
    QTest::keyClick(feed, Qt::Key_Left);
    QCOMPARE(feed->focusStop().index, 5);
    QTest::keyClick(feed, Qt::Key_Return);
    QCOMPARE(activated, QStringList{articles[5].id()});
    // The first Tab goes from 5 to 6, the second has no story left and moves on to the next
    // widget.
    QTest::keyClick(feed, Qt::Key_Tab);
    QTest::keyClick(feed, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after); // past the last story, out of the list
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), feed);
    QCOMPARE(feed->focusStop().index, 6); // back in at the end

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(feed);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 7);
    for (int i = 0; i < 7; ++i) {
        QAccessibleInterface *item = list->child(i);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::Link);
        QCOMPARE(item->text(QAccessible::Name), articles[i].textFor(m_state->language()).title);
        QCOMPARE(item->parent(), list);
        QCOMPARE(list->indexOfChild(item), i);
        // Compares sizes alone, since the accessible rectangle is in screen coordinates and
        // itemRect() in the feed's. The fractional rectangle is rounded outwards to whole pixels
        // first.
        QCOMPARE(item->rect().size(), feed->itemRect(i).toAlignedRect().size());
    }
    QVERIFY(list->child(6)->state().focused);
    QCOMPARE(list->focusChild(), list->child(6));
    QAccessibleActionInterface *press = list->child(2)->actionInterface();
    QVERIFY(press);
    // Pressing through the accessibility interface has to arrive at the same signal as the Return
    // key, so the story is appended to the one recorded above.
    press->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(activated, (QStringList{articles[5].id(), articles[2].id()}));

    // Fewer stories: the old children go, the new ones name what is there now.
    const QAccessible::Id old = QAccessible::uniqueId(list->child(6));
    // Leaves the articles 2, 3 and 4. The focus was on index 6, which no longer exists, and has to
    // move to the last valid one, 2.
    feed->setArticles(articles.mid(2, 3));
    QCOMPARE(list->childCount(), 3);
    QVERIFY(!QAccessible::accessibleInterface(old));
    QCOMPARE(list->child(0)->text(QAccessible::Name), articles[2].textFor(m_state->language()).title);
    QCOMPARE(feed->focusStop().index, 2); // kept within the list
}

void TestAccessibility::tabFollowsTheArticlesReadingOrder_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("relanguage"); // the toolbar and the column are made anew in the new language
    QTest::addRow("wide") << QSize(1440, 900) << false;
    QTest::addRow("compact") << QSize(1000, 800) << false;
    QTest::addRow("wide-after-a-language-change") << QSize(1440, 900) << true;
}

// The toolbar's buttons, the column from top to bottom and the read-aloud bar at the foot, in that order:
// a reader who opens an article reaches its toolbar with a few Tabs, not after every control of the column.
void TestAccessibility::tabFollowsTheArticlesReadingOrder()
{
    QFETCH(QSize, size);
    QFETCH(bool, relanguage);
    ShellWindow w(*m_state, size);
    QVERIFY(showView(w, QStringLiteral("article")));
    ArticleScreen *screen = nullptr;
    for (ArticleScreen *candidate : w.window.findChildren<ArticleScreen *>()) {
        // More than one article screen can be in the window, because showView() opens up to two
        // articles.
        if (candidate->isVisible())
            screen = candidate;
    }
    QVERIFY(screen);
    QVERIFY(screen->comments()); // the blocks below the body are all in place
    QTest::qWait(20);
    if (relanguage) {
        // The guarded pointer turns null when the old button is deleted, which shows that the
        // toolbar was replaced. The buttons, the column and the bar are fetched after this, as
        // earlier pointers would dangle.
        const QPointer<SoftIconButton> before = screen->shareButton();
        m_state->setLanguage(AppLanguage::german);
        QTRY_VERIFY(!before);
        QVERIFY(screen->isVisible());
        QTest::qWait(20);
    }

    QList<QWidget *> toolbar;
    // Listed from left to right as the walk should meet them. Buttons that are absent or hidden
    // are left out, so the expected order fits what shows.
    for (SoftIconButton *b : {screen->backButton(), screen->printButton(), screen->pdfButton(),
                              screen->translateButton(), screen->saveButton(), screen->shareButton()}) {
        if (b && b->isVisible())
            toolbar.append(b);
    }
    QVERIFY(toolbar.size() >= 3);
    toolbar.first()->setFocus(Qt::TabFocusReason);
    QWidget *column = screen->block(QStringLiteral("heading"))->parentWidget();
    QWidget *bar = screen->readAloudBar();

    struct Stop {
        FocusAt at;
        int region; // 0 toolbar, 1 the scrolling column, 2 the read-aloud bar
        int y;
        QString name;
    };
    QList<Stop> stops;
    // Ends when the focus leaves the article screen, comes round to the first stop, or after 400
    // stops.
    for (int i = 0; i < 400; ++i) {
        const FocusAt at = focusNow();
        if (!at.widget || !screen->isAncestorOf(at.widget) || (!stops.isEmpty() && at == stops.first().at))
            break;
        // What is neither a toolbar button nor in the bar counts as region 1, even outside the
        // column; such a stop gets -1 as its height and is skipped by the comparison of tops.
        const int region = toolbar.contains(at.widget) ? 0 : bar->isAncestorOf(at.widget) ? 2 : 1;
        // Measured in the column, not on the screen, so the value does not change when the column
        // scrolls to follow the focus.
        const int y = column->isAncestorOf(at.widget) ? at.widget->mapTo(column, QPoint(0, 0)).y() : -1;
        QAccessibleInterface *iface = focusedInterface(at);
        stops.append({at, region, y, iface ? iface->text(QAccessible::Name) : QString()});
        QTest::keyClick(at.widget, Qt::Key_Tab);
    }
    QStringList walk;
    for (const Stop &stop : std::as_const(stops))
        walk.append(QStringLiteral("%1@%2 %3").arg(stop.region).arg(stop.y).arg(stop.name));
    // Appended to the failure messages, so that a wrong order can be read from the whole walk.
    const QString shown = QStringLiteral("\n  ") + walk.join(QStringLiteral("\n  "));

    QVERIFY2(stops.size() > toolbar.size() + 4, qPrintable(shown));
    for (int i = 0; i < toolbar.size(); ++i)
        QVERIFY2(stops.at(i).at.widget == toolbar.at(i),
                 qPrintable(QStringLiteral("the toolbar is not walked first, left to right:") + shown));
    for (int i = 1; i < stops.size(); ++i) {
        const Stop &a = stops.at(i - 1);
        const Stop &b = stops.at(i);
        // Regions may repeat but not fall: 0, 0, 0, 1, 1, 2 passes, while 0, 1, 0 fails at the
        // third stop.
        QVERIFY2(a.region <= b.region, qPrintable(QStringLiteral("out of order at %1:").arg(i) + shown));
        // A row (the two action buttons, related stories, previous and next) shares its top.
        if (a.region == 1 && b.region == 1 && a.y >= 0 && b.y >= 0)
            QVERIFY2(a.y <= b.y, qPrintable(QStringLiteral("the column goes back up at %1:").arg(i) + shown));
    }
    QVERIFY2(stops.last().region == 2, qPrintable(QStringLiteral("the read-aloud bar is not last:") + shown));
    // The order checks would also hold if a block were passed over, so these three are looked for
    // by name.
    for (const char *block : {"translation", "actions", "comments"}) {
        QWidget *widget = screen->block(QString::fromLatin1(block));
        QVERIFY(widget);
        const bool reached = std::any_of(stops.begin(), stops.end(), [widget](const Stop &stop) {
            return stop.at.widget == widget || widget->isAncestorOf(stop.at.widget);
        });
        QVERIFY2(reached, qPrintable(QStringLiteral("%1 is not walked:").arg(QLatin1String(block)) + shown));
    }
}

// The account card's button is a control of its own: a named Tab stop on the settings screen, before the
// rows below the card, that Enter and Space press.
void TestAccessibility::theAccountButtonIsAKeyboardControl()
{
    ShellWindow w(*m_state, QSize(1440, 900));
    QVERIFY(showView(w, QStringLiteral("settings")));
    ProfileScreen *screen = w.window.findChild<ProfileScreen *>();
    QVERIFY(screen && screen->isVisible());
    QWidget *scroll = screen->scrollArea();
    // Starting at the scroll area makes the first Tab lead into the screen's own controls instead
    // of the shell around it.
    scroll->setFocus(Qt::TabFocusReason);

    QWidget *button = nullptr;
    int buttonAt = -1;
    int firstRowAt = -1;
    // Stops at the first settings row whose name starts with "Language", or after 60 Tabs. A
    // button that came later than that row would not be found at all.
    for (int i = 0; i < 60 && firstRowAt < 0; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const FocusAt at = focusNow();
        QVERIFY(at.widget && screen->isAncestorOf(at.widget));
        QAccessibleInterface *iface = focusedInterface(at);
        QVERIFY(iface);
        if (iface->role() == QAccessible::Button && iface->text(QAccessible::Name) == QLatin1String("Sign in")) {
            button = at.widget;
            buttonAt = i;
            auto *tappable = qobject_cast<TappableWidget *>(button);
            QVERIFY2(tappable && tappable->showsFocus(), "the focused button shows no focus ring");
            QVERIFY(iface->state().focusable && iface->state().focused);
        }
        if (qobject_cast<PaintedList *>(at.widget) && iface->text(QAccessible::Name).startsWith("Language"))
            firstRowAt = i;
    }
    QVERIFY2(button, "Tab never reaches the account card's \"Sign in\"");
    QVERIFY2(firstRowAt < 0 || buttonAt < firstRowAt, "the account button comes after the settings rows");
    // The rectangle the screen reports for the button has to be the widget's own, once both are in
    // the screen's coordinates.
    QCOMPARE(QRect(button->mapTo(screen, QPoint(0, 0)), button->size()), screen->accountButtonRect());

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Set again in both rounds, because opening and closing the sheet may have moved the
        // focus. Waiting for the sheet to close keeps the second key from meeting the first one's
        // sheet.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, key);
        QTRY_VERIFY(w.overlays->hasModal()); // the sign-in sheet
        w.overlays->top()->close();
        QTRY_VERIFY(!w.overlays->hasModal());
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
