// The boss level "E1M3" played through the game flow: the player walks into the boss's wake volume and shoots its
// hit box with a gun while it is open, stage after stage, until the boss dies and starts the level's countdown.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "../game/CampaignRoadFixture.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/LayerPresets.h"
#include "game/BossLevelScript.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/ScoreController.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerInfo.h"
#include "player/Weapon.h"
#include "rendering/SceneHelpers.h"

using BS = ServerBoss::State;

namespace {

class BossLevelTest : public CampaignRoadTest {
protected:
    // What the level has set off so far: the names of the effect copies standing (each copy is named after its
    // template, with " (Clone)"), and every clip a source has played. Called every frame, it misses none.
    void Witness() {
        for (const AutoDestroyParticles* effect : Engine::FindObjectsOfType<AutoDestroyParticles>())
            effects.insert(effect->sceneObject()->name());
        const auto& entries = Engine::AudioLog::entries();
        const std::uint64_t total = Engine::AudioLog::totalCount();
        const auto fresh = static_cast<std::size_t>(std::min<std::uint64_t>(total - heard, entries.size()));
        for (std::size_t i = entries.size() - fresh; i < entries.size(); ++i) clips.insert(entries[i].clip);
        heard = total;
    }
    bool Made(const Engine::SceneObject* effectTemplate) const {
        return effectTemplate && effects.count(effectTemplate->name() + " (Clone)") > 0;
    }
    bool Played(const MultiSoundBank* bank) const {
        if (!bank) return false;
        for (const auto& clip : bank->_clips)
            if (clip && clips.count(clip->name())) return true;
        return false;
    }
    bool Played(const Engine::AudioClip* clip) const { return clip && clips.count(clip->name()) > 0; }

    std::set<std::string> effects, clips;
    std::uint64_t heard = 0;
};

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

    // The forcefield's and the shell's hums play from the start.
    ASSERT_NE(boss->_forcefieldSound.get(), nullptr);
    ASSERT_NE(boss->_rotateSound.get(), nullptr);
    EXPECT_TRUE(boss->_forcefieldSound->isPlaying());
    EXPECT_TRUE(boss->_rotateSound->isPlaying());
    Witness();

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
        Witness();
    }
    EXPECT_EQ(stagesSeenActive, (std::vector<int>{0, 1, 2}));
    // Its hits, stage ends, teleports and death set off copies of the shipped effect templates, with their sounds.
    for (const Engine::SceneObject* effect :
         {boss->_sucessfulHitElectricityTemplate.get(), boss->_smallExplosionTemplate.get(),
          boss->_explosionDistortionTemplate.get(), boss->_smallGibTemplate.get(), boss->_bigExplosionTemplate.get(),
          boss->_bigGibTemplate.get(), boss->_robotBloodTemplate.get(), boss->_walkerTeleportParticles.get(),
          boss->_tankTeleportParticles.get()}) {
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(Made(effect)) << effect->name();
    }
    ASSERT_NE(boss->_electricalSound.get(), nullptr);
    EXPECT_TRUE(Played(boss->_electricalSound->clip())) << "the lights' flicker on waking";
    EXPECT_TRUE(Played(boss->_forcefieldSound->clip()));
    EXPECT_TRUE(Played(boss->_rotateSound->clip()));
    EXPECT_TRUE(Played(boss->_faceSound.get())) << "the face coming out";
    EXPECT_TRUE(Played(boss->_teleportSound.get())) << "a tank or walker teleported in";
    EXPECT_TRUE(Played(boss->_explosionSound.get())) << "the explosions of the death";
    EXPECT_FALSE(boss->_forcefieldSound->isPlaying()) << "silenced with the wreck";
    EXPECT_FALSE(boss->_rotateSound->isPlaying());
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
// released by the boss sees the player and spawns. The wall spawner's door opens as each crawler comes out,
// closes after its open time, and the next crawler waits for that and the spawn interval.
TEST_F(BossLevelTest, TheFirstWaveSeesThePlayerAndComesOutAsTheSpawnersDoorOpens) {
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
        EXPECT_NE(spawner->_doorAnimation.get(), nullptr) << spawner->sceneObject()->name();
    }

    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    player->actorHealth->godModeEnabled = true;
    player->sceneObject()->transform()->position(Engine::Vector3(0, 0, 2));  // into the wake volume
    ASSERT_FALSE(boss->wallSpawners().empty());
    EnemySpawner* first = boss->wallSpawners()[0].get();
    Engine::Animation* door = first->_doorAnimation.get();
    ASSERT_NE(door, nullptr);
    const Engine::Transform* leaf = door->transform()->Find("Leaf");
    ASSERT_NE(leaf, nullptr);
    auto spawnedBy = [first] {
        int count = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) count += enemy->spawnedFrom.get() == first;
        return count;
    };
    std::vector<int> comeOut;  // the frame each crawler came
    bool openedBeforeFirst = false, closedBetween = false;
    int frame = 0;
    for (; frame < 60 * 40 && comeOut.size() < 2; ++frame) {
        if (comeOut.empty()) openedBeforeFirst = openedBeforeFirst || door->IsPlaying("Door open");
        Step();
        if (static_cast<int>(comeOut.size()) < spawnedBy()) {
            comeOut.push_back(frame);
            EXPECT_TRUE(door->IsPlaying("Door open")) << "crawler " << comeOut.size() << " came with the door shut";
        }
        if (comeOut.size() == 1) closedBetween = closedBetween || door->IsPlaying("Door close");
        if (comeOut.size() == 1 && frame == comeOut[0] + 30) {
            EXPECT_GT(leaf->localPosition().y, 1) << "the door rises as the crawler comes";
        }
    }
    ASSERT_EQ(comeOut.size(), 2u) << "the first wave sent fewer than its two crawlers";
    EXPECT_FALSE(openedBeforeFirst) << "the door stays shut until a crawler comes";
    EXPECT_TRUE(closedBetween) << "the door closes after its open time";
    // The door's second each time, then the spawn interval's.
    EXPECT_GE(comeOut[1] - comeOut[0], static_cast<int>((first->_doorOpenDuration + first->_timeBetweenSpawns) * 60) - 2);
}

