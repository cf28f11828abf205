// Registers the HUD folder's component and data asset types; safe to run more than once.
#include "hud/HudTypes.h"

#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"
#include "hud/LocalizedAsset.h"
#include "hud/LocalizedFontSettings.h"
#include "hud/LocalizedText.h"

void RegisterHudTypes() {
    Engine::RegisterType<HUD>();
    Engine::RegisterType<GuiTextParameters>();
    Engine::RegisterType<GuiTextOverrideParameters>();
    Engine::RegisterType<LocalizedText>();
    Engine::RegisterType<LocalizedAsset>();
    Engine::RegisterType<LocalizedFontSettings::TargetedGuiTextParameters>();
    Engine::RegisterType<LocalizedFontSettings>();
}
