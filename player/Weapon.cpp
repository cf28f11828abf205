// The weapon's trigger handling, ammunition rules, shot origin with its aim correction, and its three kinds of
// shot; the first-person model's muzzle flash.
#include "player/Weapon.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/EnumInfo.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Renderer.h"
#include "enemies/Enemy.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerView.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "player/Actor.h"
#include "player/PlayerMovement.h"
#include "player/CombatHelpers.h"
#include "player/ActorHealth.h"
#include "player/CombatNetwork.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/Projectile.h"
#include "player/Tracer.h"
#include "rendering/DecalManager.h"

using Engine::Quaternion;
using Engine::RaycastHit;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace {

// The function-local static is built on first use, so a lookup may be installed at any point in
// start-up. Until then it is empty, and OwnerDamageMultiplier answers 1.
Weapon::DamageMultiplierLookup& DamageMultiplierSource() {
    static Weapon::DamageMultiplierLookup lookup;
    return lookup;
}

// Charge thresholds in whole units of ammunition, halves to the even integer.
int RoundedAmmo(float amount) { return static_cast<int>(std::nearbyint(amount)); }

// The conversion keeps the bit pattern, so a mask with its top bit set, negative as an int, still
// selects the same layers.
std::uint32_t Mask(int layerMask) { return static_cast<std::uint32_t>(layerMask); }

// World and props are in the mask along with monsters so that cover in front of a monster stops
// the assist's rays.
std::uint32_t AssistMask() {
    return Mask(LayerPresets::MonsterMask() | LayerPresets::WorldMask() | LayerPresets::PropMask());
}

}  // namespace

// The lookup is shared by all weapons, so a new one replaces the old for each of them at once.
// Passing an empty one brings the multiplier back to 1.
void Weapon::SetDamageMultiplierLookup(DamageMultiplierLookup lookup) { DamageMultiplierSource() = std::move(lookup); }

// The owner decides where ammunition is counted, and the clone flag whether shots spend it and
// deal damage, so both must be set before the first Fire. Without an owner GetAmmoCount is 0 and a
// weapon that is not a copy and not of the charge type refuses to fire.
void Weapon::Init(Actor* owner, bool isNetworkClone) {
    _owner = owner;
    _isNetworkClone = isNetworkClone;
}

void Weapon::Awake() {
    _rateOfFireTimer = Framework::GameTimer(_rateOfFire);
    _muzzleFlashTimer = Framework::GameTimer(_muzzleFlashDisplayTime);
    _audioSource = sceneObject()->GetComponentInChildren<MultiAudioSource>(true);
}

void Weapon::Start() {
    // No weapon fires during its first moments, whatever its rate of fire.
    _rateOfFireTimer.SetTimerLength(_initialFireLock);
    // Fire puts the normal rate of fire back into this timer, so the initial lock applies only
    // until the first shot that gets as far as the cooldown.
    _rateOfFireTimer.Reset();
    _currentCharge = 0;
    _triggerWasPulled = false;
}

// The order of the checks matters: an enemy gets 1 without needing an inventory, while a network
// copy without one still gets 0. The fixed 1 stands for "has ammunition", not for a real count.
int Weapon::GetAmmoCount() const {
    const Actor* owner = _owner.get();
    if (!owner) return 0;
    if (dynamic_cast<const Enemy*>(owner)) return 1;
    const PlayerInventory* inventory = owner->GetComponent<PlayerInventory>();
    if (!inventory) return 0;
    if (owner->isNetworkClone()) return 1;
    // The inventory may hold its own entry for this weapon, and then the count on that entry is
    // the one that matters. SetAmmoCount must pick the same entry, or spending would not show up
    // in the next read.
    const Weapon* entry = inventory->FindWeapon(this);
    return entry ? entry->ammoCount : ammoCount;
}

// The value is stored as given, neither limited to maxAmmo nor kept from going below 0, so callers
// clamp it first.
void Weapon::SetAmmoCount(int value) {
    const Actor* owner = _owner.get();
    // Enemies and network copies read a fixed count: they spend nothing.
    if (!owner || dynamic_cast<const Enemy*>(owner) || owner->isNetworkClone()) return;
    const PlayerInventory* inventory = owner->GetComponent<PlayerInventory>();
    if (!inventory) return;
    Weapon* entry = inventory->FindWeapon(this);
    (entry ? entry : this)->ammoCount = value;
}

// Both ends of this choice double the amount: 10 becomes 20 on Easy and on Nightmare, and stays 10
// on other difficulties, in multiplayer or without a session.
int Weapon::AdjustedAmmo(int amount) {
    const GameSession* session = GameSession::instance();
    if (session && session->gameMode != GameSession::GameMode::Multiplayer &&
        (session->difficulty == GameSession::Difficulty::Easy ||
         session->difficulty == GameSession::Difficulty::Nightmare))
        return amount * 2;
    return amount;
}

