// The census of acts: the acts the shipped files give the game, the check of tools/census-check over census lines
// and the list of exceptions, and a road played on a copy of the assets that lost a weapon, which the check fails.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ActCensus.h"
#include "app/Runner.h"

namespace {

const std::filesystem::path Root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
const std::filesystem::path Assets = Root / "assets";

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class ActCensusTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "act-census-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // tools/census-check over the list and the logs; its exit code, its lines in `checked`.
    int Check(const std::vector<std::string>& arguments) {
        std::string command = "bash '" + (Root / "tools" / "census-check").string() + "'";
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        const std::filesystem::path output = folder / "checked.txt";
        const int status = std::system((command + " > '" + output.string() + "' 2>&1").c_str());
        checked = ReadFile(output);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The walker road of E1M2 with the census on, over the asset folder; its printed lines kept in a file.
    std::filesystem::path PlayWalkerRoad(const std::filesystem::path& assets, const std::string& title) {
        const std::filesystem::path data = folder / ("data-" + title);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main({"--job", "campaign", "--log-level", "warning", "--level", "E1M2", "--input",
                                       (Assets / "walker-road.txt").string(), "--assets", assets.string(), "--census",
                                       "--data", data.string()});
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 0) << title << "\n" << out << err;
        const std::filesystem::path log = folder / (title + ".log");
        WriteFile(log, out);
        return log;
    }

    std::filesystem::path folder;
    std::string checked;
};

// The acts come from the shipped files: the enemy templates the levels place and the placed actors by their types
// (the placed troopers are Troopers, not types of their own), each machine's states by name, the boss's stages
// from E1M3's list, the sounds and effects the actors' fields name, and the menu screens.
TEST_F(ActCensusTest, TheShippedFilesGiveTheActsOfEachActor) {
    const ActCensus::Universe universe = ActCensus::Read(Assets);
    EXPECT_EQ(universe.enemyTemplates, (std::set<std::string>{"Crawler", "Flyer", "Tank", "Trooper", "Walker"}));
    std::set<std::string> damaging;
    for (const auto& [type, names] : universe.acts.at("damage")) damaging.insert(type);
    EXPECT_EQ(damaging, (std::set<std::string>{"Crawler", "Flyer", "ServerBoss", "Tank", "Trooper", "Turret", "Walker"}));

    const auto& states = universe.acts.at("state");
    EXPECT_EQ(states.at("Walker"), (std::set<std::string>{"Attacking", "Cooldown", "Dead", "Idle", "Melee", "Turning",
                                                          "Walking"}));
    EXPECT_EQ(states.at("Trooper"), states.at("Crawler")) << "both run the enemy brain's machine";
    EXPECT_TRUE(states.at("Trooper").count("MeleeAttacking"));
    EXPECT_TRUE(states.at("Turret").count("LostTarget"));
    EXPECT_EQ(states.at("ServerBoss"),
              (std::set<std::string>{"Active", "Dead", "Dying", "Inactive", "Spawning", "WakingUp"}));

    EXPECT_EQ(universe.acts.at("stage").at("ServerBoss").size(), 3u) << "E1M3's boss has three stages";
    // E1M1's troopers name the banks of a scene object, the template the banks' assets: both by the bank's name.
    EXPECT_TRUE(universe.acts.at("sound").at("Trooper").count("RobotWake"));
    EXPECT_TRUE(universe.acts.at("sound").at("Flyer").count("Hover_Loop")) << "a clip, by its name";
    EXPECT_TRUE(universe.acts.at("effect").at("Walker").count("EnergyBall")) << "the walker gun's projectile";
    EXPECT_TRUE(universe.acts.at("effect").at("Trooper").count("Sparks"));
    const auto& menus = universe.acts.at("menu").at("-");
    EXPECT_TRUE(menus.count("PauseMenu") && menus.count("DifficultyMenu"));
    EXPECT_TRUE(menus.count("Loading_menu")) << "one token: the space made '_'";
    EXPECT_FALSE(menus.count("Heading")) << "the heading is never brought in";
}

