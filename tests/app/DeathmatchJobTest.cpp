// The bot deathmatch job: its options, the match it sets up (who thinks with a bot brain) and bots that find and
// fight each other on MP01.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DeathmatchJob.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/testing/EngineTest.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "multiplayer/PlayerBot.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

namespace {

TEST(DeathmatchOptionsTest, TheJobAndItsOptionsParse) {
    std::string error;
    const auto options = RunnerOptions::Parse({"--job", "deathmatch", "--auto-bots", "--frag-limit", "5"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->job, "deathmatch");
    EXPECT_TRUE(options->autoBots);
    EXPECT_EQ(options->fragLimit, 5);
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--frag-limit", "0"}, {"--frag-limit", "x"},
                                                                 {"--frag-limit"}}) {
        error.clear();
        EXPECT_FALSE(RunnerOptions::Parse(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

class DeathmatchJobTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(RunnerOptions::DefaultAssetsFolder());
    }
    // The brains of the match's players, the local player's first.
    static std::vector<PlayerBot*> Brains() {
        std::vector<PlayerBot*> brains;
        for (Player* player : PlayerManager::instance()->GetLocalPlayers())
            brains.push_back(player->GetComponent<PlayerBot>());
        return brains;
    }
};

TEST_F(DeathmatchJobTest, ThreeBotsThinkAndTheScriptedPlayerDoesNot) {
    DeathmatchJob::Settings settings;
    ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, settings));
    EXPECT_TRUE(GameSession::isBotmatch());
    const auto brains = Brains();
    ASSERT_EQ(brains.size(), 4u);
    EXPECT_TRUE(brains[0] == nullptr || !brains[0]->enabled());
    for (std::size_t i = 1; i < brains.size(); ++i) {
        ASSERT_NE(brains[i], nullptr);
        EXPECT_TRUE(brains[i]->enabled());
        EXPECT_NE(brains[i]->botInfo(), nullptr) << "a bot takes a profile";
    }
}

TEST_F(DeathmatchJobTest, WithAutoBotsTheLocalPlayerThinksToo) {
    DeathmatchJob::Settings settings;
    settings.autoBots = true;
    ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, settings));
    const auto brains = Brains();
    ASSERT_EQ(brains.size(), 4u);
    for (PlayerBot* brain : brains) {
        ASSERT_NE(brain, nullptr);
        EXPECT_TRUE(brain->enabled());
    }
}

TEST_F(DeathmatchJobTest, BotsFindEachOtherAndPullTheirTriggers) {
    DeathmatchJob::Settings settings;
    ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, settings));
    const auto brains = Brains();
    int attacking = 0, firing = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        Engine::EngineLoop::RunFrame();
        for (std::size_t i = 1; i < brains.size(); ++i) {
            attacking += brains[i]->state() == PlayerBot::State::Attacking ? 1 : 0;
            firing += brains[i]->isTriggerPulled ? 1 : 0;
        }
    }
    EXPECT_GT(attacking, 60);
    EXPECT_GT(firing, 10);
}

}  // namespace

namespace {

TEST_F(DeathmatchJobTest, AMatchPlaysToItsFragLimitAndTheTableAddsUpToTheKills) {
    for (const bool autoBots : {false, true}) {
        DeathmatchJob::Settings settings;
        settings.autoBots = autoBots;
        settings.fragLimit = 3;
        settings.maxSimulatedSeconds = 600;
        ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, settings));
        const DeathmatchJob::Result result = DeathmatchJob::PlayMatch(settings);
        EXPECT_TRUE(result.reachedFragLimit) << (autoBots ? "auto-bots" : "scripted");
        EXPECT_EQ(result.topFrags, 3);
        EXPECT_GE(result.kills, 3);
        EXPECT_TRUE(result.Consistent()) << result.kills << " kills, " << result.suicides << " suicides, "
                                         << result.tableFrags << " frags, " << result.tableDeaths << " deaths";
        EXPECT_NE(GameController::instance()->state(), GameController::State::Playing);
        Restart();
        Engine::Resources::SetRoot(RunnerOptions::DefaultAssetsFolder());
    }
}

}  // namespace
