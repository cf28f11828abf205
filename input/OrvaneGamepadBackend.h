// OrvaneGamepadBackend: the live gamepad backend, answering from the service kit's joypad states; a pad's slot is
// its player number.
#pragma once

#include "framework/AutoSingletonBehaviour.h"
#include "input/IGamepadBackend.h"

struct OVGamepadBoolState;
struct OVJoypadState;

class OrvaneGamepadBackend : public AutoSingletonBehaviour<OrvaneGamepadBackend>, public IGamepadBackend {
public:
    Gamepad::GamepadType GetGamepadType(int playerNumber) override;
    std::string GetGamepadName(int playerNumber) override;
    bool IsGamepadAvailable(int playerNumber) override;
    // Each axis through the default dead zone: the one place the live pads' dead zone is applied.
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) override;
    bool GetButton(Gamepad::Button button, int playerNumber) override;
    bool GetButtonUp(Gamepad::Button button, int playerNumber) override;
    bool GetButtonDown(Gamepad::Button button, int playerNumber) override;

    // The state that stands for the button; a never-held state for the stick clicks and unknown values.
    static OVGamepadBoolState GetOVButton(const OVJoypadState& pad, Gamepad::Button button);

    static const Engine::TypeInfo& Type();

private:
    // The player's state, or null when the player has no connected pad.
    static const OVJoypadState* Pad(int playerNumber);
};