// This reflects the cooldown alone; a weapon without ammunition can be ready too.
bool Weapon::isReady() const { return _rateOfFireTimer.hasFinished(); }

// The result is a loop count and also a divisor for damage, so it must not be 0. A weapon without
// listed muzzles fires once.
int Weapon::numMuzzles() const { return std::max<int>(1, static_cast<int>(_muzzlePositions.size())); }

float Weapon::normalizedChargeAmount() const {
    // A charge range of no width is full once the charge reaches it.
    if (_maxCharge <= _minCharge) return _currentCharge >= _maxCharge ? 1.0f : 0.0f;
    // With a minimum of 1 and a maximum of 3, a charge of 2 gives 0.5; below the minimum the
    // result is held at 0.
    return Engine::Clamp01((_currentCharge - _minCharge) / (_maxCharge - _minCharge));
}

// The multiplier applies to owners with a Player component; other owners deal their plain damage.
float Weapon::OwnerDamageMultiplier() const {
    const Actor* owner = _owner.get();
    const auto& lookup = DamageMultiplierSource();
    if (!owner || !lookup || !owner->GetComponent<Player>()) return 1.0f;
    return lookup(*owner);
}

// The timers advance first, so a cooldown that ends in this frame allows a shot in the same frame.
// The trigger state of the previous frame is replaced last, since both the charge sound and the
// single-shot case compare against it.
void Weapon::Update() {
    const float deltaTime = GameTime::deltaTime();
    _rateOfFireTimer.Update(deltaTime);
    _muzzleFlashTimer.Update(deltaTime);
    if (WeaponModel* model = weaponModel.get(); model && _muzzleFlashTimer.hasFinished())
        model->SetMuzzleFlashEnabled(false);
    // This has to run before UpdateCharge: the first charging step lifts the charge above 0, after
    // which UpdateChargeSound returns at once and the sound would never start.
    UpdateChargeSound();

    // A charge weapon gathers no charge during the cooldown either, since UpdateCharge is not
    // reached.
    if (_rateOfFireTimer.hasFinished()) {
        switch (_triggerType) {
        case TriggerType::SingleShot:
            // Only the frame in which the trigger goes down counts, so holding it gives one shot
            // per press.
            if (isTriggerPulled && !_triggerWasPulled) Fire();
            break;
        case TriggerType::Automatic:
            if (isTriggerPulled) Fire();
            break;
        case TriggerType::Charge:
            UpdateCharge(deltaTime);
            break;
        }
    }
    // Also during the cooldown, so a single-shot press held through it fires nothing.
    _triggerWasPulled = isTriggerPulled;
}

// The sound starts on the frame of the press, even during the cooldown, and loops untouched while
// there is charge. Fire clears the charge, and the next Update with the trigger up stops the loop.
// A press let go before any charge has built up is stopped the same way.
void Weapon::UpdateChargeSound() {
    MultiAudioSource* source = _audioSource.get();
    Engine::AudioClip* charge = _chargeSound.get();
    if (!source || !charge || _currentCharge > 0) return;
    if (isTriggerPulled && !_triggerWasPulled) {
        source->clip(charge);
        source->loop(true);
        source->Play();
    } else if (!isTriggerPulled) {
        source->Stop();
    }
}

void Weapon::PlayRicochet(const Vector3& position) const {
    const MultiSoundBank* bank = _ricochetSound.get();
    MultiAudioManager* audio = MultiAudioManager::instance();
    // With a probability of 0.25 about one hit in four passes this draw. Without a bank no random
    // number is drawn at all.
    if (!bank || Engine::Random::value() > _ricochetProbability) return;
    const float range = Engine::Random::Range(_ricochetRange.x, _ricochetRange.y);
    const float delay = Engine::Random::Range(0.0f, _maxRicochetDelay);
    // Range and delay are drawn before this check, so the random stream advances equally with or
    // without an audio manager.
    if (audio) audio->PlayOneShot(*bank, position, range, delay);
}

