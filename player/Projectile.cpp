// The projectile's flight, hit detection, bounces, damage, detonation and its calls between peers.
#include "player/Projectile.h"

#include <cmath>
#include <limits>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "framework/DebugUtils.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "game/GameSession.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/CombatHelpers.h"
#include "player/CombatNetwork.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"
#include "player/Explosion.h"
#include "rendering/DecalManager.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

// One NaN or infinite component is enough to fail. The remote calls below use this before a
// received vector becomes a position or a direction.
bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The view is looked up in Awake, so before that every projectile counts as local.
bool Projectile::isShared() const { return _multiplayerView != nullptr; }

void Projectile::Awake() {
    _multiplayerView = GetComponent<MultiplayerView>();
    // Rolled through the setter, so that the size follows the damage when _scaleToDamage is set.
    damage(Engine::Random::Range(_minDamage, _maxDamage));
    // Stays -1, meaning no weapon, until something else assigns an index; damage and explosions
    // pass the value on as it is.
    weaponIndex = -1;
}

// Launches along the forward axis as it stands now, so the projectile must be aimed before Start.
// The timer exists only from here on, and Update does nothing without it.
void Projectile::Start() {
    if (Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>()) {
        body->angularVelocity(_startingAngularVelocity);
        body->velocity(transform()->forward() * _speed);
    }
    _detonationTimer.emplace(_detonationTime);
    _detonationTimer->StartTimer();
}

// Read from the explosion template, so the radius is known before any blast exists. It is 0
// without a template or without an Explosion on it.
float Projectile::explosionRadius() const {
    const SceneObject* explosion = _explosionTemplate.get();
    const Explosion* blast = explosion ? explosion->GetComponent<Explosion>() : nullptr;
    return blast ? blast->splashRadius() : 0.0f;
}

void Projectile::damage(float value) {
    _damage = value;
    if (!_scaleToDamage) return;
    const float range = _maxDamage - _minDamage;
    // With a minimum of 20 and a maximum of 60, a damage of 30 gives a share of 0.25; a _minScale
    // of 0.5 then makes the scale 0.625. Values outside the range are clamped. When both limits
    // are equal the division is avoided, and the share is 1 from the maximum up and 0 below it.
    const float share = range > 0 ? Engine::Clamp01((value - _minDamage) / range) : (value >= _maxDamage ? 1.0f : 0.0f);
    _scale = Engine::Lerp(_minScale, 1.0f, share);
    DebugUtils::LogDebug("Damage: ", value, " min: ", _minDamage, " max: ", _maxDamage, " scale: ", _scale);
    transform()->localScale(Vector3(_scale, _scale, _scale));
}

void Projectile::Update() {
    if (!_detonationTimer) return;
    _detonationTimer->Update(Engine::Time::deltaTime());
    // A shared copy waits for its owner's peer to detonate and remove it.
    if (_detonationTimer->hasFinished() && !(isShared() && isNetworkClone)) Detonate();
}

