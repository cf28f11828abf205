// The engine joystick backend: cached maps, key translation, raw axes and the D-pad and triggers on axes.
#include "input/EngineGamepadBackend.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "input/GamepadUtils.h"

namespace {

// "Joy2 Axis 7" (joysticks 1 to 4, axes 1 to 10), made once. It lives here rather than as an inline static member
// because clang 14 crashes parsing an inline static array of strings sized by the class's own constants.
std::array<std::array<std::string, 10>, 4> AxisNames;

}  // namespace

using Engine::KeyCode;
using A = Gamepad::AnalogAxis;
using B = Gamepad::Button;

const Engine::TypeInfo& EngineGamepadBackend::Type() {
    static const auto info =
        Engine::TypeInfo::Define<EngineGamepadBackend, Engine::Behaviour>("EngineGamepadBackend");
    return info;
}

void EngineGamepadBackend::Awake() {
    Engine::Debug::LogDebug("Creating Engine Gamepad Backend");
    CreateAxisNames();
    AutoSingletonBehaviour::Awake();
    // An instance that did not become the singleton stops here, with an empty axis cache and no
    // hook.
    if (instance() != this) return;
    // One row of ten axes for each of four players, 40 values in all. Axis n of player p sits at p
    // * 10 + n - 1, so player 1's axis 7 is at 16.
    _axisCache.assign(static_cast<std::size_t>(maxControllers * _numberOfAxes), 0.0f);
    // The hook may run after this object is gone, so it holds a Ref and checks it on each call
    // instead of capturing this.
    Engine::Ref<EngineGamepadBackend> self = this;
    Engine::EngineLoop::AddPhaseHook(Engine::FramePhase::EndOfFrame, [self] {
        if (EngineGamepadBackend* backend = self.get(); backend && !backend->isDestroyed()) backend->UpdateAxisCache();
    });
}

void EngineGamepadBackend::CreateAxisNames() {
    // The name table's size is written in plain numbers, so this ties it to the class's constants:
    // changing one without the other fails to compile.
    static_assert(AxisNames.size() == _numberOfJoysticks && AxisNames[0].size() == _numberOfAxes);
    for (int j = 1; j <= _numberOfJoysticks; ++j)
        for (int a = 1; a <= _numberOfAxes; ++a)
            AxisNames[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(a - 1)] =
                "Joy" + std::to_string(j) + " Axis " + std::to_string(a);
}

const std::string& EngineGamepadBackend::GetAxisName(int joystickNumber, int axisNumber) {
    // The result is a reference, so the empty text has to outlive the call.
    static const std::string none;
    if (joystickNumber < 1 || joystickNumber > _numberOfJoysticks || axisNumber < 1 || axisNumber > _numberOfAxes)
        return none;
    return AxisNames[static_cast<std::size_t>(joystickNumber - 1)][static_cast<std::size_t>(axisNumber - 1)];
}

const GamepadMapping::Map* EngineGamepadBackend::GetButtonMapping(int playerNumber) {
    if (playerNumber < 0 || playerNumber >= maxControllers) return nullptr;
    auto p = static_cast<std::size_t>(playerNumber);
    float now = Engine::Time::realtimeSinceStartup();
    // A lookup is needed the first time and once the kept map is more than three seconds old. The
    // null map is kept like any other, so a gamepad plugged in or pulled out can go unnoticed for
    // that long.
    if (!_gamepadMapping[p] || now - _lastMappingCheck[p] > mappingPollFrequency) {
        // Only the address is kept, so the map returned here must stay alive at least until the
        // next lookup.
        _gamepadMapping[p] = &GamepadMapping::GetButtonMapping(playerNumber);
        _lastMappingCheck[p] = now;
    }
    return _gamepadMapping[p];
}

Gamepad::GamepadType EngineGamepadBackend::GetGamepadType(int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    return map ? map->type : Gamepad::GamepadType::Unknown;
}

std::string EngineGamepadBackend::GetGamepadName(int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    return map && map != &GamepadMapping::nullMapping() ? map->name : std::string();
}

bool EngineGamepadBackend::IsGamepadAvailable(int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    // The null map means no gamepad and is recognised by its address, so a copy of it would pass
    // for a real one.
    return map && map != &GamepadMapping::nullMapping();
}

KeyCode EngineGamepadBackend::TranslateKeycode(KeyCode keycode, int playerNumber) {
    if (playerNumber < 0 || playerNumber >= maxControllers) return keycode;
    auto joy = Engine::AsJoystickButton(keycode);
    // Joystick 0 stands for any joystick. Only such codes are rewritten, and a code already tied
    // to one joystick stays.
    if (!joy || joy->joystick != 0) return keycode;
    // Players count from 0 and joysticks from 1: button 3 of any joystick becomes button 3 of
    // joystick 2 for player 1.
    return Engine::JoystickButtonKey(playerNumber + 1, joy->button);
}

KeyCode EngineGamepadBackend::TranslateButton(Gamepad::Button button, int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    return map ? TranslateKeycode(map->ButtonCode(button), playerNumber) : KeyCode::None;
}

float EngineGamepadBackend::GetRawAxis(Gamepad::AnalogAxis axis, int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    // Axis number 0 means that the map has no such axis; real axes count from 1.
    int n = map ? map->AxisNumber(axis) : 0;
    return n == 0 ? 0.0f : Engine::Input::GetAxisRaw(GetAxisName(playerNumber + 1, n));
}

float EngineGamepadBackend::GetLastRawAxis(Gamepad::AnalogAxis axis, int playerNumber) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    int n = map ? map->AxisNumber(axis) : 0;
    if (n == 0 || _axisCache.empty()) return 0.0f;
    // The player number needs no check of its own: outside 0 to 3 there is no map, so n was 0 and
    // the method has returned.
    return _axisCache[static_cast<std::size_t>(playerNumber * _numberOfAxes + n - 1)];
}

