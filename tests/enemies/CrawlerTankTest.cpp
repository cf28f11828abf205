// The crawler and the tank as the boss level sends them in: each comes out of its spawner at the speeds its body
// animation and mover give it, strikes a player standing in its reach with its tazers while it melee-attacks, and
// shows its electric effects only while it strikes; the crawler keeps its speeds without a clip player too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../game/CampaignRoadFixture.h"
#include "EnemyFixture.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/Weapon.h"

using Engine::Vector3;
using BrainState = EnemyAI::State;
using EnemyType = ServerBoss::EnemyType;

namespace {

float FlatSpeed(const Vector3& v) { return Engine::Magnitude(Vector3(v.x, 0, v.z)); }

// What one enemy did between its spawner's opening and the end of the watch.
struct Watch {
    float fastest = 0;             // the mover's flat speed, metres per second
    std::vector<float> speedsSet;  // each move speed its mover was given while Active
    bool struckInMelee = false;    // the player lost health while the enemy melee-attacked
    bool struckOutside = false;    // ... or while it did anything else
    bool effectsOnlyWhileStriking = true;
    bool effectsShown = false;
    float attackClipWeight = 0;    // the crawler's strike clip, at its heaviest
    bool charged = false;          // the crawler's charge clip played
};

struct Case {
    const char* name;
    EnemyType type;
    int spawnerIndex;
    Vector3 player;       // where the player stands, in front of the spawn point and outside the boss's wake
    float walkSpeed;      // the speeds its body animation or its mover give it
    float runSpeed;
    float minDamage, maxDamage;  // one tazer strike
};

class CrawlerTankTest : public CampaignRoadTest {
protected:
    void Play(const Case& c);

