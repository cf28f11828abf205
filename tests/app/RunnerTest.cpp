// The runner's folders: the command line that names them, and a run that reads assets and keeps preferences there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "app/RunnerOptions.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/TextAsset.h"

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RunnerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "runner-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

TEST_F(RunnerTest, TheFoldersComeFromTheCommandLineOrTheirDefaults) {
    std::string error;
    const auto defaults = RunnerOptions::Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(std::filesystem::is_directory(defaults->assetsFolder / "Resources")) << defaults->assetsFolder;
    EXPECT_FALSE(defaults->dataFolder.empty());

    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(RunnerOptions::DefaultDataFolder(), "/xdg/shooter");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(RunnerOptions::DefaultDataFolder(), "/home/player/.local/share/shooter");

    const auto named = RunnerOptions::Parse({"--assets", "/a/b", "--data", "/c"}, error);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->assetsFolder, "/a/b");
    EXPECT_EQ(named->dataFolder, "/c");

    for (const auto& bad : std::vector<std::vector<std::string>>{{"--data"}, {"--assets", ""}}) {
        error.clear();
        EXPECT_FALSE(RunnerOptions::Parse(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(RunnerTest, ARunReadsItsAssetsAndKeepsItsPreferencesInItsFolders) {
    std::filesystem::create_directories(folder / "assets" / "Resources");
    std::filesystem::create_directories(folder / "assets" / "Scenes");
    std::ofstream(folder / "assets" / "Resources" / "Probe.txt") << "from the assets folder";
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / Engine::PlayerPrefs::FileName)
        << R"({"version": 1, "values": {"runs": {"type": "int", "value": 4}}})";

    // Runs as the engine starts, once the store and the asset root are set.
    static std::string probe;
    static int runs = -1;
    Engine::EngineLoop::AddReset([] {
        const Engine::TextAsset* text = Engine::Resources::Load<Engine::TextAsset>("Probe");
        probe = text ? text->text() : "";
        runs = Engine::PlayerPrefs::GetInt("runs", -1);
        Engine::PlayerPrefs::SetInt("runs", runs + 1);
    });

    RunnerOptions options;
    options.job = "lifecycle";  // the runner's own scene: this asset folder holds no game scenes
    options.frames = 5;
    options.assetsFolder = folder / "assets";
    options.dataFolder = folder / "data";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Runner::Run(options), 0);
    testing::internal::GetCapturedStdout();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find("] error: "), std::string::npos) << logged;
    EXPECT_EQ(probe, "from the assets folder");
    EXPECT_EQ(runs, 4);
    EXPECT_NE(ReadFile(folder / "data" / Engine::PlayerPrefs::FileName).find("\"value\": 5"), std::string::npos)
        << "the clean shutdown wrote the store back";
}

