#pragma once

#include <QMediaPlayer>
#include <QUrl>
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

// Deletes a player that is not broken. The GStreamer backend of Qt 6.4 tears its pipeline down only after its own
// members are gone, and the decoder's pads then report their removal to that half-destroyed object (an invalid
// read, now and then a crash at exit of a player that was stopped mid-stream). Dropping the source first removes
// the decoder while the player is whole. Not for a broken pipeline: clearing its source blocks for a second.
inline void retireMediaPlayer(QMediaPlayer *player, bool broken)
{
    if (!player)
        return;
    if (!broken) {
        player->stop();
        player->setSource(QUrl());
    }
    delete player;
}
