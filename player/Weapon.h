// Weapon: the gun or claw of a player, an enemy, a turret or a walker: triggers, cooldown, ammunition, and the
// melee sweep, ray shot and projectile shot with their aim correction and accuracy cone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"

class Actor;
class MultiAudioSource;
class MultiSoundBank;
class WeaponModel;

namespace Engine {
class Animation;
class AudioClip;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

// The weapon reads no input: its owner writes isTriggerPulled every frame and the weapon fires from its own update.
// Shots from a network copy show but deal no damage and spend no ammunition.
class Weapon : public Engine::Behaviour {
public:
    enum class WeaponType { Melee = 0, Raycast = 1, Projectile = 2 };
    enum class TriggerType { SingleShot = 0, Automatic = 1, Charge = 2 };

    static constexpr float _muzzleFlashDisplayTime = 0.02f;  // seconds
    static constexpr float _initialFireLock = 0.2f;          // seconds after first activation with no shot
    static constexpr float MaxAimBendDegrees = 5.0f;         // the aim correction turns a shot at most this far
    static constexpr float MuzzleClearance = 0.85f;          // a muzzle closer to the wall fires from the weapon itself
    static constexpr float FireSoundDistance = 30;           // audible range of a shot
    static constexpr float KnockBackSeconds = 0.6f;          // a melee hit takes a player's input this long

    // Set on the template; defaults of a new component.
    WeaponType _type = WeaponType::Projectile;
    int _raycastLayers = 0;  // melee sweep, ray shot and convergence ray
    int maxAmmo = 20;        // before the difficulty adjustment
    float _minDamage = 1;
    float _maxDamage = 10;
    float _minCharge = 1;  // needed to fire
    float _maxCharge = 10;  // full
    float _chargeRate = 1;  // per second while charging
    float _chargeAmmoConsumptionRate = 20;  // ammunition per unit of charge
    int _shotCount = 1;  // rays per muzzle
    float _rateOfFire = 0.1f;  // seconds between shots
    int _weaponIndex = -1;
    float cameraShakeIntensity = 0;
    float cameraShakeLength = 0;
    float _accuracyCone = 0;  // half-angle in degrees
    float _maxRange = 100;
    float _knockBack = 0;
    TriggerType _triggerType = TriggerType::Automatic;
    bool isTriggerPulled = false;
    bool isCharging = false;
    bool isCharged = false;
    bool hasInfiniteAmmo = false;
    bool hasRechargeableAmmo = false;
    float rechargeAmmoRate = 1;  // seconds per refilled unit
    Engine::Ref<MultiSoundBank> rechargeSound;  // for each refilled unit
    bool _isNetworkClone = false;
    Engine::Ref<Actor> _owner;
    Engine::Ref<Engine::SceneObject> _projectileTemplate;
    std::vector<Engine::Ref<Engine::SceneObject>> _decalTemplates;
    Engine::Ref<Engine::SceneObject> _hitEffectTemplate;
    Engine::Ref<MultiSoundBank> _ricochetSound;  // of ray hits on World, Prop and Door
    float _ricochetProbability = 0.25f;
    Engine::Vector2 _ricochetRange{20, 40};
    float _maxRicochetDelay = 0.1f;
    Engine::Ref<Engine::SceneObject> _tracerTemplate;
    std::vector<Engine::Ref<Engine::Transform>> _muzzlePositions;
    Engine::Ref<MultiSoundBank> _fireSound;
    Engine::Ref<Engine::AudioClip> _chargeSound;  // looped while charging
    Engine::Ref<Engine::AudioClip> weaponDrawSound;  // played when the weapon is drawn
    Engine::Ref<Engine::SceneObject> weaponModelTemplate;
    Engine::Ref<Engine::SceneObject> weaponIconTemplate;
    Engine::Ref<Engine::SceneObject> ammoIconTemplate;
    Engine::Ref<Engine::SceneObject> crosshairTemplate;
    Engine::Ref<Engine::SceneObject> droppedPickupTemplate;
    Engine::Ref<WeaponModel> weaponModel;  // while a player holds it

