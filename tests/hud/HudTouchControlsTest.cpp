// The HUD's touch controls in a loaded level, on the game's own objects: the player spawned from its template, the
// HUD from its template, the menus from the title scene. Each button is touched through the engine's touches at the
// place the HUD camera shows it: fire shoots, the switcher changes weapon, pause opens the player's pause menu, the
// score tab shows the scores only in a networked match, and the revive button revives a downed co-op partner.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiButton.h"
#include "engine/input/Input.h"
#include "engine/rendering/Camera.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "hud/HUD.h"
#include "input/TouchScreenInput.h"
#include "menus/Menu.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerControls.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using State = GameController::State;
using Engine::Vector2;
using Engine::Vector3;

class HudTouchControlsTest : public CampaignRoadTest {
protected:
    static Player* LocalPlayer(int index) { return PlayerManager::instance()->GetLocalPlayer(index); }
    static TouchScreenInput* Controls(int index) {
        const Player* player = LocalPlayer(index);
        const HUD* hud = player ? player->playerHUD.get() : nullptr;
        return hud ? hud->touchScreenInput.get() : nullptr;
    }

    // Where the HUD camera of local player `index` shows the element, in screen pixels; `offset` is in the
    // element's own axes (the touch controls' reference units).
    static Vector2 ScreenPointOf(int index, const std::string& element, Vector3 offset = {0, 0, 0}) {
        const TouchScreenInput* touch = Controls(index);
        const Engine::Transform* controls = touch ? touch->transform()->Find("Touch Controls") : nullptr;
        const Engine::Transform* object = controls ? controls->Find(element) : nullptr;
        if (!object || !touch->_hudCamera) {
            ADD_FAILURE() << "no " << element << " on the HUD of player " << index;
            return {-1, -1};
        }
        const Vector3 world = object->TransformPoint(offset);
        const Vector3 screen = touch->_hudCamera->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }

    void Touch(int finger, Vector2 at, Engine::TouchPhase phase, int frames = 1) {
        Engine::Input::QueueTouch(Engine::Touch{finger, at, phase});
        Step(frames);
    }
    void Tap(int finger, Vector2 at) {
        Touch(finger, at, Engine::TouchPhase::Began, 2);
        Touch(finger, at, Engine::TouchPhase::Ended, 2);
    }

    void StartCampaign(bool coop) {
        StartNewGameAt("E1M1", coop, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
        ASSERT_NE(Controls(0), nullptr) << "the level's HUD carries the player's touch controls";
        ASSERT_TRUE(Controls(0)->touchControlsEnabled());
    }

    static std::string Held(int index) {
        const Weapon* weapon = LocalPlayer(index)->GetComponent<PlayerWeapon>()->currentWeapon();
        return weapon ? weapon->sceneObject()->name() : "none";
    }
    void FinishSwitch(int index) {
        const PlayerWeapon* holder = LocalPlayer(index)->GetComponent<PlayerWeapon>();
        for (int frame = 0; frame < 300 && holder->isSwitching(); ++frame) Step();
    }
};

// The first player's HUD stands at the world's origin, where E1M1 puts its player: the boxes of its touch controls
// push nobody out of the way.
TEST_F(HudTouchControlsTest, TheFirstPlayersHudAtTheOriginPushesNoPlayer) {
    StartCampaign(false);
    Step(30);
    const auto& points = LevelManager::instance()->spawnPoints();
    ASSERT_FALSE(points.empty());
    const Vector3 spawn = points.front()->transform()->position();
    const Vector3 at = LocalPlayer(0)->transform()->position();
    ASSERT_LT(Engine::Distance(LocalPlayer(0)->playerHUD->transform()->position(), spawn), 3.0f)
        << "the HUD's boxes stand where the player spawns";
    EXPECT_NEAR(at.x, spawn.x, 1e-3f);
    EXPECT_NEAR(at.z, spawn.z, 1e-3f);
}

TEST_F(HudTouchControlsTest, TheFireButtonShootsTheHeldWeapon) {
    StartCampaign(false);
    Step(60);  // past the weapon's first-activation lock
    Weapon* weapon = LocalPlayer(0)->GetComponent<PlayerWeapon>()->currentWeapon();
    ASSERT_NE(weapon, nullptr);
    int shots = 0;
    auto heldOn = weapon->onWeaponFire;
    weapon->onWeaponFire = [&shots, heldOn] {
        ++shots;
        if (heldOn) heldOn();
    };
    const Vector2 fire = ScreenPointOf(0, "Fire Button");
    Touch(1, fire, Engine::TouchPhase::Began, 2);
    EXPECT_TRUE(LocalPlayer(0)->GetComponent<PlayerControls>()->isTriggerPulled);
    Touch(1, fire, Engine::TouchPhase::Ended, 2);
    EXPECT_FALSE(LocalPlayer(0)->GetComponent<PlayerControls>()->isTriggerPulled);
    EXPECT_GE(shots, 1) << "the held weapon fired";

    // A touch beside the button fires nothing.
    shots = 0;
    Step(60);
    Tap(2, ScreenPointOf(0, "Fire Button", {120, 0, 0}));
    EXPECT_EQ(shots, 0);
}

TEST_F(HudTouchControlsTest, TappingTheSwitchersHalvesChangesTheWeaponEachWay) {
    StartCampaign(false);
    PlayerInventory* inventory = LocalPlayer(0)->inventory.get();
    ASSERT_NE(inventory, nullptr);
    ASSERT_GE(inventory->selectableWeapons.size(), 3u);
    // Three weapons in hand, as pickups give them.
    for (int index = 1; index < 3; ++index) {
        const Weapon* weapon = inventory->GetWeaponFromIndex(index);
        inventory->UnlockWeapon(weapon);
        inventory->SetAmmoCount(weapon, 10);
    }
    FinishSwitch(0);
    const auto heldIndex = [&] {
        return inventory->GetWeaponIndex(LocalPlayer(0)->GetComponent<PlayerWeapon>()->currentWeapon());
    };
    const int first = heldIndex();

    Tap(1, ScreenPointOf(0, "Weapon Switcher", {100, 0, 0}));  // the right half: the next weapon
    FinishSwitch(0);
    EXPECT_EQ(heldIndex(), (first + 1) % 3);
    Tap(1, ScreenPointOf(0, "Weapon Switcher", {-100, 0, 0}));  // the left half: the previous one
    FinishSwitch(0);
    EXPECT_EQ(heldIndex(), first);
    Tap(1, ScreenPointOf(0, "Weapon Switcher", {-100, 0, 0}));
    FinishSwitch(0);
    EXPECT_EQ(heldIndex(), (first + 2) % 3);
}

// The touch controls reach the player's own menu manager: the pause button opens its pause menu, and under it the
// controls let go of the trigger. In a campaign the score tab is hidden and does nothing.
TEST_F(HudTouchControlsTest, ThePauseButtonOpensThePlayersPauseMenuAndTheScoreTabStaysHidden) {
    StartCampaign(false);
    MenuManager* menus = Manager(0);
    ASSERT_NE(menus->pauseMenu.get(), nullptr);

    Tap(3, ScreenPointOf(0, "Score Tab"));
    EXPECT_FALSE(Controls(0)->scoreTabPressed());
    EXPECT_FALSE(menus->isOpen()) << "no scores outside a networked match";

    Touch(1, ScreenPointOf(0, "Fire Button"), Engine::TouchPhase::Began);
    ASSERT_TRUE(Controls(0)->isTriggerPulled());
    Tap(2, ScreenPointOf(0, "Pause Button"));
    Step(40);  // the pause menu comes over a blurred still
    EXPECT_EQ(menus->currentMenu(), menus->pauseMenu.get());
    EXPECT_FALSE(Controls(0)->isTriggerPulled()) << "the controls rest under the pause menu";
    Touch(1, ScreenPointOf(0, "Fire Button"), Engine::TouchPhase::Ended);
}

// In a networked match the score tab shows the player's score menu while it is held and hides it when let go.
TEST_F(HudTouchControlsTest, HoldingTheScoreTabShowsTheScoresOfANetworkedMatch) {
    const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
    ASSERT_NE(map, nullptr);
    Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                       GameSession::MultiplayerMode::Deathmatch, 1, 1, 15, *map);
    ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
    ASSERT_NE(Controls(0), nullptr);
    MenuManager* menus = Manager(0);
    ASSERT_FALSE(menus->isOpen());

