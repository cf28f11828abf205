// Player: a participant's player character: its set-up (layers and colours), death and respawn, saving and loading,
// its view shake and the co-op revival.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"
#include "engine/physics/Bounds.h"
#include "framework/SaveGame.h"
#include "player/PlayerColours.h"

class Actor;
class ActorHealth;
class DissolveEffect;
class AnimationTree;
class HUD;
class MultiAudioSource;
class MultiSoundBank;
class MultiplayerPlayer;
class PlayerControls;
class PlayerInventory;
class ScreenEffects;
class Weapon;
struct PlayerInfo;
struct DamageInfo;
struct DeathInfo;
struct ResurrectionInfo;

namespace Engine {
class AudioClip;
class Camera;
class Material;
class Renderer;
class SceneObject;
class TrailRenderer;
class Transform;
class TypeInfo;
}  // namespace Engine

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

    // Set on the template: the third-person model parts (entry 0 is the body, whose renderer carries the player's
    // material), the pieces shown when the body is gibbed, and the time from death to respawn or restart.
    std::vector<Engine::Ref<Engine::SceneObject>> _playerModel;
    Engine::Ref<Engine::SceneObject> _playerGibEffect;
    float _resurrectionDelay = 3;
    // In a match the body and the third-person weapons dissolve in at spawn and out halfway to a respawn.
    Engine::Ref<DissolveEffect> _playerDissolveEffect;
    Engine::Ref<DissolveEffect> _weaponDissolveEffect;
    // The eye (the first-person camera's mount and the source of the aim), where it drifts while dead, and the
    // third-person mount used while downed or reviving.
    Engine::Ref<Engine::Transform> _eyePosition;
    Engine::Ref<Engine::Transform> _deathEyePosition;
    Engine::Ref<Engine::Transform> _downedCameraPosition;
    float _deathCameraSpeed = 5;  // units per second; the eye turns at 45 times this in degrees per second
    Engine::Ref<MultiSoundBank> _playerHitSound;
    // The body's animation graph: it hears "ToDeath", "Resurrect", "ToAttacking" and "ToReviving" from here.
    Engine::Ref<AnimationTree> _animationTree;

    static constexpr float GibHealth = -25;       // at or below this the body is replaced by the gibs
    static constexpr float MaxReviveDistance = 5;  // a revival begins only closer than this
    static constexpr float ColourBoundsSize = 200;  // co-op bodies are never culled by split-screen cameras
    static constexpr Engine::KeyCode DevKillKey = Engine::KeyCode('y');  // development builds only
    static constexpr float HitSoundInterval = 0.5f;  // seconds of game time between two hit sounds
    static constexpr float MaxShakeRoll = 20;        // degrees of view roll at full shake intensity
    static constexpr float DownedCameraDistance = 6;  // the third-person mount's farthest distance behind the body
    static constexpr float DownedCameraWallGap = 0.5f;

    // What the HUD's revive display shows: the progress bar (shown and its value, 0 to 1) and whether the group
    // of elements hidden while reviving or downed is shown.
    struct ReviveDisplay {
        bool barShown = false;
        float barValue = 0;
        bool revivalGroupShown = true;
    };

    // Paints a player material: "_Color", "_SecondaryColor" and "_IllumColor".
    static void SetPlayerMaterial(Engine::Material* material, const PlayerColours& colours);
    // The layer of local player `index`'s body: "Player1Model" for index 0, and so on.
    static int ModelLayer(int localPlayerIndex);

    bool isMutant() const { return _isMutant; }
    // In co-op, the other of the two local players; null in other modes or without one.
    Player* GetCoopBuddy() const;
    // The partner is standing, so a fatal hit downs this player instead of killing it.
    bool isRevivable() const;
    // The partner is downed and being revived (by this player).
    bool isReviving() const;
    // The partner is downed, this player stands and faces it, and the two are closer than 5 units.
    bool CanPerformRevive() const;
    bool isBot() const;
    // The position is outside the box collider of the level's `LevelBounds` (faces inside); without one, nothing is
    // outside.
    bool IsOutsideLevelBounds();
    bool spawnRequestPending() const { return _spawnRequestPending; }
    // The eye's world position (the object's position raised to eye height without an eye).
    Engine::Vector3 eyePosition() const;
    Engine::Transform* eye() const;
    // The local player's camera, null for bots, copies and without a camera controller.
    Engine::Camera* playerCamera() const;
    // Puts the local player's camera on the mount (zero local pose) and shows or hides the own body in it; the
    // first-person view on the eye hides it, the third-person mount shows it.
    void SetupPlayerCamera(Engine::Transform* parent, bool showPlayer);
    // Moves the third-person mount to look at the target from behind this player's body, kept half a unit in
    // front of any wall.
    void FindDownedCameraPosition(const Engine::Vector3& target);
    const ReviveDisplay& reviveDisplay() const { return _reviveDisplay; }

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
    // The effect chain on this local player's camera, found when the player takes its camera; null for bots and
    // copies.
    ScreenEffects* screenEffects() const;
    // Melts the picture of every local player's camera that carries a screen melt, as a death before a restart does.
    static void PerformMelt();
    static float SaturationFor(float health) { return health >= 25 ? 1.0f : std::max(0.0f, health) / 25; }

    // A hit shakes the view by its size and drains the colour; a reward restores it.
    void OnDamageInflicted(std::shared_ptr<DamageInfo> info);
    void OnHealthRewarded(int amount);
    // The health of an actor this player hit tells it so: the HUD, when it has one, shows the hit marker.
    void NotifyHit(Actor* actor);

    // Sent by the player manager once the copy is made; sets the player up for its record.
    void OnObjectSpawned(std::shared_ptr<PlayerInfo> info);
    void OnDeath(DeathInfo info);
    void OnResurrection(ResurrectionInfo info);
    void OnDowned();
    void OnRevived();
    // The level starts again: the camera back on the eye and a forced resurrection at a spawn point.
    void OnRestartLevel();
    // Asks the match controller for a spawn point and resurrects there; one request at a time.
    void Resurrect(bool force);
    bool resurrectRequestPending() const { return _resurrectRequestPending; }
    // Seconds left before the dead player respawns or the level restarts; 0 when none is counted.
    float resurrectionTimeLeft() const { return _resurrectionTimeLeft; }
    float deathCameraRoll() const { return _deathCameraRoll; }

    // Remote calls. The owner's device answers a colour request from the participant who asked (and only for
    // itself); a copy takes colours only from its owner.
    void OnRemoteSetColours(int primary, int secondary, int illumination);
    void OnPlayerColoursRequested(std::shared_ptr<MultiplayerPlayer> player);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    // The first frame: the player goes under the participant registry's object, which crosses level loads; a copy
    // made over the network starts at the scene's root.
    void Start() override;
    void Update() override;
    // A new level brings its own cameras and HUDs: the local player's camera goes back on its eye.
    void OnSceneLoaded(Engine::Scene scene) override;