// Each physics step looks for a hit first, then drives the projectile on, then checks its
// surroundings. A detonated projectile is skipped, since its object may still be stepped before it
// is gone.
void Projectile::FixedUpdate() {
    if (_detonated) return;
    const float step = Engine::Time::deltaTime();
    Engine::Transform* self = transform();
    Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
    const Engine::Collider* own = GetComponent<Engine::Collider>();
    // The sweep is for projectiles without a collider or with a trigger; one with a solid collider
    // leaves its contacts to the physics engine.
    if (!own || own->isTrigger()) {
        const Vector3 velocity = body ? body->velocity() : self->forward() * _speed;
        // Twice the distance of one step, so a fast projectile does not pass through a thin wall.
        const float reach = Engine::Magnitude(velocity) * step * 2;
        Engine::RaycastHit hit;
        if (Engine::Physics::SphereCast(self->position(), _projectileRadius, velocity, hit, reach,
                                        static_cast<std::uint32_t>(_collisionMask))) {
            HitObject(hit);
            // HitObject may have ended the projectile, and then it must be neither moved nor
            // detonated below. After a bounce the step goes on.
            if (_detonated || sceneObject()->isDestroyed()) return;
        }
    }
    // The velocity is written anew every step, so a propelled projectile keeps _speed along its
    // forward axis despite gravity or drag. A shared copy is not driven from here.
    if (_propelled && (!isShared() || !isNetworkClone)) {
        if (body)
            body->velocity(self->forward() * _speed);
        else
            self->position(self->position() + self->forward() * _speed * step);
    }
    if (_detonateOnProximity && !isNetworkClone) {
        const auto near = Engine::Physics::OverlapSphere(
            self->position(), _proximityDetonationDistance,
            static_cast<std::uint32_t>(LayerPresets::PlayerMask() | LayerPresets::MonsterMask()));
        // The owner's own object does not set off the charge, so it can be placed at the owner's
        // feet. Without an owner, whatever the overlap finds counts.
        const SceneObject* ownerObject = owner ? owner->sceneObject() : nullptr;
        bool trigger = false;
        if (!ownerObject) {
            DebugUtils::LogDebug("No owner!");
            trigger = !near.empty();
        } else {
            for (const Engine::Collider* collider : near)
                if (collider->sceneObject() != ownerObject) trigger = true;
        }
        // Called once after the loop, however many colliders were near.
        if (trigger) Detonate();
    }
}

// An impact ends in one of three ways: a bounce off the world, the shared path, where only the
// owner's peer acts, or the local path, which always removes the projectile.
void Projectile::HitObject(const Engine::RaycastHit& hit) {
    SceneObject* hitObject = hit.sceneObject();
    // The sweep starts at the projectile's own position and can report its own collider, which is
    // no hit. The owner is passed over next, so a shot does not strike its shooter on leaving.
    if (!hitObject || hit.collider() == GetComponent<Engine::Collider>()) return;
    if (owner && hitObject == owner->sceneObject()) return;
    if (!owner) DebugUtils::LogDebug("No owner!");

    Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
    if (hitObject->layer() == LayerPresets::World() && body && Engine::Random::value() < _bounceProbability) {
        // Moved clear of the wall by its radius and a small margin, 0.11 for a radius of 0.1, so
        // the next sweep does not start inside the surface it has just left.
        body->position(hit.point + hit.normal * (_projectileRadius + 0.01f));
        // A velocity of (3, -4, 0) on a floor with normal (0, 1, 0) is mirrored to (3, 4, 0); a
        // factor of 0.5 leaves (1.5, 2, 0).
        body->velocity(Engine::Reflect(body->velocity(), hit.normal) * _bounceFactor);
        return;
    }
    if (MultiplayerView* view = _multiplayerView.get()) {
        // A copy does not act on its own hits: damage and detonation are decided on the owner's
        // peer, or the same impact would count once per peer.
        if (isNetworkClone) return;
        // The mark goes on the wall here, and the other peers are told to put theirs.
        if (!_decalTemplates.empty() && hitObject->layer() == LayerPresets::World()) {
            DecalManager::CreateRandomDecal(_decalTemplates, hit);
            if (Combat::IsNetworkedSession())
                view->RPC("OnRemoteHitWall", RemoteCallMode::Others, hit.point, hit.normal);
        }
        if (Combat::IsSurface(hitObject->layer())) PlayRicochet(hit.point);
        // A shared projectile without an explosion flies on and may hit again until it detonates by time.
        if (_explosionTemplate)
            Detonate();
        else
            DamageObject(hitObject);
        return;
    }
    // A local copy still shows the mark, the effect and the sound below, but deals no damage.
    if (!isNetworkClone) DamageObject(hitObject);
    if (!_decalTemplates.empty() && hitObject->layer() == LayerPresets::World())
        DecalManager::CreateRandomDecal(_decalTemplates, hit);
    if (_hitEffectTemplate && Combat::IsSurface(hitObject->layer()))
        ObjectTracker::TrackedInstantiate(_hitEffectTemplate.get(), hit.point, Engine::LookRotation(hit.normal));
    if (Combat::IsSurface(hitObject->layer())) PlayRicochet(hit.point);
    // A local projectile never makes its explosion on impact.
    _detonated = true;
    // With the flag already set, a Detonate that still arrives returns at once, so the impact and
    // the timer cannot both end the projectile.
    Engine::Object::Destroy(sceneObject());
}

