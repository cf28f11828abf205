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
    options.frames = 5;
    options.assetsFolder = folder / "assets";
    options.dataFolder = folder / "data";
    testing::internal::CaptureStdout();
    EXPECT_EQ(Runner::Run(options), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("[error]"), std::string::npos) << printed;
    EXPECT_EQ(probe, "from the assets folder");
    EXPECT_EQ(runs, 4);
    EXPECT_NE(ReadFile(folder / "data" / Engine::PlayerPrefs::FileName).find("\"value\": 5"), std::string::npos)
        << "the clean shutdown wrote the store back";
}

}  // namespace
