// HUD: one local player's heads-up display; so far the blinking frags-to-win message.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace Engine {
class TypeInfo;
}

class HUD : public Engine::Behaviour {
public:
    static constexpr int FragsToWinBlinks = 3;
    static constexpr float FragsToWinBlinkSeconds = 1;

    // Blinks the localised "first to N wins" message, N in place of its placeholder {0}.
    void DisplayFragsToWinText(int frags);

    // The frags-to-win message while it blinks, else empty.
    const std::string& fragsToWinText() const { return _fragsToWinText; }

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    std::string _fragsToWinText;
    float _fragsToWinTimeLeft = 0;  // seconds of game time
};
