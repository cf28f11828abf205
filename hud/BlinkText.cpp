// The blinking text.
#include "hud/BlinkText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Renderer.h"

// Blink sets the text, shows it and enables the component; Update then switches the renderer by
// game time, and after the last blink hides the text and disables the component until the next
// Blink.
const Engine::TypeInfo& BlinkText::Type() {
    static const auto info = Engine::TypeInfo::Define<BlinkText, Engine::Behaviour>("BlinkText")
                                 .Field("_text", &BlinkText::_text)
                                 .Field("_renderer", &BlinkText::_renderer)
                                 .Field("_color", &BlinkText::_color);
    return info;
}

void BlinkText::Show(bool shown) {
    _shown = shown;
    if (Engine::Renderer* renderer = _renderer.get()) renderer->enabled(shown);
}

void BlinkText::Blink(const std::string& text, int blinks, float blinkTime) {
    _blinkTime = blinkTime;
    _blinksLeft = blinks;
    _lastBlinkOn = Engine::Time::time();
    if (Engine::GuiText* element = _text.get()) {
        element->SetColor(_color);
        element->Text(text);
    }
    Show(true);
    enabled(true);
}

void BlinkText::Update() {
    const float now = Engine::Time::time();
    // With a blinkTime of 1 the text shows for half a second, hides for the other half, then a new
    // blink starts here.
    if (now - _lastBlinkOn > _blinkTime) {
        // Counted at the end of a blink: 3 goes to 2, 1, then 0, which ends it after three
        // showings.
        if (--_blinksLeft <= 0) {
            Show(false);
            enabled(false);
            return;
        }
        _lastBlinkOn = now;
        Show(true);
    } else if (now - _lastBlinkOn > _blinkTime * 0.5f) {
        Show(false);
    }
}

bool BlinkText::isShown() const { return _shown && enabled(); }

std::string BlinkText::text() const {
    const Engine::GuiText* element = _text.get();
    return element ? element->text() : std::string();
}
