// The match maps the metadata offers, as their files hold them: what a match needs on each (the level managers,
// the vote, four spawn points, health and weapon pickups, views with ids of their own), a stored grid that is what
// a bake makes of the map and reaches every spawn point and pickup, and bots that play MP02 to the frag limit.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/DeathmatchJob.h"
#include "app/RunnerOptions.h"
#include "enemies/AINodeMap.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineTest.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/Pickup.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

namespace {

class MatchMapsTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(RunnerOptions::DefaultAssetsFolder());
    }

    // The scene names of the metadata's maps, read before any load replaces the engine's assets.
    static std::vector<std::string> Maps() {
        std::vector<std::string> maps;
        if (const LevelMetadata* metadata = LevelMetadata::instance())
            for (const auto& map : metadata->multiplayerMaps)
                if (map) maps.push_back(map->sceneName);
        return maps;
    }

    void Load(const std::string& map) {
        Restart();
        Engine::Resources::SetRoot(RunnerOptions::DefaultAssetsFolder());
        Engine::SceneManager::LoadScene(map);
        Step();
    }
};

struct BakedNode {
    int index;
    Engine::Vector3 position;
    std::vector<std::int32_t> visible, neighbours;
    bool operator==(const BakedNode&) const = default;
};

std::vector<BakedNode> Nodes(const AINodeMap& map) {
    std::vector<BakedNode> nodes;
    for (const auto& node : map.nodes())
        nodes.push_back({node->index, node->position, node->visibleNodes, node->neighbours});
    return nodes;
}

// The node indices the grid's neighbour links reach from one node.
std::set<int> Reachable(const AINodeMap& map, const AINode& from) {
    std::set<int> seen{from.index};
    std::vector<int> work{from.index};
    while (!work.empty()) {
        const AINodeMap::NodePtr node = map.GetNode(work.back());
        work.pop_back();
        if (!node) continue;
        for (const std::int32_t next : node->neighbours)
            if (seen.insert(next).second) work.push_back(next);
    }
    return seen;
}

TEST_F(MatchMapsTest, EveryMapHoldsWhatAMatchNeeds) {
    const std::vector<std::string> maps = Maps();
    ASSERT_GE(maps.size(), 2u);
    for (const std::string& map : maps) {
        SCOPED_TRACE(map);
        Load(map);
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), map);
        EXPECT_NE(GameController::instance(), nullptr);
        EXPECT_NE(LevelManager::instance(), nullptr);
        EXPECT_NE(ScoreController::instance(), nullptr);
        EXPECT_NE(PlayerManager::instance(), nullptr);
        const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
        ASSERT_NE(voting, nullptr);
        EXPECT_NE(voting->GetComponent<MultiplayerView>(), nullptr);
        const Engine::SceneObject* common = Engine::SceneObject::FindWithTag("LevelCommon");
        ASSERT_NE(common, nullptr);
        ASSERT_NE(common->GetComponent<MultiplayerView>(), nullptr);

        // Views with ids of their own: a shared id would send one object's calls to another.
        std::map<int, std::string> ids;
        for (const MultiplayerView* view : Engine::FindObjectsOfType<MultiplayerView>(true)) {
            const auto [at, added] = ids.emplace(view->viewID(), view->sceneObject()->name());
            EXPECT_TRUE(added) << "view id " << view->viewID() << " on " << at->second << " and "
                               << view->sceneObject()->name();
        }

        const std::vector<Engine::SceneObject*> spawnPoints = Engine::SceneObject::FindObjectsWithTag("SpawnPoint");
        EXPECT_EQ(spawnPoints.size(), 4u) << "one spawn point for each of four players";
        int health = 0, weapons = 0;
        std::vector<const Engine::SceneObject*> pickups;
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>()) {
            health += pickup->_rewardType == Pickup::RewardType::Health;
            weapons += pickup->_rewardType == Pickup::RewardType::Weapon && pickup->_rewardedWeapon.get();
            EXPECT_NE(pickup->GetComponent<MultiplayerView>(), nullptr) << pickup->sceneObject()->name();
            pickups.push_back(pickup->sceneObject());
        }
        EXPECT_GE(health, 1);
        EXPECT_GE(weapons, 2);

        // Every spawn point and pickup stands by a node, and the grid's links join them all.
        const AINodeMap* grid = AINodeMap::instance();
        ASSERT_NE(grid, nullptr);
        ASSERT_FALSE(grid->nodes().empty()) << "the grid is not baked";
        ASSERT_FALSE(spawnPoints.empty());
        const AINodeMap::NodePtr first = grid->GetClosestNode(spawnPoints.front()->transform()->position());
        ASSERT_NE(first, nullptr);
        const std::set<int> reachable = Reachable(*grid, *first);
        std::vector<const Engine::SceneObject*> places(spawnPoints.begin(), spawnPoints.end());
        places.insert(places.end(), pickups.begin(), pickups.end());
        for (const Engine::SceneObject* place : places) {
            const Engine::Vector3 at = place->transform()->position();
            const AINodeMap::NodePtr node = grid->GetClosestNode(at);
            ASSERT_NE(node, nullptr) << place->name();
            EXPECT_LE(Engine::Distance({at.x, 0, at.z}, node->position), 1.5f * grid->spacing()) << place->name();
            EXPECT_TRUE(reachable.count(node->index)) << place->name() << " cannot be reached on the grid";
        }
    }
}

// The stored grid is what a bake makes of the map as it stands: a map edited without a new bake fails here.
TEST_F(MatchMapsTest, EveryMapsStoredGridIsWhatABakeMakesOfIt) {
    for (const std::string& map : Maps()) {
        SCOPED_TRACE(map);
        Load(map);
        AINodeMap* grid = AINodeMap::instance();
        ASSERT_NE(grid, nullptr);
        const std::vector<BakedNode> stored = Nodes(*grid);
        grid->Bake();
        const std::vector<BakedNode> baked = Nodes(*grid);
        ASSERT_EQ(baked.size(), stored.size()) << "nodes";
        for (std::size_t i = 0; i < baked.size(); ++i)
            if (!(baked[i] == stored[i])) {
                ADD_FAILURE() << "the stored node " << stored[i].index << " is not the baked one";
                break;
            }
    }
}

// With the scripted player standing still, and with its brain thinking too (the runner's --auto-bots).
TEST_F(MatchMapsTest, BotsPlayADeathmatchOnMP02ToItsFragLimit) {
    for (const bool autoBots : {false, true}) {
        SCOPED_TRACE(autoBots ? "auto-bots" : "scripted");
        Restart();
        Engine::Resources::SetRoot(RunnerOptions::DefaultAssetsFolder());
        DeathmatchJob::Settings settings;
        settings.map = "MP02";
        settings.autoBots = autoBots;
        settings.fragLimit = 5;
        settings.maxSimulatedSeconds = 900;
        ASSERT_TRUE(DeathmatchJob::SetUpMatch(DeathmatchJob::RoomServiceChoice::Offline, settings));
        ASSERT_EQ(Engine::SceneManager::GetActiveScene().name(), "MP02");
        const DeathmatchJob::Result result = DeathmatchJob::PlayMatch(settings);
        EXPECT_TRUE(result.reachedFragLimit) << result.simulatedSeconds << " s played";
        EXPECT_EQ(result.topFrags, 5);
        EXPECT_TRUE(result.Consistent()) << result.kills << " kills, " << result.suicides << " suicides, "
                                         << result.tableFrags << " frags, " << result.tableDeaths << " deaths";
        EXPECT_NE(GameController::instance()->state(), GameController::State::Playing);
    }
}

}  // namespace
