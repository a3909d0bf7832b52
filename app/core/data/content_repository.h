#pragma once

#include "core/models/ad_creative.h"
#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/models/news_category.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// What ContentRepository::feed narrows to. (Outside the class so that it can be a defaulted argument there.)
struct ContentFeedOptions {
    NewsCategory category = NewsCategory::top;
    // None or "": every subchannel.
    std::optional<QString> subcategory;
    // Most viewed first instead of newest first.
    bool mostRead = false;
};

// The articles and advertisements currently shown, with every query the screens and the application state
// make over them. Immutable: a refresh builds a new repository and replaces the old one whole. Copies share
// one block of data, so passing a repository around costs a reference count.
//
// The newest-first list of each language is sorted once per repository and kept (screens ask for it many times
// a frame: feeds, related and neighbouring stories); every other query filters that list or the whole one.
class ContentRepository {
public:
    struct Contents {
        // Absent: the built-in demo articles (the same objects for every such repository).
        std::optional<QList<NewsArticle>> articles;
        // Absent: the built-in advertisements.
        std::optional<QList<AdCreative>> ads;
    };

    using FeedOptions = ContentFeedOptions;

    // The demo articles and the built-in advertisements.
    ContentRepository();
    explicit ContentRepository(Contents contents);

    const QList<NewsArticle> &articles() const { return d->articles; }
    const QList<AdCreative> &ads() const { return d->ads; }

    // The thirteen built-in advertisements, in their fixed order.
    static const QList<AdCreative> &defaultAds();

    // The articles with a text of their own in the language, newest first.
    QList<NewsArticle> forLanguage(AppLanguage language) const;
    // forLanguage narrowed to a category (top: all) and a subchannel, newest or most viewed first.
    QList<NewsArticle> feed(AppLanguage language, const FeedOptions &options = {}) const;
    // Up to 3: the featured articles, or the newest ones when none is featured.
    QList<NewsArticle> featured(AppLanguage language) const;
    // The 5 most viewed.
    QList<NewsArticle> trending(AppLanguage language) const;
    // The first article with that id, whatever its languages.
    std::optional<NewsArticle> byId(const QString &id) const;
    // Articles whose title, summary, a tag or the source contains the text (case-insensitive), newest first.
    QList<NewsArticle> search(AppLanguage language, const QString &text) const;
    // Articles that mention the keyword, best scored first (title 5, tag 3, summary 2, paragraph 1 per hit).
    QList<NewsArticle> keywordArticles(AppLanguage language, const QString &keyword) const;
    // The articles among `ids` that have a text in the language, newest first.
    QList<NewsArticle> library(const QStringList &ids, AppLanguage language) const;
    // Up to 4 other articles: the same category first, newest first within each group.
    QList<NewsArticle> related(const NewsArticle &article, AppLanguage language) const;
    // Up to 8 suggested search words for the language.
    QStringList hotSearches(AppLanguage language) const;
    // The advertisement for a screen position (0 narrow home and right rail, 1 wide home and article body,
    // 2 channels): the language's own advertisements, else the English ones, else the built-in ones.
    AdCreative adFor(int slot, const QString &languageCode) const;

    // Up to 12 of the day's stories, ranked by views, freshness, breaking/featured flags and the reader's
    // taste. `now` is the caller's clock; `recentCategories` holds the categories of the reader's latest reads
    // (the application state passes those of its 30 most recent history items), one entry per read.
    QList<NewsArticle> todayNews(AppLanguage language, const QDateTime &now,
                                 const QList<NewsCategory> &recentCategories = {}) const;

private:
    struct LanguageLists {
        std::mutex lock;
        QHash<QString, QList<NewsArticle>> newestFirst;
    };
    struct Data {
        QList<NewsArticle> articles;
        QList<AdCreative> ads;
        // Filled on first use; the repository stays immutable to its readers.
        std::shared_ptr<LanguageLists> lists = std::make_shared<LanguageLists>();
    };
    std::shared_ptr<const Data> d;
};
