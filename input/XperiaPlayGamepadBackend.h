// XperiaPlayGamepadBackend: the first player's built-in controls of one phone model: keys for its buttons and the
// halves of its second touch surface for its thumb areas.
#pragma once

#include "input/IGamepadBackend.h"

class XperiaPlayGamepadBackend : public IGamepadBackend {
public:
    // Decides once whether this is the phone: Android, and a device model containing "R800".
    XperiaPlayGamepadBackend();

    Gamepad::GamepadType GetGamepadType(int playerNumber) override;
    std::string GetGamepadName(int playerNumber) override;
    bool IsGamepadAvailable(int playerNumber) override;
    // From the touch surface's halves, in the surface's own axes; full deflection a quarter of its height out.
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) override;
    bool GetButton(Gamepad::Button button, int playerNumber) override;
    bool GetButtonUp(Gamepad::Button button, int playerNumber) override;
    bool GetButtonDown(Gamepad::Button button, int playerNumber) override;

private:
    bool _isXperiaPlay = false;
};
