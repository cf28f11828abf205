// BlinkText: a text that blinks a number of times, half of each blink shown (the frag messages).
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace Engine {
class GuiText;
class Renderer;
class TypeInfo;
}  // namespace Engine

class BlinkText : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GuiText> _text;
    Engine::Ref<Engine::Renderer> _renderer;
    Engine::Color _color{1, 1, 1, 1};

    // Shows the text in `_color`, `blinks` times for half of `blinkTime` seconds each (game time).
    void Blink(const std::string& text, int blinks, float blinkTime);
    // Whether the text is on screen right now.
    bool isShown() const;
    std::string text() const;

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    void Show(bool shown);
    int _blinksLeft = 0;
    float _lastBlinkOn = 0;  // game time
    float _blinkTime = 0;    // seconds
    bool _shown = false;
};
