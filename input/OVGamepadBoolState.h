// OVGamepadBoolState: a button of a joypad snapshot, with whether it changed at the last refresh.
#pragma once

struct OVGamepadBoolState {
    bool state = false;
    bool changed = false;

    operator bool() const { return state; }
    bool WasPressed() const { return state && changed; }
    bool WasReleased() const { return !state && changed; }
    void Set(bool newState) {
        changed = newState != state;
        state = newState;
    }
};
