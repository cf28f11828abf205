// The campaign job's road: the sample road script played from the title through the tutorial and the episode, and
// the runs it must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CampaignJob.h"
#include "app/CampaignRoad.h"
#include "app/InputScript.h"
#include "app/RoadWatch.h"
#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "app/TitleRoad.h"
#include "enemies/Enemy.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PublisherKit.h"
#include "engine/testing/EngineTest.h"
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/MusicManager.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"
#include "tests/app/PrintedLines.h"

namespace {

const std::filesystem::path Assets = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

class CampaignJobTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "campaign-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the job on the game's assets with the script; the exit code, and what it printed in `printed`.
    int Run(const std::filesystem::path& script) {
        RunnerOptions options;
        options.inputFile = script.string();
        return Run(options);
    }
    int Run(RunnerOptions options) {
        options.job = "campaign";
        options.assetsFolder = Assets;
        options.dataFolder = folder / "data";
        options.logLevel = Engine::LogLevel::Error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = Runner::Run(options);
        printed = testing::internal::GetCapturedStdout();
        logged = testing::internal::GetCapturedStderr();
        return result;
    }
    std::filesystem::path Script(const std::string& text) {
        const std::filesystem::path file = folder / "script.txt";
        std::ofstream(file) << text;
        return file;
    }

    // Whether the lines come in the printed text in this order.
    ::testing::AssertionResult InOrder(const std::vector<std::string>& lines) const {
        return LinesInOrder(printed, lines);
    }

    std::filesystem::path folder;
    std::string printed;  // the results
    std::string logged;   // the log lines
};

