#pragma once

#include <QString>

// Where the backend lives. The base address is a build setting; an empty one means the service's public web
// address. Every client resolves it once, at construction.
class ApiConfig {
public:
    // The base address from the build settings.
    static QString resolve();
    // The same rule for any configured text: trimmed, trailing "/" removed; empty or blank gives the public
    // web address.
    static QString resolve(const QString &configured);

    // `text` with every trailing "/" removed.
    static QString trimSlash(QString text);
};
