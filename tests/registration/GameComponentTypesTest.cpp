// The game's component types that the census accounts for: the game folders' concrete components, none of the
// engine's, no abstract base and no record or data asset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "registration/RegisterGameTypes.h"

TEST(GameComponentTypesTest, HoldsTheGamesConcreteComponentsOnly) {
    RegisterGameTypes();  // again: a second call keeps the list the first made
    std::vector<std::string> names;
    for (const Engine::TypeInfo* type : GameComponentTypes()) names.push_back(type->name());
    ASSERT_TRUE(std::is_sorted(names.begin(), names.end()));
    auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };

    for (const char* game : {"Player", "PlayerManager", "LevelManager", "EnemyAI", "Pickup", "HUD"})
        EXPECT_TRUE(has(game)) << game;
    for (const char* other : {"Transform", "Camera", "Collider", "AudioSource",  // the engine's
                              "DamageReceiver",                                  // an abstract base
                              "LevelMetadata"})                                  // a data asset
        EXPECT_FALSE(has(other)) << other;
}
