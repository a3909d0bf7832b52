/*
 * Turns the data of an interests reply into a snapshot and answers whether the snapshot holds a
 * given slug. One template reads the three arrays, so channels, tags and custom tags follow the
 * same rules: the first malformed member throws, and the caller never receives a half-filled
 * snapshot.
 */
#include "core/models/interests_snapshot.h"

#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"

#include <QJsonArray>

#include <algorithm>

namespace {

template <class Item> QList<Item> readItems(const QJsonObject &data, QLatin1String key) {
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormatError(QStringLiteral("兴趣数据中的 %1 不是数组").arg(key));
    QList<Item> items;
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw FormatError(QStringLiteral("兴趣数据中的 %1 含有非对象元素").arg(key));
        const QJsonObject object = element.toObject();
        // The braces fill members in declaration order, so slug must stay first and name second in
        // the three item types. Both are QString, so a swap there would compile and silently
        // exchange them.
        items.append(Item{backend::jsonText(object.value(QLatin1String("slug"))),
                          backend::jsonText(object.value(QLatin1String("name")))});
    }
    return items;
}

// Exact, case-sensitive comparison in a linear scan.
template <class Item> bool hasSlug(const QList<Item> &items, const QString &slug) {
    return std::any_of(items.cbegin(), items.cend(), [&](const Item &item) { return item.slug == slug; });
}

} // namespace

bool InterestsSnapshot::followsChannel(const QString &slug) const {
    return hasSlug(channels, slug);
}

bool InterestsSnapshot::followsTag(const QString &slug) const {
    return hasSlug(tags, slug);
}

InterestsSnapshot InterestsSnapshot::fromJson(const QJsonObject &data) {
    InterestsSnapshot snapshot;
    snapshot.channels = readItems<InterestChannel>(data, QLatin1String("channels"));
    snapshot.tags = readItems<InterestTag>(data, QLatin1String("tags"));
    snapshot.customTags = readItems<CustomInterestTag>(data, QLatin1String("customTags"));
    return snapshot;
}
