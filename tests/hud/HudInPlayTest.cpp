// The HUD in played levels and matches, on the game's own objects (the title's menus, the level's camera
// controller and its HUD template, the players from their templates): health and ammunition, the weapon dots, the
// damage edges on a hit, the revive bar of a downed co-op player, the shake settling with two local players, a
// fragged player's score screen, the boss bar and the kill feed with the weapon's icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiPanel.h"
#include "engine/gui/GuiSlider.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Renderer.h"
#include "enemies/ServerBoss.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "hud/DamageIndicator.h"
#include "hud/GuiSpriteTickBox.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "hud/NavigationArrow.h"
#include "hud/ScreenAnchor.h"
#include "input/Gamepad.h"
#include "input/IGamepadBackend.h"
#include "player/PlayerControls.h"
#include "menus/Menu.h"
#include "multiplayer/BotInfo.h"
#include "player/Pickup.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"
#include "services/SafeAreaAdjuster.h"
#include "tests/game/CampaignRoadFixture.h"

namespace {

using Engine::Vector3;

// Player 0's pad, of a name the test chooses.
class NamedPad : public IGamepadBackend {
public:
    explicit NamedPad(std::string padName) : name(std::move(padName)) {}
    std::string name;
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return name; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Engine::Vector2 GetAnalogStick(Gamepad::AnalogStick, int) override { return {0, 0}; }
    bool GetButton(Gamepad::Button, int) override { return false; }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

Vector3 Flat(Vector3 v) {
    v.y = 0;
    return Engine::Normalize(v);
}
using State = GameController::State;

class HudInPlayTest : public CampaignRoadTest {
protected:
    static Player* LocalPlayer(int index) { return PlayerManager::instance()->GetLocalPlayer(index); }
    static HUD* HudOf(int index) {
        const Player* player = LocalPlayer(index);
        return player ? player->playerHUD.get() : nullptr;
    }

    void StartCampaign(bool coop) {
        StartNewGameAt("E1M1", coop, GameSession::Difficulty::Medium);
        ASSERT_TRUE(StepUntil(State::Playing, "E1M1"));
        ASSERT_NE(HudOf(0), nullptr);
    }

    void StartMatch(int bots) {
        const auto map = LevelMetadata::instance()->GetMultiplayerDetails("MP01");
        ASSERT_NE(map, nullptr);
        Starter()->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                           GameSession::MultiplayerMode::Deathmatch, 1, bots, 15, *map);
        ASSERT_TRUE(StepUntil(State::Playing, "MP01"));
        ASSERT_NE(HudOf(0), nullptr);
    }

    // A hit of `amount` from `from`, as a projectile's would be.
    static std::shared_ptr<DamageInfo> HitFrom(const Vector3& from, float amount) {
        return std::make_shared<DamageInfo>(nullptr, nullptr, amount, from, from, Vector3(0, 0, 1), false, false, 0);
    }

