// The gamepad facade: its backend list and the forwarding of each question.
#include "input/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/EngineLoop.h"
#include "input/IGamepadBackend.h"
#include "input/OrvaneGamepadBackend.h"

namespace {

// Sends each gamepad question to the first backend in a shared list that reports a gamepad for the
// player, and gives a neutral answer when none does. The list is built on first use with one
// handle to the live backend, and registered backends go in front of it, so they are asked first.
// Handles are resolved at each question, which lets a destroyed backend drop out or be replaced. A
// reset discards the list, and the next use builds it again.
std::optional<std::vector<GamepadBackendHandle>>& TheList() {
    static std::optional<std::vector<GamepadBackendHandle>> list;
    return list;
}

IGamepadBackend* ResolveLiveBackend() { return OrvaneGamepadBackend::instance(); }

Engine::Vector2 Normalised(Engine::Vector2 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0 ? v / length : Engine::Vector2{0, 0};
}

}  // namespace

IGamepadBackend* GamepadBackendHandle::get() const {
    if (_plain) return _plain.get();
    Engine::Component* component = _component.get();
    // _componentBackend is a plain pointer to the same object, so it may be used only after the
    // component has proved to be alive.
    if (component && !component->isDestroyed()) return _componentBackend;
    if (!_resolve) return nullptr;
    // The live backend makes itself anew when it is gone.
    IGamepadBackend* backend = _resolve();
    // The backend interface is not itself a component, so the cast finds the component side whose
    // lifetime can be watched. A resolved backend that has none is not used, and the result is
    // null.
    auto* asComponent = dynamic_cast<Engine::Component*>(backend);
    _component = asComponent;
    _componentBackend = asComponent ? backend : nullptr;
    return _componentBackend;
}

bool GamepadBackendHandle::operator==(const GamepadBackendHandle& other) const {
    if (_plain || other._plain) return _plain == other._plain;
    // Two handles that resolve to nothing are not equal, so unregistering a dead one removes
    // nothing. Comparing can also make the live backend, since get() resolves it.
    return get() != nullptr && get() == other.get();
}

std::vector<GamepadBackendHandle>& Gamepad::gamepadBackends() {
    auto& list = TheList();
    if (!list) {
        // The static makes this run once, though the list is rebuilt after each reset; otherwise
        // every rebuild would add another reset hook.
        static const bool resetAdded = (Engine::EngineLoop::AddReset([] { ResetBackends(); }), true);
        (void)resetAdded;
        list.emplace();
        GamepadBackendHandle live;
        live._resolve = &ResolveLiveBackend;
        list->push_back(live);
    }
    return *list;
}

// Dropping the list, not just emptying it, is what makes gamepadBackends() put the live backend
// back in.
void Gamepad::ResetBackends() { TheList().reset(); }

IGamepadBackend* Gamepad::BackendFor(int playerNumber) {
    if (playerNumber < 0) return nullptr;
    for (const GamepadBackendHandle& handle : gamepadBackends()) {
        IGamepadBackend* backend = handle.get();
        if (backend && backend->IsGamepadAvailable(playerNumber)) return backend;
    }
    return nullptr;
}

bool Gamepad::IsGamepadAvailable(int playerNumber) { return BackendFor(playerNumber) != nullptr; }

Engine::Vector2 Gamepad::GetAnalogStick(AnalogStick analogStick, int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    if (!backend) return {0, 0};
    Engine::Vector2 v = backend->GetAnalogStick(analogStick, playerNumber);
    // Only a stick beyond length 1 is scaled back: (1, 1) becomes about (0.71, 0.71), while (0.3,
    // 0.4) keeps its partial tilt.
    return v.x * v.x + v.y * v.y > 1.0f ? Normalised(v) : v;
}

bool Gamepad::GetButton(Button button, int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    return backend && backend->GetButton(button, playerNumber);
}

bool Gamepad::GetButtonDown(Button button, int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    return backend && backend->GetButtonDown(button, playerNumber);
}

bool Gamepad::GetButtonUp(Button button, int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    return backend && backend->GetButtonUp(button, playerNumber);
}

std::string Gamepad::GetGamepadName(int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    return backend ? backend->GetGamepadName(playerNumber) : "None";
}

Gamepad::GamepadType Gamepad::GetGamepadType(int playerNumber) {
    IGamepadBackend* backend = BackendFor(playerNumber);
    return backend ? backend->GetGamepadType(playerNumber) : GamepadType::Unknown;
}

namespace {

// Opposite directions cancel out, and diagonals are scaled to length 1: left with up gives about
// (-0.71, 0.71). Up is positive here, unlike in the raw axes.
template <class Read>
Engine::Vector2 DPadFrom(Read read) {
    Engine::Vector2 sum{0, 0};
    if (read(Gamepad::Button::DPadLeft)) sum.x -= 1;
    if (read(Gamepad::Button::DPadRight)) sum.x += 1;
    if (read(Gamepad::Button::DPadDown)) sum.y -= 1;
    if (read(Gamepad::Button::DPadUp)) sum.y += 1;
    return Normalised(sum);
}

}  // namespace

Engine::Vector2 Gamepad::GetDPad(int playerNumber) {
    return DPadFrom([playerNumber](Button b) { return GetButton(b, playerNumber); });
}

Engine::Vector2 Gamepad::GetDPadDown(int playerNumber) {
    // Only directions pressed in this frame count: pressing up while left is already held gives
    // (0, 1), not a diagonal.
    return DPadFrom([playerNumber](Button b) { return GetButtonDown(b, playerNumber); });
}

void Gamepad::RegisterBackend(GamepadBackendHandle backend) {
    auto& list = gamepadBackends();
    list.insert(list.begin(), std::move(backend));
}

void Gamepad::UnregisterBackend(const GamepadBackendHandle& backend) {
    auto& list = gamepadBackends();
    auto it = std::find(list.begin(), list.end(), backend);
    // Only the first match goes, so a backend registered twice is still in the list once.
    if (it != list.end()) list.erase(it);
}
