/*
 * Reads a two-step set-up leniently: data that is not an object, or recovery codes that are not an
 * array, leave the fields empty instead of raising an error, so success has to be judged from the
 * contents.
 */
#include "core/models/mfa_setup.h"

#include "core/services/backend_envelope.h"

#include <QJsonArray>
#include <QJsonObject>

MfaSetup MfaSetup::fromJson(const QJsonValue &data)
{
    const QJsonObject object = data.toObject();
    MfaSetup setup;
    setup.secret = backend::jsonText(object.value(QLatin1String("secret")));
    setup.otpauthUri = backend::jsonText(object.value(QLatin1String("otpauthUri")));
    const QJsonArray codes = object.value(QLatin1String("recoveryCodes")).toArray();
    for (const QJsonValue &code : codes)
        setup.recoveryCodes.append(backend::jsonText(code));
    return setup;
}
