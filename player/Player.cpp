// The player character: registration, set-up of layers and colours, death and respawn, saved games, view shake
// and co-op revival.
#include "player/Player.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimationTree.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "framework/DebugUtils.h"
#include "framework/GlobalSaveData.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "framework/SaveGameManager.h"
#include "game/LevelBounds.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "multiplayer/BotInfo.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/PlayerBot.h"
#include "player/PlayerControls.h"
#include "player/PlayerManager.h"
#include "services/Ads.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"
#include "player/Actor.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenMelt.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/ResurrectionInfo.h"
#include "rendering/DissolveMaterialEffect.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

// Message and remote names are looked up as text, so each must match the string used by its
// sender. A colour request may come from anyone and is checked in OnPlayerColoursRequested, while
// the colours themselves are accepted from the view's owner only.
const Engine::TypeInfo& Player::Type() {
    static const auto info = WithKills(Engine::TypeInfo::Define<Player, Engine::Behaviour>("Player"))
                                 .Field("actorHealth", &Player::actorHealth)
                                 .Field("inventory", &Player::inventory)
                                 .Field("currentWeapon", &Player::currentWeapon)
                                 .Message("OnObjectSpawned", &Player::OnObjectSpawned)
                                 .Message("OnDamageInflicted", &Player::OnDamageInflicted)
                                 .Message("OnHealthRewarded", &Player::OnHealthRewarded)
                                 .Message("NotifyHit", &Player::NotifyHit)
                                 .Message("OnDeath", &Player::OnDeath)
                                 .Message("OnResurrection", &Player::OnResurrection)
                                 .Message("OnDowned", &Player::OnDowned)
                                 .Message("OnRevived", &Player::OnRevived)
                                 .Message("OnRestartLevel", &Player::OnRestartLevel)
                                 .Field("_playerModel", &Player::_playerModel)
                                 .Field("_playerGibEffect", &Player::_playerGibEffect)
                                 .Field("_resurrectionDelay", &Player::_resurrectionDelay)
                                 .Field("_playerDissolveEffect", &Player::_playerDissolveEffect)
                                 .Field("_weaponDissolveEffect", &Player::_weaponDissolveEffect)
                                 .Field("_eyePosition", &Player::_eyePosition)
                                 .Field("_deathEyePosition", &Player::_deathEyePosition)
                                 .Field("_downedCameraPosition", &Player::_downedCameraPosition)
                                 .Field("_deathCameraSpeed", &Player::_deathCameraSpeed)
                                 .Field("_playerHitSound", &Player::_playerHitSound)
                                 .Field("_animationTree", &Player::_animationTree)
                                 .Remote("OnRemoteSetColours", &Player::OnRemoteSetColours, Engine::CallableBy::Owner)
                                 .Remote("OnPlayerColoursRequested", &Player::OnPlayerColoursRequested,
                                         Engine::CallableBy::Anyone);
    return info;
}

// Without an eye mount the eye is taken to be EyeHeight above the object's origin.
Engine::Vector3 Player::eyePosition() const {
    if (const Engine::Transform* mount = _eyePosition.get()) return mount->position();
    return transform()->position() + Engine::Vector3Up * EyeHeight;
}

Engine::Transform* Player::eye() const { return _eyePosition.get(); }

// The mount's resting place is stored here because UpdateDeathCamera moves the mount;
// OnResurrection puts it back from this copy.
void Player::Awake() {
    if (const Engine::Transform* mount = _eyePosition.get()) _startingLocalCameraPosition = mount->localPosition();
    // The trail shows only behind a mutant, and only one that is a bot or a network copy.
    if (Engine::TrailRenderer* trail = _mutantTrail.get()) trail->enabled(false);
}

void Player::SendAnimationRequest(const std::string& request) const {
    if (AnimationTree* tree = _animationTree.get()) tree->SendRequest(request);
}

void Player::Start() {
    const PlayerManager* manager = PlayerManager::instance();
    // The manager may sit on the player's own object, which cannot become its own parent.
    if (!manager || manager->sceneObject() == sceneObject()) return;
    if (transform()->parent() != manager->transform()) transform()->SetParent(manager->transform(), true);
}

// A health below MinSavedHealth, or one that is not a finite number, is written as MinSavedHealth,
// so a save made by a dying player never holds a dead one. A player without a health component is
// saved the same way.
void Player::PopulateSaveData(SaveGame::PlayerSave& playerSave) const {
    const ActorHealth* health = actorHealth.get();
    const float current = health ? health->health : MinSavedHealth;
    playerSave.playerHealth = std::isfinite(current) ? std::max(MinSavedHealth, current) : MinSavedHealth;
    const PlayerInventory* weapons = inventory.get();
    playerSave.currentWeaponIndex = weapons ? weapons->GetWeaponIndex(currentWeapon.get()) : 0;
    // Cleared before the inventory is asked, so entries from an earlier save do not remain, even
    // when the player has no inventory.
    playerSave.inventoryDetails.clear();
    if (weapons) weapons->PopulateSaveData(playerSave);
}

