// Registers the HUD folder's component types; safe to run more than once.
#include "hud/HudTypes.h"

#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"

void RegisterHudTypes() { Engine::RegisterType<HUD>(); }