    const Vector2 tab = ScreenPointOf(0, "Score Tab");
    Touch(1, tab, Engine::TouchPhase::Began, 2);
    EXPECT_TRUE(Controls(0)->scoreTabPressed());
    EXPECT_EQ(menus->currentMenu(), menus->scoreMenu.get());
    Touch(1, tab, Engine::TouchPhase::Stationary, 5);
    EXPECT_EQ(menus->currentMenu(), menus->scoreMenu.get()) << "shown while held";
    Touch(1, tab, Engine::TouchPhase::Ended, 2);
    EXPECT_FALSE(menus->isOpen());
}

// In co-op, facing the downed partner from close by swaps the revive button in for the fire button; holding it
// revives the partner, and letting go stops the revival.
TEST_F(HudTouchControlsTest, TheReviveButtonRevivesTheDownedCoopPartner) {
    StartCampaign(true);
    Player* reviver = LocalPlayer(0);
    Player* downed = LocalPlayer(1);
    ASSERT_NE(downed, nullptr);
    ActorHealth* health = downed->actorHealth.get();
    health->InflictDamage(std::make_shared<DamageInfo>(nullptr, nullptr, 1000.0f, Vector3(0, 0, -5),
                                                       Vector3(0, 1, 0), Vector3(0, 0, 1), false, false, 0));
    ASSERT_TRUE(health->isDowned);
    // Two units away, turned toward the partner.
    const Vector3 at = downed->transform()->position() - Vector3(2, 0, 0);
    reviver->transform()->position(at);
    reviver->transform()->rotation(Engine::Euler(0, 90, 0));
    // The aim assist looks for the partner every third frame; a few searches settle it.
    Step(12);
    ASSERT_TRUE(reviver->CanPerformRevive());
    const TouchScreenInput* touch = Controls(0);
    EXPECT_TRUE(touch->_reviveButton->sceneObject()->activeSelf()) << "the revive button is shown";
    EXPECT_FALSE(touch->_shootButton->sceneObject()->activeSelf()) << "in the fire button's place";

    const Vector2 revive = ScreenPointOf(0, "Revive Button");
    Touch(1, revive, Engine::TouchPhase::Began, 3);
    EXPECT_TRUE(touch->isRevivePressed());
    EXPECT_TRUE(health->isBeingRevived);
    Touch(1, revive, Engine::TouchPhase::Ended, 3);
    EXPECT_FALSE(health->isBeingRevived) << "let go";
}

}  // namespace
