#pragma once

// The registrar name of each native plugin, in the order the runner registers them.
namespace pluginnames {
inline constexpr char kAudioPlayer[] = "tidranews.audio_player";
inline constexpr char kFileSelector[] = "tidranews.file_selector";
inline constexpr char kCloudCore[] = "tidranews.cloud_core";
inline constexpr char kSecureStorage[] = "tidranews.secure_storage";
inline constexpr char kPasskeys[] = "tidranews.passkeys";
inline constexpr char kUrlLauncher[] = "tidranews.url_launcher";
inline constexpr char kVideoPlayer[] = "tidranews.video_player";
} // namespace pluginnames
