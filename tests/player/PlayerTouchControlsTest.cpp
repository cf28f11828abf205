// The player controls reading the HUD's touch controls: the stick's movement, the look only in a running frame, the
// fire button and the switcher acting on the held weapon, the pad hiding the touch controls unless they are forced
// on and switching weapons by its buttons, and the HUD (and its template) holding its touch controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "framework/LayerPresets.h"
#include "hud/HUD.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/PlayerControls.h"
#include "player/PlayerInventory.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"
#include "tests/input/TouchFixture.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector2;

const char* const WeaponNames[] = {"Pistol", "Shotgun", "Rifle"};

class PlayerTouchControlsTest : public Testing::TouchFixture {
protected:
    PlayerControls* controls = nullptr;
    Player* player = nullptr;
    std::shared_ptr<Testing::StandInPad> pad;

    PlayerInventory* inventory = nullptr;
    PlayerWeapon* holder = nullptr;

    // The touch controls on a HUD that finds them, and the fixture's local player reading them; `armed` gives the
    // player an inventory of "Pistol", "Shotgun" and "Rifle" and a weapon holder starting with the pistol.
    void MakePlayerControls(bool armed = false) {
        MakeControls();
        HUD* hud = touch->sceneObject()->AddComponent<HUD>();
        PlayerManager* players = PlayerManager::instance();
        player = players->GetLocalPlayer(0);
        player->playerInfo = players->GetAllPlayerInfos().front();
        player->playerHUD = hud;
        Engine::SceneObject* object = player->sceneObject();
        object->SetActive(false);
        if (armed) {
            player->actorHealth = object->AddComponent<ActorHealth>();
            object->AddComponent<Actor>();
            inventory = object->AddComponent<PlayerInventory>();
            player->inventory = inventory;
            for (int index = 0; index < 3; ++index)
                inventory->selectableWeapons.emplace_back(WeaponTemplate(WeaponNames[index], index));
        }
        controls = object->AddComponent<PlayerControls>();
        if (armed) {
            holder = object->AddComponent<PlayerWeapon>();
            Engine::SceneObject* shootPoint = Engine::SceneObject::Create("ShootPosition");
            shootPoint->transform()->SetParent(object->transform(), false);
            holder->_shootPosition = shootPoint->transform();
            holder->_startingWeapon = inventory->selectableWeapons.front();
        }
        object->SetActive(true);
        Step();
        if (armed) {
            for (int index = 0; index < 3; ++index) {
                inventory->UnlockWeapon(inventory->GetWeaponFromIndex(index));
                inventory->SetAmmoCount(inventory->GetWeaponFromIndex(index), 10);
            }
            FinishSwitch();
        }
    }

    static Weapon* WeaponTemplate(const std::string& name, int index) {
        Weapon* weapon = Engine::SceneObject::CreateTemplate(name)->AddComponent<Weapon>();
        weapon->_type = Weapon::WeaponType::Raycast;
        weapon->_triggerType = Weapon::TriggerType::SingleShot;
        weapon->_raycastLayers = LayerPresets::WorldMask();
        weapon->_rateOfFire = 0.05f;
        weapon->_weaponIndex = index;
        weapon->maxAmmo = 30;
        return weapon;
    }

    void FinishSwitch() {
        for (int frame = 0; frame < 180 && holder->isSwitching(); ++frame) Step();
    }
    std::string Held() const {
        const Weapon* weapon = holder->currentWeapon();
        return weapon ? weapon->sceneObject()->name() : "none";
    }
};

TEST_F(PlayerTouchControlsTest, TheHudFindsTheTouchControlsUnderIt) {
    MakePlayerControls();
    ASSERT_NE(player->playerHUD.get(), nullptr);
    EXPECT_EQ(player->playerHUD->touchScreenInput.get(), touch);
}

