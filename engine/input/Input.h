// Input: keys, joystick buttons and names, raw axes, the mouse, touches on the screen and on the second touch
// surface, all from events queued by tests or the runner and applied at the start of the next frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A finger on a touch surface, in pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

class Input {
public:
    // Keys and joystick buttons: held, went down this frame, released this frame. Edges are computed per frame from
    // the held states; a press and release queued for the same frame count as both. Button N of any joystick is held
    // while that button of one of joysticks 1 to 4 is. The mouse codes read the mouse buttons (0 to 2).
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name (see KeyFromName); an unknown name logs an error once and reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    // The names of the joysticks the platform reports, joystick 1 first; a gap is an empty name.
    static const std::vector<std::string>& GetJoystickNames();

    // Raw axes by name: "Joy2 Axis 7" for joystick 2's axis 7 (joysticks 1 to 4, axes 1 to 10; they keep their last
    // value), and "Mouse X", "Mouse Y", "Mouse ScrollWheel" (this frame's movement, 0 when none was queued). No
    // smoothing and no dead zone. An unknown name logs an error once and reads 0.
    static float GetAxisRaw(std::string_view name);

    // Mouse buttons: 0 is the primary one.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    // Touches on the screen.
    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported();
    static void touchSupported(bool value);

    // The second touch surface beside the screen (one phone model has one): its touches and its size in pixels,
    // 0 by 0 when there is none.
    static int touchpadTouchCount();
    static Touch GetTouchpadTouch(int index);
    static Vector2 touchpadSize();
    static void touchpadSize(Vector2 size);

    // The primary pointer (the first mouse button, or a touch on a touch screen) went down this frame.
    static bool PrimaryPointerDown();

    // The mouse cursor's lock, set by the game.
    static CursorLockMode cursorLockState();
    static void cursorLockState(CursorLockMode value);

    // The device's model text as the platform reports it; settable.
    static const std::string& deviceModel();
    static void deviceModel(std::string value);

    // Events for the next frame.
    static void QueueKey(KeyCode key, bool down);
    // Button 0 to 19 of joystick 1 to 4; anything else is ignored.
    static void QueueJoystickButton(int joystick, int button, bool down);
    static void QueueJoystickNames(std::vector<std::string> names);
    // An unknown axis name or a value that is not finite is refused with a logged error.
    static void QueueAxis(std::string_view name, float value);
    static void QueueMouseButton(int button, bool down);
    static void QueueMousePosition(Vector2 position);
    static void QueueTouch(Touch touch);
    static void QueueTouchpadTouch(Touch touch);

    // Engine-internal: applies the queued events (the frame's input phase) and clears the state at start-up.
    static void ApplyQueued();
    static void Reset();
};

}  // namespace Engine
