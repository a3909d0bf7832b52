// Content refresh, sections and channels, the lists the screens show, the reader tabs, and the reads of the
// backend that keep no state.

#include "core/state/app_state.h"

#include "core/services/translation_api.h"
#include "core/state/online_radio_controller.h"

#include <algorithm>
#include <exception>

namespace {

// Depth-first, a channel before its children.
const NewsChannel *findChannel(const QList<NewsChannel> &channels, const QString &slug) {
    // The pointer leads into the list passed in, so it holds only while that list is neither
    // changed nor destroyed. If a slug occurs twice, the first in this order wins.
    for (const NewsChannel &channel : channels) {
        if (channel.slug == slug)
            return &channel;
        if (const NewsChannel *inner = findChannel(channel.children, slug))
            return inner;
    }
    return nullptr;
}

} // namespace

// ---- Content refresh ----

QCoro::Task<void> AppState::refreshContent(bool initial) {
    // A call made while a refresh runs is dropped, not queued; the language check at the end makes
    // up for the one case that matters.
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    emit changed();
    // Copied because m_language can change at each suspension below; the copied code is what later
    // shows whether it did.
    const AppLanguage language = m_language;
    const QString code = language.code();

    // Asked for at once, read after the feed.
    QCoro::Task<QList<NewsChannel>> channelsLoad = loadChannels(language);

    bool failed = false;
    bool channelsRead = false;
    try {
        // A named handler, moved in: g++ 12 destroys a lambda converted to a coroutine's std::function
        // parameter twice when the conversion happens in the call.
        ContentApiClient::FirstPageHandler onFirstPage = [this, code](const QList<NewsArticle> &firstPage) {
            // The home screen fills from the first page while the others load, unless the reader has moved
            // to another language meanwhile.
            if (m_language.code() != code || firstPage.isEmpty())
                return;
            m_repository = ContentRepository({firstPage, std::nullopt});
            m_liveContent = true;
            emit changed();
        };
        const QList<NewsArticle> articles =
            co_await m_contentApi->fetchFeed(language, std::move(onFirstPage));

        // Set before the await, because the task is moved from here on and the failure path must
        // not await it a second time.
        channelsRead = true;
        const QList<NewsChannel> channels = co_await std::move(channelsLoad);
        // An empty tree is also what a failed load yields, so the channels already held stay in
        // place.
        if (!channels.isEmpty()) {
            m_channels = channels;
            if (m_selectedSubcategory) {
                // The chosen subcategory may be gone from the new tree. With children "a" and "b"
                // and "c" selected, the selection is dropped and the whole category shows again.
                const QList<NewsChannel> children = subchannelsFor(m_selectedCategory);
                const bool known =
                    std::any_of(children.cbegin(), children.cend(),
                                [this](const NewsChannel &c) { return c.slug == *m_selectedSubcategory; });
                if (!known)
                    m_selectedSubcategory.reset();
            }
        }

        if (!articles.isEmpty()) {
            m_repository = ContentRepository({articles, std::nullopt});
            m_liveContent = true;
        } else if (initial || !showsLanguage()) {
            // An empty feed brings in the demo stories only on the first load or when nothing held
            // can be read in the current language; otherwise the older stories stay, with
            // m_liveContent as it was.
            m_repository = demoRepository();
            m_liveContent = false;
        }

        detach(refreshAds());
        if (m_token) {
            detach(refreshPersonalization());
        } else {
            m_personalizedFeed.clear();
            m_feedPersonalized = false;
        }
    } catch (...) {
        // Only a flag is set here, since C++ forbids co_await inside a catch handler and the
        // cleanup below has to await.
        failed = true;
    }

    if (failed) {
        // Stories already held in the current language, such as a first page that arrived before
        // the failure, are kept but no longer count as live.
        m_liveContent = false;
        if (initial || !showsLanguage())
            m_repository = demoRepository();
        // Its answer is not used, but the refresh ends only once its own requests have.
        if (!channelsRead)
            co_await std::move(channelsLoad);
    }

    // Must be cleared before the follow-up refresh below, which would otherwise return at its
    // first check.
    m_refreshing = false;
    emit changed();

    if (m_language.code() != code) {
        // The language changed while this refresh ran: its refresh was dropped, so the new language gets one
        // now. A radio waiting for the refresh waits for that one, which brings the new language's stories.
        detach(refreshContent());
    } else if (m_resumeRadioAfterRefresh) {
        m_resumeRadioAfterRefresh = false;
        detach(m_radio->start());
    }
}

