#pragma once

class PlatformRegistry;

// Registers every native plugin, in the fixed order, before the application is loaded.
void RegisterAppPlugins(PlatformRegistry &registry);
