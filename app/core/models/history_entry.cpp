/*
 * Writes one read as compact JSON without line breaks; the time keeps its milliseconds, so two
 * reads within the same second stay distinct.
 */
#include "history_entry.h"

#include <QJsonDocument>
#include <QJsonObject>

QString HistoryEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("readAt"), readAt.toString(Qt::ISODateWithMs));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
