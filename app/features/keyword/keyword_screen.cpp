/*
 * Builds the page of one keyword and keeps it in step with the application state. Notifications
 * pass through scheduleRefresh() to refreshNow(), which scores the articles again only if the
 * content or the language changed, tells the growing feed which list it is counting, and calls
 * showPage(). The feed calls showPage() directly when its count or indicator changes, so growing
 * the list never scores anything. With no matches the scroll area is hidden and paintEvent() draws
 * the keyword in its place.
 */
#include "keyword_screen.h"

#include "keyword_list.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/page_bar.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "features/article/article_route.h"
#include "features/shell/width_mode.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

KeywordScreen::KeywordScreen(AppState &state, QString keyword, QWidget *parent)
    : QWidget(parent), m_state(state), m_keyword(std::move(keyword)), m_feed(new InfiniteFeed(this)) {
    setObjectName(QStringLiteral("keywordScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new PageBar([this] { close(); }, this);
    // Alone at the top also while the list below is hidden.
    layout->addWidget(m_bar, 0, Qt::AlignTop);

    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new KeywordList(m_area->viewport());
    m_area->setWidget(m_list);
    layout->addWidget(m_area, 1);

    m_emptyText.setMaxLines(3);
    m_emptyText.setAlignment(Qt::AlignHCenter);
    restyleEmpty();
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyleEmpty();
            update();
        });

    connect(m_list, &KeywordList::activated, this, &KeywordScreen::open);
    connect(&m_state, &AppState::changed, this, &KeywordScreen::scheduleRefresh);
    // A page added to the list, or the indicator switched on.
    connect(m_feed, &InfiniteFeed::changed, this, &KeywordScreen::showPage);
    // The length is passed as a function, so it can be read from the current m_articles after each
    // new scoring.
    m_feed->attach(m_area, [this] { return listLength(); });
    // Comes last, because it uses the bar, the list and the feed set up above.
    refreshNow();
}

void KeywordScreen::scheduleRefresh() {
    if (m_refreshPosted)
        return;
    // Stays set until refreshNow() runs, so ten notifications in a row post one call. Qt drops the
    // queued call if the page is deleted first.
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &KeywordScreen::refreshNow, Qt::QueuedConnection);
}

void KeywordScreen::refreshNow() {
    // Cleared before the work, so a change reported during this refresh can post another one.
    m_refreshPosted = false;
    ++m_refreshes;
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    m_bar->setTitle(m_keyword);
    m_bar->setBackTooltip(l10n.t(QStringLiteral("back")));
    m_emptyText.setText(m_keyword);
    // Scoring reads every paragraph of every article; most notifications change neither input.
    const ContentRepository &repository = m_state.repository();
    // The addresses of the article lists are compared, not their contents, which keeps the check
    // cheap. The keyword is not compared, as nothing here changes it after construction.
    if (!m_scoredFrom || &m_scoredFrom->articles() != &repository.articles() || m_scoredLanguage != language) {
        m_scoredFrom = repository;
        m_scoredLanguage = language;
        m_articles = repository.keywordArticles(language, m_keyword);
    }
    // The key names the list by language and keyword. New content in the same language leaves the
    // key as it was, while another language gives a different one.
    const bool restarted = m_feed->syncFeed(language.code() + QLatin1Char('|') + m_keyword);
    showPage();
    // Another list starts again at its top as well as at one page.
    if (restarted)
        m_area->verticalScrollBar()->setValue(0);
}

void KeywordScreen::showPage() {
    const AppLanguage language = m_state.language();
    // The feed's count can exceed the matches: with 40 visible and 25 articles, 25 are shown.
    const qsizetype shown = std::clamp<qsizetype>(m_feed->visibleCount(), 0, m_articles.size());
    // Passing a longer start of the same m_articles lets the list keep the items it has already
    // measured.
    m_list->setArticles(m_articles.mid(0, shown), language);
    m_list->setLoading(m_feed->loadingMore(), L10n(language).t(QStringLiteral("loading")));
    m_area->setVisible(!m_articles.isEmpty());
    update();
}

void KeywordScreen::open(const NewsArticle &article) {
    const int width = windowLogicalWidth(this);
    if (widthModeFor(width) == WidthMode::Narrow) {
        // Above this page, so going back returns to the list.
        openStory(this, m_state, article);
        return;
    }
    // The shell shows the article in its reader tab once this page is gone.
    m_state.openArticle(article, widthModeFor(width) == WidthMode::Wide);
    // Closing comes after the state has been told, as the page is taken off its stack here.
    close();
}

// Outside a page stack this does nothing.
void KeywordScreen::close() {
    if (PageStack *stack = PageStack::of(this))
        stack->remove(this);
}

void KeywordScreen::restyleEmpty() {
    const AppTheme &theme = display::theme();
    TextStyle style = theme.textStyle(TextRole::TitleMedium);
    style.color = theme.colors().text;
    m_emptyText.setStyle(style);
}

// The background is always filled; the keyword is drawn only without matches, centred below the
// bar with 24 free on each side, so a page 400 wide leaves it 352.
void KeywordScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), display::theme().scaffoldBackground());
    if (!showsEmpty())
        return;
    const QRectF body(24, m_bar->height(), std::max(0, width() - 48),
                      std::max(0, height() - m_bar->height()));
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_emptyText.paint(&painter, body, Qt::AlignVCenter);
}

void KeywordScreen::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        restyleEmpty();
        update();
    }
    QWidget::changeEvent(event);
}

// The click is recorded even if `context` has no page stack and no page can be opened.
void openKeywordPage(QWidget *context, AppState &state, const QString &keyword) {
    state.recordKeywordClick(keyword);
    PageStack *stack = PageStack::of(context);
    if (!stack)
        return;
    stack->push(new KeywordScreen(state, keyword, stack));
}
