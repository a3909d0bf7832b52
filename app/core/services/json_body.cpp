/*
 * Builds an object's text by appending members to one byte string, which is what keeps them in
 * call order. The add functions turn their value into JSON text and end in addText; toJson adds
 * the braces. Keys are not compared, so adding one twice writes it twice.
 */
#include "core/services/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

QByteArray JsonBody::valueText(const QJsonValue &value) {
    if (value.isUndefined())
        return QByteArrayLiteral("null");
    // QJsonDocument writes only objects and arrays; a one-element array gives Qt's own escaping of any value.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: ["a"] is 5 bytes, and the 3 from index 1 are "a".
    return wrapped.mid(1, wrapped.size() - 2);
}

JsonBody &JsonBody::addText(QStringView key, const QByteArray &json) {
    if (!m_members.isEmpty())
        m_members += ',';
    m_members += valueText(QJsonValue(key.toString()));
    m_members += ':';
    m_members += json;
    return *this;
}

JsonBody &JsonBody::add(QStringView key, const QJsonValue &value) {
    return addText(key, valueText(value));
}

JsonBody &JsonBody::add(QStringView key, const JsonBody &object) {
    return addText(key, object.toJson());
}

JsonBody &JsonBody::add(QStringView key, const QList<JsonBody> &objects) {
    QByteArray array = "[";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (i > 0)
            array += ',';
        array += objects.at(i).toJson();
    }
    array += ']';
    return addText(key, array);
}

JsonBody &JsonBody::addReal(QStringView key, double value) {
    if (!std::isfinite(value))
        return addText(key, QByteArrayLiteral("null"));
    QByteArray text = valueText(QJsonValue(value));
    // 2.0 arrives as "2" and becomes "2.0"; text with an exponent stays, since "1e+30.0" would not
    // be valid JSON.
    if (!text.contains('.') && !text.contains('e') && !text.contains('E'))
        text += ".0";
    return addText(key, text);
}

QByteArray JsonBody::toJson() const {
    return '{' + m_members + '}';
}