private:
    // In a networked match a player that fell below the level or left its bounds asks for a spawn point and is
    // moved there; one request at a time, not one a frame.
    void CheckOutOfBounds();
    void UpdateSaturation();
    // Layers and colours of the model parts by the session's mode, and the colour request of a network copy.
    void SetupColoursAndLayers();
    void PaintBody(const PlayerColours& colours);
    static bool InMatch();
    // The body's and the weapons' dissolve effects, where the template sets them, in or out.
    void DissolveModel(bool in) const;
    // "Local player <index> - <name>", "Network player - <name>", a bot's name followed by " (BOT)".
    std::string SpawnedName() const;
    void AdvanceShake();
    void UpdateDead();
    void UpdateDowned();
    void UpdateRevival();
    void UpdateDeathCamera();
    // The view roll of a running shake, settling back to level when none runs.
    void UpdateShakeRoll();
    // Puts the local player's camera on the eye in this level's camera controller, making the cameras first
    // when the level has none yet, and takes this level's HUD.
    void AttachToLevelCamera();
    // This player stops reviving: first-person camera again and the revive display back.
    void EndReviving();
    void ShowReviveBar(float value);
    void HideReviveBar();
    void PlayHitSound();
    Engine::Vector3 AimPoint(const Actor* actor) const;
    bool isLocalHuman() const;
    void SetModelVisible(std::size_t firstPart, bool visible);
    bool isOwnedHere() const;
    PlayerControls* controls() const;
    void SendAnimationRequest(const std::string& request) const;

    bool _resurrectRequestPending = false;
    bool _restartRequested = false;
    bool _returnToPlayerLayer = false;
    float _resurrectionTimeLeft = 0;
    float _deathCameraRoll = 0;

    static constexpr float KillHeight = -1;
    bool _isMutant = false;
    bool _levelBoundsInitialized = false;
    bool _hasLevelBounds = false;
    Engine::Bounds _levelBounds;
    bool _spawnRequestPending = false;
    Engine::Vector3 _startingLocalCameraPosition{0, EyeHeight, 0};
    ReviveDisplay _reviveDisplay;
    float _hitSoundTimeLeft = 0;  // seconds of game time; the hit sound waits while above 0
    float _shakeIntensity = 0;
    float _shakeDuration = 0;
    float _shakeTimeLeft = 0;  // seconds of game time
    float _saturation = 1;
    Engine::Ref<ScreenEffects> _screenEffects;
    // Stores the picture's saturation and hands it to the camera's effect chain.
    void SetSaturation(float value);

    // ---- Kills, combos and mutant mode (player/PlayerKills.cpp) ----