// Charging spends ammunition as it goes. _actualChargeAmmoUsed records the units already accounted
// for, so that the settlement at full charge, and the one in Fire for the minimum, take only the
// difference.
void Weapon::UpdateCharge(float deltaTime) {
    if (!isTriggerPulled && _currentCharge <= 0) return;
    if (_currentCharge <= 0) {
        DebugUtils::LogDebug("Charging");
        isCharging = true;
        isCharged = false;
    }
    _currentCharge += deltaTime * _chargeRate;
    // A short tap keeps charging after release until the charge passes the minimum, then fires once.
    if (!isTriggerPulled && _currentCharge > _minCharge) {
        Fire();
        return;
    }
    // The most a single shot may cost: a maximum charge of 3 at 2 units per unit of charge is 6.
    const int full = RoundedAmmo(_maxCharge * _chargeAmmoConsumptionRate);
    if (_currentCharge > _maxCharge) {
        const int minimum = RoundedAmmo(_minCharge * _chargeAmmoConsumptionRate);
        if (_actualChargeAmmoUsed < full) {
            // The frame that passes the maximum may have skipped some units, so the rest is taken
            // here. With 10 left, 4 already used and 6 due, the count becomes 10 + 4 - 6 = 8.
            if (!hasInfiniteAmmo) SetAmmoCount(std::max(0, GetAmmoCount() + _actualChargeAmmoUsed - full));
            // Marked as paid for infinite ammunition too. While the full charge is held this
            // branch runs again each frame, and the mark keeps it from charging a second time.
            _actualChargeAmmoUsed = full;
        }
        // A remainder too small for another minimum charge is dropped: with a minimum of 2, a last
        // single unit becomes 0.
        if (GetAmmoCount() < minimum && !hasInfiniteAmmo) SetAmmoCount(0);
        isCharged = true;
        // The charge is held at the maximum until the trigger is released, when the next step
        // passes the minimum check above and fires.
        _currentCharge = _maxCharge;
    } else if (!_isNetworkClone && GetAmmoCount() > 0) {
        // Fractions are carried from frame to frame. At 2 units per second and frames of 0.25 s
        // the sum goes 0.5, 1.0, 1.5; only the last exceeds 1, so one unit is spent and 0.5 stays.
        // With no ammunition left the charge still grows, but nothing is counted here.
        _chargeAmmoUse += deltaTime * _chargeAmmoConsumptionRate;
        while (_chargeAmmoUse > 1 && _actualChargeAmmoUsed < full) {
            if (!hasInfiniteAmmo) SetAmmoCount(std::max(0, GetAmmoCount() - 1));
            _chargeAmmoUse -= 1;
            _actualChargeAmmoUsed += 1;
        }
    }
}

// The ammunition is settled first, then the shot is made, and the charge is cleared last because
// projectile damage is worked out from it. Update calls this once the cooldown is over; Fire
// itself does not check the timer.
void Weapon::Fire() {
    _chargeAmmoUse = 0;
    if (_triggerType != TriggerType::Charge) {
        // The count is read before the spend and tested afterwards, so the last round still
        // leaves: 1 is stored as 0, but the test sees 1.
        const int count = GetAmmoCount();
        if (count != 0 && !_isNetworkClone && !hasInfiniteAmmo) SetAmmoCount(count - 1);
        // Out of ammunition: nothing leaves and the cooldown is not restarted. A copy fires regardless, and so
        // does a held weapon of infinite ammunition, whose count may stand at 0 since it never spends any.
        if (count == 0 && !_isNetworkClone && !(hasInfiniteAmmo && _owner)) return;
    } else if (!_isNetworkClone) {
        // A charge weapon is never refused: it spends at least the minimum charge's worth, down to 0.
        const int minimum = RoundedAmmo(_minCharge * _chargeAmmoConsumptionRate);
        if (_actualChargeAmmoUsed < minimum) {
            // This is the case of a short tap: with a minimum of 2, 1 unit used while charging and
            // 5 left, the count becomes 5 + 1 - 2 = 4.
            if (!hasInfiniteAmmo) SetAmmoCount(std::max(0, GetAmmoCount() + _actualChargeAmmoUsed - minimum));
            _actualChargeAmmoUsed = minimum;
        }
        // The comparison uses the unrounded minimum. A minimum charge of 1.25 at 2 units each is
        // 2.5: the shot costs 2, yet a remainder of 2 is below 2.5 and is set to 0.
        if (static_cast<float>(GetAmmoCount()) < _chargeAmmoConsumptionRate * _minCharge && !hasInfiniteAmmo)
            SetAmmoCount(0);
    }
    // The next charge starts its account from nothing; a leftover here would make it partly free.
    _actualChargeAmmoUsed = 0;

    const Actor* owner = _owner.get();
    const ActorHealth* health = owner ? owner->health() : nullptr;
    // A dead or downed owner's shot is swallowed, but the cooldown and the charge are reset all the same.
    if (!health || !(health->isDead || health->isDowned)) {
        switch (_type) {
        case WeaponType::Melee:
            FireMelee();
            break;
        case WeaponType::Raycast:
            FireRaycast();
            break;
        case WeaponType::Projectile:
            FireProjectile();
            break;
        }
        // The owner's MultiAudioSource only decides whether there is a sound; the manager plays it
        // at the owner's position, not through that source.
        if (const MultiSoundBank* sound = _fireSound.get(); sound && owner)
            if (owner->GetComponent<MultiAudioSource>())
                if (MultiAudioManager* audio = MultiAudioManager::instance())
                    audio->PlayOneShot(*sound, owner->transform()->position(), FireSoundDistance, 0);
        if (WeaponModel* model = weaponModel.get()) {
            model->SetMuzzleFlashEnabled(true);
            // Update turns the flash off once this timer runs out, so rapid fire keeps extending
            // it.
            _muzzleFlashTimer.Reset();
        }
        if (onWeaponFire) onWeaponFire();
    }
    // The length is set anew on each shot, which replaces the initial lock and picks up a changed
    // _rateOfFire.
    _rateOfFireTimer.SetTimerLength(_rateOfFire);
    _rateOfFireTimer.Reset();
    _currentCharge = 0;
    isCharging = false;
    isCharged = false;
}

