// Players made from the game's own template in a small level: the co-op revival by the partner (the revive limit,
// the cameras on their mounts, the revive display), the cameras put on the eyes at spawn, the aim assists and the
// view roll of a shake.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/input/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGame.h"
#include "player/PlayerInventory.h"
#include "player/Weapon.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "player/CameraController.h"
#include "player/DamageInfo.h"
#include "player/PlayerActor.h"
#include "player/PlayerManager.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

// Local player 0's pad: sticks and the Cross button a test holds.
class RevivePad : public IGamepadBackend {
public:
    Vector2 left{0, 0}, right{0, 0};
    bool cross = false;
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "Stand-in"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Vector2 GetAnalogStick(Gamepad::AnalogStick stick, int) override {
        return stick == Gamepad::AnalogStick::LeftAnalog ? left : right;
    }
    bool GetButton(Gamepad::Button button, int playerNumber) override {
        return playerNumber == 0 && button == Gamepad::Button::Cross && cross;
    }
    bool GetButtonUp(Gamepad::Button, int) override { return false; }
    bool GetButtonDown(Gamepad::Button, int) override { return false; }
};

class PlayerInPlayTest : public Testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MakeTemplateLevel(session, cameras);
        pad = std::make_shared<RevivePad>();
        Gamepad::RegisterBackend(pad);
    }

    // The local players of the session's mode, made from "Players/Player" where asked and spawned for their
    // records as the participant registry does.
    void Spawn(GameSession::GameMode mode, const std::vector<Vector3>& positions) {
        SpawnFromTemplate(*session, mode, positions, manager, players);
    }

    Engine::Camera* CameraOf(int index) const { return cameras->GetPlayerCamera(index); }
    static bool Shows(const Engine::Camera* camera, int localIndex) {
        return (camera->cullingMask & (1u << Player::ModelLayer(localIndex))) != 0;
    }
    static Engine::Transform* Mount(const Player* player) { return player->_downedCameraPosition.get(); }

    // Damage as dealt: the difficulty scales what a player receives.
    std::shared_ptr<DamageInfo> Hit(float amount) const {
        return std::make_shared<DamageInfo>(nullptr, nullptr, amount, Vector3(0, 0, -5), Vector3(0, 1, 0),
                                            Vector3(0, 0, 1), false, false, 0);
    }

    GameSession* session = nullptr;
    CameraController* cameras = nullptr;
    PlayerManager* manager = nullptr;
    std::shared_ptr<RevivePad> pad;
    std::vector<Player*> players;
};

TEST_F(PlayerInPlayTest, EachLocalPlayersCameraGoesOnItsEyeHidingItsOwnBodyWhenSpawned) {
    Spawn(GameSession::GameMode::Coop, {{0, 0, 0}, {5, 0, 0}});
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Engine::Camera* camera = CameraOf(i);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->transform()->parent(), players[i]->eye());
        EXPECT_TRUE(camera->sceneObject()->activeInHierarchy());
        EXPECT_FALSE(Shows(camera, i));
        EXPECT_TRUE(Shows(camera, 1 - i)) << "the partner's body is seen";
    }
    EXPECT_FALSE(cameras->_mainCamera->sceneObject()->activeSelf()) << "the transition view gave way";
    EXPECT_EQ(players[0]->sceneObject()->name(), "Local player 0 - Player 1");
    EXPECT_EQ(players[1]->sceneObject()->name(), "Local player 1 - Player 2");
}

