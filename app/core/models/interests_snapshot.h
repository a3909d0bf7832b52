#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the signed-in reader follows. Every change the interests service makes comes back as a whole new
// snapshot, which replaces the one held before: the application never works the result out itself.

struct InterestChannel {
    QString slug; // sent back in changes
    QString name; // shown
    friend bool operator==(const InterestChannel &, const InterestChannel &) = default;
};

struct InterestTag {
    QString slug;
    QString name;
    friend bool operator==(const InterestTag &, const InterestTag &) = default;
};

// A tag the reader made. The service also sends its keywords; they are not kept.
struct CustomInterestTag {
    QString slug;
    QString name;
    friend bool operator==(const CustomInterestTag &, const CustomInterestTag &) = default;
};

struct InterestsSnapshot {
    QList<InterestChannel> channels; // reply order
    QList<InterestTag> tags;
    QList<CustomInterestTag> customTags;

    bool isEmpty() const { return channels.isEmpty() && tags.isEmpty() && customTags.isEmpty(); }
    bool followsChannel(const QString &slug) const;
    bool followsTag(const QString &slug) const;

    // `data` of an interests reply: {channels, tags, customTags}, each an array of {slug, name}. A missing
    // (or null) array reads as empty, missing texts as "". An array element that is not an object, or a
    // member that is not an array, makes the reply malformed: FormatError.
    static InterestsSnapshot fromJson(const QJsonObject &data);

    friend bool operator==(const InterestsSnapshot &, const InterestsSnapshot &) = default;
};
