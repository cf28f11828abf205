// The bot deathmatch job: its options, the match it sets up (who thinks with a bot brain) and bots that find and
// fight each other on MP01.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animation/AnimationRandom.h"
#include "app/DeathmatchJob.h"
#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/testing/EngineTest.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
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

// A networked match on the in-process room service, this process its only peer: the name chosen is the one the
// backend gives the session's participant and the one its score row shows.
TEST_F(DeathmatchJobTest, ANetworkedPlayerPlaysUnderTheNameChosen) {
    DeathmatchJob::Settings settings;
    settings.roomName = "NAMES";
    settings.host = true;
    settings.players = 1;
    settings.name = "Vel Ora";
    ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Room, settings));
    ASSERT_NE(Multiplayer::player(), nullptr);
    EXPECT_EQ(Multiplayer::player()->name, "Vel Ora");
    const std::vector<Player*> players = PlayerManager::instance()->GetLocalPlayers();
    ASSERT_EQ(players.size(), 1u) << "no bots in a networked match";
    ASSERT_NE(players[0]->playerInfo, nullptr);
    EXPECT_EQ(players[0]->playerInfo->name(), "Vel Ora");
    DeathmatchJob::Result result;
    DeathmatchJob::ReadTable(result, settings);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].name, "Vel Ora");
    EXPECT_TRUE(result.rows[0].local);
    Multiplayer::SwitchBackend(nullptr);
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

namespace {

// The judgement of a process's match: it must leave play at the frag limit, and every row of its table must hold
// the deaths seen of that player and, as frags, its kills less its suicides.
TEST(DeathmatchPassTest, AMatchPassesOnlyWhenItLeftPlayAtTheLimitAndEachRowAddsUpToTheKillsSeen) {
    using Row = DeathmatchJob::Row;
    DeathmatchJob::Settings settings;
    settings.fragLimit = 5;
    // Vel killed Ora five times and itself once; Ora killed Vel once.
    const std::vector<Row> rows = {{"Vel", 0, true, 4, 2, 5, 1, 2}, {"Ora", 1, true, 1, 5, 1, 0, 5}};
    auto result = [&](bool leftPlay, int topFrags, std::vector<Row> table) {
        DeathmatchJob::Result r;
        r.started = true;
        r.leftPlay = leftPlay;
        r.rows = std::move(table);
        r.topFrags = topFrags;
        for (const Row& row : r.rows) {
            r.tableFrags += row.frags;
            r.tableDeaths += row.deaths;
            r.kills += row.kills;
            r.suicides += row.suicides;
        }
        r.reachedFragLimit = leftPlay && topFrags >= settings.fragLimit;
        return r;
    };
    std::vector<Row> swapped = rows;  // the totals agree, the rows do not
    std::swap(swapped[0].kills, swapped[1].kills);
    std::vector<Row> lostDeath = rows;  // a death the table never counted
    --lostDeath[1].deaths;
    lostDeath[1].deathsSeen = 5;
    // Ora's sixth death came from a player who left while the shot flew: this peer knew no killer, the host's
    // table counted it.
    std::vector<Row> leaverDeath = rows;
    leaverDeath[0] = {"Vel", 0, true, 5, 2, 6, 1, 2};
    leaverDeath[1].deaths = 7;
    leaverDeath[1].deathsSeen = 6;
    leaverDeath[1].deathsByLeavers = 1;
    std::vector<Row> tooManyDeaths = leaverDeath;  // one more than even the unknown killer explains
    tooManyDeaths[1].deaths = 8;
    std::vector<Row> atLimit = rows;
    atLimit[0] = {"Vel", 0, true, 5, 2, 6, 1, 2};
    atLimit[1].deaths = atLimit[1].deathsSeen = 6;

    struct Case {
        const char* what;
        DeathmatchJob::Result result;
        bool passes;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"at the limit, adding up", result(true, 5, atLimit), true, ""},
        {"a row at the limit but still in play when the time ran out", result(false, 5, atLimit), false,
         "the match never left play"},
        {"left play below the limit", result(true, 4, rows), false, "did not reach its frag limit of 5"},
        {"rows that do not add up though the totals do", result(true, 5, swapped), false,
         "the score table does not add up to the kills"},
        {"a death the table never counted", result(true, 5, lostDeath), false, "does not add up"},
        {"a death by a player who left, counted by the host", result(true, 5, leaverDeath), true, ""},
        {"more deaths than the unknown killers explain", result(true, 5, tooManyDeaths), false, "does not add up"},
    };
    DeathmatchJob::Result left;
    left.left = true;
    cases.push_back({"a peer that left on purpose", left, true, ""});
    // In mutant only the mutant's kills score: fewer frags than kills add up, more do not.
    DeathmatchJob::Result mutant = result(true, 5, atLimit);
    mutant.fragsByKills = false;
    mutant.rows[1].frags = 0;
    mutant.tableFrags -= 1;
    cases.push_back({"mutant, a kill that scored no frag", mutant, true, ""});
    mutant.rows[1].frags = 2;
    mutant.tableFrags += 2;
    cases.push_back({"mutant, more frags than kills", mutant, false, "does not add up"});

    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(DeathmatchJob::Passed(c.result, settings, reason), c.passes) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        if (c.passes) {
            EXPECT_EQ(reason, "") << c.what;
        }
    }
}

class DeathmatchResultsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "deathmatch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

// A short offline match with the session's choices: the results file holds its mode, map and limit, and a row for
// each player whose frags, deaths and kills are those of the kill lines printed as the match went.
TEST_F(DeathmatchResultsTest, TheResultsFileHoldsTheMatchAsTheKillLinesTellIt) {
    struct Choice {
        GameSessionTypes::MultiplayerMode mode;
        const char* modeName;
        int bots;
    };
    for (const Choice& choice : {Choice{GameSessionTypes::MultiplayerMode::Instakill, "insta-kill", 1},
                                 Choice{GameSessionTypes::MultiplayerMode::Deathmatch, "deathmatch", 2}}) {
        RunnerOptions options;
        options.job = "deathmatch";
        options.mode = choice.mode;
        options.bots = choice.bots;
        options.fragLimit = 2;
        options.seed = 11;
        options.autoBots = true;
        options.logLevel = Engine::LogLevel::Error;
        options.dataFolder = folder / "data";
        options.resultsFile = (folder / "results.json").string();
        testing::internal::CaptureStdout();
        const int code = Runner::Run(options);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0) << printed;

        std::ifstream in(folder / "results.json");
        const nlohmann::json results = nlohmann::json::parse(in);
        EXPECT_EQ(results["job"], "deathmatch");
        EXPECT_EQ(results["outcome"], "passed");
        EXPECT_EQ(results["mode"], choice.modeName);
        EXPECT_EQ(results["map"], "MP01");
        EXPECT_EQ(results["fragLimit"], 2);
        EXPECT_EQ(results["networked"], false);
        EXPECT_EQ(results["endedAtFragLimit"], true);
        EXPECT_GT(results["gameSeconds"].get<double>(), 0);
        ASSERT_EQ(results["players"].size(), static_cast<std::size_t>(1 + choice.bots)) << results.dump();
        EXPECT_EQ(results["players"][0]["frags"], 2) << "the leader comes first";

        // The kill lines: "deathmatch: S s: KILLER killed VICTIM|themself[ with WEAPON]".
        const std::regex line(R"(deathmatch: (\d+\.\d\d) s: (.+?) killed (.+?)(?: with (\S+))?)");
        std::map<std::string, int> kills, deaths, suicides;
        double last = 0;
        std::istringstream lines(printed);
        int withWeapon = 0;
        for (std::string text; std::getline(lines, text);) {
            std::smatch m;
            if (!std::regex_match(text, m, line)) continue;
            EXPECT_GE(std::stod(m[1]), last) << "in the order they happened: " << text;
            last = std::stod(m[1]);
            if (m[3] == "themself") {
                ++suicides[m[2]];
                ++deaths[m[2]];
            } else {
                ++kills[m[2]];
                ++deaths[m[3]];
            }
            withWeapon += m[4].matched ? 1 : 0;
        }
        EXPECT_GT(withWeapon, 0) << "a kill names its weapon: " << printed;
        std::set<std::string> names;
        for (const auto& player : results["players"]) {
            const std::string name = player["name"];
            names.insert(name);
            EXPECT_TRUE(player["local"].get<bool>()) << name;
            EXPECT_EQ(player["kills"], kills[name]) << name;
            EXPECT_EQ(player["deaths"], deaths[name]) << name;
            EXPECT_EQ(player["frags"], kills[name] - suicides[name]) << name;
        }
        EXPECT_EQ(names.size(), results["players"].size()) << "every player has a name of its own";
        EXPECT_TRUE(names.count("Player 1")) << "the local player";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "left behind: " << entry;
    }
}

