#pragma once

#include <QJsonValue>
#include <QString>

// The signed-in account as the reader sees it. The backend's numeric user id is not kept: nothing here
// addresses an account by id.
struct AccountProfile {
    QString email;
    QString name;
    bool emailVerified = false;
    // Two-step verification is switched on.
    bool mfaEnabled = false;

    // The backend's account object; anything but an object reads as an empty one. Texts absent or null are
    // "", the two flags are true only when they are exactly true.
    static AccountProfile fromJson(const QJsonValue &user);

    friend bool operator==(const AccountProfile &, const AccountProfile &) = default;
};
