// ToggleValueDisplay: shows an on/off item's value as one of two sprites.
#pragma once

#include "engine/core/Ref.h"
#include "menus/MenuElementValueDisplay.h"

namespace Engine {
class GuiSprite;
}

class ToggleValueDisplay : public MenuElementValueDisplay {
public:
    Engine::Ref<Engine::GuiSprite> onSprite;
    Engine::Ref<Engine::GuiSprite> offSprite;

    // Follows the element's own value (a delegate's, not its target's).
    void OnDisplayValueChanged(MenuElement* element) override;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
};
