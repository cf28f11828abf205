// The tutorial's steps and the messages that start them.
#include "game/Tutorial.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/RoutineRunner.h"
#include "game/KVDialogSystem.h"
#include "game/LevelManager.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "engine/input/GamepadDevices.h"
#include "engine/platform/GameWindow.h"
#include "input/Gamepad.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {
// Runs the tutorial as a chain of coroutines, one step at a time. Level messages, the end of the
// start delay and the alarm lead to StartRoutine, which stops the step before and starts the next
// on a fresh RoutineRunner. The step then records its state, says its line, waits for it and shows
// its instruction. The room messages test _state first, so one that arrives out of order is
// ignored. Lines and instructions go to the players in _players, which StartSequence fills after
// the start delay.
constexpr float PowerNodeLineSeconds = 3;  // game time each power-node line stays after it is said

// The box and HUD of a player who has them; a networked partner's copy has neither and is skipped.
HUD* HudOf(const Engine::Ref<Player>& player) {
    const Player* each = player.get();
    return each ? each->playerHUD.get() : nullptr;
}
KVDialogSystem* BoxOf(const Engine::Ref<Player>& player) {
    HUD* hud = HudOf(player);
    return hud ? hud->dialogSystem.get() : nullptr;
}
}  // namespace

Engine::EnumInfo DescribeEnum(Tutorial::TutorialState) {
    using S = Tutorial::TutorialState;
    return Engine::EnumInfo::Define<S>("Tutorial::TutorialState")
        .Value("Walking", S::Walking)
        .Value("Looking", S::Looking)
        .Value("Navigation", S::Navigation)
        .Value("PowerNode", S::PowerNode)
        .Value("Escape", S::Escape);
}

// The Message names are what a sender passes to SendMessage, so renaming one here cuts off any
// trigger whose message field still holds the old name.
const Engine::TypeInfo& Tutorial::Type() {
    static const auto info = Engine::TypeInfo::Define<Tutorial, Engine::Behaviour>("Tutorial")
        .Enum<TutorialState>()
        .Field("_timeBeforeFirstInstruction", &Tutorial::_timeBeforeFirstInstruction)
        .Field("_state", &Tutorial::_state)
        .Message("LookRoomReached", &Tutorial::LookRoomReached)
        .Message("LookRoomExited", &Tutorial::LookRoomExited)
        .Message("PowerNodeReached", &Tutorial::PowerNodeReached)
        .Message("PowerNodeDestroyed", &Tutorial::PowerNodeDestroyed)
        .Message("ElevatorReached", &Tutorial::ElevatorReached)
        .Message("OnRestartLevel", &Tutorial::OnRestartLevel);
    return info;
}

bool Tutorial::usingController() { return Gamepad::IsGamepadAvailable(0); }

// The result is spliced into language keys: "KEYBOARD" makes the move step say
// DLG_TUT_KEYBOARD_MOVE and show TUT_KEYBOARD_MOVE. A new form therefore needs its own move, look
// and node-shooting texts.
const char* Tutorial::InputForm() {
    if (Engine::Application::platform() != Engine::RuntimePlatform::LinuxPlayer)
        return usingController() ? "CONTROLLER" : "TOUCH";
    // On a desktop the window's keyboard pad is the keyboard still: only a pad of another name is held in the hands.
    if (usingController())
        for (const Engine::GamepadDeviceId id : Engine::GamepadDevices::devices())
            if (const Engine::GamepadDevice* device = Engine::GamepadDevices::Find(id);
                device && device->name() != Engine::GameWindow::KeyboardPadName)
                return "CONTROLLER";
    // Reached with no gamepad available, and also when the only one found bears the keyboard pad's
    // name.
    return "KEYBOARD";
}

void Tutorial::Start() { StartCoroutine(StartSequence()); }

Engine::Enumerator Tutorial::StartSequence() {
    co_yield Engine::WaitForSeconds(_timeBeforeFirstInstruction);
    _players.clear();
    // The list is a snapshot: a player created after this point is not in it.
    if (const PlayerManager* manager = PlayerManager::instance())
        for (Engine::SceneObject* object : manager->GetPlayerObjects())
            if (Player* player = object ? object->GetComponent<Player>() : nullptr) _players.emplace_back(player);
    // A message or the alarm may have started a later step during the wait; the test keeps the
    // move step from replacing it.
    if (_state == TutorialState::Walking) StartRoutine(DoMoveInstruction());
}

void Tutorial::Update() {
    const LevelManager* level = LevelManager::instance();
    // The node can be shot from wherever it is seen, not only from its room: the alarm ends any step before the
    // escape, so the player is not left told to find a node already blown.
    if (_state != TutorialState::Escape && level && level->isAlarmTriggered) Escape();
}

// Called from inside each step's routine, so stepStarted hears of a step when it runs, not when it
// is asked for.
void Tutorial::Enter(TutorialState state) {
    _state = state;
    if (stepStarted) stepStarted(*this, state);
}

void Tutorial::Escape() {
    // Set here as well as in the routine's Enter, so Update's test fails from the next frame on
    // and the alarm, which stays raised, does not restart the step every frame.
    _state = TutorialState::Escape;
    StartRoutine(DoEscapeInstruction());
}

// Walking into the look room during Walking starts Looking; entering it again then does nothing,
// and leaving it starts Navigation.
void Tutorial::LookRoomReached() {
    if (_state == TutorialState::Walking) StartRoutine(DoLookInstruction());
}
void Tutorial::LookRoomExited() {
    if (_state == TutorialState::Looking) StartRoutine(DoNavigationInstruction());
}
void Tutorial::PowerNodeReached() {
    if (_state == TutorialState::Navigation) StartRoutine(DoPowerNodeInstruction());
}
// Unlike the room messages this tests no state: the node's destruction ends whichever step is
// running.
void Tutorial::PowerNodeDestroyed() { Escape(); }

