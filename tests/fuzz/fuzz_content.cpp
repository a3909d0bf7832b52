// The content service's readers: feed pages (and the articles in them), the channel tree and the
// advertisement list. Whatever the backend sends, what comes out may only point at web addresses, and a
// cover name is never a path.

#include "fuzz_input.h"

#include "core/models/ad_creative.h"
#include "core/models/news_article.h"
#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_rules.h"
#include "core/services/content_api.h"

#include "build_config.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUrl>

#include <chrono>
#include <memory>

namespace {

const QString kRoot = QStringLiteral("https://news.example/base");
const QString kLanguage = QStringLiteral("en");

// Made once and never destroyed: the run ends in exit(), while clients made from it may still be alive.
QCoreApplication *g_app = nullptr;

ContentApiClient &client() {
    static ContentApiClient instance(kRoot, std::chrono::seconds(1), ContentApiClient::RetryDelays{},
                                     [] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC); });
    return instance;
}

bool isWebAddress(const QString &address) {
    return address.startsWith(QLatin1String("https://")) || address.startsWith(QLatin1String("http://"));
}

// A packaged picture's path: one plain name below the images folder.
void checkPackagedPath(const QString &path) {
    const QString prefix = QStringLiteral("assets/images/");
    FUZZ_CHECK(path.startsWith(prefix));
    const QString name = path.mid(prefix.size());
    FUZZ_CHECK(!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    FUZZ_CHECK(name != QLatin1String("..") && name != QLatin1String("."));
}

void checkArticle(const NewsArticle &article) {
    FUZZ_CHECK(!article.id().isEmpty());
    FUZZ_CHECK(article.texts().size() == 1);
    const ArticleText &text = article.textFor(kLanguage);
    FUZZ_CHECK(!text.title.isEmpty());
    FUZZ_CHECK(article.publishedAt().isValid());
    FUZZ_CHECK(article.imageUrl().isEmpty() || isWebAddress(article.imageUrl()));
    // Players and image loaders get only https addresses; a file: or javascript: one never gets through.
    FUZZ_CHECK(article.videoUrl().isEmpty() || article.videoUrl().startsWith(QLatin1String("https://")));
    for (const ArticleImage &image : article.images())
        FUZZ_CHECK(image.url.startsWith(QLatin1String("https://")));
    checkPackagedPath(article.imagePath());

    const int minutes = article.readMinutes(AppLanguage::english);
    FUZZ_CHECK(minutes >= 2 && minutes <= 45);
    FUZZ_CHECK(!article.formattedViews(AppLanguage::chinese).isEmpty());
    // Whatever the slug, a share link stays on the service's own web host.
    const QUrl share(article.shareUrl(AppLanguage::english));
    FUZZ_CHECK(share.isValid() && share.scheme() == QLatin1String("https"));
    FUZZ_CHECK(share.host() == QUrl(QString::fromUtf8(buildconfig::kPublicWebUrl)).host());
}

void checkChannel(const NewsChannel &channel) {
    FUZZ_CHECK(!channel.slug.isEmpty());
    for (const NewsChannel &child : channel.children)
        checkChannel(child);
}

void readFeed(const BackendReply &reply) {
    if (!backend::contentStatusOk(reply))
        return;
    try {
        const ContentApiClient::FeedPage page = client().readFeedPage(reply.body, kLanguage);
        if (!page.accepted) {
            FUZZ_CHECK(!page.failure.isEmpty() && page.articles.isEmpty());
            return;
        }
        if (!page.hasItems)
            FUZZ_CHECK(page.articles.isEmpty());
        for (const NewsArticle &article : page.articles)
            checkArticle(article);
    } catch (const FormatError &) {
    }
}

// The channel and advertisement calls read `data` as a list of objects, each on its own.
void readLists(const BackendReply &reply) {
    const std::optional<backend::Envelope> envelope = backend::Envelope::tryParse(reply.body);
    if (!envelope || !backend::contentEnvelopeOk(*envelope) || !envelope->data().isArray())
        return;
    for (const QJsonValue &element : envelope->data().toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        if (const std::optional<NewsChannel> channel = ContentApiClient::readChannel(object))
            checkChannel(*channel);
        if (const std::optional<AdCreative> ad = AdCreative::fromJson(object, kRoot, kLanguage)) {
            FUZZ_CHECK(!ad->creativeId().isEmpty() && !ad->headline().isEmpty());
            FUZZ_CHECK(ad->image().isEmpty() || isWebAddress(ad->image()));
            checkPackagedPath(ad->imagePath());
        }
        try {
            if (const std::optional<NewsArticle> article = client().readArticle(object, kLanguage))
                checkArticle(*article);
        } catch (const FormatError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    g_app = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const BackendReply reply = fuzz::replyFrom(data, size);
    readFeed(reply);
    readLists(reply);
    return 0;
}
