// The player controls: the per-frame input step (menus, settings, the gamepad, a bot brain), the stick helpers and
// the look buffer spent by the physics step.
#include "player/PlayerControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/LayerPresets.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "input/Gamepad.h"
#include "input/TouchScreenInput.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/PauseMenuController.h"
#include "menus/MenuManagerFactory.h"
#include "multiplayer/PlayerBot.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"

namespace {

using Engine::Vector2;

// Gathers a player's input once per frame and hands out its look turn through GetFrameLookDelta.
// Update reads touch, mouse and gamepad for a local player, lets a bot or the debug pattern
// replace the result, and stores the look in _lookDeltaBuffer. _lookDeltaRequiresTimeDelta says
// how to read that buffer: as a rate to multiply by time, or as an angle to spend once. Update
// also keeps _currentTarget and the soft-lock strength, which GetFrameLookDelta uses to pull or
// slow the turn, so the assist flags set in Update must be current when it is called.
bool IsZero(Vector2 v) { return v.x == 0 && v.y == 0; }

// Gives null without a save manager or for an index outside the saved list; Update then uses
// defaults and GetFrameLookDelta turns the assists off. The sign is tested before the cast, since
// a negative index would become a huge unsigned one.
std::shared_ptr<GlobalSaveData> SettingsOf(int localIndex) {
    const SaveGameManager* saves = SaveGameManager::instance();
    if (!saves || localIndex < 0 || static_cast<std::size_t>(localIndex) >= saves->globalSaveData.size()) return nullptr;
    return saves->globalSaveData[static_cast<std::size_t>(localIndex)];
}

MenuManager* MenusOf(int localIndex) {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(localIndex) : nullptr;
}

bool IsNetworkCloneObject(const Engine::Component& component) {
    const Actor* actor = component.GetComponent<Actor>();
    return actor && actor->isNetworkClone();
}

// An actor's aim point: its set point, else its origin (raised by `raise` for the soft lock and auto-aim).
Engine::Vector3 AimPointOf(const Actor& actor, float raise = 0) {
    if (const Engine::Transform* point = actor.autoTargetPosition.get()) return point->position();
    return actor.transform()->position() + Engine::Vector3Up * raise;
}

// The aim assists accept a target without a health component; IsTargetValid is stricter and needs
// one to keep a target.
bool IsAliveOrWithoutHealth(const Actor& actor) {
    const ActorHealth* health = actor.health();
    return !health || !health->isDead;
}

// The layers that block sight between the eye and a target. Actors are not meant to be hit here,
// as the ray ends at the target itself.
std::uint32_t WorldLayers() {
    return static_cast<std::uint32_t>(LayerPresets::WorldMask() | LayerPresets::DoorMask() |
                                      LayerPresets::PropMask());
}

bool IsCoop() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Coop;
}

bool IsDesktop() {
    const auto platform = Engine::Application::platform();
    return platform == Engine::RuntimePlatform::WindowsPlayer || platform == Engine::RuntimePlatform::OSXPlayer;
}

}  // namespace

const Engine::TypeInfo& PlayerControls::Type() {
    static const auto info =
        Engine::TypeInfo::Define<PlayerControls, Engine::Behaviour>("PlayerControls")
            .Field("_lookSpeed", &PlayerControls::_lookSpeed)
            .Field("_softLockSpeed", &PlayerControls::_softLockSpeed)
            .Field("_softLockStrength", &PlayerControls::_softLockStrength)
            .Field("_gamepadLookSpeedMultiplier", &PlayerControls::_gamepadLookSpeedMultiplier)
            .Field("_lookSpringTime", &PlayerControls::_lookSpringTime)
            .Field("_maxTurnMultiplier", &PlayerControls::_maxTurnMultiplier)
            .Field("_turnAcceleration", &PlayerControls::_turnAcceleration)
            .Field("_targetMask", &PlayerControls::_targetMask)
            .Field("debugTest", &PlayerControls::debugTest)
            .Field("forceTouchControls", &PlayerControls::forceTouchControls);
    return info;
}

PlayerControls::PlayerControls() = default;

Actor* PlayerControls::softLockTarget() const { return _currentTarget.get(); }