QCoro::Task<QList<NewsChannel>> AppState::loadChannels(AppLanguage language) {
    try {
        // Awaited inside the try so that a failure ends here. refreshContent relies on this: a
        // lost channel tree does not fail the feed, and its second await stands outside any try.
        co_return co_await m_contentApi->fetchChannels(language);
    } catch (...) {
        // A tree that cannot be had counts as an empty one.
        co_return QList<NewsChannel>{};
    }
}

bool AppState::showsLanguage() const {
    // False for an empty repository as well, which then leads to the demo stories.
    const QList<NewsArticle> &articles = m_repository.articles();
    return std::any_of(articles.cbegin(), articles.cend(),
                       [this](const NewsArticle &article) { return article.availableIn(m_language); });
}

// ---- Sections and channels ----

void AppState::setSection(int index) {
    // Choosing the current section again still counts while an article is open, because it leads
    // back from the article to the section. The tabs stay open.
    if (index == m_section && !m_activeArticleId)
        return;
    m_section = index;
    m_activeArticleId.reset();
    emit changed();
    detach(refreshAds(m_selectedCategory.name()));
}

void AppState::goHome() {
    m_section = 0;
    m_activeArticleId.reset();
    emit changed();
    detach(refreshAds(m_selectedCategory.name()));
}

void AppState::selectCategory(NewsCategory category) {
    m_selectedCategory = category;
    // A subcategory belongs to its parent, so it cannot outlive a change of category.
    m_selectedSubcategory.reset();
    emit changed();
    detach(refreshAds(category.name()));
}

void AppState::selectSubcategory(std::optional<QString> slug) {
    if (slug == m_selectedSubcategory)
        return;
    m_selectedSubcategory = std::move(slug);
    emit changed();
    detach(refreshAds(m_selectedCategory.name()));
}

void AppState::setMostRead(bool flag) {
    m_mostRead = flag;
    emit changed();
}

QList<NewsChannel> AppState::subchannelsFor(NewsCategory category) const {
    // The category's name is matched against channel slugs at any depth; without a match the
    // result is empty.
    const NewsChannel *channel = findChannel(m_channels, category.name());
    return channel ? channel->children : QList<NewsChannel>{};
}

// ---- Lists ----

QList<NewsArticle> AppState::feed() const {
    // The personalised list stands in only for the plain top feed of a signed-in reader; with any
    // condition unmet, an empty list included, the repository answers.
    if (m_selectedCategory == NewsCategory::top && !m_mostRead && m_token && m_personalizationEnabled &&
        !m_personalizedFeed.isEmpty())
        return m_personalizedFeed;
    ContentFeedOptions options;
    options.category = m_selectedCategory;
    options.mostRead = m_mostRead;
    return m_repository.feed(m_language, options);
}

QList<NewsArticle> AppState::featured() const {
    // Unlike feed(), this takes no account of m_mostRead.
    if (m_selectedCategory == NewsCategory::top && m_token && m_personalizationEnabled &&
        !m_personalizedFeed.isEmpty()) {
        QList<NewsArticle> picked;
        for (const NewsArticle &article : m_personalizedFeed) {
            if (article.featured())
                picked.append(article);
            if (picked.size() == 5)
                break;
        }
        // With no featured story among the personalised ones, the repository's choice is used
        // instead.
        if (!picked.isEmpty())
            return picked;
    }
    return m_repository.featured(m_language);
}

QList<NewsArticle> AppState::headlines() const {
    return m_repository.forLanguage(m_language);
}

int AppState::totalStories() const {
    return static_cast<int>(headlines().size());
}

QList<NewsArticle> AppState::channelArticles(NewsCategory category,
                                             std::optional<QString> subcategory) const {
    ContentFeedOptions options;
    options.category = category;
    options.subcategory = std::move(subcategory);
    options.mostRead = m_mostRead;
    return m_repository.feed(m_language, options);
}

QList<NewsArticle> AppState::channelFeed(NewsCategory category) const {
    ContentFeedOptions options;
    options.category = category;
    QList<NewsArticle> own;
    for (const NewsArticle &article : m_repository.feed(m_language, options)) {
        // Only stories whose own category matches count towards the three, whatever else the
        // repository's list holds.
        if (article.category() != category)
            continue;
        own.append(article);
        if (own.size() == 3)
            break;
    }
    return own;
}

