// The player character: registration, set-up of layers and colours, death and respawn, saved games, view shake
// and co-op revival.
#include "player/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/GlobalSaveData.h"
#include "framework/LayerPresets.h"
#include "framework/ObjectTracker.h"
#include "framework/SaveGameManager.h"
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
#include "game/GameController.h"
#include "game/GameSession.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/ResurrectionInfo.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

const Engine::TypeInfo& Player::Type() {
    static const auto info = Engine::TypeInfo::Define<Player, Engine::Behaviour>("Player")
                                 .Field("actorHealth", &Player::actorHealth)
                                 .Field("inventory", &Player::inventory)
                                 .Field("currentWeapon", &Player::currentWeapon)
                                 .Message("OnObjectSpawned", &Player::OnObjectSpawned)
                                 .Message("OnDamageInflicted", &Player::OnDamageInflicted)
                                 .Message("OnHealthRewarded", &Player::OnHealthRewarded)
                                 .Message("OnDeath", &Player::OnDeath)
                                 .Message("OnResurrection", &Player::OnResurrection)
                                 .Message("OnDowned", &Player::OnDowned)
                                 .Message("OnRevived", &Player::OnRevived)
                                 .Field("_playerModel", &Player::_playerModel)
                                 .Field("_playerGibEffect", &Player::_playerGibEffect)
                                 .Field("_resurrectionDelay", &Player::_resurrectionDelay)
                                 .Remote("OnRemoteSetColours", &Player::OnRemoteSetColours, Engine::CallableBy::Owner)
                                 .Remote("OnPlayerColoursRequested", &Player::OnPlayerColoursRequested,
                                         Engine::CallableBy::Anyone);
    return info;
}

Engine::Vector3 Player::eyePosition() const { return transform()->position() + Engine::Vector3Up * EyeHeight; }

void Player::PopulateSaveData(SaveGame::PlayerSave& playerSave) const {
    const ActorHealth* health = actorHealth.get();
    playerSave.playerHealth = std::max(MinSavedHealth, health ? health->health : MinSavedHealth);
    const PlayerInventory* weapons = inventory.get();
    playerSave.currentWeaponIndex = weapons ? weapons->GetWeaponIndex(currentWeapon.get()) : 0;
    playerSave.inventoryDetails.clear();
    if (!weapons) return;
    for (const auto& entry : weapons->selectableWeapons) {
        SaveGame::InventorySave item;
        if (const Weapon* weapon = entry.get()) {
            item.available = weapon->isHeld;
            item.ammoCount = weapon->ammoCount;
        }
        playerSave.inventoryDetails.push_back(item);
    }
}

void Player::LoadFromSaveData(const SaveGame::PlayerSave& playerSave) {
    if (ActorHealth* health = actorHealth.get()) health->health = playerSave.playerHealth;
    PlayerInventory* weapons = inventory.get();
    if (!weapons) return;
    const std::size_t count = std::min(weapons->selectableWeapons.size(), playerSave.inventoryDetails.size());
    for (std::size_t i = 0; i < count; ++i)
        if (Weapon* weapon = weapons->selectableWeapons[i].get()) {
            weapon->isHeld = playerSave.inventoryDetails[i].available;
            weapon->ammoCount = playerSave.inventoryDetails[i].ammoCount;
        }
    const int index = playerSave.currentWeaponIndex;
    if (index >= 0 && static_cast<std::size_t>(index) < weapons->selectableWeapons.size()) {
        Weapon* saved = weapons->selectableWeapons[static_cast<std::size_t>(index)].get();
        if (PlayerWeapon* holder = sceneObject()->GetComponent<PlayerWeapon>()) holder->EquipWeapon(saved);
        else currentWeapon = saved;
    }
}

float Player::shakeStrength() const {
    return _shakeTimeLeft > 0 && _shakeDuration > 0 ? _shakeIntensity * _shakeDuration * (_shakeTimeLeft / _shakeDuration)
                                                    : 0;
}

void Player::ShakeScreen(float intensity, float duration) {
    if (!std::isfinite(intensity) || !std::isfinite(duration) || intensity <= shakeStrength()) return;
    _shakeIntensity = intensity;
    _shakeDuration = duration;
    _shakeTimeLeft = duration;
}