void PlayerControls::Awake() {
    _player = GetComponent<Player>();
    // The timer takes its length once, here, so changing _lookSpringTime later has no effect on
    // it.
    _lookSpringTimer = Framework::GameTimer(_lookSpringTime);
    _currentTarget = nullptr;
    // -1 marks a mask that was not set; as bits it would select every layer, so it is replaced by
    // players and monsters.
    if (_targetMask == -1) _targetMask = LayerPresets::PlayerMask() | LayerPresets::MonsterMask();
}

// Look or a held trigger left from before the component was disabled would otherwise act as soon
// as it is enabled again.
void PlayerControls::OnEnable() {
    _lookDeltaBuffer = movement = Vector2{0, 0};
    isTriggerPulled = isRevivePressed = lookSpringActivated = _shouldPerformSoftLock = false;
    selectedWeaponIndex = -1;
}

// Leaves _lookDeltaBuffer alone; a caller that must stop the turning as well has to empty it.
void PlayerControls::ClearFrameInput() {
    lookDelta = movement = Vector2{0, 0};
    isTriggerPulled = isRevivePressed = lookSpringActivated = false;
}

// The score menu is the exception: it can be open while the player keeps moving and shooting.
// Without a menu manager nothing blocks.
bool PlayerControls::IsMenuBlocking(int localIndex) const {
    const MenuManager* menus = MenusOf(localIndex);
    if (!menus || !menus->isOpen()) return false;
    return menus->currentMenu() != menus->scoreMenu.get();
}

void PlayerControls::ShowPauseMenu(int localIndex) const {
    MenuManager* menus = MenusOf(localIndex);
    if (!menus || menus->isOpen() || !menus->pauseMenu) return;
    // The press of Start that resumed the game through the pause menu's continue item, in this frame or the last,
    // does not open the menu again: the pause menu's own guard of two frames.
    const PauseMenuController* pause = menus->pauseMenu->GetComponent<PauseMenuController>();
    // An interaction in frame 100 blocks frames 100 and 101; from frame 102 the menu can open
    // again.
    if (pause && Engine::Time::frameCount() - pause->_lastInteractionFrame < 2) return;
    menus->Show(menus->pauseMenu.get(), {});
}

// Stretches the stick's round range to a square, so a diagonal push reaches full value on both
// axes. At (0.707, 0.707) the factor is 1/0.707, about 1.414, giving (1, 1). Dividing by the
// larger of cosine and sine keeps the factor between 1 and about 1.414, so the range test only
// turns away bad numbers. A stick on an axis needs no stretching.
Vector2 PlayerControls::SquarifyAnalogStick(Vector2 stick) {
    if (stick.x == 0 || stick.y == 0) return stick;
    const float angle = std::atan2(stick.y, stick.x);
    const float c = std::fabs(stick.x) > std::fabs(stick.y) ? std::cos(angle) : std::sin(angle);
    const float factor = std::fabs(1 / c);
    return factor >= 1 && factor < 2 ? stick * factor : stick;
}

void PlayerControls::SplitSticks(GamepadConfiguration configuration, Vector2 left, Vector2 right, Vector2& move,
                                 Vector2& look) {
    switch (configuration) {
        case GamepadConfiguration::SouthPaw: move = right, look = left; return;
        case GamepadConfiguration::Legacy:
            left = SquarifyAnalogStick(left), right = SquarifyAnalogStick(right);
            // Each result mixes axes of two sticks, which is why both were squared first: either
            // axis can reach 1 by itself. The pair can then be longer than 1, and FilterStick
            // shortens it.
            move = {right.x, left.y}, look = {left.x, right.y};
            return;
        case GamepadConfiguration::LegacySouthPaw:
            left = SquarifyAnalogStick(left), right = SquarifyAnalogStick(right);
            move = {left.x, right.y}, look = {right.x, left.y};
            return;
        default: move = left, look = right; return;
    }
}

// maxMagnitude matters only for the one pad name tested, whose reading is scaled up: with 2, half
// a push already counts as full. For every pad the length is then capped at 1 with the direction
// kept.
Vector2 PlayerControls::FilterStick(Vector2 stick, float maxMagnitude, int localIndex) const {
    if (Gamepad::GetGamepadName(localIndex) == "OUYA") stick *= maxMagnitude;
    const float squared = stick.x * stick.x + stick.y * stick.y;
    return squared > 1 ? stick / std::sqrt(squared) : stick;
}