void Projectile::DamageObject(SceneObject* hitObject) {
    DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(hitObject);
    // Objects without a receiver, such as plain scenery, take no damage.
    if (!receiver) return;
    // Both positions in the damage record are the projectile's own place, not the contact point of
    // the sweep. The owner in it may be null.
    const Vector3 position = transform()->position();
    receiver->InflictDamage(std::make_shared<DamageInfo>(hitObject->GetComponent<Engine::Collider>(), owner.get(),
                                                         _damage, position, position, transform()->forward(), false,
                                                         _shouldInstaGib, weaponIndex));
}

void Projectile::Detonate() {
    if (_detonated) return;
    // Set before the explosion is made: if the blast reaches this projectile's OnExplosion, the
    // nested Detonate returns instead of starting another round.
    _detonated = true;
    const Vector3 position = transform()->position();
    // Only the owner's projectile tells the others; a copy's explosion is for show. Without an owner the game
    // controller would refuse it.
    if (Combat::IsNetworkedSession() && !isNetworkClone && owner && CombatNetwork::createNetworkedExplosion)
        CombatNetwork::createNetworkedExplosion(_explosionTemplate.get(), position, owner.get(), _damage, weaponIndex);
    MakeExplosion(position, isNetworkClone);
    // A shared projectile is removed through the network hook, so that it goes away on the other
    // peers too. Offline or without the hook, only the local object is destroyed.
    if (isShared() && Multiplayer::isConnected() && CombatNetwork::networkDestroy)
        CombatNetwork::networkDestroy(sceneObject());
    else
        Engine::Object::Destroy(sceneObject());
}

void Projectile::CreateExplosion(Vector3 position) { MakeExplosion(position, false); }

void Projectile::MakeExplosion(const Vector3& position, bool forShow) {
    // Without a template there is no blast, but Detonate still removes the projectile.
    SceneObject* blast = _explosionTemplate.get();
    if (!blast) return;
    SceneObject* made = ObjectTracker::TrackedInstantiate(blast, position, Engine::QuaternionIdentity);
    if (Explosion* explosion = made ? made->GetComponent<Explosion>() : nullptr) {
        // The blast takes over damage, owner and weapon index, so its hits are credited like a
        // direct one. The clone flag marks a blast that is only for show.
        explosion->damage = _damage;
        explosion->owner = owner;
        explosion->weaponIndex = weaponIndex;
        explosion->isNetworkClone = forShow;
    }
}

void Projectile::OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> participant) {
    // The participant registry does not key its records by participant yet, so the owner is left to the firing
    // weapon on the owner's peer.
    const auto local = Multiplayer::player();
    // Without a participant the projectile counts as this peer's own.
    isNetworkClone = participant && participant != local;
    // Each peer rolls its own random damage in Awake. Sending this peer's value makes the copies
    // agree with it, in size as well.
    if (MultiplayerView* view = _multiplayerView.get(); view && !isNetworkClone)
        view->RPC("OnRemoteSetProjectileValues", RemoteCallMode::Others, _damage);
}

void Projectile::OnExplosion() {
    // Only projectiles with proximity detonation answer, which lets one blast set off the next;
    // the guard in Detonate stops the chain from coming back to a spent one.
    if (_detonateOnProximity && !isNetworkClone) Detonate();
}

void Projectile::OnRemoteSetProjectileValues(float value) {
    // The finiteness test is needed beside the comparison, because NaN < 0 is false and would
    // pass. The setter then adjusts the scale too.
    if (!std::isfinite(value) || value < 0) return;
    DebugUtils::LogDebug("Received damage value: ", value);
    damage(value);
}

void Projectile::OnRemoteDetonate(Vector3 position) {
    if (!IsFinite(position)) return;
    CreateExplosion(position);
}

