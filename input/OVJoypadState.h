// OVJoypadState: one pad's snapshot, refreshed once a frame from its device; copied whole wherever handed out.
#pragma once

#include <cstdint>

#include "engine/input/GamepadDevices.h"
#include "input/OVGamepadBoolState.h"
#include "input/OVGamepadFloatState.h"

struct OVJoypadState {
    std::int32_t index = 0;  // the slot in the manager's array
    OVGamepadBoolState connected;  // present, attached, known and supported
    OVGamepadFloatState leftThumbStickX;
    OVGamepadFloatState leftThumbStickY;  // positive toward the player
    OVGamepadFloatState rightThumbStickX;
    OVGamepadFloatState rightThumbStickY;  // positive toward the player
    OVGamepadFloatState dPadX;
    OVGamepadFloatState dPadY;  // positive downward
    OVGamepadBoolState buttonA;
    OVGamepadBoolState buttonB;
    OVGamepadBoolState buttonX;
    OVGamepadBoolState buttonY;
    OVGamepadBoolState leftTrigger;
    OVGamepadBoolState rightTrigger;
    OVGamepadBoolState leftShoulder;
    OVGamepadBoolState rightShoulder;
    OVGamepadBoolState dPadWest;
    OVGamepadBoolState dPadEast;
    OVGamepadBoolState dPadNorth;
    OVGamepadBoolState dPadSouth;
    OVGamepadBoolState command;
    Engine::GamepadDeviceId device;  // none when the slot has no device

    // Reads the device anew; a device that is gone or unusable releases everything.
    void Refresh();
};