// Health is checked and restored first, then the inventory, then the weapon in hand, since the
// saved index points into the inventory's selectable weapons.
void Player::LoadFromSaveData(const SaveGame::PlayerSave& playerSave) {
    if (ActorHealth* health = actorHealth.get()) {
        // A damaged or edited file may hold any number: a living player between 1 and full health comes back.
        SaveGame::PlayerSave checked = playerSave;
        // At least 1, so that a starting health of zero cannot push the clamp's upper bound below
        // its lower one. With a starting health of 100, a stored 250 becomes 100, -5 becomes
        // MinSavedHealth and a value that is not finite becomes 100.
        const float starting = static_cast<float>(std::max(1, health->_startingHealth));
        checked.playerHealth = std::isfinite(playerSave.playerHealth)
                                   ? std::clamp(playerSave.playerHealth, MinSavedHealth, starting)
                                   : starting;
        health->LoadFromSaveData(checked);
    }
    PlayerInventory* weapons = inventory.get();
    if (!weapons) return;
    weapons->LoadFromSaveData(playerSave);
    const int index = playerSave.currentWeaponIndex;
    // An index outside the list leaves the current weapon as it is.
    if (index >= 0 && static_cast<std::size_t>(index) < weapons->selectableWeapons.size()) {
        Weapon* saved = weapons->selectableWeapons[static_cast<std::size_t>(index)].get();
        // Equipping goes through PlayerWeapon when there is one; otherwise only the reference is
        // set.
        if (PlayerWeapon* holder = sceneObject()->GetComponent<PlayerWeapon>()) holder->EquipWeapon(saved);
        else currentWeapon = saved;
    }
}

// The strength fades in a straight line with the time left. Intensity 0.5 over 0.2 seconds with
// 0.1 seconds left gives 0.5 * 0.2 * 0.5 = 0.05. The tests for positive values also keep the
// division away from zero.
float Player::shakeStrength() const {
    return _shakeTimeLeft > 0 && _shakeDuration > 0 ? _shakeIntensity * _shakeDuration * (_shakeTimeLeft / _shakeDuration)
                                                    : 0;
}

// Shakes do not add up: a new one replaces the running one only if its intensity exceeds the
// present shakeStrength, otherwise it is dropped. Values that are not finite are refused because
// they would spread into the camera's rotation.
void Player::ShakeScreen(float intensity, float duration) {
    if (!std::isfinite(intensity) || !std::isfinite(duration) || intensity <= shakeStrength()) return;
    _shakeIntensity = intensity;
    _shakeDuration = duration;
    _shakeTimeLeft = duration;
}

// The intensity falls off linearly with distance. With intensity 1 and maxDistance 20, a source 5
// units away shakes with 0.75, and one at 20 or beyond does nothing. A maxDistance of zero or less
// counts as out of range.
void Player::ShakeFromPosition(const Engine::Vector3& position, float intensity, float duration, float maxDistance) {
    const float distance = Engine::Distance(transform()->position(), position);
    const float share = maxDistance > 0 ? Engine::Clamp01(distance / maxDistance) : 1.0f;
    const float weakened = Engine::Lerp(intensity, 0.0f, share);
    if (weakened > 0) ShakeScreen(weakened, duration);
}

void Player::UpdateSaturation() {
    if (const ActorHealth* health = actorHealth.get()) SetSaturation(SaturationFor(health->health));
}

void Player::OnDamageInflicted(std::shared_ptr<DamageInfo> info) {
    const ActorHealth* health = actorHealth.get();
    // A hit on a player already dead is ignored, as it would shake the view again and overwrite
    // the saturation OnDeath has set.
    if (!info || (health && health->isDead)) return;
    // Damage of 5 gives intensity 0.5 for the minimum of 0.1 seconds, and damage of 20 gives
    // intensity 1 for 0.2 seconds. Intensity is full from 10 damage on, and the duration stops
    // growing at 25.
    ShakeScreen(Engine::Clamp01(info->damageAmount * 0.1f), std::clamp(info->damageAmount * 0.01f, 0.1f, 0.25f));
    if (HUD* hud = playerHUD.get()) hud->OnPlayerDamaged(info->fromPosition, info->damageAmount);
    PlayHitSound();
    UpdateSaturation();
}

// The interval starts only when a sound was really played, so a missing source or bank does not
// use it up. Update counts it down.
void Player::PlayHitSound() {
    if (_hitSoundTimeLeft > 0) return;
    const Actor* actor = GetComponent<Actor>();
    MultiAudioSource* source = actor ? actor->audioSource.get() : nullptr;
    const MultiSoundBank* bank = _playerHitSound.get();
    if (!source || !bank) return;
    source->PlayOneShot(*bank);
    _hitSoundTimeLeft = HitSoundInterval;
}

void Player::OnHealthRewarded(int) { UpdateSaturation(); }

void Player::NotifyHit(Actor* actor) {
    if (HUD* hud = playerHUD.get()) hud->NotifyHit(actor);
}

void Player::OnObjectSpawned(std::shared_ptr<PlayerInfo> info) {
    if (!info) {
        Engine::Debug::LogError("Player " + sceneObject()->name() + " was spawned without an owner");
        return;
    }
    // The owner must be stored before the two calls below, which both read playerInfo. The links
    // back from the owner let other code reach the player through it.
    playerInfo = std::move(info);
    playerInfo->player = this;
    playerInfo->playerObject = sceneObject();
    AttachToLevelCamera();
    SetupColoursAndLayers();
}

// A bot is recognised by its owner's botInfo or by an enabled PlayerBot component, and either one
// is enough to rule the player out.
bool Player::isLocalHuman() const { return playerInfo && playerInfo->isLocal && !playerInfo->botInfo && !isBot(); }

