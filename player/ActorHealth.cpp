// The health's hit pipeline, downed period, death and resurrection, and their remote calls.
#include "player/ActorHealth.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Census.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "game/GameSession.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/Player.h"
#include "player/ResurrectionInfo.h"

namespace {

using Engine::SendMessageOptions;

// A player is an actor whose object carries the player component.
bool IsPlayer(const Actor* actor) { return actor && actor->GetComponent<Player>() != nullptr; }

// Without a session this is false, so friendly fire is not reduced.
bool IsCoop() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Coop;
}

MultiplayerView* ViewOf(const Actor* actor) { return actor ? actor->GetComponent<MultiplayerView>() : nullptr; }

// Whole health points toward zero, kept inside the integer range.
int TruncatedHealth(float health) {
    constexpr auto low = static_cast<float>(std::numeric_limits<int>::min());
    // Half the integer maximum becomes 2^30 as a float, which an int can hold. The full maximum
    // would round up to 2^31 and overflow in the cast.
    constexpr auto high = static_cast<float>(std::numeric_limits<int>::max() / 2);
    // NaN fails the comparison and takes the low end, as negative infinity does.
    if (!std::isfinite(health)) return health > 0 ? static_cast<int>(high) : static_cast<int>(low);
    return static_cast<int>(std::trunc(std::clamp(health, low, high)));
}

}  // namespace

// Starts the first life: health comes from _startingHealth, replacing whatever the health field
// held. The view stays null on an object without one, which isNetworked and the remote paths test
// for.
void ActorHealth::Awake() {
    _multiplayerView = GetComponent<MultiplayerView>();
    _actor = GetComponent<Actor>();
    health = static_cast<float>(_startingHealth);
    _invincibilityTimer = Framework::GameTimer(_startingInvincibilityDuration);
    _invincibilityTimer.StartTimer();
}

Actor* ActorHealth::actor() const { return _actor.get(); }

bool ActorHealth::isInvincible() const { return _invincibilityTimer.running() && !_invincibilityTimer.hasFinished(); }

// Without an actor this is false, so a fatal hit kills at once instead of downing.
bool ActorHealth::isRevivable() const { return _actor && _actor->isRevivable(); }

// Callers use _multiplayerView without a further null check once this is true.
bool ActorHealth::isNetworked() const { return Multiplayer::isConnected() && _multiplayerView; }

// With the default ratio of 0.08, a 20-point hit on a teammate becomes 1.6. Hurting oneself, or
// being hurt by an actor that is not a player, keeps the full 20.
float ActorHealth::FriendlyFireFactor(const Actor* attacker) const {
    const Actor* self = actor();
    if (IsCoop() && IsPlayer(self) && IsPlayer(attacker) && self != attacker) return _friendlyFireRatio;
    return 1.0f;
}

// Entry point on the peer where the hit was detected. It changes the shared DamageInfo in place,
// so the receivers of OnDamageInflicted see the scaled amount.
void ActorHealth::InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) {
    if (!damageInfo) return;
    DamageInfo& info = *damageInfo;
    Actor* attacker = info.attackingActor.get();
    if (attacker)
        attacker->sceneObject()->SendMessage(Engine::Msg<"NotifyHit">, actor(),
                                             SendMessageOptions::DontRequireReceiver);
    lastActorHurtBy = attacker;
    info.damageAmount *= FriendlyFireFactor(attacker);

    const Actor* self = actor();
    // An object without an actor counts as local and takes the damage here. On a network copy the
    // health stays as it is and the hit travels to the owner instead.
    if (!self || !self->isNetworkClone()) {
        ReduceHealth(info);
    } else if (MultiplayerView* view = _multiplayerView.get()) {
        const MultiplayerView* attackerView = ViewOf(attacker);
        if (attackerView && Multiplayer::isConnected()) {
            view->RPC("OnRemoteDamageInflict", RemoteCallMode::Others, _multiplayerLifeCounter,
                      attackerView->viewID(), info.damageAmount, info.fromPosition, info.impactPosition,
                      info.attackVector, info.isExplosion, info.instaGib, info.weaponIndex);
        } else {
            DebugUtils::LogWarning("Hurt by an actor without a multiplayer view!");
        }
    }
    // Sent for local actors and copies alike, even when ReduceHealth ignored the hit. It follows
    // the health change, so a hit that kills here sends OnDeath first.
    sceneObject()->SendMessage(Engine::Msg<"OnDamageInflicted">, damageInfo, SendMessageOptions::DontRequireReceiver);
}

