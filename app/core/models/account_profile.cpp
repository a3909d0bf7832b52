/*
 * Reads an account from a JSON value without failing: a value that is not an object acts as an
 * empty one, leaving both flags false.
 */
#include "core/models/account_profile.h"

#include "core/services/backend_envelope.h"

#include <QJsonObject>

AccountProfile AccountProfile::fromJson(const QJsonValue &user)
{
    const QJsonObject object = user.toObject();
    // The number 1 or the text "true" does not switch a flag on.
    const auto exactlyTrue = [&](QLatin1String key) {
        const QJsonValue value = object.value(key);
        return value.isBool() && value.toBool();
    };
    AccountProfile profile;
    profile.email = backend::jsonText(object.value(QLatin1String("email")));
    profile.name = backend::jsonText(object.value(QLatin1String("name")));
    profile.emailVerified = exactlyTrue(QLatin1String("emailVerified"));
    profile.mfaEnabled = exactlyTrue(QLatin1String("mfaEnabled"));
    return profile;
}