// Gives a local human a camera, a HUD and screen effects. It runs when the player is spawned and
// again after each scene load, so it must cope with cameras that are new and with a player who is
// already hurt, downed or reviving.
void Player::AttachToLevelCamera() {
    CameraController* cameras = CameraController::instance();
    if (!cameras || !isLocalHuman()) return;
    const int index = playerInfo->localPlayerIndex;
    // A camera parked in the previous level went with it; the controller makes it again.
    if (!cameras->GetPlayerCamera(index) && cameras->_mainCamera) cameras->CreatePlayerCameras();
    if (index >= 0 && static_cast<std::size_t>(index) < cameras->playerHUDs.size())
        playerHUD = cameras->playerHUDs[static_cast<std::size_t>(index)];
    // A player without an eye mount carries the camera on its own transform.
    Engine::Transform* mount = _eyePosition.get();
    if (!mount) mount = transform();
    if (!cameras->GetPlayerCamera(index)) return;
    cameras->SetPlayerCamera(index, mount);
    // The camera's effect chain shows this player's brightness setting and health from now on.
    if (Engine::Camera* camera = cameras->GetPlayerCamera(index)) {
        _screenEffects = camera->sceneObject()->GetComponent<ScreenEffects>();
        if (ScreenEffects* effects = _screenEffects.get()) {
            effects->OnBrightnessChanged();
            // The value last given to SetSaturation is applied again, so a new camera does not
            // start with the wrong colour strength.
            effects->saturation(_saturation);
        }
    }
    const ActorHealth* health = actorHealth.get();
    // A downed or reviving player keeps the outside view when the camera is attached again;
    // falling back to the eye would hide the body in the middle of a revival.
    const bool thirdPerson = (health && health->isDowned) || isReviving();
    if (thirdPerson && _downedCameraPosition) SetupPlayerCamera(_downedCameraPosition.get(), true);
    else SetupPlayerCamera(mount, false);
}

void Player::OnSceneLoaded(Engine::Scene) {
    ResetComboData();
    // Before the player is spawned there is no owner to choose a camera by; OnObjectSpawned
    // attaches it later.
    if (playerInfo) AttachToLevelCamera();
}

// Null for bots and network copies, which makes SetupPlayerCamera do nothing for them. Callers
// need not test for this themselves.
Engine::Camera* Player::playerCamera() const {
    const CameraController* cameras = CameraController::instance();
    if (!cameras || !isLocalHuman()) return nullptr;
    return cameras->GetPlayerCamera(playerInfo->localPlayerIndex);
}

// Moves the camera under the given parent with no offset and shows or hides this player's own body
// to it. Each local player's model has its own layer, so clearing one bit hides the body from its
// owner in first person while the other players' cameras still draw it.
void Player::SetupPlayerCamera(Engine::Transform* parent, bool showPlayer) {
    Engine::Camera* camera = playerCamera();
    if (!camera || !parent) return;
    Engine::Transform* moved = camera->transform();
    moved->SetParent(parent, false);
    moved->localPosition(Engine::Vector3(0, 0, 0));
    moved->localRotation(Engine::QuaternionIdentity);
    const int layer = ModelLayer(playerInfo->localPlayerIndex);
    // A missing layer gives a negative number, which must not be used as a shift. For layer 9 the
    // bit below would be 512.
    if (layer < 0) return;
    if (showPlayer) camera->cullingMask |= 1u << layer;
    else camera->cullingMask &= ~(1u << layer);
}

// The actor's own auto-target point is preferred, and one unit above its origin is the substitute.
// Without an actor the point lies one unit above this player.
Engine::Vector3 Player::AimPoint(const Actor* actor) const {
    if (!actor) return transform()->position() + Engine::Vector3Up;
    if (const Engine::Transform* point = actor->autoTargetPosition.get()) return point->position();
    return actor->transform()->position() + Engine::Vector3Up;
}

// Moves the outside camera of a downed or reviving player: it looks towards the target and sits on
// the far side of this player, so that both stay in view. It is called every frame and covers only
// part of the way each time.
void Player::FindDownedCameraPosition(const Engine::Vector3& target) {
    Engine::Transform* mount = _downedCameraPosition.get();
    if (!mount) return;
    const Engine::Vector3 toTarget = target - mount->position();
    // A target on the camera itself gives no direction to normalize.
    if (Engine::SqrMagnitude(toTarget) < 1e-10f) return;
    const Engine::Vector3 d = Engine::Normalize(toTarget);
    // The share of the way covered this frame: 0.02 seconds gives 0.2, so the remaining distance
    // shrinks by a fifth.
    const float t = Engine::Time::deltaTime() * 10;
    // Straight up or down the look has no basis with world up; the mount keeps its rotation then.
    if (Engine::Magnitude(Engine::Cross(d, Engine::Vector3Up)) > 1e-4f)
        mount->rotation(Engine::Slerp(mount->rotation(), Engine::LookRotation(d, Engine::Vector3Up), t));
    // The ray starts at this player's aim point, not at the camera, and runs away from the target.
    // A hit shortens the camera's distance to just before the obstacle, and one nearer than the
    // gap puts the camera at the aim point, not in front of it.
    const Engine::Vector3 origin = AimPoint(GetComponent<Actor>());
    const auto mask = static_cast<std::uint32_t>(LayerPresets::WorldMask() | LayerPresets::DoorMask() |
                                                 LayerPresets::MonsterMask() | LayerPresets::PropMask());
    Engine::RaycastHit hit;
    const Engine::Vector3 goal =
        Engine::Physics::Raycast(origin, -d, hit, DownedCameraDistance, mask)
            ? origin - d * std::max(0.0f, hit.distance - DownedCameraWallGap)
            : origin - d * DownedCameraDistance;
    mount->position(Engine::Lerp(mount->position(), goal, t));
}

// The bar and the revival group exclude each other: showing the one hides the other, and
// HideReviveBar does the reverse.
void Player::ShowReviveBar(float value) {
    _reviveDisplay.barShown = true;
    _reviveDisplay.barValue = value;
    _reviveDisplay.revivalGroupShown = false;
}

void Player::HideReviveBar() {
    _reviveDisplay.barShown = false;
    _reviveDisplay.revivalGroupShown = true;
}