    // A player's state of the weapon, on the inventory's own entry for it (the template's values are the player's
    // starting state): whether the player has picked it up and its ammunition. A held copy reads and writes the
    // entry of its name through the owner's inventory; a weapon the inventory does not list keeps its own count.
    bool isHeld = false;
    int ammoCount = 0;

    // Invoked after every shot that left the weapon.
    std::function<void()> onWeaponFire;

    void Init(Actor* owner, bool isNetworkClone);

    // 1 for an enemy owner and for an owner that is a network copy, 0 without an owner or without an inventory;
    // otherwise the count the owner's inventory holds for this weapon's name. The write reaches only an inventory.
    int GetAmmoCount() const;
    void SetAmmoCount(int value);

    // maxAmmo, doubled outside multiplayer matches on Easy and Nightmare.
    int adjustedMaxAmmo() const { return AdjustedAmmo(maxAmmo); }
    // An amount of ammunition as the session's difficulty scales it: doubled outside multiplayer matches on Easy
    // and Nightmare (pickup rewards follow the same rule).
    static int AdjustedAmmo(int amount);
    WeaponType type() const { return _type; }
    TriggerType triggerType() const { return _triggerType; }
    int weaponIndex() const { return _weaponIndex; }
    float rateOfFire() const { return _rateOfFire; }
    void rateOfFire(float value) { _rateOfFire = value; }
    bool isReady() const;
    bool CanShoot() const { return isReady(); }
    int numMuzzles() const;
    float normalizedChargeAmount() const;
    float currentCharge() const { return _currentCharge; }

    // How much a player owner's hits are multiplied by; every other owner's by 1. The kills-and-combos code
    // installs it; without it every multiplier is 1.
    using DamageMultiplierLookup = std::function<float(const Actor&)>;
    static void SetDamageMultiplierLookup(DamageMultiplierLookup lookup);

    // The shot's start and world direction before the wobble, for muzzle muzzleIndex.
    void GetShotPositionAndVector(Engine::Vector3& shotPosition, Engine::Vector3& shotVector, int muzzleIndex) const;
    // v turned by a random tilt within the accuracy cone and a random roll about itself.
    Engine::Vector3 ApplyAccuracyWobble(const Engine::Vector3& shotVector) const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Fire();
    void FireMelee();
    void FireRaycast();
    void FireProjectile();
    void DoRaycast(const Engine::Vector3& shotStartPosition, const Engine::Vector3& shotVector);
    void DoProjectile(const Engine::Vector3& position, const Engine::Vector3& vector);
    float CalculateProjectileDamage() const;
    float OwnerDamageMultiplier() const;
    void UpdateCharge(float deltaTime);
    void UpdateChargeSound();
    // The ricochet sound by chance at the point, with a random range and delay.
    void PlayRicochet(const Engine::Vector3& position) const;
    // The actor near the blocked line of fire that a player's shot bends toward, with its aim point.
    bool FindAssistTarget(Engine::Vector3& targetPoint, Engine::SceneObject*& targetObject) const;

    Framework::GameTimer _rateOfFireTimer{0.1f};
    Framework::GameTimer _muzzleFlashTimer{_muzzleFlashDisplayTime};
    float _currentCharge = 0;
    bool _triggerWasPulled = false;
    float _chargeAmmoUse = 0;
    int _actualChargeAmmoUsed = 0;
    Engine::Ref<MultiAudioSource> _audioSource;  // the first on the object or below it
};

// The first-person model a player's weapon holder shows for the equipped weapon: its muzzle point and flash.
class WeaponModel : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Transform> weaponMuzzle;
    Engine::Ref<Engine::SceneObject> muzzleFlash;
    Engine::Ref<Engine::SceneObject> chargeEffect;  // the charge effect's object, may be absent
    Engine::Ref<Engine::Animation> chargeEffectAnimation;  // clip player of the charge effect, may be absent
    Engine::Ref<Engine::Animation> weaponAnimation;        // clip player of the model, may be absent

    // Switches every renderer below the flash object; switching on also gives the flash a random roll, drawn
    // without advancing the game's random stream.
    void SetMuzzleFlashEnabled(bool shouldEnable);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
};
