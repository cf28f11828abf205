// The window's events as the engine's queued input, its size as the screen, its focus as the application pause.
#include "engine/platform/GameWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

namespace Engine {
namespace {

constexpr float AxisScale = 1.0f / 32767.0f;
constexpr float DesktopDpi = 96;

SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

float StickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) * AxisScale, -1.0f, 1.0f); }

// The gamepad device's button for a controller button; Count for one it lacks.
GamepadDeviceButton DeviceButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadDeviceButton::Action1;
        case SDL_CONTROLLER_BUTTON_B: return GamepadDeviceButton::Action2;
        case SDL_CONTROLLER_BUTTON_X: return GamepadDeviceButton::Action3;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadDeviceButton::Action4;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadDeviceButton::LeftBumper;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadDeviceButton::RightBumper;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadDeviceButton::Command;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadDeviceButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadDeviceButton::DPadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadDeviceButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadDeviceButton::DPadDown;
        default: return GamepadDeviceButton::Count;
    }
}

// The joystick button a controller button is in the layout; -1 for none (the D-pad sits on axes in both).
int JoystickButtonOf(JoystickLayout layout, int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return layout == JoystickLayout::Windows ? 6 : -1;
        case SDL_CONTROLLER_BUTTON_START: return layout == JoystickLayout::Windows ? 7 : 10;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        default: return -1;
    }
}

constexpr KeyCode Letter(char c) { return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a')); }

void QueueJoystickAxis(int joystick, int axis, float value) {
    Input::QueueAxis("Joy" + std::to_string(joystick) + " Axis " + std::to_string(axis), value);
}

}  // namespace

