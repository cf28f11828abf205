// The first-person weapon model on the campaign's own player: the holder makes the held weapon's model from its
// template under the model root, the shots leave from the model's muzzle, and its flash shows while the weapon fires.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Renderer.h"
#include "input/Gamepad.h"
#include "input/IGamepadBackend.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

// Local player 0's pad with its right trigger held while a test asks.
class TriggerPad : public IGamepadBackend {
public:
    bool trigger = false;
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "Stand-in"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Vector2 GetAnalogStick(Gamepad::AnalogStick, int) override { return {0, 0}; }
    bool GetButton(Gamepad::Button button, int playerNumber) override {
        return playerNumber == 0 && button == Gamepad::Button::RightTrigger && trigger;
    }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

class WeaponModelCampaignTest : public CampaignRoadTest {
protected:
    void SetUp() override {
        CampaignRoadTest::SetUp();
        pad = std::make_shared<TriggerPad>();
        Gamepad::RegisterBackend(pad);
    }
    void TearDown() override {
        Gamepad::UnregisterBackend(pad);
        CampaignRoadTest::TearDown();
    }

    // Whether any renderer below the model's flash is switched on.
    static bool FlashShows(const WeaponModel& model) {
        for (const Engine::Renderer* renderer : model.muzzleFlash->GetComponentsInChildren<Engine::Renderer>(true))
            if (renderer->enabled()) return true;
        return false;
    }

    std::shared_ptr<TriggerPad> pad;
};

TEST_F(WeaponModelCampaignTest, TheHeldPistolShowsItsModelFiresFromItsMuzzleAndFlashesOnlyWhileItFires) {
    StartNewGameAt("E1M1", false, GameSession::Difficulty::Medium);
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M1"));
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    PlayerWeapon* holder = player->GetComponent<PlayerWeapon>();
    ASSERT_NE(holder, nullptr);
    // Past the draw of the starting weapon (which equips it once more) and its cooldown.
    const auto settled = [holder] {
        const Weapon* held = holder->currentWeapon();
        return held && holder->selectedWeapon() == held && held->isReady();
    };
    for (int i = 0; i < 180 && !settled(); ++i) Step();
    Weapon* pistol = holder->currentWeapon();
    ASSERT_NE(pistol, nullptr);
    ASSERT_TRUE(pistol->isReady());
    EXPECT_EQ(pistol->sceneObject()->name(), "Pistol");

    // The model the holder made from the pistol's template, under the model root, given to the weapon.
    WeaponModel* model = holder->currentWeaponModel();
    ASSERT_NE(model, nullptr) << "the pistol's template names no first-person model";
    EXPECT_EQ(pistol->weaponModel.get(), model);
    ASSERT_NE(model->transform()->parent(), nullptr);
    EXPECT_EQ(model->transform()->parent()->sceneObject()->name(), "WeaponModelRoot");
    EXPECT_TRUE(model->sceneObject()->activeInHierarchy());
    ASSERT_NE(model->weaponMuzzle.get(), nullptr);
    ASSERT_NE(model->muzzleFlash.get(), nullptr);
    EXPECT_FALSE(FlashShows(*model)) << "the flash is dark until a shot";

    // Shots leave from the model's muzzle, ahead of the weapon itself.
    Vector3 shotPosition, shotVector;
    pistol->GetShotPositionAndVector(shotPosition, shotVector, 0);
    const Vector3 muzzle = model->weaponMuzzle->position();
    EXPECT_NEAR(Engine::Distance(shotPosition, muzzle), 0, 1e-4f);
    EXPECT_GT(Engine::Distance(muzzle, pistol->transform()->position()), 0.1f);

    // Holding the trigger fires the pistol and its flash shows; released, the flash goes dark again.
    pad->trigger = true;
    bool flashed = false;
    for (int i = 0; i < 60 && !flashed; ++i) {
        Step();
        flashed = FlashShows(*model);
    }
    EXPECT_TRUE(flashed);
    EXPECT_LT(pistol->GetAmmoCount(), 100) << "the pistol fired";
    pad->trigger = false;
    Step(60);
    EXPECT_FALSE(FlashShows(*model));

    // The flash's roll is for the eye: showing it leaves the game's random stream where it was, so a run with a
    // model shown draws the same damage rolls as one without.
    const Engine::Random::State before = Engine::Random::state();
    model->SetMuzzleFlashEnabled(true);
    EXPECT_TRUE(FlashShows(*model));
    EXPECT_EQ(Engine::Random::state(), before);
    model->SetMuzzleFlashEnabled(false);
}

}  // namespace