    static bool Active(const std::vector<Engine::Ref<Engine::SceneObject>>& group) {
        return std::all_of(group.begin(), group.end(), [](const auto& o) { return o && o->activeSelf(); });
    }
};

TEST_F(HudInPlayTest, HealthIsRoundedUpAndRedBelow26AndAmmunitionFollowsTheHeldWeapon) {
    StartCampaign(false);
    Player* player = LocalPlayer(0);
    HUD* hud = HudOf(0);
    ActorHealth* health = player->actorHealth.get();
    const Engine::Color rest = hud->_healthText->color;
    struct Case {
        float health;
        const char* shown;
        bool red;
    };
    const Case cases[] = {{100, "100", false}, {25.2f, "26", false}, {26, "26", false}, {25, "25", true},
                          {0.1f, "1", true}, {60, "60", false}};
    for (const Case& c : cases) {
        health->health = c.health;
        Step();
        EXPECT_EQ(hud->_healthText->text(), c.shown) << c.health;
        const Engine::Color colour = hud->_healthText->color;
        EXPECT_EQ(colour == Engine::ColorRed, c.red) << c.health;
        if (!c.red) {
            EXPECT_EQ(colour, rest) << c.health;
        }
    }

    const Weapon* held = player->currentWeapon.get();
    ASSERT_NE(held, nullptr) << "E1M1 starts with a weapon";
    const int ammo = player->inventory->GetAmmoCount(held);
    Step();
    EXPECT_EQ(hud->_ammoText->text(), held->hasInfiniteAmmo ? "1" : std::to_string(ammo));
    EXPECT_NE(hud->currentWeaponIcon(), nullptr) << "the held weapon's icon, from its template";
    EXPECT_NE(hud->crosshair(), nullptr);
}

TEST_F(HudInPlayTest, WeaponDotsShowWhatEachSlotHoldsAndNothingPastTheInventory) {
    StartCampaign(false);
    Player* player = LocalPlayer(0);
    HUD* hud = HudOf(0);
    PlayerInventory* inventory = player->inventory.get();
    Step();
    ASSERT_EQ(hud->weaponDots().size(), static_cast<std::size_t>(HUD::WeaponDots));
    const int slots = static_cast<int>(inventory->selectableWeapons.size());
    ASSERT_GE(slots, 2);
    Weapon* second = inventory->GetWeaponFromIndex(1);
    inventory->UnlockWeapon(second);
    inventory->SetAmmoCount(second, 0);
    Step();
    const int held = inventory->GetWeaponIndex(player->currentWeapon.get());
    for (int i = 0; i < HUD::WeaponDots; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        const GuiSpriteTickBox* dot = hud->weaponDots()[static_cast<std::size_t>(i)].get();
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->isSelected(), i == held);
        const Weapon* weapon = i < slots ? inventory->GetWeaponFromIndex(i) : nullptr;
        float expected = 0;  // not available, or no slot at all
        if (weapon && inventory->IsWeaponAvailable(i))
            expected = inventory->GetAmmoCount(weapon) > 0 || weapon->hasInfiniteAmmo ? 1 : HUD::EmptyWeaponDotAlpha;
        EXPECT_FLOAT_EQ(dot->alpha(), expected);
        if (i == 1) {
            EXPECT_FLOAT_EQ(dot->alpha(), HUD::EmptyWeaponDotAlpha) << "available without ammunition";
        }
        if (i >= slots) {
            EXPECT_FLOAT_EQ(dot->alpha(), 0) << "past the inventory: no weapon";
        }
    }
}

// The player's own hit handling passes the hit on to its HUD: the edge facing the source lights.
TEST_F(HudInPlayTest, AHitFromBehindLightsTheBottomEdgeOfThePlayersHud) {
    StartCampaign(false);
    Player* player = LocalPlayer(0);
    const HUD* hud = HudOf(0);
    const DamageIndicator* indicator = hud->damageIndicator.get();
    ASSERT_NE(indicator, nullptr);
    Step();
    const Vector3 eye = player->eyePosition();
    const Vector3 behind = eye - player->eye()->forward() * 5.0f;
    player->actorHealth->InflictDamage(HitFrom(behind, 10));
    EXPECT_FALSE(indicator->_bottomIndicator->IsHidden());
    EXPECT_GE(indicator->_bottomIndicator->color().a, 0.25f);
    EXPECT_TRUE(indicator->_topIndicator->IsHidden()) << "nothing from the front";
}

TEST_F(HudInPlayTest, ADownedCoopPlayersHudShowsTheReviveBarAndHidesItsRevivalGroup) {
    StartCampaign(true);
    HUD* hud = HudOf(1);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->reviveBarShown());
    LocalPlayer(1)->actorHealth->InflictDamage(HitFrom({0, 0, 0}, 1000));
    ASSERT_TRUE(LocalPlayer(1)->actorHealth->isDowned);
    Step(2);
    EXPECT_TRUE(hud->reviveBarShown());
    EXPECT_TRUE(hud->_reviveProgressBar->sceneObject()->activeSelf());
    EXPECT_FALSE(hud->_toHideOnRevive.front()->activeSelf());
    StepSeconds(3);
    Step();
    EXPECT_LT(hud->reviveBarValue(), 1.0f) << "the bar runs down";
    EXPECT_GT(hud->reviveBarValue(), 0.0f);
}

