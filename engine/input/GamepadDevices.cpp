// The device library's devices, its queue of device events and its manager component.
#include "engine/input/GamepadDevices.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace Engine {
namespace {

// Keeps the game controllers of a run and plays their input from a queue. The Queue functions
// check their arguments and append events; ApplyQueued then carries them out in order on the
// devices' state. A device that becomes attached there leaves a notice, which the manager
// component's Update hands to the listeners through RaiseNotices. Update has to run between two
// ApplyQueued calls, because each call first drops the notices still waiting. All of this works on
// one shared Library, which Reset empties.
struct DeviceEvent {
    enum class Kind { Attach, Reattach, Detach, Button, Axis } kind;
    GamepadDeviceId id;
    // The button's or axis's index, depending on the kind; `down` goes with Button and `value`
    // with Axis.
    int control = 0;
    bool down = false;
    float value = 0;
};

// Detached devices stay in `all`, so their ids can still be found and attached again. Holding them
// by unique_ptr keeps a device's address fixed while the vector grows.
struct Library {
    std::vector<std::unique_ptr<GamepadDevice>> all;  // every device of the run, by arrival
    std::vector<GamepadDeviceId> order;                // attached ones, in the order they (last) arrived
    std::vector<DeviceEvent> queue;
    std::vector<GamepadDeviceId> pendingNotices;
    GamepadDeviceId active;
    Event<GamepadDeviceId> attached;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// Ids run on over engine restarts, so a device of an earlier run is never mistaken for a new one.
int& NextId() {
    static int next = 1;
    return next;
}

bool ValidButton(GamepadDeviceButton button) {
    // The lower bound is tested as an int to catch negative values cast to the enumeration; Count
    // itself is not a button.
    return static_cast<int>(button) >= 0 && button < GamepadDeviceButton::Count;
}
bool ValidAxis(GamepadDeviceAxis axis) { return static_cast<int>(axis) >= 0 && axis < GamepadDeviceAxis::Count; }

}  // namespace

bool GamepadDevice::IsPressed(GamepadDeviceButton button) const {
    // The check comes first so that a bad value reads as not pressed instead of indexing outside
    // the array.
    return ValidButton(button) && _buttons[static_cast<std::size_t>(button)];
}

float GamepadDevice::GetAxis(GamepadDeviceAxis axis) const {
    return ValidAxis(axis) ? _axes[static_cast<std::size_t>(axis)] : 0.0f;
}

Vector2 GamepadDevice::leftStick() const {
    return {GetAxis(GamepadDeviceAxis::LeftStickX), GetAxis(GamepadDeviceAxis::LeftStickY)};
}
Vector2 GamepadDevice::rightStick() const {
    return {GetAxis(GamepadDeviceAxis::RightStickX), GetAxis(GamepadDeviceAxis::RightStickY)};
}

// Opposite buttons cancel out: left and right together give x 0. Right and up give (1, 1), which
// is not scaled to length 1.
Vector2 GamepadDevice::dPad() const {
    auto value = [this](GamepadDeviceButton b) { return IsPressed(b) ? 1.0f : 0.0f; };
    return {value(GamepadDeviceButton::DPadRight) - value(GamepadDeviceButton::DPadLeft),
            value(GamepadDeviceButton::DPadUp) - value(GamepadDeviceButton::DPadDown)};
}

std::vector<GamepadDeviceId> GamepadDevices::devices() { return TheLibrary().order; }

// Finds detached devices too. An empty id or one from before a Reset gives null.
const GamepadDevice* GamepadDevices::Find(GamepadDeviceId id) {
    if (!id) return nullptr;
    for (const auto& device : TheLibrary().all)
        if (device->_id == id) return device.get();
    return nullptr;
}

GamepadDeviceId GamepadDevices::activeDevice() { return TheLibrary().active; }

Event<GamepadDeviceId>& GamepadDevices::deviceAttached() { return TheLibrary().attached; }

GamepadDevice* GamepadDevices::MakeDevice(std::string name, bool known, bool supported) {
    Library& library = TheLibrary();
    // Detaching does not shrink `all`, so the limit counts every device made since the last Reset,
    // not just those attached now.
    FAIL_IF_V(static_cast<int>(library.all.size()) >= MaxDevices, nullptr,
              "GamepadDevices: no more than " + std::to_string(MaxDevices) + " devices");
    auto device = std::unique_ptr<GamepadDevice>(new GamepadDevice());
    device->_id = GamepadDeviceId{NextId()++};
    device->_name = std::move(name);
    device->_known = known;
    device->_supported = supported;
    library.all.push_back(std::move(device));
    return library.all.back().get();
}

// For a device that is simply there: it is attached at once, without the queue, and no notice is
// raised for it.
GamepadDeviceId GamepadDevices::AddPresentDevice(std::string name, bool known, bool supported) {
    GamepadDevice* device = MakeDevice(std::move(name), known, supported);
    if (!device) return {};
    device->_attached = true;
    TheLibrary().order.push_back(device->_id);
    return device->_id;
}

// The device exists and has its id right away but is attached when ApplyQueued reaches the event.
// Buttons and axes queued after this call in the same batch therefore already count.
GamepadDeviceId GamepadDevices::QueueAttach(std::string name, bool known, bool supported) {
    GamepadDevice* device = MakeDevice(std::move(name), known, supported);
    if (!device) return {};
    TheLibrary().queue.push_back({DeviceEvent::Kind::Attach, device->_id});
    return device->_id;
}

void GamepadDevices::QueueReattach(GamepadDeviceId id) {
    if (Find(id)) TheLibrary().queue.push_back({DeviceEvent::Kind::Reattach, id});
}

void GamepadDevices::QueueDetach(GamepadDeviceId id) {
    if (Find(id)) TheLibrary().queue.push_back({DeviceEvent::Kind::Detach, id});
}

void GamepadDevices::QueueButton(GamepadDeviceId id, GamepadDeviceButton button, bool down) {
    if (!Find(id) || !ValidButton(button)) return;
    TheLibrary().queue.push_back({DeviceEvent::Kind::Button, id, static_cast<int>(button), down});
}

void GamepadDevices::QueueAxis(GamepadDeviceId id, GamepadDeviceAxis axis, float value) {
    if (!Find(id) || !ValidAxis(axis)) return;
    // Has to come before the clamp, which would let a NaN through because its comparisons with the
    // limits are false.
    FAIL_IF(!std::isfinite(value), "GamepadDevices::QueueAxis: the value is not finite");
    bool trigger = axis == GamepadDeviceAxis::LeftTrigger || axis == GamepadDeviceAxis::RightTrigger;
    // Triggers run from 0 to 1 and the other axes from -1 to 1: -0.5 becomes 0 on a trigger but
    // stays on a stick, and 1.7 becomes 1 on both.
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    TheLibrary().queue.push_back({DeviceEvent::Kind::Axis, id, static_cast<int>(axis), false, value});
}

void GamepadDevices::ApplyQueued() {
    Library& library = TheLibrary();
    // Notices not raised in their frame (no manager running) are dropped, as a library without its manager would.
    library.pendingNotices.clear();
    // The batch is moved out first, so the loop walks a list of its own and the library's queue
    // starts empty again.
    auto queue = std::move(library.queue);
    library.queue.clear();
    for (const DeviceEvent& e : queue) {
        // Find hands out const devices to callers; the library owns them as non-const objects, so
        // the cast is valid.
        auto* device = const_cast<GamepadDevice*>(Find(e.id));
        if (!device) continue;
        switch (e.kind) {
            case DeviceEvent::Kind::Attach:
            case DeviceEvent::Kind::Reattach:
                // A second attach changes nothing: the device keeps its place in the order and
                // gives no further notice.
                if (device->_attached) break;
                device->_attached = true;
                library.order.push_back(e.id);
                library.pendingNotices.push_back(e.id);
                break;
            case DeviceEvent::Kind::Detach:
                if (!device->_attached) break;
                device->_attached = false;
                // Controls held at the moment of detaching are let go, so they do not still read
                // as held after a reattach.
                device->_buttons.fill(false);
                device->_axes.fill(0.0f);
                std::erase(library.order, e.id);
                // No other device takes over here; the active one stays empty until the next
                // button or axis event.
                if (library.active == e.id) library.active = {};
                break;
            case DeviceEvent::Kind::Button:
                if (!device->_attached) break;
                device->_buttons[static_cast<std::size_t>(e.control)] = e.down;
                // Letting a button go makes the device active as much as pressing it does, and so
                // does an axis returning to 0.
                library.active = e.id;
                break;
            case DeviceEvent::Kind::Axis:
                if (!device->_attached) break;
                device->_axes[static_cast<std::size_t>(e.control)] = e.value;
                library.active = e.id;
                break;
        }
    }
}

// Destroys the devices, so pointers from Find end here, and listeners have to be added again. The
// id counter is left alone.
void GamepadDevices::Reset() {
    Library& library = TheLibrary();
    library.all.clear();
    library.order.clear();
    library.queue.clear();
    library.pendingNotices.clear();
    library.active = {};
    library.attached.RemoveAllListeners();
}

void GamepadDevices::RaiseNotices() {
    // The notices are taken out before any listener runs, so a listener that leads to ApplyQueued
    // or Reset cannot change the list being walked.
    auto notices = std::move(TheLibrary().pendingNotices);
    TheLibrary().pendingNotices.clear();
    for (GamepadDeviceId id : notices) TheLibrary().attached.Invoke(id);
}

const TypeInfo& GamepadDeviceManager::Type() {
    static const auto info = TypeInfo::Define<GamepadDeviceManager, Behaviour>("GamepadDeviceManager");
    return info;
}

// With several managers, the first to update empties the list, so each notice is still raised
// once.
void GamepadDeviceManager::Update() { GamepadDevices::RaiseNotices(); }

}  // namespace Engine
