#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class JsonBody;

// An article kept for offline reading: its text in one language, its packaged cover and two times. A plain
// value; the store never changes one in place.
struct OfflineArticle {
    QString id;
    QString language; // code of the language of the kept text
    QString title;
    QString summary;
    QStringList paragraphs;
    QString image;         // packaged cover path, "assets/images/<cover>"
    QDateTime publishedAt; // UTC
    QDateTime savedAt;     // UTC

    // {id, language, title, summary, paragraphs, image, publishedAt, savedAt}, times as UTC ISO-8601 with
    // milliseconds and "Z". QJsonObject sorts its keys; toJsonBody() keeps this order for storage.
    QJsonObject toJson() const;
    JsonBody toJsonBody() const;
    // Nothing when id, language or title is missing or empty. Missing or unreadable times read as the epoch.
    static std::optional<OfflineArticle> fromJson(const QJsonObject &object);

    friend bool operator==(const OfflineArticle &, const OfflineArticle &) = default;
};