// Running at the end of the frame makes the cache hold the previous frame's values while the next
// frame's queries run. Filled before those queries, it would equal the current values and no press
// or release on an axis would show. Only the axes the map lists are refreshed, and a player
// without a gamepad keeps the old row.
void EngineGamepadBackend::UpdateAxisCache() {
    for (int p = 0; p < maxControllers; ++p) {
        if (!IsGamepadAvailable(p)) continue;
        for (int n : GetButtonMapping(p)->axesUsed)
            _axisCache[static_cast<std::size_t>(p * _numberOfAxes + n - 1)] =
                Engine::Input::GetAxisRaw(GetAxisName(p + 1, n));
    }
}

Engine::Vector2 EngineGamepadBackend::GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) {
    A x, y;
    switch (analogStick) {
        case Gamepad::AnalogStick::LeftAnalog: x = A::LeftAnalogX, y = A::LeftAnalogY; break;
        case Gamepad::AnalogStick::RightAnalog: x = A::RightAnalogX, y = A::RightAnalogY; break;
        // Returning here keeps x and y from being read unset.
        default: return {0, 0};
    }
    return {GamepadUtils::ApplyDeadZone(GetRawAxis(x, playerNumber), GamepadUtils::defaultAnalogDeadzone),
            GamepadUtils::ApplyDeadZone(GetRawAxis(y, playerNumber), GamepadUtils::defaultAnalogDeadzone)};
}

namespace {

// A threshold crossed on one side of an axis: held past it, went down when it crossed in, up when it crossed out.
struct AxisButton {
    A axis;
    float threshold;
    bool negative;  // held below -threshold instead of above +threshold
};

using Edge = EngineGamepadBackend::Edge;

bool Answer(float now, float before, AxisButton b, Edge edge) {
    // Both tests are strict, so a value exactly on the threshold is neither past nor inside. With
    // a threshold of 0.6, going from 0.5 to 0.7 is Down and from 0.7 to 0.5 is Up; a negative
    // button mirrors this around zero.
    auto past = [&b](float v) { return b.negative ? v < -b.threshold : v > b.threshold; };
    auto inside = [&b](float v) { return b.negative ? v > -b.threshold : v < b.threshold; };
    switch (edge) {
        case Edge::Held: return past(now);
        case Edge::Down: return inside(before) && past(now);
        case Edge::Up: return past(before) && inside(now);
    }
    return false;
}

}  // namespace

// Answers all three button queries. A key code in the map decides alone; only a button without one
// is read as a threshold on an axis, and only the D-pad and the triggers have such a reading.
bool EngineGamepadBackend::ReadButton(Gamepad::Button button, int playerNumber, Edge edge) {
    const GamepadMapping::Map* map = GetButtonMapping(playerNumber);
    if (!map || button == B::NullButton) return false;
    KeyCode code = TranslateButton(button, playerNumber);
    if (code != KeyCode::None) {
        switch (edge) {
            case Edge::Held: return Engine::Input::GetKey(code);
            case Edge::Down: return Engine::Input::GetKeyDown(code);
            case Edge::Up: return Engine::Input::GetKeyUp(code);
        }
    }
    // An axis pair counts only when both of its axes are mapped; with one missing, neither of its
    // buttons is read from an axis.
    bool dPadOnAxes = map->AxisNumber(A::DPadX) != 0 && map->AxisNumber(A::DPadY) != 0;
    bool triggersOnAxes = map->AxisNumber(A::LeftTrigger) != 0 && map->AxisNumber(A::RightTrigger) != 0;
    AxisButton axisButton{};
    switch (button) {
        case B::DPadLeft: axisButton = {A::DPadX, 0.5f, true}; break;
        case B::DPadRight: axisButton = {A::DPadX, 0.5f, false}; break;
        // Up is the negative side because the raw y axis is positive for down.
        case B::DPadUp: axisButton = {A::DPadY, 0.5f, true}; break;
        case B::DPadDown: axisButton = {A::DPadY, 0.5f, false}; break;
        case B::LeftTrigger: axisButton = {A::LeftTrigger, 0.6f, false}; break;
        case B::RightTrigger: {
            // When both triggers share one axis, the left one is its positive half and the right
            // one its negative half: +0.8 holds the left, -0.8 the right. On an axis of its own
            // the right trigger is positive too.
            bool shared = map->AxisNumber(A::RightTrigger) == map->AxisNumber(A::LeftTrigger);
            axisButton = {A::RightTrigger, 0.6f, shared};
            break;
        }
        default: return false;
    }
    bool isDPad = axisButton.axis == A::DPadX || axisButton.axis == A::DPadY;
    if (isDPad ? !dPadOnAxes : !triggersOnAxes) return false;
    // The current value comes from the engine and the earlier one from the cache. Both are raw,
    // without the dead zone, so they compare on the same scale.
    return Answer(GetRawAxis(axisButton.axis, playerNumber), GetLastRawAxis(axisButton.axis, playerNumber), axisButton,
                  edge);
}

bool EngineGamepadBackend::GetButton(Gamepad::Button button, int playerNumber) {
    return ReadButton(button, playerNumber, Edge::Held);
}
bool EngineGamepadBackend::GetButtonUp(Gamepad::Button button, int playerNumber) {
    return ReadButton(button, playerNumber, Edge::Up);
}
bool EngineGamepadBackend::GetButtonDown(Gamepad::Button button, int playerNumber) {
    return ReadButton(button, playerNumber, Edge::Down);
}