void Player::ShakeFromPosition(const Engine::Vector3& position, float intensity, float duration, float maxDistance) {
    const float distance = Engine::Distance(transform()->position(), position);
    const float share = maxDistance > 0 ? Engine::Clamp01(distance / maxDistance) : 1.0f;
    const float weakened = Engine::Lerp(intensity, 0.0f, share);
    if (weakened > 0) ShakeScreen(weakened, duration);
}

void Player::UpdateSaturation() {
    if (const ActorHealth* health = actorHealth.get()) _saturation = SaturationFor(health->health);
}

void Player::OnDamageInflicted(std::shared_ptr<DamageInfo> info) {
    const ActorHealth* health = actorHealth.get();
    if (!info || (health && health->isDead)) return;
    ShakeScreen(Engine::Clamp01(info->damageAmount * 0.1f), std::clamp(info->damageAmount * 0.01f, 0.1f, 0.25f));
    UpdateSaturation();
}

void Player::OnHealthRewarded(int) { UpdateSaturation(); }

void Player::OnObjectSpawned(std::shared_ptr<PlayerInfo> info) {
    if (!info) {
        Engine::Debug::LogError("Player " + sceneObject()->name() + " was spawned without an owner");
        return;
    }
    playerInfo = std::move(info);
    playerInfo->player = this;
    playerInfo->playerObject = sceneObject();
    const CameraController* cameras = CameraController::instance();
    const auto index = static_cast<std::size_t>(playerInfo->localPlayerIndex);
    if (playerInfo->isLocal && cameras && index < cameras->playerHUDs.size()) playerHUD = cameras->playerHUDs[index];
    SetupColoursAndLayers();
}

bool Player::IsOutsideLevelBounds() {
    if (!_levelBoundsInitialized) {
        _levelBoundsInitialized = true;
        if (const Engine::SceneObject* object = Engine::SceneObject::Find("LevelBounds"))
            if (const Engine::BoxCollider* box = object->GetComponent<Engine::BoxCollider>()) {
                _levelBounds = box->bounds();
                _hasLevelBounds = true;
            }
    }
    if (!_hasLevelBounds) return false;
    return !_levelBounds.Contains(transform()->position());
}

void Player::CheckOutOfBounds() {
    GameController* controller = GameController::instance();
    const GameSession* session = GameSession::instance();
    if (!controller || !session || session->connectivity == GameSession::Connectivity::Offline) return;
    if (_spawnRequestPending || !playerInfo) return;
    if (transform()->position().y >= KillHeight && !IsOutsideLevelBounds()) return;
    _spawnRequestPending = true;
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

int Player::ModelLayer(int localPlayerIndex) {
    return Engine::Layers::NameToLayer("Player" + std::to_string(localPlayerIndex + 1) + "Model");
}

bool Player::isOwnedHere() const {
    const MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>();
    return !Multiplayer::isConnected() || !view || view->isMine();
}

PlayerControls* Player::controls() const { return sceneObject()->GetComponent<PlayerControls>(); }

bool Player::isBot() const {
    const PlayerBot* bot = sceneObject()->GetComponent<PlayerBot>();
    return bot && bot->enabled();
}

void Player::PaintBody(const PlayerColours& colours) {
    if (_playerModel.empty()) return;
    if (Engine::Renderer* body = RendererOf(_playerModel.front())) SetPlayerMaterial(body->material(), colours);
}

void Player::SetupColoursAndLayers() {
    // The body gets its own material first, so that colours set later change this player alone.
    if (!_playerModel.empty())
        if (Engine::Renderer* body = RendererOf(_playerModel.front())) body->material();
    const GameSession* session = GameSession::instance();
    const bool offline = !session || session->connectivity == GameSession::Connectivity::Offline;
    const int index = playerInfo->localPlayerIndex;
    const bool bot = playerInfo->botInfo != nullptr;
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
    if (Multiplayer::isConnected() && owner && owner != Multiplayer::player()) {
        DevLog("Not my player, requesting colours");
        if (MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>())
            view->RPC("OnPlayerColoursRequested", owner, Multiplayer::player());
    }
    sceneObject()->SendMessage("OnPlayerInitialised", {}, Engine::SendMessageOptions::DontRequireReceiver);
}

void Player::OnPlayerColoursRequested(std::shared_ptr<MultiplayerPlayer> player) {
    // The asker must be who sent the call, so that nobody redirects the answer at a third participant.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    if (!player || !playerInfo || (sender && sender != player) || !isOwnedHere()) {
        Engine::Debug::LogWarning("Refused a colour request for " + sceneObject()->name());
        return;
    }
    DevLog("Player colours request for " + sceneObject()->name() + " from " + player->name);
    const std::shared_ptr<GlobalSaveData> settings = SettingsAt(playerInfo->localPlayerIndex);
    const int primary = settings ? settings->primaryColourHue : 0;
    const int secondary = settings ? settings->secondaryColourHue : 0;
    const int illumination = settings ? settings->illuminationColourHue : 0;
    if (MultiplayerView* view = sceneObject()->GetComponent<MultiplayerView>())
        view->RPC("OnRemoteSetColours", player, primary, secondary, illumination);
}

