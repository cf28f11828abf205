// The final boss: its stages by damage and the bar, what hits count, its start stage, the face during a short
// Active phase, the restart, the death with its countdown; and its waves: binding by nearness, the entries, the
// enemy cap and the spin gate.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "EnemyFixture.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "framework/ObjectTracker.h"
#include "game/BossLevelScript.h"
#include "game/LevelMetadata.h"
#include "player/DamageInfo.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using BS = ServerBoss::State;
using Spawn = ServerBoss::StageDetails::EnemySpawn;
using EnemyType = ServerBoss::EnemyType;

namespace {

// Drives a boss frame by frame through sleep, spin-up, waves, vulnerable phases and death, and
// checks its health, its log output and its effects on the level. SetUp places a tracker, a level
// script and a player; MakeBoss then builds the boss on an inactive object. Tests let a first
// frame pass, call StartServerUp, wait for a state with Reach and send damage with Hit. The wave
// tests add spawners and turrets, which have to exist before the boss's first frame, when it binds
// them to its locators.
class ServerBossTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::SceneObject::Create("Tracker")->AddComponent<ObjectTracker>();
        script = Engine::SceneObject::Create("Script")->AddComponent<BossLevelScript>();
        player = AddPlayer(Vector3(0, 0, -10));
    }

    // A boss at the origin with a 4 m hit box, its stages and fields set before it wakes.
    ServerBoss* MakeBoss(const std::vector<float>& stageHealth, const std::function<void(ServerBoss&)>& configure = {}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Server");
        // Kept inactive until the end of this method, so that the boss does not wake before its
        // hit box, stages and test settings are in place.
        object->SetActive(false);
        Engine::SceneObject* box = Engine::SceneObject::Create("HitBox");
        box->layer(LayerPresets::Monster());
        box->transform()->SetParent(object->transform(), false);
        hitBox = box->AddComponent<Engine::BoxCollider>();
        hitBox->size(Vector3(4, 4, 4));
        // Raised by half its height, the box covers y from 0 to 4, and x and z from -2 to 2.
        hitBox->center(Vector3(0, 2, 0));
        ServerBoss* boss = object->AddComponent<ServerBoss>();
        boss->_hitBox = hitBox;
        // Drops any stages the component starts with, so that an empty list really gives a boss
        // without stages.
        boss->_stageDetails.clear();
        for (float health : stageHealth) {
            ServerBoss::StageDetails stage;
            stage.health = health;
            boss->_stageDetails.push_back(stage);
        }
        // Runs after the stages are added, so a test can change an entry such as _stageDetails[0]
        // here.
        if (configure) configure(*boss);
        object->SetActive(true);
        return boss;
    }

    // Steps one frame at a time and returns the time at 60 frames per second. The condition is
    // first tested after a frame, so a success is at least 1/60 and callers can test for a result
    // above 0.
    float SecondsUntil(const std::function<bool()>& condition, float limit = 60) {
        for (int frame = 1; frame <= static_cast<int>(limit * 60); ++frame) {
            Step(1);
            if (condition()) return frame / 60.0f;
        }
        // Negative, so that running out of time cannot be taken for a measured duration.
        return -1;
    }
    // At least one frame passes even if the boss is already in the state, and it must still be in
    // it afterwards.
    bool Reach(ServerBoss* boss, BS state, float limit = 60) {
        return SecondsUntil([boss, state] { return boss->state() == state; }, limit) >= 0;
    }
    // Wakes the boss and waits for its first Active phase.
    void WakeToActive(ServerBoss* boss) {
        Step(1);
        boss->StartServerUp(player->sceneObject());
        // A failed ASSERT leaves just this helper, not the test that called it, so the test's
        // later checks still run.
        ASSERT_TRUE(Reach(boss, BS::Active));
    }

    void Hit(ServerBoss* boss, float damage, Engine::Collider* collider = nullptr) {
        auto info = std::make_shared<DamageInfo>();
        // Without a collider the hit lands on the box of the boss made last, since MakeBoss
        // overwrites hitBox.
        info->hitColider = collider ? collider : hitBox;
        info->damageAmount = damage;
        info->impactPosition = Vector3(0, 2, -2);
        boss->InflictDamage(info);
    }

    BossLevelScript* script = nullptr;
    Actor* player = nullptr;
    Engine::BoxCollider* hitBox = nullptr;
};

