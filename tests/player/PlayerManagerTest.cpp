// The participant registry: this device's records of humans and bots, their names, and spawning them.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "game/GameSession.h"
#include "multiplayer/BotData.h"
#include "multiplayer/PlayerBot.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

class PlayerManagerTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The game's own bot profiles.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    }
};

TEST_F(PlayerManagerTest, TwoHumansAndTwoBotsMakeFourLocalRecords) {
    auto* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
    session->numLocalPlayers = 2;
    session->numBots = 2;
    auto* manager = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
    Step(1);
    const auto& records = manager->localParticipants();
    ASSERT_EQ(records.size(), 4u);
    const BotData* profiles = BotData::instance();
    ASSERT_NE(profiles, nullptr);
    std::set<std::string> profileNames;
    for (const auto& profile : profiles->bots) profileNames.insert(profile->name);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i]->localPlayerIndex, i);
        EXPECT_EQ(records[i]->isLocal, i < 2) << i;
    }
    EXPECT_EQ(records[0]->name(), "Player 1");
    EXPECT_EQ(records[1]->name(), "Player 2");
    // The bots take the first two profiles of the shuffled list.
    ASSERT_GE(manager->botInfo().size(), 2u);
    EXPECT_EQ(records[2]->name(), manager->botInfo()[0]->name);
    EXPECT_EQ(records[3]->name(), manager->botInfo()[1]->name);
    EXPECT_TRUE(profileNames.count(records[2]->name()));
    EXPECT_NE(records[2]->name(), records[3]->name());
    // Local look-ups count every record of this device, the bots after the humans; the registry lists all four.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->GetLocalPlayerInfo(i), records[i]) << i;
    EXPECT_EQ(manager->GetLocalPlayerInfo(4), nullptr);
    EXPECT_EQ(manager->GetLocalPlayerInfo(-1), nullptr);
    EXPECT_EQ(manager->GetAllPlayerInfos().size(), 4u);
}

TEST_F(PlayerManagerTest, WithoutBotsNoProfilesAreRead) {
    auto* manager = Engine::SceneObject::Create("Players")->AddComponent<PlayerManager>();
    Step(1);
    EXPECT_EQ(manager->localParticipants().size(), 1u);
    EXPECT_TRUE(manager->botInfo().empty());
    EXPECT_EQ(manager->localParticipants()[0]->name(), "Player 1");
}

}  // namespace