void Player::OnRemoteSetColours(int primary, int secondary, int illumination) {
    DevLog("Setting player colours for " + sceneObject()->name() + " from remote: " + std::to_string(primary) + ", " +
           std::to_string(secondary) + ", " + std::to_string(illumination));
    // The hues are clamped into 0 to 255 by the colour maker.
    PaintBody(PlayerColours::CreateFromHues(primary, secondary, illumination));
}

Player* Player::GetCoopBuddy() const {
    const GameSession* session = GameSession::instance();
    const PlayerManager* manager = PlayerManager::instance();
    if (!session || session->gameMode != GameSession::GameMode::Coop || !manager || !playerInfo) return nullptr;
    Player* buddy = manager->GetLocalPlayer(playerInfo->localPlayerIndex == 0 ? 1 : 0);
    return buddy == this ? nullptr : buddy;
}

bool Player::isRevivable() const { return !IsDeadOrDowned(GetCoopBuddy()); }

bool Player::isReviving() const {
    const Player* buddy = GetCoopBuddy();
    const ActorHealth* health = buddy ? buddy->actorHealth.get() : nullptr;
    return health && health->isBeingRevived && health->isDowned;
}

bool Player::CanPerformRevive() const {
    const Player* buddy = GetCoopBuddy();
    const ActorHealth* buddyHealth = buddy ? buddy->actorHealth.get() : nullptr;
    const PlayerControls* input = controls();
    return buddyHealth && buddyHealth->isDowned && !buddyHealth->isDead && input && input->isFacingBuddy &&
           !IsDeadOrDowned(this) &&
           Engine::Distance(transform()->position(), buddy->transform()->position()) < MaxReviveDistance;
}

void Player::SetModelVisible(std::size_t firstPart, bool visible) {
    for (std::size_t i = firstPart; i < _playerModel.size(); ++i)
        if (Engine::Renderer* renderer = RendererOf(_playerModel[i])) renderer->enabled(visible);
}

void Player::OnDeath(DeathInfo info) {
    const Player* killer = nullptr;
    if (const Actor* actor = info.killer.get()) killer = actor->sceneObject()->GetComponent<Player>();
    sceneObject()->layer(LayerPresets::Corpse());
    _returnToPlayerLayer = false;
    // The dead player's view ends tilted.
    _deathCameraRoll = Engine::Random::Range(-80.0f, 80.0f);
    const GameSession* session = GameSession::instance();
    const bool multiplayer = session && session->gameMode == GameSession::GameMode::Multiplayer;
    if (multiplayer && killer && killer->playerInfo)
        if (ScoreController* scores = ScoreController::instance()) {
            const Weapon* weapon = nullptr;
            if (const PlayerInventory* weapons = killer->inventory.get())
                if (info.weaponIndex >= 0 && static_cast<std::size_t>(info.weaponIndex) < weapons->selectableWeapons.size())
                    weapon = weapons->selectableWeapons[static_cast<std::size_t>(info.weaponIndex)].get();
            scores->ScoreKill(killer->playerInfo, playerInfo, weapon);
        }
    _resurrectionTimeLeft = _resurrectionDelay;
    _restartRequested = false;
    _saturation = 0;
    SetModelVisible(1, false);
    const ActorHealth* health = actorHealth.get();
    if (health && health->health <= GibHealth && _playerGibEffect) {
        const Engine::SceneObject* gibs = _playerGibEffect.get();
        ObjectTracker::TrackedInstantiate(gibs, eyePosition(), gibs->transform()->rotation());
        SetModelVisible(0, false);
    }
    // A co-op team goes down together; the partner's own death finds this player dead and stops there.
    if (Player* buddy = GetCoopBuddy())
        if (ActorHealth* buddyHealth = buddy->actorHealth.get()) buddyHealth->KillImmediate();
}

