// PlayerControls: one player character's input for the frame (look, movement, trigger, revive, weapon choice,
// look spring), filled from the player's gamepad or a bot brain, and the look buffer the physics step spends.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"
#include "player/GamepadConfiguration.h"

class Actor;
class Player;
class TouchScreenInput;

namespace Engine {
class TypeInfo;
}

class PlayerControls : public Engine::Behaviour {
public:
    Engine::Vector2 lookDelta{0, 0};  // this frame's look, radians: x turns right, y pitches down
    Engine::Vector2 movement{0, 0};   // x strafes right, y moves forward
    bool isTriggerPulled = false;
    bool isRevivePressed = false;
    // A weapon chosen by its index among the inventory's selectable weapons this frame; -1 is none. The keyboard's
    // player (local index 0) chooses with the digit keys 1 to 9.
    int selectedWeaponIndex = -1;
    bool lookSpringActivated = false;
    bool isFacingBuddy = false;
    bool debugTest = false;
    bool forceTouchControls = false;

    PlayerControls();

    Actor* softLockTarget() const;
    // The look input for one physics step: a rate buffer is spent over the step's time and kept; an accumulated
    // buffer is spent whole and cleared.
    Engine::Vector2 GetFrameLookDelta();

    // Maps the unit circle onto the unit square: a full diagonal reaches (1, 1); a vector on an axis is unchanged.
    static Engine::Vector2 SquarifyAnalogStick(Engine::Vector2 stick);
    // The movement and look vectors of a stick layout from the left and right sticks (an unknown layout is
    // `Default`).
    static void SplitSticks(GamepadConfiguration configuration, Engine::Vector2 left, Engine::Vector2 right,
                            Engine::Vector2& move, Engine::Vector2& look);
    // The look factor of a sensitivity setting: 0.49 at the default 30.
    static float SensitivityFactor(int lookSensitivity) { return static_cast<float>(lookSensitivity) * 0.013f + 0.1f; }

    static constexpr float TargetConeCosine = 0.9f;  // a kept target stays within this of the view direction
    static constexpr float TargetSearchRadius = 1;
    static constexpr float TargetSearchDistance = 50;
    static constexpr float MinTargetDistance = 0.1f;
    static constexpr int TargetSearchFrames = 3;  // rendered frames between two searches
    // The desktop's mouse looks as a finger does: a pixel of its travel is the touch look's 0.3 radians an inch at
    // a desktop screen's 96 dots an inch, before the sensitivity factor (0.088 degrees a pixel at the default).
    static constexpr float MouseLookRadiansPerPixel = 0.3f / 96;

    // The soft lock: the look pulled toward the horizontal angle (clamped to +-maxAngle) of the target's direction
    // in the eye's space (x right, y up, z forward), with the given weight clamped to 0..1; the vertical part is
    // pulled toward 0.
    static Engine::Vector2 SoftLock(Engine::Vector2 delta, Engine::Vector3 localDirection, float maxAngle,
                                    float weight);
    // The auto-aim: look moving toward the target (direction in the eye's space) keeps full speed, across or away
    // from it is slowed to half.
    static Engine::Vector2 AutoAim(Engine::Vector2 delta, Engine::Vector3 localDirection);

    // Layers of the actors that can become the aim-assist target; the Player and Monster layers when unset (-1).
    int _targetMask = -1;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    // The mouse's travel this frame, while the cursor is locked to the window in play, added to `frameLook` as an
    // angle gathered like the touch look.
    void ReadMouse(Engine::Vector2& frameLook);
    // Reads the local player's pad into `movement`, the buttons and `frameLook`; false hides the touch controls.
    void ReadGamepad(int localIndex, GamepadConfiguration configuration, Engine::Vector2& frameLook);
    // Reads the HUD's touch controls into `movement`, the buttons and `frameLook`, and acts on a weapon swipe.
    void ReadTouch(TouchScreenInput& touch, Engine::Vector2& frameLook);
    // Switches the held weapon to the inventory's next one in the direction (+1 next, -1 previous).
    void SwitchWeapon(int direction) const;
    // The selectable weapon whose top-row digit key (1 for the first, up to 9) went down this frame, else -1.
    int KeyboardWeaponChoice() const;
    Engine::Vector2 FilterStick(Engine::Vector2 stick, float maxMagnitude, int localIndex) const;
    bool IsMenuBlocking(int localIndex) const;
    void ShowPauseMenu(int localIndex) const;
    void ClearFrameInput();
    // The actor in the player's sights: the kept one while it stays in the cone and in sight, else a sphere cast.
    Actor* FindCurrentTarget() const;
    bool IsTargetValid(const Actor* target) const;
    // The target's aim point in the eye's space, as a unit direction; false without a target or an eye basis.
    bool TargetDirection(Engine::Vector3& localDirection) const;
    Engine::Vector2 PerformSoftLock(Engine::Vector2 delta);
    Engine::Vector2 PerformAutoAim(Engine::Vector2 delta) const;
    bool IsCoopPartner(const Actor* target) const;

    float _lookSpeed = 7;
    float _softLockSpeed = 1;
    float _softLockStrength = 0.3f;
    Engine::Vector2 _gamepadLookSpeedMultiplier{0.4f, 0.1f};
    float _lookSpringTime = 0.25f;
    float _maxTurnMultiplier = 2;
    float _turnAcceleration = 1;

    Engine::Ref<Player> _player;
    Framework::GameTimer _lookSpringTimer{0.25f};
    float _turnMultiplier = 1;
    bool _lookDeltaRequiresTimeDelta = false;
    Engine::Vector2 _lookDeltaBuffer{0, 0};
    bool _shouldPerformSoftLock = false;
    bool _shouldPerformAutoAim = false;
    Engine::Ref<Actor> _currentTarget;
    float _currentSoftLockStrength = 0;
};
