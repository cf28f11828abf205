// The explosion's blast routine: the receivers and loose props in reach, line of sight, falloff and ownership.
#include "player/Explosion.h"

#include <algorithm>
#include <unordered_set>

#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rendering/ParticleSystem.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/DamageInfo.h"
#include "player/DamageReceiver.h"

using Engine::Vector3;

// Deals a delayed blast and then removes its own object. Start and OnRestartLevel both launch
// BlastRoutine, which waits and then calls Blast. Blast damages receivers and pushes loose props
// unless this is a network clone, then plays the shake, sound and effects in either case. The
// _hasBlasted flag links it to Update, which destroys the object once no effect is playing.
float Explosion::GetDamage(const Vector3& position) const {
    const float distance = Engine::Distance(transform()->position(), position);
    // A zero radius would divide by zero; its falloff of 0 leaves half the damage at any distance.
    const float falloff = _splashRadius > 0 ? Engine::Clamp01(1 - distance / _splashRadius) : 0.0f;
    // With damage 100 and radius 4, a distance of 1 gives 75, while a distance of 3 gives 25 and
    // is raised to 50. The floor also covers a receiver whose collider is in reach but whose
    // position lies outside the radius.
    return std::max(0.5f * damage, damage * falloff);
}

void Explosion::Start() { _blastRoutine = StartCoroutine(BlastRoutine(), "BlastRoutine"); }

void Explosion::OnRestartLevel() {
    // A restart during the wait would otherwise leave the old routine running and blast twice.
    if (_blastRoutine) StopCoroutine(_blastRoutine);
    // Cleared so that Update does not remove the object while the new routine is waiting.
    _hasBlasted = false;
    _blastRoutine = StartCoroutine(BlastRoutine(), "BlastRoutine");
}

Engine::Enumerator Explosion::BlastRoutine() {
    // The creator sets the damage, the owner and the weapon index in between.
    co_yield nullptr;
    if (_delay > 0) co_yield Engine::WaitForSeconds(_delay);
    Blast();
}

void Explosion::Blast() {
    _hasBlasted = true;
    const Vector3 centre = transform()->position();
    if (!isNetworkClone) {
        const auto caught = static_cast<std::uint32_t>(LayerPresets::PlayerMask() | LayerPresets::PropMask() |
                                                       LayerPresets::MonsterMask() | LayerPresets::DoorMask());
        // Doors and props are in both masks: they can be hit and can also shelter what is behind
        // them.
        const auto blocking =
            static_cast<std::uint32_t>(LayerPresets::DoorMask() | LayerPresets::WorldMask() | LayerPresets::PropMask());
        // A receiver with several colliders in reach is hit once, by the first one in sight.
        std::unordered_set<const DamageReceiver*> hit;
        for (Engine::Collider* collider : Engine::Physics::OverlapSphere(centre, _splashRadius, caught)) {
            if (collider->isTrigger()) continue;
            DamageReceiver* receiver = DamageReceiver::GetDamageReceiver(collider->sceneObject());
            Engine::Rigidbody* body = collider->attachedRigidbody();
            // A prop with no enabled receiver on it or above it has no health to lose, but its
            // body can still be pushed.
            const bool looseProp = !receiver && body && collider->sceneObject()->layer() == LayerPresets::Prop();
            if (!receiver && !looseProp) continue;
            if (receiver) {
                if (hit.contains(receiver)) continue;
                const MultiplayerView* view = receiver->GetComponent<MultiplayerView>();
                if (view && !GameSession::isOffline() && !view->isMine()) continue;
            }
            // Sight is tested to the middle of the collider's bounds, and the ray stops there, so
            // nothing behind it counts as cover.
            const Vector3 toBounds = collider->bounds().center - centre;
            Engine::RaycastHit wall;
            // The ray may end on the target itself, as doors and props are in the blocking mask;
            // only a different collider shields it.
            if (Engine::Physics::Raycast(centre, toBounds, wall, Engine::Magnitude(toBounds), blocking) &&
                wall.collider() != collider)
                continue;
            if (!receiver) {
                body->AddExplosionForce(damage, centre, _splashRadius);
                continue;
            }
            // Recorded only after the sight test, so a receiver whose first collider is hidden can
            // still be hit through another.
            hit.insert(receiver);
            // Falloff uses the receiver's position, not the collider's, so the amount does not
            // depend on which collider was found first.
            const Vector3 position = receiver->transform()->position();
            float amount = GetDamage(position);
            // Applied after the half-damage floor, so the owner can fall below it: 100 damage
            // gives 20 at the centre and 10 at the edge.
            if (owner && receiver->sceneObject() == owner->sceneObject()) amount *= OwnerShare;
            receiver->InflictDamage(std::make_shared<DamageInfo>(collider, owner.get(), amount, centre, position,
                                                                 Engine::Normalize(position - centre), true,
                                                                 _shouldInstaGib, weaponIndex));
        }
    }
    // Every peer's blast shakes and sounds, a copy's too.
    if (const PlayerManager* players = PlayerManager::instance())
        for (const auto& info : players->GetAllPlayerInfos())
            if (Player* player = info ? info->player.get() : nullptr)
                player->ShakeFromPosition(centre, ShakeIntensity, ShakeSeconds, _splashRadius * ShakeReach);
    if (const MultiSoundBank* sound = _detonationSound.get())
        if (MultiAudioSource* source = GetComponent<MultiAudioSource>()) source->PlayOneShot(*sound);
    for (const auto& effect : _effects)
        if (Engine::ParticleSystem* system = effect.get()) system->Play();
}

void Explosion::Update() {
    // Never removed before its blast, even without effects.
    if (!_hasBlasted) return;
    // One effect still playing keeps the object; gone effects read as null and do not hold it
    // back.
    for (const auto& effect : _effects)
        if (const Engine::ParticleSystem* system = effect.get(); system && system->isPlaying()) return;
    ObjectTracker::TrackedDestroy(sceneObject());
}

const Engine::TypeInfo& Explosion::Type() {
    using Self = Explosion;
    // OnRestartLevel is registered by name here, since it is not an override.
    static const auto info = Engine::TypeInfo::Define<Self, Engine::Behaviour>("Explosion")
                                 .Field("_effects", &Self::_effects)
                                 .Field("_splashRadius", &Self::_splashRadius)
                                 .Field("_delay", &Self::_delay)
                                 .Field("_shouldInstaGib", &Self::_shouldInstaGib)
                                 .Field("weaponIndex", &Self::weaponIndex)
                                 .Field("damage", &Self::damage)
                                 .Field("owner", &Self::owner)
                                 .Field("_detonationSound", &Self::_detonationSound)
                                 .Field("isNetworkClone", &Self::isNetworkClone)
                                 .Message("OnRestartLevel", &Self::OnRestartLevel);
    return info;
}