    // E1M3 as a new game at medium reaches it, its boss still asleep.
    ServerBoss* LoadBossLevel() {
        GameSession::instance()->SetupSessionForSinglePlayer(GameSession::Difficulty::Medium);
        Starter()->LoadLevel("E1M3");
        if (!StepUntil(GameController::State::Playing, "E1M3", 900)) return nullptr;
        return Engine::FindObjectOfType<ServerBoss>();
    }
};

// One enemy sent in by the boss's wave entry for it, watched for 15 s while the player stands still.
void CrawlerTankTest::Play(const Case& c) {
    SCOPED_TRACE(c.name);
    ServerBoss* boss = LoadBossLevel();
    ASSERT_NE(boss, nullptr);
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    Engine::SceneObject* body = player->sceneObject();
    body->transform()->position(c.player);
    ActorHealth* health = player->GetComponent<ActorHealth>();
    ASSERT_NE(health, nullptr);
    Step(1);

    // The boss's wave entry for it: the level's own spawner or teleporter opens.
    boss->SpawnEnemies({{c.type, c.spawnerIndex, 1}});
    Enemy* enemy = nullptr;
    for (int frame = 0; frame < 300 && !enemy; ++frame) {
        Step();
        for (Enemy* e : Engine::FindObjectsOfType<Enemy>())
            if (e->spawnedFrom) enemy = e;
    }
    ASSERT_NE(enemy, nullptr) << "the spawner sent it in";
    Engine::SceneObject* object = enemy->sceneObject();
    EnemyAI* brain = object->GetComponent<EnemyAI>();
    EnemyMovement* mover = object->GetComponent<EnemyMovement>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(mover, nullptr);
    const Weapon* tazer = brain->_meleeWeapon.get();
    ASSERT_NE(tazer, nullptr) << "the template holds its melee weapon";
    EXPECT_EQ(tazer->_type, Weapon::WeaponType::Melee);
    std::vector<const Engine::Renderer*> effects;
    const Engine::Animation* clips = nullptr;
    if (const auto* crawler = object->GetComponent<CrawlerAnimation>()) {
        clips = crawler->_animation.get();
        ASSERT_NE(clips, nullptr) << "the crawler has its clip player";
        for (const char* clip : {"bankleft", "bankright", "normalmode", "attackmode", "attack"})
            EXPECT_NE(clips->GetState(clip), nullptr) << clip;
        effects.push_back(crawler->_tazerEffect.get());
    }
    const TankAnimation* tank = object->GetComponent<TankAnimation>();
    if (tank) {
        ASSERT_NE(tank->_tankTrackRenderer.get(), nullptr);
        ASSERT_NE(tank->_chargeParticles.get(), nullptr);
        ASSERT_NE(tank->_chargeShotSound.get(), nullptr);
        for (const auto& effect : tank->_tazerEffects) effects.push_back(effect.get());
    }
    ASSERT_FALSE(effects.empty());
    for (const Engine::Renderer* effect : effects) ASSERT_NE(effect, nullptr);

    Watch watch;
    const float before = health->health;
    float last = before;
    for (int frame = 0; frame < 60 * 15 && !health->isDead; ++frame) {
        const BrainState was = brain->stateMachine.state();
        Step();
        const BrainState now = brain->stateMachine.state();
        if (now == BrainState::Active) {
            watch.fastest = std::max(watch.fastest, FlatSpeed(mover->velocity));
            const float set = mover->moveSpeed();
            if (std::find(watch.speedsSet.begin(), watch.speedsSet.end(), set) == watch.speedsSet.end())
                watch.speedsSet.push_back(set);
        }
        const bool striking = was == BrainState::MeleeAttacking || now == BrainState::MeleeAttacking;
        if (clips) {
            const Engine::AnimationState* strike = clips->GetState("attack");
            if (strike && strike->enabled && striking)
                watch.attackClipWeight = std::max(watch.attackClipWeight, strike->weight);
            watch.charged = watch.charged || clips->IsPlaying("attackmode");
        }
        for (const Engine::Renderer* effect : effects) {
            watch.effectsShown = watch.effectsShown || effect->enabled();
            if (effect->enabled() && !striking) watch.effectsOnlyWhileStriking = false;
        }
        if (health->health < last) {
            const float taken = last - health->health;
            (striking ? watch.struckInMelee : watch.struckOutside) = true;
            EXPECT_GE(taken, c.minDamage - 1e-3f);
            EXPECT_LE(taken, c.maxDamage + 1e-3f);
            EXPECT_EQ(health->lastActorHurtBy.get(), enemy);
        }
        last = health->health;
    }

    EXPECT_LT(health->health, before) << "it hurt the player standing in its reach";
    EXPECT_TRUE(watch.struckInMelee);
    EXPECT_FALSE(watch.struckOutside) << "the tazers strike only in the melee attack";
    EXPECT_TRUE(watch.effectsShown) << "the tazers show while they strike";
    EXPECT_TRUE(watch.effectsOnlyWhileStriking);
    // Its own speeds, never the mover's default: the crawler walks, and runs when it charges.
    EXPECT_GT(watch.fastest, c.runSpeed * 0.8f);
    EXPECT_LE(watch.fastest, c.runSpeed + 0.05f);
    for (const float set : watch.speedsSet) {
        SCOPED_TRACE(set);
        EXPECT_TRUE(set == c.walkSpeed || set == c.runSpeed || set == (c.walkSpeed + c.runSpeed) / 2);
    }
    if (clips) {
        EXPECT_TRUE(watch.charged) << "it charged in its attack-mode clip";
        EXPECT_GT(watch.attackClipWeight, 0.5f) << "its strike clip blends in while it strikes";
    }
    if (tank) {
        EXPECT_GT(tank->trackPosition(), 0) << "the tracks rolled forward";
        const Engine::Material* tracks = tank->_tankTrackRenderer->sharedMaterial();
        ASSERT_NE(tracks, nullptr);
        EXPECT_FLOAT_EQ(tracks->GetTextureOffset(Engine::Material::MainTexture).y, tank->trackPosition());
    }
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0) << "every clip the body animation plays is in its player";

    // Aiming, the tank charges its shot: its particles play and its charge sound comes from its own source.
    if (tank && !health->isDead) {
        const std::uint64_t heard = Engine::AudioLog::totalCount();
        brain->stateMachine.state(BrainState::Aiming);
        EXPECT_TRUE(tank->_chargeParticles->isPlaying());
        ASSERT_GT(Engine::AudioLog::totalCount(), heard);
        const Engine::AudioLogEntry& played = Engine::AudioLog::entries().back();
        EXPECT_EQ(played.clip, tank->_chargeShotSound->name());
        EXPECT_TRUE(played.oneShot);
    }
}

