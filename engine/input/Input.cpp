// The input state and its queue of events.
#include "engine/input/Input.h"

#include <array>
#include <bitset>
#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/input/GamepadDevices.h"

namespace Engine {
namespace {

// Keeps one process-wide record of keys, axes, mouse and touches, and brings it up to date once a
// frame so that the queries made during that frame agree with each other. The Queue calls append
// events and drop codes or axes they cannot accept; ApplyQueued clears what lasts a single frame,
// plays the events in queued order, derives the any-joystick buttons and then lets the gamepad
// devices apply theirs. The getters only read the result. Touch support, touchpad size, cursor
// lock and device model bypass the queue and change at once.
constexpr int ButtonCount = 3;
constexpr int JoystickAxisCount = 10;
// Slots 0 to 39 hold the joystick axes, ten per joystick in turn; the mouse's three follow at 40,
// 41 and 42. AxisIndex computes slots from this layout.
constexpr int MouseXAxis = JoystickCount * JoystickAxisCount;
constexpr int MouseYAxis = MouseXAxis + 1;
constexpr int ScrollAxis = MouseXAxis + 2;
constexpr int AxisCount = ScrollAxis + 1;

using KeySet = std::bitset<KeyCodeCount>;

// One record serves all kinds of event: kind decides which of the other fields ApplyQueued reads,
// and the rest keep their defaults.
struct InputEvent {
    enum class Kind { Key, Axis, Names, Button, Position, Touch, TouchpadTouch };
    explicit InputEvent(Kind k) : kind(k) {}
    Kind kind;
    int code = 0;  // key code, axis index or mouse button
    bool down = false;
    float value = 0;
    Vector2 position{0, 0};
    Touch touch;
    std::vector<std::string> names;
};

struct State {
    // keys is the held state and lasts; keysDown and keysUp are the edges of one frame. keysBefore
    // is the held state as the frame began, needed to tell whether an any-joystick button was
    // already held.
    KeySet keys, keysBefore, keysDown, keysUp;
    std::array<float, AxisCount> axes{};
    std::vector<std::string> joystickNames;
    std::array<bool, ButtonCount> held{};
    std::array<bool, ButtonCount> pressed{};
    std::array<bool, ButtonCount> released{};
    Vector2 mouse{0, 0};
    std::vector<Touch> touches;
    std::vector<Touch> touchpadTouches;
    Vector2 touchpadSize{0, 0};
    std::vector<InputEvent> queue;
    bool touchSupported = true;
    CursorLockMode cursorLock = CursorLockMode::None;
    std::string deviceModel = "Headless";
    std::set<std::string, std::less<>> reportedNames;  // unknown key and axis names, logged once each
};

State& TheState() {
    static State state;
    return state;
}

bool ValidButton(int button) { return button >= 0 && button < ButtonCount; }
// None is refused, so code 0 can never be held. The bounds keep the code inside the bitset; the
// unused codes between named keys pass.
bool ValidKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < KeyCodeCount; }

void ReportUnknown(std::string_view what, std::string_view name) {
    auto& reported = TheState().reportedNames;
    std::string key = std::string(what) + ":" + std::string(name);
    // The set stops growing at 257 entries, and from then on unknown names go unlogged, so names
    // built at run time cannot fill the memory or the log.
    if (reported.size() > 256 || !reported.insert(key).second) return;
    Debug::LogError(std::string(what) + " '" + std::string(name) + "' is not set up");
}

bool ParseDigits(std::string_view text, int& value) {
    // Two digits are enough for axis 10 and cannot overflow the int.
    if (text.empty() || text.size() > 2) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The axis's slot, or -1.
int AxisIndex(std::string_view name) {
    if (name == "Mouse X") return MouseXAxis;
    if (name == "Mouse Y") return MouseYAxis;
    if (name == "Mouse ScrollWheel") return ScrollAxis;
    // "Joy2 Axis 7": no blank between "Joy" and the joystick's number.
    constexpr std::string_view Joy = "Joy", Axis = " Axis ";
    // Eleven characters is the shortest valid form, "Joy1 Axis 1". Testing the length first keeps
    // the fixed substr positions below within the name.
    if (name.size() < 11 || name.substr(0, 3) != Joy || name.substr(4, 6) != Axis) return -1;
    int joystick = 0, axis = 0;
    if (!ParseDigits(name.substr(3, 1), joystick) || !ParseDigits(name.substr(10), axis)) return -1;
    if (joystick < 1 || joystick > JoystickCount || axis < 1 || axis > JoystickAxisCount) return -1;
    // "Joy2 Axis 7" gives 1 * 10 + 7 - 1 = 16, and "Joy4 Axis 10" gives 39, the last slot before
    // the mouse's.
    return (joystick - 1) * JoystickAxisCount + axis - 1;
}

// Keeps one entry per finger: a later event for the same fingerId replaces the entry in place, so
// the touch keeps its index; a new finger goes to the end.
void ApplyTouch(std::vector<Touch>& touches, const Touch& touch) {
    for (Touch& t : touches)
        if (t.fingerId == touch.fingerId) {
            t = touch;
            return;
        }
    touches.push_back(touch);
}

// Touches that ended last frame are gone; the rest stand still unless an event moves them.
void AgeTouches(std::vector<Touch>& touches) {
    std::vector<Touch> kept;
    for (Touch t : touches) {
        // An ended touch stays readable for the frame in which its end was applied and is dropped
        // here at the start of the next one.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        kept.push_back(t);
    }
    touches = std::move(kept);
}

void ApplyKey(State& s, int code, bool down) {
    // An edge needs a change of state, so a repeated down event gives no second press. Down and up
    // in one frame set both edges and leave the key released.
    if (down && !s.keys[code]) s.keysDown[code] = true;
    if (!down && s.keys[code]) s.keysUp[code] = true;
    s.keys[code] = down;
}

// Button N of any joystick follows the same button of joysticks 1 to 4.
void DeriveAnyJoystickButtons(State& s) {
    constexpr int Any = static_cast<int>(KeyCode::JoystickButton0);
    constexpr int First = static_cast<int>(KeyCode::Joystick1Button0);
    for (int button = 0; button < JoystickButtonCount; ++button) {
        bool held = false, down = false, up = false;
        // Steps through the same button on each joystick: button 3 visits 353, 373, 393 and 413,
        // and the result goes to 333.
        for (int code = First + button; code < KeyCodeCount; code += JoystickButtonCount) {
            held = held || s.keys[code];
            down = down || s.keysDown[code];
            up = up || s.keysUp[code];
        }
        int any = Any + button;
        // The four joysticks act as one button. If joystick 2 presses while joystick 1 already
        // holds, there is no new press, and the release comes only once none of them holds it.
        s.keysDown[any] = down && !s.keysBefore[any];
        s.keysUp[any] = up && !held;
        s.keys[any] = held;
    }
}

}  // namespace

bool Input::GetKey(KeyCode key) { return ValidKey(key) && TheState().keys[static_cast<int>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && TheState().keysDown[static_cast<int>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && TheState().keysUp[static_cast<int>(key)]; }

namespace {
template <class Read>
bool ByName(std::string_view name, Read read) {
    // The name "none" is known and yields KeyCode::None, which the KeyCode overloads read as
    // false, so it logs nothing.
    auto key = KeyFromName(name);
    if (!key) {
        ReportUnknown("Key", name);
        return false;
    }
    return read(*key);
}
}  // namespace

bool Input::GetKey(std::string_view name) { return ByName(name, [](KeyCode k) { return GetKey(k); }); }
bool Input::GetKeyDown(std::string_view name) { return ByName(name, [](KeyCode k) { return GetKeyDown(k); }); }
bool Input::GetKeyUp(std::string_view name) { return ByName(name, [](KeyCode k) { return GetKeyUp(k); }); }

const std::vector<std::string>& Input::GetJoystickNames() { return TheState().joystickNames; }

float Input::GetAxisRaw(std::string_view name) {
    int index = AxisIndex(name);
    if (index < 0) {
        ReportUnknown("Input axis", name);
        return 0;
    }
    return TheState().axes[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int button) { return ValidButton(button) && TheState().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && TheState().pressed[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && TheState().released[button]; }
Vector2 Input::mousePosition() { return TheState().mouse; }

int Input::touchCount() { return static_cast<int>(TheState().touches.size()); }

namespace {
Touch TouchAt(const std::vector<Touch>& touches, int index) {
    // An index out of range gives a default Touch, whose phase is Began and finger 0. It cannot be
    // told from a real touch, so callers must stay below the touch count.
    if (index < 0 || index >= static_cast<int>(touches.size())) return {};
    return touches[static_cast<std::size_t>(index)];
}
}  // namespace

Touch Input::GetTouch(int index) { return TouchAt(TheState().touches, index); }

bool Input::touchSupported() { return TheState().touchSupported; }
void Input::touchSupported(bool value) { TheState().touchSupported = value; }

int Input::touchpadTouchCount() { return static_cast<int>(TheState().touchpadTouches.size()); }

Touch Input::GetTouchpadTouch(int index) { return TouchAt(TheState().touchpadTouches, index); }

Vector2 Input::touchpadSize() { return TheState().touchpadSize; }
void Input::touchpadSize(Vector2 size) { TheState().touchpadSize = size; }

bool Input::PrimaryPointerDown() {
    if (GetMouseButtonDown(0)) return true;
    // Touch events are stored even when touch is marked as unsupported; here they then do not
    // count as the pointer.
    if (!touchSupported()) return false;
    for (const Touch& t : TheState().touches)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

CursorLockMode Input::cursorLockState() { return TheState().cursorLock; }
void Input::cursorLockState(CursorLockMode value) { TheState().cursorLock = value; }

const std::string& Input::deviceModel() { return TheState().deviceModel; }
void Input::deviceModel(std::string value) { TheState().deviceModel = std::move(value); }

void Input::QueueKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;
    // The mouse's codes are its buttons.
    int mouseButton = static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0);
    // Mouse codes take the mouse path so that both views of a button stay in step: 325 becomes
    // button 2. Codes 326 to 329 become buttons 3 to 6, which QueueMouseButton drops.
    if (mouseButton >= 0 && key < KeyCode::JoystickButton0) {
        QueueMouseButton(mouseButton, down);
        return;
    }
    // Button N of any joystick is pressed on joystick 1.
    if (auto joy = AsJoystickButton(key); joy && joy->joystick == 0) key = JoystickButtonKey(1, joy->button);
    // The key is now a concrete one: 333 was turned into 353, and DeriveAnyJoystickButtons sets
    // 333 from it. An event on 333 itself would be overwritten there.
    InputEvent e(InputEvent::Kind::Key);
    e.code = static_cast<int>(key);
    e.down = down;
    TheState().queue.push_back(std::move(e));
}

void Input::QueueJoystickButton(int joystick, int button, bool down) {
    // JoystickButtonKey takes 0 as any joystick, so 0 has to be refused before the call.
    if (joystick < 1) return;
    KeyCode key = JoystickButtonKey(joystick, button);
    if (key != KeyCode::None) QueueKey(key, down);
}

void Input::QueueJoystickNames(std::vector<std::string> names) {
    InputEvent e(InputEvent::Kind::Names);
    e.names = std::move(names);
    TheState().queue.push_back(std::move(e));
}

void Input::QueueAxis(std::string_view name, float value) {
    int index = AxisIndex(name);
    FAIL_IF(index < 0, "Input::QueueAxis: unknown axis '" + std::string(name) + "'");
    FAIL_IF(!std::isfinite(value), "Input::QueueAxis: the value of '" + std::string(name) + "' is not finite");
    // A finite value is stored as given, with no clamping.
    InputEvent e(InputEvent::Kind::Axis);
    e.code = index;
    e.value = value;
    TheState().queue.push_back(std::move(e));
}

void Input::QueueMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    InputEvent e(InputEvent::Kind::Button);
    e.code = button;
    e.down = down;
    TheState().queue.push_back(std::move(e));
}

void Input::QueueMousePosition(Vector2 position) {
    InputEvent e(InputEvent::Kind::Position);
    e.position = position;
    TheState().queue.push_back(std::move(e));
}

void Input::QueueTouch(Touch touch) {
    InputEvent e(InputEvent::Kind::Touch);
    e.touch = touch;
    TheState().queue.push_back(std::move(e));
}

void Input::QueueTouchpadTouch(Touch touch) {
    InputEvent e(InputEvent::Kind::TouchpadTouch);
    e.touch = touch;
    TheState().queue.push_back(std::move(e));
}

void Input::ApplyQueued() {
    State& s = TheState();
    s.pressed.fill(false);
    s.released.fill(false);
    // Must be copied before the events are played, while keys still holds last frame's state.
    s.keysBefore = s.keys;
    s.keysDown.reset();
    s.keysUp.reset();
    // The mouse axes are movements and fall back to 0; the joystick axes are positions and keep
    // their last value.
    s.axes[MouseXAxis] = s.axes[MouseYAxis] = s.axes[ScrollAxis] = 0;
    AgeTouches(s.touches);
    AgeTouches(s.touchpadTouches);
    // Swapped with a kept scratch list, so neither loses its capacity from frame to frame.
    static std::vector<InputEvent> queue;
    // Last frame's events stay in the scratch list until here. It has to be emptied before the
    // swap, or they would return to the live queue and be played again.
    queue.clear();
    queue.swap(s.queue);
    for (InputEvent& e : queue) {
        switch (e.kind) {
            case InputEvent::Kind::Key: ApplyKey(s, e.code, e.down); break;
            case InputEvent::Kind::Axis: s.axes[static_cast<std::size_t>(e.code)] = e.value; break;
            case InputEvent::Kind::Names: s.joystickNames = std::move(e.names); break;
            case InputEvent::Kind::Button:
                if (e.down && !s.held[e.code]) s.pressed[e.code] = true;
                if (!e.down && s.held[e.code]) s.released[e.code] = true;
                s.held[e.code] = e.down;
                // The button is mirrored into its key code, so GetKey on Mouse0 agrees with
                // GetMouseButton(0).
                ApplyKey(s, static_cast<int>(KeyCode::Mouse0) + e.code, e.down);
                break;
            case InputEvent::Kind::Position: s.mouse = e.position; break;
            case InputEvent::Kind::Touch: ApplyTouch(s.touches, e.touch); break;
            case InputEvent::Kind::TouchpadTouch: ApplyTouch(s.touchpadTouches, e.touch); break;
        }
    }
    // Has to follow the loop, since it reads the final held states and edges of the single
    // joysticks.
    DeriveAnyJoystickButtons(s);
    GamepadDevices::ApplyQueued();
}

void Input::Reset() {
    // Drops events still queued, returns the settings to their defaults and forgets the reported
    // names, so an unknown name is logged again.
    TheState() = State{};
    GamepadDevices::Reset();
}

}  // namespace Engine
