// The out-of-bounds rule: only a networked match moves a fallen player, and a player waiting for its spawn point
// asks once, not once a frame; the bounds of a loaded map, and its bots reached by their local index.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelBounds.h"
#include "hud/HUD.h"
#include "player/Explosion.h"
#include "player/Pickup.h"
#include "player/Projectile.h"
#include "player/Weapon.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "player/PlayerManager.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Testing::PlayerTest;

class PlayerBoundsTest : public PlayerTest {
protected:
    void MakeMatch(GameSession::Connectivity connectivity) {
        Engine::SceneObject::Create("Session")->AddComponent<GameSession>()->connectivity = connectivity;
        Engine::SceneObject::Create("Match")->AddComponent<GameController>();
    }
};

TEST_F(PlayerBoundsTest, OfflineAFallenPlayerIsLeftAlone) {
    MakeMatch(GameSession::Connectivity::Offline);
    Player* player = MakePlayer({0, -5, 0}, true);
    Step(30);
    EXPECT_FALSE(player->spawnRequestPending());
    EXPECT_LT(player->transform()->position().y, -5);
}

// A networked client's request waits for the host: the player keeps one request outstanding while it stays below
// the level, whatever the number of frames, and without a `LevelBounds` box only the height counts.
TEST_F(PlayerBoundsTest, ANetworkedPlayerBelowTheLevelAsksOnceAndWaits) {
    MakeMatch(GameSession::Connectivity::LAN);
    MakeFloor();
    Player* standing = MakePlayer({50, 0, 50}, true);  // far from the origin: no bounds box, so not outside
    Player* fallen = MakePlayer({0, -5, 0}, true);
    Step(30);
    EXPECT_FALSE(standing->spawnRequestPending());
    EXPECT_FALSE(standing->IsOutsideLevelBounds());
    EXPECT_TRUE(fallen->spawnRequestPending());
    EXPECT_FALSE(log().Contains("Calculating spawn position")) << "a client does not answer its own request";
}

// The bounds are the box of the level's `LevelBounds` marker, whatever its object is called; an object merely
// named "LevelBounds" is no marker.
TEST_F(PlayerBoundsTest, ALevelBoundsBoxCountsItsFacesAsInside) {
    Engine::SceneObject* impostor = Engine::SceneObject::Create("LevelBounds");
    impostor->AddComponent<Engine::BoxCollider>()->size({1, 1, 1});
    Engine::SceneObject* bounds = Engine::SceneObject::Create("Arena");
    bounds->transform()->position({0, 5, 0});
    bounds->AddComponent<Engine::BoxCollider>()->size({20, 10, 20});
    bounds->AddComponent<LevelBounds>();
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, true);
    EXPECT_FALSE(player->IsOutsideLevelBounds());
    player->transform()->position({10, 0, 0});
    EXPECT_FALSE(player->IsOutsideLevelBounds());
    player->transform()->position({10.5f, 0, 0});
    EXPECT_TRUE(player->IsOutsideLevelBounds());
}

// MP01 as the bot deathmatch plays it: one human and three bots on this device.
class LoadedMapTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Load(false);
    }

    // Offline, as the bot deathmatch plays it; `botsThink` switches the bots' brains on.
    void Load(bool botsThink) {
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::SceneObject* object = Engine::SceneObject::Create("Session");
        Engine::Object::DontDestroyOnLoad(object);
        GameSession* session = object->AddComponent<GameSession>();
        session->SetupSessionForMultiplayer(GameSession::GameMode::Multiplayer,
                                            GameSession::MultiplayerMode::Deathmatch,
                                            GameSession::Connectivity::Offline, 1, 3, 100);
        session->enableBotAI = botsThink;
        Engine::SceneManager::LoadScene("MP01");
        for (int frame = 0; frame < 600; ++frame) {
            Step();
            const PlayerManager* players = PlayerManager::instance();
            if (players && players->GetLocalPlayers().size() == 4) break;
        }
        ASSERT_NE(PlayerManager::instance(), nullptr);
        ASSERT_EQ(PlayerManager::instance()->GetLocalPlayers().size(), 4u);
    }
};

class ThinkingBotsTest : public LoadedMapTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Load(true);
    }
};

TEST_F(LoadedMapTest, TheMapsBoundsAreItsLevelBoundsBox) {
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsOutsideLevelBounds()) << "a spawn point lies inside";
    player->transform()->position({12, 0, 40});
    EXPECT_TRUE(player->IsOutsideLevelBounds()) << "beyond the north wall";
    player->transform()->position({12, 11, 12});
    EXPECT_FALSE(player->IsOutsideLevelBounds());
}

// Each bot of this device is reached by its local index, after the human.
TEST_F(LoadedMapTest, EveryParticipantOfThisDeviceIsReachedByItsLocalIndex) {
    const PlayerManager* players = PlayerManager::instance();
    ASSERT_NE(players->GetLocalPlayer(0), nullptr);
    EXPECT_FALSE(players->GetLocalPlayer(0)->isBot());
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        Player* bot = players->GetLocalPlayer(i);
        ASSERT_NE(bot, nullptr);
        EXPECT_TRUE(bot->isBot());
        EXPECT_EQ(bot->playerInfo, players->GetLocalPlayerInfo(i));
        EXPECT_EQ(bot->playerInfo->localPlayerIndex, i);
        EXPECT_EQ(bot->playerHUD.get(), nullptr) << "a bot has no HUD";
    }
    EXPECT_EQ(players->GetLocalPlayer(4), nullptr);
}

// The map's Launcher pickups arm the bots: within two minutes of play one takes the Launcher, fires a rocket and the
// rocket explodes.
TEST_F(ThinkingBotsTest, ABotTakesTheLauncherAndItsRocketExplodes) {
    ASSERT_EQ(Engine::FindObjectsOfType<Pickup>().size(), 2u) << "the map's two Launcher pickups";
    bool armed = false, fired = false, exploded = false;
    for (int frame = 0; frame < 120 * 60 && !exploded; ++frame) {
        Step();
        for (Player* player : PlayerManager::instance()->GetLocalPlayers())
            armed = armed || (player->isBot() && player->currentWeapon &&
                              player->currentWeapon->sceneObject()->name() == "Launcher");
        fired = fired || !Engine::FindObjectsOfType<Projectile>().empty();
        exploded = exploded || !Engine::FindObjectsOfType<Explosion>().empty();
    }
    EXPECT_TRUE(armed);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(exploded);
}

}  // namespace