// The road with a results file, through the credits: the tutorial E1M0, E1M1, E1M2 and the boss level E1M3 each
// judged as they end,
// with the score the road printed, the cutscene between E1M2 and E1M3, the ending with its credits, and the
// episode's end back at the title, the slot reading as the finished episode.
TEST_F(CampaignJobTest, TheRoadScriptPlaysTheEpisodeToItsEndAndBackToTheTitle) {
    RunnerOptions options;
    options.inputFile = (Assets / "campaign-road.txt").string();
    options.resultsFile = (folder / "results.json").string();
    options.through = "credits";
    ASSERT_EQ(Run(options), 0) << printed;
    // The tutorial first: its steps in the order it teaches them, each line said and its instruction shown, the
    // switch standing for the power node, out through the elevator and its end-of-level screen into E1M1.
    EXPECT_TRUE(InOrder({"new single-player game through the title's menus",
                         "reached Playing in E1M0",
                         "E1M0 is played with the player in it: 0 enemies, 0 spawners, 0 pickups, 1 secrets, an end "
                         "switch, a locked door, an exit",
                         "): E1M0 in play",
                         "): E1M0: tutorial step 1 of 5: move",
                         "story: player 0 line Agent: ",
                         "): E1M0: tutorial step 2 of 5: look",
                         "story: player 0 line Agent: ",
                         "story: player 0 instruction: ",
                         "): E1M0: tutorial step 3 of 5: find the power node",
                         "story: player 0 instruction put away",
                         "): E1M0: tutorial step 4 of 5: shoot the power node",
                         "E1M0: the end switch is pressed",
                         "E1M0: the alarm goes off, as the enemies hear it",
                         "E1M0: the locked door opens",
                         "): E1M0: tutorial step 5 of 5: escape",
                         "): E1M0: the tutorial ends at the elevator",
                         "E1M0: the level ends",
                         "): E1M0 ends: ",
                         "story: player 0 end of level E1M0: time ",
                         "E1M0's save read back: E1M1 next",
                         "the continue button shows",
                         "the script presses continue",
                         "E1M1 is played with the player in it"}))
        << printed;
    EXPECT_TRUE(InOrder({"E1M1 is played with the player in it: 2 enemies, 1 spawners, 1 pickups, 1 secrets, an end "
                         "switch, a locked door, an exit",
                         "door EntranceDoor opens", "pickup ShotgunPickup taken", "the player holds Shotgun",
                         "E1M1: the end switch is pressed", "E1M1: the locked door opens",
                         "the player died, as the script asked", "match state Starting", "door LockedDoor shuts",
                         "match state Playing", "E1M1 restarted: 2 enemies, 1 pickups, 2 doors as at the start\n",
                         "pickup ShotgunPickup taken",
                         "E1M1: the end switch is pressed", "music Music_Game_FadeOnAlarm",
                         "E1M1: the alarm goes off, as the enemies hear it", "door LockedDoor opens",
                         "E1M1: the locked door opens", "shot 1", "hit TrooperWest", "kill 1: Trooper",
                         "kill 3: Trooper",
                         "door ExitDoor opens",
                         "match state Finishing", "E1M1: the level ends", "the player's score: 3 kills, best combo 3, items found 1 of 1",
                         "match state DisplayScores",
                         "the end-of-level screen shows", "match state LoadingNextLevel", "scene E1M2",
                         "the next level loads: E1M2", "the continue button shows", "the script presses continue",
                         "match state Playing", "E1M2 is played with the player in it: 3 enemies, 2 spawners, 4 pickups",
                         "kill 1: TrooperCorridor", "E1M2: the end switch is pressed",
                         "E1M2: the alarm goes off, as the enemies hear it", "E1M2: the locked door opens",
                         // the corridor's cracked wall shot down and the secret behind it found
                         "wall SecretWall broken", "secret 1 found behind SecretWall", "pickup ShotgunShells taken", "E1M2: the level ends", "the player's score: ",
                         "the next level loads: E1C1", "the next level loads: E1M3",
                         "E1M3 is played with the player in it: 2 enemies, 5 spawners, 4 pickups, 0 secrets, a boss, an "
                         "end switch, a locked door, an exit",
                         // the boss woken, its three stages shot through while it is open, its death
                         "pickup ArenaPistolAmmo taken", "the boss is WakingUp", "the boss is Spawning",
                         "the boss is Active", "hit the boss: stage 1", "the boss's stage 1 is gone",
                         "hit the boss: stage 2", "the boss's stage 2 is gone", "the boss is Dying",
                         "the boss's stage 3 is gone", "music Music_Boss_Escape_Start", "E1M3: the boss is beaten",
                         // the countdown's alarm opens the escape door; the switch, the exit, the title
                         "E1M3: the alarm goes off, as the enemies hear it", "door EscapeDoor opens",
                         "E1M3: the locked door opens", "E1M3: the end switch is pressed", "E1M3: the level ends",
                         "E1M3's save read back: E1C2 next, weapons and rounds 0:", "scene MainMenu",
                         "level E1M1: 3 kills", "0 of 1 secrets", "level E1M2: ", "1 of 1 secrets",
                         "level E1M3: ", "the boss is beaten at frame",
                         "the road reached MainMenu, the campaign's end"}))
        << printed;
    // Each level's save, read back from the store as the next level loads: the next level, the pistol and the
    // shotgun with the rounds they held, E1M1 left holding the shotgun and E1M2 the pistol once the shells ran out.
    EXPECT_TRUE(InOrder({"E1M1's save read back: E1M2 next, weapons and rounds 0:", " 1:", "(health ", ", holding 1)",
                         "E1M2's save read back: E1C1 next, weapons and rounds 0:", " 1:", "holding 0)"}))
        << printed;
    // The story's lines: each level's intro line as its speaker says it, and E1M1's end-of-level screen as its rank
    // is chosen, with the kills the road scored (E1M2 leads into a cutscene, which no end-of-level screen precedes).
    EXPECT_TRUE(InOrder({"story: player 0 line Agent: ", "story: player 0 end of level E1M1: time ",
                         ", kills 3/", ", rank ", " of 5\n", " player 0 line AI: "}))
        << printed;
    // The music cues each level fired, its own music first; the end-of-level screen comes up over the level and
    // fades its music into menu mode.
    EXPECT_TRUE(InOrder({"level E1M0: music Music_MainMenu_Stop Music_Tutorial_Start", "Music_Game_FadeOnAlarm",
                         "Music_Level_End_Start Music_Game_FadeIntoMenu\n", "level E1M1: music",
                         "Music_MainMenu_Stop Music_Level1_Start", "Music_Game_FadeOnAlarm",
                         "Music_Level_End_Start Music_Game_FadeIntoMenu\n", "level E1M2: music",
                         "Music_MainMenu_Stop Music_Level2_Start", "Music_Game_FadeOnAlarm",
                         "Music_Game_FadeIntoMenu\n", "level E1M3: music", "Music_Boss_Start", "Music_Boss_Start",
                         "Music_Boss_Escape_Start", "Music_Game_FadeOnAlarm"}))
        << printed;
    // The story as a person follows it: each level and its end, the cutscenes' shots, the boss level's cinematic
    // and boss, the credits' 9.22 s, the title, and the slot read back as the finished episode.
    EXPECT_TRUE(InOrder({"): E1M0 in play",
                         "): E1M0: the tutorial ends at the elevator",
                         "): E1M0 ends: ",
                         "): E1M1 in play",
                         "): E1M1 ends: ",
                         " kills",
                         "): E1M2 in play",
                         "): E1M2 ends: ",
                         "): E1C1 shot 1 of 2: E1C1_Descent",
                         "): E1C1 shot 2 of 2: E1C1_Arrival",
                         "): E1M3 in play",
                         "E1M3: the players carry what they carried out of E1M2: [ 0:",
                         "): E1M3: the door cinematic plays",
                         "): E1M3: the boss is beaten and the self-destruct countdown runs",
                         "): E1M3 ends: ",
                         "): E1C2 shot 1 of 2: E1C2_Escape",
                         "): E1C2 shot 2 of 2: E1C2_Credits",
                         "): E1C2: the credits roll",
                         "): E1C2: the credits end after 9.2",
                         "): back at the title",
                         "story: the slot reads E1C2, the episode's last entry: the episode is finished",
                         "story: the whole episode came in order, 25 steps"}))
        << printed;
    EXPECT_TRUE(InOrder({"second 1: E1M0, health 100, player at", "second 2: E1M0"})) << "health and place each second";
    EXPECT_NE(printed.find("(alarm 30 frames after the switch in E1M0)"), std::string::npos)
        << "half a second at 60 frames";
    EXPECT_EQ(printed.find("the road broke"), std::string::npos) << printed;
    EXPECT_EQ(logged.find("] error: "), std::string::npos) << logged;
    // The frame the road says it reached the title is the frame the title came up, after the ending's scene.
    const std::string titleLoaded = "campaign: frame ", scene = ": scene MainMenu\n";
    const std::size_t lastTitle = printed.rfind(scene);
    ASSERT_NE(lastTitle, std::string::npos);
    const int titleFrame = std::stoi(printed.substr(printed.rfind(titleLoaded, lastTitle) + titleLoaded.size()));
    const std::string reached = "the road reached MainMenu, the campaign's end, at frame ";
    ASSERT_NE(printed.find(reached), std::string::npos);
    const int reachedFrame = std::stoi(printed.substr(printed.find(reached) + reached.size()));
    EXPECT_GE(reachedFrame, titleFrame);
    EXPECT_LE(reachedFrame, titleFrame + 2) << "the title's menus come up with its scene";
    // What the road earned reached the game service through the game's managers.
    EXPECT_TRUE(InOrder({"campaign: achievements: ACH_FINISH_E1M1", "ACH_FINISH_E1M2", "ACH_FINISH_E1M3",
                         "campaign: total score: "}))
        << printed;

    std::ifstream in(folder / "results.json");
    const nlohmann::json results = nlohmann::json::parse(in);
    EXPECT_EQ(results["job"], "campaign");
    EXPECT_EQ(results["outcome"], "passed");
    EXPECT_EQ(results["difficulty"], "Medium");
    EXPECT_EQ(results["localPlayers"], 1);
    ASSERT_EQ(results["levels"].size(), 4u) << results.dump();
    const nlohmann::json& tutorial = results["levels"][0];
    EXPECT_EQ(tutorial["level"], "E1M0");
    EXPECT_EQ(tutorial["finished"], true);
    EXPECT_EQ(tutorial["kills"], 0);
    EXPECT_EQ(tutorial["itemsInLevel"], 0);
    const nlohmann::json& first = results["levels"][1];
    EXPECT_EQ(first["level"], "E1M1");
    EXPECT_EQ(first["finished"], true);
    EXPECT_EQ(first["kills"], 3);
    EXPECT_GE(first["enemies"].get<int>(), 3);
    EXPECT_EQ(first["items"], 1);
    EXPECT_EQ(first["itemsInLevel"], 1);
    EXPECT_LE(first["secrets"].get<int>(), first["secretsInLevel"].get<int>());
    EXPECT_GT(first["seconds"].get<double>(), 3) << "the road takes some seconds of play";
    const nlohmann::json& second = results["levels"][2];
    EXPECT_EQ(second["level"], "E1M2");
    EXPECT_EQ(second["finished"], true);
    EXPECT_GE(second["kills"].get<int>(), 3) << "at least the three troopers placed";
    EXPECT_LE(second["kills"].get<int>(), second["enemies"].get<int>());
    // The shells at least; the secret's health and the wing's are taken only by a player hurt by then.
    EXPECT_GE(second["items"].get<int>(), 1);
    EXPECT_EQ(second["itemsInLevel"], 4);
    const nlohmann::json& third = results["levels"][3];
    EXPECT_EQ(third["level"], "E1M3");
    EXPECT_EQ(third["finished"], true);
    EXPECT_GE(third["kills"].get<int>(), 3) << "the first turret and the waves' first enemies";
    // The rounds and shells in the doorway at least; the arena's two health packs are taken only by a player hurt by
    // then.
    EXPECT_GE(third["items"].get<int>(), 2);
    EXPECT_EQ(third["itemsInLevel"], 4);
    EXPECT_EQ(second["secrets"], 1) << "E1M2's secret, found and counted";
}

