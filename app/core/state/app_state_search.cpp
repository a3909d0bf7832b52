// The live query with its results, the reader's recent searches and their synchronisation with the
// server's search history, and the suggested hot searches. Recent searches belong to the account: a
// signed-out search sets the query and records nothing. The server's three history writes never raise and
// are not awaited; the local list is the reader's view at all times.

#include "core/state/app_state.h"

#include <QSet>

namespace {

constexpr qsizetype kRecentLimit = 8;

} // namespace

void AppState::setQuery(const QString &text) {
    m_query = text;
    emit changed();
}

QList<NewsArticle> AppState::searchResults() const {
    return m_repository.search(m_language, m_query);
}

QStringList AppState::hotSearches() const {
    return m_repository.hotSearches(m_language);
}

void AppState::commitSearch(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_query = trimmed;
    if (m_token) {
        const QString folded = trimmed.toLower();
        m_recentSearches.removeIf([&folded](const QString &recent) { return recent.toLower() == folded; });
        m_recentSearches.prepend(trimmed);
        if (m_recentSearches.size() > kRecentLimit)
            m_recentSearches.resize(kRecentLimit);
        m_store.writeSearches(m_recentSearches);
        detach(m_contentApi->recordSearchHistory(*m_token, trimmed));
    }
    emit changed();
}

void AppState::removeSearch(const QString &text) {
    const qsizetype at = m_recentSearches.indexOf(text);
    if (at >= 0)
        m_recentSearches.removeAt(at);
    m_store.writeSearches(m_recentSearches);
    if (m_token)
        detach(m_contentApi->deleteSearchHistory(*m_token, text));
    emit changed();
}

void AppState::clearSearchHistory() {
    m_recentSearches.clear();
    m_store.writeSearches(m_recentSearches);
    if (m_token)
        detach(m_contentApi->clearSearchHistory(*m_token));
    emit changed();
}

QCoro::Task<void> AppState::refreshSearchHistory() {
    if (!m_token)
        co_return;
    const QString token = *m_token;
    QStringList server;
    try {
        server = co_await m_contentApi->fetchSearchHistory(token);
    } catch (...) {
        // The server's history cannot be had: the local list stays as it is.
        co_return;
    }
    // The answer belongs to a session that has ended meanwhile.
    if (m_token != token)
        co_return;

    QStringList merged;
    QSet<QString> held; // lower-cased
    for (const QStringList *source : {&server, &m_recentSearches}) {
        for (const QString &text : *source) {
            if (merged.size() == kRecentLimit)
                break;
            const QString trimmed = text.trimmed();
            const QString folded = trimmed.toLower();
            if (trimmed.isEmpty() || held.contains(folded))
                continue;
            held.insert(folded);
            merged.append(trimmed);
        }
    }

    QSet<QString> onServer;
    for (const QString &text : std::as_const(server))
        onServer.insert(text.toLower());
    QStringList localOnly;
    for (const QString &text : std::as_const(m_recentSearches)) {
        if (!onServer.contains(text.toLower()))
            localOnly.append(text);
    }

    m_recentSearches = merged;
    m_store.writeSearches(m_recentSearches);
    m_store.sync();
    for (const QString &text : std::as_const(localOnly))
        detach(m_contentApi->recordSearchHistory(token, text));
    emit changed();
}