GameWindow::~GameWindow() {
    for (Pad& pad : _pads)
        if (pad.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    if (_relativeMouse) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (_ownsControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::unique_ptr<GameWindow> GameWindow::Attach(void* sdlWindow, const GameWindowSettings& settings,
                                               std::string& error) {
    std::unique_ptr<GameWindow> made(new GameWindow());
    made->_window = sdlWindow;
    made->_settings = settings;
    // Pads arrive as events, those plugged in before the window included, so a pad shows up the same either way.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("SDL game controllers: ") + SDL_GetError();
        return nullptr;
    }
    made->_ownsControllers = true;
    SDL_DisplayMode mode{};
    const int display = sdlWindow ? SDL_GetWindowDisplayIndex(Sdl(sdlWindow)) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        made->_refreshRate = std::clamp(mode.refresh_rate, 24, 360);
    // The screen's density is the display's; a desktop's usual one where the display does not say.
    float dpi = 0;
    if (!sdlWindow || SDL_GetDisplayDPI(display < 0 ? 0 : display, nullptr, nullptr, &dpi) != 0 || !(dpi >= 30) ||
        dpi > 1000)
        dpi = DesktopDpi;
    if (sdlWindow) Screen::dpi(dpi);
    Input::touchSupported(settings.touchFromMouse || SDL_GetNumTouchDevices() > 0);
    made->FollowScreenSize();
    return made;
}

JoystickLayout GameWindow::LayoutForPlatform() {
    return Application::platform() == RuntimePlatform::Android ? JoystickLayout::Android : JoystickLayout::Windows;
}

int GameWindow::drawableWidth() const {
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(Sdl(_window), &w, &h);
    return w;
}

int GameWindow::drawableHeight() const {
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(Sdl(_window), &w, &h);
    return h;
}

void GameWindow::FollowScreenSize() {
    const int w = drawableWidth(), h = drawableHeight();
    // A minimised window reports no size: the screen keeps its last one rather than collapse to nothing.
    if (w < 16 || h < 16) return;
    if (w == Screen::width() && h == Screen::height()) return;
    Screen::SetResolution(w, h);
    Debug::Log("window: the screen is " + std::to_string(w) + "x" + std::to_string(h));
}

void GameWindow::ToggleFullscreen() {
    if (!_window) return;
    _fullscreen = !_fullscreen;
    if (_fullscreen) SDL_GetWindowSize(Sdl(_window), &_windowedWidth, &_windowedHeight);
    SDL_SetWindowFullscreen(Sdl(_window), _fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Back to the size it had, which not every window manager (or none) gives back by itself.
    if (!_fullscreen && _windowedWidth > 0 && _windowedHeight > 0)
        SDL_SetWindowSize(Sdl(_window), _windowedWidth, _windowedHeight);
    FollowScreenSize();
}

void GameWindow::FollowCursorLock() {
    const bool locked = Input::cursorLockState() == CursorLockMode::Locked && !_settings.touchFromMouse;
    if (locked != _relativeMouse) {
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
        _relativeMouse = locked;
    }
    if (_window)
        SDL_SetWindowGrab(Sdl(_window),
                          Input::cursorLockState() == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
}

void GameWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // Every pump, for a size that changed without its event (a window manager leaving fullscreen late).
    FollowScreenSize();
    FinishPump();
    FollowCursorLock();
}

void GameWindow::KeyboardPadControl(int control, bool down) {
    constexpr int Buttons = static_cast<int>(GamepadDeviceButton::Count);
    const bool pressedNow = std::find(_padPressed.begin(), _padPressed.end(), control) != _padPressed.end();
    if (down) {
        _padPressed.push_back(control);
        std::erase(_padReleaseDue, control);
        std::erase(_padReleaseNext, control);
    } else if (pressedNow) {
        _padReleaseDue.push_back(control);
        return;
    }
    if (control < Buttons)
        GamepadDevices::QueueButton(_keyboardPad, static_cast<GamepadDeviceButton>(control), down);
    else
        GamepadDevices::QueueAxis(_keyboardPad, static_cast<GamepadDeviceAxis>(control - Buttons), down ? 1.0f : 0.0f);
}

void GameWindow::FinishPump() {
    // Let go now, a frame after their press; those pressed and let go in this pump, with the next one.
    _padPressed.clear();
    for (const int control : std::exchange(_padReleaseNext, std::exchange(_padReleaseDue, {})))
        KeyboardPadControl(control, false);
    // The game's look reads the mouse's travel itself, as an angle, the same on both axes: pushed through the pad's
    // look stick it would turn as a thumb does, a rate limited at the rim, with pitch at a quarter of the turn and
    // slow travel lost in the stick's dead zone.
    Input::QueueAxis("Mouse X", _mouseDx);
    Input::QueueAxis("Mouse Y", _mouseDy);
    _mouseDx = _mouseDy = 0;
}

void GameWindow::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: _closeRequested = true; break;
        case SDL_WINDOWEVENT: OnWindowEvent(event.window.event); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: OnKey(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0); break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            if (_settings.touchFromMouse) {
                if (_mouseDown) OnMouseFinger(static_cast<int>(TouchPhase::Moved), event.motion.x, event.motion.y);
                break;
            }
            // Pixels, with y up as the screen's coordinates run.
            _mouseDx += static_cast<float>(event.motion.xrel);
            _mouseDy -= static_cast<float>(event.motion.yrel);
            Input::QueueMousePosition(ToScreen(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // SDL counts left, middle, right; the engine's buttons are left, right, middle.
            const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                               : event.button.button == SDL_BUTTON_RIGHT ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
            if (button < 0) break;
            if (_settings.touchFromMouse) {
                if (button != 0) break;
                _mouseDown = down;
                OnMouseFinger(static_cast<int>(down ? TouchPhase::Began : TouchPhase::Ended), event.button.x,
                              event.button.y);
                break;
            }
            Input::QueueMousePosition(ToScreen(event.button.x, event.button.y));
            Input::QueueMouseButton(button, down);
            // A press on an immediate-mode button (the desktop kit's advert among them) is that button's: the
            // GUI reads it from the mouse, and it pulls no trigger.
            if (down && OnGuiButton(event.button.x, event.button.y)) break;
            if (button < 2 && EnsureKeyboardPad()) {
                const auto trigger = button == 0 ? GamepadDeviceAxis::RightTrigger : GamepadDeviceAxis::LeftTrigger;
                KeyboardPadControl(static_cast<int>(GamepadDeviceButton::Count) + static_cast<int>(trigger), down);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            Input::QueueAxis("Mouse ScrollWheel", static_cast<float>(event.wheel.y));
            break;
        case SDL_CONTROLLERDEVICEADDED: OnControllerAdded(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: OnControllerRemoved(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            OnControllerButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            OnControllerAxis(event.caxis.which, event.caxis.axis, StickValue(event.caxis.value));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                     : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
            OnFinger(event.tfinger.fingerId, static_cast<int>(phase), event.tfinger.x, event.tfinger.y);
            break;
        }
        default: break;
    }
}

void GameWindow::OnWindowEvent(std::uint8_t what) {
    switch (what) {
        case SDL_WINDOWEVENT_CLOSE: _closeRequested = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: FollowScreenSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: _focusLost = true; ToBackground(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _focusLost = false; ToBackground(_minimised); break;
        case SDL_WINDOWEVENT_MINIMIZED: _minimised = true; ToBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED:
            _minimised = false;
            FollowScreenSize();
            ToBackground(_focusLost);
            break;
        default: break;
    }
}

// The window out of sight or out of focus is the game's task at the back: the game hears it as the application
// pause, as a phone's home key gives it. Each change is given once.
void GameWindow::ToBackground(bool back) {
    if (back == PlayerActivity::inBackground()) return;
    if (back) {
        PlayerActivity::MoveToBack();
    } else {
        PlayerActivity::ReturnToFront();
    }
}

KeyCode GameWindow::KeyFromSdl(std::int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_MENU:
        case SDLK_APPLICATION: return KeyCode::Menu;
        default: return KeyCode::None;
    }
}

void GameWindow::OnKey(std::int32_t sdlKey, bool down, bool repeat) {
    if (sdlKey == SDLK_F11) {
        if (down && !repeat) ToggleFullscreen();
        return;
    }
    // A held key repeats on the desktop; the engine's keys are held until let go.
    if (repeat) return;
    const KeyCode key = KeyFromSdl(sdlKey);
    if (key == KeyCode::None) return;
    Input::QueueKey(key, down);
    if (_settings.keyboardPad) KeyboardPadKey(key, down);
}

// Plugged in by the first key or click it maps, so a pad a run attaches itself (the jobs' way through the menus)
// keeps the first player's slot until a person takes up the keyboard.
bool GameWindow::EnsureKeyboardPad() {
    if (!_settings.keyboardPad) return false;
    if (!_keyboardPad) {
        _keyboardPad = GamepadDevices::QueueAttach(KeyboardPadName);
        if (_keyboardPad) Debug::Log("window: the keyboard and mouse plugged in as a pad");
    }
    return static_cast<bool>(_keyboardPad);
}

// The desktop map: W A S D walk (the move stick), the mouse's left button fires (the right trigger) and its right
// one the left trigger, Space is Cross (revive, press), Q and E the previous and next weapon (the D-pad's left and
// right). The mouse's travel looks, read by the game itself; Escape (the pause menu), Return and the arrows (the
// menus), Tab and the digits are keys the game reads itself.
void GameWindow::KeyboardPadKey(KeyCode key, bool down) {
    const auto queueButton = [this, down](GamepadDeviceButton button) {
        KeyboardPadControl(static_cast<int>(button), down);
    };
    int move = -1;
    GamepadDeviceButton button = GamepadDeviceButton::Count;
    if (key == Letter('w')) move = 0;
    else if (key == Letter('a')) move = 1;
    else if (key == Letter('s')) move = 2;
    else if (key == Letter('d')) move = 3;
    else if (key == KeyCode::Space) button = GamepadDeviceButton::Action1;
    else if (key == Letter('q')) button = GamepadDeviceButton::DPadLeft;
    else if (key == Letter('e')) button = GamepadDeviceButton::DPadRight;
    if ((move < 0 && button == GamepadDeviceButton::Count) || !EnsureKeyboardPad()) return;
    if (button != GamepadDeviceButton::Count) {
        queueButton(button);
        return;
    }
    _moveKeys[static_cast<std::size_t>(move)] = down;
    const float x = (_moveKeys[3] ? 1.0f : 0.0f) - (_moveKeys[1] ? 1.0f : 0.0f);
    const float y = (_moveKeys[0] ? 1.0f : 0.0f) - (_moveKeys[2] ? 1.0f : 0.0f);
    GamepadDevices::QueueAxis(_keyboardPad, GamepadDeviceAxis::LeftStickX, x);
    GamepadDevices::QueueAxis(_keyboardPad, GamepadDeviceAxis::LeftStickY, y);
}

GameWindow::Pad* GameWindow::FindPad(std::int32_t instance) {
    for (Pad& pad : _pads)
        if (pad.instance == instance) return &pad;
    return nullptr;
}

void GameWindow::QueueJoystickNames() {
    std::vector<std::string> names(_joystickNames.begin(), _joystickNames.end());
    while (!names.empty() && names.back().empty()) names.pop_back();
    Input::QueueJoystickNames(std::move(names));
}

void GameWindow::OnControllerAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Debug::LogWarning(std::string("window: a game controller could not be opened: ") + SDL_GetError());
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
    if (FindPad(instance)) {  // already open: SDL tells of pads present at start once more
        SDL_GameControllerClose(controller);
        return;
    }
    Pad pad;
    pad.instance = instance;
    pad.controller = controller;
    const char* name = SDL_GameControllerName(controller);
    const std::string padName = name && *name ? name : "Game controller";
    char guid[64] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof guid);
    pad.guid = std::string(guid) + "/" + padName;
    pad.name = padName;
    for (int j = 0; j < MaxJoysticks; ++j)
        if (_joystickNames[static_cast<std::size_t>(j)].empty()) {
            pad.joystick = j + 1;
            _joystickNames[static_cast<std::size_t>(j)] = padName;
            break;
        }
    if (auto back = _unplugged.find(pad.guid); back != _unplugged.end()) {
        pad.device = back->second;
        _unplugged.erase(back);
        GamepadDevices::QueueReattach(pad.device);
    } else {
        pad.device = GamepadDevices::QueueAttach(padName);
    }
    Debug::Log("window: pad '" + padName + "' plugged in" +
               (pad.joystick ? " as joystick " + std::to_string(pad.joystick) : std::string()));
    _pads.push_back(pad);
    QueueJoystickNames();
}

void GameWindow::OnControllerRemoved(std::int32_t instance) {
    Pad* pad = FindPad(instance);
    if (!pad) return;
    if (pad->device) {
        GamepadDevices::QueueDetach(pad->device);
        if (_unplugged.size() < static_cast<std::size_t>(GamepadDevices::MaxDevices))
            _unplugged[pad->guid] = pad->device;
    }
    if (pad->joystick) {
        // What it held is let go, so nothing stays pressed on a joystick that is gone.
        for (int b = 0; b < JoystickButtonCount; ++b) Input::QueueJoystickButton(pad->joystick, b, false);
        for (int a = 1; a <= 8; ++a) QueueJoystickAxis(pad->joystick, a, 0);
        _joystickNames[static_cast<std::size_t>(pad->joystick - 1)].clear();
    }
    Debug::Log("window: pad '" + pad->name + "' unplugged");
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad->controller));
    _pads.erase(_pads.begin() + (pad - _pads.data()));
    QueueJoystickNames();
}

void GameWindow::OnControllerButton(std::int32_t instance, int button, bool down) {
    const Pad* pad = FindPad(instance);
    if (!pad) return;
    if (const GamepadDeviceButton b = DeviceButton(button); b != GamepadDeviceButton::Count && pad->device)
        GamepadDevices::QueueButton(pad->device, b, down);
    if (!pad->joystick) return;
    const JoystickLayout layout = LayoutForPlatform();
    if (const int raw = JoystickButtonOf(layout, button); raw >= 0) Input::QueueJoystickButton(pad->joystick, raw, down);
    // The D-pad is a pair of axes in both layouts: x right, y down, as the pad reports them raw.
    const bool dpad = button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    if (!dpad) return;
    auto* controller = static_cast<SDL_GameController*>(pad->controller);
    const auto held = [controller](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(controller, b) ? 1.0f : 0.0f;
    };
    const float x = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    const float y = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) - held(SDL_CONTROLLER_BUTTON_DPAD_UP);
    const bool windows = layout == JoystickLayout::Windows;
    QueueJoystickAxis(pad->joystick, windows ? 6 : 5, x);
    QueueJoystickAxis(pad->joystick, windows ? 7 : 6, y);
}

