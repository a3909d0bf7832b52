/*
 * Keeps one shared object that relays a notifier's changed() signal and answers offline queries
 * through the function installed with it.
 */
#include "offline_status.h"

#include <QCoreApplication>

OfflineStatus::OfflineStatus(QObject *parent) : QObject(parent) {}

OfflineStatus *OfflineStatus::instance()
{
    // Parented to the application so it goes with it; made on first use.
    static QPointer<OfflineStatus> status;
    if (!status)
        status = new OfflineStatus(QCoreApplication::instance());
    return status;
}

void OfflineStatus::setSource(QObject *notifier, Query query)
{
    if (m_connection)
        disconnect(m_connection);
    m_notifier = notifier;
    // Kept apart from the guarded pointer, so isOffline() can tell a source given without a
    // notifier from one whose notifier was destroyed.
    m_hasNotifier = notifier != nullptr;
    m_query = std::move(query);
    if (notifier)
        m_connection = connect(notifier, SIGNAL(changed()), this, SIGNAL(changed()));
    emit changed();
}

bool OfflineStatus::isOffline(const QString &articleId) const
{
    return m_query && (!m_hasNotifier || m_notifier) && m_query(articleId);
}
