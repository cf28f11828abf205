// The asset check: every scene under assets/Scenes and every template and data asset under assets/Resources loads
// as the game loads it, and every level and map the metadata offers has a scene that loads. A broken file fails
// the check with that file's own error, found here rather than when a run reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DataAsset.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "game/LevelMetadata.h"
#include "tests/game/GameFlowTest.h"

namespace {

namespace fs = std::filesystem;

class AssetCheckTest : public GameFlowTest {
protected:
    // The first line logged since entry `from` at one of the levels, or empty.
    std::string ProblemSince(std::size_t from, std::initializer_list<Engine::LogLevel> levels) {
        const auto& entries = log().entries();
        for (std::size_t i = from; i < entries.size(); ++i)
            if (std::find(levels.begin(), levels.end(), entries[i].level) != levels.end()) return entries[i].text;
        return {};
    }

    // Loads the scene as the game loads a level and runs its first frame, in an engine of its own so that what one
    // scene keeps across loads cannot hide another's fault. The first error logged (the loader refuses a broken
    // file, or a component refuses what the file gave it when it wakes), or empty.
    std::string SceneProblem(const fs::path& root, const std::string& name) {
        Restart();
        Engine::Resources::SetRoot(root);
        const std::string file = "Scenes/" + name + ".json";
        if (!Engine::SceneFile::Exists(name)) return file + " is missing";
        const std::size_t from = log().entries().size();
        Engine::SceneManager::LoadScene(name);
        Step();
        if (std::string problem = ProblemSince(from, {Engine::LogLevel::Error}); !problem.empty())
            return "loading " + file + ": " + problem;
        if (Engine::SceneManager::GetActiveScene().name() != name) return file + " did not load";
        return {};
    }

    // Loads a file under Resources/ by its path as the game reads it: a template into the asset store, any other
    // JSON file as the data asset its "type" names. The first error logged, or warning (a data asset's field that
    // cannot be read keeps its value with a warning), or empty.
    std::string ResourceProblem(const fs::path& root, const fs::path& file) {
        const fs::path relative = fs::relative(file, root / "Resources");
        const std::string path = (relative.parent_path() / relative.stem()).generic_string();
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        const bool isTemplate = json.is_object() && json.contains("template");
        const std::size_t from = log().entries().size();
        const bool loaded = isTemplate ? Engine::SceneFile::LoadTemplate(path) != nullptr
                                       : Engine::Resources::Load<Engine::DataAsset>(path) != nullptr;
        if (std::string problem = ProblemSince(from, {Engine::LogLevel::Error, Engine::LogLevel::Warning});
            !problem.empty())
            return problem;
        if (!loaded) return "Resources/" + path + ".json did not load";
        return {};
    }

    // Every scene, then every JSON file under Resources/, in name order: the first problem found, or empty.
    std::string CheckAssets(const fs::path& root) {
        std::vector<fs::path> scenes, resources;
        for (const auto& entry : fs::directory_iterator(root / "Scenes"))
            if (entry.path().extension() == ".json") scenes.push_back(entry.path());
        for (const auto& entry : fs::recursive_directory_iterator(root / "Resources"))
            if (entry.is_regular_file() && entry.path().extension() == ".json") resources.push_back(entry.path());
        std::sort(scenes.begin(), scenes.end());
        std::sort(resources.begin(), resources.end());
        for (const fs::path& scene : scenes)
            if (std::string problem = SceneProblem(root, scene.stem().string()); !problem.empty()) return problem;
        Restart();
        Engine::Resources::SetRoot(root);
        for (const fs::path& file : resources)
            if (std::string problem = ResourceProblem(root, file); !problem.empty()) return problem;
        return {};
    }

    static void WriteFile(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

TEST_F(AssetCheckTest, EverySceneTemplateAndDataAssetLoadsAsTheGameLoadsIt) {
    const std::string problem = CheckAssets(SourceAssets());
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST_F(AssetCheckTest, EverySceneTheMetadataOffersExistsAndLoads) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    std::vector<std::string> offered{metadata->titleScreenSceneName};
    for (const auto& episode : metadata->episodes)
        for (const auto& level : episode.levels)
            if (level) offered.push_back(level->sceneName);
    for (const auto& map : metadata->multiplayerMaps)
        if (map) offered.push_back(map->sceneName);
    ASSERT_GE(metadata->multiplayerMaps.size(), 2u) << "the map vote needs two maps to choose from";
    for (const std::string& name : offered) {
        const std::string problem = SceneProblem(SourceAssets(), name);
        ASSERT_TRUE(problem.empty()) << "the metadata offers " << name << ": " << problem;
    }
}

// A folder of good files and one broken one: the check names the broken file in the loader's own words.
TEST_F(AssetCheckTest, TheFirstBrokenFileFailsTheCheckWithItsOwnError) {
    const std::string goodScene = R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider"}]}]})";
    const std::string goodTemplate = R"({"template": {"name": "Crate", "components": [{"type": "BoxCollider"}]}})";
    struct Case {
        const char* name;
        std::string file, text, expected;
    };
    const std::vector<Case> cases = {
        {"a scene that is not JSON", "Scenes/Broken.json", "{\"objects\": [", "Scenes/Broken.json is not valid JSON"},
        {"a scene with an unknown component", "Scenes/Broken.json",
         R"({"objects": [{"name": "Thing", "components": [{"type": "NoSuchComponent"}]}]})", "Scenes/Broken.json"},
        {"a scene naming a missing template", "Scenes/Broken.json",
         R"({"objects": [{"name": "LevelCommon", "components": [{"type": "PlayerManager",
             "_playerTemplate": {"asset": "Players/Nobody"}}]}]})",
         "Resources/Players/Nobody.json"},
        {"a template with a field of the wrong kind", "Resources/Props/Broken.json",
         R"({"template": {"name": "Crate", "components": [{"type": "BoxCollider", "isTrigger": "yes"}]}})",
         "Resources/Props/Broken.json"},
        {"a data asset with a field of the wrong kind", "Resources/Broken.json",
         R"({"type": "GameModeMetadata", "gameModes": 5})", "Broken.json: field gameModes"},
        {"a data asset of a type that is not registered", "Resources/Broken.json", R"({"type": "NoSuchAsset"})",
         "Broken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dataFolder() / c.name;
        WriteFile(root / "Scenes" / "Good.json", goodScene);
        WriteFile(root / "Resources" / "Props" / "Crate.json", goodTemplate);
        EXPECT_EQ(CheckAssets(root), "") << "the folder without the broken file is good";
        WriteFile(root / c.file, c.text);
        const std::string problem = CheckAssets(root);
        EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
    }
}

}  // namespace
