// The turret: switched off until activated, the open, track, fire, search and close timeline under the
// difficulty's aim time, the alarm, the target choice, its fallen and distant targets, hits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EnemyFixture.h"
#include "enemies/Turret.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/LineRenderer.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "player/DamageInfo.h"
#include "player/Weapon.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;
using TS = Turret::State;

namespace {

class TurretTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
        Load(GridSpec::Open(6, 6));
    }

    // A turret at (3, 0, 3) (off the origin, where an actor has not sampled its node yet) with a bearing 1 m up, a laser along the bearing that sees players and a gun; its
    // object is configured before it wakes.
    Turret* MakeTurret(bool activated = true, Vector3 at = Vector3(3, 0, 3)) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Turret");
        object->SetActive(false);
        object->layer(LayerPresets::Monster());
        object->transform()->position(at);
        object->AddComponent<ActorHealth>();
        object->AddComponent<Engine::BoxCollider>();
        Enemy* enemy = object->AddComponent<Enemy>();
        enemy->_destroyObjectOnDeath = false;
        Engine::SceneObject* bearing = Engine::SceneObject::Create("Bearing");
        bearing->transform()->SetParent(object->transform(), false);
        bearing->transform()->localPosition(Vector3(0, 1, 0));
        Engine::SceneObject* laser = Engine::SceneObject::Create("Laser");
        laser->transform()->SetParent(bearing->transform(), false);
        auto* line = laser->AddComponent<Engine::LineRenderer>();
        Weapon* gun = laser->AddComponent<Weapon>();
        gun->_type = Weapon::WeaponType::Raycast;
        gun->_minDamage = gun->_maxDamage = 0;
        enemy->weapon = gun;
        Turret* turret = object->AddComponent<Turret>();
        turret->_bearingJoint = bearing->transform();
        turret->_laserSight = line;
        turret->_laserSightLayerMask = LayerPresets::PlayerMask() | LayerPresets::WorldMask();
        turret->_isActivated = activated;
        object->SetActive(true);
        return turret;
    }

    // A player whose capsule stands on the floor, so the aim point a metre up is inside it.
    Actor* Player(const Vector3& at) {
        Actor* player = AddPlayer(at);
        player->GetComponent<Engine::CapsuleCollider>()->center(Vector3(0, 1, 0));
        return player;
    }

    void AimTime(float aimTime) {
        LevelMetadata::instance()->hardDifficultyMultipliers.aimTime = aimTime;
        GameSession* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        session->difficulty = GameSession::Difficulty::Hard;
    }

    // Steps until the condition holds; the seconds it took, or -1 after the limit.
    float SecondsUntil(const std::function<bool()>& condition, float limit = 30) {
        for (int frame = 1; frame <= static_cast<int>(limit * 60); ++frame) {
            Step(1);
            if (condition()) return frame / 60.0f;
        }
        return -1;
    }
    float SecondsUntilState(Turret* turret, TS state, float limit = 30) {
        return SecondsUntil([turret, state] { return turret->state() == state; }, limit);
    }

    static bool TriggerPulled(Turret* turret) {
        return turret->GetComponent<Enemy>()->weapon->isTriggerPulled;
    }
    static bool Hittable(Turret* turret) {
        return turret->GetComponent<Engine::Collider>()->enabled() && turret->GetComponent<ActorHealth>()->enabled();
    }
};

TEST_F(TurretTest, ASwitchedOffTurretStaysClosedUntilActivatedAndARestartSwitchesItOffAgain) {
    Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret(false);
    Step(60 * 3);
    EXPECT_EQ(turret->state(), TS::Off);
    EXPECT_FALSE(Hittable(turret));
    turret->Activate();
    EXPECT_TRUE(turret->isActivated());
    EXPECT_GT(SecondsUntilState(turret, TS::Active), 0);
    EXPECT_TRUE(Hittable(turret));
    turret->OnRestartLevel();
    EXPECT_EQ(turret->state(), TS::Off);
    EXPECT_FALSE(turret->isActivated());
    EXPECT_FALSE(Hittable(turret));
    EXPECT_EQ(turret->currentTarget, nullptr);
}

