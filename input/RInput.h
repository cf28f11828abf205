// RInput: three class-wide touch look-ups: the number of touches, a touch's position and whether it has ended.
#pragma once

#include "engine/math/Math.h"

class RInput {
public:
    static int touchCount();
    // Touch i's screen position with z 0; the origin for an index out of range.
    static Engine::Vector3 GetTouchPosition(int i);
    // Touch i is in its ended phase (a cancelled touch has not ended); false for an index out of range.
    static bool GetTouchEnded(int i);
};