// With two local players there is no sway, so nothing but the HUD itself brings a shaken HUD back to rest.
TEST_F(HudInPlayTest, AShakenHudSettlesBackWithTwoLocalPlayers) {
    StartCampaign(true);
    Engine::QualitySettings::SetQualityLevel(2);
    HUD* hud = HudOf(0);
    Engine::Transform* root = hud->_hudRootTransform.get();
    ASSERT_NE(root, nullptr);
    const Vector3 rest = root->localPosition();
    for (int attempt = 0; attempt < 10 && Engine::Distance(root->localPosition(), rest) < 1; ++attempt)
        hud->NotifyDamage();
    ASSERT_GT(Engine::Distance(root->localPosition(), rest), 1.0f) << "the hit shook the HUD";
    Step(60);
    EXPECT_GT(Engine::Time::deltaTime(), 0) << "the game runs";
    EXPECT_EQ(GameSession::instance()->numLocalPlayers, 2);
    EXPECT_LT(Engine::Distance(root->localPosition(), rest), 0.01f);
}

// A player fragged in a match reads the scores until it comes back; then the HUD's death group shows again.
TEST_F(HudInPlayTest, AFraggedPlayerSeesTheScoresUntilItIsResurrected) {
    StartMatch(1);
    HUD* hud = HudOf(0);
    MenuManager* menus = Manager(0);
    ASSERT_FALSE(menus->isOpen());
    ASSERT_TRUE(Active(hud->_toHideOnDeath));
    LocalPlayer(0)->actorHealth->KillImmediate();
    Step(2);
    EXPECT_EQ(menus->currentMenu(), menus->scoreMenu.get());
    EXPECT_FALSE(hud->_toHideOnDeath.front()->activeSelf());
    for (int frame = 0; frame < 600 && LocalPlayer(0)->actorHealth->isDead; ++frame) Step();
    ASSERT_FALSE(LocalPlayer(0)->actorHealth->isDead) << "respawned";
    Step(2);
    EXPECT_FALSE(menus->isOpen());
    EXPECT_TRUE(Active(hud->_toHideOnDeath));
    EXPECT_TRUE(hud->damageIndicator->_topIndicator->IsHidden()) << "the edges are cleared";
}

// The kill feed carries the killer's weapon icon at its marker, and names with markup change nothing but their
// own line.
TEST_F(HudInPlayTest, TheKillFeedShowsTheWeaponsIconAndHostileNamesStayInTheirLine) {
    StartMatch(1);
    HUD* hud = HudOf(0);
    ScoreController* scores = ScoreController::instance();
    ASSERT_NE(scores, nullptr);
    const Weapon* weapon = LocalPlayer(0)->currentWeapon.get();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->weaponIconTemplate.get(), nullptr) << "the weapon's template names its icon";

    auto named = [](const std::string& name) {
        auto info = std::make_shared<PlayerInfo>();
        info->isLocal = false;
        info->botInfo = std::make_shared<BotInfo>();
        info->botInfo->name = name;
        return info;
    };
    const std::size_t before = hud->genericMessages().size();
    scores->ScoreKill(named("[br][br][br]"), named("RGBA(1.000, 0.000, 0.000, 1.000)RGBA("), weapon);
    ASSERT_EQ(hud->genericMessages().size(), before + 1);
    const HUD::GenericMessage& line = hud->genericMessages().back();
    ASSERT_EQ(line.icons.size(), 1u) << "the weapon's icon";
    EXPECT_EQ(line.message.find("[br]"), std::string::npos) << line.message;
    const std::string shown = Engine::StripGuiTextTags(hud->topLeftText());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), static_cast<long>(hud->genericMessages().size()))
        << "one line per message: " << shown;
    EXPECT_EQ(shown.find("[ICON]"), std::string::npos) << "the icon took the marker: " << shown;
    // Only the feed's own colour tags remain: the victim's markup is gone, so its line keeps its colours.
    EXPECT_EQ(line.message.find("RGBA(1.000, 0.000, 0.000"), std::string::npos) << line.message;
}