QList<NewsArticle> AppState::relatedFor(const NewsArticle &article) const {
    return m_repository.related(article, m_language);
}

QList<NewsArticle> AppState::todayNews() const {
    QList<NewsCategory> recent;
    const QList<ArticleHistory> history = historyItems();
    // historyItems() is newest first, so these are the latest 30 readable stories. Repeats stay
    // in: a category read four times appears four times.
    for (qsizetype i = 0; i < history.size() && i < 30; ++i)
        recent.append(history.at(i).article.category());
    return m_repository.todayNews(m_language, now(), recent);
}

// ---- Reader tabs ----

void AppState::openArticle(const NewsArticle &article, bool newTab) {
    recordHistory(article.id());
    const qsizetype at = m_openTabIds.indexOf(article.id());
    // An article without a tab gets one at the end whatever newTab says. For an open one, newTab
    // moves its tab last: a, b, c becomes b, c, a when a is opened.
    if (at < 0) {
        m_openTabIds.append(article.id());
    } else if (newTab) {
        m_openTabIds.move(at, m_openTabIds.size() - 1);
    }
    m_activeArticleId = article.id();
    emit changed();
    detach(refreshAds(article.category().name()));
}

void AppState::closeTab(const QString &id) {
    const qsizetype at = m_openTabIds.indexOf(id);
    if (at >= 0)
        m_openTabIds.removeAt(at);
    if (m_activeArticleId == id) {
        // The old index now names the right-hand neighbour: closing b in a, b, c activates c.
        // Closing c gives index 2, clamped to 1, so b. An active id without a tab has index -1 and
        // falls to the first tab. The empty case is split off because clamp needs a valid range.
        if (m_openTabIds.isEmpty())
            m_activeArticleId.reset();
        else
            m_activeArticleId = m_openTabIds.at(std::clamp<qsizetype>(at, 0, m_openTabIds.size() - 1));
    }
    emit changed();
    detach(refreshAds(m_selectedCategory.name()));
}

void AppState::activateTab(const QString &id) {
    m_activeArticleId = id;
    emit changed();
    // A refresh may have replaced the repository since the tab was opened, so the id can be
    // unknown; the ads then follow the selected category.
    const std::optional<NewsArticle> article = m_repository.byId(id);
    detach(refreshAds(article ? article->category().name() : m_selectedCategory.name()));
}

QList<NewsArticle> AppState::openTabs() const {
    QList<NewsArticle> tabs;
    // Tabs that cannot be shown are skipped, not closed, and reappear once their article is
    // available again. Positions in the result may therefore differ from those in m_openTabIds.
    for (const QString &id : m_openTabIds) {
        const std::optional<NewsArticle> article = m_repository.byId(id);
        if (article && article->availableIn(m_language))
            tabs.append(*article);
    }
    return tabs;
}

std::optional<NewsArticle> AppState::activeArticle() const {
    if (!m_activeArticleId)
        return std::nullopt;
    // Empty too when the repository lacks the id. The language is not checked here, as it is in
    // openTabs().
    return m_repository.byId(*m_activeArticleId);
}

// ---- Reads that keep no state ----

QCoro::Task<QList<NewsArticle>> AppState::fetchLeaderboard(AppLanguage language, QString kind) {
    // The client's task is handed straight on, so its failures are the awaiting caller's to
    // handle.
    return m_contentApi->fetchLeaderboard(language, std::move(kind));
}

QCoro::Task<QList<QJsonObject>> AppState::fetchArticleComments(QString articleId) {
    return m_contentApi->fetchComments(std::move(articleId));
}

QCoro::Task<ArticleTranslation> AppState::translateArticle(QString title, QString summary, QStringList paragraphs,
                                                           QString sourceLang, QString targetLang) {
    // Nothing is remembered here: the same text asked for twice goes to the client twice.
    return m_translationApi->translateArticle(std::move(title), std::move(summary), std::move(paragraphs),
                                              std::move(sourceLang), std::move(targetLang));
}

QCoro::Task<QList<TranslationLanguage>> AppState::fetchTranslationLanguages() {
    return m_translationApi->fetchLanguages();
}
