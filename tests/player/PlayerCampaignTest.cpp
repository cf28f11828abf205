// The player on the campaign's own levels: the camera on the eye when spawned and again in the next level, the
// death camera's drift and the level restart that brings a dead single player back at its spawn point.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "framework/LayerPresets.h"
#include "game/EndOfLevelController.h"
#include "game/LevelMetadata.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerUtils.h"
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

// The shared sight tests on a level's own walls: a player is seen at its eye, a scene object at its position, only
// the level's World geometry blocks a line, and the view cone is an angle below its limit.
TEST_F(PlayerCampaignTest, SightAndViewConeTestsReadThePlayersEyeAndTheLevelsWalls) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    const Engine::Vector3 eye = player->eye()->position();
    EXPECT_NEAR(Engine::Distance(PlayerUtils::GetPlayerPosition(*player), eye), 0.0f, 1e-5f);
    EXPECT_GT(eye.y, player->transform()->position().y + 1.0f) << "the eye, not the feet";

    // The nearest wall around the eye.
    Engine::Vector3 toWall;
    float wallDistance = 1e9f;
    for (int step = 0; step < 8; ++step) {
        const float radians = step * 3.14159265f / 4;
        const Engine::Vector3 direction{std::sin(radians), 0, std::cos(radians)};
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(eye, direction, hit, 50.0f, LayerPresets::WorldMask()) &&
            hit.distance < wallDistance) {
            wallDistance = hit.distance;
            toWall = direction;
        }
    }
    ASSERT_LT(wallDistance, 50.0f) << "the level has walls around its spawn point";
    const Engine::Vector3 beyond = eye + toWall * (wallDistance + 1.0f);
    const Engine::Vector3 before = eye + toWall * (wallDistance * 0.5f);

    Engine::SceneObject* marker = Engine::SceneObject::Create("Marker");
    marker->transform()->position(beyond);
    EXPECT_FALSE(PlayerUtils::IsVisible(eye, *marker)) << "behind the wall";
    EXPECT_FALSE(PlayerUtils::IsVisible(beyond, *player));
    marker->transform()->position(before);
    EXPECT_TRUE(PlayerUtils::IsVisible(eye, *marker));
    EXPECT_TRUE(PlayerUtils::IsVisible(before, *player));

    const Engine::Vector3 look = toWall;
    const Engine::Vector3 side = Engine::Cross(Engine::Vector3(0, 1, 0), look);
    struct Cone {
        const char* what;
        float degreesOff, cone;
        bool inside;
    } cones[] = {
        {"straight ahead", 0, 7, true},
        {"four degrees off a seven-degree cone", 4, 7, true},
        {"ten degrees off", 10, 7, false},
        {"behind", 180, 90, false},
    };
    for (const Cone& c : cones) {
        SCOPED_TRACE(c.what);
        const float radians = c.degreesOff * 3.14159265f / 180;
        const Engine::Vector3 target = eye + (look * std::cos(radians) + side * std::sin(radians)) * 3.0f;
        EXPECT_EQ(PlayerUtils::InViewCone(eye, look, c.cone, target), c.inside);
    }
    // Looking back at the player from in front of it: its eye, a metre and a half above its feet, is in the cone.
    EXPECT_TRUE(PlayerUtils::InViewCone(before, -toWall, 7, *player));
    EXPECT_FALSE(PlayerUtils::InViewCone(before, toWall, 7, *player));
}

// Outside a match's play the transition camera changes its shot every eight seconds; each change happens under
// black: every view fades to black over a quarter second, the camera moves, and the views fade back.
TEST_F(PlayerCampaignTest, ATransitionShotChangeFadesToBlackAndBack) {
    const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
    ASSERT_NE(map, nullptr);
    Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                       GameSession::MultiplayerMode::Deathmatch, 1, 1, 15, *map);
    ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
    GameController::instance()->stateMachine->state(State::DisplayScores);  // the match is over: the transition camera turns
    Step(2);
    MenuManager* menus = Manager(0);
    Menu* black = menus->fadeToBlackMenu.get();
    ASSERT_NE(black, nullptr);
    ASSERT_FALSE(black->sceneObject()->activeSelf());
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    int frame = 0;
    for (; frame < 60 * 9 && !black->sceneObject()->activeSelf(); ++frame) Step();
    ASSERT_TRUE(black->sceneObject()->activeSelf()) << "the shot changed within nine seconds";
    EXPECT_TRUE(black->isTransitioning()) << "fading in";
    const Engine::Vector3 shot = camera->transform()->position();
    Step(12);  // a fifth of a second: still black, the camera not moved yet
    EXPECT_NEAR(Engine::Distance(camera->transform()->position(), shot), 0.0f, 1e-4f);
    Step(6);
    EXPECT_GT(Engine::Distance(camera->transform()->position(), shot), 0.5f) << "the next spawn point's view";
    EXPECT_TRUE(black->isTransitioning()) << "fading back";
    Step(18);
    EXPECT_FALSE(black->sceneObject()->activeSelf()) << "the view is back";
}

}  // namespace