TEST_F(TurretTest, ASeenPlayerOpensTheTurretWhichFiresOnlyWhileItsLaserRestsOnThePlayer) {
    Actor* player = Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    const float opening = SecondsUntilState(turret, TS::Opening);
    EXPECT_GT(opening, 0);
    EXPECT_LE(opening, 0.25f);
    EXPECT_EQ(turret->currentTarget, player);
    EXPECT_TRUE(Hittable(turret));
    EXPECT_FALSE(TriggerPulled(turret));
    EXPECT_NEAR(SecondsUntilState(turret, TS::Active), 2.0f, 0.05f);
    Step(30);
    EXPECT_TRUE(turret->aimingAtTarget());
    EXPECT_TRUE(TriggerPulled(turret));
    // A wall between: the laser rests on the wall, and the trigger is let go at once.
    Box("wall", Vector3(6, 1, 6), Vector3(1, 4, 1), LayerPresets::World(),
        Engine::LookRotation(Vector3(1, 0, 1)));
    Step(2);
    EXPECT_FALSE(turret->aimingAtTarget());
    EXPECT_FALSE(TriggerPulled(turret));
}

TEST_F(TurretTest, TheAimTimeStretchesTheLockTheSearchAndTheBeepThenTheTurretCloses) {
    AimTime(2);
    Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    Step(10);
    Box("wall", Vector3(6, 1, 6), Vector3(1, 4, 1), LayerPresets::World(),
        Engine::LookRotation(Vector3(1, 0, 1)));
    EXPECT_NEAR(SecondsUntilState(turret, TS::LostTarget), 2.0f, 0.05f);
    EXPECT_NEAR(SecondsUntilState(turret, TS::Closing), 6.0f, 0.05f);
    EXPECT_NEAR(SecondsUntilState(turret, TS::Idle), 2.0f, 0.05f);
    EXPECT_FALSE(Hittable(turret));
}

TEST_F(TurretTest, AfterTheAlarmATurretThatLostItsTargetSearchesOn) {
    Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    alarm = true;
    Box("wall", Vector3(6, 1, 6), Vector3(1, 4, 1), LayerPresets::World(),
        Engine::LookRotation(Vector3(1, 0, 1)));
    ASSERT_GT(SecondsUntilState(turret, TS::LostTarget), 0);
    Step(60 * 20);
    EXPECT_EQ(turret->state(), TS::LostTarget);
    // The sweep levels the gun and spins it round at the turn speed.
    const Engine::Quaternion before = turret->bearingRotation();
    Step(60);
    EXPECT_NEAR(Engine::Angle(before, turret->bearingRotation()), 45.0f, 1.0f);
}

TEST_F(TurretTest, OfTwoVisiblePlayersTheEarlierInTheListIsTargeted) {
    Actor* far = Player(Vector3(12, 0, 12));
    Player(Vector3(6, 0, 6));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Opening), 0);
    EXPECT_EQ(turret->currentTarget, far);
}

TEST_F(TurretTest, AHitOnAClosingTurretWithoutTargetOpensItTowardTheAttacker) {
    Actor* player = Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    Box("wall", Vector3(6, 1, 6), Vector3(1, 4, 1), LayerPresets::World(),
        Engine::LookRotation(Vector3(1, 0, 1)));
    ASSERT_GT(SecondsUntilState(turret, TS::Closing), 0);
    turret->currentTarget = nullptr;
    auto hit = std::make_shared<DamageInfo>();
    hit->attackingActor = player;
    hit->fromPosition = Vector3(9, 1, 9);
    turret->OnDamageInflicted(hit);
    EXPECT_EQ(turret->currentTarget, player);
    EXPECT_EQ(turret->state(), TS::Closing);
    ASSERT_GT(SecondsUntilState(turret, TS::Idle), 0);
    EXPECT_GT(SecondsUntilState(turret, TS::Opening, 0.5f), 0);
}

