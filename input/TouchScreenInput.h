// TouchScreenInput: one local player's on-screen touch controls: look by finger, a virtual stick, fire, revive, a
// weapon switcher, the score tab and the pause button, read from the engine's touches each frame.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Player;
struct GlobalSaveData;

namespace Engine {
class Camera;
class Collider;
class GuiButton;
class PackedSprite;
class SceneObject;
class Transform;
class TypeInfo;
struct PointerEvent;
struct Touch;
}  // namespace Engine

class TouchScreenInput : public Engine::Behaviour {
public:
    static constexpr int _smoothingHistorySize = 3;   // look samples averaged
    static constexpr float StickDeadRadius = 10;      // window units
    static constexpr float StickFullDeflection = 50;  // window units from the centre
    static constexpr float KnobTravel = 40;           // knob's local offset at full deflection
    static constexpr float SwipeThreshold = 5;        // window units along x for a switcher swipe

    // Scene references and tunables.
    Engine::Ref<Engine::GuiButton> _shootButton;
    Engine::Ref<Engine::GuiButton> _reviveButton;
    Engine::Ref<Engine::Camera> _hudCamera;
    Engine::Ref<Engine::SceneObject> _virtualMoveBase;
    Engine::Ref<Engine::SceneObject> _virtualMoveStick;
    Engine::Ref<Engine::PackedSprite> _virtualMoveBaseGraphic;
    Engine::Ref<Engine::PackedSprite> _virtualMoveStickGraphic;
    Engine::Ref<Engine::SceneObject> _scoreTabButton;

    int playerIndex = 0;  // local player, 0 to 3; the HUD copies its own each frame

    // The outputs the player controls and the HUD read.
    Engine::Vector2 lookDelta() const { return _lookDelta; }
    Engine::Vector2 movement() const { return _movement; }
    bool isTriggerPulled() const { return _isTriggerPulled; }
    // Also written: the player controls set it back to 0 once acted on, the HUD's arrows to +1 or -1.
    int weaponSelectionDelta() const { return _weaponSelectionDelta; }
    void weaponSelectionDelta(int value) { _weaponSelectionDelta = value; }
    bool scoreTabPressed() const { return _scoreTabPressed; }
    bool touchControlsEnabled() const { return _touchControlsEnabled; }
    bool isLookFingerActive() const { return _lookFingerIndex != -1; }
    bool isRevivePressed() const { return _reviveButtonFingerIndex != -1; }

    // Switches the controls as a whole; looking, the pause button and the weapon switcher are not gated by it.
    void SetTouchControlsEnabled(bool controlsEnabled);
    // Returns the controls to rest; the weapon-switcher and score-tab fingers and the pending switch stay.
    void Reset();
    // Asks the player's menu manager for its pause menu when no menu is open.
    void PausePressed();

    // True when the button's object is active, its renderer (if any) enabled, and its own collider is the first
    // one the HUD camera's ray through the screen position meets.
    bool CheckForButtonPressed(const Engine::SceneObject* button, Engine::Vector2 screenPosition) const;
    // +1 for the right half of the switcher strip under the point, -1 for the left, 0 when the ray misses it.
    int CheckForWeaponSwitcherDirection(Engine::Vector2 screenPosition) const;

    // Screen pixels to the player's touch window (quarter-turned halves in tablet split screen).
    Engine::Vector2 ScreenToWindowPosition(Engine::Vector2 position) const;
    Engine::Vector2 TransformDelta(Engine::Vector2 position) const;
    Engine::Vector2 TransformPosition(Engine::Vector2 position) const;

    // A GUI toolkit pointer handler for the fire button; nothing installs it.
    void ShootButtonDelegate(const Engine::PointerEvent& pointer);

    // The player's window, fixed when the component starts.
    float windowWidth() const { return _windowWidth; }
    float windowHeight() const { return _windowHeight; }
    float windowDPI() const { return _windowDPI; }

    static const Engine::TypeInfo& Type();

    // More scene references and tunables.
    Engine::Ref<Engine::Transform> _moveButton;  // the static stick's placement
    Engine::Ref<Engine::Transform> _fireButton;  // the fire button's placement
    Engine::Ref<Engine::SceneObject> _pauseButton;
    Engine::Ref<Engine::SceneObject> _weaponSwitcherButton;
    std::vector<Engine::Ref<Engine::SceneObject>> _elementsToDisable;
    Engine::Vector2 _sensitivityMultiplier{0.3f, 0.3f};

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    int _moveFingerIndex = -1;
    int _lookFingerIndex = -1;
    int _shootButtonFingerIndex = -1;
    int _weaponSwitcherFingerIndex = -1;
    int _scoreTabFingerIndex = -1;
    int _reviveButtonFingerIndex = -1;
    Engine::Vector2 _weaponSwitcherFingerStartPosition{0, 0};
    Engine::Vector2 _lastLookFingerPosition{0, 0};
    Engine::Vector2 _lookDelta{0, 0};
    Engine::Vector2 _movement{0, 0};
    bool _isTriggerPulled = false;
    int _weaponSelectionDelta = 0;
    bool _scoreTabPressed = false;
    bool _touchControlsEnabled = true;
    Engine::Vector2 _movementStickAnchor{0, 0};
    float _windowHeight = 768;
    float _windowWidth = 1024;
    float _windowDPI = 132;
    std::vector<Engine::Vector2> _smoothingHistory;  // oldest first, at most _smoothingHistorySize
    Engine::Vector2 _smoothingTotal{0, 0};
    Engine::Vector3 _moveButtonOriginalLocation{0, 0, 0};
    Engine::Vector3 _fireButtonOriginalLocation{0, 0, 0};

    mutable std::optional<bool> _isOuyaBuild;  // the build setting "platform" is "OUYA", once read

    bool IsOuyaBuild() const;
    static bool isTabletSplitScreen();
    // True when a menu other than the score menu is shown over the player.
    bool IsBlockedByMenu(const Player& player) const;
    void DropRolesOfLiftedFingers();
    void UpdateReviveButton(const Player& player);
    void UpdateStickFade();
    void ProcessTouches(const Player& player);
    void TouchBegan(const Engine::Touch& touch, Engine::Vector2 window);
    void TouchMoved(const Engine::Touch& touch, Engine::Vector2 window);
    void TouchEnded(const Engine::Touch& touch);
    void ReleaseLook();
    void ReleaseStick();
    // The first collider the HUD camera's ray through the screen point meets (and where), or null.
    const Engine::Collider* FirstColliderHit(Engine::Vector2 screenPosition, Engine::Vector3* point) const;
    static bool IsButtonHit(const Engine::SceneObject* button, const Engine::Collider* firstHit);
    const GlobalSaveData* PlayerSettings() const;
};
