// The boss level "E1M3" played through the game flow: the player walks into the boss's wake volume and shoots its
// hit box with a gun while it is open, stage after stage, until the boss dies and starts the level's countdown.
#include <algorithm>

#include <gtest/gtest.h>

#include "../game/CampaignRoadFixture.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/LayerPresets.h"
#include "game/BossLevelScript.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

using BS = ServerBoss::State;

namespace {

class BossLevelTest : public CampaignRoadTest {};

TEST_F(BossLevelTest, ThePlayerShootsTheBossThroughEveryStageAndItsDeathStartsTheCountdown) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M3", 900));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);

    ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->turrets().size(), 2u);
    EXPECT_EQ(boss->wallSpawners().size(), 2u);
    EXPECT_EQ(boss->flyerSpawners().size(), 1u);
    EXPECT_EQ(boss->teleporters().size(), 2u);
    const int stages = static_cast<int>(boss->_stageDetails.size());
    ASSERT_EQ(stages, 3);
    const auto* script = Engine::FindObjectOfType<BossLevelScript>();
    ASSERT_NE(script, nullptr);

    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* body = player->sceneObject();
    GiveBody(body);
    // A rifle in the player's hands: ray shots of 5 at ten a second.
    Engine::SceneObject* gunObject = Engine::SceneObject::Create("Rifle");
    gunObject->transform()->SetParent(body->transform(), false);
    gunObject->transform()->localPosition(Engine::Vector3(0, 1.6f, 0));
    Weapon* gun = gunObject->AddComponent<Weapon>();
    gun->_type = Weapon::WeaponType::Raycast;
    gun->_raycastLayers = LayerPresets::WorldMask() | LayerPresets::MonsterMask();
    gun->_minDamage = gun->_maxDamage = 5;
    gun->_rateOfFire = 0.1f;
    gun->hasInfiniteAmmo = true;
    gun->Init(body->GetComponent<Actor>(), false);
    gun->SetAmmoCount(100);
    ASSERT_GT(gun->GetAmmoCount(), 0);
    Step(1);

    // Into the wake volume.
    body->transform()->position(Engine::Vector3(0, 0, 2));
    for (int i = 0; i < 30 && boss->state() == BS::Inactive; ++i) Step();
    ASSERT_EQ(boss->state(), BS::WakingUp);
    EXPECT_EQ(boss->activatingPlayer(), body);

    const Engine::Vector3 hitBox = boss->_hitBox->transform()->position();
    std::vector<int> stagesSeenActive;
    bool firstWaveOut = false;
    for (int frame = 0; frame < 60 * 180 && boss->state() != BS::Dead; ++frame) {
        const bool open = boss->state() == BS::Active;
        if (open && (stagesSeenActive.empty() || stagesSeenActive.back() != boss->currentDamageState()))
            stagesSeenActive.push_back(boss->currentDamageState());
        if (open && !firstWaveOut) {
            firstWaveOut = true;
            EXPECT_TRUE(boss->turrets()[0]->isActivated());
            EXPECT_FALSE(boss->turrets()[1]->isActivated());
            EXPECT_EQ(boss->wallSpawners()[0]->numToSpawn(), 2);
            EXPECT_FALSE(boss->wallSpawners()[0]->_isLocked);
        }
        gunObject->transform()->LookAt(hitBox);
        gun->isTriggerPulled = open;
        // The waves' enemies fall as they come: the boss sends the next wave only once they are few.
        for (Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (ActorHealth* health = enemy->GetComponent<ActorHealth>(); enemy->spawnedFrom && !health->isDead)
                health->KillImmediate();
        Step();
    }
    EXPECT_EQ(stagesSeenActive, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(boss->state(), BS::Dead);
    EXPECT_EQ(boss->currentDamageState(), stages);
    EXPECT_FLOAT_EQ(boss->healthBarPercentage(), 0);
    EXPECT_TRUE(boss->turrets()[1]->isActivated());
    EXPECT_TRUE(body->GetComponent<ActorHealth>()->godModeEnabled);
    EXPECT_EQ(script->countdownsStarted(), 1);
    EXPECT_FALSE(boss->_hitBox->enabled());

    // The countdown sets off the alarm and shuts the boss door for good.
    Step(90);
    EXPECT_TRUE(LevelManager::instance()->isAlarmTriggered);
    Engine::SceneObject* doorObject = Engine::SceneObject::Find("BossDoor");
    ASSERT_NE(doorObject, nullptr);
    const Door* door = doorObject->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isLocked);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

// The server's face holds the two clips its sequences play: it stands collapsed as the level starts, comes out of
// the shell for the intro line on waking and goes back in before the first wave, with no clip missing on the way.
TEST_F(BossLevelTest, TheServersFaceStandsCollapsedAndExpandsForItsIntroLine) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M3", 900));
    ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    const Engine::Animation* animation = boss->_faceAnimation.get();
    ASSERT_NE(animation, nullptr);
    for (const char* clip : {"Server face expand", "Server face collapse"})
        EXPECT_NE(animation->GetState(clip), nullptr) << clip;
    ASSERT_NE(boss->_faceRoot.get(), nullptr);
    const Engine::Transform* faceModel = boss->_faceRoot->Find("Face");
    ASSERT_NE(faceModel, nullptr);
    const Engine::SceneObject* face = faceModel->sceneObject();
    EXPECT_NEAR(face->transform()->localPosition().z, 0, 1e-3f) << "collapsed into the shell";

    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    player->actorHealth->godModeEnabled = true;
    player->sceneObject()->transform()->position(Engine::Vector3(0, 0, 2));  // into the wake volume
    float furthest = 0;
    for (int frame = 0; frame < 60 * 30 && boss->state() != BS::Spawning; ++frame) {
        Step();
        furthest = std::max(furthest, face->transform()->localPosition().z);
    }
    ASSERT_EQ(boss->state(), BS::Spawning);
    EXPECT_GT(furthest, 1.5f) << "the face came out for the intro line";
    Step(60);
    EXPECT_NEAR(face->transform()->localPosition().z, 0, 1e-3f) << "and went back in";
    EXPECT_EQ(LinesContaining("could not be played because it does not exist", Engine::LogLevel::Warning), 0);
}

// The level's baked grid: each wave's spawner and the spawn point stand by nodes that see each other, so a wave
// released by the boss sees the player and spawns.
TEST_F(BossLevelTest, TheLevelsGridLetsTheFirstWaveSeeThePlayerAndSpawn) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M3", 900));
    const AINodeMap* map = AINodeMap::instance();
    ASSERT_NE(map, nullptr);
    const auto start = map->GetClosestNode(Engine::Vector3(0, 0, 0));
    ASSERT_NE(start, nullptr);
    const ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    for (const auto& spawner : boss->wallSpawners()) {
        const auto node = map->GetClosestNode(spawner->transform()->position());
        ASSERT_NE(node, nullptr) << spawner->sceneObject()->name();
        EXPECT_TRUE(AINodeMap::CanSee(node, start)) << spawner->sceneObject()->name();
    }

    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    player->actorHealth->godModeEnabled = true;
    player->sceneObject()->transform()->position(Engine::Vector3(0, 0, 2));  // into the wake volume
    ASSERT_FALSE(boss->wallSpawners().empty());
    EnemySpawner* first = boss->wallSpawners()[0].get();
    auto spawnedBy = [first] {
        int count = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) count += enemy->spawnedFrom.get() == first;
        return count;
    };
    for (int frame = 0; frame < 60 * 30 && spawnedBy() == 0; ++frame) Step();
    EXPECT_GT(spawnedBy(), 0) << "the first wave spawned nothing";
}

}  // namespace