// A fatal hit downs a co-op player while its partner stands; the partner revives it by facing it from under five
// units with the revive input held, and a revival it lets go of runs the bar down again.
TEST_F(PlayerInPlayTest, ACoopPlayerDownedByAHitIsRevivedByItsPartner) {
    Spawn(GameSession::GameMode::Coop, {{0, 0, -3}, {0, 0, 3}});
    Player* reviver = players[0];
    Player* downed = players[1];
    ASSERT_NE(dynamic_cast<PlayerActor*>(downed->GetComponent<Actor>()), nullptr);
    ActorHealth* health = downed->actorHealth.get();

    health->InflictDamage(Hit(1000));
    ASSERT_TRUE(health->isDowned);
    ASSERT_FALSE(health->isDead);
    Step();
    EXPECT_EQ(CameraOf(1)->transform()->parent(), Mount(downed)) << "the downed player watches from behind";
    EXPECT_TRUE(Shows(CameraOf(1), 1));
    EXPECT_TRUE(downed->reviveDisplay().barShown);
    EXPECT_FALSE(downed->reviveDisplay().revivalGroupShown);

    StepSeconds(6);  // the bar runs down to 0.6
    EXPECT_NEAR(downed->reviveDisplay().barValue, 0.6f, 0.02f);

    // Six units away, facing the partner: the input is held, but nothing begins.
    pad->cross = true;
    StepSeconds(0.5f);
    EXPECT_TRUE(reviver->GetComponent<PlayerControls>()->isFacingBuddy) << "the aim assist found the partner";
    EXPECT_FALSE(health->isBeingRevived);
    EXPECT_EQ(CameraOf(0)->transform()->parent(), reviver->eye());

    reviver->transform()->position({0, 0, 0});
    Step(2);
    ASSERT_TRUE(health->isBeingRevived);
    EXPECT_EQ(CameraOf(0)->transform()->parent(), Mount(reviver));
    EXPECT_TRUE(Shows(CameraOf(0), 0)) << "the reviver sees its own body from behind";
    EXPECT_TRUE(reviver->reviveDisplay().barShown);

    // Let go: first person again, and the bar runs down from where it stopped.
    StepSeconds(0.5f);
    pad->cross = false;
    Step(2);  // the controls read the pad, then the player reads the controls
    EXPECT_FALSE(health->isBeingRevived);
    EXPECT_EQ(CameraOf(0)->transform()->parent(), reviver->eye());
    EXPECT_FALSE(Shows(CameraOf(0), 0));
    EXPECT_FALSE(reviver->reviveDisplay().barShown);
    const float stopped = health->downedHealth;
    StepSeconds(1);
    EXPECT_LT(health->downedHealth, stopped);

    // Held again, walking away once begun does not stop it; about 2 s from 0.6 at 0.2 a second.
    pad->cross = true;
    Step(2);
    ASSERT_TRUE(health->isBeingRevived);
    reviver->transform()->position({0, 0, -8});
    StepSeconds(1);
    EXPECT_TRUE(health->isDowned);
    StepSeconds(2);
    EXPECT_FALSE(health->isDowned);
    EXPECT_FALSE(health->isDead);
    EXPECT_FLOAT_EQ(health->health, 25.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CameraOf(i)->transform()->parent(), players[i]->eye());
        EXPECT_FALSE(Shows(CameraOf(i), i));
        EXPECT_FALSE(players[i]->reviveDisplay().barShown);
        EXPECT_TRUE(players[i]->reviveDisplay().revivalGroupShown);
    }
}

// Offline split screen, where no partner rule ties the two players together.
TEST_F(PlayerInPlayTest, InADevelopmentBuildTheYKeyKillsEveryPlayer) {
    Spawn(GameSession::GameMode::Multiplayer, {{0, 0, 0}, {5, 0, 0}});
    Engine::Application::isDevelopmentBuild(false);
    Engine::Input::QueueKey(Player::DevKillKey, true);
    Step();
    Engine::Input::QueueKey(Player::DevKillKey, false);
    Step();
    EXPECT_FALSE(players[0]->actorHealth->isDead) << "other builds ignore the key";
    Engine::Application::isDevelopmentBuild(true);
    Engine::Input::QueueKey(Player::DevKillKey, true);
    Step();
    EXPECT_TRUE(players[0]->actorHealth->isDead);
    EXPECT_TRUE(players[1]->actorHealth->isDead);
}

TEST_F(PlayerInPlayTest, OutsideCoopAFatalHitKills) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    players[0]->actorHealth->InflictDamage(Hit(1000));
    EXPECT_TRUE(players[0]->actorHealth->isDead);
    EXPECT_FALSE(players[0]->actorHealth->isDowned);
}