public:
    static constexpr float MutantDamageMultiplier = 2;
    static constexpr float MutantSpeedMultiplier = 1.25f;
    static constexpr int MutantHealthReward = 100;
    static constexpr float MutantModelScale = 1.2f;
    static constexpr float TierSoundVolume = 1.5f;
    static constexpr float MutantLoopVolume = 0.5f;
    static constexpr float PreyFadeSeconds = 1;  // real time

    float timeOfLastKill = -1;  // level time of the last enemy kill; -1 for none
    int comboCounter = 0;       // enemy kills in the current combo
    int multiKillCounter = 0;   // enemy kills in the current multi-kill
    // Set on the template.
    Engine::Ref<Engine::AudioClip> _doubleDamageSound;
    Engine::Ref<Engine::Renderer> _meshRenderer;  // its material carries "_mutantPreyHealth"
    Engine::Ref<Engine::TrailRenderer> _mutantTrail;
    Engine::Ref<Engine::Transform> _weaponCameraRoot;
    Engine::Ref<MultiAudioSource> _mutantLoopSource;
    Engine::Ref<Engine::AudioClip> _startMutantSound;
    Engine::Ref<Engine::AudioClip> _endMutantSound;
    // The controls on the same template, asked several times a frame: kept once found.
    mutable Engine::Ref<PlayerControls> _controls;
    Engine::Ref<Engine::AudioClip> _mutantSoundLoop;

    // The identifiers of the platform game service's achievements.
    static constexpr const char* MultiKillAchievement = "achievement_multi_kill";
    static constexpr const char* QuadDamageAchievement = "achievement_quad_damage";

    // The combo tier a kill count has reached: 0, 1 or 2 for double, triple and quad damage, -1 below the first.
    static int ComboTier(int comboCount, bool nightmare);
    // The localisation key of a multi-kill of `count` kills (2 or more).
    static const char* MultiKillKey(int count);

    // Counts a kill of an enemy toward the combo and the multi-kill; any other actor is ignored.
    void OnKilledActor(Actor* actor);
    // The damage multiplier from the combo's tier; reaching a tier plays its sound and shows its text.
    void CalculateDamageMultiplier();
    void ResetComboData();
    // Makes this player the mutant or ends its role; nothing when it already is what is asked.
    void SetIsMutant(bool mutant, bool announce);
    // The centre message after the mutant role changed hands.
    void OnMutantHasChanged(bool nobodyWasMutant);
    // Drops the held weapon as a pickup on the floor below the player.
    void DropWeapon();
    // The player's death and resurrection as the kills see them: the frag message, the weapon drop, the combo
    // reset and the mutant role handed on; the resurrection's message and the prey fade.
    void OnDeathKills(const DeathInfo& info);
    void OnResurrectionKills();
    void OnPlayerInitialised();
    // Adds the kills' fields and messages to the player's registration.
    static Engine::TypeInfo::Builder<Player> WithKills(Engine::TypeInfo::Builder<Player> builder);

private:
    void StartPreyFade(bool rising);
    MultiAudioSource* actorAudioSource() const;
};