TEST_F(ServerBossTest, StagesFallByDamageAndTheBarShowsEachStagesShare) {
    ServerBoss* boss = MakeBoss({10, 10, 10});
    EXPECT_FLOAT_EQ(boss->healthBarPercentage(), 1);
    WakeToActive(boss);
    struct Blow {
        float damage;
        int stage;
        float bar;
        BS state;
    };
    // The bar is the untouched stages plus the share left of the current one, divided by three.
    // After the first blow that is (2 + 6 / 10) / 3, about 0.87. The blow of 8 meets 5 health, and
    // the excess does not carry over: the last stage starts full, at 1 / 3 instead of 0.7 / 3.
    const Blow blows[] = {{4, 0, (2 + 0.6f) / 3, BS::Active},
                          {6, 1, 2.0f / 3, BS::Spawning},
                          {5, 1, 0.5f, BS::Active},
                          {8, 2, 1.0f / 3, BS::Spawning},  // 5 left, 3 of it lost
                          {10, 3, 0, BS::Dying}};
    for (const Blow& b : blows) {
        SCOPED_TRACE(b.damage);
        // A blow that ends a stage leaves the boss in Spawning, where hits do not count, so the
        // next blow waits for the following Active phase.
        if (boss->state() != BS::Active) {
            ASSERT_TRUE(Reach(boss, BS::Active));
        }
        Hit(boss, b.damage);
        // No frame passes between the blow and these checks, so stage, bar and state must all
        // change inside InflictDamage.
        EXPECT_EQ(boss->currentDamageState(), b.stage);
        EXPECT_NEAR(boss->healthBarPercentage(), b.bar, 1e-5f);
        EXPECT_EQ(boss->state(), b.state);
    }
}

TEST_F(ServerBossTest, OnlyHitsOnTheHitBoxWhileVulnerableCount) {
    ServerBoss* boss = MakeBoss({10, 10});
    Step(1);
    Hit(boss, 5);  // asleep
    EXPECT_FLOAT_EQ(boss->currentHealth(), 10);
    WakeToActive(boss);
    // A collider that is not the boss's _hitBox, hit during the Active phase, so that the collider
    // alone decides the outcome.
    auto* other = Engine::SceneObject::Create("Shell")->AddComponent<Engine::BoxCollider>();
    Hit(boss, 5, other);
    EXPECT_FLOAT_EQ(boss->currentHealth(), 10);
    // Negative or non-finite damage never heals or breaks the boss.
    Hit(boss, -5);
    // Every ordered comparison with NaN is false, so a check for damage below zero would not catch
    // it, and subtracting it would turn the health into NaN.
    Hit(boss, std::nanf(""));
    EXPECT_FLOAT_EQ(boss->currentHealth(), 10);
    // Two pellets in the frame that ends a stage: the second finds the boss no longer vulnerable.
    Hit(boss, 12);
    Hit(boss, 3);
    EXPECT_EQ(boss->currentDamageState(), 1);
    // Full health shows that neither the 2 left over from the blow of 12 nor the later 3 reached
    // the new stage.
    EXPECT_FLOAT_EQ(boss->currentHealth(), 10);
    EXPECT_FALSE(boss->vulnerable());
}

TEST_F(ServerBossTest, AnExplosionCountsOnlyWhenItsLevelRayMeetsTheHitBoxFirst) {
    ServerBoss* boss = MakeBoss({10});
    WakeToActive(boss);
    // The blast names no collider, so whether it counts has to come from the ray. It starts at
    // height 1, although the impact point is at height 3.
    auto blast = [&] {
        auto info = std::make_shared<DamageInfo>();
        info->isExplosion = true;
        info->damageAmount = 2;
        info->fromPosition = Vector3(0, 1, -8);
        info->impactPosition = Vector3(0, 3, 0);
        boss->InflictDamage(info);
    };
    blast();
    EXPECT_FLOAT_EQ(boss->currentHealth(), 8);
    // The wall at z = -5 stands between the blast at z = -8 and the box's front face at z = -2, so
    // the ray meets it first and the health stays at 8.
    Box("wall", Vector3(0, 1, -5), Vector3(4, 4, 0.5f));
    blast();
    EXPECT_FLOAT_EQ(boss->currentHealth(), 8);
}