// Another player standing at the edge of a view, its feet just past the edge and its chest inside, is seen: the
// culling takes its body's whole box in its pose, not the point at its feet.
TEST_F(PlayerInPlayTest, ABodyWhoseFeetArePastTheViewsEdgeIsSeenByItsChest) {
    Spawn(GameSession::GameMode::Multiplayer, {{0, 0, 0}, {20, 0, 0}});
    const Engine::Camera* camera = CameraOf(0);
    Player* other = players[1];
    const auto* body = other->sceneObject()->GetComponentInChildren<Engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(camera && body);
    ASSERT_TRUE(Shows(camera, 1));
    const auto inView = [&](const Vector3& p) {
        const Vector3 v = camera->WorldToViewportPoint(p);
        return v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    };
    // Standing on the floor straight ahead, near enough that its feet are below the view and its chest is in it.
    const float floor = other->transform()->position().y;
    const Vector3 eye = camera->transform()->position();
    Vector3 ahead = camera->transform()->forward();
    ahead.y = 0;
    ahead = Engine::Normalize(ahead);
    bool placed = false;
    for (float distance = 0.5f; distance < 8 && !placed; distance += 0.1f) {
        const Vector3 feet{eye.x + ahead.x * distance, floor, eye.z + ahead.z * distance};
        if (inView(feet) || !inView(feet + Vector3(0, 1, 0))) continue;
        other->transform()->position(feet);
        placed = true;
    }
    ASSERT_TRUE(placed);
    Step();
    const Vector3 feet = body->transform()->position();
    ASSERT_FALSE(inView(feet)) << "the feet past the edge";
    ASSERT_TRUE(inView(feet + Vector3(0, 1, 0))) << "the chest inside";
    EXPECT_TRUE(body->isVisible());
    // Stepped aside out of the view, head and all, it is not.
    other->transform()->position(feet + Engine::Cross(ahead, Vector3(0, 1, 0)) * 10.0f);
    Step();
    for (const float up : {0.0f, 0.9f, 1.8f}) ASSERT_FALSE(inView(body->transform()->position() + Vector3(0, up, 0)));
    EXPECT_FALSE(body->isVisible());
}

// The downed camera looks at the partner from behind the own body, half a unit in front of a wall behind it.
TEST_F(PlayerInPlayTest, TheDownedCameraStaysInFrontOfAWallBehindThePlayer) {
    Spawn(GameSession::GameMode::Coop, {{0, 0, 0}, {0, 0, 4}});
    struct Case {
        const char* name;
        bool wall;
        float expectedZ;  // of the mount, once settled
    };
    for (const Case& c : {Case{"open ground: six units back", false, -6.0f},
                          Case{"a wall two units behind", true, -1.5f}}) {
        SCOPED_TRACE(c.name);
        Engine::SceneObject* wall = nullptr;
        if (c.wall) {
            wall = Engine::SceneObject::Create("Wall");
            wall->layer(Engine::Layers::NameToLayer("World"));
            wall->transform()->position({0, 1, -2.5f});
            wall->AddComponent<Engine::BoxCollider>()->size({10, 10, 1});
        }
        Engine::Transform* partnerEye = players[1]->eye();
        const float eyeHeight = players[0]->eye()->position().y;
        partnerEye->position({0, eyeHeight, 4});
        for (int i = 0; i < 120; ++i) {
            players[0]->FindDownedCameraPosition(partnerEye->position());
            Step();
        }
        const Vector3 mount = Mount(players[0])->position();
        EXPECT_NEAR(mount.z, c.expectedZ, 0.05f);
        EXPECT_NEAR(mount.y, eyeHeight, 0.05f) << "level with the own aim point";
        EXPECT_GT(Engine::Dot(Mount(players[0])->forward(), Vector3(0, 0, 1)), 0.99f) << "facing the partner";
        if (wall) Engine::Object::DestroyImmediate(wall);
    }
}

