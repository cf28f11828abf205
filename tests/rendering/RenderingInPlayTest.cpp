// The campaign's first level as the game builds it: the level's common object picks the quality level and its draw
// distance, every frame of play runs the effect chain on the player's camera, and the blurred capture's debug
// preview shows on the menu's backdrop.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiSprite.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/RenderLog.h"
#include "engine/rendering/Shader.h"
#include "framework/SaveGameManager.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "rendering/CaptureBlurredShot.h"
#include "rendering/QualityController.h"
#include "rendering/ScreenEffects.h"
#include "rendering/ScreenEffectsFallback.h"
#include "rendering/ScreenMelt.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class RenderingInPlayTest : public CampaignRoadTest {};

}  // namespace

TEST_F(RenderingInPlayTest, TheLevelsCommonObjectSetsTheQualityAndThePlayersCameraRunsTheChain) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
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

namespace {

Player* LocalPlayer() {
    const PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(0) : nullptr;
}

float Property(ScreenEffects* chain, const char* name) { return chain->_colourBalanceMaterial->GetFloat(name); }

}  // namespace

// The player drives its camera's chain: the stored brightness when it takes the camera, the weapon camera as an extra
// camera once a weapon is held, and the colour from its health.
TEST_F(RenderingInPlayTest, ThePlayerDrivesItsCamerasChain) {
    SaveGameManager::instance()->globalSaveData.at(0)->brightness = 0.7f;
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Step(5);  // past the chain's start routine

    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Engine::Camera* camera = CameraController::instance()->GetPlayerCamera(0);
    ScreenEffects* chain = camera->GetComponent<ScreenEffects>();
    ASSERT_EQ(player->screenEffects(), chain);
    EXPECT_FLOAT_EQ(Property(chain, "_Brightness"), 0.7f);

    Engine::Camera* weaponCamera = player->GetComponent<PlayerWeapon>()->weaponCamera();
    ASSERT_NE(weaponCamera, nullptr);
    ASSERT_EQ(chain->additionalCameras.size(), 1u);
    EXPECT_EQ(chain->additionalCameras[0].get(), weaponCamera);
    EXPECT_FALSE(weaponCamera->enabled()) << "the chain draws the weapon camera, not the engine";

    auto hit = std::make_shared<DamageInfo>();
    hit->damageAmount = 1;
    player->actorHealth->health = 10;
    player->OnDamageInflicted(hit);
    EXPECT_FLOAT_EQ(chain->saturation(), 0.4f);
    EXPECT_FLOAT_EQ(Property(chain, "_Saturation"), 0.4f);
}

// A death drains the picture, melts the screen as the level restarts, and the restart gives the colour back.
TEST_F(RenderingInPlayTest, ADeathMeltsTheScreenAndTheRestartRestoresTheColour) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Step(5);
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    Engine::Camera* camera = CameraController::instance()->GetPlayerCamera(0);
    ScreenEffects* chain = camera->GetComponent<ScreenEffects>();
    ScreenMelt* melt = camera->GetComponent<ScreenMelt>();
    ASSERT_NE(melt, nullptr);

    player->actorHealth->KillImmediate();
    EXPECT_FLOAT_EQ(chain->saturation(), 0);
    bool melted = false;
    for (int i = 0; i < 600 && !melted; ++i) {
        Step();
        melted = melt->enabled();
    }
    EXPECT_TRUE(melted) << "the restart after a death melts the screen";
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Step(5);
    ASSERT_NE(LocalPlayer(), nullptr);
    EXPECT_FLOAT_EQ(LocalPlayer()->screenEffects()->saturation(), 1);
}

// Becoming the mutant fades the player's camera into mutant vision over a second of real time.
TEST_F(RenderingInPlayTest, BecomingTheMutantFadesInTheMutantVision) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Step(5);
    Player* player = LocalPlayer();
    ASSERT_NE(player, nullptr);
    ScreenEffects* chain = player->screenEffects();
    ASSERT_NE(chain, nullptr);
    EXPECT_FLOAT_EQ(Property(chain, "_Mutant"), 0);
    player->SetIsMutant(true, false);
    StepSeconds(1.2f);
    EXPECT_FLOAT_EQ(Property(chain, "_Mutant"), 1);
    EXPECT_FLOAT_EQ(Property(chain, "_Saturation"), chain->_mutantSaturation);
}

// A developer who points the menu manager's capture at its backdrop sees a fresh capture of the player's cameras on
// it every frame, the whole of it, whatever part of its texture the backdrop's sprite showed before.
TEST_F(RenderingInPlayTest, TheCapturesDebugPreviewShowsTheWholeFreshCaptureOnItsSprite) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    const auto captures = Engine::FindObjectsOfType<CaptureBlurredShot>();
    ASSERT_FALSE(captures.empty()) << "the menu manager carries the capture";
    CaptureBlurredShot* capture = captures.front();
    Engine::Transform* backdrop = capture->transform()->Find("Backdrop");
    ASSERT_NE(backdrop, nullptr);
    Engine::Renderer* renderer = backdrop->GetComponent<Engine::Renderer>();
    Engine::GuiSprite* sprite = backdrop->GetComponent<Engine::GuiSprite>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(sprite, nullptr);
    sprite->SetUVs({0.25f, 0.25f, 0.5f, 0.5f});

    capture->_debugTargetRenderer = renderer;
    Step();
    ASSERT_NE(capture->debugCapture(), nullptr) << "a capture of the first local player";
    EXPECT_EQ(renderer->material()->mainTexture(), capture->debugCapture().get());
    EXPECT_EQ(sprite->uvRect(), (Engine::Rect{0, 0, 1, 1}));
    const Engine::Texture* first = capture->debugCapture().get();
    Step();
    EXPECT_NE(capture->debugCapture().get(), first) << "a fresh one each frame";
    EXPECT_EQ(renderer->material()->mainTexture(), capture->debugCapture().get());
}