void PlayerControls::ReadGamepad(int localIndex, GamepadConfiguration configuration, Vector2& frameLook) {
    using Button = Gamepad::Button;
    const float dt = Engine::Time::deltaTime();
    Vector2 move, look;
    SplitSticks(configuration, Gamepad::GetAnalogStick(Gamepad::AnalogStick::LeftAnalog, localIndex),
                Gamepad::GetAnalogStick(Gamepad::AnalogStick::RightAnalog, localIndex), move, look);
    move = FilterStick(move, 2, localIndex);
    look = FilterStick(look, 1.35f, localIndex);
    // The response curve: fine control near the centre, full speed at the rim.
    move *= move.x * move.x + move.y * move.y;
    // Multiplying by the squared length makes the response cubic: half a push gives 0.125 and a
    // full push stays 1.
    look *= look.x * look.x + look.y * look.y;
    // Tested after the curve, so 0.95 here needs a push of about 0.98. Holding the stick at the
    // rim speeds the turn up over time; easing off drops the multiplier straight back to 1.
    if (look.x * look.x + look.y * look.y > 0.95f * 0.95f)
        _turnMultiplier = std::min(_maxTurnMultiplier, _turnMultiplier + dt * _turnAcceleration);
    else
        _turnMultiplier = 1;
    // Looking up or down restarts the spring's wait, moving without it lets the wait run, and
    // standing still pauses it.
    if (look.y != 0) {
        _lookSpringTimer.Reset();
    } else if (!IsZero(move)) {
        _lookSpringTimer.Update(dt);
    }
    // Replaces any touch movement, even with the stick centred: an available pad takes over
    // moving, trigger and revive.
    movement = {move.x, -move.y};
    // Look already gathered from touch or mouse wins, because it is an angle while the stick gives
    // a rate, and one flag has to describe the whole frame.
    if (IsZero(frameLook)) {
        frameLook = look * _lookSpeed * _turnMultiplier;
        frameLook.x *= _gamepadLookSpeedMultiplier.x;
        frameLook.y *= _gamepadLookSpeedMultiplier.y;
        _lookDeltaRequiresTimeDelta = _shouldPerformSoftLock = _shouldPerformAutoAim = true;
    }
    isTriggerPulled = Gamepad::GetButton(Button::LeftShoulder, localIndex) ||
                      Gamepad::GetButton(Button::LeftTrigger, localIndex) ||
                      Gamepad::GetButton(Button::RightShoulder, localIndex) ||
                      Gamepad::GetButton(Button::RightTrigger, localIndex);
    isRevivePressed = Gamepad::GetButton(Button::Cross, localIndex);
    // The spring does not act while there is a target, as levelling the view would work against
    // aiming at it. Update clears this again when the setting is off.
    lookSpringActivated = _lookSpringTimer.hasFinished() && !_currentTarget;
    if (Gamepad::GetButtonDown(Button::DPadLeft, localIndex) || Gamepad::GetButtonDown(Button::Square, localIndex))
        SwitchWeapon(-1);
    else if (Gamepad::GetButtonDown(Button::DPadRight, localIndex) ||
             Gamepad::GetButtonDown(Button::Circle, localIndex))
        SwitchWeapon(1);
    if (Gamepad::GetButtonDown(Button::Start, localIndex)) ShowPauseMenu(localIndex);
}

void PlayerControls::ReadTouch(TouchScreenInput& touch, Vector2& frameLook) {
    // A paused frame gathers no look: the finger's travel would turn the player at once on resuming.
    frameLook = Engine::Time::deltaTime() > 0 ? touch.lookDelta() : Vector2{0, 0};
    movement = touch.movement();
    isTriggerPulled = touch.isTriggerPulled();
    isRevivePressed = touch.isRevivePressed();
    // Only the sign counts: a step of -3 moves back one weapon. The step is set to zero after use,
    // or the weapon would change again on the next frame.
    if (const int step = touch.weaponSelectionDelta(); step != 0) {
        SwitchWeapon(step < 0 ? -1 : 1);
        touch.weaponSelectionDelta(0);
    }
    _shouldPerformAutoAim = _shouldPerformSoftLock = true;
    // Finger travel is already an angle, so it must not be multiplied by time later.
    _lookDeltaRequiresTimeDelta = false;
}

