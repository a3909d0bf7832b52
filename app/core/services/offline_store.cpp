#include "offline_store.h"

#include "core/services/json_body.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>

QString OfflineStore::encode(const QList<OfflineArticle> &articles)
{
    QList<JsonBody> items;
    items.reserve(articles.size());
    for (const OfflineArticle &article : articles)
        items.append(article.toJsonBody());
    return QString::fromUtf8(JsonBody().add(u"version", 1).add(u"articles", items).toJson());
}

QList<OfflineArticle> OfflineStore::decode(const std::optional<QString> &text)
{
    QList<OfflineArticle> result;
    if (!text || text->trimmed().isEmpty())
        return result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonValue articles = document.object().value(QLatin1String("articles"));
    if (!articles.isArray())
        return result;
    for (const QJsonValue &entry : articles.toArray()) {
        if (!entry.isObject())
            continue;
        if (std::optional<OfflineArticle> article = OfflineArticle::fromJson(entry.toObject()))
            result.append(std::move(*article));
    }
    return result;
}

QList<OfflineArticle> OfflineStore::merge(const QList<OfflineArticle> &existing,
                                          const QList<OfflineArticle> &incoming, const QString &language) const
{
    QList<OfflineArticle> kept;
    QHash<QString, qsizetype> placeOf;
    auto take = [&](const OfflineArticle &article) {
        if (article.language != language)
            return;
        const QString key = article.language + QLatin1Char('|') + article.id;
        const auto found = placeOf.constFind(key);
        if (found == placeOf.constEnd()) {
            placeOf.insert(key, kept.size());
            kept.append(article);
        } else if (article.savedAt > kept[*found].savedAt) {
            kept[*found] = article;
        }
    };
    for (const OfflineArticle &article : existing)
        take(article);
    for (const OfflineArticle &article : incoming)
        take(article);
    std::stable_sort(kept.begin(), kept.end(), [](const OfflineArticle &a, const OfflineArticle &b) {
        return a.publishedAt > b.publishedAt;
    });
    if (kept.size() > m_limit)
        kept.resize(std::max(0, m_limit));
    return kept;
}

QList<OfflineArticle> OfflineStore::remove(const QList<OfflineArticle> &articles, const QString &id,
                                           const QString &language)
{
    QList<OfflineArticle> result;
    for (const OfflineArticle &article : articles) {
        if (article.id != id || article.language != language)
            result.append(article);
    }
    return result;
}

bool OfflineStore::contains(const QList<OfflineArticle> &articles, const QString &id, const QString &language)
{
    return std::any_of(articles.begin(), articles.end(), [&](const OfflineArticle &article) {
        return article.id == id && article.language == language;
    });
}

OfflineCache::OfflineCache(LocalStore prefs, Scope scope, OfflineStore store)
    : m_prefs(std::move(prefs)), m_scope(std::move(scope)), m_store(store)
{
}

QString OfflineCache::key() const
{
    return QString::fromLatin1(prefkeys::kOfflineArticlesPrefix) + scopeCode();
}

std::optional<QString> OfflineCache::readText(const QString &key) const
{
    const QVariant value = m_prefs.prefs().value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void OfflineCache::writeList(const QString &key, const QList<OfflineArticle> &articles)
{
    m_prefs.prefs().setValue(key, OfflineStore::encode(articles));
    m_prefs.changed();
}

QList<OfflineArticle> OfflineCache::load() const
{
    return OfflineStore::decode(readText(key()));
}

QList<OfflineArticle> OfflineCache::put(const OfflineArticle &article)
{
    const QString listKey = key();
    const QList<OfflineArticle> stored = OfflineStore::decode(readText(listKey));
    // Merging keeps only the article's language; written under another language's key it would wipe that
    // list. Such an article belongs to no list this cache writes now.
    if (article.language != scopeCode())
        return stored;
    const QList<OfflineArticle> merged = m_store.merge(stored, {article}, article.language);
    writeList(listKey, merged);
    return merged;
}

QList<OfflineArticle> OfflineCache::save(const QList<OfflineArticle> &articles)
{
    const QString listKey = key();
    const QList<OfflineArticle> merged = m_store.merge({}, articles, scopeCode());
    writeList(listKey, merged);
    return merged;
}

void OfflineCache::clear()
{
    m_prefs.prefs().remove(key());
    m_prefs.changed();
}