// The start point is chosen first, then the direction is bent so that a shot leaving from the side
// of the weapon still meets what the weapon points at. Both outputs are set at the start to the
// weapon's own position and forward, so each early return leaves a usable shot.
void Weapon::GetShotPositionAndVector(Vector3& shotPosition, Vector3& shotVector, int muzzleIndex) const {
    const Transform* self = transform();
    const Vector3 origin = self->position();
    const Vector3 forward = self->forward();
    shotPosition = origin;
    shotVector = forward;
    bool hasMuzzle = false;
    if (!_muzzlePositions.empty()) {
        // An index outside the list takes the nearest end: index 5 of 3 muzzles uses the last one.
        const int index = std::clamp(muzzleIndex, 0, static_cast<int>(_muzzlePositions.size()) - 1);
        if (const Transform* muzzle = _muzzlePositions[static_cast<std::size_t>(index)].get()) {
            shotPosition = muzzle->position();
            hasMuzzle = true;
        }
    }
    // The model's muzzle takes precedence over the listed one whatever the index, so with a model
    // several muzzles all fire from the same point.
    if (const WeaponModel* model = weaponModel.get(); model && model->weaponMuzzle) {
        shotPosition = model->weaponMuzzle->position();
        hasMuzzle = true;
    } else if (const PlayerWeapon* holder = _owner ? _owner->GetComponent<PlayerWeapon>() : nullptr;
               holder && holder->externalMuzzlePosition) {
        // A player's copy has no first-person model: its shots leave from the body's muzzle point.
        shotPosition = holder->externalMuzzlePosition->position();
        hasMuzzle = true;
    }
    // From the weapon's own position forward already is the aim line, so nothing has to be
    // corrected.
    if (!hasMuzzle) return;

    // Converge on what the weapon itself points at.
    RaycastHit hit;
    // With nothing in the line of aim there is no point to converge on, and the shot leaves the
    // muzzle parallel to forward.
    if (!Engine::Physics::Raycast(origin, forward, hit, Engine::Infinity, Mask(_raycastLayers))) return;
    // In the weapon's own space z runs along the aim, so depths can be compared by z alone and
    // forward is a constant.
    const Vector3 hitLocal = self->InverseTransformPoint(hit.point);
    const Vector3 muzzleLocal = self->InverseTransformPoint(shotPosition);
    if (muzzleLocal.z > hitLocal.z - MuzzleClearance) {
        // The muzzle is at the wall or through it: fire from the weapon itself, straight ahead.
        shotPosition = origin;
        return;
    }
    const float maxBend = MaxAimBendDegrees * Engine::Deg2Rad;
    const Vector3 localForward = Engine::Vector3Forward;
    if (_owner && _owner->GetComponent<Player>()) {
        Vector3 targetPoint;
        SceneObject* targetObject = nullptr;
        const SceneObject* hitObject = hit.sceneObject();
        // The assist gives way when the aim already rests on a monster, or when the target lies
        // behind what the aim hits. FindAssistTarget must come first in the condition, as it fills
        // targetPoint only on success.
        if (FindAssistTarget(targetPoint, targetObject) && hitObject &&
            hitObject->layer() != LayerPresets::Monster() && self->InverseTransformPoint(targetPoint).z < hitLocal.z) {
            const Vector3 targetLocal = self->InverseTransformPoint(targetPoint);
            const Vector3 toTarget = Engine::Normalize(targetLocal - muzzleLocal);
            // The allowed angle is measured from the weapon, while the shot itself is directed
            // from the muzzle to the target.
            if (Engine::Angle(targetLocal, localForward) <= MaxAimBendDegrees) {
                shotVector = self->rotation() * toTarget;
                return;
            }
            // The target is outside the allowed angle, so forward is turned towards it only as far
            // as the limit. The result is used only if a ray along it meets that same target;
            // otherwise the plain convergence below applies.
            const Vector3 bent = Engine::RotateTowards(localForward, toTarget, maxBend, 0.0f);
            RaycastHit check;
            if (Engine::Physics::Raycast(origin, self->rotation() * bent, check, Engine::Infinity, AssistMask())) {
                const SceneObject* checked = check.sceneObject();
                // The actor is looked up through the parents, so a hit on a child object of the
                // target counts as well.
                const Actor* checkedActor = checked ? checked->GetComponentInParent<Actor>() : nullptr;
                if (checkedActor && checkedActor->sceneObject() == targetObject) {
                    shotVector = self->rotation() * bent;
                    return;
                }
            }
        }
    }
    // A muzzle 0.3 to the right and 1 ahead, with the hit 10 ahead, gives the direction (-0.3, 0,
    // 9), a bend of about 1.9 degrees. The nearer the hit, the stronger the bend, hence the limit.
    Vector3 direction = Engine::Normalize(hitLocal - muzzleLocal);
    if (Engine::Angle(direction, localForward) > MaxAimBendDegrees)
        direction = Engine::RotateTowards(localForward, direction, maxBend, 0.0f);
    shotVector = self->rotation() * direction;
}