TEST_F(CrawlerTankTest, TheCrawlerComesInWalkingRunsAtThePlayerAndTazesIt) {
    Play({"Crawler", EnemyType::Crawler, 0, Vector3(-14, 0, 20), 3, 6, 2, 4});
}

TEST_F(CrawlerTankTest, TheTankRollsInAtItsSpeedAndTazesThePlayer) {
    Play({"Tank", EnemyType::Tank, 1, Vector3(10, 0, 18), 4, 4, 8, 12});
}

// The brain base's fine sight, reached through a member pointer so the shipped brain itself is asked.
struct SightOf : AIBase {
    static bool Of(const AIBase& brain) { return (brain.*&SightOf::HasFineLineOfSight)(); }
};

// A crawler holds no gun, so it sights from its own body: it must see past its own collider to a player in clear
// view, and go on from its aim to its attack.
TEST_F(CrawlerTankTest, TheCrawlerSeesAPlayerInClearViewAndGoesFromItsAimToItsAttack) {
    ServerBoss* boss = LoadBossLevel();
    ASSERT_NE(boss, nullptr);
    Player* player = PlayerManager::instance()->GetLocalPlayer(0);
    ASSERT_NE(player, nullptr);
    player->transform()->position(Vector3(-14, 0, 20));
    Step(1);
    boss->SpawnEnemies({{EnemyType::Crawler, 0, 1}});
    EnemyAI* brain = nullptr;
    for (int frame = 0; frame < 600; ++frame) {
        Step();
        for (Enemy* e : Engine::FindObjectsOfType<Enemy>())
            if (e->spawnedFrom) brain = e->GetComponent<EnemyAI>();
        if (brain && brain->stateMachine.state() == BrainState::Active) break;
    }
    ASSERT_NE(brain, nullptr) << "the spawner sent it in";
    ASSERT_EQ(brain->stateMachine.state(), BrainState::Active);
    ASSERT_EQ(brain->GetComponent<Enemy>()->weapon.get(), nullptr) << "the crawler carries no ranged weapon";

    // The player 8 m straight out from the crawler, beyond its tazers' reach, nothing between them.
    const Vector3 at = brain->transform()->position();
    Vector3 out = player->transform()->position() - at;
    out.y = 0;
    player->transform()->position(at + Engine::Normalize(out) * 8.0f);
    brain->currentTarget = player->GetComponent<Actor>();
    Step(1);
    EXPECT_TRUE(SightOf::Of(*brain)) << "its own body does not hide the player from it";

    brain->stateMachine.state(BrainState::Aiming);
    bool attacked = false;
    for (int frame = 0; frame < 120 && !attacked; ++frame) {
        Step();
        attacked = brain->stateMachine.state() == BrainState::Attacking;
    }
    EXPECT_TRUE(attacked) << "its aim ends in its attack, not back in Active";
}

// Without a clip player the crawler still charges at its own speeds, not the mover's default.
class CrawlerWithoutClipsTest : public EnemyTesting::EnemyTest {};

TEST_F(CrawlerWithoutClipsTest, TheCrawlerTakesItsSpeedsWithoutAClipPlayer) {
    EnemyAI* brain = AddEnemy<EnemyAI>(Vector3(0, 0, 0), false);
    auto* crawler = brain->sceneObject()->AddComponent<CrawlerAnimation>();
    Step(1);
    brain->StopAllCoroutines();
    EnemyMovement* mover = brain->GetComponent<EnemyMovement>();
    brain->stateMachine.state(BrainState::Active);
    const struct {
        Vector3 target;
        float speed;
    } cases[] = {{Vector3(0, 0, 10), crawler->_runSpeed}, {Vector3(0, 0, -10), crawler->_moveSpeed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        brain->currentTarget = AddPlayer(c.target);
        mover->moveSpeed(99);
        Step(2);
        EXPECT_FLOAT_EQ(mover->moveSpeed(), c.speed);
    }
}

}  // namespace
