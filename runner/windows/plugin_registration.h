#pragma once

#include "engine/engine_api.h"

// Registers every native plugin with the engine, once, before its first frame.
void RegisterAppPlugins(EngineRef engine);