void Tutorial::ElevatorReached() {
    DismissDialog();
    HideInstruction();
    // This stops StartSequence, which runs on the tutorial itself; the steps run on the runner and
    // are stopped below. A step left waiting on its line would show its instruction after the hide
    // above.
    StopAllCoroutines();
    if (RoutineRunner* runner = _routineBehaviour.get()) {
        runner->StopAllCoroutines();
        Engine::Object::Destroy(runner);
    }
    _routineBehaviour = nullptr;
    if (elevatorReached) elevatorReached(*this);
}

void Tutorial::OnRestartLevel() {
    HideInstruction();
    DismissDialog();
}

// The handle stays empty when no player has a dialog box, so callers test it before waiting on it.
Engine::Coroutine Tutorial::SayDialogOneOff(const std::string& key) {
    const std::string text = Language::Get(key);
    Engine::Coroutine last;
    for (const auto& player : _players)
        if (KVDialogSystem* box = BoxOf(player))
            last = box->SayOneOff(text, KVDialogSystem::Character::Agent, true, false);
    return last;
}

Engine::Coroutine Tutorial::SayDialog(const std::string& key, bool open) {
    const std::string text = Language::Get(key);
    Engine::Coroutine last;
    for (const auto& player : _players)
        if (KVDialogSystem* box = BoxOf(player))
            last = open ? box->SayWithStatic(text, KVDialogSystem::Character::Agent)
                        : box->Say(text, KVDialogSystem::Character::Agent);
    return last;
}

void Tutorial::DismissDialog() {
    // Closed boxes are left alone, so a step may dismiss again after StartRoutine already has.
    for (const auto& player : _players)
        if (KVDialogSystem* box = BoxOf(player); box && box->isOpen()) box->Dismiss();
}

// The HUD is given the key itself, whereas the dialog functions look their text up first.
void Tutorial::ShowInstruction(const std::string& key) {
    for (const auto& player : _players)
        if (HUD* hud = HudOf(player)) hud->ShowInstructionText(key);
}

void Tutorial::HideInstruction() {
    for (const auto& player : _players)
        if (HUD* hud = HudOf(player)) hud->HideInstructionText();
}

// Each step has a runner of its own, so stopping everything on the old one leaves StartSequence,
// which may be the caller, running.
void Tutorial::StartRoutine(Engine::Enumerator routine) {
    DismissDialog();
    // The step in progress stops at once, not at the end of the frame.
    if (RoutineRunner* previous = _routineBehaviour.get()) {
        previous->StopAllCoroutines();
        Engine::Object::Destroy(previous);
    }
    RoutineRunner* runner = sceneObject()->AddComponent<RoutineRunner>();
    _routineBehaviour = runner;
    runner->StartCoroutine(std::move(routine));
}

Engine::Enumerator Tutorial::DoMoveInstruction() {
    Enter(TutorialState::Walking);
    // Read once, so the line and the instruction agree even if a gamepad is connected while the
    // line is being said.
    const std::string form = InputForm();
    const Engine::Coroutine line = SayDialogOneOff("DLG_TUT_" + form + "_MOVE");
    if (line) co_yield line;
    ShowInstruction("TUT_" + form + "_MOVE");
}

Engine::Enumerator Tutorial::DoLookInstruction() {
    Enter(TutorialState::Looking);
    HideInstruction();
    const std::string form = InputForm();
    const Engine::Coroutine line = SayDialogOneOff("DLG_TUT_" + form + "_LOOK");
    if (line) co_yield line;
    ShowInstruction("TUT_" + form + "_LOOK");
}

Engine::Enumerator Tutorial::DoNavigationInstruction() {
    Enter(TutorialState::Navigation);
    HideInstruction();
    // This key and the escape step's carry no input form.
    const Engine::Coroutine line = SayDialogOneOff("DLG_TUT_FIND_NODE");
    if (line) co_yield line;
    ShowInstruction("TUT_FINDNODE");
}

Engine::Enumerator Tutorial::DoPowerNodeInstruction() {
    DismissDialog();
    Enter(TutorialState::PowerNode);
    HideInstruction();
    const Engine::Coroutine first =
        SayDialog(std::string("DLG_TUT_") + InputForm() + "_SHOOT_NODE_01", true);
    if (first) co_yield first;
    // Counted from the end of the line: the first stays 3 more seconds before the second is said,
    // which then gets the same 3 seconds.
    co_yield Engine::WaitForSeconds(PowerNodeLineSeconds);
    const Engine::Coroutine second =
        SayDialog(std::string("DLG_TUT_") + InputForm() + "_SHOOT_NODE_02", false);
    if (second) co_yield second;
    co_yield Engine::WaitForSeconds(PowerNodeLineSeconds);
    // The one-off lines of the other steps have no such call after them; here the routine closes
    // the box itself before the instruction appears.
    DismissDialog();
    ShowInstruction("TUT_SHOOTNODE");
}

Engine::Enumerator Tutorial::DoEscapeInstruction() {
    DismissDialog();
    Enter(TutorialState::Escape);
    // The escape can cut in on any earlier step, so whichever instruction that step had shown
    // comes down before the line is said.
    HideInstruction();
    const Engine::Coroutine line = SayDialogOneOff("DLG_TUT_ESCAPE");
    if (line) co_yield line;
    ShowInstruction("TUT_ESCAPE");
}