TEST_F(PlayerTouchControlsTest, TheHudTemplateCarriesTouchControlsOnItsCamera) {
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    Engine::SceneObject* hudTemplate = Engine::SceneFile::LoadTemplate("HUD/HUD");
    ASSERT_NE(hudTemplate, nullptr);
    Engine::SceneObject* copy = Engine::Instantiate(hudTemplate, Engine::Vector3{0, 0, 0}, Engine::QuaternionIdentity);
    const HUD* hud = copy->GetComponent<HUD>();
    ASSERT_NE(hud, nullptr);
    const TouchScreenInput* controls = hud->touchScreenInput.get();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->sceneObject(), copy) << "the copy's own controls, not the template's";
    ASSERT_NE(controls->_hudCamera.get(), nullptr);
    EXPECT_EQ(controls->_hudCamera->sceneObject()->transform()->parent(), copy->transform());
}

TEST_F(PlayerTouchControlsTest, AFingerOnTheStickMovesThePlayerAndLiftingItStops) {
    MakePlayerControls();
    Down(1, {100, 100});
    Drag(1, {130, 140});  // full deflection
    Step();
    EXPECT_NEAR(controls->movement.x, 0.6f, 1e-4f);
    EXPECT_NEAR(controls->movement.y, 0.8f, 1e-4f);
    Up(1, {130, 140});
    Step();
    EXPECT_FLOAT_EQ(controls->movement.x, 0);
    EXPECT_FLOAT_EQ(controls->movement.y, 0);
}

TEST_F(PlayerTouchControlsTest, TouchLookIsAnAngleScaledBySensitivityAndNoneInAPausedFrame) {
    MakePlayerControls();
    Down(1, {600, 300});
    Drag(1, {613.2f, 313.2f});
    Drag(1, {626.4f, 326.4f});
    const Vector2 touchLook = touch->lookDelta();
    ASSERT_GT(touchLook.x, 0);
    const float k = PlayerControls::SensitivityFactor(30);
    EXPECT_NEAR(controls->lookDelta.x, k * touchLook.x, 1e-5f) << "an angle, not a rate times the frame time";

    Engine::Time::timeScale(0);
    Drag(1, {660, 360});
    Step();
    EXPECT_FLOAT_EQ(controls->lookDelta.x, 0);
    EXPECT_FLOAT_EQ(controls->lookDelta.y, 0);
    Engine::Time::timeScale(1);
}

TEST_F(PlayerTouchControlsTest, AGamepadInUseHidesTheTouchControlsUnlessForced) {
    MakePlayerControls();
    EXPECT_TRUE(touch->touchControlsEnabled());
    pad = std::make_shared<Testing::StandInPad>();
    Gamepad::RegisterBackend(pad);
    Step(2);
    EXPECT_FALSE(touch->touchControlsEnabled()) << "a pad in use hides them";

    Gamepad::UnregisterBackend(pad);
    Step(2);
    EXPECT_TRUE(touch->touchControlsEnabled()) << "shown again once the pad is gone";

    controls->forceTouchControls = true;
    Gamepad::RegisterBackend(pad);
    Step(2);
    EXPECT_TRUE(touch->touchControlsEnabled()) << "forced on";
}

TEST_F(PlayerTouchControlsTest, TheFireButtonFiresTheHeldWeapon) {
    MakePlayerControls(true);
    ASSERT_EQ(Held(), "Pistol");
    Step(60);  // past the weapon's first-activation lock
    const int before = inventory->GetAmmoCount(inventory->GetWeaponFromIndex(0));
    Down(2, FireAt);
    Step();
    EXPECT_TRUE(controls->isTriggerPulled);
    Up(2, FireAt);
    Step();
    EXPECT_FALSE(controls->isTriggerPulled);
    EXPECT_EQ(inventory->GetAmmoCount(inventory->GetWeaponFromIndex(0)), before - 1) << "one single shot";
}

TEST_F(PlayerTouchControlsTest, ASwipeOnTheSwitcherSwitchesWeaponOnceEachWay) {
    MakePlayerControls(true);
    ASSERT_EQ(Held(), "Pistol");
    struct Case {
        Vector2 from, to;
        const char* expected;
    };
    // The strip spans x 700 to 900 at y 500; a swipe of more than 5 units picks the direction.
    const Case cases[] = {
        {{710, 500}, {716, 500}, "Shotgun"},
        {{710, 500}, {716, 500}, "Rifle"},
        {{890, 500}, {884, 500}, "Shotgun"},
        {{890, 500}, {884, 500}, "Pistol"},
        {{890, 500}, {884, 500}, "Rifle"},  // the previous of the first wraps to the last
    };
    for (const Case& c : cases) {
        Down(4, c.from);
        Drag(4, c.to);
        Up(4, c.to);
        Step();
        EXPECT_EQ(touch->weaponSelectionDelta(), 0) << "the step is cleared once acted on";
        FinishSwitch();
        Step(10);
        EXPECT_EQ(Held(), c.expected);
    }
}

}  // namespace

