// Enemy spawners: the batch by difficulty, activation by sight, the spawn rhythm, the blocked spawn point, locks,
// the Nightmare refill and the level restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "EnemyFixture.h"
#include "engine/animation/Animation.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;

namespace {

// Lets a real spawner run on an open grid and counts the enemies standing in the scene after a
// given number of frames, 60 to the second. SetUp points the resources at the assets and builds
// the enemy template; a test then adds players as triggers, calls MakeSpawner and steps. Where the
// difficulty matters, the session is created before the spawner. The exact frame counts carry the
// meaning of most tests, since they fall just before or after the moment an enemy is due.
class EnemySpawnerTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // The difficulty multipliers come from the game's level metadata asset.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
        Load(GridSpec::Open(6, 6));
        // The template itself must not show up in Spawned, or the checks for an empty scene would
        // fail.
        enemyTemplate = Engine::SceneObject::CreateTemplate("Grunt");
        enemyTemplate->layer(LayerPresets::Monster());
        enemyTemplate->AddComponent<ActorHealth>();
        enemyTemplate->AddComponent<Enemy>();
        enemyTemplate->AddComponent<EnemyMovement>();
        enemyTemplate->AddComponent<EnemyAI>();
    }

    // A spawner at the origin whose enemies appear at (12, 0, 12); configured before it wakes.
    EnemySpawner* MakeSpawner(bool locked = false) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Spawner");
        // Kept inactive while its fields are filled in, so that the template, the spawn point and
        // the lock are in place when it wakes.
        object->SetActive(false);
        Engine::SceneObject* point = Engine::SceneObject::Create("Spawn point");
        point->transform()->position(Vector3(12, 0, 12));
        EnemySpawner* spawner = object->AddComponent<EnemySpawner>();
        spawner->_enemyTemplate = enemyTemplate;
        spawner->_spawnPosition = point->transform();
        // The lock set here is also the one a level restart returns to, whatever Unlock did in
        // between.
        spawner->_isLocked = locked;
        object->SetActive(true);
        return spawner;
    }

    GameSession* Session(GameSession::Difficulty difficulty) {
        GameSession* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        session->difficulty = difficulty;
        return session;
    }

    // Looks through the scene instead of asking the spawner, so a killed enemy counts until its
    // object is destroyed. The pointers are good only until such an enemy is removed, so tests
    // fetch a new list after stepping.
    static std::vector<Enemy*> Spawned() {
        std::vector<Enemy*> out;
        for (Enemy* e : Engine::FindObjectsOfType<Enemy>())
            if (!e->sceneObject()->isDestroyed()) out.push_back(e);
        return out;
    }

    // Kills a batch of 2 and counts the enemies standing 7 s later (the refill pause is 5 s).
    int RefillAfterTheBatchDies(GameSession::Difficulty difficulty, bool bossLevel) {
        EnemyWorld::SetBossLevelLookup([bossLevel] { return bossLevel; });
        Session(difficulty);
        LevelMetadata* metadata = LevelMetadata::instance();
        // A full batch is 5, so 0.4 makes it 2. Both difficulties get the same share, which leaves
        // the refill rule as the only difference between the runs.
        metadata->hardDifficultyMultipliers.spawnsPerSpawnPoint = 0.4f;
        metadata->nightmareDifficultyMultipliers.spawnsPerSpawnPoint = 0.4f;
        AddPlayer(Vector3(6, 0, 0));
        EnemySpawner* spawner = MakeSpawner();
        // Long enough for both enemies, which come about one second apart.
        Step(60 * 3);
        auto batch = Spawned();
        EXPECT_EQ(batch.size(), 2u);
        for (Enemy* e : batch) e->health()->KillImmediate();
        Step(60 * 4);
        // Four seconds after the deaths the bodies are gone and the five-second pause is still
        // running, so enemies counted at the end must be new ones.
        EXPECT_TRUE(Spawned().empty());
        Step(60 * 3);
        EXPECT_EQ(spawner->activator(), players[0].get());
        return static_cast<int>(Spawned().size());
    }

    Engine::SceneObject* enemyTemplate = nullptr;
};

TEST_F(EnemySpawnerTest, TheBatchFollowsTheDifficultyAndIsNeverEmpty) {
    Session(GameSession::Difficulty::Hard);
    LevelMetadata* metadata = LevelMetadata::instance();
    ASSERT_NE(metadata, nullptr);
    // Locked, so no spawning can change the counter while the shares are tried.
    EnemySpawner* spawner = MakeSpawner(true);
    struct Case {
        float share;
        int expected;
    };
    // The share is multiplied by 5 and rounded, with halves going to the even number: 0.5 gives
    // 2.5 and so 2, 0.7 gives 3.5 and so 4. Shares of 0.1 and 0 would round to none and are raised
    // to 1.
    const Case cases[] = {{0.1f, 1}, {0.5f, 2}, {0.7f, 4}, {1, 5}, {0, 1}, {2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        metadata->hardDifficultyMultipliers.spawnsPerSpawnPoint = c.share;
        // Clears the previous case's count, so the number read below must come from the reset.
        spawner->numToSpawn(0);
        spawner->ResetSpawnCounter();
        EXPECT_EQ(spawner->numToSpawn(), c.expected);
    }
}

TEST_F(EnemySpawnerTest, ASeenPlayerActivatesItAndEnemiesComeOnePerIntervalAimedAtThatPlayer) {
    Actor* nearer = AddPlayer(Vector3(6, 0, 0));
    AddPlayer(Vector3(15, 0, 0));
    EnemySpawner* spawner = MakeSpawner();
    Step(1);
    ASSERT_TRUE(spawner->activated());
    EXPECT_EQ(spawner->activator(), nearer);

    Step(55);  // 0.93 s: the first one is not out yet
    EXPECT_TRUE(Spawned().empty());
    // 66 frames in all, 1.1 s, just past the first one-second interval.
    Step(10);
    auto first = Spawned();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->spawnedFrom.get(), spawner);
    EXPECT_NEAR(first[0]->transform()->position().x, 12, 1e-3f);
    auto* brain = first[0]->GetComponent<EnemyAI>();
    EXPECT_EQ(brain->stateMachine.state(), EnemyAI::State::Deploying);
    EXPECT_EQ(brain->currentTarget.get(), nearer);

    Step(60 * 10);
    // Ten more seconds would have room for further enemies, so this also shows that the spawner
    // stops after its batch of 5.
    EXPECT_EQ(Spawned().size(), 5u);
    EXPECT_EQ(spawner->numToSpawn(), 0);
}

