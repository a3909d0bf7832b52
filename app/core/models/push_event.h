#pragma once

#include <QMap>
#include <QString>

#include <optional>

// One push message as the application shows it: a banner over the window that may open an article.
struct PushEvent {
    QString title;
    QString body;
    // The message's data entries, each value in its text form.
    QMap<QString, QString> data;

    // The article the message names: the data entry "articleId".
    std::optional<QString> articleId() const
    {
        const auto it = data.constFind(QStringLiteral("articleId"));
        if (it == data.constEnd())
            return std::nullopt;
        return *it;
    }

    friend bool operator==(const PushEvent &, const PushEvent &) = default;
};