// Two searches run in turn: monsters within 1 unit and in front of the weapon, then the first
// thing met by a sphere of radius 1 swept forward. A candidate is accepted only while the straight
// aim line ends on the World layer. The outputs are left untouched when the result is false.
bool Weapon::FindAssistTarget(Vector3& targetPoint, SceneObject*& targetObject) const {
    const Transform* self = transform();
    const Vector3 origin = self->position();
    const Vector3 forward = self->forward();
    RaycastHit line;
    const bool lineHit = Engine::Physics::Raycast(origin, forward, line, Engine::Infinity, AssistMask());
    const SceneObject* lineObject = lineHit ? line.sceneObject() : nullptr;
    const bool blockedByLevel = lineObject && lineObject->layer() == LayerPresets::World();

    for (Engine::Collider* collider :
         Engine::Physics::OverlapSphere(origin, 1.0f, Mask(LayerPresets::MonsterMask()))) {
        Actor* actor = collider->GetComponent<Actor>();
        if (!actor) continue;
        // Targets at the side or behind are skipped, since the overlap sphere reaches in all
        // directions.
        if (Engine::Angle(collider->transform()->position() - origin, forward) >= 90.0f) continue;
        if (!blockedByLevel || lineObject == actor->sceneObject()) continue;
        targetPoint = Combat::AimPoint(*actor);
        targetObject = actor->sceneObject();
        return true;
    }
    RaycastHit swept;
    if (!Engine::Physics::SphereCast(origin, 1.0f, forward, swept, Engine::Infinity, AssistMask())) return false;
    SceneObject* sweptObject = swept.sceneObject();
    // The sweep reports its first hit only, so a wall or prop touched before the monster ends the
    // search without a target.
    Actor* actor = sweptObject ? sweptObject->GetComponent<Actor>() : nullptr;
    if (!actor || !blockedByLevel || lineObject == actor->sceneObject()) return false;
    targetPoint = Combat::AimPoint(*actor);
    targetObject = actor->sceneObject();
    return true;
}

// The direction is tilted away from the shot by up to _accuracyCone degrees, then rolled about the
// shot's own line. The cone is therefore a half angle: 5 allows a spread 10 degrees across. The
// tilt is drawn evenly, so shots gather towards the middle. A cone of 0 still draws both numbers.
Vector3 Weapon::ApplyAccuracyWobble(const Vector3& shotVector) const {
    Vector3 right = Engine::Cross(shotVector, Engine::Vector3Up);
    // A vertical shot has no right from the world up: turn about the world forward's instead.
    if (Engine::SqrMagnitude(right) < 1e-10f) right = Engine::Cross(shotVector, Engine::Vector3Forward);
    right = Engine::Normalize(right);
    const int roll = Engine::Random::Range(0, 360);
    const float tilt = Engine::Random::Range(0.0f, _accuracyCone);
    const Vector3 tilted = Engine::AngleAxis(tilt, right) * shotVector;
    return Engine::AngleAxis(static_cast<float>(roll), shotVector) * tilted;
}

void Weapon::FireRaycast() {
    for (int muzzle = 0; muzzle < numMuzzles(); ++muzzle) {
        Vector3 position, vector;
        // The aim is worked out once per muzzle; shots from the same muzzle differ only by the
        // wobble that DoRaycast adds.
        GetShotPositionAndVector(position, vector, muzzle);
        for (int shot = 0; shot < _shotCount; ++shot)
            DoRaycast(position, vector);
    }
}