bool Player::IsOutsideLevelBounds() {
    if (!_levelBoundsInitialized) {
        // Set before the search, so that a level without a marker is searched once and not on
        // every check. Such a level has no bounds to leave, and the answer is then false.
        _levelBoundsInitialized = true;
        if (const LevelBounds* marker = Engine::FindObjectOfType<LevelBounds>())
            if (const Engine::BoxCollider* box = marker->GetComponent<Engine::BoxCollider>()) {
                _levelBounds = box->bounds();
                _hasLevelBounds = true;
            }
    }
    if (!_hasLevelBounds) return false;
    return !_levelBounds.Contains(transform()->position());
}

// Puts a player who fell below KillHeight or left the level's bounds back at a spawn point. It
// applies to sessions that are not offline, and it changes the position only; health and rotation
// stay.
void Player::CheckOutOfBounds() {
    GameController* controller = GameController::instance();
    const GameSession* session = GameSession::instance();
    if (!controller || !session || session->connectivity == GameSession::Connectivity::Offline) return;
    if (_spawnRequestPending || !playerInfo) return;
    if (transform()->position().y >= KillHeight && !IsOutsideLevelBounds()) return;
    // Update calls this every frame, and the player stays out of bounds until the answer comes.
    // The flag keeps it to one request at a time.
    _spawnRequestPending = true;
    // The player may be gone when the answer arrives, so the callback holds a reference it can
    // test and not a bare pointer.
    const Engine::Ref<Player> self(this);
    controller->RequestSpawnPoint(playerInfo, [self](const Engine::Vector3& position, const Engine::Quaternion&) {
        Player* player = self.get();
        if (!player) return;
        player->_spawnRequestPending = false;
        player->transform()->position(position);
    });
}

namespace {

void DevLog(const std::string& text) {
    if (Engine::Application::isDevelopmentBuild()) Engine::Debug::Log(text);
}

// Null when there is no save manager or the index lies outside its list. The callers then use hue
// 0 for all three colours.
std::shared_ptr<GlobalSaveData> SettingsAt(int localIndex) {
    const SaveGameManager* saves = SaveGameManager::instance();
    if (!saves || localIndex < 0 || static_cast<std::size_t>(localIndex) >= saves->globalSaveData.size()) return nullptr;
    return saves->globalSaveData[static_cast<std::size_t>(localIndex)];
}

PlayerColours ColoursFromSettings(int localIndex) {
    const std::shared_ptr<GlobalSaveData> settings = SettingsAt(localIndex);
    if (!settings) return PlayerColours::CreateFromHues(0, 0, 0);
    return PlayerColours::CreateFromHues(settings->primaryColourHue, settings->secondaryColourHue,
                                         settings->illuminationColourHue);
}

// Indices 0 to 3 select the level's four colour sets. Any other index gives null, and the caller
// leaves the material as it is.
const PlayerColours* DefaultColours(int localIndex) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!metadata) return nullptr;
    switch (localIndex) {
    case 0: return &metadata->defaultPlayer1Colours;
    case 1: return &metadata->defaultPlayer2Colours;
    case 2: return &metadata->defaultPlayer3Colours;
    case 3: return &metadata->defaultPlayer4Colours;
    default: return nullptr;
    }
}

Engine::Renderer* RendererOf(const Engine::Ref<Engine::SceneObject>& part) {
    Engine::SceneObject* object = part.get();
    return object ? object->GetComponent<Engine::Renderer>() : nullptr;
}

// A missing player or health component counts as dead. UpdateDowned relies on this: a downed
// player with no partner is handled like one whose partner has fallen.
bool IsDeadOrDowned(const Player* player) {
    const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
    return !health || health->isDead || health->isDowned;
}

}  // namespace

void Player::SetPlayerMaterial(Engine::Material* material, const PlayerColours& colours) {
    if (!material) return;
    material->SetColor("_Color", colours.primaryColour);
    material->SetColor("_SecondaryColor", colours.secondaryColour);
    material->SetColor("_IllumColor", colours.illuminationColour);
}

// Indices start at 0 and layer names at 1, so index 0 asks for Player1Model. Callers must test for
// a negative result.
int Player::ModelLayer(int localPlayerIndex) {
    return Engine::Layers::NameToLayer("Player" + std::to_string(localPlayerIndex + 1) + "Model");
}

// With no connection, or with no view on the object, the player belongs to this peer. Otherwise
// the view decides.
bool Player::isOwnedHere() const {
    const MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>();
    return !Multiplayer::isConnected() || !view || view->isMine();
}

// The component is looked up on first use and remembered. While it is missing the lookup is
// repeated, so controls added later are still found.
PlayerControls* Player::controls() const {
    PlayerControls* found = _controls.get();
    if (!found) found = (_controls = sceneObject()->GetComponent<PlayerControls>()).get();
    return found;
}

// A PlayerBot component that is present but disabled does not make the player a bot.
bool Player::isBot() const {
    const PlayerBot* bot = sceneObject()->GetComponent<PlayerBot>();
    return bot && bot->enabled();
}

// The first entry of _playerModel must be the body. OnDeath depends on the same order when it
// hides the parts from index 1 on.
void Player::PaintBody(const PlayerColours& colours) {
    if (_playerModel.empty()) return;
    if (Engine::Renderer* body = RendererOf(_playerModel.front())) SetPlayerMaterial(body->material(), colours);
}

