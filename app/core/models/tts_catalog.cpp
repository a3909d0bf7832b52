/*
 * Turns the catalogue's JSON into plain value structs and answers lookups on them.
 * TtsCatalog::fromJson reads the flags and the speed range itself, then passes the language array
 * through objectsOf to TtsLanguage::fromJson, which reads voices and dialects the same way. The
 * small readers decide how strict this is: a scalar of the wrong type becomes its default, while a
 * container of the wrong type throws FormatError and ends the whole read. Lookups return copies,
 * so a result may outlive the catalogue it came from.
 */
#include "tts_catalog.h"

#include "core/services/api_exceptions.h"

#include <QJsonArray>
#include <QJsonValue>

#include <tuple>

namespace {

// The fallback replaces only a missing or non-string member; a string that is present but empty is
// kept as it is.
QString textOf(const QJsonObject &json, QLatin1String key, const QString &fallback = {})
{
    const QJsonValue value = json.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Truth values count only when they are exactly true; "true" or 1 do not.
bool flagOf(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    return value.isBool() && value.toBool();
}

// An absent or null member reads as an empty list; any other non-array is a malformed reply.
QJsonArray arrayOf(const QJsonObject &json, QLatin1String key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormatError(QStringLiteral("TTS catalog: \"%1\" is not an array").arg(key));
    return value.toArray();
}

// T has to be named at the call because it cannot be deduced from the arguments. Array order is
// kept, and byIdOrFirst depends on it for its first item.
template <class T, class Read>
QList<T> objectsOf(const QJsonArray &array, Read read)
{
    QList<T> items;
    for (const QJsonValue &element : array) {
        if (element.isObject())
            items.append(read(element.toObject()));
    }
    return items;
}

TtsVoice voiceFromJson(const QJsonObject &json)
{
    TtsVoice voice;
    voice.id = textOf(json, QLatin1String("id"));
    voice.label = textOf(json, QLatin1String("label"));
    voice.gender = textOf(json, QLatin1String("gender"), QStringLiteral("female"));
    voice.official = flagOf(json, QLatin1String("official"));
    return voice;
}

TtsDialect dialectFromJson(const QJsonObject &json)
{
    return TtsDialect{textOf(json, QLatin1String("id")), textOf(json, QLatin1String("label")),
                      textOf(json, QLatin1String("style"))};
}

// With items "a" and "b", asking for "b" gives "b" and asking for "c" gives "a". If two items
// share an id, the earlier one wins.
template <class T>
std::optional<T> byIdOrFirst(const QList<T> &items, const QString &id)
{
    for (const T &item : items) {
        if (item.id == id)
            return item;
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

} // namespace

std::optional<TtsVoice> TtsLanguage::voice(const QString &id) const { return byIdOrFirst(voices, id); }

std::optional<TtsDialect> TtsLanguage::dialect(const QString &id) const { return byIdOrFirst(dialects, id); }

TtsLanguage TtsLanguage::fromJson(const QJsonObject &json)
{
    TtsLanguage language;
    language.code = textOf(json, QLatin1String("code"));
    language.voices = objectsOf<TtsVoice>(arrayOf(json, QLatin1String("voices")), voiceFromJson);
    language.dialects = objectsOf<TtsDialect>(arrayOf(json, QLatin1String("dialects")), dialectFromJson);
    language.defaultVoice = textOf(json, QLatin1String("defaultVoice"));
    // Not read through textOf, so that a missing dialect stays nullopt and can be told from one
    // given as text.
    const QJsonValue defaultDialect = json.value(QLatin1String("defaultDialect"));
    if (defaultDialect.isString())
        language.defaultDialect = defaultDialect.toString();
    return language;
}

std::optional<TtsLanguage> TtsCatalog::language(const QString &code) const
{
    for (const TtsLanguage &language : languages) {
        if (language.code == code)
            return language;
    }
    return std::nullopt;
}

// 0.5 to 3.0 passes unchanged. 1.0 to 1.1 spans less than 0.25 and 0.5 to 5.0 ends above 4.0, so
// both give 0.75 to 2.0.
std::pair<double, double> TtsCatalog::usableRange(double min, double max)
{
    // Written so that NaN, for which every comparison is false, fails it too.
    if (min >= kSlowest && max <= kFastest && max - min >= kNarrowest)
        return {min, max};
    return {kDefaultMin, kDefaultMax};
}

TtsCatalog TtsCatalog::fromJson(const QJsonObject &json)
{
    TtsCatalog catalog;
    catalog.enabled = flagOf(json, QLatin1String("enabled"));
    catalog.fallback = flagOf(json, QLatin1String("fallback"));

    const QJsonValue speed = json.value(QLatin1String("speed"));
    if (!speed.isUndefined() && !speed.isNull()) {
        if (!speed.isObject())
            throw FormatError(QStringLiteral("TTS catalog: \"speed\" is not an object"));
        const QJsonObject range = speed.toObject();
        const QJsonValue min = range.value(QLatin1String("min"));
        const QJsonValue max = range.value(QLatin1String("max"));
        // Each end gets its default before the pair is checked. A lone min of 1.0 reads as 1.0 to
        // 2.0; a lone min of 2.5 makes 2.5 to 2.0, which is inverted, so both ends fall back.
        std::tie(catalog.min, catalog.max) = usableRange(min.isDouble() ? min.toDouble() : kDefaultMin,
                                                         max.isDouble() ? max.toDouble() : kDefaultMax);
    }

    catalog.languages = objectsOf<TtsLanguage>(arrayOf(json, QLatin1String("languages")), TtsLanguage::fromJson);
    return catalog;
}