// A map's pickups post their line with the reward's icon at the marker: health with the HUD's own health icon, a
// weapon new to the player with the weapon's icon.
TEST_F(HudInPlayTest, PickupsPostTheirAmountWithTheRewardsIcon) {
    StartMatch(1);
    Player* player = LocalPlayer(0);
    HUD* hud = HudOf(0);
    std::vector<Pickup*> pickups = Engine::FindObjectsOfType<Pickup>();
    const auto health = std::find_if(pickups.begin(), pickups.end(),
                                     [](const Pickup* p) { return p->_rewardType == Pickup::RewardType::Health; });
    const auto weapon = std::find_if(pickups.begin(), pickups.end(), [player](const Pickup* p) {
        return p->_rewardType == Pickup::RewardType::Weapon && p->_rewardedWeapon &&
               !player->inventory->IsWeaponAvailable(player->inventory->FindWeapon(p->_rewardedWeapon.get()));
    });
    ASSERT_NE(health, pickups.end()) << "MP01 has a health pickup";
    player->actorHealth->health = 50;
    (*health)->OnPickedUp(player);
    ASSERT_FALSE(hud->genericMessages().empty());
    const HUD::GenericMessage& line = hud->genericMessages().back();
    EXPECT_NE(line.message.find("[ICON] " + std::to_string((*health)->_rewardedHealth)), std::string::npos)
        << line.message;
    ASSERT_EQ(line.icons.size(), 1u);
    EXPECT_EQ(line.icons[0]->name().rfind(hud->healthIconTemplate()->name(), 0), 0u)
        << "a copy of the HUD's health icon: " << line.icons[0]->name();
    ASSERT_NE(weapon, pickups.end()) << "MP01 has a weapon the player lacks";
    (*weapon)->OnPickedUp(player);
    const HUD::GenericMessage& weaponLine = hud->genericMessages().back();
    EXPECT_EQ(HUD::RemoveColourTags(weaponLine.message), "[ICON]") << "a new weapon shows its icon alone";
    ASSERT_EQ(weaponLine.icons.size(), 1u);
    EXPECT_NE(weaponLine.icons[0]->name().find("Icon"), std::string::npos) << weaponLine.icons[0]->name();
}

// The score overlay opens only in a networked match in play, and never over another menu.
TEST_F(HudInPlayTest, TheScoreOverlayStaysShutInTheCampaign) {
    StartCampaign(false);
    HudOf(0)->ShowScore();
    EXPECT_FALSE(Manager(0)->isOpen()) << "single player";
}

TEST_F(HudInPlayTest, TheScoreOverlayDoesNotReplaceAShownMenu) {
    StartMatch(1);
    MenuManager* menus = Manager(0);
    HUD* hud = HudOf(0);
    hud->ShowScore();
    EXPECT_EQ(menus->currentMenu(), menus->scoreMenu.get());
    EXPECT_FALSE(hud->_toHideOnScores.front()->activeSelf()) << "the score group gives way";
    hud->HideScore();
    EXPECT_FALSE(menus->isOpen());
    EXPECT_TRUE(hud->_toHideOnScores.front()->activeSelf());
    menus->Show(menus->pauseMenu.get(), {});
    Step(40);  // the pause menu comes in after the backdrop's half second of fade
    ASSERT_EQ(menus->currentMenu(), menus->pauseMenu.get());
    hud->ShowScore();
    EXPECT_EQ(menus->currentMenu(), menus->pauseMenu.get()) << "the pause menu stays";
}

// The boss drives its bar through the link the HUD installs: waking it brings the bar in at full health.
TEST_F(HudInPlayTest, TheBossBarComesInOnThePlayersHudWhenTheBossWakes) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(State::Playing, "E1M3", 900));
    ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    Player* player = LocalPlayer(0);
    GiveBody(player->sceneObject());
    const HUD* hud = player->playerHUD.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->bossBarShown());
    player->transform()->position(Vector3(0, 0, 2));  // into the wake volume
    for (int frame = 0; frame < 60 * 10 && !hud->bossBarShown(); ++frame) Step();
    EXPECT_TRUE(hud->bossBarShown());
    EXPECT_FLOAT_EQ(hud->bossHealth(), 1);
    EXPECT_TRUE(hud->_bossProgressBar->sceneObject()->activeSelf());
}