// Effects, decals, ricochets and tracers are produced on network copies as well, so each peer sees
// a shot, but damage is dealt only where the weapon is not a copy. A ray that hits nothing within
// _maxRange leaves no trace, not even a tracer, which needs the hit point as its end.
void Weapon::DoRaycast(const Vector3& shotStartPosition, const Vector3& shotVector) {
    const Vector3 direction = ApplyAccuracyWobble(shotVector);
    RaycastHit hit;
    if (!Engine::Physics::Raycast(shotStartPosition, direction, hit, _maxRange, Mask(_raycastLayers))) return;
    SceneObject* hitObject = hit.sceneObject();
    if (!hitObject) return;
    if (_hitEffectTemplate && Combat::IsSurface(hitObject->layer()))
        ObjectTracker::TrackedInstantiate(_hitEffectTemplate.get(), hit.point, Engine::LookRotation(hit.normal));
    if (!_decalTemplates.empty() && hitObject->layer() == LayerPresets::World())
        DecalManager::CreateRandomDecal(_decalTemplates, hit);
    if (_ricochetSound && Combat::IsSurface(hitObject->layer())) PlayRicochet(hit.point);
    if (!_isNetworkClone) {
        if (DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(hitObject)) {
            // The configured damage is for the whole volley. A roll of 80 from 8 shots through 2
            // muzzles gives 5 a hit, and each hit rolls anew. The lower bound of 1 keeps a
            // _shotCount of 0 from dividing by 0.
            const float share = static_cast<float>(std::max(1, _shotCount) * numMuzzles());
            const float amount = OwnerDamageMultiplier() * Engine::Random::Range(_minDamage, _maxDamage) / share;
            Actor* owner = _owner.get();
            // The damage is reported as coming from the owner's position, with the weapon's own as
            // the fallback when there is no owner.
            const Vector3 from = owner ? owner->transform()->position() : transform()->position();
            receiver->InflictDamage(std::make_shared<DamageInfo>(hit.collider(), owner, amount, from, hit.point,
                                                                 direction, false, false, _weaponIndex));
        }
    }
    if (_tracerTemplate) {
        SceneObject* made =
            ObjectTracker::TrackedInstantiate(_tracerTemplate.get(), shotStartPosition, Engine::QuaternionIdentity);
        if (Tracer* tracer = made ? made->GetComponent<Tracer>() : nullptr) tracer->Init(shotStartPosition, hit.point);
    }
}

void Weapon::FireProjectile() {
    const SceneObject* projectile = _projectileTemplate.get();
    if (!projectile) return;
    // The owner's peer makes the shared projectile for everyone.
    if (projectile->GetComponent<MultiplayerView>() && _isNetworkClone) return;
    // Every muzzle repeats the same draws, from where the generator stands now: the same wobble and damage roll.
    const Engine::Random::State seed = Engine::Random::state();
    for (int muzzle = 0; muzzle < numMuzzles(); ++muzzle) {
        // Rewinding also means that the stream does not move further with more muzzles: the last
        // pass starts from the same state as the first.
        Engine::Random::state(seed);
        Vector3 position, vector;
        GetShotPositionAndVector(position, vector, muzzle);
        DoProjectile(position, ApplyAccuracyWobble(vector));
    }
}

// A template with a network view goes through networkInstantiate in a networked session; otherwise
// the object is made on this peer alone. The owner, damage and weapon index are filled in after
// creation in both cases.
void Weapon::DoProjectile(const Vector3& position, const Vector3& vector) {
    const SceneObject* projectileTemplate = _projectileTemplate.get();
    const Quaternion rotation = Engine::LookRotation(vector);
    SceneObject* made = nullptr;
    if (projectileTemplate->GetComponent<MultiplayerView>() && Combat::IsNetworkedSession()) {
        if (_isNetworkClone) return;
        // The hook may be unset. The shot is then dropped with an error rather than made locally,
        // where the other peers would not see it.
        if (!CombatNetwork::networkInstantiate) {
            Engine::Debug::LogError("No object manager to make " + projectileTemplate->name() + " on every peer");
            return;
        }
        made = CombatNetwork::networkInstantiate(projectileTemplate, position, rotation);
    } else {
        made = ObjectTracker::TrackedInstantiate(projectileTemplate, position, rotation);
        // Only this path sets the flag: a copy of the weapon makes its own projectile, which must
        // deal no damage.
        if (Projectile* shot = made ? made->GetComponent<Projectile>() : nullptr) shot->isNetworkClone = _isNetworkClone;
    }
    Projectile* shot = made ? made->GetComponent<Projectile>() : nullptr;
    if (!shot) return;
    shot->owner = _owner;
    // The damage is rolled after the wobble draws, and the setter also rescales the object when
    // its size follows the damage.
    shot->damage(CalculateProjectileDamage());
    shot->weaponIndex = _weaponIndex;
}