// The same road in split screen, started from the title through the multiplayer hub's split-screen menu by pad, the
// second pad's player following the first: both reach each level's exit, the first player's scripted death restarts
// E1M1 for both, the second is downed and revived by the first through the game's own revive (a quarter of its
// health back), and each level's save carries both players.
TEST_F(CampaignJobTest, TheRoadPlaysTheSameInSplitScreenWithTheSecondPlayerFollowing) {
    RunnerOptions options;
    options.inputFile = (Assets / "campaign-road.txt").string();
    options.localPlayers = 2;
    options.resultsFile = (folder / "results.json").string();
    options.through = "credits";
    ASSERT_EQ(Run(options), 0) << printed;
    // Both players are carried through the cutscene, the cinematic places both, the credits end the episode.
    EXPECT_TRUE(InOrder({"E1M3: the players carry what they carried out of E1M2: [", "][",
                         "): E1M3: the door cinematic plays", "): E1C2: the credits end",
                         "story: the whole episode came in order"}))
        << printed;
    // The pad takes the title's screens in turn: the hub's split screen, the new co-op game, a slot, the start.
    EXPECT_TRUE(InOrder({"new co-op game through the title's menus", "title: PauseMenu/Multiplayer pressed",
                         "title: MultiplayerMenu/SplitScreen pressed", "title: SplitScreenMenu/NewCoop pressed",
                         "title: SelectSlotMenu/Slot0 pressed", "title: DifficultyMenu/Start pressed",
                         "reached Playing in E1M0"}))
        << printed;
    // Both players hear the tutorial's steps and leave it by its elevator; the second follows into E1M1.
    EXPECT_TRUE(InOrder({"reached Playing in E1M0", "): E1M0: tutorial step 1 of 5: move",
                         "story: player 1 line Agent: ", "): E1M0: tutorial step 5 of 5: escape",
                         "): E1M0: the tutorial ends at the elevator",
                         "E1M0's save read back: E1M1 next, weapons and rounds 0:", "(health ", ") 0:", "(health ",
                         "E1M1 is played with the player in it", "the player died, as the script asked",
                         "E1M1 restarted: 2 enemies, 1 pickups, 2 doors as at the start\n", "player 2 is downed",
                         "player 2 is revived, health 25", "E1M1: the level ends",
                         // two players' weapons and health in each save
                         "E1M1's save read back: E1M2 next, weapons and rounds 0:", "(health ", ") 0:", "(health ",
                         "secret 1 found behind SecretWall", "E1M2: the level ends",
                         "E1M2's save read back: E1C1 next, weapons and rounds 0:", "(health ", ") 0:", "(health ",
                         "E1M3: the boss is beaten", "E1M3: the end switch is pressed", "E1M3: the level ends",
                         "the road reached MainMenu, the campaign's end"}))
        << printed;
    EXPECT_EQ(printed.find("the road broke"), std::string::npos) << printed;
    // E1M1's one weapon pickup is taken by each partner: each player's score counts it once, as its end-of-level
    // screen shows, and the level's one pickup is taken.
    EXPECT_TRUE(InOrder({"E1M1: the level ends",
                         "the player's score: 3 kills, best combo 3, items found 1 of 1, 1 of 1",
                         "story: player 0 end of level E1M1: time ", "items 1/1",
                         "story: player 1 end of level E1M1: time ", "items 1/1",
                         "campaign: level E1M1: 3 kills (2 placed, 1 spawners), ", " hits, 1 of 1 pickups taken, "}))
        << printed;
    std::ifstream in(folder / "results.json");
    const nlohmann::json results = nlohmann::json::parse(in);
    EXPECT_EQ(results["outcome"], "passed");
    EXPECT_EQ(results["localPlayers"], 2);
    ASSERT_EQ(results["levels"].size(), 4u) << results.dump();
    for (const nlohmann::json& level : results["levels"])
        EXPECT_EQ(level["finished"], true) << level.dump();
}

// The road steers by where the players stand and what the levels do, never by the frame: a start-up some frames
// longer (the engine's first scene loading later) plays the whole road to the title, alone and in split screen
// (the unshifted roads are the first two tests above). Each shift is a test of its own, so ctest runs them side by
// side.
struct BootShift {
    int frames;
    int localPlayers;  // 2: the split-screen road
};

class RoadBootShiftTest : public CampaignJobTest, public testing::WithParamInterface<BootShift> {};

