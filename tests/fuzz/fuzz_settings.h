#pragma once

// A LocalStore over preferences that live in memory only: the targets that store what they read must not
// write a file per input.

#include "core/data/local_store.h"

#include <QDir>
#include <QSettings>

#include <memory>

namespace fuzz {

inline QSettings::Format memoryFormat() {
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("fuzzmemory"), [](QIODevice &, QSettings::SettingsMap &) { return true; },
        [](QIODevice &, const QSettings::SettingsMap &) { return true; });
    return format;
}

// One for the whole run, emptied for each input: a QSettings writes its file when it is destroyed.
inline LocalStore scratchStore(Clock clock) {
    static const auto prefs = std::make_shared<QSettings>(
        QDir::temp().filePath(QStringLiteral("fuzz-scratch.prefs")), memoryFormat());
    prefs->clear();
    return LocalStore(prefs, std::move(clock));
}

} // namespace fuzz