// Applies one hit to the health and decides between survival, downing and death. Callers must set
// lastActorHurtBy first: it selects the difficulty factor and names the killer.
void ActorHealth::ReduceHealth(DamageInfo& info) {
    // Damage from anywhere must be a real amount; a heal or a NaN would corrupt the health.
    if (!std::isfinite(info.damageAmount) || info.damageAmount < 0) {
        DebugUtils::LogWarning("Ignored a damage amount that is not a finite amount of at least 0: ",
                               info.damageAmount);
        return;
    }
    // A downed, revivable actor takes no further damage; its remaining time is counted in Update.
    // The negated comparison also stops on a NaN health, which "health <= 0" would let through.
    if (isInvincible() || godModeEnabled || (isDowned && isRevivable()) || isDead || !(health > 0)) return;

    const GameSession* session = GameSession::instance();
    if (IsPlayer(actor()) && session && session->gameMode != GameSession::GameMode::Multiplayer) {
        const LevelMetadata::DifficultyMultipliers factors = GameSession::CurrentDifficultyMultipliers();
        // Self-inflicted damage has its own factor. A hit without an attacker leaves
        // lastActorHurtBy null and so uses the received factor.
        info.damageAmount *= lastActorHurtBy == actor() ? factors.playerDamageSelfMultiplier
                                                        : factors.playerDamageReceivedMultiplier;
    }
    // The census of acts: the hit points a player lost, under the actor that attacked.
    if (Engine::Census::countingActs() && IsPlayer(actor()) && info.attackingActor)
        Engine::Census::CountActOf("damage", info.attackingActor->sceneObject(), "-",
                                   std::min(info.damageAmount, health));
    // The census has to read the health before this subtraction: a 30-point hit on 10 health
    // counts as 10 lost and leaves -20.
    health -= info.damageAmount;
    lastWeaponIndexHurtBy = info.weaponIndex;
    if (health > 0) return;

    // A death with no attacker counts as suicide.
    if (lastActorHurtBy == nullptr) lastActorHurtBy = actor();
    // Downing comes before the gib roll, so a revivable actor is downed at health 0 even by an
    // instaGib hit.
    if (isRevivable()) {
        MarkDowned();
        return;
    }
    // The roll gives -50 to -26 and can only lower the health: at -20 a roll of -40 gives -40,
    // while -80 stays -80.
    if (info.instaGib)
        health = std::min(health, static_cast<float>(Engine::Random::Range(InstaGibHealthMin, InstaGibHealthMax)));
    MarkDead();
}

// The bar starts full at 1, and Update drains it until help comes or it runs out. The health is
// set to 0, dropping any excess damage.
void ActorHealth::MarkDowned() {
    isDowned = true;
    isDead = false;
    health = 0;
    downedHealth = 1;
    sceneObject()->SendMessage(Engine::Msg<"OnDowned">, {}, SendMessageOptions::DontRequireReceiver);
}

// Common end of a fatal hit, an expired downed period and KillImmediate. The flags are set before
// any message goes out, so handlers already see a dead actor.
void ActorHealth::MarkDead() {
    isDead = true;
    isDowned = false;
    // Held in a local because a resurrection started by a death handler clears lastActorHurtBy,
    // and the killer is still needed for OnKilledActor.
    Actor* killer = lastActorHurtBy.get();
    // The copies hear of the death before this peer acts on it: a host whose player took the match's last frag
    // sends its game over from the death's handlers, and a peer that heard the game over first would score the
    // death outside play and show no kill line for it.
    if (isNetworked()) {
        if (const MultiplayerView* killerView = ViewOf(killer)) {
            _multiplayerView->RPC("OnRemoteDie", RemoteCallMode::Others, killerView->viewID(),
                                  TruncatedHealth(health), lastWeaponIndexHurtBy);
        } else {
            DebugUtils::LogWarning("Damage was done to actor by an actor without a multiplayer view!");
        }
    }
    sceneObject()->SendMessage(Engine::Msg<"OnDeath">, DeathInfo(killer, lastWeaponIndexHurtBy),
                               SendMessageOptions::DontRequireReceiver);
    if (killer)
        killer->sceneObject()->SendMessage(Engine::Msg<"OnKilledActor">, actor(),
                                           SendMessageOptions::DontRequireReceiver);
}