void GameWindow::OnControllerAxis(std::int32_t instance, int axis, float value) {
    const Pad* pad = FindPad(instance);
    if (!pad) return;
    const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    if (trigger) value = std::max(0.0f, value);
    if (pad->device) {
        // The device library's sticks read y up.
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::LeftStickX, value); break;
            case SDL_CONTROLLER_AXIS_LEFTY: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::LeftStickY, -value); break;
            case SDL_CONTROLLER_AXIS_RIGHTX: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::RightStickX, value); break;
            case SDL_CONTROLLER_AXIS_RIGHTY: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::RightStickY, -value); break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::LeftTrigger, value); break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: GamepadDevices::QueueAxis(pad->device, GamepadDeviceAxis::RightTrigger, value); break;
            default: break;
        }
    }
    if (!pad->joystick) return;
    // The raw joystick: sticks with y down, as the pad reports them.
    const bool windows = LayoutForPlatform() == JoystickLayout::Windows;
    auto* controller = static_cast<SDL_GameController*>(pad->controller);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: QueueJoystickAxis(pad->joystick, 1, value); break;
        case SDL_CONTROLLER_AXIS_LEFTY: QueueJoystickAxis(pad->joystick, 2, value); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: QueueJoystickAxis(pad->joystick, windows ? 4 : 3, value); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: QueueJoystickAxis(pad->joystick, windows ? 5 : 4, value); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            if (windows) {
                // Both triggers on one axis: the left pushes it up, the right down.
                const float left = std::max(0.0f, StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
                const float right = std::max(0.0f, StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
                QueueJoystickAxis(pad->joystick, 3, left - right);
            } else {
                QueueJoystickAxis(pad->joystick, axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 7 : 8, value);
            }
            break;
        default: break;
    }
}