TEST_F(ServerBossTest, AStartStageOutsideTheStagesIsClampedAndNoStagesDisableTheBoss) {
    // With three stages the highest index is 2, so 7 becomes 2. The stages differ in health, so
    // the 30 below confirms which one was chosen.
    ServerBoss* clamped = MakeBoss({10, 20, 30}, [](ServerBoss& b) { b._startDamageStage = 7; });
    EXPECT_TRUE(log().Contains("clamped", Engine::LogLevel::Warning));
    EXPECT_EQ(clamped->currentDamageState(), 2);
    EXPECT_FLOAT_EQ(clamped->currentHealth(), 30);
    ServerBoss* none = MakeBoss({});
    EXPECT_TRUE(log().Contains("no damage stages", Engine::LogLevel::Error));
    Step(1);
    // The boss has no stage to run, so the wake call must leave it Inactive, even a second later.
    none->StartServerUp(player->sceneObject());
    Step(60);
    EXPECT_EQ(none->state(), BS::Inactive);
}

TEST_F(ServerBossTest, AStageOfNoHealthReadsAsSpent) {
    ServerBoss::StageDetails empty;
    empty.health = 0;
    // A plain division would give 0 / 0, which is NaN, and 5 / 0, which is infinity. Both must
    // read as 0, or the health bar would take on such a value.
    EXPECT_FLOAT_EQ(empty.GetCurrentHealthPercentage(0), 0);
    EXPECT_FLOAT_EQ(empty.GetCurrentHealthPercentage(5), 0);
    ServerBoss* boss = MakeBoss({0, 10});
    WakeToActive(boss);
    // Even a hit of no damage ends a stage that has no health left. One full stage of two then
    // remains, so the bar reads 0.5.
    Hit(boss, 0);
    EXPECT_EQ(boss->currentDamageState(), 1);
    EXPECT_TRUE(std::isfinite(boss->healthBarPercentage()));
    EXPECT_NEAR(boss->healthBarPercentage(), 0.5f, 1e-5f);
}

// An Active phase of 1 s: the face opening it set up still comes 2 s after Active began, in the Spawning phase
// that followed, while the boss takes no hits.
TEST_F(ServerBossTest, AFaceStillPendingFromAShortActivePhaseOpensDuringTheWave) {
    ServerBoss* boss = MakeBoss({10}, [](ServerBoss& b) { b._stageDetails[0].idleRotationTime = 1; });
    WakeToActive(boss);
    // The limit lies just above the phase's one second, so a boss that ignored the shorter time
    // would fail here.
    const float spawning = SecondsUntil([boss] { return boss->state() == BS::Spawning; }, 1.2f);
    ASSERT_GT(spawning, 0);
    EXPECT_FALSE(boss->isFaceShowing());
    const float opened = SecondsUntil([boss] { return boss->isFaceShowing(); }, 2);
    ASSERT_GT(opened, 0) << "the pending opening was dropped";
    // Both waits are added because the delay counts from the start of Active: about 1 s in that
    // phase and 1 s in the next, within two frames.
    EXPECT_NEAR(spawning + opened, ServerBoss::FaceOpenDelay, 2.0f / 60);
    EXPECT_EQ(boss->state(), BS::Spawning);
    EXPECT_FALSE(boss->vulnerable());
}

