#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

// A JSON object written with its keys in the order they were added. QJsonObject sorts its keys, and request
// bodies list theirs in the order the endpoint documents. Nested QJsonObject values keep Qt's sorted order;
// nest a JsonBody where the inner order matters too.
//
//     JsonBody().add("email", email).add("password", password).toJson()   // {"email":…,"password":…}
class JsonBody {
public:
    JsonBody &add(QStringView key, const QJsonValue &value);
    JsonBody &add(QStringView key, const JsonBody &object);
    JsonBody &add(QStringView key, const QList<JsonBody> &objects);
    // A number that always reads as a real one: 1.0 is written "1.0", not "1".
    JsonBody &addReal(QStringView key, double value);

    bool isEmpty() const { return m_members.isEmpty(); }
    // Compact JSON text, "{}" when empty.
    QByteArray toJson() const;

    // One JSON value as compact text ("null" for an undefined value).
    static QByteArray valueText(const QJsonValue &value);

private:
    JsonBody &addText(QStringView key, const QByteArray &json);
    QByteArray m_members; // "k":v,"k":v without the braces
};