TEST_P(RoadBootShiftTest, TheRoadPassesWhateverTheStartUpsLength) {
    RunnerOptions options;
    options.inputFile = (Assets / "campaign-road.txt").string();
    options.localPlayers = GetParam().localPlayers;
    options.bootDelay = GetParam().frames;
    ASSERT_EQ(Run(options), 0) << printed;
    EXPECT_NE(printed.find("campaign: frame " + std::to_string(GetParam().frames + 1) + ": scene Boot\n"),
              std::string::npos)
        << "the first scene loads after the delay\n"
        << printed;
    EXPECT_TRUE(
        InOrder({"scene Boot", "scene Start", "scene MainMenu", "reached Playing in E1M0", "E1M0: the level ends",
                 "E1M1: the level ends", "E1M2: the level ends", "E1M3: the boss is beaten", "E1M3: the level ends",
                 "the road reached MainMenu, the campaign's end"}))
        << printed;
    EXPECT_EQ(printed.find("the road broke"), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Shifts, RoadBootShiftTest,
                         testing::Values(BootShift{1, 1}, BootShift{2, 1}, BootShift{5, 1}, BootShift{17, 1},
                                         BootShift{1, 2}, BootShift{2, 2}, BootShift{5, 2}, BootShift{17, 2}),
                         [](const testing::TestParamInfo<BootShift>& info) {
                             return "Delay" + std::to_string(info.param.frames) + "Players" +
                                    std::to_string(info.param.localPlayers);
                         });

// The split-screen road with nobody pressing Cross at the downed player: it is never revived, and the road fails.
TEST_F(CampaignJobTest, ADownedPlayerNeverRevivedFailsTheLevel) {
    std::ifstream in(Assets / "campaign-road.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string press = "720 device button pad1 action1 down\n";
    ASSERT_NE(text.find(press), std::string::npos);
    text.erase(text.find(press), press.size());
    RunnerOptions options;
    options.inputFile = Script(text).string();
    options.localPlayers = 2;
    EXPECT_EQ(Run(options), 1);
    // Its downed time runs out with the script waiting for the revival: the death fails the road.
    EXPECT_TRUE(InOrder({"player 2 is downed", "the player died\n"})) << printed;
    EXPECT_EQ(printed.find("player 2 is revived"), std::string::npos);
    EXPECT_EQ(printed.find("the road reached"), std::string::npos);
}

// Started at a level as the level select does, the run plays that level and writes it as its only one; a run
// that fails writes its outcome too.
TEST_F(CampaignJobTest, ACampaignStartedAtALevelWritesThatLevelAndTheChoicesMade) {
    RunnerOptions options;
    options.level = "E1M2";
    options.difficulty = GameSessionTypes::Difficulty::Hard;
    options.resultsFile = (folder / "results.json").string();
    ASSERT_EQ(Run(options), 0) << printed;
    EXPECT_TRUE(InOrder({"new single-player game at E1M2 from the level select", "reached Playing in E1M2"}))
        << printed;
    EXPECT_EQ(printed.find("scene E1M0"), std::string::npos) << "the first level is never loaded: " << printed;
    EXPECT_EQ(printed.find("scene E1M1"), std::string::npos) << printed;
    {
        std::ifstream in(folder / "results.json");
        const nlohmann::json results = nlohmann::json::parse(in);
        EXPECT_EQ(results["outcome"], "passed");
        EXPECT_EQ(results["difficulty"], "Hard");
        ASSERT_EQ(results["levels"].size(), 1u) << results.dump();
        EXPECT_EQ(results["levels"][0]["level"], "E1M2");
        EXPECT_EQ(results["levels"][0]["finished"], false);
    }

    // A walk that stands still at E1M2's entrance does not end at the exit door: the run fails and says so.
    options.inputFile = Script("1 device attach pad1 Wireless Controller\n60 device axis pad1 lefty 0\n").string();
    EXPECT_EQ(Run(options), 1) << printed;
    std::ifstream in(folder / "results.json");
    const nlohmann::json results = nlohmann::json::parse(in);
    EXPECT_EQ(results["outcome"], "failed");
    EXPECT_EQ(results["levels"][0]["level"], "E1M2");
}

// In E1M1, started by name, the walk fights its troopers on the way; from the title it walks the tutorial's same
// rooms, where nobody stands in its way.
TEST_F(CampaignJobTest, TheWalkFightsEveryTrooperAndEndsAtTheExitDoorFacingIt) {
    ASSERT_EQ(Run(Assets / "walk-to-exit.txt"), 0) << printed;
    EXPECT_TRUE(InOrder({"reached Playing in E1M0", "game: sent to the background", "door LockedDoor opens",
                         "door ExitDoor opens", "the walk ended"}))
        << printed;
    EXPECT_EQ(printed.find("kill 1"), std::string::npos) << printed;
    RunnerOptions options;
    options.inputFile = (Assets / "walk-to-exit.txt").string();
    options.level = "E1M1";
    ASSERT_EQ(Run(options), 0) << printed;
    EXPECT_TRUE(InOrder({"door LockedDoor opens", "kill 1: Trooper", "kill 2: Trooper", "kill 3: Trooper",
                         "0 enemies, 3 kills", "door ExitDoor opens", "the walk ended"}))
        << printed;
    EXPECT_EQ(printed.find("the player died"), std::string::npos);
}

// The same walk by touch alone, no pad attached: the floating stick walks, the fire button shoots each trooper, the
// pause button brings the pause menu (its music) and the back key closes it before the walk goes on to the door.
TEST_F(CampaignJobTest, TheTouchWalkFightsByTheFireButtonPausesAndEndsAtTheExitDoor) {
    RunnerOptions options;
    options.inputFile = (Assets / "touch-walk.txt").string();
    options.level = "E1M1";
    ASSERT_EQ(Run(options), 0) << printed;
    EXPECT_TRUE(InOrder({"door LockedDoor opens", "shot 1", "kill 1: Trooper", "kill 3: Trooper",
                         "music Music_Game_FadeIntoMenu", "music Music_Game_FadeOutOfMenu", "door ExitDoor opens",
                         "the walk ended"}))
        << printed;
    EXPECT_EQ(printed.find("the player died"), std::string::npos);
}

TEST_F(CampaignJobTest, AWaitThatIsNeverMetFailsTheRunAfterFourMinutes) {
    EXPECT_EQ(Run(Script("1 goal scene E1M2\n1 device attach pad1 Wireless Controller\n2 wait open NoSuchDoor\n"
                         "3 device button pad1 action1 down\n")),
              1);
    EXPECT_NE(printed.find("the script waited in vain for open NoSuchDoor"), std::string::npos) << printed;
    EXPECT_NE(printed.find("second 240: E1M0"), std::string::npos) << "it waits four minutes of play first";
    EXPECT_EQ(printed.find("second 242: E1M0"), std::string::npos);
}

TEST_F(CampaignJobTest, ARoadThatNeverPressesTheSwitchFailsNamingTheMissingStep) {
    EXPECT_EQ(Run(Script("1 goal scene E1M2\n1 device attach pad1 Wireless Controller\n")), 1);
    EXPECT_NE(printed.find("the road broke in E1M0: the end switch is pressed never came"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("the next level is played"), std::string::npos);
}

// The road's lines for the tutorial and E1M1: everything before its E1M2 part.
std::string RoadThroughE1M1() {
    std::ifstream in(Assets / "campaign-road.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t second = text.find("# E1M2:");
    return second == std::string::npos ? std::string() : text.substr(0, second);
}

// E1M0 and E1M1 played to their ends as on the road, then nothing in E1M2: the road never reaches E1M3, and E1M2
// is judged on its own steps (E1M1's switch and alarm count for E1M1 only).
TEST_F(CampaignJobTest, ARoadThatStopsInASecondLevelFailsNamingThatLevelsMissingSteps) {
    const std::string text = RoadThroughE1M1();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Run(Script(text)), 1);
    EXPECT_NE(printed.find("the road broke in E1M2: the end switch is pressed never came"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("the road broke in E1M2: the locked door opens never came"), std::string::npos);
    EXPECT_NE(printed.find("the road broke in E1M2: the level ends never came"), std::string::npos);
    EXPECT_NE(printed.find("the road broke: its goal MainMenu was never reached"), std::string::npos);
    EXPECT_EQ(printed.find("the road broke in E1M0"), std::string::npos) << "E1M0 was played to its end";
    EXPECT_EQ(printed.find("the road broke in E1M1"), std::string::npos) << "E1M1 was played to its end";
}

// A broken copy of the assets: E1M2's level exit stands just inside its entrance door, so the road walks out into
// E1M3 without E1M2's switch, alarm, locked door, fight or pickups. The goal is reached, yet E1M2 fails on each.
TEST_F(CampaignJobTest, ALevelLeftWithoutItsStepsFailsTheRoadThoughTheGoalIsReached) {
    const std::filesystem::path copy = folder / "assets";
    std::filesystem::copy(Assets, copy, std::filesystem::copy_options::recursive);
    nlohmann::json scene;
    {
        std::ifstream in(copy / "Scenes" / "E1M2.json");
        scene = nlohmann::json::parse(in);
    }
    bool moved = false;
    for (nlohmann::json& object : scene["objects"])
        if (object.value("name", "") == "LevelExit") {
            object["position"] = {{"x", 0}, {"y", 1.5}, {"z", 6}};
            moved = true;
        }
    ASSERT_TRUE(moved);
    std::ofstream(copy / "Scenes" / "E1M2.json") << scene.dump(2);

    std::string text = RoadThroughE1M1();
    ASSERT_FALSE(text.empty());
    // E1M2's exit leads into the cutscene and on into E1M3 with no screen to press through; there the player stops on
    // the mark the door cinematic leaves it on, short of the volume that wakes the boss, whose waves would kill a
    // player that does not fight.
    text += "1000 wait open EntranceDoor\n1001 aim at LevelExit\n1001 device axis pad1 lefty 1\n"
            "1002 wait near EndOfIntro\n1003 device axis pad1 lefty 0\n";
    RunnerOptions options;
    options.inputFile = Script(text).string();
    options.job = "campaign";
    options.assetsFolder = copy;
    options.dataFolder = folder / "data";
    options.logLevel = Engine::LogLevel::Error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = Runner::Run(options);
    printed = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1) << printed;
    EXPECT_NE(printed.find("E1M3 is played with the player in it"), std::string::npos) << printed;
    for (const char* fault : {"the end switch is pressed never came", "the alarm goes off, as the enemies hear it never came",
                              "the locked door opens never came", "no shot hurt an enemy", "no enemy was killed",
                              "no pickup was taken"})
        EXPECT_NE(printed.find(std::string("the road broke in E1M2: ") + fault), std::string::npos) << fault;
    EXPECT_EQ(printed.find("the road broke in E1M1"), std::string::npos);
    EXPECT_EQ(printed.find("the road reached"), std::string::npos);
}

// A broken copy of the assets: a fourth E1M2 trooper stands walled in beyond the level's front wall, where no road
// can reach or see it. The road plays E1M2 to its end, yet the level fails on the trooper that outlived it.
TEST_F(CampaignJobTest, ATrooperTheRoadCannotReachFailsItsLevel) {
    const std::filesystem::path copy = folder / "assets";
    std::filesystem::copy(Assets, copy, std::filesystem::copy_options::recursive);
    nlohmann::json scene;
    {
        std::ifstream in(copy / "Scenes" / "E1M2.json");
        scene = nlohmann::json::parse(in);
    }
    nlohmann::json walledIn;
    for (const nlohmann::json& object : scene["objects"])
        if (object.value("name", "") == "TrooperExit") walledIn = object;
    ASSERT_FALSE(walledIn.is_null());
    walledIn["name"] = "TrooperWalledIn";
    walledIn["position"] = {{"x", 0}, {"y", 0}, {"z", 39}};
    nlohmann::json floor = {{"name", "WalledInFloor"},
                            {"position", {{"x", 0}, {"y", -0.5}, {"z", 39}}},
                            {"components", {{{"type", "BoxCollider"}, {"size", {{"x", 4}, {"y", 1}, {"z", 4}}}}}}};
    scene["objects"].push_back(floor);
    scene["objects"].push_back(walledIn);
    std::ofstream(copy / "Scenes" / "E1M2.json") << scene.dump(2);

    RunnerOptions options;
    options.inputFile = (Assets / "campaign-road.txt").string();
    options.job = "campaign";
    options.assetsFolder = copy;
    options.dataFolder = folder / "data";
    options.logLevel = Engine::LogLevel::Error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = Runner::Run(options);
    printed = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1) << printed;
    EXPECT_NE(printed.find("E1M2: the level ends"), std::string::npos) << printed;
    EXPECT_NE(printed.find("the road broke in E1M2: 1 enemies outlived the road: TrooperWalledIn"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("the road broke in E1M1"), std::string::npos);
}

// The tutorial's part of the road, as a road to E1M1 judged through the credits: on the game's own E1M0 the
// tutorial's steps come in their order, and on a broken copy whose look room's volume sends nothing the story names
// the step that never came, though the player walks the same way out of the level.
TEST_F(CampaignJobTest, TheStoryDemandsTheTutorialsStepsInTheirOrder) {
    std::ifstream in(Assets / "campaign-road.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("# E1M1:"), std::string::npos);
    text = text.substr(0, text.find("# E1M1:"));
    const std::string goal = "1 goal scene MainMenu";
    ASSERT_NE(text.find(goal), std::string::npos);
    text.replace(text.find(goal), goal.size(), "1 goal scene E1M1");

    const std::filesystem::path copy = folder / "assets";
    std::filesystem::copy(Assets, copy, std::filesystem::copy_options::recursive);
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "without the look room's message" : "the game's own tutorial");
        if (broken) {
            nlohmann::json scene;
            {
                std::ifstream file(copy / "Scenes" / "E1M0.json");
                scene = nlohmann::json::parse(file);
            }
            bool silenced = false;
            for (nlohmann::json& object : scene["objects"]) {
                if (object.value("name", "") != "LookRoom") continue;
                auto& components = object["components"];
                const auto before = components.size();
                components.erase(std::remove_if(components.begin(), components.end(),
                                                [](const nlohmann::json& c) {
                                                    return c.value("type", "") == "SendMessageOnTrigger";
                                                }),
                                 components.end());
                silenced = components.size() + 1 == before;
            }
            ASSERT_TRUE(silenced);
            std::ofstream(copy / "Scenes" / "E1M0.json") << scene.dump(2);
        }
        RunnerOptions options;
        options.inputFile = Script(text).string();
        options.assetsFolder = copy;
        options.through = "credits";
        options.job = "campaign";
        options.dataFolder = folder / (broken ? "data-broken" : "data");
        options.logLevel = Engine::LogLevel::Error;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Runner::Run(options), 1) << "the episode is not played through";
        printed = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("E1M0: the level ends"), std::string::npos) << printed;
        const std::string missing = "story: the road broke: the step \"E1M0: tutorial step 2 of 5: look\" never came";
        if (broken) {
            EXPECT_NE(printed.find(missing), std::string::npos) << printed;
            EXPECT_EQ(printed.find("): E1M0: tutorial step 2 of 5"), std::string::npos) << printed;
        } else {
            EXPECT_TRUE(InOrder(
                {"E1M0: tutorial step 1 of 5: move", "E1M0: tutorial step 2 of 5: look",
                 "E1M0: tutorial step 3 of 5: find the power node", "E1M0: tutorial step 4 of 5: shoot the power node",
                 "E1M0: tutorial step 5 of 5: escape", "E1M0: the tutorial ends at the elevator", "E1M0 ends: "}))
                << printed;
            EXPECT_EQ(printed.find("story: the road broke: the step \"E1M0"), std::string::npos) << printed;
        }
    }
}

