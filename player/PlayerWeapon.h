// PlayerWeapon: the weapon holder on every player object: equips the held weapon and its first-person model from the
// inventory's weapons, switches with a holster-and-draw movement, passes the controls' trigger to the weapon,
// animates the model and reacts to each shot.
#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Actor;
class MultiplayerBuffer;
class Player;
class PlayerControls;
class PlayerInventory;
class PlayerMovement;
class Weapon;
class WeaponModel;
struct PlayerInfo;

namespace Engine {
class AudioClip;
class Camera;
class SceneObject;
class Transform;
class TypeInfo;
}  // namespace Engine

// Two states: holding (the held weapon follows the trigger and its model animates) and switching (the old weapon's
// trigger is released, the model root moves to the holster pose and the new weapon is equipped on arrival).
// Equipping outside a multiplayer match enters switching toward the same weapon, so a fresh weapon is drawn once.
class PlayerWeapon : public Engine::Behaviour {
public:
    static constexpr float HolsterArrivalDistance = 0.01f;  // the draw ends closer than this to the holster pose
    static constexpr float FollowRate = 10;                  // model root interpolation factor per second

    // Set on the player template.
    Engine::Ref<Engine::Transform> _shootPosition;  // parent of the weapon: origin and aim of every shot
    Engine::Ref<Engine::Camera> _weaponCamera;      // draws the first-person model over the player's camera
    Engine::Ref<Engine::Transform> _weaponModelRoot;
    Engine::Ref<Engine::Transform> _weaponHolsterPosition;
    float _weaponSwingAmplitude = 0.1f;
    float _weaponSwingFrequency = 0.5f;
    float _sidewaysMovementOffset = 0.1f;
    Engine::Ref<Engine::AudioClip> _weaponHolsterSound;
    // Where shots leave when there is no first-person model (network copies).
    Engine::Ref<Engine::Transform> externalMuzzlePosition;
    // The weapon a player spawns and respawns with, and the one that replaces it in an insta-kill match.
    Engine::Ref<Weapon> _startingWeapon;
    Engine::Ref<Weapon> _instakillWeapon;
    bool chargeAnimationPlayed = false;

    Weapon* currentWeapon() const;
    void currentWeapon(Weapon* weapon);
    // The weapon being switched to when there is one, otherwise the held one.
    Weapon* selectedWeapon() const;
    Weapon* switchingToWeapon() const;
    bool isSwitching() const { return switchingToWeapon() != nullptr; }
    WeaponModel* currentWeaponModel() const;
    Engine::Camera* weaponCamera() const;

    // Starts the holster-and-draw toward the weapon (a template or an inventory entry); nothing when the same weapon
    // (by object name) is held or the inventory holds no ammunition for it.
    void SwitchToWeapon(Weapon* newWeapon);
    // Replaces the held weapon at once with a copy of the given one (none clears it).
    void EquipWeapon(Weapon* newWeapon);
    // Unlocks the starting weapon (the insta-kill one in such a match), fills it and equips it.
    void EquipStartingWeapon();
    // Starts the held model's dissolve-in when the model has one.
    void DissolveWeaponIn();
    // Installed as the held weapon's onWeaponFire.
    void OnWeaponFire();
    // The weapon part of the player's sync record: the held weapon's inventory index as an int32; a reader equips
    // the weapon of a received index that differs from the held one.
    void SerializeMultiplayerView(MultiplayerBuffer& stream);

    // The first-person weapon layer of a local player index: "Player1Weapon" for 0, and so on; -1 when none.
    static int WeaponLayer(int localPlayerIndex);

    // Messages: a revived player's model hides until the next update shows it; a spawn and a resurrection equip
    // the starting weapon (the resurrection after the inventory was emptied).
    void OnRevived();
    void OnObjectSpawned(std::shared_ptr<PlayerInfo> info);
    void OnResurrection();

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Update() override;

private:
    void AnimateWeapon(float deltaTime);
    void AnimateSwitchingToWeapon(float deltaTime);
    void SetModelVisible(bool visible);
    void SetUpFirstPersonView(Weapon& weapon, int localPlayerIndex);
    bool IsNetworkClone() const;
    bool IsMultiplayerMatch() const;
    void PlayOnPlayer(Engine::AudioClip* clip) const;
    Actor* OwnerActor() const;

    Engine::Ref<WeaponModel> _currentWeaponModel;
    Engine::Ref<Weapon> _currentWeapon;
    Engine::Ref<Weapon> _switchingToWeapon;
    Engine::Ref<Player> _player;
    Engine::Ref<PlayerControls> _controls;
    Engine::Ref<PlayerInventory> _playerInventory;
    Engine::Ref<PlayerMovement> _playerMovement;
    Engine::Vector3 _weaponModelRootPosition{0, 0, 0};
    float _walkAnimationTime = 0;
    bool _shouldPlayRecoil = false;
};