// The check's cases, each over one list and the census lines of one or two runs.
TEST_F(ActCensusTest, TheCheckFailsOnWhatNoRunMeetsUnlessListedAndOnWhatTheListWronglyNames) {
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> logs;
        std::vector<std::string> only;
        int exitCode;
        std::string line;  // a line the check prints
    };
    const std::string typeMade = "census: Enemy 2\n";
    const std::vector<Case> cases = {
        {"met", "", {typeMade + "census: act damage Trooper - 3\n"}, {}, 0, "1 of 1 acts met"},
        {"met on one run of two", "", {typeMade + "census: act damage Trooper - 0\n", "census: act damage Trooper - 1\n"},
         {}, 0, "1 of 1 acts met"},
        {"unmet and listed", "act:damage:Trooper:-  the trooper's gun is out\n",
         {typeMade + "census: act damage Trooper - 0\n"}, {}, 0, "0 of 1 acts met on the roads, 1 listed as unmet"},
        {"unmet and not listed", "", {typeMade + "census: act damage Trooper - 0\n"}, {}, 1,
         "census: no road meets the act damage Trooper -"},
        {"listed and met", "act:state:Turret:Opening  never\n", {typeMade + "census: act state Turret Opening 4\n"},
         {}, 1, "census: act state Turret Opening is met on the roads now"},
        {"listed, no act", "act:sound:Nobody:Hum  a typo\n", {typeMade + "census: act damage Trooper - 1\n"}, {}, 1,
         "names act sound Nobody Hum, which is no act"},
        {"listed, not an act entry", "act:damage:Trooper  no name\n", {typeMade + "census: act damage Trooper - 1\n"},
         {}, 1, "is not act:KIND:TYPE:NAME"},
        {"a type made on no run, not listed", "", {"census: Enemy 0\ncensus: act damage Trooper - 1\n"}, {}, 1,
         "census: no road makes a Enemy"},
        {"only the acts asked for", "", {"census: Enemy 0\ncensus: act damage Trooper - 1\ncensus: act menu - Pause 0\n"},
         {"act:damage:Trooper:-"}, 0, "1 of 1 acts met"},
        {"only an act asked for, unmet", "", {"census: act damage Trooper - 0\ncensus: act menu - Pause 1\n"},
         {"act:damage:Trooper:-"}, 1, "census: no road meets the act damage Trooper -"},
        {"only an act no run prints", "", {"census: act damage Trooper - 1\n"}, {"act:damage:Tank:-"}, 1,
         "census: no run prints the act damage Tank -"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path list = folder / "list.txt";
        WriteFile(list, "# a comment\n\n" + c.list);
        std::vector<std::string> arguments;
        for (const std::string& act : c.only) arguments.insert(arguments.end(), {"--only", act});
        arguments.push_back(list.string());
        for (std::size_t i = 0; i < c.logs.size(); ++i) {
            const std::filesystem::path log = folder / ("run" + std::to_string(i) + ".log");
            WriteFile(log, "a line of the run\n" + c.logs[i]);
            arguments.push_back(log.string());
        }
        EXPECT_EQ(Check(arguments), c.exitCode) << c.what << "\n" << checked;
        EXPECT_NE(checked.find(c.line), std::string::npos) << c.what << "\n" << checked;
    }
}

// The walker road meets the walker's damage; on a copy of the assets whose E1M2 walker holds no weapon it does not,
// and the check of that road's acts fails on it.
TEST_F(ActCensusTest, ARoadOnAssetsThatLostAWeaponFailsTheCheckOfItsDamage) {
    const std::filesystem::path copy = folder / "assets";
    std::filesystem::copy(Assets, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path level = copy / "Scenes" / "E1M2.json";
    nlohmann::json scene = nlohmann::json::parse(ReadFile(level));
    // Every Weapon of the walker's objects goes, with the references to the objects that held one.
    std::set<std::string> armed;
    const auto disarm = [&armed](auto& self, nlohmann::json& object, const std::string& path) -> void {
        const std::string here = path.empty() ? object.value("name", "") : path + "/" + object.value("name", "");
        if (object.contains("components")) {
            auto& components = object["components"];
            for (auto it = components.begin(); it != components.end();)
                if (it->value("type", "") == "Weapon") {
                    armed.insert(here);
                    it = components.erase(it);
                } else {
                    ++it;
                }
        }
        if (object.contains("children"))
            for (auto& child : object["children"]) self(self, child, here);
    };
    for (auto& root : scene["objects"])
        if (root.value("name", "") == "Walker") disarm(disarm, root, "");
    ASSERT_FALSE(armed.empty()) << "E1M2's walker holds a weapon";
    const auto unlink = [&armed](auto& self, nlohmann::json& value) -> void {
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end();)
                if (it->is_object() && it->contains("object") && (*it)["object"].is_string() &&
                    armed.count((*it)["object"].get<std::string>()))
                    it = value.erase(it);
                else
                    self(self, *it++);
        } else if (value.is_array()) {
            for (auto& element : value) self(self, element);
        }
    };
    unlink(unlink, scene);
    WriteFile(level, scene.dump(2));

    const std::string list = (Root / "tools" / "census-exceptions.txt").string();
    const std::filesystem::path shipped = PlayWalkerRoad(Assets, "shipped");
    EXPECT_EQ(Check({"--only", "act:damage:Walker:-", list, shipped.string()}), 0) << checked;
    const std::filesystem::path disarmed = PlayWalkerRoad(copy, "disarmed");
    EXPECT_NE(ReadFile(disarmed).find("census: act damage Walker - 0\n"), std::string::npos);
    EXPECT_EQ(Check({"--only", "act:damage:Walker:-", list, disarmed.string()}), 1) << checked;
    EXPECT_NE(checked.find("census: no road meets the act damage Walker -"), std::string::npos) << checked;
}

}  // namespace