// The road played in this process, on the fixture's engine, so a test can step in.
class RoadInProcessTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A road played here is judged on its own, not through the credits as a runner's run before may have asked.
        CampaignRoad::throughCredits() = false;
        Engine::Resources::SetRoot(Assets);
        // As the runner does: the kit's adverts end a frame after they are asked for, as a player closes them.
        Engine::PublisherKit::current()->completeAdvertsAfter(1);
        sink = std::tmpfile();
    }
    void TearDown() override {
        if (sink) std::fclose(sink);
        EngineTest::TearDown();
    }
    std::string Printed() const {
        std::string text;
        std::rewind(sink);
        for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink)) text += static_cast<char>(c);
        return text;
    }
    std::FILE* sink = nullptr;
};

TEST_F(RoadInProcessTest, ThePlayersDeathEndsTheRoadWithAFailure) {
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink));
    std::string error;
    std::optional<InputScript> script = InputScript::Load(Assets / "campaign-road.txt", error);
    ASSERT_TRUE(script) << error;
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    player->actorHealth->KillImmediate();
    EXPECT_EQ(CampaignJob::PlayRoad(*script, sink), 1);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("frame 1: the player died"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("the road reached"), std::string::npos);
}

// The road's lines for the tutorial and E1M1, as a road to E1M2.
std::optional<InputScript> RoadToE1M2(std::string& error) {
    std::string text = RoadThroughE1M1();
    const std::string goal = "1 goal scene MainMenu";
    if (text.find(goal) == std::string::npos) return std::nullopt;
    text.replace(text.find(goal), goal.size(), "1 goal scene E1M2");
    return InputScript::Parse(text, error);
}

