#pragma once

// The content service: the paged feed, the personalised feed, channels, advertisements and their reports,
// comments, recommendation preferences, the server-side search history, reading and keyword reports, and
// the leaderboard. It also turns the backend's article and channel objects into model values.
//
// Failures: ContentApiException with the service's fixed texts where a call has a rule of its own; transport
// failures (TransportError, time-outs included), format failures (FormatError) and refused requests
// (RequestError, e.g. an article id that cannot name one path segment) pass through unless the call
// swallows them. See each operation.

#include "core/models/ad_creative.h"
#include "core/models/app_language.h"
#include "core/models/clock.h"
#include "core/models/news_article.h"
#include "core/models/personalized_feed.h"
#include "core/models/recommendation_preferences.h"
#include "core/services/api_config.h"
#include "core/services/backend_http.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class ContentApiClient {
public:
    // Pauses between the tries of one feed page: after the first failed try, after the second.
    struct RetryDelays {
        std::chrono::milliseconds afterFirst{350};
        std::chrono::milliseconds afterSecond{700};
    };
    static constexpr std::chrono::milliseconds kTimeLimit{25000};
    static constexpr int kFeedMaxPages = 20;
    static constexpr int kFeedPageSize = 50;

    // `baseAddress` as ApiConfig::resolve gives it. `clock` gives "now" for articles without a readable
    // publication time.
    explicit ContentApiClient(QString baseAddress = ApiConfig::resolve(),
                              std::chrono::milliseconds timeLimit = kTimeLimit);
    ContentApiClient(QString baseAddress, std::chrono::milliseconds timeLimit, RetryDelays retryDelays,
                     Clock clock = systemClock());

    // The base address without trailing "/"; request addresses and backend-relative media start with it.
    QString root() const { return m_http.root(); }
    std::chrono::milliseconds timeLimit() const { return m_http.timeLimit(); }

    // ---- Feed ------------------------------------------------------------------------------------------

    using FirstPageHandler = std::function<void(const QList<NewsArticle> &)>;

    // Up to 20 pages of 50, newest first, read one after another; each page is tried up to three times.
    // Articles repeated on a later page keep their first position. `onFirstPage` gets the articles of page 1
    // once, as soon as it is read and before page 2 is asked for (also when page 1 is empty).
    // A page that cannot be had, or one the backend answers with an error, ends the feed with what came
    // before; on page 1 (or while nothing came yet) it raises: the last try's failure, or
    // ContentApiException "内容接口 HTTP <status>" / the reply's `message` / "内容接口返回错误". A body that
    // is not JSON raises FormatError on any page.
    QCoro::Task<QList<NewsArticle>> fetchFeed(AppLanguage language, FirstPageHandler onFirstPage = {});

    // One page of the feed as fetchFeed reads it, from the reply body on. Public so that the cost of
    // reading can be measured on its own.
    struct FeedPage {
        // The body is an object with code 0.
        bool accepted = false;
        // When not accepted: the reply's message or "内容接口返回错误".
        QString failure;
        // `data.items` is an array (false: the feed stops here).
        bool hasItems = false;
        // The array had elements (readable or not).
        bool itemsNonEmpty = false;
        bool hasMore = false;
        QList<NewsArticle> articles;
    };
    // Throws FormatError for a body that is not JSON or for articles with malformed arrays.
    FeedPage readFeedPage(const QByteArray &body, const QString &languageCode) const;

    // The backend's choice for a signed-in reader: page 1 of 50, in its order, duplicates kept.
    // ContentApiException "个性化接口 HTTP <status>" for a status other than 200, the reply's `message` or
    // "个性化接口返回错误" for an error answer, "个性化接口返回格式错误" when `data` is not an object.
    QCoro::Task<PersonalizedFeed> fetchPersonalizedFeed(AppLanguage language, QString token);

    // ---- Channels and advertisements ---------------------------------------------------------------------

    // The channel tree; empty for any answer that is not a success.
    QCoro::Task<QList<NewsChannel>> fetchChannels(AppLanguage language);

    // The most advertisements one reply installs; the rest are dropped. Every one installed is shown somewhere
    // and asks for an impression report, and a screen needs a handful.
    static constexpr int kMaxAds = 200;

    // The advertisements of the home slot, at most kMaxAds, in the reply's order; `section` and `session` are
    // sent when not empty. Never raises: every failure gives an empty list.
    QCoro::Task<QList<AdCreative>> fetchAds(AppLanguage language, QString section, QString session);

    // Reports an impression or a click (`type` "impression" or "click"). Never raises.
    QCoro::Task<> trackAdEvent(QString creativeId, QString language, QString session, QString slot,
                               QString type);

    // ---- Comments ----------------------------------------------------------------------------------------

    // The comment objects as the backend sends them, in order; empty for any answer that is not a success.
    QCoro::Task<QList<QJsonObject>> fetchComments(QString articleId);
    // True when the backend took the comment (status 200).
    QCoro::Task<bool> postComment(QString articleId, QString body, QString token);

    // ---- Preferences, search history, reports
    // ---------------------------------------------------------------

    // ContentApiException "偏好接口 HTTP <status>" for a status other than 200.
    QCoro::Task<RecommendationPreferences> fetchRecommendationPreferences(QString token);
    // Sends only the settings given. ContentApiException "偏好保存 HTTP <status>" for a status other than
    // 200.
    QCoro::Task<RecommendationPreferences>
    updateRecommendationPreferences(QString token, std::optional<bool> personalizationEnabled = std::nullopt,
                                    std::optional<bool> adPersonalizationEnabled = std::nullopt);

    // The reader's searches as the backend keeps them; empty for any answer that is not a success.
    QCoro::Task<QStringList> fetchSearchHistory(QString token);
    // The three writes never raise.
    QCoro::Task<> recordSearchHistory(QString token, QString query);
    QCoro::Task<> deleteSearchHistory(QString token, QString query);
    QCoro::Task<> clearSearchHistory(QString token);

    // Reading progress in percent; sent with the session header only when `token` is not empty. Never raises.
    QCoro::Task<> recordReading(QString articleId, bool completed, int progress, QString token = {});
    // A keyword the reader followed. Never raises.
    QCoro::Task<> reportBehavior(QString token, QString keyword);

    // The week's ranking of `kind` ("read" or "saved"), at most 20; empty for any answer that is not a
    // success.
    QCoro::Task<QList<NewsArticle>> fetchLeaderboard(AppLanguage language, QString kind);

    // ---- Reading the backend's objects
    // ---------------------------------------------------------------------

    // One article object read for `languageCode` (its one text). Nothing when it has no id or no title.
    // Throws FormatError when `body`, `tags` or `images` is present and not an array.
    std::optional<NewsArticle> readArticle(const QJsonObject &object, const QString &languageCode) const;
    // One channel object; nothing when it has no slug.
    static std::optional<NewsChannel> readChannel(const QJsonObject &object);

    // A video or inline-image address as the backend gives it, made absolute and https where it can be:
    // "http://" becomes "https://", "//host/…" gets "https:", "/path" gets root(). Anything else that is not
    // an http or https address gives "".
    QString mediaUrl(const QString &text) const;
    // The cover address: an http or https address as it stands, "/path" under root(), anything else "".
    QString coverUrl(const QString &text) const;

private:
    QCoro::Task<> postQuietly(QString path, QByteArray body, RequestHeaders headers);
    QCoro::Task<> postSearchHistory(QString token, QByteArray body);
    QList<NewsArticle> readArticleArray(const QJsonArray &items, const QString &languageCode) const;

    BackendHttp m_http;
    RetryDelays m_retryDelays;
    Clock m_clock;
};
