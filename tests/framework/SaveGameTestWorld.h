// The world the save manager tests play in: a started save manager, local players with weapons, a session, and
// records written straight into the store as another build would have written them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveMetaData.h"
#include "framework/SaveSystem.h"
#include "framework/FrameworkTypes.h"
#include "game/GameSession.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

class SaveGameTest : public Engine::Testing::EngineTest {
protected:
    struct WeaponState {
        const char* name;
        bool held;
        int ammo;
    };

    void SetUp() override {
        EngineTest::SetUp();
        Framework::RegisterTypes();
    }

    // A manager woken and started as the scene would.
    SaveGameManager* StartManager() {
        auto* manager = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
        Step();
        return manager;
    }

    GameSession* MakeSession(GameSession::GameMode mode, int numLocalPlayers,
                             GameSession::Difficulty difficulty = GameSession::Difficulty::Hard) {
        auto* session = Engine::SceneObject::Create("GameSession")->AddComponent<GameSession>();
        session->gameMode = mode;
        session->numLocalPlayers = numLocalPlayers;
        session->difficulty = difficulty;
        return session;
    }

    // A local player registered with the player manager, holding the given weapons; `equipped` names one of them.
    Player* AddLocalPlayer(float health, const std::vector<WeaponState>& weapons, const std::string& equipped) {
        PlayerManager* players = PlayerManager::instance();
        if (!players) {
            players = Engine::SceneObject::Create("PlayerManager")->AddComponent<PlayerManager>();
            Step();  // the registry makes this device's records as the session says
        }
        Engine::SceneObject* object = Engine::SceneObject::Create("Player");
        auto* player = object->AddComponent<Player>();
        auto* actorHealth = object->AddComponent<ActorHealth>();
        actorHealth->health = health;
        auto* inventory = object->AddComponent<PlayerInventory>();
        for (const WeaponState& state : weapons) {
            auto* weapon = Engine::SceneObject::Create(state.name)->AddComponent<Weapon>();
            weapon->isHeld = state.held;
            weapon->ammoCount = state.ammo;
            inventory->selectableWeapons.emplace_back(weapon);
        }
        if (!equipped.empty()) {
            // Another object of the same name: the equipped weapon is matched by name.
            auto* copy = Engine::SceneObject::Create(equipped)->AddComponent<Weapon>();
            player->currentWeapon = copy;
        }
        player->actorHealth = actorHealth;
        player->inventory = inventory;
        // The next local record without a player is this one's.
        int index = 0;
        while (players->GetLocalPlayerInfo(index) && players->GetLocalPlayerInfo(index)->player) ++index;
        const std::shared_ptr<PlayerInfo> info = players->GetLocalPlayerInfo(index);
        if (!info) {
            ADD_FAILURE() << "the session has fewer local players than the test adds";
            return player;
        }
        info->player = player;
        return player;
    }

    // A saved game that counts as valid for `players` players.
    static std::shared_ptr<SaveGame> ValidSave(const std::string& level, int players = 1) {
        auto save = std::make_shared<SaveGame>();
        save->currentLevel = level;
        for (int i = 0; i < players; ++i) {
            if (i >= static_cast<int>(save->players.size())) save->players.emplace_back();
            save->players[i] = std::make_shared<SaveGame::PlayerSave>();
            save->players[i]->playerHealth = 50.0f;
            save->players[i]->inventoryDetails.resize(4);
        }
        return save;
    }

    static std::shared_ptr<LevelMetadata::LevelDetails> Level(const std::string& sceneName) {
        auto level = std::make_shared<LevelMetadata::LevelDetails>();
        level->sceneName = sceneName;
        return level;
    }

    // Stores the XML text as a record of the slot, in the store's format.
    static void StoreXml(int saveSlot, std::string_view xml) {
        std::vector<std::uint8_t> bytes = Framework::SaveMetaData::Create().ToBytes();
        std::vector<std::uint8_t> payload(xml.begin(), xml.end());
        Framework::SaveSystem::EncodeDecode(payload, Framework::SaveSystem::EncryptionScheme::XorKey);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        Engine::PlayerPrefs::SetString(Framework::SaveSystem::GetSaveSlotKey(saveSlot), Engine::Base64::Encode(bytes));
    }

    // The XML text the slot's record holds; empty when the slot is empty.
    static std::string StoredXml(int saveSlot) {
        const std::string key = Framework::SaveSystem::GetSaveSlotKey(saveSlot);
        if (!Engine::PlayerPrefs::HasKey(key)) return {};
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!Engine::Base64::Decode(Engine::PlayerPrefs::GetString(key), bytes, error) || bytes.size() < 28)
            return "undecodable: " + error;
        std::vector<std::uint8_t> payload(bytes.begin() + 28, bytes.end());
        Framework::SaveSystem::EncodeDecode(payload, Framework::SaveSystem::EncryptionScheme::XorKey);
        return std::string(payload.begin(), payload.end());
    }
};
