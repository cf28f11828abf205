// The player on the campaign's own levels: the camera on the eye when spawned and again in the next level, the
// death camera's drift and the level restart that brings a dead single player back at its spawn point.
#include <gtest/gtest.h>

#include "engine/rendering/Camera.h"
#include "framework/LayerPresets.h"
#include "game/EndOfLevelController.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;

class PlayerCampaignTest : public CampaignRoadTest {
protected:
    static Player* LocalPlayer() { return PlayerManager::instance()->GetLocalPlayer(0); }
    static Engine::Camera* PlayerCamera() {
        const CameraController* cameras = CameraController::instance();
        return cameras ? cameras->GetPlayerCamera(0) : nullptr;
    }
    static float Roll(const Engine::Transform* eye) {
        const float z = eye->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST_F(PlayerCampaignTest, ADeadSinglePlayersViewSinksAndTiltsThenTheRestartBringsItBackAtItsSpawnPoint) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Engine::Transform* eye = player->eye();
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(PlayerCamera(), nullptr);
    EXPECT_EQ(PlayerCamera()->transform()->parent(), eye);
    const Engine::Vector3 spawn = player->transform()->position();
    const Engine::Vector3 eyeHeight = eye->localPosition();

    player->transform()->position(spawn + Engine::Vector3(2, 0, 2));
    Step();
    player->actorHealth->KillImmediate();
    Step(60);
    ASSERT_TRUE(player->actorHealth->isDead);
    EXPECT_NEAR(Engine::Distance(eye->position(), player->_deathEyePosition->position()), 0.0f, 1e-3f)
        << "the eye sank to the floor";
    EXPECT_NEAR(Roll(eye), player->deathCameraRoll(), 0.1f) << "and tilted by the death's angle";
    EXPECT_EQ(PlayerCamera()->transform()->parent(), eye);

    for (int i = 0; i < 600 && player->actorHealth->isDead; ++i) Step();
    ASSERT_FALSE(player->actorHealth->isDead) << "the level restarted";
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1", 60));
    Step();
    EXPECT_NEAR(player->transform()->position().x, spawn.x, 1e-3f);
    EXPECT_NEAR(player->transform()->position().z, spawn.z, 1e-3f);
    EXPECT_EQ(player->sceneObject()->layer(), LayerPresets::Player());
    EXPECT_FLOAT_EQ(player->actorHealth->health, 100.0f);
    EXPECT_NEAR(Engine::Distance(eye->localPosition(), eyeHeight), 0.0f, 1e-4f);
    EXPECT_NEAR(Roll(eye), 0.0f, 1e-3f);
    EXPECT_EQ(PlayerCamera()->transform()->parent(), eye);
    EXPECT_EQ(LocalPlayer(), player) << "nobody is spawned again";
}

TEST_F(PlayerCampaignTest, APlayerCarriedIntoTheNextLevelKeepsItsCameraOnItsEye) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = LocalPlayer();
    player->transform()->SetPositionAndRotation({1, 0, 29}, Engine::LookRotation(Engine::Vector3Back));
    ASSERT_TRUE(StepUntil(State::DisplayScores, "E1M1", 600));
    EndOfLevelController* endOfLevel = Manager(0)->endOfLevelController.get();
    ASSERT_TRUE(StepUntil(State::Starting, "E1M2", 300));
    for (int i = 0; i < 60 && !endOfLevel->isShowingContinueButton(); ++i) Step();
    endOfLevel->ContinuePressed();
    ASSERT_TRUE(StepUntil(State::Playing, "E1M2", 60)) << "the screen's hiding ends with the menus settled";
    Step();

    ASSERT_EQ(LocalPlayer(), player);
    Engine::Camera* camera = PlayerCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->transform()->parent(), player->eye());
    EXPECT_TRUE(camera->sceneObject()->activeInHierarchy());
    EXPECT_EQ(camera->cullingMask & (1u << Player::ModelLayer(0)), 0u) << "the own body stays hidden";
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

}  // namespace
