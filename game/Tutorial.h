// Tutorial: the tutorial level's five steps (move, look, find the power node, shoot it, escape), each a line in
// every player's dialog box and an instruction on their HUD, started by the level's trigger volumes, the power
// node's destruction and the alarm.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

class Player;
class RoutineRunner;

namespace Engine {
class EnumInfo;
class TypeInfo;
}  // namespace Engine

class Tutorial : public Engine::Behaviour {
public:
    enum class TutorialState : std::int32_t { Walking = 0, Looking = 1, Navigation = 2, PowerNode = 3, Escape = 4 };

    float _timeBeforeFirstInstruction = 2;  // seconds of game time before the first step
    std::vector<Engine::Ref<Player>> _players;
    TutorialState _state = TutorialState::Walking;
    Engine::Ref<RoutineRunner> _routineBehaviour;

    // Told of every step the tutorial starts, and of its end at the elevator, for the runner's log.
    static inline std::function<void(const Tutorial&, TutorialState)> stepStarted;
    static inline std::function<void(const Tutorial&)> elevatorReached;

    TutorialState state() const { return _state; }
    // Whether player 0 plays with a gamepad: every line and instruction then takes its controller form.
    static bool usingController();
    // The form of the lines and instructions: "CONTROLLER" with a gamepad, "KEYBOARD" on a desktop played with the
    // keyboard and mouse (a desktop's keyboard pad included), "TOUCH" otherwise.
    static const char* InputForm();

    // The level's messages.
    void LookRoomReached();
    void LookRoomExited();
    void PowerNodeReached();
    void PowerNodeDestroyed();
    void ElevatorReached();
    void OnRestartLevel();

    // What every player is told; the handles are the last player's line.
    Engine::Coroutine SayDialogOneOff(const std::string& key);
    Engine::Coroutine SayDialog(const std::string& key, bool open);
    void DismissDialog();
    void ShowInstruction(const std::string& key);
    void HideInstruction();
    void StartRoutine(Engine::Enumerator routine);

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Enumerator StartSequence();
    Engine::Enumerator DoMoveInstruction();
    Engine::Enumerator DoLookInstruction();
    Engine::Enumerator DoNavigationInstruction();
    Engine::Enumerator DoPowerNodeInstruction();
    Engine::Enumerator DoEscapeInstruction();
    void Enter(TutorialState state);
    void Escape();
};

Engine::EnumInfo DescribeEnum(Tutorial::TutorialState);
