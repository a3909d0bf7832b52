/*
 * Implements the shared article handle and the two helpers that choose its cover and format its
 * view count. The constructor moves the fields into one const record that copies of the handle
 * share. Reading time goes through textFor, so for a language the article lacks it describes the
 * fallback text.
 */
#include "news_article.h"

#include "build_config.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

int ArticleText::wordCount() const
{
    int total = 0;
    for (const QString &paragraph : paragraphs)
        total += paragraph.size();
    return total;
}

NewsArticle::NewsArticle(Fields fields)
{
    // Must be computed before the next line moves `fields` away. An invalid time counts as 0, so
    // the article compares as if published at the epoch.
    const qint64 published = fields.publishedAt.isValid() ? fields.publishedAt.toMSecsSinceEpoch() : 0;
    d = std::make_shared<const Data>(Data{std::move(fields), published});
    Q_ASSERT(!d->texts.isEmpty());
}

// The reference points into the shared record and stays valid only while some copy of this article
// is alive.
const ArticleText &NewsArticle::textFor(const QString &code) const
{
    const auto find = [this](const QString &wanted) -> const ArticleText * {
        for (const auto &entry : d->texts) {
            if (entry.first == wanted)
                return &entry.second;
        }
        return nullptr;
    };
    if (const ArticleText *text = find(code))
        return *text;
    if (const ArticleText *text = find(QStringLiteral("en")))
        return *text;
    if (const ArticleText *text = find(QStringLiteral("zh-CN")))
        return *text;
    return d->texts.first().second;
}

const ArticleText &NewsArticle::textFor(AppLanguage language) const
{
    return textFor(language.code());
}

bool NewsArticle::availableIn(AppLanguage language) const
{
    const QString code = language.code();
    return std::any_of(d->texts.cbegin(), d->texts.cend(), [&](const auto &entry) { return entry.first == code; });
}

QString NewsArticle::imagePath() const
{
    return QStringLiteral("assets/images/") + packagedCoverAsset(d->coverAsset);
}

QString NewsArticle::shareUrl(AppLanguage language) const
{
    const QUrl web(QString::fromUtf8(buildconfig::kPublicWebUrl));
    // QUrl::port() is -1 when the address names no port, so only an explicit port is appended.
    const QString host = web.port() > 0 ? web.host() + QLatin1Char(':') + QString::number(web.port()) : web.host();
    const QString path = QLatin1Char('/') + language.code() + QStringLiteral("/news/") +
                         (d->slug.isEmpty() ? d->id : d->slug) + QLatin1Char('/');
    // Only host and port come from the configured address; its scheme and path are not carried
    // over. Excluding "/" from the encoding keeps the path separators.
    return QStringLiteral("https://") + host + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString NewsArticle::formattedViews(AppLanguage language) const
{
    return formatViewCount(d->views, language);
}

int NewsArticle::readMinutes(AppLanguage language) const
{
    const int characters = textFor(language).wordCount();
    // Rounds up at 420 characters a minute: 840 gives 1259 / 420 = 2, 841 gives 1260 / 420 = 3.
    // The clamp below then makes even an empty text 2 minutes and stops at 45.
    const int minutes = (characters + 419) / 420;
    return std::clamp(minutes, 2, 45);
}

QString packagedCoverAsset(const QString &name)
{
    const QString fallback = QString::fromLatin1(kDefaultCoverAsset);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return fallback;
    if (!QFileInfo(QStringLiteral(":/assets/images/") + name).isFile())
        return fallback;
    return name;
}

QString formatViewCount(int views, AppLanguage language)
{
    if (views < 10000)
        return QString::number(views);
    // Integer tenths, rounded half up, so 12850 gives 1.3万 without float rounding surprises.
    const bool chinese = language == AppLanguage::chinese;
    const qint64 unit = chinese ? 1000 : 100;
    // 12850 in Chinese is 13350 / 1000 = 13 tenths, "1.3万"; elsewhere 12900 / 100 = 129 tenths,
    // "12.9k". Widening before the addition prevents overflow near the int maximum.
    const qint64 tenths = (static_cast<qint64>(views) + unit / 2) / unit;
    const QString number = QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
    return number + (chinese ? QStringLiteral("万") : QStringLiteral("k"));
}
