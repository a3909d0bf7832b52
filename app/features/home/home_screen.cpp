#include "home_screen.h"

#include "mobile_home.h"
#include "wide_home.h"

#include "core/state/app_state.h"
#include "core/widgets/infinite_feed.h"
#include "features/article/article_route.h"
#include "features/shell/width_mode.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Scroll positions live on the window as well, so a home screen made anew (the shell rebuilds its
// sections when its own layout changes) finds the page where the reader left it.
QByteArray storageProperty(const QString &key)
{
    return QByteArrayLiteral("tidranews.pageStorage.") + key.toLatin1();
}

} // namespace

HomeScreen::HomeScreen(AppState &state, QWidget *parent, HomeScreenOptions options)
    : QWidget(parent), m_state(state), m_options(std::move(options)), m_feed(new InfiniteFeed(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    if (!m_options.clock)
        m_options.clock = systemClock();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    connect(&m_state, &AppState::changed, this, &HomeScreen::scheduleRefresh);
    // A page added to the growing list, or the indicator switched on.
    connect(m_feed, &InfiniteFeed::changed, this, &HomeScreen::refreshNow);

    // The layout is chosen once the screen is shown in its window, whose width decides it.
    watchWindow();
}

HomeScreen::~HomeScreen()
{
    rememberScroll();
}

HomeLayout *HomeScreen::currentLayout() const
{
    return m_layout;
}

void HomeScreen::scheduleRefresh()
{
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &HomeScreen::refreshNow, Qt::QueuedConnection);
}

void HomeScreen::refreshNow()
{
    m_refreshPosted = false;
    if (!m_layout)
        return;
    // Out of sight (a reader tab shown over it, or another section in the narrow stack) it catches up when
    // shown again: the state changes often while an article is read.
    if (!isVisible()) {
        m_refreshWhenShown = true;
        return;
    }
    m_refreshWhenShown = false;
    ++m_refreshes;
    const home::HomeLists lists = home::homeLists(m_state);
    m_feed->syncFeed(home::feedKey(m_state));
    m_listLength = int(lists.rest.size());

    HomeInputs in;
    in.state = &m_state;
    in.l10n = L10n(m_state.language());
    in.featured = lists.featured;
    in.visible = lists.rest.mid(0, std::max(0, m_feed->visibleCount()));
    in.feed = lists.feed;
    in.loadingMore = m_feed->loadingMore();
    in.loadingText = in.l10n.t(QStringLiteral("loading"));
    in.windowWidth = windowLogicalWidth(this);
    in.now = m_options.clock();
    m_layout->refresh(in);
}

void HomeScreen::open(const NewsArticle &article)
{
    openStory(this, m_state, article);
}

void HomeScreen::updateLayoutChoice()
{
    const int width = windowLogicalWidth(this);
    const bool narrow = width < home::narrowBelow;
    if (m_layout && narrow == m_narrow) {
        // The narrow page's grids and carousel follow the window's width.
        if (m_narrow)
            refreshNow();
        return;
    }
    rememberScroll();
    delete m_layout;
    m_narrow = narrow;
    auto openStoryHere = [this](const NewsArticle &article) { open(article); };
    if (narrow)
        m_layout = new MobileHome(m_state, openStoryHere, m_options.timing, this);
    else
        m_layout = new WideHome(m_state, openStoryHere, m_options.timing, this);
    layout()->addWidget(m_layout);
    m_feed->attach(m_layout, [this] { return m_listLength; });
    connect(m_layout->verticalScrollBar(), &QScrollBar::valueChanged, this, &HomeScreen::rememberScroll);
    refreshNow();
    m_layout->restoreScroll(rememberedScroll(m_layout->storageKey()));
}

void HomeScreen::rememberScroll()
{
    if (!m_layout)
        return;
    const int value = m_layout->verticalScrollBar()->value();
    const QString key = m_layout->storageKey();
    m_scroll.insert(key, value);
    if (m_window)
        m_window->setProperty(storageProperty(key).constData(), value);
}

int HomeScreen::rememberedScroll(const QString &key) const
{
    if (m_scroll.contains(key))
        return m_scroll.value(key);
    if (m_window) {
        const QVariant stored = m_window->property(storageProperty(key).constData());
        if (stored.isValid())
            return stored.toInt();
    }
    return 0;
}

void HomeScreen::watchWindow()
{
    QWidget *top = window();
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && isVisible())
        updateLayoutChoice();
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::showEvent(QShowEvent *event)
{
    watchWindow();
    updateLayoutChoice();
    QWidget::showEvent(event);
    if (m_refreshWhenShown)
        refreshNow();
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A screen that is its own window (tests, previews) sees its width here.
    if (window() == this && isVisible())
        updateLayoutChoice();
}

void HomeScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        if (isVisible())
            updateLayoutChoice();
    }
    QWidget::changeEvent(event);
}
