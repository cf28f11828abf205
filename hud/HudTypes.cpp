// Registers the HUD folder's component and data asset types; safe to run more than once.
#include "hud/HudTypes.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "hud/AnimatedAlpha.h"
#include "hud/AnimationBlend.h"
#include "hud/BlinkText.h"
#include "hud/BlinkingCursor.h"
#include "hud/DamageIndicator.h"
#include "hud/GuiSpriteTickBox.h"
#include "hud/HUD.h"
#include "hud/HUDFace.h"
#include "hud/LoadingIndicator.h"
#include "hud/LocalizedAsset.h"
#include "hud/LocalizedFontSettings.h"
#include "hud/LocalizedText.h"
#include "hud/NavigationArrow.h"
#include "hud/PulseText.h"
#include "hud/ScaleToAspect.h"
#include "hud/ScreenAnchor.h"
#include "hud/TypingText.h"
#include "hud/WeaponSwitcher.h"

// Hands the engine's type registry one type per Engine::RegisterType call, components and plain
// parameter types alike. The function keeps no state of its own and does nothing beyond those
// calls, so what a repeated run does is decided by that template. A type added to this list needs
// its complete definition from an include at the top as well as its own call here.
void RegisterHudTypes() {
    Engine::RegisterType<HUD>();
    // Registering a class does not name the types nested in it here, so FaceState has a call of
    // its own, placed ahead of HUDFace.
    Engine::RegisterType<HUDFace::FaceState>();
    Engine::RegisterType<HUDFace>();
    Engine::RegisterType<GuiSpriteTickBox>();
    Engine::RegisterType<WeaponSwitcher>();
    Engine::RegisterType<DamageIndicator>();
    Engine::RegisterType<NavigationArrow>();
    Engine::RegisterType<PulseText>();
    Engine::RegisterType<BlinkText>();
    Engine::RegisterType<BlinkingCursor>();
    Engine::RegisterType<LoadingIndicator>();
    Engine::RegisterType<ScreenAnchor>();
    Engine::RegisterType<ScaleToAspect>();
    Engine::RegisterType<AnimatedAlpha>();
    Engine::RegisterType<AnimationBlend>();
    Engine::RegisterType<TypingText>();
    Engine::RegisterType<GuiTextParameters>();
    Engine::RegisterType<GuiTextOverrideParameters>();
    Engine::RegisterType<LocalizedText>();
    Engine::RegisterType<LocalizedAsset>();
    Engine::RegisterType<LocalizedFontSettings::TargetedGuiTextParameters>();
    Engine::RegisterType<LocalizedFontSettings>();
}