TEST_F(ServerBossTest, TheFirstSpawningPhaseWaitsForTheSpinUpAndTwoSecondsMore) {
    ServerBoss* boss = MakeBoss({10});
    Step(1);
    boss->StartServerUp(player->sceneObject());
    ASSERT_TRUE(Reach(boss, BS::Spawning));
    // From rest toward 750 at a rate of 1 per second: within 10 after ln(75) s.
    const float active = SecondsUntil([boss] { return boss->state() == BS::Active; });
    // The gap to 750 shrinks as 750 * e^-t and reaches 10 when t = ln(75), about 4.32 s. With the
    // two further seconds the phase lasts about 6.32 s.
    EXPECT_NEAR(active, std::log(75.0f) + 2, 0.1f);
    // A second wake is ignored.
    boss->StartServerUp(nullptr);
    // Had the second call been taken, the null passed to it would have replaced the player.
    EXPECT_EQ(boss->activatingPlayer(), player->sceneObject());
}

TEST_F(ServerBossTest, ARestartPutsTheBossToSleepWithFullHealthAndSkipsTheIntroFace) {
    ServerBoss* boss = MakeBoss({10, 10});
    Step(1);
    boss->StartServerUp(player->sceneObject());
    EXPECT_GT(SecondsUntil([boss] { return boss->isFaceShowing(); }, 5), 0);
    ASSERT_TRUE(Reach(boss, BS::Active));
    // Ends the first stage, so that the restart has a stage, a health value and a bar to put back.
    Hit(boss, 12);
    boss->OnRestartLevel();
    EXPECT_EQ(boss->state(), BS::Inactive);
    EXPECT_EQ(boss->currentDamageState(), 0);
    EXPECT_FLOAT_EQ(boss->currentHealth(), 10);
    EXPECT_FLOAT_EQ(boss->healthBarPercentage(), 1);
    EXPECT_FALSE(boss->isFaceShowing());
    EXPECT_EQ(boss->activatingPlayer(), nullptr);
    boss->StartServerUp(player->sceneObject());
    bool faceShown = false;
    // The condition also records whether the face showed in any frame on the way to Spawning;
    // looking once at the end could miss a face that had closed again.
    EXPECT_GT(SecondsUntil([&] {
                  faceShown = faceShown || boss->isFaceShowing();
                  return boss->state() == BS::Spawning;
              }),
              0);
    EXPECT_FALSE(faceShown);
}

TEST_F(ServerBossTest, TheDeathKillsTheEnemiesLeftSparesThePlayersAndStartsTheCountdown) {
    ServerBoss* boss = MakeBoss({5});
    // A single enemy stays below the count that holds a wave back, so the boss can still reach its
    // Active phase. It stands outside the hit box.
    Enemy* grunt = AddEnemy<EnemyAI>(Vector3(6, 0, 6))->GetComponent<Enemy>();
    WakeToActive(boss);
    Hit(boss, 5);
    EXPECT_EQ(boss->state(), BS::Dying);
    EXPECT_FLOAT_EQ(boss->healthBarPercentage(), 0);
    // Checked in the same frame as the fatal blow: the player has to be protected before the
    // killing of the remaining enemies begins.
    EXPECT_TRUE(HealthOf(player)->godModeEnabled);
    EXPECT_EQ(boss->routineHolder(), nullptr);
    ASSERT_TRUE(Reach(boss, BS::Dead));
    EXPECT_TRUE(grunt == nullptr || grunt->sceneObject()->isDestroyed() || !grunt->sceneObject()->activeSelf());
    EXPECT_EQ(script->countdownsStarted(), 1);
    EXPECT_TRUE(log().Contains("Starting auto-destruct sequence..."));
}

TEST_F(ServerBossTest, ADeathWithoutABossLevelScriptIsLogged) {
    // Switched off before the boss is made, so that the boss finds no script when its death is to
    // start the countdown. The boss must still reach Dead.
    script->sceneObject()->SetActive(false);
    ServerBoss* boss = MakeBoss({5});
    WakeToActive(boss);
    boss->KillServer();
    ASSERT_TRUE(Reach(boss, BS::Dead));
    EXPECT_TRUE(log().Contains("no BossLevelScript", Engine::LogLevel::Error));
}

