// The reader's library: bookmarks and reading history, kept in the preferences and synchronised with the
// account service. Without a session token there is no library on this machine, so the adding operations
// do nothing. Local changes are stored at once and reported one by one in the background; a sign-in or an
// account refresh merges the server's library and uploads the whole merged result.

#include "core/state/app_state.h"

#include "core/services/auth_api.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype kHistoryLimit = 80;

void sortNewestFirst(QList<HistoryEntry> &entries) {
    // Stable: entries read at the same moment keep their order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.readAt > b.readAt; });
}

} // namespace

// ---- History ----

void AppState::recordHistory(const QString &id) {
    if (!m_token)
        return;
    m_history.removeIf([&id](const HistoryEntry &entry) { return entry.id == id; });
    const HistoryEntry entry{id, now().toLocalTime()};
    m_history.prepend(entry);
    if (m_history.size() > kHistoryLimit)
        m_history.resize(kHistoryLimit);
    m_store.writeHistory(m_history);
    detach(pushHistory(entry.id, entry.readAt));
}

void AppState::removeHistoryEntry(const QString &id) {
    m_history.removeIf([&id](const HistoryEntry &entry) { return entry.id == id; });
    m_store.writeHistory(m_history);
    detach(pushHistoryDelete(id));
    emit changed();
}

void AppState::clearHistory() {
    const QList<HistoryEntry> former = std::exchange(m_history, {});
    m_store.writeHistory(m_history);
    for (const HistoryEntry &entry : former)
        detach(pushHistoryDelete(entry.id));
    emit changed();
}

QList<ArticleHistory> AppState::historyItems() const {
    QList<HistoryEntry> entries = m_history;
    sortNewestFirst(entries);
    QList<ArticleHistory> items;
    QSet<QString> seen;
    for (const HistoryEntry &entry : std::as_const(entries)) {
        // The newest read of an id counts, even when its article cannot be shown.
        if (seen.contains(entry.id))
            continue;
        seen.insert(entry.id);
        const std::optional<NewsArticle> article = m_repository.byId(entry.id);
        if (!article || !article->availableIn(m_language))
            continue;
        items.append(ArticleHistory{*article, entry.readAt});
    }
    return items;
}

// ---- Bookmarks ----

void AppState::toggleBookmark(const QString &id) {
    if (!m_token)
        return;
    const bool bookmarked = !m_bookmarks.contains(id);
    if (bookmarked)
        m_bookmarks.append(id);
    else
        m_bookmarks.removeAll(id);
    m_store.writeBookmarks(m_bookmarks);
    detach(pushBookmark(id, bookmarked));
    emit changed();
}

void AppState::removeBookmark(const QString &id) {
    if (!m_bookmarks.contains(id))
        return;
    m_bookmarks.removeAll(id);
    m_store.writeBookmarks(m_bookmarks);
    if (m_token)
        detach(pushBookmark(id, false));
    emit changed();
}

QList<NewsArticle> AppState::bookmarkedArticles() const {
    return m_repository.library(m_bookmarks, m_language);
}

void AppState::toggleLibraryManageMode() {
    m_libraryManageMode = !m_libraryManageMode;
    emit changed();
}

// ---- Synchronisation ----

QCoro::Task<void> AppState::mergeRemote(SyncLibrary library) {
    // Bookmarks are only ever united: one removed on another device comes back from this one.
    for (const QString &id : std::as_const(library.bookmarks)) {
        if (!m_bookmarks.contains(id))
            m_bookmarks.append(id);
    }

    // History as an id -> time map in first-seen order. A deletion on any device drops the local entry;
    // the server's own entries are taken as they come.
    const QSet<QString> deleted(library.deletedHistory.cbegin(), library.deletedHistory.cend());
    QList<HistoryEntry> merged;
    QHash<QString, qsizetype> at;
    for (const HistoryEntry &entry : std::as_const(m_history)) {
        // A repeated local id keeps its first, newest, read.
        if (deleted.contains(entry.id) || at.contains(entry.id))
            continue;
        at.insert(entry.id, merged.size());
        merged.append(entry);
    }
    for (const HistoryEntry &remote : std::as_const(library.history)) {
        const auto known = at.constFind(remote.id);
        if (known == at.cend()) {
            at.insert(remote.id, merged.size());
            merged.append(remote);
        } else if (merged.at(*known).readAt < remote.readAt) {
            merged[*known].readAt = remote.readAt;
        }
    }
    sortNewestFirst(merged);
    if (merged.size() > kHistoryLimit)
        merged.resize(kHistoryLimit);
    m_history = std::move(merged);

    m_store.writeBookmarks(m_bookmarks);
    m_store.writeHistory(m_history);
    m_store.sync();
    co_await pushSync();
    emit changed();
}

QCoro::Task<void> AppState::pushSync() {
    if (!m_token || !m_profile)
        co_return;
    if (m_syncing) {
        // The running upload goes round once more and sends the library as it is then.
        m_syncPending = true;
        co_return;
    }
    m_syncing = true;
    try {
        // Each round sends the library and the session of its moment: a request that came from a session
        // begun meanwhile goes out with that session's token; one left behind by a sign-out goes nowhere.
        while (m_token && m_profile) {
            m_syncPending = false;
            QList<HistoryEntry> history;
            QSet<QString> sent;
            for (const HistoryEntry &entry : std::as_const(m_history)) {
                if (sent.contains(entry.id))
                    continue;
                sent.insert(entry.id);
                history.append(entry);
            }
            co_await m_authApi->sync(m_bookmarks, std::move(history), *m_token);
            if (!m_syncPending)
                break;
        }
    } catch (...) {
        // Not retried, nor are the requests that came meanwhile: the next merge uploads the whole library.
    }
    m_syncPending = false;
    m_syncing = false;
}

QCoro::Task<void> AppState::pushHistory(QString id, QDateTime readAt) {
    if (!m_token || !m_profile)
        co_return;
    try {
        co_await m_authApi->updateHistory(std::move(id), std::move(readAt), *m_token);
    } catch (...) {
    }
}

QCoro::Task<void> AppState::pushHistoryDelete(QString id) {
    if (!m_token || !m_profile)
        co_return;
    try {
        co_await m_authApi->deleteHistory(std::move(id), *m_token);
    } catch (...) {
    }
}

QCoro::Task<void> AppState::pushBookmark(QString id, bool bookmarked) {
    if (!m_token || !m_profile)
        co_return;
    try {
        co_await m_authApi->updateBookmark(std::move(id), bookmarked, *m_token);
    } catch (...) {
    }
}
