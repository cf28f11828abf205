// The fixture of the inventory and pickup tests: players with health and an inventory of three weapon templates
// ("Pistol", "Shotgun", "Launcher"), a game session of a chosen mode and difficulty, and pickups of each kind.
#pragma once

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerView.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerTypes.h"
#include "player/Weapon.h"

namespace Testing {

class PickupFixture : public Engine::Testing::EngineTest {
protected:
    static constexpr int MaxAmmo = 50;  // of every test weapon before the difficulty adjustment

    void SetUp() override {
        EngineTest::SetUp();
        RegisterPlayerTypes();
    }

    GameSession* MakeSession(GameSession::GameMode mode, GameSession::Difficulty difficulty) {
        auto* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        session->gameMode = mode;
        session->difficulty = difficulty;
        return session;
    }

    static Weapon* WeaponTemplate(const std::string& name, int weaponIndex) {
        Weapon* weapon = Engine::SceneObject::CreateTemplate(name)->AddComponent<Weapon>();
        weapon->maxAmmo = MaxAmmo;
        weapon->_weaponIndex = weaponIndex;
        return weapon;
    }

    // A player whose inventory lists its own three templates, named alike on every player.
    static Player* MakePlayer(const std::string& name = "Player") {
        Engine::SceneObject* object = Engine::SceneObject::Create(name);
        object->tag("Player");
        object->AddComponent<Actor>();
        auto* health = object->AddComponent<ActorHealth>();
        auto* inventory = object->AddComponent<PlayerInventory>();
        int index = 0;
        for (const char* weaponName : {"Pistol", "Shotgun", "Launcher"})
            inventory->selectableWeapons.emplace_back(WeaponTemplate(weaponName, index++));
        Player* player = object->AddComponent<Player>();
        player->actorHealth = health;
        player->inventory = inventory;
        return player;
    }

    static Weapon* Slot(Player* player, int index) { return player->inventory->GetWeaponFromIndex(index); }

    // With `networked` the pickup carries a view, as a shared pickup's template does.
    static Pickup* MakePickup(Pickup::RewardType type, Weapon* rewardedWeapon = nullptr, bool networked = false) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Pickup");
        object->SetActive(false);
        if (networked) object->AddComponent<MultiplayerView>();
        Pickup* pickup = object->AddComponent<Pickup>();
        pickup->_rewardType = type;
        pickup->_rewardedWeapon = rewardedWeapon;
        Engine::SceneObject* model = Engine::SceneObject::Create("Model");
        model->transform()->SetParent(object->transform(), false);
        pickup->_model = model;
        object->SetActive(true);
        return pickup;
    }
};

}  // namespace Testing
