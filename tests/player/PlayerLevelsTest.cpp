// The game's own levels with the player in them: MP01 as the bot deathmatch plays it (its bounds, its bots reached
// by their local index, and its Launcher pickups arming the bots, whose rockets explode), and the Launcher E1M2
// gives the campaign.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "hud/HUD.h"
#include "player/Explosion.h"
#include "player/Pickup.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Projectile.h"
#include "player/Weapon.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Testing::PlayerTest;

std::filesystem::path SourceAssets() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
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
        Engine::Resources::SetRoot(SourceAssets());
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
    int launchers = 0;
    for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
        if (const Weapon* weapon = pickup->_rewardedWeapon.get(); weapon && weapon->sceneObject()->name() == "Launcher")
            ++launchers;
    ASSERT_EQ(launchers, 2) << "the map's two Launcher pickups";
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

// E1M2 gives the campaign the Launcher: the player who walks into its pickup holds it.
class CampaignLevelTest : public PlayerTest {};

TEST_F(CampaignLevelTest, E1M2sPickupArmsThePlayerWithTheLauncher) {
    Engine::Resources::SetRoot(SourceAssets());
    Engine::SceneObject* object = Engine::SceneObject::Create("Session");
    Engine::Object::DontDestroyOnLoad(object);
    object->AddComponent<GameSession>();
    Engine::SceneManager::LoadScene("E1M2");
    Player* player = nullptr;
    for (int frame = 0; frame < 600 && !player; ++frame) {
        Step();
        if (const PlayerManager* players = PlayerManager::instance()) player = players->GetLocalPlayer(0);
    }
    ASSERT_NE(player, nullptr);
    Step(10);
    const Engine::SceneObject* pickup = Engine::SceneObject::Find("LauncherPickup");
    ASSERT_NE(pickup, nullptr);
    const Weapon* launcher = pickup->GetComponent<Pickup>()->_rewardedWeapon.get();
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->type(), Weapon::WeaponType::Projectile);
    EXPECT_FALSE(player->inventory->IsWeaponAvailable(launcher));
    const Engine::Vector3 at = pickup->transform()->position();
    player->transform()->position({at.x, 0, at.z});
    StepSeconds(3);
    EXPECT_TRUE(player->inventory->IsWeaponAvailable(launcher));
    EXPECT_GT(player->inventory->GetAmmoCount(launcher), 0);
    ASSERT_NE(player->currentWeapon.get(), nullptr);
    EXPECT_EQ(player->currentWeapon->sceneObject()->name(), "Launcher") << "the better weapon is drawn";
}

}  // namespace