// Adds the objects a wave acts on. Locators are bare transforms that tell the boss where to look
// for a spawner or turret.
class BossWavesTest : public ServerBossTest {
protected:
    static Engine::Transform* Locator(const Vector3& at) {
        Engine::Transform* t = Engine::SceneObject::Create("Locator")->transform();
        t->position(at);
        return t;
    }
    EnemySpawner* MakeSpawner(const Vector3& at) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Spawner");
        object->transform()->position(at);
        auto* spawner = object->AddComponent<EnemySpawner>();
        // Starts locked, so that a test can tell from the lock whether a wave used this spawner.
        spawner->_isLocked = true;
        spawner->_spawnPosition = object->transform();
        return spawner;
    }
    Turret* MakeTurret(const Vector3& at, bool on = false) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Turret");
        // Inactive until health, enemy and turret are all attached and the switch is set, so that
        // the turret wakes with its final state.
        object->SetActive(false);
        object->transform()->position(at);
        object->AddComponent<ActorHealth>();
        object->AddComponent<Enemy>();
        Turret* turret = object->AddComponent<Turret>();
        turret->_isActivated = on;
        object->SetActive(true);
        return turret;
    }
};

TEST_F(BossWavesTest, TheBossBindsTheNearestObjectsInLocatorOrder) {
    Turret* t0 = MakeTurret(Vector3(10, 0, 0));
    Turret* t1 = MakeTurret(Vector3(-10, 0, 0));
    MakeTurret(Vector3(0, 0, 10));
    MakeTurret(Vector3(0, 0, -10));
    EnemySpawner* wall = MakeSpawner(Vector3(20, 0, 0));
    EnemySpawner* up = MakeSpawner(Vector3(0, 8, 20));
    ServerBoss* boss = MakeBoss({10}, [&](ServerBoss& b) {
        // The first and third locators are the same point, so one turret may be bound more than
        // once. The last lies 10 m from all four turrets.
        b._turretLocators = {Locator(Vector3(-9, 0, 0)), Locator(Vector3(9, 0, 0)), Locator(Vector3(-9, 0, 0)),
                             Locator(Vector3(0, 0, 0))};
        b._wallSpawnerLocators = {Locator(Vector3(18, 0, 0))};
        // Height counts: the raised spawner is nearer this raised locator.
        b._flyerSpawnerLocators = {Locator(Vector3(0, 8, 16))};
        // About 1.4 m from the wall spawner, so that spawner is bound a second time, now as a
        // teleporter.
        b._teleporterLocators = {Locator(Vector3(19, 0, 1))};
    });
    Step(1);
    const auto& turrets = boss->turrets();
    ASSERT_EQ(turrets.size(), 4u);
    EXPECT_EQ(turrets[0], t1);
    EXPECT_EQ(turrets[1], t0);
    EXPECT_EQ(turrets[2], t1);
    EXPECT_EQ(turrets[3], t0);  // of four equally near, the first made wins
    ASSERT_EQ(boss->wallSpawners().size(), 1u);
    EXPECT_EQ(boss->wallSpawners()[0], wall);
    ASSERT_EQ(boss->flyerSpawners().size(), 1u);
    EXPECT_EQ(boss->flyerSpawners()[0], up);
    ASSERT_EQ(boss->teleporters().size(), 1u);
    EXPECT_EQ(boss->teleporters()[0], wall);
    EXPECT_TRUE(static_cast<bool>(wall->onEnemySpawned));
}