// Needs playerInfo, which OnObjectSpawned sets first. Co-op and plain offline matches use the
// level's default colours, a bot match uses the bot's own colours or the player's settings, and an
// online match uses the settings.
void Player::SetupColoursAndLayers() {
    // The body gets its own material first, so that colours set later change this player alone.
    if (!_playerModel.empty())
        if (Engine::Renderer* body = RendererOf(_playerModel.front())) body->material();
    const GameSession* session = GameSession::instance();
    const bool offline = !session || session->connectivity == GameSession::Connectivity::Offline;
    const int index = playerInfo->localPlayerIndex;
    const bool bot = playerInfo->botInfo != nullptr;
    // Offline, every player on the device passes, bots included. Online, only the local human
    // does; a network copy keeps its template's layer and gets its colours by request further
    // down.
    if ((playerInfo->isLocal && !bot) || offline) {
        const int layer = ModelLayer(index);
        const GameSession::GameMode mode = session ? session->gameMode : GameSession::GameMode::SinglePlayer;
        for (const auto& part : _playerModel) {
            Engine::SceneObject* object = part.get();
            if (!object) continue;
            if (layer >= 0) object->layer(layer);
            Engine::Renderer* renderer = object->GetComponent<Engine::Renderer>();
            if (mode == GameSession::GameMode::Coop) {
                if (renderer) {
                    renderer->localBounds = Engine::Bounds({0, 0, 0}, Engine::Vector3(1, 1, 1) * ColourBoundsSize);
                    // The level's default colours are applied to the two co-op partners only,
                    // indices 0 and 1.
                    if (index <= 1)
                        if (const PlayerColours* colours = DefaultColours(index))
                            SetPlayerMaterial(renderer->material(), *colours);
                }
            } else if (mode == GameSession::GameMode::Multiplayer && offline && GameSession::isBotmatch()) {
                if (bot) {
                    if (renderer) SetPlayerMaterial(renderer->material(), playerInfo->botInfo->colours);
                } else {
                    PaintBody(ColoursFromSettings(index));
                }
            } else if (mode == GameSession::GameMode::Multiplayer && offline) {
                if (const PlayerColours* colours = DefaultColours(index))
                    if (renderer) SetPlayerMaterial(renderer->material(), *colours);
            }
        }
        if (session && session->gameMode == GameSession::GameMode::Multiplayer && !offline)
            PaintBody(ColoursFromSettings(index));
    }
    // A network copy asks its owner for the colours the owner chose.
    const std::shared_ptr<MultiplayerPlayer>& owner = playerInfo->multiplayerPlayer;
    // The owner's answer arrives later in OnRemoteSetColours; until then the copy shows the
    // colours its material already has.
    if (Multiplayer::isConnected() && owner && owner != Multiplayer::player()) {
        DebugUtils::LogDebug("Not my player, requesting colours");
        if (MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>())
            view->RPC("OnPlayerColoursRequested", owner, Multiplayer::player());
    }
    if (InMatch()) {
        if (PlayerWeapon* holder = GetComponent<PlayerWeapon>()) holder->DissolveWeaponIn();
        DissolveModel(true);
    }
    sceneObject()->name(SpawnedName());
    // Sent last, so that receivers find the layers, the colours and the name already set.
    sceneObject()->SendMessage(Engine::Msg<"OnPlayerInitialised">, {}, Engine::SendMessageOptions::DontRequireReceiver);
}

// Gives, for example, Local player 0 followed by a dash and the owner's name, or Network player
// for a copy; a bot's name is followed by (BOT). Connected players are named after their
// multiplayer player and others after playerInfo.
std::string Player::SpawnedName() const {
    const std::shared_ptr<MultiplayerPlayer>& owner = playerInfo->multiplayerPlayer;
    const bool copy = Multiplayer::isConnected() && owner && owner != Multiplayer::player();
    std::string name = copy ? "Network player" : "Local player " + std::to_string(playerInfo->localPlayerIndex);
    name += " - ";
    if (playerInfo->botInfo) return name + playerInfo->botInfo->name + " (BOT)";
    return name + (owner ? owner->name : playerInfo->name());
}

void Player::OnPlayerColoursRequested(std::shared_ptr<MultiplayerPlayer> player) {
    // The asker must be who sent the call, so that nobody redirects the answer at a third participant.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    // Only the peer that owns this player may answer, because the colours come from the settings
    // stored on its device.
    if (!player || !playerInfo || (sender && sender != player) || !isOwnedHere()) {
        Engine::Debug::LogWarning("Refused a colour request for " + sceneObject()->name());
        return;
    }
    DebugUtils::LogDebug("Player colours request for ", sceneObject()->name(), " from ", player->name);
    // Hues are sent, not finished colours; the receiver builds the same palette from them. Without
    // settings all three are 0, as in ColoursFromSettings.
    const std::shared_ptr<GlobalSaveData> settings = SettingsAt(playerInfo->localPlayerIndex);
    const int primary = settings ? settings->primaryColourHue : 0;
    const int secondary = settings ? settings->secondaryColourHue : 0;
    const int illumination = settings ? settings->illuminationColourHue : 0;
    if (MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>())
        view->RPC("OnRemoteSetColours", player, primary, secondary, illumination);
}

void Player::OnRemoteSetColours(int primary, int secondary, int illumination) {
    DebugUtils::LogDebug("Setting player colours for ", sceneObject()->name(), " from remote: ", primary, ", ", secondary,
                         ", ", illumination);
    // The hues are clamped into 0 to 255 by the colour maker.
    const PlayerColours colours = PlayerColours::CreateFromHues(primary, secondary, illumination);
    PaintBody(colours);
    // The dissolve's copies show the body while it fades, so they take the colours too.
    if (const DissolveEffect* dissolve = _playerDissolveEffect.get())
        for (Engine::Material* material : dissolve->GetMaterials()) SetPlayerMaterial(material, colours);
}

// Tests the mode and not the connection, so the dissolves also run in an offline bot match.
bool Player::InMatch() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer;
}