// A game that saves into another slot than the one the road started on: the start slot still names E1M0, and the
// road fails on the tutorial's save although the level was played to its end.
TEST_F(RoadInProcessTest, ASaveThatIsNotTheNextLevelsFailsTheLevel) {
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink));
    std::string error;
    std::optional<InputScript> script = RoadToE1M2(error);
    ASSERT_TRUE(script) << error;
    {
        std::string check;
        std::optional<InputScript> whole = RoadToE1M2(check);
        ASSERT_TRUE(whole);
        EXPECT_EQ(CampaignJob::PlayRoad(*whole, sink), 0) << "the road to E1M2 passes as it stands\n" << Printed();
    }
    Restart();
    Engine::Resources::SetRoot(Assets);
    // As the runner does: the kit's adverts end a frame after they are asked for, as a player closes them.
    Engine::PublisherKit::current()->completeAdvertsAfter(1);
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink));
    SaveGameManager::instance()->SelectSlot(false, 1);
    EXPECT_EQ(CampaignJob::PlayRoad(*script, sink), 1);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("the road broke in E1M0: its save: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("E1M2 is played with the player in it"), std::string::npos);
}

// A level whose alarm cue never fires (the music manager gone once the level's music started) fails the road,
// though every step of the level came.
TEST_F(RoadInProcessTest, ALevelWhoseAlarmCueNeverFiresFailsTheRoad) {
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink));
    std::string error;
    std::optional<InputScript> script = RoadToE1M2(error);
    ASSERT_TRUE(script) << error;
    MusicManager* music = Engine::FindObjectOfType<MusicManager>();
    ASSERT_NE(music, nullptr);
    Engine::Object::DestroyImmediate(music->sceneObject());
    EXPECT_EQ(CampaignJob::PlayRoad(*script, sink), 1);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("E1M0: the alarm goes off"), std::string::npos) << printed;
    EXPECT_NE(printed.find("the road broke in E1M0: the music cue Music_Game_FadeOnAlarm never came in its order"),
              std::string::npos)
        << printed;
}

