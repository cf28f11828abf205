// GamepadDevices: the gamepad device library as the platform offers it: devices with sticks, D-pad, action buttons,
// triggers, bumpers and a command button; attach and detach notices; the device that gave input last. Device events
// are queued by tests or the runner and applied at the start of the next frame, with the rest of the input.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

namespace Engine {

// Names a device for the whole process; 0 is none. Ids are never reused.
struct GamepadDeviceId {
    int value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const GamepadDeviceId&) const = default;
};

enum class GamepadDeviceButton {
    Action1, Action2, Action3, Action4,
    LeftBumper, RightBumper, Command,
    DPadLeft, DPadRight, DPadUp, DPadDown,
    Count
};

// Sticks read -1 to 1 with y positive for up; triggers 0 to 1.
enum class GamepadDeviceAxis { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger, Count };

class GamepadDevice {
public:
    static constexpr float TriggerThreshold = 0.5f;  // a trigger past this counts as pressed

    GamepadDeviceId id() const { return _id; }
    const std::string& name() const { return _name; }
    bool attached() const { return _attached; }
    // The library has a layout for this kind of device.
    bool known() const { return _known; }
    // The kind of device works on the running platform.
    bool supported() const { return _supported; }

    bool IsPressed(GamepadDeviceButton button) const;
    float GetAxis(GamepadDeviceAxis axis) const;
    Vector2 leftStick() const;
    Vector2 rightStick() const;
    // From the four directions: x right minus left, y up minus down.
    Vector2 dPad() const;
    bool leftTriggerPressed() const { return GetAxis(GamepadDeviceAxis::LeftTrigger) > TriggerThreshold; }
    bool rightTriggerPressed() const { return GetAxis(GamepadDeviceAxis::RightTrigger) > TriggerThreshold; }

private:
    friend class GamepadDevices;
    GamepadDeviceId _id;
    std::string _name;
    bool _attached = false;
    bool _known = true;
    bool _supported = true;
    std::array<bool, static_cast<int>(GamepadDeviceButton::Count)> _buttons{};
    std::array<float, static_cast<int>(GamepadDeviceAxis::Count)> _axes{};
};

class GamepadDevices {
public:
    static constexpr int MaxDevices = 64;  // devices one run may see

    // The attached devices, in the order they arrived.
    static std::vector<GamepadDeviceId> devices();
    // Null for none or an unknown id.
    static const GamepadDevice* Find(GamepadDeviceId id);
    // The device that gave input last; none before any input.
    static GamepadDeviceId activeDevice();
    // Raised by the library's manager component, in its frame update, once for each device attached since the
    // last input phase.
    static Event<GamepadDeviceId>& deviceAttached();

    // A device already attached when the engine starts: present at once, with no notice. None past MaxDevices.
    static GamepadDeviceId AddPresentDevice(std::string name, bool known = true, bool supported = true);
    // Events for the next frame. QueueAttach names the new device at once; None past MaxDevices.
    static GamepadDeviceId QueueAttach(std::string name, bool known = true, bool supported = true);
    // The same device comes back, keeping its id (and its controls released).
    static void QueueReattach(GamepadDeviceId id);
    static void QueueDetach(GamepadDeviceId id);
    static void QueueButton(GamepadDeviceId id, GamepadDeviceButton button, bool down);
    // A value that is not finite is refused; sticks are clamped to -1..1 and triggers to 0..1.
    static void QueueAxis(GamepadDeviceId id, GamepadDeviceAxis axis, float value);

    // Engine-internal: the input phase and start-up.
    static void ApplyQueued();
    static void Reset();
    // The manager component's frame update: raises the pending attach notices.
    static void RaiseNotices();

private:
    static GamepadDevice* MakeDevice(std::string name, bool known, bool supported);
};

// The library's manager component; the notices reach listeners from its frame update.
class GamepadDeviceManager : public Behaviour {
public:
    static const TypeInfo& Type();

protected:
    void Update() override;
};

}  // namespace Engine