// The damage is shared out among the muzzles. For a charge weapon from 10 to 50 at half charge the
// base is 30, so two muzzles give 15 each; other trigger types roll between the limits. The charge
// plays no part in the damage of raycast or melee weapons.
float Weapon::CalculateProjectileDamage() const {
    const float base = _triggerType == TriggerType::Charge
                           ? Engine::Lerp(_minDamage, _maxDamage, normalizedChargeAmount())
                           : Engine::Random::Range(_minDamage, _maxDamage);
    return OwnerDamageMultiplier() * base / static_cast<float>(numMuzzles());
}

// Receivers are gathered first and damaged afterwards: those within 1 unit in front of the weapon,
// plus the first one met by a sphere swept out to _maxRange.
void Weapon::FireMelee() {
    const Transform* self = transform();
    const Vector3 origin = self->position();
    const Vector3 forward = self->forward();
    const SceneObject* ownerObject = _owner ? _owner->sceneObject() : nullptr;
    std::vector<DamageReceiver*> receivers;
    // One receiver may be found through several colliders, and again by the sweep; this check
    // makes it take the blow once.
    auto listed = [&](const DamageReceiver* receiver) {
        return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
    };
    for (Engine::Collider* collider : Engine::Physics::OverlapSphere(origin, 1.0f, Mask(_raycastLayers))) {
        if (collider->sceneObject() == ownerObject) continue;
        DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(collider->sceneObject());
        if (!receiver || listed(receiver)) continue;
        // A positive dot product means less than 90 degrees from forward, so a swing does not
        // reach backwards.
        if (Engine::Dot(Engine::Normalize(receiver->transform()->position() - origin), forward) > 0)
            receivers.push_back(receiver);
    }
    RaycastHit swept;
    const bool sweptHit =
        Engine::Physics::SphereCast(origin, 1.0f, forward, swept, _maxRange, Mask(_raycastLayers));
    if (sweptHit && swept.sceneObject() && swept.sceneObject() != ownerObject) {
        DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(swept.sceneObject());
        if (receiver && !listed(receiver)) receivers.push_back(receiver);
    }
    if (_isNetworkClone) return;
    Actor* owner = _owner.get();
    const Vector3 from = owner ? owner->transform()->position() : origin;
    for (DamageReceiver* receiver : receivers) {
        // Each receiver gets its own full roll; unlike the volley of DoRaycast, the damage is not
        // split among them.
        const float amount = Engine::Random::Range(_minDamage, _maxDamage) * OwnerDamageMultiplier();
        // A receiver the sweep missed is hit where it stands.
        const Vector3 impact = sweptHit ? swept.point : receiver->transform()->position();
        receiver->InflictDamage(std::make_shared<DamageInfo>(sweptHit ? swept.collider() : nullptr, owner, amount,
                                                             from, impact, forward, false, false, _weaponIndex));
        // Only a player is pushed; anything else takes the damage alone.
        if (_knockBack > 0)
            if (PlayerMovement* movement = receiver->GetComponent<PlayerMovement>())
                movement->Knock(Vector3{forward.x, 0, forward.z} * _knockBack, KnockBackSeconds);
    }
}

