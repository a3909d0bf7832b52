#pragma once

class PlatformRegistry;

// Registers every native plugin, in the fixed order, before the application is loaded. The audio player,
// passkeys and video player are stand-ins that load their libraries, from the runner's folder, on first use.
void RegisterAppPlugins(PlatformRegistry &registry);