// The turret does not look at its target's health: a fallen target still in sight stays the target and is fired
// at (while another player, out of its sight, is near); only a target whose object is gone is lost.
TEST_F(TurretTest, AFallenTargetInSightStaysTheTargetUntilItsObjectIsGone) {
    for (bool downed : {false, true}) {
        SCOPED_TRACE(downed ? "downed" : "dead");
        Actor* player = Player(Vector3(9, 0, 9));
        Actor* partner = Player(Vector3(3, 0, 40));
        Turret* turret = MakeTurret();
        ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
        Step(30);
        ASSERT_EQ(turret->currentTarget, player);
        ASSERT_TRUE(TriggerPulled(turret));
        if (downed) {
            HealthOf(player)->isDowned = true;
            HealthOf(player)->downedHealth = 1;
        } else {
            HealthOf(player)->isDead = true;
        }
        Step(30);
        EXPECT_EQ(turret->state(), TS::Active);
        EXPECT_EQ(turret->currentTarget, player);
        EXPECT_TRUE(TriggerPulled(turret)) << "the laser still rests on the body";

        Engine::Object::Destroy(player->sceneObject());
        Step(2);
        EXPECT_EQ(turret->state(), TS::LostTarget);
        EXPECT_EQ(turret->currentTarget, nullptr);
        EXPECT_FALSE(TriggerPulled(turret));
        turret->sceneObject()->SetActive(false);
        partner->sceneObject()->SetActive(false);
        players.clear();
    }
}

// With no living player near, the turret closes from a dead target, keeps it, and opens toward it again.
TEST_F(TurretTest, ATurretWhoseOnlyPlayerDiedClosesAndReopensTowardTheBody) {
    Actor* player = Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    HealthOf(player)->isDead = true;
    Step(1);
    EXPECT_EQ(turret->state(), TS::Closing);
    EXPECT_EQ(turret->currentTarget, player);
    EXPECT_GT(SecondsUntilState(turret, TS::Opening, 2.5f), 0);
}

// A turret that closes because no player is near keeps its target, so it reopens toward it, and goes on opening
// and closing until a player comes within 50 m.
TEST_F(TurretTest, ATurretClosedForDistanceKeepsReopeningTowardItsTarget) {
    Actor* player = Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    // The player stands 60 m away, off the grid.
    player->transform()->position(Vector3(60, 0, 9));
    Step(1);
    // Nearness is tested while the lock runs.
    EXPECT_EQ(turret->state(), TS::Closing);
    EXPECT_EQ(turret->currentTarget, player);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NEAR(SecondsUntilState(turret, TS::Idle), 2, 0.05f);
        EXPECT_GT(SecondsUntilState(turret, TS::Opening, 0.1f), 0) << "straight back to opening";
        EXPECT_NEAR(SecondsUntilState(turret, TS::Active), 2, 0.05f);
        EXPECT_GT(SecondsUntilState(turret, TS::Closing, 0.1f), 0) << "one frame open";
        EXPECT_EQ(turret->currentTarget, player);
    }

    player->transform()->position(Vector3(9, 0, 9));
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    Step(60);
    EXPECT_EQ(turret->state(), TS::Active);
    EXPECT_TRUE(TriggerPulled(turret));
}

TEST_F(TurretTest, DeathSwitchesTheTurretOffAndARestartBringsItBack) {
    Player(Vector3(9, 0, 9));
    Turret* turret = MakeTurret();
    Engine::SceneObject* part = Engine::SceneObject::Create("Cap");
    turret->_removeOnDeath = part;
    ASSERT_GT(SecondsUntilState(turret, TS::Active), 0);
    turret->OnDeath();
    EXPECT_EQ(turret->state(), TS::Dead);
    EXPECT_FALSE(Hittable(turret));
    EXPECT_FALSE(part->activeSelf());
    Step(60);
    EXPECT_EQ(turret->state(), TS::Dead);
    turret->OnRestartLevel();
    EXPECT_EQ(turret->state(), TS::Idle);
    EXPECT_TRUE(part->activeSelf());
    EXPECT_TRUE(turret->GetComponent<ActorHealth>()->enabled());
}

}  // namespace
