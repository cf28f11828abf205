// The joypad layer's slots, their refresh and their events.
#include "input/OVJoypadManager.h"

#include "engine/core/TypeInfo.h"

const Engine::TypeInfo& OVJoypadManager::Type() {
    static const auto info = Engine::TypeInfo::Define<OVJoypadManager, Engine::Behaviour>("OVJoypadManager");
    return info;
}

const std::vector<OVJoypadState>& OVJoypadManager::joypads() const {
    return _joypads && !_joypads->empty() ? *_joypads : _dummyDevice;
}

OVJoypadState OVJoypadManager::activeJoypad() const {
    Engine::GamepadDeviceId active = Engine::GamepadDevices::activeDevice();
    if (active)
        for (const OVJoypadState& state : joypads())
            if (state.device == active) return state;
    return _dummyDevice.front();
}

void OVJoypadManager::RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name) {
    _joypadHandlers[name] = std::move(callback);
}

void OVJoypadManager::UnregisterJoypadCallback(const std::string& name) { _joypadHandlers.erase(name); }

void OVJoypadManager::Update() {
    if (!_joypads) {
        Engine::GamepadDevices::deviceAttached().AddListener({this, &OVJoypadManager::OnDeviceAttached});
        _joypads.emplace();
        for (Engine::GamepadDeviceId device : Engine::GamepadDevices::devices()) OnDeviceAttached(device);
    }
    for (std::size_t i = 0; i < _joypads->size(); ++i) {
        (*_joypads)[i].index = static_cast<std::int32_t>(i);
        (*_joypads)[i].Refresh();
    }
    RaiseEvents();
}

void OVJoypadManager::RaiseEvents() {
    using Source = OVJoypadEventSource;
    struct ButtonEvents {
        OVGamepadBoolState OVJoypadState::*field;
        Source down, up;
    };
    static constexpr ButtonEvents Buttons[] = {
        {&OVJoypadState::connected, Source::Connected, Source::Disconnected},
        {&OVJoypadState::buttonA, Source::ButtonADown, Source::ButtonAUp},
        {&OVJoypadState::buttonB, Source::ButtonBDown, Source::ButtonBUp},
        {&OVJoypadState::buttonX, Source::ButtonXDown, Source::ButtonXUp},
        {&OVJoypadState::buttonY, Source::ButtonYDown, Source::ButtonYUp},
        {&OVJoypadState::leftShoulder, Source::LeftShoulderDown, Source::LeftShoulderUp},
        {&OVJoypadState::rightShoulder, Source::RightShoulderDown, Source::RightShoulderUp},
        {&OVJoypadState::leftTrigger, Source::LeftTriggerDown, Source::LeftTriggerUp},
        {&OVJoypadState::rightTrigger, Source::RightTriggerDown, Source::RightTriggerUp},
        {&OVJoypadState::dPadEast, Source::DpadEastDown, Source::DpadEastUp},
        {&OVJoypadState::dPadWest, Source::DpadWestDown, Source::DpadWestUp},
        {&OVJoypadState::dPadNorth, Source::DpadNorthDown, Source::DpadNorthUp},
        {&OVJoypadState::dPadSouth, Source::DpadSouthDown, Source::DpadSouthUp},
    };
    // Index by slot: a callback may attach nothing (notices come from the library's update), but stay safe anyway.
    for (std::size_t i = 0; i < _joypads->size(); ++i) {
        _evt.joypad = (*_joypads)[i];
        const OVJoypadState& pad = _evt.joypad;
        for (const ButtonEvents& b : Buttons) {
            const OVGamepadBoolState& state = pad.*b.field;
            if (state.changed) SendEvent(state.state ? b.down : b.up);
        }
        if (pad.leftThumbStickX.difference != 0 || pad.leftThumbStickY.difference != 0)
            SendEvent(Source::LeftThumbstick);
        if (pad.rightThumbStickX.difference != 0 || pad.rightThumbStickY.difference != 0)
            SendEvent(Source::RightThumbstick);
    }
}

void OVJoypadManager::SendEvent(OVJoypadEventSource source) {
    _evt.source = source;
    // Over a snapshot, so a callback may register or unregister callbacks.
    const auto handlers = _joypadHandlers;
    for (const auto& [name, callback] : handlers) callback(_evt);
}

void OVJoypadManager::OnDeviceAttached(Engine::GamepadDeviceId device) {
    const Engine::GamepadDevice* pad = Engine::GamepadDevices::Find(device);
    if (!pad || !pad->known() || !pad->supported() || !pad->attached()) return;
    if (_joypads) {
        for (std::size_t i = 0; i < _joypads->size(); ++i) {
            OVJoypadState& slot = (*_joypads)[i];
            const Engine::GamepadDevice* held = Engine::GamepadDevices::Find(slot.device);
            if (slot.device == device || !held || !held->attached()) {
                if (slot.device == device && slot.connected.state) return;  // already here and reported
                // The slot starts empty with its new device rather than being refreshed here: this frame's refresh
                // then reports the connection and any button already held, as it does for a new slot, instead of
                // using those edges up before anyone reads them.
                slot = OVJoypadState{};
                slot.index = static_cast<std::int32_t>(i);
                slot.device = device;
                // One pad drives one player: a later slot still naming this device lets it go.
                for (std::size_t j = 0; j < _joypads->size(); ++j)
                    if (j != i && (*_joypads)[j].device == device) (*_joypads)[j].device = {};
                return;
            }
        }
    }
    std::vector<OVJoypadState> grown = _joypads ? *_joypads : std::vector<OVJoypadState>{};
    OVJoypadState fresh;
    fresh.device = device;
    grown.push_back(fresh);
    _joypads = std::move(grown);
}
