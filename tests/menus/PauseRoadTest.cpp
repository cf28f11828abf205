// The pause road in a played level: the pad's start button opens the pause menu over a blurred still of the game,
// which stops at the capture while the still fades in on real time and the cameras go off; start again brings the
// cameras back, fades the still out and lets the game run. In co-op the game runs on under the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/MultiAudioManager.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiSprite.h"
#include "engine/input/GamepadDevices.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "hud/HUD.h"
#include "menus/Menu.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

class PauseRoadTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        MenuManager::menuChanged = [this](const MenuManager&, const Menu* from, const Menu* to) {
            changes.push_back(std::string(from ? from->sceneObject()->name() : "none") + " -> " +
                              (to ? to->sceneObject()->name() : "none"));
        };
    }
    void TearDown() override {
        MenuManager::menuChanged = nullptr;
        CampaignRoadTest::TearDown();
    }

    struct Cameras {
        Engine::Camera* world = nullptr;
        Engine::Camera* weapon = nullptr;
        Engine::Camera* hud = nullptr;
        // On as in play: the world and HUD cameras enabled, the weapon camera's object active.
        std::vector<bool> state() const {
            return {world && world->enabled(), weapon && weapon->sceneObject()->activeSelf(), hud && hud->enabled()};
        }
    };
    static Cameras CamerasOf(int index) {
        Cameras c;
        const Player* player = PlayerManager::instance()->GetLocalPlayer(index);
        c.world = CameraController::instance()->GetPlayerCamera(index);
        if (const PlayerWeapon* weapon = player->GetComponent<PlayerWeapon>()) c.weapon = weapon->weaponCamera();
        if (const HUD* hud = player->playerHUD.get()) c.hud = hud->GetComponentInChildren<Engine::Camera>(true);
        return c;
    }

    void PressStart(Engine::GamepadDeviceId pad) {
        Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Command, true);
        Step();
        Engine::GamepadDevices::QueueButton(pad, Engine::GamepadDeviceButton::Command, false);
    }
    void StepRealSeconds(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60.0f) StepSeconds(1.0f / 60.0f);
    }
    static float GameVolume() { return MultiAudioManager::instance()->gameVolume(); }

    std::vector<std::string> changes;
};

TEST_F(PauseRoadTest, StartPausesTheLevelBehindABlurredStillAndStartAgainResumesIt) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    const Engine::GamepadDeviceId pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
    MenuManager* manager = Manager(0);
    StepRealSeconds(0.6f);  // the loading screen's backdrop fades away as play begins
    ASSERT_FALSE(manager->isChanging());
    const Cameras cameras = CamerasOf(0);
    ASSERT_TRUE(cameras.world && cameras.weapon && cameras.hud);
    const std::vector<bool> on{true, true, true}, off{false, false, false};
    ASSERT_EQ(cameras.state(), on);
    changes.clear();

    PressStart(pad);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f) << "the game stops at the capture";
    ASSERT_NE(manager->backdropTexture(), nullptr) << "the player and weapon cameras were captured";
    EXPECT_EQ(cameras.state(), on) << "the cameras stay on while the still fades in";
    EXPECT_FLOAT_EQ(GameVolume(), 0.0f);
    StepRealSeconds(0.4f);
    EXPECT_FALSE(manager->isOpen()) << "the fade takes half a second of real time, paused or not";
    StepRealSeconds(0.15f);
    ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get());
    EXPECT_EQ(cameras.state(), off);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    const std::weak_ptr<Engine::Texture> firstStill = manager->backdropTexture();

    PressStart(pad);
    EXPECT_EQ(cameras.state(), on) << "the cameras come back before the still fades out";
    EXPECT_FALSE(manager->isOpen());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
    StepRealSeconds(0.55f);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(GameVolume(), 1.0f);
    EXPECT_FALSE(manager->_captureEffectSprite->renderer()->enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"none -> PauseMenu", "PauseMenu -> none"}));

    // A second pause takes a fresh still and lets the first one go.
    PressStart(pad);
    StepRealSeconds(0.55f);
    ASSERT_TRUE(manager->isOpen());
    EXPECT_TRUE(firstStill.expired()) << "the previous capture is freed";
    EXPECT_NE(manager->backdropTexture(), nullptr);
}

TEST_F(PauseRoadTest, InCoopTheGameRunsOnUnderTheMenuWhileThatPlayersCamerasGoOff) {
    StartNewGameAt("E1M1", true, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    MenuManager* manager = Manager(1);
    ASSERT_NE(manager, nullptr);
    StepRealSeconds(0.6f);
    const Cameras second = CamerasOf(1), first = CamerasOf(0);
    manager->Show(manager->pauseMenu.get());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    StepRealSeconds(0.55f);
    ASSERT_EQ(manager->currentMenu(), manager->pauseMenu.get());
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f) << "co-op is not paused";
    EXPECT_EQ(second.state(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(first.state(), (std::vector<bool>{true, true, true})) << "the other player plays on";
    // The still keeps the turned half view's shape, not the whole screen's.
    EXPECT_FLOAT_EQ(manager->_captureEffectSprite->height(), 768.0f);
    EXPECT_NE(manager->_captureEffectSprite->width(), 1366.0f);
}

}  // namespace