void PlayerControls::ReadMouse(Vector2& frameLook) {
    // Only a cursor locked to the window looks: a free one points at menus. A paused frame gathers nothing.
    if (Engine::Input::cursorLockState() != Engine::CursorLockMode::Locked || !(Engine::Time::deltaTime() > 0)) return;
    const Vector2 travel{Engine::Input::GetAxisRaw("Mouse X"), Engine::Input::GetAxisRaw("Mouse Y")};
    // A mouse at rest leaves the flags as they are, so the pad can still supply the frame's look.
    // A reading that is not finite would spoil the buffer and, through it, the view.
    if (IsZero(travel) || !std::isfinite(travel.x) || !std::isfinite(travel.y)) return;
    // An angle, not a rate: a rate the pad left in the buffer is dropped rather than added to it.
    if (_lookDeltaRequiresTimeDelta) _lookDeltaBuffer = {0, 0};
    // The mouse's y runs up, the look's down.
    frameLook += Vector2{travel.x, -travel.y} * MouseLookRadiansPerPixel;
    _lookDeltaRequiresTimeDelta = false;
    _shouldPerformSoftLock = _shouldPerformAutoAim = true;
    // Vertical look input holds the look spring off, as the stick's does.
    if (travel.y != 0) _lookSpringTimer.Reset();
}

// Switches at once through the weapon holder, while a keyboard choice is only published in
// selectedWeaponIndex for another component to act on.
void PlayerControls::SwitchWeapon(int direction) const {
    PlayerWeapon* holder = GetComponent<PlayerWeapon>();
    const PlayerInventory* inventory = GetComponent<PlayerInventory>();
    if (!holder || !inventory) return;
    if (Weapon* next = inventory->GetNextWeapon(direction)) holder->SwitchToWeapon(next);
}

// Keys 1 to 9 give indexes 0 to 8, limited to the weapons that can be selected, and -1 means no
// choice. With several keys pressed in one frame the lowest wins. The cast relies on the digit key
// codes being consecutive.
int PlayerControls::KeyboardWeaponChoice() const {
    const PlayerInventory* inventory = GetComponent<PlayerInventory>();
    if (!inventory) return -1;
    const int count = std::min(9, static_cast<int>(inventory->selectableWeapons.size()));
    for (int i = 0; i < count; ++i)
        if (Engine::Input::GetKeyDown(static_cast<Engine::KeyCode>(static_cast<int>(Engine::KeyCode::Alpha0) + 1 + i)))
            return i;
    return -1;
}

