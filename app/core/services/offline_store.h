#pragma once

#include "core/data/local_store.h"
#include "core/models/app_language.h"
#include "core/models/offline_article.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The stored list of offline articles: the JSON text {"version": 1, "articles": [...]}, and how new articles
// are merged into it. Pure: no storage of its own.
class OfflineStore {
public:
    static constexpr int kDefaultLimit = 20;

    explicit OfflineStore(int limit = kDefaultLimit) : m_limit(limit) {}
    // The largest number of articles a merged list keeps.
    int limit() const { return m_limit; }

    static QString encode(const QList<OfflineArticle> &articles);
    // Every readable article, in stored order. Nothing, blank or damaged text gives an empty list; an entry
    // that is not an object or lacks id, language or title is skipped. No limit and no language filter.
    static QList<OfflineArticle> decode(const std::optional<QString> &text);
    // `existing` then `incoming`, only those of `language`, one per id: a later entry replaces a kept one only
    // when it was saved strictly later, and then takes its place. Sorted by publication, newest first (ties
    // keep that order); at most limit() entries.
    QList<OfflineArticle> merge(const QList<OfflineArticle> &existing, const QList<OfflineArticle> &incoming,
                                const QString &language) const;
    static QList<OfflineArticle> remove(const QList<OfflineArticle> &articles, const QString &id,
                                        const QString &language);
    static bool contains(const QList<OfflineArticle> &articles, const QString &id, const QString &language);

private:
    int m_limit;
};

// One offline list per interface language in the preferences, under "offline.articles.<code>". The language
// is asked of `scope` at every call, so the list always follows the current interface language. Each
// operation reads, merges and writes in one go on the calling thread, so overlapping callers never lose each
// other's articles. Nothing here throws; an unwritable store keeps its earlier text.
class OfflineCache {
public:
    using Scope = std::function<AppLanguage()>;

    OfflineCache(LocalStore prefs, Scope scope, OfflineStore store = OfflineStore());

    QString scopeCode() const { return m_scope().code(); }
    // "offline.articles." followed by the scope's code.
    QString key() const;
    const OfflineStore &store() const { return m_store; }

    QList<OfflineArticle> load() const;
    // Merges one article into the scope's stored list, stores the result and returns it. An article of
    // another language than the scope's is not stored: the scope's list is returned unchanged.
    QList<OfflineArticle> put(const OfflineArticle &article);
    // Stores a whole list (after a removal): only the scope's language, one per id, newest first, at most
    // limit() entries. Returns what was stored.
    QList<OfflineArticle> save(const QList<OfflineArticle> &articles);
    // Removes the scope's list; the other languages' lists stay.
    void clear();

private:
    std::optional<QString> readText(const QString &key) const;
    void writeList(const QString &key, const QList<OfflineArticle> &articles);

    LocalStore m_prefs;
    Scope m_scope;
    OfflineStore m_store;
};
