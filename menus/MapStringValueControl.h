// MapStringValueControl: the multiplayer map choice: its item ranges over the level data's maps, and the display
// shows the chosen map's name and picture and enables the start button.
#pragma once

#include "engine/core/Ref.h"
#include "menus/MenuElementValueDisplay.h"

namespace Engine {
class GuiText;
class MeshRenderer;
}  // namespace Engine

class MapStringValueControl : public MenuElementValueDisplay {
public:
    Engine::Ref<MenuElement> mapSelectElement;
    Engine::Ref<Engine::GuiText> _text;
    Engine::Ref<Engine::MeshRenderer> _mapImageRenderer;
    Engine::Ref<MenuElement> _startButton;
    Engine::Ref<Engine::MeshRenderer> _lockIconRenderer;

    // Each showing starts again at the first map.
    void OnMenuShown();
    void OnDisplayValueChanged(MenuElement* element) override;

    static const Engine::TypeInfo& Type();
};