// What a teleporter brings in fades in through the game's dissolve, which the boss runs on itself when the
// teleporter it bound reports the new enemy.
TEST_F(BossWavesTest, AnEnemyATeleporterBringsInDissolvesIn) {
    // Three steps up from this source file lead from its folder through tests to the project root,
    // whose assets hold the real dissolve shader. The root is set before the metadata is asked
    // for.
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    const LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(metadata->dissolveShader.get(), nullptr);
    EnemySpawner* teleporter = MakeSpawner(Vector3(-20, 0, 0));
    MakeBoss({10}, [&](ServerBoss& b) { b._teleporterLocators = {Locator(Vector3(-20, 0, 0))}; });
    Step(1);
    ASSERT_TRUE(static_cast<bool>(teleporter->onEnemySpawned));

    Engine::Material armour("Armour");
    armour.shaderName = "Standard";
    Engine::SceneObject* walker = Engine::SceneObject::Create("Walker");
    auto* renderer = walker->AddComponent<Engine::MeshRenderer>();
    renderer->sharedMaterial(&armour);
    // Calls the boss's handler directly, in place of a real spawn, so the test controls exactly
    // what has arrived.
    teleporter->onEnemySpawned(walker);
    Engine::Material* own = renderer->sharedMaterial();
    // The renderer must have received a material of its own; otherwise the effect would show on
    // everything that shares the armour.
    ASSERT_NE(own, &armour);
    EXPECT_EQ(own->shaderName, metadata->dissolveShader->name());
    EXPECT_EQ(own->GetFloat("_Dissolve"), 0);
    // Half a second in, the effect must be well under way. After 70 frames in all, the same
    // material has its former shader name back.
    Step(30);
    EXPECT_GT(own->GetFloat("_Dissolve"), 0.3f);
    Step(40);
    EXPECT_EQ(own->shaderName, "Standard");
}

TEST_F(BossWavesTest, AWaveDrivesItsEntriesAndSkipsTheOnesThatPointNowhere) {
    Turret* turret = MakeTurret(Vector3(10, 0, 0));
    EnemySpawner* wall = MakeSpawner(Vector3(20, 0, 0));
    EnemySpawner* teleporter = MakeSpawner(Vector3(-20, 0, 0));
    Engine::SceneObject* tank = Engine::SceneObject::CreateTemplate("Tank");
    Engine::SceneObject* walker = Engine::SceneObject::CreateTemplate("Walker");
    ServerBoss* boss = MakeBoss({10}, [&](ServerBoss& b) {
        b._turretLocators = {Locator(Vector3(10, 0, 0))};
        b._wallSpawnerLocators = {Locator(Vector3(20, 0, 0))};
        b._teleporterLocators = {Locator(Vector3(-20, 0, 0))};
        b._tankTemplate = tank;
        b._walkerTemplate = walker;
    });
    Step(1);
    // An entry gives the type, the index into that type's bound list, and the count. Skipped here
    // are index 3 of one wall spawner, a flyer with none bound, a type outside the enum, and
    // turret -1.
    boss->SpawnEnemies({{EnemyType::Crawler, 0, 4},
                        {EnemyType::Crawler, 3, 9},
                        {EnemyType::Flyer, 0, 9},
                        {static_cast<EnemyType>(42), 0, 9},
                        {EnemyType::Turret, 0, 1},
                        {EnemyType::Turret, -1, 1},
                        {EnemyType::Tank, 0, 5},
                        {EnemyType::Walker, 0, 3}});
    // The skipped entries all ask for 9 or aim at a turret, so a 4 shows that none of them was
    // redirected to this spawner.
    EXPECT_EQ(wall->numToSpawn(), 4);
    EXPECT_FALSE(wall->_isLocked);
    EXPECT_TRUE(turret->isActivated());
    // The second entry on the teleporter replaces the first one's template and count.
    EXPECT_EQ(teleporter->numToSpawn(), 3);
    EXPECT_EQ(teleporter->_enemyTemplate, walker);
    EXPECT_FALSE(teleporter->_isLocked);
}