// The boss's dying sweep kills every enemy left in the level for the player who woke it: each counts once for the
// level's kills, also a turret the player had already destroyed, whose wreck the sweep passes over.
TEST_F(BossLevelTest, EveryEnemyTheBossesDeathKillsCountsOnceForTheLevelsKills) {
    GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
    Starter()->LoadLevel("E1M3");
    ASSERT_TRUE(StepUntil(GameController::State::Playing, "E1M3", 900));
    ServerBoss* boss = Engine::FindObjectOfType<ServerBoss>();
    ASSERT_NE(boss, nullptr);
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    const ScoreController* scores = ScoreController::instance();
    ASSERT_NE(scores, nullptr);
    const auto score = scores->GetScore(player->playerInfo);
    ASSERT_NE(score, nullptr);
    Engine::SceneObject* body = player->sceneObject();
    player->actorHealth->godModeEnabled = true;
    body->transform()->position(Engine::Vector3(0, 0, 2));  // into the wake volume

    // The first wave: the west turret switched on and two crawlers out of the west wall.
    ASSERT_EQ(boss->wallSpawners().size(), 2u);
    const EnemySpawner* wall = boss->wallSpawners()[0].get();
    auto living = [] {
        int count = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (const ActorHealth* health = enemy->health(); health && !health->isDead) ++count;
        return count;
    };
    // The wave is out once the boss has left its wake and the wall spawner, whose door opens for each crawler, has
    // sent them all.
    bool sending = false;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Step();
        sending = sending || wall->numToSpawn() > 0;
        if (sending && wall->numToSpawn() == 0 && (boss->state() == BS::Active || boss->state() == BS::Spawning)) break;
    }
    ASSERT_TRUE(sending);
    ASSERT_EQ(wall->numToSpawn(), 0);
    ASSERT_EQ(boss->turrets().size(), 2u);
    Turret* west = boss->turrets()[0].get();
    ASSERT_TRUE(west->isActivated());

    // The player shoots the west turret down: one kill.
    ActorHealth* westHealth = west->GetComponent<ActorHealth>();
    ASSERT_NE(westHealth, nullptr);
    westHealth->InflictDamage(std::make_shared<DamageInfo>(west->GetComponent<Engine::Collider>(),
                                                           body->GetComponent<Actor>(), 10000,
                                                           body->transform()->position(), west->transform()->position(),
                                                           Engine::Vector3(0, 0, 1), false, false, 0));
    ASSERT_TRUE(westHealth->isDead);
    Step();
    EXPECT_EQ(score->enemiesKilled, 1);

    // The rest: the east turret, still switched off, and the crawlers.
    const int left = living();
    EXPECT_GE(left, 3);
    boss->KillServer();
    for (int frame = 0; frame < 60 * 30 && boss->state() != BS::Dead; ++frame) Step();
    ASSERT_EQ(boss->state(), BS::Dead);
    EXPECT_EQ(score->enemiesKilled, 1 + left) << "each enemy the sweep killed counts once";
    for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
        if (enemy->sceneObject()->activeInHierarchy()) {
            EXPECT_NE(enemy->GetComponent<Turret>(), nullptr) << enemy->sceneObject()->name() << " outlived the sweep";
        }
}

}  // namespace