// The order of the sources matters because later ones replace earlier ones: touch, mouse and pad
// first, then the bot, then the debug pattern. Sensitivity and inversion are applied before the
// bot's look is taken, so they do not change it.
void PlayerControls::Update() {
    const float dt = Engine::Time::deltaTime();
    _shouldPerformSoftLock = _shouldPerformAutoAim = false;
    // A choice by index lasts one frame: the inventory switches once for it.
    selectedWeaponIndex = -1;
    Vector2 frameLook{0, 0};
    // The strength fades by 0.5 a second: from 1 after a shot it takes one second to reach 0.5 and
    // another to reach 0. It is lowered before this frame's input can raise it again.
    _currentSoftLockStrength = std::max(0.0f, _currentSoftLockStrength - 0.5f * dt);
    // Runs before input is read, so the check for keeping a target sees the trigger as it was last
    // frame. Between searches the target can die or vanish, and TargetDirection tests for that on
    // each use.
    if (Engine::Time::renderedFrameCount() % TargetSearchFrames == 0) _currentTarget = FindCurrentTarget();

    const Player* player = _player.get();
    const PlayerInfo* record = player ? player->playerInfo.get() : nullptr;
    // Devices are read only for a local player's record; any other player passes on to the bot
    // step.
    if (record && record->isLocal) {
        const int localIndex = record->localPlayerIndex;
        if (IsMenuBlocking(localIndex)) {
            // A kept look rate would go on turning the player behind the menu, and gathered look would turn it
            // at once when the menu closes: the buffer is emptied too.
            ClearFrameInput();
            _lookDeltaBuffer = {0, 0};
            return;
        }
        const std::shared_ptr<GlobalSaveData> settings = SettingsOf(localIndex);
        // Without saved settings the sensitivity is 30, and inversion and look spring are off.
        const int sensitivity = settings ? settings->lookSensitivity : 30;
        const bool invertAim = settings && settings->invertAim;
        const bool lookSpring = settings && settings->lookSpring;
        const GamepadConfiguration configuration =
            settings ? settings->gamepadConfiguration : GamepadConfiguration::Default;
        HUD* hud = player->playerHUD.get();
        TouchScreenInput* touch = hud ? hud->touchScreenInput.get() : nullptr;
        bool showTouch = false;  // the touch controls are shown while read and no gamepad is in use
        if (touch) {
            ReadTouch(*touch, frameLook);
            showTouch = true;
        }
        // The keyboard and mouse belong to the first local player.
        if (localIndex == 0) ReadMouse(frameLook);
        // Only the gamepad sets this, so it is cleared here for frames in which no pad is read.
        lookSpringActivated = false;
        // Desktop builds do not read the pad. It comes after touch and mouse because ReadGamepad
        // checks whether they gave any look.
        if (!IsDesktop() && Gamepad::IsGamepadAvailable(localIndex)) {
            ReadGamepad(localIndex, configuration, frameLook);
            showTouch = false;
        }
        const float factor = SensitivityFactor(sensitivity);
        if (Engine::Input::GetKeyDown(static_cast<Engine::KeyCode>(GameSession::BackButton()))) ShowPauseMenu(localIndex);
        // The keyboard belongs to the first local player, as its back key does for the menus.
        if (localIndex == 0) selectedWeaponIndex = KeyboardWeaponChoice();
        // Inversion flips only the vertical part: with factor 0.5, a look of (2, 1) becomes (1,
        // -0.5) when inverted.
        frameLook = {factor * frameLook.x, (invertAim ? -1.0f : 1.0f) * factor * frameLook.y};
        if (!lookSpring) lookSpringActivated = false;
        if (IsMenuBlocking(localIndex)) {
            // Opened this frame: nothing gathered before it may turn the player once the menu closes.
            movement = {0, 0};
            isTriggerPulled = false;
            selectedWeaponIndex = -1;
            frameLook = {0, 0};
            _lookDeltaBuffer = {0, 0};
        }
        // Calls the touch controls only when their state has to change, and leaves them alone when
        // they are forced.
        if (!forceTouchControls && touch && touch->touchControlsEnabled() != showTouch)
            touch->SetTouchControlsEnabled(showTouch);
    }

    // A network copy of a bot is left out, so only the bot's own machine drives it from its brain.
    if (const PlayerBot* bot = GetComponent<PlayerBot>(); bot && bot->enabled() && !IsNetworkCloneObject(*this)) {
        isTriggerPulled = bot->isTriggerPulled;
        frameLook = bot->lookDelta;
        movement = bot->movement;
        // The bot's look is an angle for this frame, and its aim is not pulled by the soft lock.
        _lookDeltaRequiresTimeDelta = _shouldPerformSoftLock = false;
    }

    // A two-second pattern: look rate -1 and movement -0.5 in the first second, +1 and +0.5 in the
    // second. It replaces all other input.
    if (debugTest) {
        const float t = std::fmod(Engine::Time::timeSinceLevelLoad(), 2.0f);
        const float g = t < 1 ? -1.0f : 1.0f;
        frameLook = {g, g};
        _lookDeltaRequiresTimeDelta = true;
        movement = {0, 0.5f * g};
    }

    // Looking holds the strength at 0.5 or more and firing sets it to 1, so the soft lock is
    // strongest while shooting and fades out for an idle player.
    if (!IsZero(frameLook)) _currentSoftLockStrength = std::max(_currentSoftLockStrength, 0.5f);
    if (isTriggerPulled) _currentSoftLockStrength = 1;
    // Aiming at the co-op partner is for reviving it: no assist pulls the view then.
    isFacingBuddy = IsCoopPartner(_currentTarget.get());
    if (isFacingBuddy) _shouldPerformSoftLock = _shouldPerformAutoAim = false;

    // A rate replaces the buffer and is multiplied by time at each use: a rate of 2 turns 0.04 in
    // a step of 0.02 s. Angles add up until they are spent: frames of 0.01 and 0.02 before one
    // step turn 0.03 together, so no travel is lost when frames outnumber steps.
    if (_lookDeltaRequiresTimeDelta) {
        _lookDeltaBuffer = frameLook;
        lookDelta = frameLook * dt;
    } else {
        _lookDeltaBuffer += frameLook;
        lookDelta = frameLook;
    }
}

