// The phone backend: its key codes and thumb areas.
#include "input/XperiaPlayGamepadBackend.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "input/GamepadMapping.h"

// Answers gamepad queries for one handset from its key states and its second touch surface.
// Whether the program runs on that handset is settled once, here, and every query then goes
// through IsGamepadAvailable, so another device or a player other than 0 gets neutral answers:
// Unknown, an empty name, a centred stick, no buttons. Buttons are translated by the key mapping
// and looked up in the engine's input; sticks are worked out anew from the current touches on each
// call, with nothing kept between calls.
XperiaPlayGamepadBackend::XperiaPlayGamepadBackend()
    : _isXperiaPlay(Engine::Application::platform() == Engine::RuntimePlatform::Android &&
                    Engine::Input::deviceModel().find("R800") != std::string::npos) {}

Gamepad::GamepadType XperiaPlayGamepadBackend::GetGamepadType(int playerNumber) {
    return IsGamepadAvailable(playerNumber) ? Gamepad::GamepadType::XPeriaPlay : Gamepad::GamepadType::Unknown;
}

std::string XperiaPlayGamepadBackend::GetGamepadName(int playerNumber) {
    return IsGamepadAvailable(playerNumber) ? "Xperia Play" : "";
}

bool XperiaPlayGamepadBackend::IsGamepadAvailable(int playerNumber) { return _isXperiaPlay && playerNumber == 0; }

Engine::Vector2 XperiaPlayGamepadBackend::GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) {
    bool left = analogStick == Gamepad::AnalogStick::LeftAnalog;
    if (!IsGamepadAvailable(playerNumber) || (!left && analogStick != Gamepad::AnalogStick::RightAnalog))
        return {0, 0};
    Engine::Vector2 size = Engine::Input::touchpadSize();
    // The height is the divisor below, so a surface without one reads as a centred stick.
    if (size.y <= 0) return {0, 0};
    // On a 1000 by 400 surface the centres are (200, 200) and (800, 200).
    Engine::Vector2 centre{(left ? 0.2f : 0.8f) * size.x, 0.5f * size.y};
    float middle = 0.5f * size.x;
    for (int i = 0; i < Engine::Input::touchpadTouchCount(); ++i) {
        Engine::Vector2 at = Engine::Input::GetTouchpadTouch(i).position;
        // A touch exactly on the middle line belongs to neither half, and the first touch listed
        // in the wanted half decides the result.
        if (left ? !(at.x < middle) : !(at.x > middle)) continue;
        // Both axes are divided by the height, which keeps the area round: with a height of 400, a
        // touch 60 right and 80 along y from the centre gives (0.6, 0.8), just full deflection.
        Engine::Vector2 v = (at - centre) / (0.25f * size.y);
        float lengthSquared = v.x * v.x + v.y * v.y;
        // Touches further out keep their direction but are cut to length 1: (2, 0) becomes (1, 0).
        if (lengthSquared > 1) v /= std::sqrt(lengthSquared);
        return v;
    }
    return {0, 0};
}

namespace {

Engine::KeyCode Code(Gamepad::Button button) { return GamepadMapping::xperiaMapping().ButtonCode(button); }

}  // namespace

bool XperiaPlayGamepadBackend::GetButton(Gamepad::Button button, int playerNumber) {
    return IsGamepadAvailable(playerNumber) && Engine::Input::GetKey(Code(button));
}

bool XperiaPlayGamepadBackend::GetButtonUp(Gamepad::Button button, int playerNumber) {
    return IsGamepadAvailable(playerNumber) && Engine::Input::GetKeyUp(Code(button));
}

bool XperiaPlayGamepadBackend::GetButtonDown(Gamepad::Button button, int playerNumber) {
    return IsGamepadAvailable(playerNumber) && Engine::Input::GetKeyDown(Code(button));
}