const Engine::TypeInfo& Weapon::Type() {
    using Self = Weapon;
    // The description is built once, on the first call, and shared afterwards. The strings are
    // given separately from the member names, so renaming a member does not change its registered
    // name.
    static const auto info =
        Engine::TypeInfo::Define<Self, Engine::Behaviour>("Weapon")
            .Enum(Engine::EnumInfo::Define<WeaponType>("WeaponType")
                      .Value("Melee", WeaponType::Melee)
                      .Value("Raycast", WeaponType::Raycast)
                      .Value("Projectile", WeaponType::Projectile))
            .Enum(Engine::EnumInfo::Define<TriggerType>("TriggerType")
                      .Value("SingleShot", TriggerType::SingleShot)
                      .Value("Automatic", TriggerType::Automatic)
                      .Value("Charge", TriggerType::Charge))
            .Field("_type", &Self::_type)
            .Field("_raycastLayers", &Self::_raycastLayers)
            .Field("maxAmmo", &Self::maxAmmo)
            .Field("_minDamage", &Self::_minDamage)
            .Field("_maxDamage", &Self::_maxDamage)
            .Field("_minCharge", &Self::_minCharge)
            .Field("_maxCharge", &Self::_maxCharge)
            .Field("_chargeRate", &Self::_chargeRate)
            .Field("_chargeAmmoConsumptionRate", &Self::_chargeAmmoConsumptionRate)
            .Field("_shotCount", &Self::_shotCount)
            .Field("_rateOfFire", &Self::_rateOfFire)
            .Field("_weaponIndex", &Self::_weaponIndex)
            .Field("cameraShakeIntensity", &Self::cameraShakeIntensity)
            .Field("cameraShakeLength", &Self::cameraShakeLength)
            .Field("_accuracyCone", &Self::_accuracyCone)
            .Field("_maxRange", &Self::_maxRange)
            .Field("_knockBack", &Self::_knockBack)
            .Field("_triggerType", &Self::_triggerType)
            .Field("isTriggerPulled", &Self::isTriggerPulled)
            .Field("isCharging", &Self::isCharging)
            .Field("isCharged", &Self::isCharged)
            .Field("hasInfiniteAmmo", &Self::hasInfiniteAmmo)
            .Field("hasRechargeableAmmo", &Self::hasRechargeableAmmo)
            .Field("rechargeAmmoRate", &Self::rechargeAmmoRate)
            .Field("rechargeSound", &Self::rechargeSound)
            .Field("_isNetworkClone", &Self::_isNetworkClone)
            .Field("_owner", &Self::_owner)
            .Field("_projectileTemplate", &Self::_projectileTemplate)
            .Field("_decalTemplates", &Self::_decalTemplates)
            .Field("_hitEffectTemplate", &Self::_hitEffectTemplate)
            .Field("_ricochetSound", &Self::_ricochetSound)
            .Field("_ricochetProbability", &Self::_ricochetProbability)
            .Field("_ricochetRange", &Self::_ricochetRange)
            .Field("_maxRicochetDelay", &Self::_maxRicochetDelay)
            .Field("_tracerTemplate", &Self::_tracerTemplate)
            .Field("_muzzlePositions", &Self::_muzzlePositions)
            .Field("_fireSound", &Self::_fireSound)
            .Field("_chargeSound", &Self::_chargeSound)
            .Field("weaponDrawSound", &Self::weaponDrawSound)
            .Field("weaponModelTemplate", &Self::weaponModelTemplate)
            .Field("weaponIconTemplate", &Self::weaponIconTemplate)
            .Field("ammoIconTemplate", &Self::ammoIconTemplate)
            .Field("crosshairTemplate", &Self::crosshairTemplate)
            .Field("droppedPickupTemplate", &Self::droppedPickupTemplate)
            .Field("weaponModel", &Self::weaponModel)
            .Field("isHeld", &Self::isHeld)
            .Field("ammoCount", &Self::ammoCount);
    return info;
}

// The flash and both charge effects start out hidden, whatever state the model was set up in.
void WeaponModel::Awake() {
    SetMuzzleFlashEnabled(false);
    if (SceneObject* charge = chargeEffect.get()) charge->SetActive(false);
    if (Engine::Animation* charge = chargeEffectAnimation.get()) charge->sceneObject()->SetActive(false);
}

void WeaponModel::SetMuzzleFlashEnabled(bool shouldEnable) {
    SceneObject* flash = muzzleFlash.get();
    if (!flash) return;
    // The renderers are switched rather than the object, so the flash object itself stays as
    // active as it was.
    for (Engine::Renderer* renderer : flash->GetComponentsInChildren<Engine::Renderer>(true))
        renderer->enabled(shouldEnable);
    if (shouldEnable) {
        // The roll is for the eye only: it is drawn without advancing the game's one stream, so a shown model
        // changes no damage roll, spread or bot choice of the run.
        const Engine::Random::State stream = Engine::Random::state();
        const float roll = Engine::Random::Range(0.0f, 360.0f);
        Engine::Random::state(stream);
        // A new turn about the flash's forward axis for each shot keeps repeated flashes from
        // looking the same.
        flash->transform()->localRotation(Engine::AngleAxis(roll, Engine::Vector3Forward));
    }
}

const Engine::TypeInfo& WeaponModel::Type() {
    static const auto info = Engine::TypeInfo::Define<WeaponModel, Engine::Behaviour>("WeaponModel")
                                 .Field("weaponMuzzle", &WeaponModel::weaponMuzzle)
                                 .Field("muzzleFlash", &WeaponModel::muzzleFlash)
                                 .Field("chargeEffect", &WeaponModel::chargeEffect)
                                 .Field("chargeEffectAnimation", &WeaponModel::chargeEffectAnimation)
                                 .Field("weaponAnimation", &WeaponModel::weaponAnimation);
    return info;
}
