// The on/off display.
#include "menus/ToggleValueDisplay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "menus/MenuElement.h"

// Shows one of two sprites for an element's boolean value. Start hides both, so neither state is
// claimed before a value arrives; after that OnDisplayValueChanged hides the one that does not
// match. Either sprite may be missing, and a null element leaves both as they are.
const Engine::TypeInfo& ToggleValueDisplay::Type() {
    static const auto info = Engine::TypeInfo::Define<ToggleValueDisplay, MenuElementValueDisplay>("ToggleValueDisplay")
                                 .Field("onSprite", &ToggleValueDisplay::onSprite)
                                 .Field("offSprite", &ToggleValueDisplay::offSprite);
    return info;
}

void ToggleValueDisplay::Start() {
    if (Engine::GuiSprite* on = onSprite.get()) on->Hide(true);
    if (Engine::GuiSprite* off = offSprite.get()) off->Hide(true);
}

void ToggleValueDisplay::OnDisplayValueChanged(MenuElement* element) {
    if (!element) return;
    if (Engine::GuiSprite* on = onSprite.get()) on->Hide(!element->booleanValue());
    if (Engine::GuiSprite* off = offSprite.get()) off->Hide(element->booleanValue());
}
