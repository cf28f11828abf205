// IGamepadBackend: one device layer of the gamepad facade, answering for the pads it has.
#pragma once

#include <string>

#include "engine/math/Math.h"
#include "input/Gamepad.h"

class IGamepadBackend {
public:
    virtual ~IGamepadBackend() = default;

    virtual Gamepad::GamepadType GetGamepadType(int playerNumber) = 0;
    virtual std::string GetGamepadName(int playerNumber) = 0;
    virtual bool IsGamepadAvailable(int playerNumber) = 0;
    // x to the right, y toward the player (a stick pushed up gives negative y).
    virtual Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) = 0;
    virtual bool GetButton(Gamepad::Button button, int playerNumber) = 0;
    virtual bool GetButtonUp(Gamepad::Button button, int playerNumber) = 0;
    virtual bool GetButtonDown(Gamepad::Button button, int playerNumber) = 0;
};
