/*
 * Turns raw reply bytes into one JSON value and answers questions about the envelope in it.
 * Throwing and non-throwing entry points share parseValue, so both accept exactly the same bodies
 * and differ only in whether the reason for a failure is kept. An Envelope holds the parsed value
 * and looks a field up again on each call; a missing field arrives as an undefined value, which
 * the accessors must tell apart from a real one.
 */
#include "core/services/backend_envelope.h"

#include "core/services/api_exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace backend {

namespace {

// QJsonDocument only takes an object or an array at the top level, so the body is read as the single
// element of an array around it; a second element or trailing garbage fails the same way.
std::optional<QJsonValue> parseValue(const QByteArray &body, QString *error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) {
            *error = parseError.error == QJsonParseError::IllegalUTF8String
                         ? QStringLiteral("回复不是有效的 UTF-8 文本")
                         : QStringLiteral("回复不是有效的 JSON：%1").arg(parseError.errorString());
        }
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    // The wrapped text can be valid JSON and still not be one value: an empty body becomes "[]"
    // with no element, and "1,2" becomes "[1,2]" with two.
    if (array.size() != 1) {
        if (error)
            *error = array.isEmpty() ? QStringLiteral("回复为空") : QStringLiteral("回复不是单个 JSON 值");
        return std::nullopt;
    }
    return array.first();
}

QString numberText(const QJsonValue &value) {
    const QVariant variant = value.toVariant();
    // Integers are taken before the detour through double, which is exact only up to 2^53:
    // 9007199254740993 would come out ending in 2.
    if (variant.typeId() == QMetaType::LongLong)
        return QString::number(variant.toLongLong());
    const double number = value.toDouble();
    // The bound stays just under 2^63 (about 9.22e18), beyond which the cast to qint64 is
    // undefined. A larger value such as 1e20 falls through to the shortest floating-point form,
    // "1e+20".
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.2e18)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QJsonValue parseJson(const QByteArray &body) {
    QString error;
    std::optional<QJsonValue> value = parseValue(body, &error);
    if (!value)
        throw FormatError(error);
    return *value;
}

std::optional<QJsonValue> tryParseJson(const QByteArray &body) {
    return parseValue(body, nullptr);
}

std::optional<QString> jsonTextIfAny(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

QString jsonText(const QJsonValue &value) {
    return jsonTextIfAny(value).value_or(QString());
}

Envelope Envelope::parse(const QByteArray &body) {
    return Envelope(parseJson(body));
}

std::optional<Envelope> Envelope::tryParse(const QByteArray &body) {
    std::optional<QJsonValue> value = tryParseJson(body);
    if (!value)
        return std::nullopt;
    return Envelope(std::move(*value));
}

QString Envelope::messageOr(const QString &fallback) const {
    const std::optional<QString> text = message();
    // Trimming only decides whether the text is blank; a message that is used keeps its
    // surrounding spaces.
    return text && !text->trimmed().isEmpty() ? *text : fallback;
}

bool Envelope::hasCode() const {
    const QJsonValue code = object().value(QLatin1String("code"));
    return !code.isUndefined() && !code.isNull();
}

bool Envelope::codeIsZero() const {
    const QJsonValue code = object().value(QLatin1String("code"));
    return code.isDouble() && code.toDouble() == 0.0;
}

std::optional<int> Envelope::code() const {
    const QJsonValue code = object().value(QLatin1String("code"));
    if (!code.isDouble())
        return std::nullopt;
    const double number = code.toDouble();
    // Checked while still a double, since casting an out-of-range value to int is undefined: 3.5
    // and 3000000000 both give nothing.
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace backend
