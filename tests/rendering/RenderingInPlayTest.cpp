// The campaign's first level as the game builds it: the level's common object picks the quality level and its draw
// distance, and every frame of play runs the effect chain on the player's camera.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Shader.h"
#include "player/CameraController.h"
#include "rendering/QualityController.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenEffectsFallback.h"
#include "rendering/ScreenMelt.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class RenderingInPlayTest : public CampaignRoadTest {};

}  // namespace

TEST_F(RenderingInPlayTest, TheLevelsCommonObjectSetsTheQualityAndThePlayersCameraRunsTheChain) {
    Starter()->StartNewSinglePlayerGame(0, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));

    QualityController* quality = QualityController::instance();
    ASSERT_NE(quality, nullptr) << "the level's common object carries the quality controller";
    EXPECT_EQ(quality->sceneObject()->tag(), "LevelCommon");
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 2) << "the stored default setting";
    EXPECT_EQ(Engine::Shader::globalMaximumLOD(), 250);
    ASSERT_TRUE(quality->customSettings());

    Engine::Camera* camera = CameraController::instance()->GetPlayerCamera(0);
    ASSERT_NE(camera, nullptr);
    ScreenEffects* chain = camera->GetComponent<ScreenEffects>();
    ASSERT_NE(chain, nullptr) << "the player's camera is made from a main camera that carries the chain";
    EXPECT_NE(camera->GetComponent<ScreenEffectsFallback>(), nullptr);
    ScreenMelt* melt = camera->GetComponent<ScreenMelt>();
    ASSERT_NE(melt, nullptr);
    EXPECT_FALSE(melt->enabled()) << "the melt waits for a death";
    EXPECT_FLOAT_EQ(camera->farClipPlane, quality->customSettings()->drawDistance);
    EXPECT_NEAR(Engine::RenderSettings::fogDensity(), 1.8616487f / quality->customSettings()->drawDistance, 1e-7f);

    Engine::RenderLog::enabled(true);
    Engine::RenderLog::Clear();
    Step();
    int balance = 0;
    for (const auto& entry : Engine::RenderLog::entries())
        if (entry.kind == Engine::RenderLogKind::Blit && entry.name == "ColourBalance") ++balance;
    EXPECT_EQ(balance, 1) << "one colour balance a frame: the single player's camera";
}
