// The live gamepad backend over the service kit's joypad states.
#include "input/OrvaneGamepadBackend.h"

#include "input/GamepadUtils.h"
#include "input/OVJoypadState.h"
#include "services/Orvane.h"

// Answers gamepad queries by player number from the states that Orvane::joypads returns. The
// availability, stick and button queries go through Pad, which checks the slot and the connection,
// so a missing pad gives false or a zero stick; the type and the name are given without looking at
// a pad. Button queries pick a state through GetOVButton and then ask it whether it is held, was
// pressed or was released.
const Engine::TypeInfo& OrvaneGamepadBackend::Type() {
    static const auto info =
        Engine::TypeInfo::Define<OrvaneGamepadBackend, Engine::Behaviour>("OrvaneGamepadBackend");
    return info;
}

// The pointer leads into the vector of states itself, so use it within the call and do not keep
// it.
const OVJoypadState* OrvaneGamepadBackend::Pad(int playerNumber) {
    const std::vector<OVJoypadState>& pads = Orvane::joypads();
    // The sign is tested before the cast below, which would turn -1 into a huge index. With two
    // pads, 0 and 1 pass and 2 gives null.
    if (playerNumber < 0 || playerNumber >= static_cast<int>(pads.size())) return nullptr;
    const OVJoypadState& pad = pads[static_cast<std::size_t>(playerNumber)];
    return pad.connected.state ? &pad : nullptr;
}

Gamepad::GamepadType OrvaneGamepadBackend::GetGamepadType(int) { return Gamepad::GamepadType::Orvane; }

std::string OrvaneGamepadBackend::GetGamepadName(int playerNumber) {
    return "Orvane joypad #" + std::to_string(playerNumber);
}

bool OrvaneGamepadBackend::IsGamepadAvailable(int playerNumber) { return Pad(playerNumber) != nullptr; }

Engine::Vector2 OrvaneGamepadBackend::GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) {
    const OVJoypadState* pad = Pad(playerNumber);
    if (!pad) return {0, 0};
    // The dead zone works on x and y separately, not on the length of the stick's vector.
    auto deadZoned = [](float x, float y) {
        return Engine::Vector2{GamepadUtils::ApplyDeadZone(x, GamepadUtils::defaultAnalogDeadzone),
                               GamepadUtils::ApplyDeadZone(y, GamepadUtils::defaultAnalogDeadzone)};
    };
    switch (analogStick) {
        case Gamepad::AnalogStick::LeftAnalog:
            return deadZoned(pad->leftThumbStickX.state, pad->leftThumbStickY.state);
        case Gamepad::AnalogStick::RightAnalog:
            return deadZoned(pad->rightThumbStickX.state, pad->rightThumbStickY.state);
        default: return {0, 0};
    }
}

OVGamepadBoolState OrvaneGamepadBackend::GetOVButton(const OVJoypadState& pad, Gamepad::Button button) {
    using B = Gamepad::Button;
    switch (button) {
        // Three buttons share the one command state, so a single press answers for each of them.
        case B::Start:
        case B::Select:
        case B::BackButton: return pad.command;
        case B::Cross: return pad.buttonA;
        case B::Square: return pad.buttonX;
        case B::Triangle: return pad.buttonY;
        case B::Circle: return pad.buttonB;
        case B::LeftShoulder: return pad.leftShoulder;
        case B::RightShoulder: return pad.rightShoulder;
        case B::LeftTrigger: return pad.leftTrigger;
        case B::RightTrigger: return pad.rightTrigger;
        case B::DPadLeft: return pad.dPadWest;
        case B::DPadRight: return pad.dPadEast;
        case B::DPadUp: return pad.dPadNorth;
        case B::DPadDown: return pad.dPadSouth;
        default: return {};
    }
}

bool OrvaneGamepadBackend::GetButton(Gamepad::Button button, int playerNumber) {
    const OVJoypadState* pad = Pad(playerNumber);
    return pad && GetOVButton(*pad, button).state;
}

bool OrvaneGamepadBackend::GetButtonUp(Gamepad::Button button, int playerNumber) {
    // The connection is checked first, so once a pad is disconnected the answer is false, even for
    // a button held until then.
    const OVJoypadState* pad = Pad(playerNumber);
    return pad && GetOVButton(*pad, button).WasReleased();
}

bool OrvaneGamepadBackend::GetButtonDown(Gamepad::Button button, int playerNumber) {
    const OVJoypadState* pad = Pad(playerNumber);
    return pad && GetOVButton(*pad, button).WasPressed();
}
