/*
 * Builds an advertisement from one JSON object of the backend. The picture is kept in two forms
 * drawn from the same text: a full web address for loading it, and a bare file name that imagePath
 * resolves to a packaged picture through packagedCoverAsset.
 */
#include "ad_creative.h"

#include "news_article.h"
#include "services/backend_envelope.h"

namespace {

QString text(const QJsonObject &object, QLatin1String key)
{
    return backend::jsonText(object.value(key));
}

QString textOr(const QJsonObject &object, QLatin1String key, const QString &fallback)
{
    return backend::jsonTextIfAny(object.value(key)).value_or(fallback);
}

// Advertisement pictures are taken only as absolute web addresses or as paths on the backend; anything else
// (a protocol-relative "//host/…" included) gives no picture rather than a guess.
QString imageAddress(const QString &image, const QString &root)
{
    if (image.startsWith(QLatin1String("http://")) || image.startsWith(QLatin1String("https://")))
        return image;
    // The path keeps its leading slash when joined, so `root` is expected to end without one.
    if (image.startsWith(QLatin1Char('/')) && !image.startsWith(QLatin1String("//")))
        return root + image;
    return QString();
}

} // namespace

QString AdCreative::imagePath() const
{
    return QStringLiteral("assets/images/") + packagedCoverAsset(m.imageAsset);
}

std::optional<AdCreative> AdCreative::fromJson(const QJsonObject &object, const QString &root,
                                               const QString &languageCode)
{
    Fields fields;
    fields.creativeId = text(object, QLatin1String("creativeId"));
    fields.headline = text(object, QLatin1String("headline"));
    // Tested before the other fields are read: these two have no fallback, and without either the
    // element is dropped.
    if (fields.creativeId.isEmpty() || fields.headline.isEmpty())
        return std::nullopt;

    const QString image = text(object, QLatin1String("image"));
    fields.image = imageAddress(image, root);
    fields.sponsor = textOr(object, QLatin1String("sponsor"), QStringLiteral("TIDRA NEWS"));
    fields.description = text(object, QLatin1String("description"));
    fields.cta = text(object, QLatin1String("cta"));
    fields.targetUrl = text(object, QLatin1String("targetUrl"));
    fields.slot = textOr(object, QLatin1String("slot"), QStringLiteral("app-home"));
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    // "/ads/a.png" gives "a.png"; "/ads/" gives an empty name and so the default cover. The raw
    // text is used, so an image refused by imageAddress still yields a name.
    const QString lastSegment = image.mid(image.lastIndexOf(QLatin1Char('/')) + 1);
    fields.imageAsset = lastSegment.isEmpty() ? QString::fromLatin1(kDefaultCoverAsset) : lastSegment;
    fields.language = languageCode;
    return AdCreative(std::move(fields));
}