// Every option is one the chosen job reads, or the command line is refused before anything runs, with the option
// and the job named, exit code 2 and the usage.
TEST(RunnerOptionsTest, AnOptionTheJobDoesNotReadIsRefused) {
    using Arguments = std::vector<std::string>;
    const std::vector<Arguments> accepted = {
        {},
        {"--job", "boot", "--frames", "30", "--input", "assets/walk-to-exit.txt", "--clock", "wall"},
        {"--job", "lifecycle", "--frames", "1", "--census"},
        {"--job", "campaign", "--log-level", "warning", "--input", "assets/campaign-road.txt"},
        {"--job", "deathmatch", "--auto-bots", "--frag-limit", "5", "--log-level", "warning"},
        {"--job", "deathmatch", "--auto-bots", "--log-level", "warning", "--room-service", "relay", "--relay-port",
         "9100", "--room", "R", "--host", "--players", "4", "--data", "/d", "--leave-after", "20"},
        {"--job", "deathmatch", "--room-service", "relay", "--room", "R"},
        {"--bake", "E1M1", "--log-level", "warning"},
    };
    for (const Arguments& arguments : accepted) {
        std::string error;
        EXPECT_TRUE(RunnerOptions::Parse(arguments, error)) << error;
    }

    struct Refused {
        Arguments arguments;
        std::string message;
    };
    const std::vector<Refused> refused = {
        {{"--room-service", "relay"}, "--room-service is not read by the boot job"},
        {{"--job", "deathmatch", "--room-service", "relay"},
         "--room-service is not read by an offline deathmatch; it needs --room NAME"},
        {{"--job", "deathmatch", "--relay-port", "9100"}, "--relay-port is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--host"}, "--host is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--leave-after", "5"}, "--leave-after is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--players", "3"}, "--players is not read by an offline deathmatch"},
        {{"--job", "deathmatch", "--room-service", "relay", "--room", "R", "--players", "3"},
         "--players is not read by a client of the room"},
        {{"--job", "deathmatch", "--room", "R", "--relay-port", "9100"},
         "--relay-port is not read by the in-process room service"},
        {{"--job", "deathmatch", "--room", "R", "--host"},
         "--room R needs --room-service relay: the in-process room service holds this process alone"},
        {{"--job", "deathmatch", "--room", "R", "--room-service", "inprocess"}, "--room R needs --room-service relay"},
        {{"--job", "deathmatch", "--input", "assets/walk-to-exit.txt"}, "--input is not read by the deathmatch job"},
        {{"--bake", "E1M1", "--input", "x.txt"}, "--input is not read by the bake job"},
        {{"--job", "campaign", "--frames", "10"}, "--frames is not read by the campaign job"},
        {{"--job", "deathmatch", "--frames", "10"}, "--frames is not read by the deathmatch job"},
        {{"--bake", "E1M1", "--frames", "10"}, "--frames is not read by the bake job"},
        {{"--job", "campaign", "--auto-bots"}, "--auto-bots is not read by the campaign job"},
        {{"--frag-limit", "5"}, "--frag-limit is not read by the boot job"},
        {{"--job", "lifecycle", "--room", "R"}, "--room is not read by the lifecycle job"},
        {{"--job", "campaign", "--host"}, "--host is not read by the campaign job"},
        {{"--bake", "E1M1", "--job", "campaign"}, "--job is not read by the bake job; --bake is a job of its own"},
        {{"--job", "deathmatch", "--bake", "MP01"}, "--job is not read by the bake job"},
        {{"--frames", "-1"}, "--frames takes a whole number of frames, not '-1'"},
        {{"--job", "arena"}, "--job takes boot, lifecycle, campaign or deathmatch, not 'arena'"},
        {{"--jobs"}, "unknown option '--jobs'"},
    };
    for (const Refused& c : refused) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = Runner::Main(c.arguments);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.message;
        EXPECT_NE(errors.find("game: " + c.message), std::string::npos) << errors;
        EXPECT_NE(errors.find("Usage: game"), std::string::npos) << "the usage follows the error";
        EXPECT_EQ(printed, "") << "nothing ran: " << printed;
    }
}

// An asset folder that is missing, or holds no Resources/ or no Scenes/, fails every job before anything runs,
// whatever other content the source tree or the working folder holds.
TEST_F(RunnerTest, AWrongAssetFolderFailsEveryJob) {
    std::filesystem::create_directories(folder / "resources-only" / "Resources");
    std::filesystem::create_directories(folder / "scenes-only" / "Scenes");
    const std::vector<std::pair<std::filesystem::path, std::string>> folders = {
        {"/nonexistent", "the asset folder /nonexistent does not exist"},
        {folder / "resources-only", "the asset folder " + (folder / "resources-only").string() + " holds no Scenes/"},
        {folder / "scenes-only", "the asset folder " + (folder / "scenes-only").string() + " holds no Resources/"},
    };
    const std::vector<std::vector<std::string>> jobs = {{"--job", "boot"},       {"--job", "lifecycle"},
                                                        {"--job", "campaign"},   {"--job", "deathmatch"},
                                                        {"--bake", "E1M1"}};
    for (const auto& [assets, message] : folders)
        for (std::vector<std::string> arguments : jobs) {
            arguments.insert(arguments.end(), {"--assets", assets.string(), "--data", (folder / "data").string()});
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int code = Runner::Main(arguments);
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, 2) << arguments[1] << " on " << assets;
            EXPECT_NE(errors.find("game: " + message), std::string::npos) << errors;
            EXPECT_EQ(printed, "") << "nothing ran: " << printed;
        }
    EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "no run started to keep its preferences";
}

}  // namespace
