// OVJoypadEvent: what a joypad callback receives: the event's kind and a copy of its pad's state.
#pragma once

#include <cstdint>

#include "engine/core/Delegate.h"
#include "input/OVJoypadState.h"

enum class OVJoypadEventSource : std::int32_t {
    Analogue = 0,  // never raised
    Connected = 1,
    Disconnected = 2,
    ButtonADown = 3,
    ButtonAUp = 4,
    ButtonXDown = 5,
    ButtonXUp = 6,
    ButtonYDown = 7,
    ButtonYUp = 8,
    ButtonBDown = 9,
    ButtonBUp = 10,
    LeftThumbstick = 11,
    RightThumbstick = 12,
    DpadNorthUp = 13,
    DpadNorthDown = 14,
    DpadSouthUp = 15,
    DpadSouthDown = 16,
    DpadWestUp = 17,
    DpadWestDown = 18,
    DpadEastUp = 19,
    DpadEastDown = 20,
    LeftTriggerDown = 21,
    LeftTriggerUp = 22,
    RightTriggerDown = 23,
    RightTriggerUp = 24,
    LeftShoulderDown = 25,
    LeftShoulderUp = 26,
    RightShoulderDown = 27,
    RightShoulderUp = 28,
};

struct OVJoypadEvent {
    OVJoypadEventSource source = OVJoypadEventSource::Analogue;
    OVJoypadState joypad;
};

// A callback bound to an engine object does nothing once the object is destroyed. An exception it throws stops
// the rest of that frame's events and is logged by the engine.
using OVJoypadCallback = Engine::Delegate<void(const OVJoypadEvent&)>;
