// The grids of the shipped levels "E1M1" and "E1M2" are what the bake job wrote for them: baking either level
// again gives every node exactly as its file holds it, down to the last list entry and sample point.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enemies/AINodeMap.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/EngineTest.h"

namespace {

using Json = nlohmann::json;

std::filesystem::path AssetRoot() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// The AINodeMap component of the scene file, found anywhere in its object tree.
const Json* StoredGrid(const Json& objects) {
    for (const Json& object : objects) {
        if (const auto components = object.find("components"); components != object.end())
            for (const Json& c : *components)
                if (c.value("type", "") == "AINodeMap") return &c;
        if (const auto children = object.find("children"); children != object.end())
            if (const Json* found = StoredGrid(*children)) return found;
    }
    return nullptr;
}

Engine::Vector3 StoredVector(const Json& v) {
    return {v.at("x").get<float>(), v.at("y").get<float>(), v.at("z").get<float>()};
}

class ShippedGridBakeTest : public Engine::Testing::EngineTest {};

}  // namespace

TEST_F(ShippedGridBakeTest, BakingAShippedLevelAgainGivesTheGridItsFileHolds) {
    for (const char* scene : {"E1M1", "E1M2"}) {
        SCOPED_TRACE(scene);
        Restart();
        Engine::Resources::SetRoot(AssetRoot());
        std::ifstream file(AssetRoot() / "Scenes" / (std::string(scene) + ".json"));
        ASSERT_TRUE(file) << "the scene file is missing";
        const Json level = Json::parse(file);
        const Json* stored = StoredGrid(level.at("objects"));
        ASSERT_NE(stored, nullptr);
        const Json& storedNodes = stored->at("_nodes");
        ASSERT_FALSE(storedNodes.empty());

        // As the bake job does it: the level loaded, one frame, the bake.
        Engine::SceneManager::LoadScene(scene);
        Step();
        AINodeMap* map = AINodeMap::instance();
        ASSERT_NE(map, nullptr);
        map->Bake();

        const auto& nodes = map->nodes();
        ASSERT_EQ(nodes.size(), storedNodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const AINode& node = *nodes[i];
            const Json& want = storedNodes[i];
            SCOPED_TRACE("node " + std::to_string(node.index));
            EXPECT_EQ(node.index, want.at("index").get<int>());
            EXPECT_EQ(node.position, StoredVector(want.at("position")));
            EXPECT_EQ(node.visibleNodes, want.at("visibleNodes").get<std::vector<std::int32_t>>());
            EXPECT_EQ(node.neighbours, want.at("neighbours").get<std::vector<std::int32_t>>());
            std::vector<Engine::Vector3> samples;
            for (const Json& p : want.at("samplePositions")) samples.push_back(StoredVector(p));
            EXPECT_EQ(node.samplePositions, samples);
            EXPECT_EQ(node.highCeiling, want.at("highCeiling").get<bool>());
            EXPECT_EQ(node.closed, want.at("closed").get<bool>());
        }
    }
}
