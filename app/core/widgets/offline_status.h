#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Which articles are saved for offline reading, as the story cards see it. The application state installs
// itself once: a query and the object whose changed() signal says the answer may have changed. Every card
// asks only for its own article and repaints only when that answer flips, so saving an article puts the
// offline badge on each card of it that is showing without the list being rebuilt.
class OfflineStatus : public QObject {
    Q_OBJECT
public:
    using Query = std::function<bool(const QString &articleId)>;

    static OfflineStatus *instance();

    // `notifier` must have a changed() signal (nullptr: a fixed answer). An empty query, or a notifier that
    // has been destroyed: no article is offline.
    void setSource(QObject *notifier, Query query);
    bool isOffline(const QString &articleId) const;

signals:
    // The source notified; cards ask again.
    void changed();

private:
    explicit OfflineStatus(QObject *parent = nullptr);

    QPointer<QObject> m_notifier;
    bool m_hasNotifier = false;
    QMetaObject::Connection m_connection;
    Query m_query;
};