void Projectile::OnRemoteHitWall(Vector3 point, Vector3 normal) {
    if (!IsFinite(point)) return;
    // Only the point and the normal of this hit are filled in; it has no collider, so the decal
    // code has just those two to work with.
    Engine::RaycastHit hit;
    hit.point = point;
    // A peer's normal is made unit length here; a broken one places no mark.
    if (IsFinite(normal) && Engine::SqrMagnitude(normal) > 0) {
        hit.normal = Engine::Normalize(normal);
        DecalManager::CreateRandomDecal(_decalTemplates, hit);
    }
    // The sound needs only the point, so it plays even when the normal was unusable.
    PlayRicochet(point);
}

void Projectile::PlayRicochet(const Vector3& position) const {
    const MultiSoundBank* bank = _ricochetSound.get();
    // A probability of 0.3 lets a draw of 0.2 sound and silences one of 0.5.
    if (!bank || Engine::Random::value() > _ricochetProbability) return;
    const float range = static_cast<float>(Engine::Random::Range(20, 40));
    if (MultiAudioManager* audio = MultiAudioManager::instance()) audio->PlayOneShot(*bank, position, range, 0);
}

// Plays the bounce sound only; damage and detonation do not come from physical contacts.
void Projectile::OnCollisionEnter(const Engine::Collision& collision) {
    const SceneObject* other = collision.sceneObject();
    const MultiSoundBank* bank = _bounceSound.get();
    if (!bank || !other || other->layer() != LayerPresets::World()) return;
    MultiAudioSource* source = GetComponent<MultiAudioSource>();
    const Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
    // Contacts at a speed of 1 or less stay silent, so a projectile rolling out or coming to rest
    // does not rattle.
    if (source && body && Engine::Magnitude(body->velocity()) > 1) source->PlayOneShot(*bank);
}

// The remote names registered here must match the strings passed to RPC above, so a rename has to
// change both places.
const Engine::TypeInfo& Projectile::Type() {
    using Self = Projectile;
    using Engine::CallableBy;
    // Upper bound for the received damage argument. Together with the lower bound of 0 it repeats
    // the range that OnRemoteSetProjectileValues checks itself.
    constexpr double MaxFloat = std::numeric_limits<float>::max();
    static const auto info =
        Engine::TypeInfo::Define<Self, Engine::Behaviour>("Projectile")
            .Field("_propelled", &Self::_propelled)
            .Field("_speed", &Self::_speed)
            .Field("_minDamage", &Self::_minDamage)
            .Field("_maxDamage", &Self::_maxDamage)
            .Field("isNetworkClone", &Self::isNetworkClone)
            .Field("owner", &Self::owner)
            .Field("_hitEffectTemplate", &Self::_hitEffectTemplate)
            .Field("_decalTemplates", &Self::_decalTemplates)
            .Field("_ricochetSound", &Self::_ricochetSound)
            .Field("_ricochetProbability", &Self::_ricochetProbability)
            .Field("_bounceProbability", &Self::_bounceProbability)
            .Field("_bounceFactor", &Self::_bounceFactor)
            .Field("_bounceSound", &Self::_bounceSound)
            .Field("_projectileRadius", &Self::_projectileRadius)
            .Field("_detonationTime", &Self::_detonationTime)
            .Field("_detonateOnProximity", &Self::_detonateOnProximity)
            .Field("_proximityDetonationDistance", &Self::_proximityDetonationDistance)
            .Field("_explosionTemplate", &Self::_explosionTemplate)
            .Field("_scaleToDamage", &Self::_scaleToDamage)
            .Field("_minScale", &Self::_minScale)
            .Field("_collisionMask", &Self::_collisionMask)
            .Field("_startingAngularVelocity", &Self::_startingAngularVelocity)
            .Field("_shouldInstaGib", &Self::_shouldInstaGib)
            .Field("weaponIndex", &Self::weaponIndex)
            .Message("OnMultiplayerInstantiate", &Self::OnMultiplayerInstantiate)
            .Message("OnExplosion", &Self::OnExplosion)
            .Remote("OnRemoteSetProjectileValues", &Self::OnRemoteSetProjectileValues, CallableBy::Owner,
                    {{0, 0, MaxFloat}})
            .Remote("OnRemoteDetonate", &Self::OnRemoteDetonate, CallableBy::Owner)
            .Remote("OnRemoteHitWall", &Self::OnRemoteHitWall, CallableBy::Owner);
    return info;
}