TEST_F(BossWavesTest, TheWaveCapCountsLivingEnemiesButNotSwitchedOffOrDeadTurrets) {
    ServerBoss* boss = MakeBoss({10});
    Turret* off = MakeTurret(Vector3(10, 0, 0));
    Turret* dead = MakeTurret(Vector3(12, 0, 0), true);
    // This turret is switched on, so its death alone keeps it out of the count; the other one is
    // alive but switched off.
    dead->GetComponent<ActorHealth>()->isDead = true;
    Step(1);
    EXPECT_EQ(boss->CountEnemies(), 0);
    AddEnemy<EnemyAI>(Vector3(6, 0, 6));
    Enemy* justDied = AddEnemy<EnemyAI>(Vector3(6, 0, 9))->GetComponent<Enemy>();
    justDied->health()->isDead = true;  // counts until its object is removed
    EXPECT_EQ(boss->CountEnemies(), 2);
    off->Activate();
    EXPECT_EQ(boss->CountEnemies(), 3);
    // Three living enemies hold the wave back; once one is gone it goes out within the second's count.
    boss->StartServerUp(player->sceneObject());
    ASSERT_TRUE(Reach(boss, BS::Spawning));
    // Ten seconds is longer than the spin-up and its extra wait, about 6.3 s together, so by now
    // it is the three enemies that hold the wave back.
    Step(60 * 10);
    EXPECT_EQ(boss->state(), BS::Spawning);
    // Stands for the removal of the dead enemy's object. The other enemy and the activated turret
    // remain, which is few enough.
    justDied->sceneObject()->SetActive(false);
    EXPECT_EQ(boss->CountEnemies(), 2);
    const float released = SecondsUntil([boss] { return boss->state() == BS::Active; }, 2);
    EXPECT_GT(released, 0);
    // The count is repeated once a second, so the release comes at most a second later, with three
    // frames of tolerance.
    EXPECT_LE(released, 1.05f);
}

}  // namespace

namespace {

// Counts the death messages an enemy receives.
class DeathCounter : public Engine::Behaviour {
public:
    int deaths = 0;
    void OnDeath() { ++deaths; }
    static const Engine::TypeInfo& Type() {
        // Messages are looked up by name in the type information, so without this entry OnDeath
        // would not be called. The static is built on the first call and then reused.
        static const auto info = Engine::TypeInfo::Define<DeathCounter, Engine::Behaviour>("DeathCounter")
                                     .Message("OnDeath", &DeathCounter::OnDeath);
        return info;
    }
};

// Until the shell has spun up toward its dying speed the death sequence starts over: every pass waits a second
// and kills the enemies still standing in the level again.
TEST_F(ServerBossTest, WhileTheShellSpinsUpForItsDeathTheKillsRepeat) {
    Engine::RegisterType<DeathCounter>();
    // A low rate stretches the spin-up in the death sequence so that several passes fit in. It
    // slows the first spin-up as well, which must still end within Reach's 60 s.
    ServerBoss* boss = MakeBoss({5}, [](ServerBoss& b) { b._spinUpSpeed = 0.2f; });
    EnemyAI* grunt = AddEnemy<EnemyAI>(Vector3(6, 0, 6));
    // Keeps the grunt and the counter on it in the level after a kill, so that it can be killed
    // again and the count stays readable.
    grunt->GetComponent<Enemy>()->_destroyObjectOnDeath = false;
    auto* counter = grunt->sceneObject()->AddComponent<DeathCounter>();
    WakeToActive(boss);
    Hit(boss, 5);
    ASSERT_EQ(boss->state(), BS::Dying);
    // At 1.1 s the first pass has made its kill, and the next is not due until about 2.2 s.
    Step(60 * 1 + 6);
    EXPECT_EQ(counter->deaths, 1) << "the first pass, after its one-second wait";
    // A pass every 1.2 s while the slow spin-up toward 1000 is more than 100 short.
    Step(60 * 2);
    // 3.1 s after the blow, the passes at about 1 s and 2.2 s have both struck, and the shell is
    // still short of its speed.
    EXPECT_EQ(boss->state(), BS::Dying);
    EXPECT_GE(counter->deaths, 2);
    ASSERT_TRUE(Reach(boss, BS::Dead));
    const int deaths = counter->deaths;
    EXPECT_GE(deaths, 3);
    // Long enough for two more passes at 1.2 s each, so a sequence that kept running would raise
    // the count.
    Step(60 * 3);
    EXPECT_EQ(counter->deaths, deaths) << "dead, the boss kills no more";
    // The kills repeat but the countdown must not: it is started once, after the passes have
    // ended.
    EXPECT_EQ(script->countdownsStarted(), 1);
}

}  // namespace