void Player::DissolveModel(bool in) const {
    for (DissolveEffect* effect : {_playerDissolveEffect.get(), _weaponDissolveEffect.get()}) {
        if (!effect) continue;
        if (in) effect->DissolveIn();
        else effect->DissolveOut();
    }
}

// Index 0 is paired with 1, and any other index with 0. The result may be dead or downed, so
// callers test its health themselves; outside co-op, or when the lookup leads back to this player,
// it is null.
Player* Player::GetCoopBuddy() const {
    const GameSession* session = GameSession::instance();
    const PlayerManager* manager = PlayerManager::instance();
    if (!session || session->gameMode != GameSession::GameMode::Coop || !manager || !playerInfo) return nullptr;
    Player* buddy = manager->GetLocalPlayer(playerInfo->localPlayerIndex == 0 ? 1 : 0);
    return buddy == this ? nullptr : buddy;
}

// The question is about the partner: this player can be revived only while the partner exists and
// is standing.
bool Player::isRevivable() const { return !IsDeadOrDowned(GetCoopBuddy()); }

// No flag is kept here. The state is read from the partner's health, so it ends by itself when the
// partner is up again or the revival is cancelled.
bool Player::isReviving() const {
    const Player* buddy = GetCoopBuddy();
    const ActorHealth* health = buddy ? buddy->actorHealth.get() : nullptr;
    return health && health->isBeingRevived && health->isDowned;
}

// These are the conditions for beginning a revival. UpdateRevival does not ask them again while
// one is running, so distance and facing matter only at the start.
bool Player::CanPerformRevive() const {
    const Player* buddy = GetCoopBuddy();
    const ActorHealth* buddyHealth = buddy ? buddy->actorHealth.get() : nullptr;
    const PlayerControls* input = controls();
    return buddyHealth && buddyHealth->isDowned && !buddyHealth->isDead && input && input->isFacingBuddy &&
           !IsDeadOrDowned(this) &&
           Engine::Distance(transform()->position(), buddy->transform()->position()) < MaxReviveDistance;
}

// Passing 0 switches the whole model, and passing 1 leaves the body as it is.
void Player::SetModelVisible(std::size_t firstPart, bool visible) {
    for (std::size_t i = firstPart; i < _playerModel.size(); ++i)
        if (Engine::Renderer* renderer = RendererOf(_playerModel[i])) renderer->enabled(visible);
}

// Sets up everything UpdateDead needs, counts the kill and clears the view's colour. The respawn
// itself does not happen here but when _resurrectionTimeLeft has run out.
void Player::OnDeath(DeathInfo info) {
    const Player* killer = nullptr;
    // The killer remains null when the actor is gone or is not a player, such as a monster, and no
    // player kill is scored.
    if (const Actor* actor = info.killer.get()) killer = actor->sceneObject()->GetComponent<Player>();
    SendAnimationRequest("ToDeath");
    sceneObject()->layer(LayerPresets::Corpse());
    // A return to the player layer may still be waiting from a resurrection just before. Left
    // standing, it would take the corpse off its layer on the next Update.
    _returnToPlayerLayer = false;
    // The dead player's view ends tilted.
    _deathCameraRoll = Engine::Random::Range(-80.0f, 80.0f);
    const GameSession* session = GameSession::instance();
    const bool multiplayer = session && session->gameMode == GameSession::GameMode::Multiplayer;
    if (multiplayer && killer && killer->playerInfo)
        if (ScoreController* scores = ScoreController::instance()) {
            const Weapon* weapon = nullptr;
            // The weapon index comes with the death and is looked up in the killer's inventory. If
            // it does not fit the list, the kill is scored without a weapon.
            if (const PlayerInventory* weapons = killer->inventory.get())
                if (info.weaponIndex >= 0 && static_cast<std::size_t>(info.weaponIndex) < weapons->selectableWeapons.size())
                    weapon = weapons->selectableWeapons[static_cast<std::size_t>(info.weaponIndex)].get();
            scores->ScoreKill(killer->playerInfo, playerInfo, weapon);
        }
    _resurrectionTimeLeft = _resurrectionDelay;
    // Allows one level restart for this death; UpdateDead sets it when it asks for the restart.
    _restartRequested = false;
    SetSaturation(0);
    // The body stays visible for the death animation while the other parts disappear. A death at
    // or below GibHealth hides the body as well and puts the gib effect in its place.
    SetModelVisible(1, false);
    const ActorHealth* health = actorHealth.get();
    if (health && health->health <= GibHealth && _playerGibEffect) {
        const Engine::SceneObject* gibs = _playerGibEffect.get();
        ObjectTracker::TrackedInstantiate(gibs, eyePosition(), gibs->transform()->rotation());
        SetModelVisible(0, false);
    }
    OnDeathKills(info);
    // A co-op team goes down together; the partner's own death finds this player dead and stops there.
    if (Player* buddy = GetCoopBuddy())
        if (ActorHealth* buddyHealth = buddy->actorHealth.get()) buddyHealth->KillImmediate();
}

// Undoes what OnDeath and UpdateDeathCamera changed: the pose, the mount's place and tilt, the
// hidden parts and the saturation. Timers and request flags are cleared so that the next death
// starts fresh.
void Player::OnResurrection(ResurrectionInfo info) {
    SendAnimationRequest("Resurrect");
    transform()->position(info.position);
    transform()->rotation(info.rotation);
    if (Engine::Transform* mount = _eyePosition.get()) {
        mount->localPosition(_startingLocalCameraPosition);
        mount->localRotation(Engine::QuaternionIdentity);
    }
    _resurrectRequestPending = false;
    _resurrectionTimeLeft = 0;
    _restartRequested = false;
    _returnToPlayerLayer = true;  // on the next frame
    // A shake from before the death must not go on in the new life.
    _shakeIntensity = _shakeDuration = _shakeTimeLeft = 0;
    SetModelVisible(0, true);
    SetSaturation(1);
    OnResurrectionKills();
    if (InMatch()) {
        if (PlayerWeapon* holder = GetComponent<PlayerWeapon>()) holder->DissolveWeaponIn();
        DissolveModel(true);
    }
}

