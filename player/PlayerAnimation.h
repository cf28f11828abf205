// PlayerAnimation: the third-person body of a player: the animation graph's speed and weapon variables and requests,
// the legs turned toward the travel while the spine keeps the aim, the held weapon's body model and muzzle flash,
// footsteps, the eye's walking roll and the model's eased scale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationRequest.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class AnimationTree;
class MultiAudioSource;
class MultiSoundBank;
class Player;
class PlayerMovement;
struct DamageInfo;

namespace Engine {
class Animation;
class Renderer;
class Transform;
class TypeInfo;
}  // namespace Engine

// The graph's vocabulary: the variables "currentWeapon", "forward", "runSpeed" and "deathDirection"; the requests
// "SwitchWeapon", "WeaponFire", "ToDowned" and "Resurrect" (the player sends "ToDeath", "ToAttacking" and
// "ToReviving" itself).
class PlayerAnimation : public Engine::Behaviour {
public:
    static constexpr float MuzzleFlashSeconds = 0.15f;  // game time a body muzzle flash stays on
    static constexpr float ScaleSettleDistance = 0.01f;
    static constexpr float ScaleRate = 5;  // easing factor per second toward the target scale
    static constexpr float BackwardsSpeed = -0.2f;  // local forward speed below this walks backwards
    static constexpr float TravelSpeed = 0.5f;      // below this flat speed the legs face where the player faces

    // Set on the player template.
    Engine::Ref<Engine::Transform> _modelTransform;
    Engine::Ref<Engine::Transform> _rootTransform;
    Engine::Ref<Engine::Transform> _spineTransform;
    Engine::Ref<AnimationTree> _animationTree;
    Engine::Ref<Engine::Animation> _characterAnimation;
    Engine::Ref<Engine::Renderer> _characterRenderer;
    Engine::Ref<Engine::Transform> _eyePosition;
    Engine::Vector3 debugMovement{0, 0, 0};  // local velocity used instead of the real one while debugging
    float _animationMovementMultiplier = 0.5f;
    float _spineRotationSpeed = 5;
    bool _enableDebugging = false;
    std::vector<Engine::Ref<Engine::Renderer>> _weaponRenderers;             // by weapon index; entries may be empty
    std::vector<Engine::Ref<Engine::Renderer>> _weaponMuzzleFlashRenderers;  // by weapon index; entries may be empty
    Engine::Ref<MultiAudioSource> _footAudioSource;
    Engine::Ref<MultiSoundBank> _footBank;
    float _distanceMovedForFootstep = 1;
    Engine::Ref<Engine::Transform> _eyeRootTransform;
    float _walkWobbleSpeed = 5;
    float _walkWobbleAmount = 5;  // degrees

    // Shows the held weapon's body model now; also on "OnResurrection", after the holder re-equips.
    void UpdateWeaponModel();
    void SetTargetModelScale(float scale) { _targetModelScale = scale; }
    float targetModelScale() const { return _targetModelScale; }
    void PlayFootstepSound();
    // Called by the weapon holder on each shot: the firing request and the body's muzzle flash.
    void OnWeaponFire();
    // Runs after every update of the graph: the legs and the spine.
    void OnAnimationUpdate();

    // Messages.
    void OnDamageInflicted(std::shared_ptr<DamageInfo> info);
    void OnDowned();
    void OnRevived();
    // The weapon-change clip's event: the model swap.
    void OnReloadAnimation(std::string ignored);

    int lastWeaponEquipped() const { return _lastWeaponEquipped; }
    bool movingForwards() const { return _movingForwards; }
    float stepPercentage() const { return _stepPercentage; }
    // The clip player was set to animate even when not seen (split screen, copies and bots): no footsteps or roll.
    bool animatesAlways() const { return _animatesAlways; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetUp();
    int HeldWeaponIndex() const;
    void SetVariable(std::string_view name, float value) const;
    void SendRequest(AnimationRequest request) const;
    Engine::Vector3 LocalVelocity() const;
    bool IsDead() const;
    Engine::Enumerator MuzzleFlashRoutine(int index);

    Engine::Ref<Player> _player;
    Engine::Ref<PlayerMovement> _playerMovement;
    float _stepPercentage = 0;
    bool _movingForwards = true;
    int _lastWeaponEquipped = -1;
    float _distanceMoved = 0;
    float _targetModelScale = 1;
    bool _animatesAlways = false;
    bool _setUp = false;
};