// A faulty restart for the test below: in the frame after the level's restart, it leaves one trooper dead.
class LeavesATrooperDead : public Engine::Behaviour {
public:
    void Update() override {
        const GameController* controller = GameController::instance();
        if (_done || !controller || !controller->isRestartingLevel()) return;
        _done = true;
        for (Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (enemy->sceneObject()->name() == "TrooperWest" && enemy->health()) enemy->health()->KillImmediate();
    }
    bool _done = false;
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<LeavesATrooperDead, Engine::Behaviour>("LeavesATrooperDead");
        return info;
    }
};

// The road's scripted death and the game's restart put E1M1 back; a restart that leaves a trooper dead fails the
// level, naming what it left out of place.
TEST_F(RoadInProcessTest, ARestartThatDoesNotPutTheLevelBackFailsTheLevel) {
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink));
    std::string error;
    std::optional<InputScript> script = RoadToE1M2(error);
    ASSERT_TRUE(script) << error;
    // Made in the tutorial, it lives on into E1M1, whose restart it spoils.
    Engine::SceneObject* faulty = Engine::SceneObject::Create("FaultyRestart");
    faulty->AddComponent<LeavesATrooperDead>();
    Engine::Object::DontDestroyOnLoad(faulty);
    EXPECT_EQ(CampaignJob::PlayRoad(*script, sink), 1);
    const std::string printed = Printed();
    EXPECT_NE(printed.find("the player died, as the script asked"), std::string::npos) << printed;
    EXPECT_NE(printed.find("E1M1 restarted: 1 enemies, 1 pickups, 2 doors as at the start; not put back: 1 enemies "
                           "alive, 2 at the start"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("the road broke in E1M1: its restart did not put it back: 1 enemies alive, 2 at the start"),
              std::string::npos);
}

TEST_F(RoadInProcessTest, TheScriptedAimTurnsToTheNearestTrooperInSightAndNotThroughTheShutDoor) {
    CampaignJob::Start start;
    start.level = "E1M1";
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink, start));
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->currentWeapon.get(), nullptr);
    // Behind the shut locked door the troopers are out of sight: the look stays where it is.
    player->transform()->rotation(Engine::Euler(0, 90, 0));
    const Engine::Vector3 before = player->transform()->forward();
    CampaignJob::Aim(*player, InputScript::EnemyTarget);
    EXPECT_LT(Engine::Distance(player->transform()->forward(), before), 1e-4f);

    // Past the door, facing back the way it came: the troopers are newcomers there, left alone a while as a player
    // lets them show what they do, so the look stays; four seconds on, the aim turns to the nearer trooper, whose
    // body the held weapon's ray then meets.
    player->transform()->position({0, 0.08f, 17});
    player->transform()->rotation(Engine::Euler(0, 180, 0));
    Step(1);
    const Engine::Vector3 facing = player->transform()->forward();
    CampaignJob::Aim(*player, InputScript::EnemyTarget);
    EXPECT_LT(Engine::Distance(player->transform()->forward(), facing), 1e-4f) << "a trooper just met is left alone";
    Step(4 * 60);
    CampaignJob::Aim(*player, InputScript::EnemyTarget);
    const Engine::Transform* weapon = player->currentWeapon->transform();
    Engine::RaycastHit hit;
    ASSERT_TRUE(Engine::Physics::Raycast(weapon->position(), weapon->forward(), hit, 50));
    ASSERT_NE(hit.sceneObject(), nullptr);
    const Engine::SceneObject* west = Engine::SceneObject::Find("TrooperWest");
    const Engine::SceneObject* east = Engine::SceneObject::Find("TrooperEast");
    ASSERT_TRUE(west && east);
    const auto away = [&](const Engine::SceneObject* trooper) {
        return Engine::Distance(trooper->transform()->position(), weapon->position());
    };
    EXPECT_EQ(hit.sceneObject()->name(), away(west) < away(east) ? "TrooperWest" : "TrooperEast");

    // At a named object: the exit door ahead.
    CampaignJob::Aim(*player, "ExitDoor");
    EXPECT_GT(player->transform()->forward().z, 0.99f);
}

