// The pointer state and its queue of events.
#include "engine/input/Input.h"

#include <array>

namespace Engine {
namespace {

constexpr int ButtonCount = 3;

struct Event {
    enum class Kind { Button, Position, Touch } kind;
    int button = 0;
    bool down = false;
    Vector2 position{0, 0};
    Touch touch;
};

struct State {
    std::array<bool, ButtonCount> held{};
    std::array<bool, ButtonCount> pressed{};
    std::array<bool, ButtonCount> released{};
    Vector2 mouse{0, 0};
    std::vector<Touch> touches;
    std::vector<Event> queue;
    bool touchSupported = true;
};

State& TheState() {
    static State state;
    return state;
}

bool ValidButton(int button) { return button >= 0 && button < ButtonCount; }

}  // namespace

bool Input::GetMouseButton(int button) { return ValidButton(button) && TheState().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && TheState().pressed[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && TheState().released[button]; }
Vector2 Input::mousePosition() { return TheState().mouse; }

int Input::touchCount() { return static_cast<int>(TheState().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = TheState().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) return {};
    return touches[static_cast<std::size_t>(index)];
}

bool Input::touchSupported() { return TheState().touchSupported; }
void Input::touchSupported(bool value) { TheState().touchSupported = value; }

bool Input::PrimaryPointerDown() {
    if (GetMouseButtonDown(0)) return true;
    if (!touchSupported()) return false;
    for (const Touch& t : TheState().touches)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

void Input::QueueMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    TheState().queue.push_back({Event::Kind::Button, button, down, {}, {}});
}

void Input::QueueMousePosition(Vector2 position) {
    TheState().queue.push_back({Event::Kind::Position, 0, false, position, {}});
}

void Input::QueueTouch(Touch touch) { TheState().queue.push_back({Event::Kind::Touch, 0, false, {}, touch}); }

void Input::ApplyQueued() {
    State& s = TheState();
    s.pressed.fill(false);
    s.released.fill(false);
    // Touches that ended last frame are gone; the rest stand still unless an event moves them.
    std::vector<Touch> kept;
    for (Touch t : s.touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        kept.push_back(t);
    }
    s.touches = std::move(kept);
    auto queue = std::move(s.queue);
    s.queue.clear();
    for (const Event& e : queue) {
        switch (e.kind) {
            case Event::Kind::Button:
                if (e.down && !s.held[e.button]) s.pressed[e.button] = true;
                if (!e.down && s.held[e.button]) s.released[e.button] = true;
                s.held[e.button] = e.down;
                break;
            case Event::Kind::Position: s.mouse = e.position; break;
            case Event::Kind::Touch: {
                bool found = false;
                for (Touch& t : s.touches)
                    if (t.fingerId == e.touch.fingerId) {
                        t = e.touch;
                        found = true;
                    }
                if (!found) s.touches.push_back(e.touch);
                break;
            }
        }
    }
}

void Input::Reset() { TheState() = State{}; }

}  // namespace Engine
