// Gamepad: the one place the game asks about gamepads, per local player, answered by the first backend in its
// list that has the player's pad.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class IGamepadBackend;

// One entry of the backend list: a plain backend object, or a backend component known by a checked handle, so a
// destroyed component is never called.
class GamepadBackendHandle {
public:
    template <class T>
    GamepadBackendHandle(std::shared_ptr<T> backend) : _plain(std::move(backend)) {}
    template <class T>
    GamepadBackendHandle(T* component)
        : _component(static_cast<Engine::Component*>(component)), _componentBackend(component) {}

    // Null once the component is destroyed; a live-backend entry then looks its backend up anew.
    IGamepadBackend* get() const;
    bool operator==(const GamepadBackendHandle& other) const;

private:
    friend class Gamepad;
    GamepadBackendHandle() = default;
    std::shared_ptr<IGamepadBackend> _plain;
    mutable Engine::Ref<Engine::Component> _component;
    mutable IGamepadBackend* _componentBackend = nullptr;
    IGamepadBackend* (*_resolve)() = nullptr;  // set for the live backend's entry
};

class Gamepad {
public:
    enum class Button : std::int32_t {
        NullButton = -1,
        Start = 0,
        Select = 1,
        Cross = 2,
        Square = 3,
        Triangle = 4,
        Circle = 5,
        LeftShoulder = 6,
        RightShoulder = 7,
        LeftTrigger = 8,
        RightTrigger = 9,
        DPadLeft = 10,
        DPadRight = 11,
        DPadUp = 12,
        DPadDown = 13,
        LeftStick = 14,
        RightStick = 15,
        BackButton = 16,
    };
    enum class AnalogStick : std::int32_t { NullAnalog = -1, LeftAnalog = 0, RightAnalog = 1 };
    enum class AnalogAxis : std::int32_t {
        LeftAnalogX = 0,
        LeftAnalogY = 1,
        RightAnalogX = 2,
        RightAnalogY = 3,
        DPadX = 4,
        DPadY = 5,
        LeftTrigger = 6,
        RightTrigger = 7,
    };
    enum class GamepadType : std::int32_t {
        Unknown = 0,
        PS3 = 1,
        Xbox = 2,
        OUYA = 3,
        Moga = 4,
        XPeriaPlay = 5,
        PSVita = 6,
        GSGamepad = 7,
        Apple = 8,
        NVIDIA = 9,
        iCade = 10,
        Orvane = 11,
    };

    // The backends in priority order, made on first read with the live backend in it.
    static std::vector<GamepadBackendHandle>& gamepadBackends();

    static bool IsGamepadAvailable(int playerNumber);
    // The stick, x to the right and y toward the player (pushed up reads negative), scaled to length 1 when longer.
    static Engine::Vector2 GetAnalogStick(AnalogStick analogStick, int playerNumber);
    static bool GetButton(Button button, int playerNumber);
    static bool GetButtonDown(Button button, int playerNumber);
    static bool GetButtonUp(Button button, int playerNumber);
    // "None" without a pad.
    static std::string GetGamepadName(int playerNumber);
    static GamepadType GetGamepadType(int playerNumber);
    // The held D-pad buttons as a direction of length 1 or zero, y positive for up.
    static Engine::Vector2 GetDPad(int playerNumber);
    // The same from the D-pad buttons that went down this frame.
    static Engine::Vector2 GetDPadDown(int playerNumber);

    // Puts the backend ahead of all others.
    static void RegisterBackend(GamepadBackendHandle backend);
    // Removes its first occurrence; nothing when it is not listed.
    static void UnregisterBackend(const GamepadBackendHandle& backend);

    // Forgets the list; the next read makes it anew. Runs at every engine start.
    static void ResetBackends();

private:
    // The first backend that has the player's pad, or null.
    static IGamepadBackend* BackendFor(int playerNumber);
};