// The soft lock pulls the look toward the target's horizontal angle by its weight; the auto-aim keeps look toward
// the target whole and halves the rest.
TEST(PlayerAimAssist, SoftLockPullsTowardTheTargetsAngleByItsWeight) {
    const Vector3 ahead(0, 0, 1), right(1, 0, 0), halfRight(0.7071068f, 0, 0.7071068f), behindLeft(-0.7f, 0, -0.7f);
    struct Case {
        const char* name;
        Vector2 delta;
        Vector3 direction;
        float weight;
        Vector2 expected;
    };
    const Case cases[] = {
        {"no weight leaves the look", {0.1f, 0.05f}, halfRight, 0, {0.1f, 0.05f}},
        {"full weight takes the angle", {0.1f, 0.05f}, halfRight, 1, {0.7853982f, 0}},
        {"the angle is capped at the lock speed", {0, 0.2f}, right, 0.5f, {0.5f, 0.1f}},
        {"a weight above 1 counts as 1", {0.3f, 0.3f}, behindLeft, 2, {-1, 0}},
        {"a target ahead pulls the look still", {0.2f, 0.2f}, ahead, 0.5f, {0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 pulled = PlayerControls::SoftLock(c.delta, c.direction, 1, c.weight);
        EXPECT_NEAR(pulled.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(pulled.y, c.expected.y, 1e-5f);
    }
}

TEST(PlayerAimAssist, AutoAimKeepsLookTowardTheTargetAndHalvesTheRest) {
    const Vector3 toRight(1, 0, 1), above(0, 1, 1), ahead(0, 0, 1);
    struct Case {
        const char* name;
        Vector2 delta;
        Vector3 direction;
        float factor;
    };
    const Case cases[] = {
        {"toward a target on the right", {0.2f, 0}, toRight, 1},
        {"away from it", {-0.2f, 0}, toRight, 0.5f},
        {"across it", {0, 0.2f}, toRight, 0.5f},
        {"up toward a target above (look y pitches down)", {0, -0.2f}, above, 1},
        {"down, away from it", {0, 0.2f}, above, 0.5f},
        {"at 45 degrees to it", {0.1f, 0.1f}, toRight, 0.5f + 0.5f * 0.7071068f},
        {"a target dead ahead favours nothing", {0.3f, -0.1f}, ahead, 1},
        {"no look stays none", {0, 0}, toRight, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 aimed = PlayerControls::AutoAim(c.delta, c.direction);
        EXPECT_NEAR(aimed.x, c.delta.x * c.factor, 1e-5f);
        EXPECT_NEAR(aimed.y, c.delta.y * c.factor, 1e-5f);
    }
}

// In play the assists act only when the settings ask for them and a live target is in the sights.
TEST_F(PlayerInPlayTest, TheAimAssistsBendTheLookOnlyWithTheSettingAndATarget) {
    auto* saves = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    ASSERT_FALSE(saves->globalSaveData.empty());
    Engine::SceneObject* enemy = Engine::SceneObject::Create("Enemy");
    enemy->layer(Engine::Layers::NameToLayer("Monster"));
    enemy->transform()->position({0.8f, 1.4f, 10});  // a little right of straight ahead
    enemy->AddComponent<Engine::SphereCollider>()->radius(0.5f);
    enemy->AddComponent<Actor>();
    PlayerControls* controls = players[0]->GetComponent<PlayerControls>();
    struct Case {
        const char* name;
        bool autoAim;
        bool withEnemy;
        bool bent;
    };
    for (const Case& c : {Case{"no target", true, false, false}, Case{"setting off", false, true, false},
                          Case{"target and setting", true, true, true}}) {
        SCOPED_TRACE(c.name);
        saves->globalSaveData[0]->autoAim = c.autoAim;
        enemy->SetActive(c.withEnemy);
        pad->right = {-0.6f, 0};  // turning left, away from the enemy
        Step(4);  // a search, then a frame of look
        const Vector2 raw = controls->lookDelta / Engine::Time::deltaTime();
        const Vector2 spent = controls->GetFrameLookDelta() / Engine::Time::deltaTime();
        ASSERT_LT(raw.x, 0);
        if (c.bent) {
            EXPECT_EQ(controls->softLockTarget(), enemy->GetComponent<Actor>());
            EXPECT_GT(spent.x, 0) << "the soft lock pulls the look back toward the target on the right";
        } else {
            EXPECT_NEAR(spent.x, raw.x, 1e-4f);
            EXPECT_NEAR(spent.y, raw.y, 1e-4f);
        }
        pad->right = {0, 0};
        players[0]->transform()->rotation(Engine::QuaternionIdentity);
        Step(3);
    }
}

// In co-op the partner in the sights is for reviving: it sets the facing flag and no assist bends the look.
TEST_F(PlayerInPlayTest, ThePartnerInTheSightsSwitchesTheAssistsOff) {
    auto* saves = Engine::SceneObject::Create("SaveGameManager")->AddComponent<SaveGameManager>();
    Spawn(GameSession::GameMode::Coop, {{0, 0, 0}, {1, 0, 8}});
    ASSERT_FALSE(saves->globalSaveData.empty());
    saves->globalSaveData[0]->autoAim = true;
    PlayerControls* controls = players[0]->GetComponent<PlayerControls>();
    pad->right = {-0.6f, 0};
    Step(4);
    EXPECT_EQ(controls->softLockTarget(), players[1]->GetComponent<Actor>());
    EXPECT_TRUE(controls->isFacingBuddy);
    const Vector2 raw = controls->lookDelta / Engine::Time::deltaTime();
    const Vector2 spent = controls->GetFrameLookDelta() / Engine::Time::deltaTime();
    EXPECT_LT(raw.x, 0);
    EXPECT_NEAR(spent.x, raw.x, 1e-4f);
}

// A shake rolls the view about its forward axis, within 20 degrees times its intensity, and the roll settles back
// to level once it ends, keeping the pitch.
TEST_F(PlayerInPlayTest, AShakeRollsTheEyeAndSettlesBackToLevel) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    Engine::Transform* eye = player->eye();
    eye->localEulerAngles({10, 0, 0});
    auto roll = [&] {
        const float z = eye->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    player->ShakeScreen(0.5f, 1);
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        Step();
        largest = std::max(largest, std::fabs(roll()));
        EXPECT_LE(std::fabs(roll()), 10.0f + 1e-3f);
    }
    EXPECT_GT(largest, 0.5f) << "the view rolled";
    StepSeconds(2);
    EXPECT_NEAR(roll(), 0.0f, 0.05f);
    float pitch = eye->localEulerAngles().x;
    EXPECT_NEAR(pitch, 10.0f, 0.05f);
}

// Being hit plays the hit sound through the actor's source at most once per half second; a killing hit, which
// arrives when the player is already dead, plays none.
TEST_F(PlayerInPlayTest, TheHitSoundPlaysAtMostOnceEveryHalfSecond) {
    Engine::SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    auto* source = player->sceneObject()->AddComponent<MultiAudioSource>();
    player->GetComponent<Actor>()->audioSource = source;
    Engine::AudioClip clip("Ouch", 0.2f);
    auto* bank = Engine::SceneObject::Create("Hit sounds")->AddComponent<MultiSoundBank>();
    bank->_clips = {&clip};
    player->_playerHitSound = bank;
    Step();

    const auto played = [start = Engine::AudioLog::totalCount()] { return Engine::AudioLog::totalCount() - start; };
    player->actorHealth->InflictDamage(Hit(5));
    EXPECT_EQ(played(), 1u);
    EXPECT_EQ(Engine::AudioLog::entries().back().clip, "Ouch");
    StepSeconds(0.3f);
    player->actorHealth->InflictDamage(Hit(5));
    EXPECT_EQ(played(), 1u) << "the second hit came too soon";
    StepSeconds(0.25f);
    player->actorHealth->InflictDamage(Hit(5));
    EXPECT_EQ(played(), 2u);
    StepSeconds(0.6f);
    player->actorHealth->InflictDamage(Hit(500));
    ASSERT_TRUE(player->actorHealth->isDead);
    EXPECT_EQ(played(), 2u) << "a dead player hears no hit";
}

// A save keeps the held weapon's index and a living health; a load equips the weapon at a valid index and brings
// back a health between 1 and full whatever the file holds.
TEST_F(PlayerInPlayTest, SavingAndLoadingKeepTheHeldWeaponAndRefuseBadNumbers) {
    Spawn(GameSession::GameMode::SinglePlayer, {{0, 0, 0}});
    Player* player = players[0];
    PlayerInventory& inventory = *player->inventory;
    Weapon* rifle = inventory.GetWeaponFromIndex(2);
    ASSERT_NE(rifle, nullptr);
    inventory.UnlockWeapon(rifle);
    player->currentWeapon = rifle;
    player->actorHealth->health = 42;
    SaveGame::PlayerSave save;
    player->PopulateSaveData(save);
    EXPECT_EQ(save.currentWeaponIndex, 2);
    EXPECT_FLOAT_EQ(save.playerHealth, 42.0f);
    ASSERT_EQ(save.inventoryDetails.size(), inventory.selectableWeapons.size());
    EXPECT_TRUE(save.inventoryDetails[2].available);

    player->actorHealth->health = -30;  // gibbed: the slot must stay a valid save
    SaveGame::PlayerSave dead;
    player->PopulateSaveData(dead);
    EXPECT_FLOAT_EQ(dead.playerHealth, Player::MinSavedHealth);

    Weapon* pistol = inventory.GetWeaponFromIndex(0);
    struct Case {
        const char* name;
        float health;
        int weaponIndex;
        float expectedHealth;
        Weapon* expectedWeapon;
    };
    const Case cases[] = {
        {"as saved", 42, 2, 42, rifle},
        {"a health that is not a number", std::numeric_limits<float>::quiet_NaN(), 2, 100, rifle},
        {"a dead health", -5, 2, Player::MinSavedHealth, rifle},
        {"more than full", 1e9f, 2, 100, rifle},
        {"a weapon index past the list", 42, 9, 42, pistol},
        {"a negative weapon index", 42, -1, 42, pistol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->currentWeapon = pistol;
        SaveGame::PlayerSave loaded = save;
        loaded.playerHealth = c.health;
        loaded.currentWeaponIndex = c.weaponIndex;
        player->LoadFromSaveData(loaded);
        EXPECT_FLOAT_EQ(player->actorHealth->health, c.expectedHealth);
        // The holder equips its own copy of the saved weapon: the inventory knows it by name.
        EXPECT_EQ(inventory.GetWeaponIndex(player->currentWeapon.get()), inventory.GetWeaponIndex(c.expectedWeapon));
        EXPECT_TRUE(rifle->isHeld);
    }
}

}  // namespace