// The arrow on the HUD points, in the player's own frame, along the level's path: toward the waypoint it eases
// to; in co-op toward a downed partner instead.
TEST_F(HudInPlayTest, ThePathArrowPointsAlongThePathAndToADownedPartner) {
    StartCampaign(true);
    HUD* hud = HudOf(0);
    Engine::SceneObject* arrowObject = hud->transform()->Find("HUD Root")->Find("Navigation Arrow")->sceneObject();
    NavigationArrow* arrow = arrowObject->GetComponent<NavigationArrow>();
    ASSERT_NE(arrow, nullptr);
    Player* player = LocalPlayer(0);
    // Where the arrow points, turned back into the world.
    auto pointing = [&] {
        const Vector3 local = arrowObject->transform()->localRotation() * Vector3(0, 0, 1);
        return Flat(player->transform()->TransformDirection(local));
    };
    Step(60);
    ASSERT_TRUE(arrow->arrowShown()) << "the level has a path to its end switch";
    const Vector3 toWaypoint = Flat(arrow->waypointPosition() - player->transform()->position());
    EXPECT_GT(Engine::Dot(pointing(), toWaypoint), 0.99f);

    // The partner downed five units to the player's right: the arrow turns that way.
    Player* partner = LocalPlayer(1);
    const Vector3 right = Flat(player->transform()->TransformDirection({1, 0, 0}));
    partner->transform()->position(player->transform()->position() + right * 5.0f);
    partner->actorHealth->InflictDamage(HitFrom(partner->transform()->position(), 1000));
    ASSERT_TRUE(partner->actorHealth->isDowned);
    Step(180);
    EXPECT_GT(Engine::Dot(pointing(), right), 0.8f) << "toward the partner's nearest node";
}

// Of the other living players seen from the eye inside a narrow cone, the nearest is named; a dead one, one
// outside the cone or none leaves the name empty.
TEST_F(HudInPlayTest, TheTargetLookUpNamesTheNearestLivingPlayerInsideTheCone) {
    StartMatch(2);
    HUD* hud = HudOf(0);
    Player* own = LocalPlayer(0);
    std::vector<Player*> others;
    for (const auto& info : PlayerManager::instance()->GetAllPlayerInfos())
        if (info && info->player && info->player.get() != own) others.push_back(info->player.get());
    ASSERT_EQ(others.size(), 2u);
    const Vector3 from = own->transform()->position();
    const Vector3 ahead = Flat(own->eye()->forward());
    const Vector3 side = Engine::Cross(Vector3(0, 1, 0), ahead);
    auto place = [&](Player* player, float distance, float degreesOff) {
        const float radians = degreesOff * 3.14159265f / 180;
        player->transform()->position(from + (ahead * std::cos(radians) + side * std::sin(radians)) * distance);
    };
    auto nameOf = [](const Player* player) { return player->playerInfo->name(); };
    auto named = [&]() -> std::string {
        const Player* found = hud->FindTargetPlayer();
        EXPECT_EQ(hud->_targetPlayerName->text(), hud->targetPlayerName());
        return found ? nameOf(found) : std::string("(none)");
    };
    ASSERT_NE(hud->_targetPlayerName.get(), nullptr);

    place(others[0], 6, 0);
    place(others[1], 3, 4);
    EXPECT_EQ(named(), nameOf(others[1])) << "the nearer, four degrees off";
    place(others[1], 3, 10);
    EXPECT_EQ(named(), nameOf(others[0])) << "ten degrees off is outside the cone";
    others[0]->actorHealth->KillImmediate();
    EXPECT_EQ(named(), "(none)") << "the dead are not named";
    EXPECT_EQ(hud->targetPlayerName(), "");
    place(others[1], 3, 0);
    EXPECT_EQ(named(), nameOf(others[1]));
    others[1]->transform()->position(from - ahead * 3.0f);
    EXPECT_EQ(named(), "(none)") << "behind the player";
}

