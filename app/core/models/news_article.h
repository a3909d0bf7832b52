#pragma once

#include "app_language.h"
#include "news_category.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One article in one language.
struct ArticleText {
    QString title;
    std::optional<QString> subtitle;
    QString summary;
    QStringList paragraphs;
    QStringList tags;

    // Characters (UTF-16 units) of all paragraphs; title, summary and tags don't count.
    int wordCount() const;
};

// An image inside the body; it stands after the first `after` paragraphs.
struct ArticleImage {
    QString url;
    QString alt;
    QString caption;
    int after = 0;
};

// A node of the backend's channel tree.
struct NewsChannel {
    QString slug;
    QString name;
    QList<NewsChannel> children;
};

// Texts by language code, in insertion order (the first one is the last fallback of textFor).
using ArticleTexts = QList<QPair<QString, ArticleText>>;

// One article. Immutable and implicitly shared: copies are cheap and point at the same data.
class NewsArticle {
public:
    struct Fields {
        QString id;
        NewsCategory category;
        QString subcategory;
        QString subcategoryName;
        QString coverAsset;
        QString imageUrl;
        QDateTime publishedAt;
        QString source;
        QString sourceUrl;
        int views = 0;
        ArticleTexts texts;
        QString slug;
        bool featured = false;
        bool breaking = false;
        bool audioAvailable = false;
        QString videoUrl;
        QList<ArticleImage> images;
    };

    // `fields.texts` must not be empty (an article always has at least one text).
    explicit NewsArticle(Fields fields);

    const QString &id() const { return d->id; }
    NewsCategory category() const { return d->category; }
    const QString &subcategory() const { return d->subcategory; }
    const QString &subcategoryName() const { return d->subcategoryName; }
    const QString &coverAsset() const { return d->coverAsset; }
    const QString &imageUrl() const { return d->imageUrl; }
    const QDateTime &publishedAt() const { return d->publishedAt; }
    // The same instant as milliseconds since the epoch, converted once: a local QDateTime converts on
    // every call, which the ordering and today's-news queries would pay per article per query.
    qint64 publishedMsecs() const { return d->publishedMsecs; }
    const QString &source() const { return d->source; }
    const QString &sourceUrl() const { return d->sourceUrl; }
    int views() const { return d->views; }
    const ArticleTexts &texts() const { return d->texts; }
    const QString &slug() const { return d->slug; }
    bool featured() const { return d->featured; }
    bool breaking() const { return d->breaking; }
    bool audioAvailable() const { return d->audioAvailable; }
    const QString &videoUrl() const { return d->videoUrl; }
    const QList<ArticleImage> &images() const { return d->images; }

    // That language's text, else "en", else "zh-CN", else the first text.
    const ArticleText &textFor(AppLanguage language) const;
    const ArticleText &textFor(const QString &code) const;
    // Only the language's own text counts, not the fallbacks.
    bool availableIn(AppLanguage language) const;
    // "assets/images/<coverAsset>"; a name that is not a packaged cover gives the default cover.
    QString imagePath() const;
    // The public web link of the article in that language.
    QString shareUrl(AppLanguage language) const;
    QString formattedViews(AppLanguage language) const;
    int readMinutes(AppLanguage language) const;

    // True when both handles point at the same article object.
    bool isSameObject(const NewsArticle &other) const { return d == other.d; }

    // The very same record, not an equal-looking one from content loaded since (copies share it).
    bool isSameRecord(const NewsArticle &other) const { return d == other.d; }

private:
    struct Data : Fields {
        qint64 publishedMsecs = 0;
    };
    std::shared_ptr<const Data> d;
};

// The packaged cover called `name`, or "default-cover.png" when no packaged cover has that name. Names come
// from backend addresses, so anything with a path separator or a parent reference is refused outright.
QString packagedCoverAsset(const QString &name);
inline constexpr char kDefaultCoverAsset[] = "default-cover.png";

// Views as a reader sees them: plain below 10000; from 10000 on one decimal of ten-thousands with "万" in
// Chinese, one decimal of thousands with "k" elsewhere.
QString formatViewCount(int views, AppLanguage language);