void GameWindow::OnFinger(std::int64_t finger, int phase, float x, float y) {
    auto found = _fingers.find(finger);
    int id = -1;
    if (found != _fingers.end()) {
        id = found->second;
    } else {
        if (static_cast<TouchPhase>(phase) != TouchPhase::Began) return;
        // The lowest finger number not on the screen; a hand of more fingers than the engine counts loses the rest.
        for (int candidate = 0; candidate < MaxFingers && id < 0; ++candidate) {
            const bool used = std::any_of(_fingers.begin(), _fingers.end(),
                                          [candidate](const auto& entry) { return entry.second == candidate; });
            if (!used) id = candidate;
        }
        if (id < 0) return;
        _fingers[finger] = id;
    }
    if (static_cast<TouchPhase>(phase) == TouchPhase::Ended) _fingers.erase(finger);
    // SDL gives the finger from the window's top left, 0 to 1; the screen counts pixels from the bottom left.
    const float px = std::clamp(x, 0.0f, 1.0f) * static_cast<float>(Screen::width());
    const float py = (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(Screen::height());
    Input::QueueTouch(Touch{id, {px, py}, static_cast<TouchPhase>(phase)});
}

bool GameWindow::OnGuiButton(int x, int y) const {
    const Vector2 at = ToScreen(x, y);
    return GUI::ButtonAt(at.x, static_cast<float>(Screen::height()) - at.y) != nullptr;
}

Vector2 GameWindow::ToScreen(int x, int y) const {
    // The window's points to the screen's pixels (more of them on a high-density display), from the bottom left.
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(Sdl(_window), &w, &h);
    const float sx = w > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(w) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(h) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

void GameWindow::OnMouseFinger(int phase, int x, int y) {
    Input::QueueTouch(Touch{0, ToScreen(x, y), static_cast<TouchPhase>(phase)});
}

void GameWindow::Pace() {
    // Frames on a beat of the display's refresh. A frame that already took most of a refresh since the last one
    // (a swap that waits for the display, or a slow frame) starts the beat again from now, so the run stays in step
    // with the display instead of sleeping past its next refresh; otherwise the rest of the beat is slept.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::nanoseconds(1000000000LL / _refreshRate);
    const Clock::time_point now = Clock::now();
    if (_lastPaced.time_since_epoch().count() == 0 || now - _lastPaced >= frame * 9 / 10) {
        _nextFrame = now;
    } else {
        _nextFrame += frame;
        std::this_thread::sleep_until(_nextFrame);
    }
    _lastPaced = Clock::now();
}

}  // namespace Engine