// Returns the actor to play with a quarter of its starting health, 25 of 100, and restarts the
// invincibility timer before telling the other components.
void ActorHealth::Revive() {
    isDowned = false;
    health = static_cast<float>(_startingHealth) * RevivedHealthShare;
    _invincibilityTimer.Reset();
    isBeingRevived = false;
    sceneObject()->SendMessage(Engine::Msg<"OnRevived">, {}, SendMessageOptions::DontRequireReceiver);
}

// Advances the invincibility timer for standing actors too, then moves the downed bar up or down.
// Both use game time.
void ActorHealth::Update() {
    const float deltaTime = GameTime::deltaTime();
    _invincibilityTimer.Update(deltaTime);
    if (!isDowned) return;
    if (isBeingRevived) {
        // The revival continues from what is left of the bar. After 9 of 15 seconds downed it
        // stands at 0.4, so the missing 0.6 takes 3 of the 5 seconds.
        downedHealth += deltaTime / _revivingDuration;
        if (downedHealth >= 1) {
            downedHealth = 1;
            Revive();
        }
    } else {
        downedHealth -= deltaTime / _maxDownedDuration;
        if (downedHealth <= 0) {
            downedHealth = 0;
            // lastActorHurtBy still names whoever dealt the downing hit, so that actor is credited
            // with the kill.
            MarkDead();
        }
    }
}

void ActorHealth::RewardHealth(int amount) {
    if (isDead) return;
    // The sum is capped: 90 plus 25 gives 100 when the starting health is 100.
    health = std::min(static_cast<float>(_startingHealth), health + static_cast<float>(amount));
    sceneObject()->SendMessage(Engine::Msg<"OnHealthRewarded">, amount, SendMessageOptions::RequireReceiver);
}

// Skips ReduceHealth, so invincibility, god mode and the downed state do not prevent this death.
void ActorHealth::KillImmediate() {
    if (isDead) return;
    health = 0;
    MarkDead();
}

void ActorHealth::BeginRevival() {
    // A second call during a revival does nothing, so OnBeginRevival is sent once per attempt.
    if (!isDowned || isBeingRevived) return;
    isBeingRevived = true;
    sceneObject()->SendMessage(Engine::Msg<"OnBeginRevival">, {}, SendMessageOptions::DontRequireReceiver);
}

// Progress made so far is kept as remaining time: a bar cancelled at 0.7 lasts another 10.5 of 15
// seconds.
void ActorHealth::CancelRevival() {
    if (!isBeingRevived) return;
    isBeingRevived = false;
    sceneObject()->SendMessage(Engine::Msg<"OnCancelRevival">, {}, SendMessageOptions::DontRequireReceiver);
}

// Starts a new life, both on the peer that calls Resurrect and on copies through
// OnRemoteResurrect. The position and rotation are only passed on in the message; nothing here
// moves the object.
void ActorHealth::ResetForResurrection(Engine::Vector3 position, Engine::Quaternion rotation) {
    isDead = false;
    health = static_cast<float>(_startingHealth);
    lastWeaponIndexHurtBy = -1;
    lastActorHurtBy = nullptr;
    _invincibilityTimer.Reset();
    // A hit sent with count 3 is dropped once the count is 4. Copies must count along, since their
    // forwarded hits carry their own number. Raised before the message, so its handlers already
    // act in the new life.
    ++_multiplayerLifeCounter;
    sceneObject()->SendMessage(Engine::Msg<"OnResurrection">, ResurrectionInfo(position, rotation),
                               SendMessageOptions::DontRequireReceiver);
}

void ActorHealth::Resurrect(Engine::Vector3 position, Engine::Quaternion rotation, bool force) {
    if (!isDead && !force) return;
    ResetForResurrection(position, rotation);
    // Sent after the local reset, so this peer is already in the new life when the others are
    // told.
    if (isNetworked()) _multiplayerView->RPC("OnRemoteResurrect", RemoteCallMode::Others, position, rotation);
}

