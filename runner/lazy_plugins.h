#pragma once

#include "core/platform/plugin_names.h"

#include <QString>

class PlatformRegistry;

// The plugins whose libraries bring a media framework or a security-key stack with them (audio player,
// video player, passkeys) are not bound when the runner starts: their libraries, and everything those
// pull in, would be mapped and relocated before the first frame, which needs none of them. Each is
// registered as a stand-in that loads the real library the first time the application uses the plugin,
// registers it into a registry of its own and from then on hands every call to it.

// The libraries loaded on first use, each with the C entry that registers it.
struct LazyPluginLibrary {
    const char *registrarName;
    const char *fileName;
    const char *entry;
};
inline constexpr LazyPluginLibrary kLazyAudioPlayer{pluginnames::kAudioPlayer, "libtidranews_audio_player.so",
                                                    "tidranews_register_audio_player"};
inline constexpr LazyPluginLibrary kLazyPasskeys{pluginnames::kPasskeys, "libtidranews_passkeys.so",
                                                 "tidranews_register_passkeys"};
inline constexpr LazyPluginLibrary kLazyVideoPlayer{pluginnames::kVideoPlayer, "libtidranews_video_player.so",
                                                    "tidranews_register_video_player"};

// The first of the lazily loaded libraries that is not in `folder`, or "" when all are: the runner does not
// start without them, as it would not if they were bound at start.
QString missingLazyPluginLibrary(const QString &folder);

// The stand-ins, under the plugins' own registrar names; the libraries are looked for in `folder`.
void registerLazyAudioPlayer(PlatformRegistry &registry, const QString &folder);
void registerLazyPasskeys(PlatformRegistry &registry, const QString &folder);
void registerLazyVideoPlayer(PlatformRegistry &registry, const QString &folder);