TEST_F(EnemySpawnerTest, BehindADoorEnemiesComeAsItOpensAboutEveryTwoSeconds) {
    AddPlayer(Vector3(6, 0, 0));
    EnemySpawner* spawner = MakeSpawner();
    // The door is the one difference from the plain spawner, and it must be set before the first
    // step. Its clip player holds no clips, so the extra second does not come from a clip's
    // length.
    spawner->_doorAnimation = spawner->sceneObject()->AddComponent<Engine::Animation>();
    Step(66);  // 1.1 s: the door opens and the first one comes
    EXPECT_EQ(Spawned().size(), 1u);
    Step(108);  // 2.9 s: the door's open second and the interval after it
    EXPECT_EQ(Spawned().size(), 1u);
    Step(12);  // 3.1 s
    EXPECT_EQ(Spawned().size(), 2u);
}

TEST_F(EnemySpawnerTest, ADownedOrDeadPlayerAndALockedSpawnerActivateNothing) {
    Actor* downed = AddPlayer(Vector3(6, 0, 0));
    Actor* dead = AddPlayer(Vector3(3, 0, 3));
    HealthOf(downed)->downedHealth = 1;
    HealthOf(downed)->isDowned = true;
    HealthOf(dead)->isDead = true;
    EnemySpawner* spawner = MakeSpawner();
    Step(30);
    EXPECT_FALSE(spawner->activated());

    // The spawner that ignored the other two reacts to this player, so their condition held it
    // back and not a blocked view.
    Actor* standing = AddPlayer(Vector3(0, 0, 9));
    // Shares its place and its view of the standing player with the first spawner, so the lock
    // alone keeps it quiet.
    EnemySpawner* locked = MakeSpawner(true);
    Step(30);
    EXPECT_TRUE(spawner->activated());
    EXPECT_EQ(spawner->activator(), standing);
    EXPECT_FALSE(locked->activated());
    locked->Unlock();
    Step(8);  // the next check, within 0.1 s
    EXPECT_TRUE(locked->activated());
}

TEST_F(EnemySpawnerTest, NothingComesWhileSomeoneStandsWithin3MetresOfTheSpawnPoint) {
    Actor* player = AddPlayer(Vector3(6, 0, 0));
    // One metre from the spawn point at (12, 0, 12); the later move to x = 16.5 puts him 4.5 m
    // away.
    Actor* camper = AddPlayer(Vector3(13, 0, 12));
    HealthOf(camper)->isDead = true;  // stands in the way without activating anything
    MakeSpawner();
    Step(60 * 4);
    EXPECT_TRUE(Spawned().empty());
    camper->transform()->position(Vector3(16.5f, 0, 12));
    Step(2);
    // The enemy comes within two frames of the point being clear, without a new interval, and the
    // four blocked seconds do not release several at once.
    EXPECT_EQ(Spawned().size(), 1u);
    (void)player;
}

TEST_F(EnemySpawnerTest, OnNightmareABatchThatHasAllDiedIsReplacedFiveSecondsLater) {
    EXPECT_EQ(RefillAfterTheBatchDies(GameSession::Difficulty::Nightmare, false), 2);
}

TEST_F(EnemySpawnerTest, OnHardADeadBatchStaysDead) {
    EXPECT_EQ(RefillAfterTheBatchDies(GameSession::Difficulty::Hard, false), 0);
}

TEST_F(EnemySpawnerTest, OnTheBossLevelADeadBatchStaysDeadEvenOnNightmare) {
    // Differs from the Nightmare run above by the boss flag alone, which must be enough to stop
    // the refill.
    EXPECT_EQ(RefillAfterTheBatchDies(GameSession::Difficulty::Nightmare, true), 0);
}

TEST_F(EnemySpawnerTest, ARestartRestoresTheLockAndWaitsForSightAgain) {
    AddPlayer(Vector3(6, 0, 0));
    EnemySpawner* spawner = MakeSpawner(true);
    Step(1);
    spawner->Unlock();
    Step(60 * 2);
    ASSERT_TRUE(spawner->activated());
    // Sets a count other than 5, so the full batch checked after the restart cannot be a leftover.
    spawner->numToSpawn(3);
    spawner->OnRestartLevel();
    EXPECT_FALSE(spawner->activated());
    EXPECT_EQ(spawner->numToSpawn(), 5);
    // The player is still in view and half a second covers several sight checks, so an unlocked
    // spawner would have activated by now.
    Step(30);
    EXPECT_FALSE(spawner->activated());  // locked again, as in the scene
}

}  // namespace
