// ActorHealth: the health of every actor and its damage receiver: the hit pipeline, downing and revival, death,
// resurrection and, in a networked session, who applies a hit.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "framework/GameTimer.h"
#include "framework/SaveGame.h"
#include "player/DamageReceiver.h"

class Actor;
class MultiplayerBuffer;
class MultiplayerPlayer;
class MultiplayerView;

namespace Engine {
class TypeInfo;
}

// Only the peer that owns an actor changes its health. A hit on a network copy is forwarded to the other peers with
// the copy's life counter, and only the owner applies it, so a hit aimed at an earlier life never lands on the next.
// The copies learn the result from the owner's sync record and its death and resurrection calls.
class ActorHealth : public DamageReceiver {
public:
    static constexpr float RevivedHealthShare = 0.25f;  // of the starting health
    static constexpr int InstaGibHealthMin = -50;        // inclusive
    static constexpr int InstaGibHealthMax = -25;        // exclusive: the body is always gibbed

    int _startingHealth = 100;
    float _startingInvincibilityDuration = 0;  // seconds of game time after creation, revival and resurrection
    float _maxDownedDuration = 15;             // seconds a downed actor lasts without help
    float _revivingDuration = 5;               // seconds a revival takes from an empty bar
    bool godModeEnabled = false;
    float health = 100;
    bool isDead = false;
    bool isDowned = false;
    bool isBeingRevived = false;
    float downedHealth = 0;  // 0 to 1: the rest of the downed period, or the revival's progress
    float _friendlyFireRatio = 0.08f;
    int lastWeaponIndexHurtBy = 0;
    Engine::Ref<Actor> lastActorHurtBy;

    void InflictDamage(const std::shared_ptr<DamageInfo>& damageInfo) override;

    // Nothing when dead; otherwise up to the starting health, then "OnHealthRewarded" (a receiver must answer).
    void RewardHealth(int amount);
    // Nothing when dead; otherwise health 0 and death, with the last attacker as killer.
    void KillImmediate();
    void BeginRevival();
    void CancelRevival();
    // Brings a dead actor back (any actor when forced) at full health and tells the other peers.
    void Resurrect(Engine::Vector3 position, Engine::Quaternion rotation, bool force);
    void LoadFromSaveData(const SaveGame::PlayerSave& saveData);
    // The health as one float; a value read that is not finite is refused and keeps the health.
    void SerializeMultiplayerView(MultiplayerBuffer& buffer);

    int multiplayerLifeCounter() const { return _multiplayerLifeCounter; }

    // Remote calls, in wire order. The first two and the last come from the actor's owner only; a forwarded hit
    // comes from the peer whose actor hit this one's copy; the counter request names its sender.
    void OnRemoteResurrect(Engine::Vector3 spawnPosition, Engine::Quaternion rotation);
    void OnRemoteDie(int attackerMultiplayerView, int endingHealth, int weaponIndex);
    void OnRemoteDamageInflict(int multiplayerLifeCounter, int attackingActorViewID, float damageAmount,
                               Engine::Vector3 damageSourcePosition, Engine::Vector3 impactPosition,
                               Engine::Vector3 attackVector, bool isExplosion, bool instaGib, int weaponIndex);
    void OnRemoteLifeCounterRequested(std::shared_ptr<MultiplayerPlayer> player);
    void OnRemoteLifeCounterSet(int count);

    // Messages received.
    void OnResurrection();
    void OnRestartLevel();
    void OnMultiplayerInstantiate(std::shared_ptr<MultiplayerPlayer> owner);
    void OnMultiplayerHostMigrated();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    void ReduceHealth(DamageInfo& info);
    void MarkDowned();
    void MarkDead();
    void Revive();
    void ResetForResurrection(Engine::Vector3 position, Engine::Quaternion rotation);
    bool isInvincible() const;
    bool isRevivable() const;
    // Co-op between two different players: the friendly-fire share of the damage.
    float FriendlyFireFactor(const Actor* attacker) const;
    bool isNetworked() const;
    // The object's actor, or null.
    Actor* actor() const;

    Engine::Ref<MultiplayerView> _multiplayerView;
    Engine::Ref<Actor> _actor;
    Framework::GameTimer _invincibilityTimer{0};
    int _multiplayerLifeCounter = 0;
};
