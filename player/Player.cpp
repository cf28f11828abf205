// The player's registration, what it writes into and reads from a saved game, and its view shake.
#include "player/Player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "hud/HUD.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"

const Engine::TypeInfo& Player::Type() {
    static const auto info = Engine::TypeInfo::Define<Player, Engine::Behaviour>("Player")
                                 .Field("actorHealth", &Player::actorHealth)
                                 .Field("inventory", &Player::inventory)
                                 .Field("currentWeapon", &Player::currentWeapon)
                                 .Message("OnObjectSpawned", &Player::OnObjectSpawned)
                                 .Message("OnDamageInflicted", &Player::OnDamageInflicted)
                                 .Message("OnHealthRewarded", &Player::OnHealthRewarded);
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
    if (index >= 0 && static_cast<std::size_t>(index) < weapons->selectableWeapons.size())
        currentWeapon = weapons->selectableWeapons[static_cast<std::size_t>(index)];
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
    playerInfo = std::move(info);
    if (!playerInfo) return;
    playerInfo->player = this;
    const CameraController* cameras = CameraController::instance();
    const auto index = static_cast<std::size_t>(playerInfo->localPlayerIndex);
    if (playerInfo->isLocal && cameras && index < cameras->playerHUDs.size()) playerHUD = cameras->playerHUDs[index];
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

void Player::Update() {
    CheckOutOfBounds();
    if (_shakeTimeLeft <= 0) return;
    _shakeTimeLeft -= Engine::Time::deltaTime();
    if (_shakeTimeLeft <= 0) _shakeIntensity = _shakeDuration = _shakeTimeLeft = 0;
}
