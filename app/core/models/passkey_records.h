#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One passkey registered for the account.
struct PasskeyInfo {
    qint64 id = 0;
    QString name;
    QDateTime createdAt;

    // One element of the service's passkey list: `id` with any fraction dropped (0 when absent), `name`
    // ("Passkey" when absent or null), `createdAt` (`now` when absent or not a time).
    static PasskeyInfo fromJson(const QJsonObject &item, const QDateTime &now);
    // Every object element of `items`; other elements are skipped.
    static QList<PasskeyInfo> listFromJson(const QJsonValue &items, const QDateTime &now);

    friend bool operator==(const PasskeyInfo &, const PasskeyInfo &) = default;
};

// The service's WebAuthn request options, passed to the authenticator as they are.
struct PasskeyOptions {
    QJsonObject publicKey;
    // Sign-in only: names the challenge the answer belongs to.
    std::optional<QString> challengeId;
};