// In co-op the centre line reads the revive hint while the player could revive its downed partner, and lets it go
// when it no longer can; a timed message keeps its place.
TEST_F(HudInPlayTest, TheCentreLineReadsTheReviveHintWhileARevivalIsPossible) {
    auto pad = std::make_shared<NamedPad>("PS3");
    Gamepad::RegisterBackend(pad);
    StartCampaign(true);
    HUD* hud = HudOf(0);
    Player* reviver = LocalPlayer(0);
    Player* partner = LocalPlayer(1);
    const Vector3 ahead = Flat(reviver->eye()->forward());
    partner->transform()->position(reviver->transform()->position() + ahead * 2.0f);
    partner->actorHealth->InflictDamage(HitFrom(partner->transform()->position(), 1000));
    ASSERT_TRUE(partner->actorHealth->isDowned);
    for (int frame = 0; frame < 60 && !reviver->CanPerformRevive(); ++frame) Step();
    ASSERT_TRUE(reviver->CanPerformRevive()) << "facing the partner from two units";
    Step();
    const std::string hint = Language::Get("UI_REVIVE_CONTROLLER_HINT_PS3");
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(hud->centerMessage(), hint);
    EXPECT_EQ(hud->_centerMessage->text(), hint);
    EXPECT_TRUE(hud->_centerMessage->GetComponent<Engine::Renderer>()->enabled());

    hud->ShowCenterMessage("A timed line", 2, {1, 1, 1, 1});
    Step(10);
    EXPECT_EQ(hud->centerMessage(), "A timed line") << "the hint waits for the timed message";
    Step(150);
    EXPECT_EQ(hud->centerMessage(), hint) << "and comes back after it";

    pad->name = "Wireless pad";
    Step();
    EXPECT_EQ(hud->centerMessage(), Language::Get("UI_REVIVE_CONTROLLER_HINT_XBOX"));

    partner->transform()->position(reviver->transform()->position() + ahead * 20.0f);
    Step(2);
    EXPECT_FALSE(reviver->CanPerformRevive());
    EXPECT_EQ(hud->centerMessage(), "") << "the hint goes with the chance to revive";
    EXPECT_FALSE(hud->_centerMessage->GetComponent<Engine::Renderer>()->enabled());
}

}  // namespace

// In split screen each HUD camera sees its player's half of the screen, and every anchored piece of each HUD sits at
// its point of that half (a corner, an edge's middle or the centre, then its offset in pixels along the half's own
// turned axes): the anchors place through their camera's own viewport, so the HUD's start adds no shift of its own
// for the viewport's offset.
TEST_F(HudInPlayTest, InSplitScreenEachHudsAnchoredPiecesSitInThatPlayersHalfOfTheScreen) {
    StartCampaign(true);
    ASSERT_NE(HudOf(1), nullptr);
    const float width = static_cast<float>(Engine::Screen::width());
    const float height = static_cast<float>(Engine::Screen::height());
    std::vector<Engine::Rect> halves;
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("player " + std::to_string(index + 1));
        HUD* hud = HudOf(index);
        const Engine::Camera* camera = hud->GetComponentInChildren<Engine::Camera>(true);
        ASSERT_NE(camera, nullptr);
        const Engine::Rect half = camera->rect();
        EXPECT_FLOAT_EQ(half.width * half.height, 0.5f) << "half of the screen";
        halves.push_back(half);
        // The pixel points an anchor may stand on in this half: its corners, its edges' middles and its centre (to
        // half a pixel: the face's idle animation moves it a little).
        const auto onGrid = [&](float value, float start, float size, float screen) {
            for (const float f : {0.0f, 0.5f, 1.0f})
                if (std::fabs(value - (start + f * size) * screen) < 0.5f) return true;
            return false;
        };
        int placed = 0;
        for (const ScreenAnchor* anchor : hud->GetComponentsInChildren<ScreenAnchor>(false)) {
            SCOPED_TRACE(anchor->sceneObject()->name());
            ASSERT_EQ(anchor->targetCamera.get(), camera) << "every piece of the HUD follows the HUD's own camera";
            // A panel stands where its anchor put it only while shown; dismissed, it is off that place.
            const Engine::Transform* t = anchor->transform();
            const Engine::GuiPanel* panel = anchor->GetComponent<Engine::GuiPanel>();
            const Engine::Vector3 at = panel && t->parent() ? t->parent()->TransformPoint(panel->restPosition()) : t->position();
            const Engine::Vector3 seen = camera->WorldToScreenPoint(at);
            // The offset's pixels run along the view's own right and up, which a tablet's halves turn on the screen.
            const auto along = [&](const Engine::Vector3& direction) {
                return Engine::Normalize(camera->WorldToScreenPoint(at + direction) - seen);
            };
            const Engine::Vector3 right = along(camera->transform()->right()), up = along(camera->transform()->up());
            const Engine::Vector3 shift = right * anchor->offset.x + up * anchor->offset.y;
            const float x = seen.x - shift.x, y = seen.y - shift.y;
            EXPECT_TRUE(onGrid(x, half.x, half.width, width)) << x << " in " << half.x * width << " to "
                                                              << (half.x + half.width) * width;
            EXPECT_TRUE(onGrid(y, half.y, half.height, height)) << y << " in " << half.y * height << " to "
                                                                << (half.y + half.height) * height;
            EXPECT_NEAR(seen.z, anchor->offset.z, 0.01f);
            ++placed;
        }
        EXPECT_GE(placed, 10) << "the template's anchored pieces";
    }
    EXPECT_FALSE(halves[0] == halves[1]) << "each player has a half of its own";
}