// The title starts the game the choices ask for, through its starter and the session: the level (the episode's
// first, the tutorial, unless one is named), the difficulty, and in co-op one player object for each local player, each
// with its own record and place.
TEST_F(RoadInProcessTest, TheTitleStartsTheLevelDifficultyAndLocalPlayersChosen) {
    using Difficulty = GameSessionTypes::Difficulty;
    struct Case {
        CampaignJob::Start start;
        std::string scene;
        GameSession::GameMode mode;
    };
    const std::vector<Case> cases = {
        {{"", 1, Difficulty::Easy, std::nullopt}, "E1M0", GameSession::GameMode::SinglePlayer},
        {{"E1M3", 1, Difficulty::Nightmare, std::nullopt}, "E1M3", GameSession::GameMode::SinglePlayer},
        {{"", 2, Difficulty::Hard, std::nullopt}, "E1M0", GameSession::GameMode::Coop},
        {{"E1M2", 3, Difficulty::Medium, std::nullopt}, "E1M2", GameSession::GameMode::Coop},
        {{"", 4, Difficulty::Easy, 5}, "E1M0", GameSession::GameMode::Coop},
    };
    for (const Case& c : cases) {
        const std::string what = c.scene + " with " + std::to_string(c.start.localPlayers) + " players";
        ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink, c.start)) << what << "\n" << Printed();
        EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), c.scene) << what;
        const GameSession* session = GameSession::instance();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->gameMode, c.mode) << what;
        EXPECT_EQ(session->difficulty, c.start.difficulty) << what;
        EXPECT_EQ(session->numLocalPlayers, c.start.localPlayers) << what;
        const std::vector<Player*> players = PlayerManager::instance()->GetLocalPlayers();
        ASSERT_EQ(static_cast<int>(players.size()), c.start.localPlayers) << what;
        std::set<const Engine::SceneObject*> objects;
        for (int i = 0; i < c.start.localPlayers; ++i) {
            const Player* player = players[static_cast<std::size_t>(i)];
            objects.insert(player->sceneObject());
            ASSERT_NE(player->playerInfo, nullptr) << what;
            EXPECT_TRUE(player->playerInfo->isLocal) << what;
            EXPECT_EQ(player->playerInfo->localPlayerIndex, i) << what;
        }
        EXPECT_EQ(static_cast<int>(objects.size()), c.start.localPlayers) << what << ": a player object each";
        Restart();
        Engine::Resources::SetRoot(Assets);
    }
}

// The co-op road through the title fails when the game is started by anything but its own presses: here the
// starter begins a co-op game while the pad is still on the multiplayer hub, so the split-screen menu, the slot and
// the difficulty are never passed.
TEST_F(RoadInProcessTest, TheCoopTitleRoadFailsWhenItsScreensAreSkipped) {
    Engine::SceneManager::LoadScene("Boot");
    TitleRoad road(GameSessionTypes::Difficulty::Medium, sink, true);
    bool startedByCode = false;
    for (int frame = 0; frame < 2400 && !road.failed() && !road.done(); ++frame) {
        Step();
        road.Step(frame);
        const std::vector<std::string>& screens = road.screens();
        if (!startedByCode && !screens.empty() && screens.back() == "MultiplayerMenu") {
            MenuManager* manager = MenuManagerFactory::instance()->GetMenuManager(0);
            ASSERT_NE(manager->gameStarter.get(), nullptr);
            manager->gameStarter->StartNewCoopGame(0, GameSessionTypes::Difficulty::Medium);
            startedByCode = true;
        }
    }
    ASSERT_TRUE(startedByCode) << "the road never reached the multiplayer hub\n" << Printed();
    EXPECT_TRUE(road.failed()) << Printed();
    EXPECT_FALSE(road.done());
    EXPECT_NE(road.Fault().find("the title was left before the difficulty screen's start was pressed"),
              std::string::npos)
        << road.Fault();
    EXPECT_NE(Printed().find("title: PauseMenu/Multiplayer pressed"), std::string::npos) << Printed();
    EXPECT_EQ(Printed().find("title: SplitScreenMenu/NewCoop pressed"), std::string::npos) << Printed();
}

// The watch prints the splat a hit on an enemy leaves as a player finds it: on the wall it lies on, metres from the
// enemy's body. A hit whose line rises over the wall's top, or meets no wall within the splat's reach, leaves no
// mark, and the watch prints none for it.
TEST_F(RoadInProcessTest, TheWatchPrintsASplatWhereItLiesOnTheWallBehindTheEnemyHit) {
    CampaignJob::Start start;
    start.level = "E1M2";
    ASSERT_TRUE(CampaignJob::ReachFirstLevel(1200, sink, start));
    // A flyer 4 m in front of the pump block, whose 3 m wall faces the hall at z 14; the hall's east wall is 11.75 m
    // to its side.
    Engine::SceneObject* flyer = Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/Flyer"),
                                                     Engine::Vector3(0, 0, 10), Engine::QuaternionIdentity);
    ASSERT_NE(flyer, nullptr);
    flyer->SetActive(true);
    ActorHealth* health = flyer->GetComponent<ActorHealth>();
    ASSERT_NE(health, nullptr);
    RoadWatch watch("", sink);
    int frame = 0;
    Step(1);
    ASSERT_TRUE(watch.Observe(++frame));

    struct Case {
        const char* what;
        Engine::Vector3 impact;
        Engine::Vector3 along;
        bool splat;
    };
    const std::vector<Case> cases = {
        {"low on its body, on into the block's wall", {0, 2, 9.3f}, {0, 0, 1}, true},
        {"high on its body, rising over the wall's top", {0, 2.8f, 9.3f}, Engine::Normalize({0, 0.04f, 1}), false},
        {"toward the east wall, out of the splat's reach", {0.7f, 2, 10}, {1, 0, 0}, false},
    };
    const std::regex line(R"(the hit on Flyer \(Clone\) leaves OilSplat on the wall PumpBlock, ([0-9.]+) m from its body)");
    for (const Case& c : cases) {
        const std::size_t before = Printed().size();
        health->InflictDamage(std::make_shared<DamageInfo>(nullptr, nullptr, 1, c.impact - c.along, c.impact, c.along,
                                                           false, false, 0));
        Step(1);
        ASSERT_TRUE(watch.Observe(++frame));
        const std::string printed = Printed().substr(before);
        EXPECT_NE(printed.find("hit Flyer (Clone): health"), std::string::npos) << c.what << "\n" << printed;
        std::smatch found;
        EXPECT_EQ(std::regex_search(printed, found, line), c.splat) << c.what << "\n" << printed;
        if (c.splat && !found.empty()) {
            EXPECT_NEAR(std::stod(found[1].str()), 4.0, 0.2) << c.what;
        }
        if (!c.splat) {
            EXPECT_EQ(printed.find(" leaves "), std::string::npos) << c.what << "\n" << printed;
        }
    }
}

}  // namespace
