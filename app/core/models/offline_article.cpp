#include "offline_article.h"

#include "core/services/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// A time as stored: always UTC, so the text ends in "Z" and reads back as the same instant on any machine.
QString timeText(const QDateTime &time)
{
    return (time.isValid() ? time : epoch()).toUTC().toString(Qt::ISODateWithMs);
}

QDateTime readTime(const QJsonValue &value)
{
    const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : epoch();
}

// The text form of a stored value; other programs' writers may have put a number where a text belongs.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

} // namespace

QJsonObject OfflineArticle::toJson() const
{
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
    article.id = textOf(object.value(QLatin1String("id")));
    article.language = textOf(object.value(QLatin1String("language")));
    article.title = textOf(object.value(QLatin1String("title")));
    if (article.id.isEmpty() || article.language.isEmpty() || article.title.isEmpty())
        return std::nullopt;
    article.summary = textOf(object.value(QLatin1String("summary")));
    const QJsonValue paragraphs = object.value(QLatin1String("paragraphs"));
    if (paragraphs.isArray()) {
        for (const QJsonValue &paragraph : paragraphs.toArray())
            article.paragraphs.append(textOf(paragraph));
    }
    article.image = textOf(object.value(QLatin1String("image")));
    article.publishedAt = readTime(object.value(QLatin1String("publishedAt")));
    article.savedAt = readTime(object.value(QLatin1String("savedAt")));
    return article;
}