// Asks the controller for a spawn point and revives the player through its health component when
// the answer comes. While a request is open, further calls do nothing, which lets UpdateDead call
// this every frame.
void Player::Resurrect(bool force) {
    GameController* controller = GameController::instance();
    if (!controller || !playerInfo || _resurrectRequestPending) return;
    _resurrectRequestPending = true;
    const Engine::Ref<Player> self(this);
    controller->RequestSpawnPoint(playerInfo, [self, force](const Engine::Vector3& position,
                                                            const Engine::Quaternion& rotation) {
        Player* player = self.get();
        if (!player) return;
        // Cleared before the health component is asked, so that if the player stays dead the next
        // frame can make a new request.
        player->_resurrectRequestPending = false;
        if (ActorHealth* health = player->actorHealth.get()) health->Resurrect(position, rotation, force);
    });
}

void Player::UpdateDeathCamera() {
    const float deltaTime = Engine::Time::deltaTime();
    Engine::Transform* mount = _eyePosition.get();
    // Nothing moves while time stands still. Written as a negation, the test also turns away a
    // delta that is not a number.
    if (!(deltaTime > 0) || !mount) return;
    if (const Engine::Transform* rest = _deathEyePosition.get())
        mount->position(Engine::MoveTowards(mount->position(), rest->position(), _deathCameraSpeed * deltaTime));
    // The tilt turns at 45 degrees per second for each unit of camera speed. With a speed of 2
    // that is 90 degrees per second, so the largest tilt of 80 is reached from upright in about
    // 0.9 seconds.
    mount->localRotation(Engine::RotateTowards(mount->localRotation(), Engine::Euler(0, 0, _deathCameraRoll),
                                               _deathCameraSpeed * 45 * deltaTime));
}

// Counts down to the respawn and then acts by mode: a multiplayer player is resurrected alone,
// while in the other modes the whole level restarts.
void Player::UpdateDead() {
    const float deltaTime = Engine::Time::deltaTime();
    // Sent every frame while dead, so the graph reaches the death from whatever state it was fading through.
    SendAnimationRequest("ToDeath");
    UpdateDeathCamera();
    if (_resurrectionTimeLeft > 0) {
        // Halfway to the respawn the body of a fragged player fades away.
        const bool firstHalf = _resurrectionTimeLeft > _resurrectionDelay * 0.5f;
        _resurrectionTimeLeft = std::max(0.0f, _resurrectionTimeLeft - deltaTime);
        // True on one frame only, the one that crosses the middle. With a delay of 3 seconds, a
        // step from 1.51 to 1.49 starts the fade, and the next frame no longer counts as the first
        // half.
        if (firstHalf && _resurrectionTimeLeft <= _resurrectionDelay * 0.5f && InMatch()) DissolveModel(false);
        if (_resurrectionTimeLeft > 0) return;
        const GameSession* session = GameSession::instance();
        // Reached once per countdown, on the frame it ends. The restart below then waits until the
        // ad is closed.
        if (session && session->gameMode == GameSession::GameMode::SinglePlayer && GameSession::isOffline())
            Ads::ShowAd();
    }
    // A network copy stops here; its owner decides when it returns.
    if (!isOwnedHere() || !playerInfo) return;
    const GameSession* session = GameSession::instance();
    const GameSession::GameMode mode = session ? session->gameMode : GameSession::GameMode::SinglePlayer;
    if (mode == GameSession::GameMode::Multiplayer) {
        Resurrect(false);
        return;
    }
    // Both co-op partners die together, so only the first one asks for the restart and the level
    // is not reloaded twice.
    if (mode == GameSession::GameMode::Coop && playerInfo->localPlayerIndex != 0) return;
    if (_restartRequested || Ads::isAdShowing()) return;
    GameController* controller = GameController::instance();
    if (!controller) return;
    _restartRequested = true;
    DevLog("Reloading level");
    PerformMelt();
    controller->RestartLevel();
}

ScreenEffects* Player::screenEffects() const { return _screenEffects.get(); }

// The value is remembered even when there is no effect chain, so that AttachToLevelCamera can hand
// it to the next camera.
void Player::SetSaturation(float value) {
    _saturation = value;
    if (ScreenEffects* effects = _screenEffects.get()) effects->saturation(value);
}

// Runs on the camera of each local player and not just this one, because the restart that follows
// changes the level for all of them.
void Player::PerformMelt() {
    const CameraController* cameras = CameraController::instance();
    const GameSession* session = GameSession::instance();
    if (!cameras || !session) return;
    for (int index = 0; index < session->numLocalPlayers; ++index)
        if (Engine::Camera* camera = cameras->GetPlayerCamera(index))
            if (ScreenMelt* melt = camera->sceneObject()->GetComponent<ScreenMelt>()) melt->PerformMelt();
}

// The view moves outside the body. The bar begins at 1, and UpdateDowned replaces that with the
// remaining downed health on later frames.
void Player::OnDowned() {
    SetupPlayerCamera(_downedCameraPosition.get(), true);
    ShowReviveBar(1);
}

// Ends the outside view for either side of a revival, the one who was down or the one who helped.
// A dead player keeps the death animation, but the camera and the bar are put back all the same.
void Player::EndReviving() {
    const ActorHealth* health = actorHealth.get();
    if (!health || !health->isDead) SendAnimationRequest("Resurrect");
    SetupPlayerCamera(_eyePosition.get(), false);
    HideReviveBar();
}

