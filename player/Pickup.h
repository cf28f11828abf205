// Pickup: a level object that rewards the player who walks into it with health, a weapon or ammunition; in a
// networked session the owner of its view decides every pickup and the other peers ask it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "framework/GameTimer.h"
#include "framework/SingletonBehaviour.h"
#include "multiplayer/MultiplayerSerializable.h"

class DissolveEffect;
class MultiplayerBuffer;
class MultiplayerView;
class Player;
class Weapon;

namespace Engine {
class AudioClip;
class Collider;
class SceneObject;
class TypeInfo;
}  // namespace Engine

class Pickup : public Engine::Behaviour, public MultiplayerSerializable {
public:
    enum class RewardType { Health = 0, Weapon = 1, Ammo = 2 };

    static constexpr float SpinDegreesPerSecond = 90;

    // Set on the template; defaults of a new component.
    RewardType _rewardType = RewardType::Health;
    int _rewardedHealth = 25;
    Engine::Ref<Weapon> _rewardedWeapon;
    float _respawnTime = 10;  // seconds before a multiplayer pickup returns
    int _rewardedAmmo = 20;   // before the difficulty adjustment
    Engine::Ref<Engine::SceneObject> _model;
    Engine::Ref<Engine::AudioClip> _pickupSound;  // played on the taker
    bool _isTemporaryPickup = false;
    float _temporaryPickupDuration = 15;

    bool canPickup() const { return _canPickup; }
    void canPickup(bool value) { _canPickup = value; }
    // _rewardedAmmo, doubled outside multiplayer matches on Easy and Nightmare.
    int adjustedRewardedAmmo() const;
    float timeToRespawn() const;
    int rewardedAmmo() const { return _rewardedAmmo; }
    // Lowers the reward to the amount (never raises it): a dropped weapon gives at most what its owner had left.
    void SetAmmoReward(int amount);

    // Whether this peer's player may take the pickup now.
    bool CanReward(const Player& player) const;
    // Counts an item found for a local player, rewards it and consumes the pickup (a co-op weapon pickup stays
    // until both partners have it, the partner being the player's co-op buddy); a network copy of a player only
    // consumes it.
    void OnPickedUp(Player* player);
    // Taken by the player that walked in: locally, as the view's owner, or by asking the owner.
    void OnPlayerEntered(Player& player);
    // Back for the taking: the model shows, and in a multiplayer match it dissolves in.
    void OnPickupRespawn();
    void OnRestartLevel() { OnPickupRespawn(); }

    // Remote calls. The request must come from the participant who owns the player view it names; the confirmation
    // from the pickup view's owner, and its amount never raises the configured reward.
    void OnPickupRequested(int playerViewId);
    void OnRemoteWasPickedUp(int playerViewId, int ammoAmount);

    // The view's state: `canPickup`, written by the view's owner. A peer whose value differs takes the owner's and
    // shows or hides the model, so a pickup returning on its owner's timer returns everywhere.
    void OnSerializeMultiplayerView(MultiplayerBuffer& buffer) override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    void Consume();
    // Plays the clip on the player's positional sound component when both exist.
    static void PlayOn(const Player& player, Engine::AudioClip* clip);
    void Remove();
    void ShowModel(bool shown);
    // A multiplayer pickup's return as the players see it: the dissolve in, when the pickup carries one.
    void DissolveIn();
    MultiplayerView* view() const;

    bool _canPickup = false;
    Framework::GameTimer _respawnTimer{10};
    Framework::GameTimer _temporaryPickupTimer{15};
    Engine::Ref<MultiplayerView> _multiplayerView;
    Engine::Ref<DissolveEffect> _dissolveEffect;  // on the pickup's object; absent for a pickup that never returns
};

// The levels' pickup singleton, on each level's common object: no data and no operations of its own.
class PickupManager : public SingletonBehaviour<PickupManager> {
public:
    static const Engine::TypeInfo& Type();
};
