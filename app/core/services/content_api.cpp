/*
 * Fetches news content over HTTP and posts the reader's reports, turning loosely typed JSON into
 * articles, channels, advertisements and preferences. A fetch builds its query and headers, awaits
 * the shared m_http, tests status and envelope, then reads from the outer object down to
 * readArticle and readText. How a failure ends depends on the call: feeds and preferences throw,
 * advertisements come back empty, and the reporting posts swallow it. The coroutines use members
 * after they resume, so the client must outlive its pending tasks.
 */
#include "core/services/content_api.h"

#include "core/models/article_limits.h"

#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_rules.h"
#include "core/services/json_body.h"

#include <QCoro/QCoroTimer>

#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <exception>
#include <limits>

using namespace backend;

namespace {

const QString kFeedPath = QStringLiteral("/api/v1/feed");
const QString kPersonalizedPath = QStringLiteral("/api/v1/feed/personalized");
const QString kChannelsPath = QStringLiteral("/api/v1/channels");
const QString kAdsPath = QStringLiteral("/api/v1/ads");
const QString kAdEventsPath = QStringLiteral("/api/v1/ads/events");
const QString kPreferencesPath = QStringLiteral("/api/v1/recommendation/preferences");
const QString kSearchHistoryPath = QStringLiteral("/api/v1/search-history");
const QString kReadingEventsPath = QStringLiteral("/api/v1/reading-events");
const QString kBehaviorsPath = QStringLiteral("/api/v1/behaviors");
const QString kLeaderboardPath = QStringLiteral("/api/v1/leaderboard");
const QString kDefaultSource = QStringLiteral("TIDRA NEWS");

// Counts the first try too, so a page costs at most three requests and two waits.
constexpr int kTriesPerPage = 3;

QString text(const QJsonObject &object, QLatin1String key) {
    return jsonText(object.value(key));
}

// Only a JSON true counts; 1, "true", null and an absent value all read as false.
bool isTrue(const QJsonValue &value) {
    return value.isBool() && value.toBool();
}

// A JSON number with its fraction dropped, held to the int range; 0 for anything that is not a number.
int wholeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    // Both range tests must come before the cast, because converting an out-of-range double to int
    // is undefined behaviour. 3e9 becomes 2147483647 and -2.7 becomes -2.
    if (number >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (number <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

// `key` when present must be an array; absent or null reads as an empty one.
QJsonArray arrayField(const QJsonObject &object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    // This exception passes through readText or readArticle and on through readArticleArray, so
    // one article with `"tags":"x"` fails the entire list, unlike an article without an id, which
    // is merely skipped.
    if (!value.isArray())
        throw FormatError(QStringLiteral("文章字段 %1 不是数组").arg(key));
    return value.toArray();
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. "/img/a.jpg" gives
// "a.jpg", and an address ending in a slash gives an empty string.
QString lastSegment(const QString &address) {
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

// Reads the parts of an article that depend on language, applying the limits as it goes. A `body`
// or `tags` of the wrong type raises FormatError.
ArticleText readText(const QJsonObject &object, QString title) {
    using namespace articlelimits;
    ArticleText articleText;
    articleText.title = boundedText(std::move(title));
    const std::optional<QString> subtitle = jsonTextIfAny(object.value(QLatin1String("subtitle")));
    // A blank subtitle counts as none and leaves the field at its default. Trimming serves the
    // test only; the stored text keeps its spaces.
    if (subtitle && !subtitle->trimmed().isEmpty())
        articleText.subtitle = boundedText(*subtitle);
    articleText.summary = boundedText(text(object, QLatin1String("summary")));

    const QJsonArray body = arrayField(object, QLatin1String("body"));
    QStringList paragraphs;
    // The array size comes from the reply, so the reservation is capped at what can be kept.
    paragraphs.reserve(std::min<qsizetype>(body.size(), kMaxParagraphs));
    for (const QJsonValue &block : body) {
        // The cap counts paragraphs kept, not blocks seen: skipped blocks of other types use up no
        // room.
        if (paragraphs.size() == kMaxParagraphs)
            break;
        if (!block.isObject())
            continue;
        const QJsonObject blockObject = block.toObject();
        const QJsonValue type = blockObject.value(QLatin1String("type"));
        if (type.isString() && type.toString() == QLatin1String("paragraph"))
            paragraphs.append(text(blockObject, QLatin1String("text")));
    }
    articleText.paragraphs = boundedParagraphs(std::move(paragraphs));

    const QJsonArray tags = arrayField(object, QLatin1String("tags"));
    articleText.tags.reserve(std::min<qsizetype>(tags.size(), kMaxTags));
    for (const QJsonValue &tag : tags) {
        // Further tags are dropped silently; the article itself stays valid.
        if (articleText.tags.size() == kMaxTags)
            break;
        articleText.tags.append(boundedText(jsonText(tag)));
    }
    return articleText;
}

// A decimal id goes out as a number, anything else as text; an id too long for a 64-bit integer stays text
// rather than arriving rounded.
QJsonValue creativeIdValue(const QString &creativeId) {
    if (creativeId.isEmpty())
        return creativeId;
    for (const QChar c : creativeId) {
        // Digits are tested by hand because toLongLong also accepts a sign and surrounding spaces,
        // which would turn "+5" into the number 5.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return creativeId;
    }
    bool ok = false;
    const qint64 number = creativeId.toLongLong(&ok);
    // Reached by all-digit ids that do not fit: 9223372036854775807 goes out as a number,
    // 9223372036854775808 stays text.
    if (!ok)
        return creativeId;
    return QJsonValue(number);
}

RequestHeaders acceptHeaders() {
    RequestHeaders headers;
    headers.acceptJson();
    return headers;
}

// Sets only the content type, unlike the function of the same name in backend_rules.cpp, which
// also asks for JSON back. Both sit in unnamed namespaces, so they do not clash.
RequestHeaders jsonHeaders() {
    RequestHeaders headers;
    headers.sendJson();
    return headers;
}

// Starts from the struct's defaults and overrides a field only when the reply holds a real boolean
// for it. The envelope's code is not looked at, and callers have already tested the status; a body
// that is not JSON raises FormatError.
RecommendationPreferences readPreferences(const BackendReply &reply) {
    RecommendationPreferences preferences;
    const QJsonValue data = parseEnvelope(reply).data();
    if (!data.isObject())
        return preferences;
    const QJsonObject object = data.toObject();
    preferences.personalizationEnabled =
        object.value(QLatin1String("personalizationEnabled")).toBool(preferences.personalizationEnabled);
    preferences.adPersonalizationEnabled =
        object.value(QLatin1String("adPersonalizationEnabled")).toBool(preferences.adPersonalizationEnabled);
    return preferences;
}

// `data` of a 200 reply whose body is an object, for the calls that do not look at `code`; undefined
// otherwise. A body that is not JSON raises FormatError.
QJsonValue plainData(const BackendReply &reply) {
    // Status goes first so that an error page in HTML gives "no data" and not a FormatError.
    if (!contentStatusOk(reply))
        return {};
    const Envelope envelope = parseEnvelope(reply);
    if (!envelope.isObject())
        return {};
    return envelope.data();
}

} // namespace

ContentApiClient::ContentApiClient(QString baseAddress, std::chrono::milliseconds timeLimit)
    : ContentApiClient(std::move(baseAddress), timeLimit, RetryDelays(), systemClock()) {}

// A clock that tests false is replaced by systemClock(), so readArticle can call m_clock without a
// check.
ContentApiClient::ContentApiClient(QString baseAddress, std::chrono::milliseconds timeLimit,
                                   RetryDelays retryDelays, Clock clock)
    : m_http(std::move(baseAddress), timeLimit), m_retryDelays(retryDelays),
      m_clock(clock ? std::move(clock) : systemClock()) {}

// ---- Reading ---------------------------------------------------------------------------------------------

QString ContentApiClient::mediaUrl(const QString &text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + trimmed.mid(7);
    if (trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    // Must precede the single-slash test, or "//host/x" would be taken for a path and get root()
    // in front.
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    if (trimmed.startsWith(QLatin1Char('/')))
        return root() + trimmed;
    // No scheme we fetch or play (file:, data:, javascript:, a bare name): a media player or image loader
    // would open local files with it.
    return {};
}

// Differs from mediaUrl: the text is not trimmed, http stays http, and an address starting with
// "//" gives an empty string.
QString ContentApiClient::coverUrl(const QString &text) const {
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    if (text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//")))
        return root() + text;
    return {};
}

// Builds an article from one JSON object. An object without an id or a title gives nullopt and the
// caller skips it; other scalar fields fall back to a default, while `images`, `body` or `tags` of
// a wrong type raise FormatError.
std::optional<NewsArticle> ContentApiClient::readArticle(const QJsonObject &object,
                                                         const QString &languageCode) const {
    // `articleId` is consulted only when `id` yields no text at all. An `id` that is present but
    // empty does not fall back; it drops the article.
    std::optional<QString> id = jsonTextIfAny(object.value(QLatin1String("id")));
    if (!id)
        id = text(object, QLatin1String("articleId"));
    if (id->isEmpty())
        return std::nullopt;
    QString title = text(object, QLatin1String("title"));
    if (title.isEmpty())
        return std::nullopt;

    NewsArticle::Fields fields;
    fields.id = std::move(*id);
    fields.category = NewsCategory::fromName(text(object, QLatin1String("category")));
    fields.subcategory = text(object, QLatin1String("subcategory"));
    fields.subcategoryName = text(object, QLatin1String("subcategoryName"));

    const QString image = text(object, QLatin1String("image"));
    // The packaged picture is looked up by file name alone, so "/x/y/a.jpg" and "a.jpg" find the
    // same asset. The remote address is kept beside it.
    fields.coverAsset = packagedCoverAsset(lastSegment(image));
    fields.imageUrl = coverUrl(image);

    const QString published = text(object, QLatin1String("publishedAt"));
    QDateTime publishedAt;
    if (!published.isEmpty())
        publishedAt = QDateTime::fromString(published, Qt::ISODateWithMs);
    // A missing or unreadable date becomes the current time from m_clock, so the article still
    // carries a timestamp.
    fields.publishedAt = publishedAt.isValid() ? publishedAt : m_clock();

    fields.source = jsonTextIfAny(object.value(QLatin1String("source"))).value_or(kDefaultSource);
    fields.sourceUrl = text(object, QLatin1String("sourceUrl"));
    fields.views = wholeNumber(object.value(QLatin1String("views")));
    fields.slug = text(object, QLatin1String("slug"));
    fields.featured = isTrue(object.value(QLatin1String("featured")));
    fields.breaking = isTrue(object.value(QLatin1String("breaking")));
    const QJsonValue audio = object.value(QLatin1String("audio"));
    fields.audioAvailable = audio.isObject() && isTrue(audio.toObject().value(QLatin1String("available")));
    fields.videoUrl = mediaUrl(text(object, QLatin1String("videoUrl")));

    const QJsonArray images = arrayField(object, QLatin1String("images"));
    fields.images.reserve(std::min<qsizetype>(images.size(), articlelimits::kMaxImages));
    for (const QJsonValue &element : images) {
        // As with paragraphs, the limit counts images kept; elements without a usable address do
        // not use it up.
        if (fields.images.size() == articlelimits::kMaxImages)
            break;
        if (!element.isObject())
            continue;
        const QJsonObject imageObject = element.toObject();
        // `source_url` stands in only when `url` is absent or null. A `url` that mediaUrl rejects
        // is not replaced by it, and the image is skipped.
        QJsonValue source = imageObject.value(QLatin1String("url"));
        if (source.isUndefined() || source.isNull())
            source = imageObject.value(QLatin1String("source_url"));
        ArticleImage articleImage;
        articleImage.url = mediaUrl(jsonText(source));
        if (articleImage.url.isEmpty())
            continue;
        articleImage.alt = articlelimits::boundedText(text(imageObject, QLatin1String("alt")));
        articleImage.caption = articlelimits::boundedText(text(imageObject, QLatin1String("caption")));
        articleImage.after = wholeNumber(imageObject.value(QLatin1String("after")));
        fields.images.append(std::move(articleImage));
    }

    // `title` is moved out here, so nothing after this line may read it. The article gets one
    // text, filed under the language that was asked for.
    fields.texts.append({languageCode, readText(object, std::move(title))});
    return NewsArticle(std::move(fields));
}

// Calls itself for each child, to the depth of the JSON. A channel without a slug is dropped
// before its children are read, so its whole branch goes with it.
std::optional<NewsChannel> ContentApiClient::readChannel(const QJsonObject &object) {
    NewsChannel channel;
    channel.slug = text(object, QLatin1String("slug"));
    if (channel.slug.isEmpty())
        return std::nullopt;
    channel.name = jsonTextIfAny(object.value(QLatin1String("name"))).value_or(channel.slug);
    const QJsonValue children = object.value(QLatin1String("children"));
    if (children.isArray()) {
        for (const QJsonValue &child : children.toArray()) {
            if (!child.isObject())
                continue;
            if (std::optional<NewsChannel> childChannel = readChannel(child.toObject()))
                channel.children.append(std::move(*childChannel));
        }
    }
    return channel;
}

// Keeps the order of the reply and skips what is not a readable article. Duplicates stay in; only
// fetchFeed removes them.
QList<NewsArticle> ContentApiClient::readArticleArray(const QJsonArray &items,
                                                      const QString &languageCode) const {
    QList<NewsArticle> articles;
    articles.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        if (std::optional<NewsArticle> article = readArticle(item.toObject(), languageCode))
            articles.append(std::move(*article));
    }
    return articles;
}

// Reports a refused envelope through `accepted` and `failure` instead of throwing, because
// fetchFeed treats a refusal differently once it has articles. A body that is not JSON, or an
// article field of the wrong type, still raises FormatError.
ContentApiClient::FeedPage ContentApiClient::readFeedPage(const QByteArray &body,
                                                          const QString &languageCode) const {
    FeedPage page;
    const Envelope envelope = Envelope::parse(body);
    if (!contentEnvelopeOk(envelope)) {
        page.failure = envelope.messageOr(kContentError);
        return page;
    }
    // Set before `data` is examined: accepted without hasItems means a valid reply with no list,
    // which fetchFeed takes as the end of the feed.
    page.accepted = true;
    const QJsonValue data = envelope.data();
    if (!data.isObject())
        return page;
    const QJsonObject dataObject = data.toObject();
    const QJsonValue items = dataObject.value(QLatin1String("items"));
    if (!items.isArray())
        return page;
    const QJsonArray itemArray = items.toArray();
    page.hasItems = true;
    // Looks at the raw array, not at the articles read from it, so a page whose items were all
    // skipped does not stop the paging.
    page.itemsNonEmpty = !itemArray.isEmpty();
    page.hasMore = isTrue(dataObject.value(QLatin1String("hasMore")));
    page.articles = readArticleArray(itemArray, languageCode);
    return page;
}

// ---- Feeds -----------------------------------------------------------------------------------------------

QCoro::Task<QList<NewsArticle>> ContentApiClient::fetchFeed(AppLanguage language,
                                                            FirstPageHandler onFirstPage) {
    // Pages are requested one after another and merged. Once some articles are gathered, a page
    // that cannot be fetched or is refused ends the feed early with what is there; before that it
    // raises.
    const QString code = language.code();
    QList<NewsArticle> result;
    // Ids across all pages. The list is sorted by latest, so new articles arriving between two
    // requests can push an old one onto the next page, where it would appear twice.
    QSet<QString> seen;

    for (int page = 1; page <= kFeedMaxPages; ++page) {
        const Query query{{QStringLiteral("lang"), code},
                          {QStringLiteral("section"), QStringLiteral("top")},
                          {QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("pageSize"), QString::number(kFeedPageSize)},
                          {QStringLiteral("sort"), QStringLiteral("latest")}};

        std::optional<BackendReply> reply;
        std::exception_ptr lastFailure;
        // Ends on the first 200. Any other status counts as a failed try just as an exception
        // does, so a 404 is also asked for three times.
        for (int attempt = 1; attempt <= kTriesPerPage && !reply; ++attempt) {
            try {
                BackendReply answer = co_await m_http.get(kFeedPath, query, acceptHeaders());
                if (contentStatusOk(answer))
                    reply = std::move(answer);
                else
                    lastFailure =
                        std::make_exception_ptr(ContentApiException(contentHttpMessage(answer.status)));
            } catch (...) {
                // The failure is stored, not handled on the spot, because co_await is not allowed
                // inside a catch handler and the wait has to come after it.
                lastFailure = std::current_exception();
            }
            // No wait follows the last try: failure 1 waits afterFirst, failure 2 waits
            // afterSecond, failure 3 goes straight on.
            if (!reply && attempt < kTriesPerPage)
                co_await QCoro::sleepFor(attempt == 1 ? m_retryDelays.afterFirst : m_retryDelays.afterSecond);
        }

        if (!reply) {
            // If page 3 is lost, pages 1 and 2 are returned. If the earlier pages gave no
            // articles, the last failure is raised, so an empty list is not mistaken for an empty
            // feed.
            if (page == 1 || result.isEmpty()) {
                if (lastFailure)
                    std::rethrow_exception(lastFailure);
                throw ContentApiException(kContentUnavailable);
            }
            co_return result;
        }

        // Reading lies outside the retry loop, so a 200 reply with an unreadable body is not
        // requested again.
        FeedPage read = readFeedPage(reply->body, code);
        if (!read.accepted) {
            if (page > 1 && !result.isEmpty())
                co_return result;
            throw ContentApiException(read.failure);
        }
        if (!read.hasItems)
            co_return result;

        for (NewsArticle &article : read.articles) {
            if (seen.contains(article.id()))
                continue;
            // The id has to be recorded before the move; afterwards `article` is no longer valid
            // to read.
            seen.insert(article.id());
            result.append(std::move(article));
        }

        if (page == 1 && onFirstPage) {
            // The handler gets its own list. QList shares its data until one side changes, so the
            // copy is cheap, and articles appended from page 2 on do not show up in a list the
            // handler kept. The handler runs inside the fetch, so the next request waits for it.
            const QList<NewsArticle> firstPage = result;
            onFirstPage(firstPage);
        }
        // An empty page stops the loop even if `hasMore` is true; otherwise such replies would be
        // requested up to kFeedMaxPages.
        if (!read.hasMore || !read.itemsNonEmpty)
            co_return result;
    }
    co_return result;
}

QCoro::Task<PersonalizedFeed> ContentApiClient::fetchPersonalizedFeed(AppLanguage language, QString token) {
    // One page and one try, with no fallback here: a transport failure, a status other than 200, a
    // refused envelope or a `data` that is not an object all raise.
    const QString code = language.code();
    const Query query{{QStringLiteral("lang"), code},
                      {QStringLiteral("page"), QStringLiteral("1")},
                      {QStringLiteral("pageSize"), QString::number(kFeedPageSize)}};
    RequestHeaders headers;
    headers.acceptJson().bearer(token);
    const BackendReply reply = co_await m_http.get(kPersonalizedPath, query, std::move(headers));
    // Tested before parsing, so an HTML error page gives the HTTP message and not a FormatError.
    if (!contentStatusOk(reply))
        throw ContentApiException(personalizedHttpMessage(reply.status));
    const Envelope envelope = parseEnvelope(reply);
    if (!contentEnvelopeOk(envelope))
        throw ContentApiException(envelope.messageOr(kPersonalizedError));
    const QJsonValue data = envelope.data();
    if (!data.isObject())
        throw ContentApiException(kPersonalizedFormatError);
    const QJsonObject dataObject = data.toObject();

    PersonalizedFeed feed;
    const QJsonValue items = dataObject.value(QLatin1String("items"));
    // A missing list is not a failure here; the feed is returned with no items and the
    // `personalized` flag as read.
    if (items.isArray())
        feed.items = readArticleArray(items.toArray(), code);
    feed.personalized = isTrue(dataObject.value(QLatin1String("personalized")));
    co_return feed;
}

// ---- Channels and advertisements -------------------------------------------------------------------------

QCoro::Task<QList<NewsChannel>> ContentApiClient::fetchChannels(AppLanguage language) {
    const Query query{{QStringLiteral("lang"), language.code()}};
    const BackendReply reply = co_await m_http.get(kChannelsPath, query, acceptHeaders());
    QList<NewsChannel> channels;
    if (!contentStatusOk(reply))
        co_return channels;
    const Envelope envelope = parseEnvelope(reply);
    const QJsonValue data = envelope.data();
    // A refusal or an odd `data` gives an empty list, as a bad status does above. A body that is
    // not JSON has already raised FormatError in parseEnvelope.
    if (!contentEnvelopeOk(envelope) || !data.isArray())
        co_return channels;
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            continue;
        if (std::optional<NewsChannel> channel = readChannel(element.toObject()))
            channels.append(std::move(*channel));
    }
    co_return channels;
}

// Empty `section` and `session` are left out of the query altogether, not sent as empty values.
QCoro::Task<QList<AdCreative>> ContentApiClient::fetchAds(AppLanguage language, QString section,
                                                          QString session) {
    const QString code = language.code();
    Query query{{QStringLiteral("slot"), QStringLiteral("app-home")},
                {QStringLiteral("lang"), code},
                {QStringLiteral("platform"), QStringLiteral("windows")}};
    if (!section.isEmpty())
        query.append({QStringLiteral("section"), section});
    if (!session.isEmpty())
        query.append({QStringLiteral("session"), session});

    QList<AdCreative> ads;
    // Advertisements are never worth a failure: whatever goes wrong, the built-in ones stand in.
    try {
        const BackendReply reply = co_await m_http.get(kAdsPath, std::move(query), acceptHeaders());
        if (!contentStatusOk(reply))
            co_return ads;
        // tryParse reports a bad body as an empty optional, so that case ends here without an
        // exception.
        const std::optional<Envelope> envelope = Envelope::tryParse(reply.body);
        if (!envelope || !contentEnvelopeOk(*envelope))
            co_return ads;
        const QJsonValue data = envelope->data();
        if (!data.isArray())
            co_return ads;
        const QString base = root();
        for (const QJsonValue &element : data.toArray()) {
            // Counts accepted creatives, so elements that fromJson turns down do not use up the
            // limit.
            if (ads.size() == kMaxAds)
                break;
            if (!element.isObject())
                continue;
            if (std::optional<AdCreative> ad = AdCreative::fromJson(element.toObject(), base, code))
                ads.append(std::move(*ad));
        }
    } catch (...) {
        // A failure halfway through would leave some creatives in the list; clearing it makes the
        // result either complete or empty.
        ads.clear();
    }
    co_return ads;
}

QCoro::Task<> ContentApiClient::trackAdEvent(QString creativeId, QString language, QString session,
                                             QString slot, QString type) {
    JsonBody body;
    body.add(u"creativeId", creativeIdValue(creativeId))
        .add(u"slot", slot)
        .add(u"type", type)
        .add(u"language", language)
        .add(u"platform", QStringLiteral("windows"))
        .add(u"session", session);
    // Completes normally even when the report is lost, so awaiting it tells the caller nothing
    // about delivery.
    co_await postQuietly(kAdEventsPath, body.toJson(), jsonHeaders());
}

// ---- Comments --------------------------------------------------------------------------------------------

QCoro::Task<QList<QJsonObject>> ContentApiClient::fetchComments(QString articleId) {
    const QString path =
        QStringLiteral("/api/v1/articles/") + pathSegment(articleId) + QStringLiteral("/comments");
    const BackendReply reply = co_await m_http.get(path, {}, acceptHeaders());
    QList<QJsonObject> comments;
    // A bad status or a `data` that is not an array gives no comments, but a transport failure or
    // a body that is not JSON raises. The objects are handed on unread, so checking their fields
    // falls to the caller.
    const QJsonValue data = plainData(reply);
    if (!data.isArray())
        co_return comments;
    for (const QJsonValue &element : data.toArray()) {
        if (element.isObject())
            comments.append(element.toObject());
    }
    co_return comments;
}

QCoro::Task<bool> ContentApiClient::postComment(QString articleId, QString body, QString token) {
    const QString path =
        QStringLiteral("/api/v1/articles/") + pathSegment(articleId) + QStringLiteral("/comments");
    RequestHeaders headers;
    headers.sendJson().bearer(token);
    const BackendReply reply =
        co_await m_http.post(path, JsonBody().add(u"body", body).toJson(), std::move(headers));
    // False means the backend answered with something other than 200, and that includes 201. A
    // transport failure is raised, not returned as false.
    co_return contentStatusOk(reply);
}

// ---- Preferences, search history, reports ----------------------------------------------------------------

QCoro::Task<RecommendationPreferences> ContentApiClient::fetchRecommendationPreferences(QString token) {
    RequestHeaders headers;
    headers.acceptJson().bearer(token);
    const BackendReply reply = co_await m_http.get(kPreferencesPath, {}, std::move(headers));
    if (!contentStatusOk(reply))
        throw ContentApiException(preferencesHttpMessage(reply.status));
    co_return readPreferences(reply);
}

QCoro::Task<RecommendationPreferences>
ContentApiClient::updateRecommendationPreferences(QString token, std::optional<bool> personalizationEnabled,
                                                  std::optional<bool> adPersonalizationEnabled) {
    // Only the settings that were given go into the body: (true, nullopt) sends
    // `{"personalizationEnabled":true}` and does not mention the other one.
    JsonBody body;
    if (personalizationEnabled)
        body.add(u"personalizationEnabled", *personalizationEnabled);
    if (adPersonalizationEnabled)
        body.add(u"adPersonalizationEnabled", *adPersonalizationEnabled);
    RequestHeaders headers;
    headers.sendJson().bearer(token);
    const BackendReply reply = co_await m_http.post(kPreferencesPath, body.toJson(), std::move(headers));
    if (!contentStatusOk(reply))
        throw ContentApiException(preferencesSaveHttpMessage(reply.status));
    // The result is what the reply states, not what was sent; a setting the reply omits comes back
    // as the struct's default.
    co_return readPreferences(reply);
}

QCoro::Task<QStringList> ContentApiClient::fetchSearchHistory(QString token) {
    RequestHeaders headers;
    headers.acceptJson().bearer(token);
    const BackendReply reply = co_await m_http.get(kSearchHistoryPath, {}, std::move(headers));
    QStringList queries;
    // Unlike the preferences calls, a bad status here gives an empty history instead of an
    // exception.
    const QJsonValue data = plainData(reply);
    if (!data.isObject())
        co_return queries;
    const QJsonValue items = data.toObject().value(QLatin1String("items"));
    if (!items.isArray())
        co_return queries;
    for (const QJsonValue &element : items.toArray()) {
        if (!element.isObject())
            continue;
        if (std::optional<QString> query = jsonTextIfAny(element.toObject().value(QLatin1String("query"))))
            queries.append(*query);
    }
    co_return queries;
}

QCoro::Task<> ContentApiClient::recordSearchHistory(QString token, QString query) {
    co_await postSearchHistory(
        std::move(token), JsonBody().add(u"action", QStringLiteral("record")).add(u"query", query).toJson());
}

QCoro::Task<> ContentApiClient::deleteSearchHistory(QString token, QString query) {
    co_await postSearchHistory(
        std::move(token), JsonBody().add(u"action", QStringLiteral("delete")).add(u"query", query).toJson());
}

QCoro::Task<> ContentApiClient::clearSearchHistory(QString token) {
    co_await postSearchHistory(std::move(token), JsonBody().add(u"action", QStringLiteral("clear")).toJson());
}

// Recording, deleting and clearing all post to the same path; the `action` in the body tells them
// apart. Failures are swallowed by postQuietly, so a caller cannot learn whether the change was
// stored.
QCoro::Task<> ContentApiClient::postSearchHistory(QString token, QByteArray body) {
    RequestHeaders headers;
    headers.sendJson().bearer(token);
    co_await postQuietly(kSearchHistoryPath, std::move(body), std::move(headers));
}

QCoro::Task<> ContentApiClient::recordReading(QString articleId, bool completed, int progress,
                                              QString token) {
    RequestHeaders headers;
    headers.sendJson();
    // An empty token means no session: the event is still sent, just without the session header.
    if (!token.isEmpty())
        headers.bearer(token);
    JsonBody body;
    // `progress` goes out as given, with no range check, and `dwellSeconds` is a constant 0.
    body.add(u"articleId", articleId)
        .add(u"progress", progress)
        .add(u"completed", completed)
        .add(u"dwellSeconds", 0)
        .add(u"platform", QStringLiteral("app"));
    co_await postQuietly(kReadingEventsPath, body.toJson(), std::move(headers));
}

QCoro::Task<> ContentApiClient::reportBehavior(QString token, QString keyword) {
    RequestHeaders headers;
    headers.sendJson().bearer(token);
    JsonBody body;
    body.add(u"kind", QStringLiteral("keyword_click"))
        .add(u"keyword", keyword)
        .add(u"source", QStringLiteral("app"));
    co_await postQuietly(kBehaviorsPath, body.toJson(), std::move(headers));
}

QCoro::Task<> ContentApiClient::postQuietly(QString path, QByteArray body, RequestHeaders headers) {
    // Reports are best effort: the reader never hears of a lost one, and the reply says nothing we keep.
    try {
        // The co_await must stay inside the try, since that is where a failed post throws.
        // Returning the task instead would pass the failure to the caller.
        co_await m_http.post(std::move(path), std::move(body), std::move(headers));
    } catch (...) {
    }
}

// ---- Leaderboard -----------------------------------------------------------------------------------------

QCoro::Task<QList<NewsArticle>> ContentApiClient::fetchLeaderboard(AppLanguage language, QString kind) {
    const QString code = language.code();
    // `kind` is one of the application's own ranking names, sent as it stands.
    const Query query{{QStringLiteral("lang"), code},
                      {QStringLiteral("kind"), kind, false},
                      {QStringLiteral("period"), QStringLiteral("week")},
                      {QStringLiteral("limit"), QStringLiteral("20")}};
    // Kept outside the try, so transport failures reach the caller and only the reading below is
    // covered.
    const BackendReply reply = co_await m_http.get(kLeaderboardPath, query, acceptHeaders());
    // A ranking the backend cannot give in a readable form is no ranking: the screen falls back to the
    // local one, as for any other answer that is not a success. A reply that never came still raises.
    try {
        const QJsonValue data = plainData(reply);
        if (!data.isArray())
            co_return QList<NewsArticle>();
        // The order of the reply is kept, which is the ranking itself. An article with a wrongly
        // typed array field raises FormatError here too, and the result is then an empty list, not
        // a ranking with gaps.
        co_return readArticleArray(data.toArray(), code);
    } catch (const FormatError &) {
        co_return QList<NewsArticle>();
    }
}