void Player::OnRevived() {
    SetSaturation(1);
    EndReviving();
    // The partner gets EndReviving and not OnRevived, so the two do not call each other in turn,
    // and the helper's saturation keeps matching its own health.
    if (Player* buddy = GetCoopBuddy()) buddy->EndReviving();
}

void Player::OnRestartLevel() {
    ResetComboData();
    SetupPlayerCamera(_eyePosition.get(), false);
    HideReviveBar();
    // Also a living player goes back to a spawn point, at full health.
    _resurrectRequestPending = false;
    // The pending flag is cleared first because Resurrect returns at once while it is set, and a
    // request still open from before the restart would block this one. Force is passed because the
    // player may be alive.
    Resurrect(true);
    SetSaturation(1);
}

// Runs each frame while the player is down. The camera keeps looking towards the partner, and the
// bar follows the downed health.
void Player::UpdateDowned() {
    // Without a standing partner nobody can come: the downed player dies at once.
    const Player* buddy = GetCoopBuddy();
    const ActorHealth* health = actorHealth.get();
    if (IsDeadOrDowned(buddy)) {
        if (ActorHealth* own = actorHealth.get()) own->KillImmediate();
    } else {
        FindDownedCameraPosition(AimPoint(buddy->GetComponent<Actor>()));
    }
    // Read after the possible KillImmediate above, so the bar is not shown again for a player who
    // has just died.
    if (health && !health->isDead) ShowReviveBar(health->downedHealth);
}

// Runs each frame for a standing player. It begins a revival when the input is pressed and
// CanPerformRevive allows it, follows one that is running, and cancels it when the input is
// released. Without a partner or controls only the animation requests are made.
void Player::UpdateRevival() {
    Player* buddy = GetCoopBuddy();
    ActorHealth* buddyHealth = buddy ? buddy->actorHealth.get() : nullptr;
    const PlayerControls* input = controls();
    // The attack stance while the trigger is held; any reviving pose is left once no revival runs.
    if (input && input->isTriggerPulled) SendAnimationRequest("ToAttacking");
    if (!isReviving()) SendAnimationRequest("Resurrect");
    if (!buddyHealth || !input) return;
    if (buddyHealth->isBeingRevived) {
        // Once begun, a revival goes on wherever the reviver walks, as long as the input is held.
        FindDownedCameraPosition(AimPoint(buddy->GetComponent<Actor>()));
        ShowReviveBar(buddyHealth->downedHealth);
        // Letting go ends this player's outside view and then cancels the revival on the partner,
        // who stays down.
        if (!input->isRevivePressed) {
            EndReviving();
            buddyHealth->CancelRevival();
        }
    } else if (input->isRevivePressed && CanPerformRevive()) {
        SendAnimationRequest("ToReviving");
        SetupPlayerCamera(_downedCameraPosition.get(), true);
        buddyHealth->BeginRevival();
        ShowReviveBar(buddyHealth->downedHealth);
    }
}

// Death is tested before being downed, so a player with both marks is handled as dead. The health
// is read after the layer change and the shake, and exactly one of the three branches runs.
void Player::Update() {
    CheckOutOfBounds();
    // A developer's shortcut: Y kills every player on the device at once.
    if (Engine::Application::isDevelopmentBuild() && Engine::Input::GetKeyDown(DevKillKey))
        if (ActorHealth* health = actorHealth.get()) health->KillImmediate();
    if (_returnToPlayerLayer) {
        _returnToPlayerLayer = false;
        // Completes the return that OnResurrection asked for. OnDeath withdraws it, so a corpse is
        // not moved to this layer.
        sceneObject()->layer(LayerPresets::Player());
    }
    // A shake runs out in any state; only a standing player's view rolls with it.
    AdvanceShake();
    const ActorHealth* health = actorHealth.get();
    if (health && health->isDead) {
        UpdateDead();
    } else if (health && health->isDowned) {
        UpdateDowned();
    } else {
        UpdateShakeRoll();
        UpdateRevival();
    }
    // Outside the branches, so the pause between hit sounds also runs out while the player is dead
    // or downed.
    if (_hitSoundTimeLeft > 0) _hitSoundTimeLeft = std::max(0.0f, _hitSoundTimeLeft - Engine::Time::deltaTime());
}

// When the time is up all three values are cleared together, which makes shakeStrength zero and
// lets the next shake of any positive intensity through.
void Player::AdvanceShake() {
    if (_shakeTimeLeft <= 0) return;
    _shakeTimeLeft -= Engine::Time::deltaTime();
    if (_shakeTimeLeft <= 0) _shakeIntensity = _shakeDuration = _shakeTimeLeft = 0;
}

// Also runs without a shake: the wanted roll is then 0, and the view eases back upright instead of
// jumping.
void Player::UpdateShakeRoll() {
    Engine::Transform* mount = _eyePosition.get();
    if (!mount) return;
    const float share = _shakeDuration > 0 ? Engine::Clamp01(_shakeTimeLeft / _shakeDuration) : 0;
    // The range shrinks with the intensity and the time left. Intensity 0.5 at half time allows a
    // quarter of MaxShakeRoll to either side, drawn anew each frame.
    const float roll =
        share > 0 ? Engine::Random::Range(-MaxShakeRoll, MaxShakeRoll) * _shakeIntensity * share : 0;
    const Engine::Vector3 angles = mount->localEulerAngles();
    // Pitch and yaw are taken over from the mount, so the shake rolls the view without moving the
    // player's aim.
    const Engine::Quaternion goal = Engine::Euler(angles.x, angles.y, roll);
    mount->localRotation(Engine::Slerp(mount->localRotation(), goal, Engine::Time::deltaTime() * 10));
}
