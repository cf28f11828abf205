// EngineGamepadBackend: a gamepad backend over the engine's own joysticks, read through the device-name maps.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/AutoSingletonBehaviour.h"
#include "input/GamepadMapping.h"
#include "input/IGamepadBackend.h"

class EngineGamepadBackend : public AutoSingletonBehaviour<EngineGamepadBackend>, public IGamepadBackend {
public:
    static constexpr int maxControllers = 4;
    static constexpr float mappingPollFrequency = 3.0f;  // seconds of real time a looked-up map is kept

    Gamepad::GamepadType GetGamepadType(int playerNumber) override;
    std::string GetGamepadName(int playerNumber) override;
    bool IsGamepadAvailable(int playerNumber) override;
    // Each axis through the default dead zone, in the engine's raw orientation (y positive for down).
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick analogStick, int playerNumber) override;
    bool GetButton(Gamepad::Button button, int playerNumber) override;
    bool GetButtonUp(Gamepad::Button button, int playerNumber) override;
    bool GetButtonDown(Gamepad::Button button, int playerNumber) override;

    // The player's cached map, looked up anew after mappingPollFrequency; null for players outside 0 to 3.
    const GamepadMapping::Map* GetButtonMapping(int playerNumber);
    // "Joy2 Axis 7" for joystick 2's axis 7 (joysticks 1 to 4, axes 1 to 10); empty text outside.
    static const std::string& GetAxisName(int joystickNumber, int axisNumber);
    // Button N of any joystick becomes button N of the player's joystick; other codes stay.
    static Engine::KeyCode TranslateKeycode(Engine::KeyCode keycode, int playerNumber);
    Engine::KeyCode TranslateButton(Gamepad::Button button, int playerNumber);
    float GetRawAxis(Gamepad::AnalogAxis axis, int playerNumber);
    // The axis's value at the end of the previous frame.
    float GetLastRawAxis(Gamepad::AnalogAxis axis, int playerNumber);
    static void CreateAxisNames();

    // What a button query asks: held, went down this frame, released this frame.
    enum class Edge { Held, Down, Up };

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    static constexpr int _numberOfJoysticks = 4;
    static constexpr int _numberOfAxes = 10;

    bool ReadButton(Gamepad::Button button, int playerNumber, Edge edge);
    // Runs after every frame update.
    void UpdateAxisCache();

    std::array<const GamepadMapping::Map*, maxControllers> _gamepadMapping{};
    std::array<float, maxControllers> _lastMappingCheck{};
    std::vector<float> _axisCache;
};
