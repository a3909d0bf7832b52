/*
 * Converts a kept article to JSON and back. Both output forms come from the one field list in
 * toJsonBody(). Reading tolerates wrong types and bad times but applies the article limits to
 * title, summary and paragraphs, so an oversized record may come back shorter than it was stored.
 */
#include "offline_article.h"

#include "core/models/article_limits.h"
#include "core/services/backend_envelope.h"
#include "core/services/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Stands in for an unusable time when writing and when reading, so an invalid time is stored as
// 1970-01-01T00:00:00.000Z and the stored text always parses.
QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// A time as stored: always UTC, so the text ends in "Z" and reads back as the same instant on any machine.
QString timeText(const QDateTime &time)
{
    return (time.isValid() ? time : epoch()).toUTC().toString(Qt::ISODateWithMs);
}

// An offset in the text is honoured: 10:00 at +08:00 becomes 02:00 UTC. Text without a suffix is
// taken as local time first. A value that is not a string gives empty text and so the epoch.
QDateTime readTime(const QJsonValue &value)
{
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : epoch();
}

} // namespace

QJsonObject OfflineArticle::toJson() const
{
    // Goes through text and parses it again, which costs more than toJsonBody() but keeps the two
    // forms from drifting apart.
    return QJsonDocument::fromJson(toJsonBody().toJson()).object();
}

JsonBody OfflineArticle::toJsonBody() const
{
    return JsonBody()
        .add(u"id", id)
        .add(u"language", language)
        .add(u"title", title)
        .add(u"summary", summary)
        .add(u"paragraphs", QJsonArray::fromStringList(paragraphs))
        .add(u"image", image)
        .add(u"publishedAt", timeText(publishedAt))
        .add(u"savedAt", timeText(savedAt));
}

std::optional<OfflineArticle> OfflineArticle::fromJson(const QJsonObject &object)
{
    OfflineArticle article;
    // Other programs' writers may have put a number where a text belongs: any value counts by its text form.
    article.id = backend::jsonText(object.value(QLatin1String("id")));
    article.language = backend::jsonText(object.value(QLatin1String("language")));
    article.title = articlelimits::boundedText(backend::jsonText(object.value(QLatin1String("title"))));
    // The title is tested after bounding, and before the paragraphs are read, so a rejected record
    // costs little.
    if (article.id.isEmpty() || article.language.isEmpty() || article.title.isEmpty())
        return std::nullopt;
    article.summary = articlelimits::boundedText(backend::jsonText(object.value(QLatin1String("summary"))));
    const QJsonValue paragraphs = object.value(QLatin1String("paragraphs"));
    if (paragraphs.isArray()) {
        for (const QJsonValue &paragraph : paragraphs.toArray()) {
            // Stops before converting more elements than can be kept; boundedParagraphs then works
            // on a list of limited length.
            if (article.paragraphs.size() == articlelimits::kMaxParagraphs)
                break;
            article.paragraphs.append(backend::jsonText(paragraph));
        }
        article.paragraphs = articlelimits::boundedParagraphs(std::move(article.paragraphs));
    }
    article.image = backend::jsonText(object.value(QLatin1String("image")));
    article.publishedAt = readTime(object.value(QLatin1String("publishedAt")));
    article.savedAt = readTime(object.value(QLatin1String("savedAt")));
    return article;
}