void Player::OnResurrection(ResurrectionInfo info) {
    transform()->position(info.position);
    transform()->rotation(info.rotation);
    _resurrectRequestPending = false;
    _resurrectionTimeLeft = 0;
    _restartRequested = false;
    _returnToPlayerLayer = true;  // on the next frame
    _shakeIntensity = _shakeDuration = _shakeTimeLeft = 0;
    SetModelVisible(0, true);
    _saturation = 1;
}

void Player::Resurrect(bool force) {
    GameController* controller = GameController::instance();
    if (!controller || !playerInfo || _resurrectRequestPending) return;
    _resurrectRequestPending = true;
    const Engine::Ref<Player> self(this);
    controller->RequestSpawnPoint(playerInfo, [self, force](const Engine::Vector3& position,
                                                            const Engine::Quaternion& rotation) {
        Player* player = self.get();
        if (!player) return;
        player->_resurrectRequestPending = false;
        if (ActorHealth* health = player->actorHealth.get()) health->Resurrect(position, rotation, force);
    });
}

void Player::UpdateDead() {
    const float deltaTime = Engine::Time::deltaTime();
    if (_resurrectionTimeLeft > 0) {
        _resurrectionTimeLeft = std::max(0.0f, _resurrectionTimeLeft - deltaTime);
        if (_resurrectionTimeLeft > 0) return;
        const GameSession* session = GameSession::instance();
        if (session && session->gameMode == GameSession::GameMode::SinglePlayer && GameSession::isOffline())
            Ads::ShowAd();
    }
    if (!isOwnedHere() || !playerInfo) return;
    const GameSession* session = GameSession::instance();
    const GameSession::GameMode mode = session ? session->gameMode : GameSession::GameMode::SinglePlayer;
    if (mode == GameSession::GameMode::Multiplayer) {
        Resurrect(false);
        return;
    }
    if (mode == GameSession::GameMode::Coop && playerInfo->localPlayerIndex != 0) return;
    if (_restartRequested || Ads::isAdShowing()) return;
    GameController* controller = GameController::instance();
    if (!controller) return;
    _restartRequested = true;
    DevLog("Reloading level");
    controller->RestartLevel();
}

void Player::OnDowned() { _saturation = std::min(_saturation, 1.0f); }

void Player::OnRevived() { _saturation = 1; }

void Player::UpdateDowned() {
    // Without a standing partner nobody can come: the downed player dies at once.
    const Player* buddy = GetCoopBuddy();
    if (IsDeadOrDowned(buddy))
        if (ActorHealth* health = actorHealth.get()) health->KillImmediate();
}

void Player::UpdateRevival() {
    Player* buddy = GetCoopBuddy();
    ActorHealth* buddyHealth = buddy ? buddy->actorHealth.get() : nullptr;
    const PlayerControls* input = controls();
    if (!buddyHealth || !input) return;
    if (buddyHealth->isBeingRevived) {
        // Once begun, a revival goes on wherever the reviver walks, as long as the input is held.
        if (!input->isRevivePressed) buddyHealth->CancelRevival();
    } else if (input->isRevivePressed && CanPerformRevive()) {
        buddyHealth->BeginRevival();
    }
}

void Player::Update() {
    CheckOutOfBounds();
    AdvanceShake();
    if (_returnToPlayerLayer) {
        _returnToPlayerLayer = false;
        sceneObject()->layer(LayerPresets::Player());
    }
    const ActorHealth* health = actorHealth.get();
    if (health && health->isDead) {
        UpdateDead();
        return;
    }
    if (health && health->isDowned) {
        UpdateDowned();
        return;
    }
    UpdateRevival();
}

void Player::AdvanceShake() {
    if (_shakeTimeLeft <= 0) return;
    _shakeTimeLeft -= Engine::Time::deltaTime();
    if (_shakeTimeLeft <= 0) _shakeIntensity = _shakeDuration = _shakeTimeLeft = 0;
}