// The camera controller shows a player's HUD when it puts the player's camera on the player: the HUD camera and the
// groups a hidden HUD took away come back.
TEST_F(HudInPlayTest, ThePlayersCameraBringsBackItsHiddenHudAndItsGroups) {
    StartCampaign(false);
    HUD* hud = HudOf(0);
    const Engine::Camera* camera = hud->GetComponentInChildren<Engine::Camera>(true);
    ASSERT_NE(camera, nullptr);
    ASSERT_FALSE(hud->_toHideOnScores.empty());
    ASSERT_FALSE(hud->_toHideOnDeath.empty());
    hud->Hide();
    ASSERT_FALSE(camera->enabled());
    ASSERT_FALSE(Active(hud->_toHideOnScores) || Active(hud->_toHideOnDeath));
    // What the player asks of the camera controller when it takes its camera (at each spawn).
    CameraController::instance()->SetPlayerCamera(0, LocalPlayer(0)->eye());
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(Active(hud->_toHideOnScores));
    EXPECT_TRUE(Active(hud->_toHideOnDeath));
}

// A top-left message's icon is turned about and anchored at the middle of its right edge, so it starts where the
// marker's room starts and covers the room along the line, centred on its own height.
TEST_F(HudInPlayTest, AMessagesIconCoversItsMarkersRoomAlongTheLine) {
    StartMatch(1);
    Player* player = LocalPlayer(0);
    HUD* hud = HudOf(0);
    std::vector<Pickup*> pickups = Engine::FindObjectsOfType<Pickup>();
    const auto health = std::find_if(pickups.begin(), pickups.end(),
                                     [](const Pickup* p) { return p->_rewardType == Pickup::RewardType::Health; });
    ASSERT_NE(health, pickups.end());
    player->actorHealth->health = 50;
    (*health)->OnPickedUp(player);
    const HUD::GenericMessage& line = hud->genericMessages().back();
    ASSERT_EQ(line.icons.size(), 1u);
    Engine::SceneObject* icon = line.icons[0].get();
    const Engine::GuiSprite* sprite = icon->GetComponent<Engine::GuiSprite>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->anchor(), Engine::ScreenAnchor::MiddleRight);
    EXPECT_EQ(hud->_healthIcon->anchor(), Engine::ScreenAnchor::MiddleCenter) << "the HUD's own icon keeps its anchor";

    // In the text's own frame, where the line runs along +x.
    const Engine::Transform* text = hud->_topLeftMessages->transform();
    const auto along = [&](float x, float y) {
        return text->InverseTransformPoint(icon->transform()->TransformPoint({x, y, 0}));
    };
    const Engine::Rect rect = sprite->localRect();
    const Engine::Vector3 at = text->InverseTransformPoint(icon->transform()->position());
    const Engine::Vector3 lineEnd = text->InverseTransformPoint(
        hud->_topLeftMessages->GetInsertionPointWorldPosition(static_cast<int>(hud->_topLeftMessages->text().size())));
    ASSERT_GT(lineEnd.x, at.x) << "the amount follows the icon's room";
    const float left = std::min(along(rect.xMin(), 0).x, along(rect.xMax(), 0).x);
    const float right = std::max(along(rect.xMin(), 0).x, along(rect.xMax(), 0).x);
    EXPECT_NEAR(left, at.x, 1e-3f) << "the icon starts at its room";
    EXPECT_NEAR(right - left, sprite->width(), 1e-3f);
    EXPECT_LE(right, lineEnd.x);
    EXPECT_NEAR(along(0, rect.yMin()).y + along(0, rect.yMax()).y, 2 * at.y, 1e-3f) << "centred on its height";
}