// Each call spends buffered angles, so it should have one caller per step; a second one would take
// part of the turn.
Vector2 PlayerControls::GetFrameLookDelta() {
    // The assists act only for a player whose settings ask for them.
    const Player* player = _player.get();
    const PlayerInfo* record = player ? player->playerInfo.get() : nullptr;
    const std::shared_ptr<GlobalSaveData> settings = record ? SettingsOf(record->localPlayerIndex) : nullptr;
    if (!settings || !settings->autoAim) _shouldPerformAutoAim = _shouldPerformSoftLock = false;
    Vector2 delta;
    if (_lookDeltaRequiresTimeDelta) {
        delta = _lookDeltaBuffer * Engine::Time::deltaTime();
    } else {
        delta = _lookDeltaBuffer;
        // An angle is used up by the first step, or several steps within one frame would repeat
        // the same turn. A rate stays, as each step needs its share.
        _lookDeltaBuffer = {0, 0};
    }
    // The soft lock comes first, so auto-aim judges and scales the turn after the pull.
    return PerformAutoAim(PerformSoftLock(delta));
}

// In co-op every actor with a Player component counts as the partner.
bool PlayerControls::IsCoopPartner(const Actor* target) const {
    return target && target->GetComponent<Player>() && IsCoop();
}

// Decides whether the present target may be kept, not whether a new one may be taken. It holds a
// living target while the trigger is pulled, or a downed partner without it, so the view can stay
// on someone to revive. Otherwise FindCurrentTarget searches afresh.
bool PlayerControls::IsTargetValid(const Actor* target) const {
    const Player* player = _player.get();
    if (!target || !player) return false;
    const ActorHealth* health = target->health();
    const bool keep = (isTriggerPulled && health && !health->isDead) ||
                      (IsCoopPartner(target) && health && health->isDowned);
    if (!keep) return false;
    const Engine::Vector3 eye = player->eyePosition();
    const Engine::Vector3 toTarget = AimPointOf(*target) - eye;
    const float distance = Engine::Magnitude(toTarget);
    // Guards the division below, and written this way it also rejects a distance that is not a
    // number.
    if (!(distance > 0)) return false;
    const Engine::Vector3 direction = toTarget / distance;
    const Engine::Transform* view = player->eye() ? player->eye() : player->transform();
    // The dot product of two unit vectors is the cosine of the angle between them, so a smaller
    // value means the target has left the cone around the view.
    if (Engine::Dot(direction, view->forward()) <= TargetConeCosine) return false;
    return !Engine::Physics::Raycast(eye, direction, distance, WorldLayers());
}

// Keeping a valid target first stops the aim from jumping to another actor that crosses the view.
// A new one is the first thing a thick ray along the view meets, and it needs no trigger; it may
// even be dead, which TargetDirection refuses later.
Actor* PlayerControls::FindCurrentTarget() const {
    Actor* kept = _currentTarget.get();
    if (IsTargetValid(kept)) return kept;
    const Player* player = _player.get();
    if (!player) return nullptr;
    const Engine::Vector3 eye = player->eyePosition();
    const Engine::Transform* view = player->eye() ? player->eye() : player->transform();
    Engine::RaycastHit hit;
    if (!Engine::Physics::SphereCast(eye, TargetSearchRadius, view->forward(), hit, TargetSearchDistance,
                                     static_cast<std::uint32_t>(_targetMask)))
        return nullptr;
    const Engine::Collider* collider = hit.collider();
    Actor* actor = collider ? collider->GetComponent<Actor>() : nullptr;
    if (!actor || !(hit.distance > MinTargetDistance)) return nullptr;
    const Engine::Vector3 toTarget = AimPointOf(*actor) - eye;
    const float distance = Engine::Magnitude(toTarget);
    // The sphere cast sees only _targetMask, which by default holds players and monsters, so it
    // passes through walls. This ray to the aim point is what rejects a hidden target.
    if (distance > 0 && Engine::Physics::Raycast(eye, toTarget / distance, distance, WorldLayers())) return nullptr;
    return actor;
}

