#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading the backend's reply bodies: one JSON value, normally the envelope {code, data, message}.

namespace backend {

// The whole body as one JSON value of any type (object, array, text, number, truth value, null). Bytes that
// are not valid UTF-8 are an error, never replaced. Throws FormatError for an empty body, malformed UTF-8,
// malformed JSON or anything after the value.
QJsonValue parseJson(const QByteArray &body);
// As parseJson, without throwing: nothing when the body does not parse.
std::optional<QJsonValue> tryParseJson(const QByteArray &body);

// The text form of a JSON value: a text as it stands, a number in decimal (42.0 → "42", 0.5 → "0.5"), true
// and false as words, arrays and objects as compact JSON. Nothing for an absent value or null.
std::optional<QString> jsonTextIfAny(const QJsonValue &value);
// As jsonTextIfAny, "" for an absent value or null.
QString jsonText(const QJsonValue &value);

// A parsed reply body. Accessors of the envelope's fields treat a body that is not an object as one without
// any of them.
class Envelope {
public:
    // Throws FormatError as parseJson does.
    static Envelope parse(const QByteArray &body);
    static std::optional<Envelope> tryParse(const QByteArray &body);
    explicit Envelope(QJsonValue value) : m_value(std::move(value)) {}

    const QJsonValue &value() const { return m_value; }
    bool isObject() const { return m_value.isObject(); }
    // The object, or an empty one when the body is another JSON value.
    QJsonObject object() const { return m_value.toObject(); }

    // `code` is there and not null.
    bool hasCode() const;
    // `code` is the number 0 (a text "0" is not).
    bool codeIsZero() const;
    // `code` as an integer when it is a whole number in range; nothing otherwise.
    std::optional<int> code() const;
    // `data` as sent; undefined when absent.
    QJsonValue data() const { return object().value(QLatin1String("data")); }
    // The text form of `message`; nothing when absent or null.
    std::optional<QString> message() const { return jsonTextIfAny(object().value(QLatin1String("message"))); }
    // The failure text a reader is shown: `message`, or `fallback` when it is absent, null or blank (an
    // empty notice would tell the reader nothing).
    QString messageOr(const QString &fallback) const;

private:
    QJsonValue m_value;
};

} // namespace backend
