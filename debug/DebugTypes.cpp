// Registers the debug tools' component, asset and record types; safe to run more than once.
#include "debug/DebugTypes.h"

#include "debug/DebugConsole.h"
#include "debug/DebugDisplay.h"
#include "debug/DebugLabel.h"
#include "debug/DebugMenu.h"
#include "debug/DebugUIManager.h"
#include "debug/InputDebugger.h"
#include "debug/LifetimeTracker.h"
#include "debug/MarketingCamera.h"
#include "debug/MenuBobDebug.h"
#include "debug/TMXImportConfig.h"
#include "debug/TMXImporterRules.h"
#include "debug/TestMenu.h"
#include "engine/core/TypeInfo.h"

// Hands the engine each debug type as a template argument, so no component or asset is created
// here. The records nested in TMXImporterRules and TMXImportConfig get entries of their own, each
// placed before the type whose vector holds it. The list is written by hand: a debug type added
// later needs its own line.
void RegisterDebugTypes() {
    Engine::RegisterType<DebugMenu>();
    Engine::RegisterType<DebugDisplay>();
    Engine::RegisterType<TMXImporterRules::Requirement>();
    Engine::RegisterType<TMXImporterRules::Rule>();
    Engine::RegisterType<TMXImporterRules>();
    // Declared in debug/TMXImportConfig.h together with TMXImportConfig, so no include above bears
    // its name.
    Engine::RegisterType<TilemapBehaviour>();
    Engine::RegisterType<TMXImportConfig::ConfigItem>();
    Engine::RegisterType<TMXImportConfig>();
    Engine::RegisterType<MarketingCamera>();
    Engine::RegisterType<DebugConsole>();
    Engine::RegisterType<DebugLabel>();
    Engine::RegisterType<DebugUIManager>();
    Engine::RegisterType<InputDebugger>();
    Engine::RegisterType<LifetimeTracker>();
    Engine::RegisterType<MenuBobDebug>();
    Engine::RegisterType<TestMenu>();
    Engine::RegisterType<DebugSessionMenu>();
}