// Call this after Awake, which would overwrite the loaded value with the starting health.
void ActorHealth::LoadFromSaveData(const SaveGame::PlayerSave& saveData) { health = saveData.playerHealth; }

// Serves both directions: a writer sends the health and returns, a reader goes on to check the
// value. The local copy keeps a failed read from touching the health.
void ActorHealth::SerializeMultiplayerView(MultiplayerBuffer& buffer) {
    float value = health;
    buffer.Serialize(value);
    if (!buffer.isReading()) return;
    if (buffer.readFailed() || !std::isfinite(value)) {
        DebugUtils::LogWarning("Refused a health for ", sceneObject()->name(), " that is not finite");
        return;
    }
    health = value;
}

// A repeated call finds the copy alive and does nothing, so the life counter is not raised twice
// for one death.
void ActorHealth::OnRemoteResurrect(Engine::Vector3 spawnPosition, Engine::Quaternion rotation) {
    if (isDead) ResetForResurrection(spawnPosition, rotation);
}

// Adopts the owner's verdict on a copy. It does not go through MarkDead, which would send the
// death out again.
void ActorHealth::OnRemoteDie(int attackerMultiplayerView, int endingHealth, int weaponIndex) {
    if (isDead) return;
    isDead = true;
    health = static_cast<float>(endingHealth);
    // The copy is already marked dead here, so an unknown attacker ID costs only the OnDeath
    // message, not the death itself.
    const MultiplayerView* attackerView = MultiplayerView::FindReceived(attackerMultiplayerView);
    Actor* attacker = attackerView ? attackerView->GetComponent<Actor>() : nullptr;
    if (!attacker) return;
    sceneObject()->SendMessage(Engine::Msg<"OnDeath">, DeathInfo(attacker, weaponIndex),
                               SendMessageOptions::DontRequireReceiver);
}

// Receives a hit that another peer landed on its copy of this actor. The life, the attacker's view
// and the sender are checked before anything changes or any message goes out.
void ActorHealth::OnRemoteDamageInflict(int multiplayerLifeCounter, int attackingActorViewID, float damageAmount,
                                        Engine::Vector3 damageSourcePosition, Engine::Vector3 impactPosition,
                                        Engine::Vector3 attackVector, bool isExplosion, bool instaGib,
                                        int weaponIndex) {
    if (multiplayerLifeCounter != _multiplayerLifeCounter) return;  // aimed at an earlier life
    const MultiplayerView* attackerView = MultiplayerView::FindReceived(attackingActorViewID);
    if (!attackerView) {
        DebugUtils::LogWarning("Could not find view for attacking actor: ", attackingActorViewID);
        return;
    }
    // Only the peer that owns the attacker deals its damage: a hit claimed for someone else's actor is forged.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    if (attackerView->owner() != sender) {
        DebugUtils::LogWarning("Refused a hit on ", sceneObject()->name(), " from player ",
                               sender ? sender->playerIndex : -1, " for an attacker it does not own");
        return;
    }
    Actor* attacker = attackerView->GetComponent<Actor>();
    if (attacker)
        attacker->sceneObject()->SendMessage(Engine::Msg<"NotifyHit">, actor(), SendMessageOptions::RequireReceiver);
    // Copies on other peers stop after NotifyHit; going on would apply the same hit on more than
    // one peer.
    if (const Actor* self = actor(); self && self->isNetworkClone()) return;

    const float amount = damageAmount * FriendlyFireFactor(attacker);
    // Rebuilt from the values on the wire, with the attacker found by its view ID and the collider
    // taken from this object.
    auto info = std::make_shared<DamageInfo>(GetComponent<Engine::Collider>(), attacker, amount, damageSourcePosition,
                                             impactPosition, attackVector, isExplosion, instaGib, weaponIndex);
    sceneObject()->SendMessage(Engine::Msg<"OnDamageInflicted">, info, SendMessageOptions::DontRequireReceiver);
    lastWeaponIndexHurtBy = weaponIndex;
    // Must precede ReduceHealth, which reads it to pick the difficulty factor and to name the
    // killer.
    lastActorHurtBy = attacker;
    ReduceHealth(*info);
}