// Where a text lies in its camera's view: wholly inside, wholly outside or across an edge, by the corners of its
// laid-out bounds in viewport coordinates.
enum class InView { Inside, Outside, Across };
InView WhereInView(const Engine::GuiText& text, const Engine::Camera& camera) {
    const Engine::Rect b = text.bounds();
    const Engine::Transform* t = text.transform();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const float x : {b.x, b.x + b.width})
        for (const float y : {b.y, b.y + b.height}) {
            const Vector3 p = camera.WorldToViewportPoint(t->TransformPoint(Vector3{x, y, 0}));
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    if (x0 >= 0 && y0 >= 0 && x1 <= 1 && y1 <= 1) return InView::Inside;
    if (x1 < 0 || y1 < 0 || x0 > 1 || y0 > 1) return InView::Outside;
    return InView::Across;
}

// The instruction panel waits out of its player's view from the level's start, whatever its text reads then; an
// instruction brings it to its anchored place with the key's line, and its dismissal takes it out of view again.
// With two players on a tablet each HUD's panel does the same in its own turned half.
class HudInstructionPanelTest : public HudInPlayTest, public testing::WithParamInterface<bool> {};

TEST_P(HudInstructionPanelTest, TheInstructionPanelStaysOutOfViewUntilAnInstructionBringsItIn) {
    const bool coop = GetParam();
    {
        StartCampaign(coop);
        Step(30);
        for (int index = 0; index < (coop ? 2 : 1); ++index) {
            SCOPED_TRACE("player " + std::to_string(index + 1));
            HUD* hud = HudOf(index);
            ASSERT_NE(hud, nullptr);
            const Engine::Camera* camera = hud->GetComponentInChildren<Engine::Camera>(true);
            Engine::GuiText* text = hud->_instructionText.get();
            const Engine::GuiPanel* panel = hud->_instructionPanel.get();
            ASSERT_TRUE(camera && text && panel);
            const ScreenAnchor* anchor = panel->GetComponent<ScreenAnchor>();
            ASSERT_NE(anchor, nullptr);
            EXPECT_EQ(WhereInView(*text, *camera), InView::Outside) << "'" << text->text() << "' before any instruction";

            hud->ShowInstructionText("TUT_SHOOTNODE");
            StepSeconds(0.5f);
            EXPECT_EQ(text->text(), Language::Get("TUT_SHOOTNODE"));
            EXPECT_EQ(WhereInView(*text, *camera), InView::Inside) << "brought in";
            // In at the point its anchor gives: the anchor's offset from its camera's screen point.
            const Vector3 seen = camera->WorldToScreenPoint(panel->transform()->position());
            EXPECT_NEAR(seen.z, anchor->offset.z, 0.01f);
            EXPECT_TRUE(camera->pixelRect().Contains(seen.x, seen.y)) << seen.x << "," << seen.y;

            hud->HideInstructionText();
            StepSeconds(0.5f);
            EXPECT_EQ(WhereInView(*text, *camera), InView::Outside) << "dismissed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Players, HudInstructionPanelTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Two" : "One"; });
