// OVJoypadManager: the service kit's joypad layer: one snapshot per pad the device library reports, refreshed each
// frame, with named callbacks for its button, stick and connection events.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "input/OVJoypadEvent.h"
#include "input/OVJoypadState.h"

class OVJoypadManager : public Engine::Behaviour {
public:
    // The pad states, or one empty, not connected state when there are none yet: never empty.
    const std::vector<OVJoypadState>& joypads() const;
    // A copy of the first state whose device gave input last, or of the empty state.
    OVJoypadState activeJoypad() const;

    // Stores the callback under the name, replacing one stored under it.
    void RegisterJoypadCallback(OVJoypadCallback callback, const std::string& name);
    void UnregisterJoypadCallback(const std::string& name);

    // The device library's attach notice.
    void OnDeviceAttached(Engine::GamepadDeviceId device);

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    void SendEvent(OVJoypadEventSource source);
    void RaiseEvents();

    std::map<std::string, OVJoypadCallback> _joypadHandlers;
    std::vector<OVJoypadState> _dummyDevice{OVJoypadState{}};
    std::optional<std::vector<OVJoypadState>> _joypads;  // absent until the first frame; slots are never removed
    OVJoypadEvent _evt;
};
