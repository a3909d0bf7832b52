/*
 * Picks the configured base address, or the public web address when that one is blank, and strips
 * trailing slashes so that a path beginning with "/" can follow directly.
 */
#include "core/services/api_config.h"

#include "build_config.h"

QString ApiConfig::resolve() {
    return resolve(QString::fromUtf8(buildconfig::kApiBaseUrl));
}

QString ApiConfig::resolve(const QString &configured) {
    const QString trimmed = configured.trimmed();
    if (!trimmed.isEmpty())
        return trimSlash(trimmed);
    return trimSlash(QString::fromUtf8(buildconfig::kPublicWebUrl).trimmed());
}

QString ApiConfig::trimSlash(QString text) {
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}