// The seed decides the match: the same seed plays the same match to the same results, another seed another one.
TEST_F(DeathmatchResultsTest, TheSameSeedPlaysTheSameMatchAndAnotherSeedAnother) {
    auto play = [&](int seed) {
        RunnerOptions options;
        options.job = "deathmatch";
        options.fragLimit = 3;
        options.seed = seed;
        options.logLevel = Engine::LogLevel::Error;
        options.dataFolder = folder / ("data" + std::to_string(seed));
        options.resultsFile = (folder / "results.json").string();
        testing::internal::CaptureStdout();
        const int code = Runner::Run(options);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0) << printed;
        std::ifstream in(folder / "results.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string first = play(5);
    EXPECT_EQ(play(5), first);
    EXPECT_NE(play(6), first);
}

// The seed reaches the animation graphs' own stream too, mixed so that it draws apart from the game's shared one. The
// runs are on an asset folder that holds the map but not the title, so each stops right after the job has given out
// its seed, before any draw.
TEST_F(DeathmatchResultsTest, TheSeedStartsTheAnimationGraphsOwnStreamApartFromTheSharedOne) {
    const std::filesystem::path game = RunnerOptions::DefaultAssetsFolder();
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::create_directories(assets / "Scenes");
    std::filesystem::create_directory_symlink(game / "Resources", assets / "Resources");
    std::filesystem::create_symlink(game / "Scenes" / "MP01.json", assets / "Scenes" / "MP01.json");
    std::ofstream(assets / "Scenes" / "Boot.json") << R"({"objects": []})";  // a first scene, so the job starts
    struct Draws {
        float graph = 0;
        float shared = 0;
    };
    auto firstDraws = [&](int seed) {
        RunnerOptions options;
        options.job = "deathmatch";
        options.assetsFolder = assets;
        options.seed = seed;
        options.logLevel = Engine::LogLevel::Error;
        options.dataFolder = folder / "data";
        testing::internal::CaptureStdout();
        const int code = Runner::Run(options);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 1);
        EXPECT_NE(printed.find("lacks the title or MP01"), std::string::npos) << printed;
        const float graph = AnimationRandom::value();
        return Draws{graph, Engine::Random::value()};
    };
    const Draws first = firstDraws(5);
    const Draws again = firstDraws(5);
    const Draws other = firstDraws(6);
    EXPECT_EQ(again.graph, first.graph) << "one seed, one stream";
    EXPECT_NE(other.graph, first.graph) << "another seed, another stream";
    EXPECT_EQ(again.shared, first.shared);
    EXPECT_NE(first.graph, first.shared) << "the graphs draw apart from the game";
}

// A match that never starts still writes its results, failed, over an earlier run's file.
TEST_F(DeathmatchResultsTest, AMatchThatNeverStartsWritesItsFailureOverAnEarlierFile) {
    std::ofstream(folder / "results.json") << R"({"job": "deathmatch", "outcome": "passed"})";
    RunnerOptions options;
    options.job = "deathmatch";
    options.roomName = "NOBODY";  // a room no one created, on the in-process service
    options.logLevel = Engine::LogLevel::Error;
    options.dataFolder = folder / "data";
    options.resultsFile = (folder / "results.json").string();
    testing::internal::CaptureStdout();
    const int code = Runner::Run(options);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1) << printed;
    EXPECT_NE(printed.find("the room NOBODY could not be joined"), std::string::npos) << printed;
    std::ifstream in(folder / "results.json");
    const nlohmann::json results = nlohmann::json::parse(in);
    EXPECT_EQ(results["outcome"], "failed");
    EXPECT_EQ(results["networked"], true);
    EXPECT_EQ(results["endedAtFragLimit"], false);
    EXPECT_TRUE(results["players"].empty());
}

}  // namespace

// An offline match ends on the score screen, printed as a player reads it, then on the map menu, which stands in
// for the vote offline.
TEST_F(DeathmatchResultsTest, TheMatchEndsOnTheScoreScreenPrintedRowByRowThenTheMapMenu) {
    RunnerOptions options;
    options.job = "deathmatch";
    options.bots = 2;
    options.fragLimit = 2;
    options.seed = 11;
    options.autoBots = true;
    options.logLevel = Engine::LogLevel::Error;
    options.dataFolder = folder / "data";
    options.resultsFile = (folder / "results.json").string();
    testing::internal::CaptureStdout();
    const int code = Runner::Run(options);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << printed;
    std::ifstream in(folder / "results.json");
    const nlohmann::json results = nlohmann::json::parse(in);

    // "score: <heading> on <map>", then "score: N. NAME: F frags, D deaths[ (you)]" a row, the leader first.
    std::vector<std::string> lines;
    std::istringstream stream(printed);
    for (std::string text; std::getline(stream, text);)
        if (text.starts_with("score: ") || text.starts_with("vote: ")) lines.push_back(text);
    ASSERT_GE(lines.size(), 5u) << printed;
    EXPECT_TRUE(lines[0].starts_with("score: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" on Foundry")) << lines[0];
    // The heading names the leader, a space between the name and the words after it.
    EXPECT_EQ(lines[0], "score: " + results["players"][0]["name"].get<std::string>() + " wins the match! on Foundry");
    const std::regex row(R"(score: (\d)\. (.+): (-?\d+) frags, (\d+) deaths( \(you\))?)");
    for (std::size_t i = 0; i < results["players"].size(); ++i) {
        SCOPED_TRACE(i);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[1 + i], m, row)) << lines[1 + i];
        const auto& player = results["players"][i];
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(i) + 1);
        EXPECT_EQ(m[2].str(), player["name"].get<std::string>());
        EXPECT_EQ(std::stoi(m[3]), player["frags"].get<int>());
        EXPECT_EQ(std::stoi(m[4]), player["deaths"].get<int>());
        EXPECT_EQ(m[5].matched, player["name"] == "Player 1") << "the player's own row is marked";
    }
    EXPECT_EQ(lines.back(), "vote: none offline: the next map is chosen on BotmatchMapMenu") << printed;
}
