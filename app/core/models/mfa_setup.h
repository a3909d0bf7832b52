#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// A two-step verification set-up in progress. Everything in it is a secret the reader copies into an
// authenticator app: shown once, stored nowhere.
struct MfaSetup {
    QString secret;
    QString otpauthUri;
    QStringList recoveryCodes;

    static MfaSetup fromJson(const QJsonValue &data);
};
