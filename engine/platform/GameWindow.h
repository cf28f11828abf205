// GameWindow: the player's window on the desktop. Turns SDL's events into the engine's queued input (keys, the
// mouse, game controllers as joysticks and gamepad devices, touches), follows the window's size with the screen,
// takes focus and minimising as the platform's background and foreground, and keeps the pace of the display.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/GamepadDevices.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

union SDL_Event;

namespace Engine {

struct GameWindowSettings {
    bool touchFromMouse = false;  // the mouse is finger 0 on the touch screen, and drives nothing else
    bool keyboardPad = false;     // the keyboard and mouse buttons play as a gamepad device of their own (the
                                  // desktop map), plugged in by the first key or click it maps
};

// The raw layout a game controller is reported in as an engine joystick: which joystick button each controller
// button is and which axis (1 to 10) each stick and trigger drives.
enum class JoystickLayout {
    Windows,  // the Xbox 360 pad's layout on a PC: triggers share axis 3, the D-pad on axes 6 and 7
    Android,  // the Xbox 360 pad's layout on an Android console: D-pad on axes 5 and 6, triggers on 7 and 8
};

class GameWindow {
public:
    // Pads the window reports as joysticks 1 to 4; more are still gamepad devices.
    static constexpr int MaxJoysticks = JoystickCount;
    static constexpr int MaxFingers = 64;
    // The name the desktop's keyboard and mouse go by as a pad of their own.
    static constexpr const char* KeyboardPadName = "Keyboard and mouse";

    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Takes over an SDL window already made (the GL context's), with SDL's game controller subsystem; null with
    // the reason in `error` when that cannot start. Sets the screen to the window's drawable size.
    static std::unique_ptr<GameWindow> Attach(void* sdlWindow, const GameWindowSettings& settings,
                                              std::string& error);

    // Every event SDL holds, queued for the next frame; the cursor follows the game's lock.
    void PumpEvents();
    // One event, as PumpEvents treats it (tests feed their own).
    void Handle(const SDL_Event& event);
    // The movement of the mouse gathered since the last pump is queued as this frame's "Mouse X" and "Mouse Y",
    // which the game's look reads as an angle; the keyboard pad's presses and releases due are queued.
    void FinishPump();

    // The window's close button (or the desktop's quit) was pressed.
    bool closeRequested() const { return _closeRequested; }
    // The window's drawable size in pixels.
    int drawableWidth() const;
    int drawableHeight() const;
    bool fullscreen() const { return _fullscreen; }
    void ToggleFullscreen();

    // Sleeps out the rest of a refresh since the last call, so frames come at the display's rate on the wall clock
    // even where the driver's swap does not wait for it.
    void Pace();
    // The display's refresh rate, 60 when it gives none.
    int refreshRate() const { return _refreshRate; }

    // The engine's key for an SDL key code; None for keys the engine has no code for.
    static KeyCode KeyFromSdl(std::int32_t sdlKey);
    static JoystickLayout LayoutForPlatform();

private:
    struct Pad {
        std::int32_t instance = -1;  // SDL_JoystickID
        void* controller = nullptr;  // SDL_GameController
        int joystick = 0;            // engine joystick 1 to 4; 0 for none
        GamepadDeviceId device;
        std::string guid;
        std::string name;
    };
    GameWindow() = default;

    void OnKey(std::int32_t sdlKey, bool down, bool repeat);
    void OnWindowEvent(std::uint8_t what);
    void OnControllerAdded(int deviceIndex);
    void OnControllerRemoved(std::int32_t instance);
    void OnControllerButton(std::int32_t instance, int button, bool down);
    void OnControllerAxis(std::int32_t instance, int axis, float value);
    void OnFinger(std::int64_t finger, int phase, float x, float y);
    void OnMouseFinger(int phase, int x, int y);
    Vector2 ToScreen(int x, int y) const;
    // Whether the window's point lies on a button of the immediate-mode GUI's latest pass.
    bool OnGuiButton(int x, int y) const;
    void KeyboardPadKey(KeyCode key, bool down);
    bool EnsureKeyboardPad();
    // A keyboard pad control (a button, or a trigger as Count + axis) going down or up.
    void KeyboardPadControl(int control, bool down);
    void QueueJoystickNames();
    void FollowScreenSize();
    void FollowCursorLock();
    void ToBackground(bool back);
    Pad* FindPad(std::int32_t instance);

    void* _window = nullptr;
    GameWindowSettings _settings;
    bool _ownsControllers = false;
    bool _closeRequested = false;
    bool _fullscreen = false;
    int _windowedWidth = 0, _windowedHeight = 0;  // the window's size before it went fullscreen
    bool _minimised = false;
    bool _focusLost = false;
    bool _mouseDown = false;        // with touchFromMouse: the finger is on the screen
    bool _relativeMouse = false;
    float _mouseDx = 0, _mouseDy = 0;  // pixels moved since the last pump
    int _refreshRate = 60;
    std::chrono::steady_clock::time_point _nextFrame{};  // the beat the last frame was paced to
    std::chrono::steady_clock::time_point _lastPaced{};  // when the last pacing ended
    std::vector<Pad> _pads;
    std::map<std::string, GamepadDeviceId> _unplugged;  // pads gone, by their GUID, so one plugged back keeps its id
    std::array<std::string, MaxJoysticks> _joystickNames;
    std::map<std::int64_t, int> _fingers;                 // SDL finger id to the engine's finger 0 to 63
    GamepadDeviceId _keyboardPad;
    std::array<bool, 4> _moveKeys{};  // W, A, S, D held
    // The keyboard pad's buttons and triggers pressed in this pump, and those let go in it too, whose release waits
    // for the next pump so the game sees the press for a frame (a quick click fires).
    std::vector<int> _padPressed;
    std::vector<int> _padReleaseDue;
    std::vector<int> _padReleaseNext;
};

}  // namespace Engine
