// Input: the pointer as the game reads it, from events queued by tests or the runner and applied at the start of
// the next frame.
#pragma once

#include <vector>

#include "engine/math/Math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Mouse buttons: 0 is the primary one.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported();
    static void touchSupported(bool value);

    // The primary pointer (the first mouse button, or a touch on a touch screen) went down this frame.
    static bool PrimaryPointerDown();

    // Events for the next frame.
    static void QueueMouseButton(int button, bool down);
    static void QueueMousePosition(Vector2 position);
    static void QueueTouch(Touch touch);

    // Engine-internal: applies the queued events (the frame's input phase) and clears the state at start-up.
    static void ApplyQueued();
    static void Reset();
};

}  // namespace Engine