void ActorHealth::OnRemoteLifeCounterRequested(std::shared_ptr<MultiplayerPlayer> player) {
    // The answer goes to the asker named in the call, so the call must come from that participant.
    if (!player || player != MultiplayerView::sender()) {
        DebugUtils::LogWarning("Refused a life counter request for ", sceneObject()->name(),
                               " naming another participant than its sender");
        return;
    }
    DebugUtils::LogDebug("Life counter for ", sceneObject()->name(), " requested from ", player->name);
    // Addressed to the asking participant alone; the other copies keep their count.
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnRemoteLifeCounterSet", player, _multiplayerLifeCounter);
}

// Replaces the count rather than adding to it, so the hits this copy forwards from now on match
// the owner's life.
void ActorHealth::OnRemoteLifeCounterSet(int count) {
    DebugUtils::LogDebug("Life counter for ", sceneObject()->name(), " set to ", count);
    _multiplayerLifeCounter = count;
}

// ResetForResurrection sends this message to its own object, so it arrives here too and sets the
// same values again.
void ActorHealth::OnResurrection() {
    isDead = false;
    health = static_cast<float>(_startingHealth);
}

// Clears the state of the last run without sending messages or raising the life counter.
// downedHealth can stay as it is, because MarkDowned sets it to 1 before it is used again.
void ActorHealth::OnRestartLevel() {
    isBeingRevived = false;
    isDead = false;
    isDowned = false;
    health = static_cast<float>(_startingHealth);
    lastWeaponIndexHurtBy = -1;
    lastActorHurtBy = nullptr;
    godModeEnabled = false;
}

// A new copy counts from 0 while the owner may already be at 3, and its forwarded hits would be
// refused until the answer arrives. The owner itself has nothing to ask, and without a local
// participant there is no one to answer.
void ActorHealth::OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> owner) {
    const std::shared_ptr<MultiplayerPlayer> local = Multiplayer::player();
    if (!owner || owner == local || !local) return;
    if (MultiplayerView* view = _multiplayerView.get()) view->RPC("OnRemoteLifeCounterRequested", owner, local);
}

// Hits sent with the old count are refused afterwards. Counts are compared for equality, so the
// peers have to raise theirs alike.
void ActorHealth::OnMultiplayerHostMigrated() { ++_multiplayerLifeCounter; }

// The names here must match the strings used in the RPC and SendMessage calls, and each remote
// entry states who may call it. Resurrection, death and the counter's value are left to the owner,
// while hits and counter requests are open to anyone and check their sender themselves.
const Engine::TypeInfo& ActorHealth::Type() {
    using Self = ActorHealth;
    using Engine::CallableBy;
    // Upper bound for damageAmount, argument 2 of the forwarded hit counting from 0; the lower
    // bound is 0, as in ReduceHealth.
    constexpr double MaxFloat = std::numeric_limits<float>::max();
    static const auto info =
        Engine::TypeInfo::Define<Self, DamageReceiver>("ActorHealth")
            .Field("_startingHealth", &Self::_startingHealth)
            .Field("_startingInvincibilityDuration", &Self::_startingInvincibilityDuration)
            .Field("_maxDownedDuration", &Self::_maxDownedDuration)
            .Field("_revivingDuration", &Self::_revivingDuration)
            .Field("godModeEnabled", &Self::godModeEnabled)
            .Field("health", &Self::health)
            .Field("_friendlyFireRatio", &Self::_friendlyFireRatio)
            .Message("OnResurrection", &Self::OnResurrection)
            .Message("OnRestartLevel", &Self::OnRestartLevel)
            .Message("OnMultiplayerInstantiate", &Self::OnMultiplayerInstantiate)
            .Message("OnMultiplayerHostMigrated", &Self::OnMultiplayerHostMigrated)
            .Remote("OnRemoteResurrect", &Self::OnRemoteResurrect, CallableBy::Owner)
            .Remote("OnRemoteDie", &Self::OnRemoteDie, CallableBy::Owner)
            .Remote("OnRemoteDamageInflict", &Self::OnRemoteDamageInflict, CallableBy::Anyone, {{2, 0, MaxFloat}})
            .Remote("OnRemoteLifeCounterRequested", &Self::OnRemoteLifeCounterRequested, CallableBy::Anyone)
            .Remote("OnRemoteLifeCounterSet", &Self::OnRemoteLifeCounterSet, CallableBy::Owner);
    return info;
}
