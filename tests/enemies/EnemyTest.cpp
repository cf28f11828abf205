// The enemy actor's death: leaving the level, the Nightmare return of a placed enemy, and a spawner's enemy that
// reports to its spawner instead.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/GameSession.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;

namespace {

class EnemyDeathTest : public EnemyTest {
protected:
    Enemy* Placed(GameSession::Difficulty difficulty) {
        Engine::SceneObject::Create("Session")->AddComponent<GameSession>()->difficulty = difficulty;
        Engine::SceneObject* object = Engine::SceneObject::Create("Grunt");
        object->transform()->position(Vector3(4, 0, 2));
        object->AddComponent<ActorHealth>();
        return object->AddComponent<Enemy>();
    }
};

TEST_F(EnemyDeathTest, APlacedEnemyKilledOnNightmareReturnsAfterTwentySecondsAtItsStart) {
    Enemy* enemy = Placed(GameSession::Difficulty::Nightmare);
    Step(2);
    enemy->transform()->position(Vector3(9, 0, 9));
    enemy->health()->KillImmediate();
    Step(2);
    EXPECT_FALSE(enemy->sceneObject()->activeSelf());
    Step(60 * 19);
    EXPECT_FALSE(enemy->sceneObject()->activeSelf());
    Step(60 * 2);
    ASSERT_TRUE(enemy->sceneObject()->activeSelf());
    EXPECT_FALSE(enemy->health()->isDead);
    EXPECT_NEAR(Engine::Distance(enemy->transform()->position(), Vector3(4, 0, 2)), 0, 1e-4f);
}

TEST_F(EnemyDeathTest, OnHardAKilledEnemyStaysAway) {
    Enemy* enemy = Placed(GameSession::Difficulty::Hard);
    Step(2);
    enemy->health()->KillImmediate();
    Step(60 * 25);
    EXPECT_FALSE(enemy->sceneObject()->activeSelf());
}

}  // namespace