// Gives the target's direction in the view's own axes: x to the right, y up, z ahead. On false the
// output is left unwritten, so callers must test the result first.
bool PlayerControls::TargetDirection(Engine::Vector3& localDirection) const {
    const Actor* target = _currentTarget.get();
    const Player* player = _player.get();
    if (!target || !player || !IsAliveOrWithoutHealth(*target)) return false;
    const Engine::Vector3 toTarget = AimPointOf(*target, 1) - player->eyePosition();
    // With the eye almost on the aim point there is no direction to normalise.
    if (Engine::SqrMagnitude(toTarget) < 1e-12f) return false;
    const Engine::Transform* view = player->eye() ? player->eye() : player->transform();
    localDirection = view->InverseTransformDirection(Engine::Normalize(toTarget));
    return true;
}

// Blends the player's turn with a sideways turn toward the target, limited to maxAngle. With a
// look of (0, 0.02), a target 0.3 radians to the right, a limit of 0.05 and weight 0.5, the result
// is (0.025, 0.01): half the pull, and half the player's own vertical look. Weight 0 changes
// nothing, and weight 1 replaces the player's look.
Vector2 PlayerControls::SoftLock(Vector2 delta, Engine::Vector3 localDirection, float maxAngle, float weight) {
    const float angle = std::clamp(std::atan2(localDirection.x, localDirection.z), -maxAngle, maxAngle);
    const float t = std::clamp(weight, 0.0f, 1.0f);
    return delta + (Vector2{angle, 0} - delta) * t;
}

// Slows a turn that leads away from the target and never speeds one up. Turning straight toward it
// passes whole, turning square to it or away is halved, and at 45 degrees the factor is about
// 0.85.
Vector2 PlayerControls::AutoAim(Vector2 delta, Engine::Vector3 localDirection) {
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float across = std::sqrt(localDirection.x * localDirection.x + localDirection.y * localDirection.y);
    if (!(length > 0)) return delta;
    // Straight ahead the target gives no direction to favour: the look passes whole.
    if (!(across > 0)) return delta;
    // The look's y runs down while the view's runs up, hence the minus sign.
    const Vector2 toward{localDirection.x / across, -localDirection.y / across};
    const float alignment = (delta.x * toward.x + delta.y * toward.y) / length;
    return delta * (std::clamp(alignment, 0.0f, 1.0f) * 0.5f + 0.5f);
}

Vector2 PlayerControls::PerformSoftLock(Vector2 delta) {
    Engine::Vector3 direction;
    if (!_shouldPerformSoftLock || !TargetDirection(direction)) return delta;
    // _softLockSpeed limits the turn per call and is not multiplied by time, so the pull per
    // second depends on how often this runs.
    const Vector2 pulled = SoftLock(delta, direction, _softLockSpeed, _softLockStrength * _currentSoftLockStrength);
    // Looking alone lifts the strength no higher than 0.5, so this applies after firing: the
    // stick's built-up turn speed is dropped while the lock is strong.
    if (_currentSoftLockStrength > 0.5f) _turnMultiplier = 1;
    return pulled;
}

// Only scales an existing turn, so a still view stays still; the soft lock alone can turn it
// without input.
Vector2 PlayerControls::PerformAutoAim(Vector2 delta) const {
    Engine::Vector3 direction;
    if (!_shouldPerformAutoAim || IsZero(delta) || !TargetDirection(direction)) return delta;
    return AutoAim(delta, direction);
}
