// PulseText: a text that grows in and fades out each time it is pulsed (the combo and multi-kill texts).
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class GuiPanel;
class GuiText;
class TypeInfo;
}  // namespace Engine

class PulseText : public Engine::Behaviour {
public:
    // The text's panel and its shadow's; each one's bring-in grows it (a scale first), its dismiss fades it
    // (a fade second).
    Engine::Ref<Engine::GuiPanel> _panel;
    Engine::Ref<Engine::GuiPanel> _shadowPanel;

    // Grows both texts to twice the intensity and fades them out over `fadeTime` seconds.
    void Pulse(const std::string& text, float intensity, float fadeTime);
    // What the main text element shows, empty without one.
    std::string shownText() const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    void DismissWhenIn(Engine::GuiPanel* panel);
    Engine::Ref<Engine::GuiText> _text;
    Engine::Ref<Engine::GuiText> _shadowText;
};
