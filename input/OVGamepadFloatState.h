// OVGamepadFloatState: an axis of a joypad snapshot, with its change at the last refresh.
#pragma once

struct OVGamepadFloatState {
    float state = 0;
    float difference = 0;  // the previous value minus the current one

    operator float() const { return state; }
    void Set(float newValue) {
        difference = state - newValue;
        state = newValue;
    }
};
