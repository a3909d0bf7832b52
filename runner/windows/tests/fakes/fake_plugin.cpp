// A stand-in for one native plugin: registering it only tells the fake engine which registrar it was given.

#include "fake_engine_control.h"
#include "plugins/plugin_entry_points.h"

extern "C" void FAKE_PLUGIN_ENTRY(EnginePluginRegistrarRef registrar)
{
    FakeEngineNoteRegistration(registrar, FAKE_PLUGIN_KIND);
}
