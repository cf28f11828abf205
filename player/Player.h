// Player: a participant's player character; so far what the saved games, the level flow and the scores read.
#pragma once

#include <algorithm>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"
#include "framework/SaveGame.h"

class ActorHealth;
class HUD;
class PlayerInventory;
class Weapon;
struct PlayerInfo;
struct DamageInfo;

namespace Engine {
class TypeInfo;
}

class Player : public Engine::Behaviour {
public:
    static constexpr float EyeHeight = 1.6f;  // metres above the object's position
    static constexpr float MinSavedHealth = 1;

    Engine::Ref<ActorHealth> actorHealth;
    Engine::Ref<PlayerInventory> inventory;
    Engine::Ref<Weapon> currentWeapon;  // null when nothing is equipped
    Engine::Ref<HUD> playerHUD;         // null for remote copies and bots
    std::shared_ptr<PlayerInfo> playerInfo;

    float damageMultiplier = 1;
    float speedMultiplier = 1;

    bool isMutant() const { return _isMutant; }
    // The co-op partner is downed and this player is reviving it.
    bool isReviving() const { return false; }
    // The position is outside the level's "LevelBounds" box (faces inside); without one, nothing is outside.
    bool IsOutsideLevelBounds();
    bool spawnRequestPending() const { return _spawnRequestPending; }
    Engine::Vector3 eyePosition() const;

    // Fills one player's entry of a saved game: health, the equipped weapon's index and one inventory entry per
    // selectable weapon, in the inventory's order. A downed or dead player is saved with 1 health, so the slot
    // stays a valid save.
    void PopulateSaveData(SaveGame::PlayerSave& playerSave) const;
    // Restores health and the inventory and equips the saved weapon; entries beyond the inventory are ignored.
    void LoadFromSaveData(const SaveGame::PlayerSave& playerSave);
    // Starts a view shake when `intensity` exceeds the running one's strength (its intensity x length x share
    // left; 0 when none runs).
    void ShakeScreen(float intensity, float duration);
    // A shake weakened linearly to nothing at `maxDistance` from the player.
    void ShakeFromPosition(const Engine::Vector3& position, float intensity, float duration, float maxDistance);
    float shakeIntensity() const { return _shakeIntensity; }
    float shakeStrength() const;
    // The picture's colour: 1 at 25 health or more, draining to 0 at none.
    float saturation() const { return _saturation; }
    static float SaturationFor(float health) { return health >= 25 ? 1.0f : std::max(0.0f, health) / 25; }

    // A hit shakes the view by its size and drains the colour; a reward restores it.
    void OnDamageInflicted(std::shared_ptr<DamageInfo> info);
    void OnHealthRewarded(int amount);

    // Sent by the player manager once the copy is made.
    void OnObjectSpawned(std::shared_ptr<PlayerInfo> info);

    static const Engine::TypeInfo& Type();

protected:
    void Update() override;

private:
    // In a networked match a player that fell below the level or left its bounds asks for a spawn point and is
    // moved there; one request at a time, not one a frame.
    void CheckOutOfBounds();
    void UpdateSaturation();

    static constexpr float KillHeight = -1;
    bool _isMutant = false;
    bool _levelBoundsInitialized = false;
    bool _hasLevelBounds = false;
    Engine::Bounds _levelBounds;
    bool _spawnRequestPending = false;
    float _shakeIntensity = 0;
    float _shakeDuration = 0;
    float _shakeTimeLeft = 0;  // seconds of game time
    float _saturation = 1;
};
