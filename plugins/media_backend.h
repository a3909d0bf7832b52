#pragma once

#include <QtGlobal>

// The QtMultimedia backend of the players, by its plugin name. Media Foundation on Windows; elsewhere always
// GStreamer: Qt 6.4's FFmpeg backend hangs without an audio device and blocks the GUI thread on slow sources
// or a silent server.
#ifdef Q_OS_WIN
inline constexpr char kMediaBackend[] = "windows";
#else
inline constexpr char kMediaBackend[] = "gstreamer";
#endif

// Unless the environment already names one; must run before the process's first media player exists.
inline void selectMediaBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", kMediaBackend);
}
