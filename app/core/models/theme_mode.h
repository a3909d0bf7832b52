/*
 * Converts a theme mode to its name and back; the three names round-trip.
 */
#pragma once

#include <QString>

enum class ThemeMode { light, dark, system };

inline QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        // Leaves the switch so that a value outside the enumerators also becomes "system". Having
        // no default label lets compilers warn about an unhandled new mode.
        break;
    }
    return QStringLiteral("system");
}

// "light" and "dark" exactly; anything else is system.
inline ThemeMode themeModeFromName(const QString &name)
{
    if (name == QLatin1String("light"))
        return ThemeMode::light;
    if (name == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}
