// The enemy actor: its difficulty-scaled rate of fire and its death: leaving the level, the Nightmare return of a placed enemy, and a spawner's enemy that
// reports to its spawner instead.
#include <gtest/gtest.h>

#include <filesystem>

#include "EnemyFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "player/Weapon.h"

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

// The return fades the body in through the game's dissolve settings, over the level restart that puts it back
// whole, and then gives the body its own shader back; the GUI's sprites under the enemy keep their look.
TEST_F(EnemyDeathTest, ANightmareReturnDissolvesTheBodyInThroughTheLevelsDissolveSettings) {
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(metadata->dissolveShader.get(), nullptr);
    ASSERT_NE(metadata->dissolveTexture.get(), nullptr);
    ASSERT_FLOAT_EQ(metadata->dissolveSpeed, 1);

    Enemy* enemy = Placed(GameSession::Difficulty::Nightmare);
    Engine::Material skin("Skin");
    skin.shaderName = "Standard";
    Engine::SceneObject* body = Engine::SceneObject::Create("Body");
    body->transform()->parent(enemy->transform());
    auto* bodyRenderer = body->AddComponent<Engine::MeshRenderer>();
    bodyRenderer->sharedMaterial(&skin);
    Engine::Material label("Label");
    Engine::SceneObject* tag = Engine::SceneObject::Create("Tag");
    tag->transform()->parent(enemy->transform());
    auto* tagRenderer = tag->AddComponent<Engine::MeshRenderer>();
    tagRenderer->sharedMaterial(&label);
    tag->AddComponent<Engine::GuiSprite>();

    Step(2);
    enemy->health()->KillImmediate();
    Step(60 * 20);  // the twenty seconds of the wait, less the frames the return itself takes
    for (int frame = 0; frame < 120 && !enemy->sceneObject()->activeSelf(); ++frame)
        Step(1);
    ASSERT_TRUE(enemy->sceneObject()->activeSelf());

    Engine::Material* own = bodyRenderer->sharedMaterial();
    ASSERT_NE(own, &skin) << "the fade works on the body's own copy, not the shared material";
    EXPECT_EQ(own->shaderName, metadata->dissolveShader->name());
    EXPECT_EQ(own->GetTexture("_DissolveTex"), metadata->dissolveTexture.get());
    EXPECT_LT(own->GetFloat("_Dissolve"), 0.1f);
    EXPECT_EQ(skin.shaderName, "Standard");
    EXPECT_EQ(tagRenderer->sharedMaterial(), &label) << "a GUI sprite is left alone";

    Step(30);
    EXPECT_NEAR(own->GetFloat("_Dissolve"), 0.5f, 0.06f);
    EXPECT_EQ(own->shaderName, metadata->dissolveShader->name());
    Step(40);
    EXPECT_GE(own->GetFloat("_Dissolve"), 1.0f);
    EXPECT_EQ(own->shaderName, "Standard") << "the body's own shader comes back once the fade is done";
}

TEST_F(EnemyDeathTest, OnHardAKilledEnemyStaysAway) {
    Enemy* enemy = Placed(GameSession::Difficulty::Hard);
    Step(2);
    enemy->health()->KillImmediate();
    Step(60 * 25);
    EXPECT_FALSE(enemy->sceneObject()->activeSelf());
}

TEST_F(EnemyDeathTest, TheDifficultyScalesTheRateOfFireFromItsStartingValueOnly) {
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    Engine::SceneObject::Create("Session")->AddComponent<GameSession>()->difficulty = GameSession::Difficulty::Hard;
    LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    metadata->hardDifficultyMultipliers.rangedRateOfFire = 0.5f;
    Engine::SceneObject* object = Engine::SceneObject::Create("Gunner");
    object->SetActive(false);
    object->AddComponent<ActorHealth>();
    Enemy* enemy = object->AddComponent<Enemy>();
    Weapon* gun = Engine::SceneObject::Create("Gun")->AddComponent<Weapon>();
    gun->rateOfFire(0.4f);
    enemy->weapon = gun;
    object->SetActive(true);
    Step(1);
    EXPECT_FLOAT_EQ(gun->rateOfFire(), 0.2f);
    enemy->ResetDifficultyVariables();
    enemy->ResetDifficultyVariables();
    EXPECT_FLOAT_EQ(gun->rateOfFire(), 0.2f);
}

// The facing toward the entrance keeps the larger horizontal axis of the direction, z on a tie.
TEST(EnemyFacingTest, TheFacingSnapsToTheLargerAxisOfTheDirection) {
    const struct {
        Vector3 direction;
        Vector3 forward;
    } cases[] = {
        {{3, 0, -3}, {0, 0, -1}},  // a tie keeps z
        {{-5, 2, 1}, {-1, 0, 0}},  // height plays no part
        {{0.5f, 0, 4}, {0, 0, 1}},
        {{0, 7, 0}, {0, 0, 1}},  // no horizontal part: the identity
    };
    for (const auto& c : cases) {
        const Vector3 forward = Enemy::AxisRotationToward(c.direction) * Vector3(0, 0, 1);
        EXPECT_NEAR(Engine::Distance(forward, c.forward), 0, 1e-5f)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
    }
}

}  // namespace