namespace {

// A pad whose one button goes down in the frames the test asks for.
class ButtonPad : public Testing::StandInPad {
public:
    std::optional<Gamepad::Button> down;
    bool GetButtonDown(Gamepad::Button button, int) override { return down == button; }
};

TEST_F(PlayerTouchControlsTest, ThePadsButtonsSwitchWeaponsLikeTheSwitcher) {
    MakePlayerControls(true);
    auto buttons = std::make_shared<ButtonPad>();
    Gamepad::RegisterBackend(buttons);
    struct Case {
        Gamepad::Button button;
        const char* expected;
    };
    const Case cases[] = {
        {Gamepad::Button::DPadRight, "Shotgun"},
        {Gamepad::Button::Circle, "Rifle"},
        {Gamepad::Button::DPadLeft, "Shotgun"},
        {Gamepad::Button::Square, "Pistol"},
    };
    for (const Case& c : cases) {
        buttons->down = c.button;
        Step();
        buttons->down.reset();
        FinishSwitch();
        Step(10);
        EXPECT_EQ(Held(), c.expected);
    }
}

// The keyboard's digits choose a weapon by its place in the inventory, once per press; a digit past the inventory
// or a weapon not held chooses nothing.
TEST_F(PlayerTouchControlsTest, TheDigitKeysChooseTheWeaponOfTheirPlace) {
    MakePlayerControls(true);
    inventory->GetWeaponFromIndex(1)->isHeld = false;  // the shotgun is not held
    struct Case {
        int digit;
        const char* expected;
    };
    const Case cases[] = {{3, "Rifle"}, {1, "Pistol"}, {2, "Pistol"}, {4, "Pistol"}, {3, "Rifle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        const auto key = static_cast<Engine::KeyCode>(static_cast<int>(Engine::KeyCode::Alpha0) + c.digit);
        Engine::Input::QueueKey(key, true);
        Step();
        const bool chosen = c.digit <= 3;
        EXPECT_EQ(controls->selectedWeaponIndex, chosen ? c.digit - 1 : -1);
        Step();
        EXPECT_EQ(controls->selectedWeaponIndex, -1) << "held down, the key chooses once";
        Engine::Input::QueueKey(key, false);
        Step();
        FinishSwitch();
        Step(10);
        EXPECT_EQ(Held(), c.expected);
    }
}

// Two split-screen HUDs on a tablet: each hands its own player index to its touch controls, so a finger on a
// player's half of the screen is read by that player's controls only.
TEST_F(PlayerTouchControlsTest, EachSplitScreenHudsTouchControlsReadTheirOwnPlayersHalf) {
    // The tablet's split screen: a two-player game's registry holds two local records.
    session->numLocalPlayers = 2;
    Engine::Object::DestroyImmediate(PlayerManager::instance()->sceneObject());
    AddLocalPlayers();

    TouchScreenInput* controls[2] = {};
    for (int index = 0; index < 2; ++index) {
        Engine::SceneObject* object = Engine::SceneObject::Create("HUD " + std::to_string(index));
        object->SetActive(false);
        controls[index] = object->AddComponent<TouchScreenInput>();
        object->AddComponent<HUD>()->playerIndex = index;
        object->SetActive(true);
    }
    Step();
    EXPECT_EQ(controls[0]->playerIndex, 0);
    EXPECT_EQ(controls[1]->playerIndex, 1);

    struct Case {
        const char* half;
        Vector2 at;
        bool read[2];
    };
    const Case cases[] = {
        {"the left half, player 2's", {200, 200}, {false, true}},
        {"the right half, player 1's", {900, 600}, {true, false}},
    };
    int finger = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half);
        Down(finger, c.at);
        for (int index = 0; index < 2; ++index) EXPECT_EQ(controls[index]->isLookFingerActive(), c.read[index]);
        Up(finger, c.at);
        Step();
        ++finger;
    }
}

}  // namespace
