// The shipped enemy templates: each one, placed on a floor with a player in sight, is carried by its mover toward
// the player, and each has a body the weapons' rays can hit; the walker's energy balls strike with lightning and
// the trooper's body clips follow its brain.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EnemyFixture.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyAnimations.h"
#include "enemies/Walker.h"
#include "engine/animation/Animation.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "player/Lightning.h"
#include "player/Projectile.h"
#include "player/Weapon.h"
#include "rendering/EnergyBallDistortionEffect.h"
#include "rendering/UVAnimationManager.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;

namespace {

class EnemyTemplatesTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Load(GridSpec::Open(8, 8));
        Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
        floor->layer(LayerPresets::World());
        floor->transform()->position(Vector3(10, -0.5f, 10));
        floor->AddComponent<Engine::BoxCollider>()->size(Vector3(60, 1, 60));
    }

    static Engine::SceneObject* Place(const std::string& name, const Vector3& at) {
        return Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/" + name), at,
                                   Engine::QuaternionIdentity);
    }

    static float FlatDistance(const Vector3& a, const Vector3& b) {
        return Engine::Distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
    }
};

TEST_F(EnemyTemplatesTest, EachEnemyMovesTowardAPlayerOnTheFloor) {
    const Vector3 start(3, 0, 3);
    const Vector3 target(18, 0, 18);
    for (const char* name : {"E1Trooper", "Crawler", "Flyer", "Tank", "Walker"}) {
        SCOPED_TRACE(name);
        Actor* player = AddPlayer(target);
        Engine::SceneObject* enemy = Place(name, start);
        ASSERT_NE(enemy, nullptr);
        const float before = FlatDistance(enemy->transform()->position(), target);
        Step(180);  // 3 s
        const Vector3 at = enemy->transform()->position();
        // The walker walks its least walking time, a step or two of its gait, and then stops to fire at the player
        // in its gun's sight.
        const float walked = enemy->GetComponent<Walker>() ? 1 : 3;
        EXPECT_LT(FlatDistance(at, target), before - walked) << at.x << ", " << at.z;
        // On the floor, not sunk into it nor lifted off; a flyer sinks while it moves, as far as its hover lets it.
        const HoverAnimation* hover = enemy->GetComponent<HoverAnimation>();
        EXPECT_GE(at.y, -(hover ? hover->_maxMovementDrop : 0) - 0.1f);
        EXPECT_LE(at.y, 0.1f);
        Engine::Object::DestroyImmediate(enemy);
        Engine::Object::DestroyImmediate(player->sceneObject());
        players.clear();
    }
}

// A ray from the front at body height meets the enemy's own collider, so the players can shoot it.
TEST_F(EnemyTemplatesTest, EachEnemyHasABodyTheWeaponsHit) {
    for (const char* name : {"Crawler", "Flyer", "Tank", "Walker"}) {
        SCOPED_TRACE(name);
        Engine::SceneObject* enemy = Place(name, Vector3(0, 0, 0));
        const Engine::Collider* body = enemy->GetComponentInChildren<Engine::Collider>();
        ASSERT_NE(body, nullptr);
        const float height = std::string(name) == "Flyer" ? 2.5f : 0.6f;
        Engine::RaycastHit hit;
        EXPECT_TRUE(Engine::Physics::Raycast(Vector3(0, height, -10), Vector3(0, 0, 1), hit, 20,
                                             1u << LayerPresets::Monster()));
        EXPECT_EQ(hit.collider(), body);
        Engine::Object::DestroyImmediate(enemy);
    }
}

// The crawler's and the tank's electric effects show, while they strike, the one jittering copy of their material
// that every striking enemy shares; when the strike ends each takes its own material back.
TEST_F(EnemyTemplatesTest, TheElectricEffectsShareOneJitteringCopyWhileTheyStrike) {
    using State = EnemyAI::State;
    Engine::SceneObject* crawlers[] = {Place("Crawler", Vector3(3, 0, 3)), Place("Crawler", Vector3(6, 0, 3))};
    Engine::SceneObject* tank = Place("Tank", Vector3(9, 0, 3));
    Step(1);
    // Woken as a level wakes them: their bodies come alive when they leave Idle.
    for (Engine::SceneObject* enemy : {crawlers[0], crawlers[1], tank}) {
        enemy->GetComponent<EnemyAI>()->StopAllCoroutines();
        enemy->GetComponent<EnemyAI>()->stateMachine.state(State::Active);
    }
    Step(1);
    std::vector<Engine::Renderer*> tazers;
    for (Engine::SceneObject* crawler : crawlers) {
        Engine::Renderer* tazer = crawler->GetComponent<CrawlerAnimation>()->_tazerEffect.get();
        ASSERT_NE(tazer, nullptr) << "the template links its tazer";
        EXPECT_TRUE(tazer->transform()->IsChildOf(crawler->transform()));
        tazers.push_back(tazer);
    }
    TankAnimation* tankAnimation = tank->GetComponent<TankAnimation>();
    ASSERT_EQ(tankAnimation->_tazerEffects.size(), 2u);
    for (const auto& tazer : tankAnimation->_tazerEffects) {
        ASSERT_NE(tazer.get(), nullptr);
        tazers.push_back(tazer.get());
    }
    Engine::Material* source = tazers.front()->sharedMaterial();
    ASSERT_NE(source, nullptr);
    for (const Engine::Renderer* tazer : tazers) {
        EXPECT_EQ(tazer->sharedMaterial(), source) << "one material for every electric effect";
        EXPECT_FALSE(tazer->enabled()) << "off until a strike";
    }

    for (Engine::SceneObject* crawler : crawlers) crawler->GetComponent<EnemyAI>()->stateMachine.state(State::MeleeAttacking);
    tank->GetComponent<EnemyAI>()->stateMachine.state(State::MeleeAttacking);
    Step(1);
    ASSERT_TRUE(UVAnimationManager::hasInstance()) << "the crawler's strike made the manager";
    const auto* record = UVAnimationManager::instance()->GetAnimatedMaterial(source);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->animationType, UVAnimationManager::AnimationType::RandomHorizontal);
    EXPECT_EQ(record->refCount, 4) << "two crawlers and the tank's two effects";
    for (const Engine::Renderer* tazer : tazers) {
        EXPECT_TRUE(tazer->enabled());
        EXPECT_EQ(tazer->sharedMaterial(), record->material());
    }

    crawlers[0]->GetComponent<EnemyAI>()->stateMachine.state(State::Active);
    tank->GetComponent<EnemyAI>()->stateMachine.state(State::Active);
    Step(1);
    EXPECT_EQ(tazers[0]->sharedMaterial(), source);
    EXPECT_EQ(tazers[2]->sharedMaterial(), source);
    EXPECT_EQ(tazers[3]->sharedMaterial(), source);
    ASSERT_NE(UVAnimationManager::instance()->GetAnimatedMaterial(source), nullptr) << "the second crawler holds it";
    EXPECT_EQ(UVAnimationManager::instance()->GetAnimatedMaterial(source)->refCount, 1);

    // A crawler that goes away mid-strike lets its copy go too.
    Engine::Object::DestroyImmediate(crawlers[1]);
    EXPECT_EQ(UVAnimationManager::instance()->GetAnimatedMaterial(source), nullptr);
}

// The walker's gun rides its hip and fires energy balls. A ball that passes a player within its reach throws its
// lightning at the player, each strike a tenth of the ball's damage credited to the walker; the ball a network
// copy of the gun fires draws the same strobes and hurts nobody.
TEST_F(EnemyTemplatesTest, TheWalkersEnergyBallStrikesAPlayerInReachAndACopysStrikesNobody) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a network copy's ball" : "the walker's own ball");
        Engine::SceneObject* walker = Place("Walker", Vector3(3, 0, 3));
        // Beside the ball's path and above the floor, out of its way but within its lightning's reach.
        Actor* player = AddPlayer(Vector3(4.5f, 3, 11));
        Step(1);
        Enemy* enemy = walker->GetComponent<Enemy>();
        Weapon* gun = enemy->weapon.get();
        ASSERT_NE(gun, nullptr) << "the walker has a ranged weapon";
        ASSERT_TRUE(gun->transform()->IsChildOf(walker->GetComponent<Walker>()->_hipJoint.get()))
            << "the gun turns with the hip that aims";
        // Only the gun is tested here: the brain stays asleep.
        walker->GetComponent<Walker>()->StopAllCoroutines();
        gun->_isNetworkClone = copy;
        gun->isTriggerPulled = true;
        for (int frame = 0; frame < 60 && Engine::FindObjectsOfType<Projectile>().empty(); ++frame)
            Step(1);
        gun->isTriggerPulled = false;
        std::vector<Projectile*> balls = Engine::FindObjectsOfType<Projectile>();
        ASSERT_EQ(balls.size(), 1u);
        Projectile* ball = balls[0];
        EXPECT_EQ(ball->owner.get(), enemy);
        EXPECT_EQ(ball->isNetworkClone, copy);
        Lightning* lightning = ball->GetComponent<Lightning>();
        ASSERT_NE(lightning, nullptr);
        EXPECT_EQ(lightning->owner.get(), ball);
        const auto* distortion = ball->GetComponentInChildren<EnergyBallDistortionEffect>();
        ASSERT_NE(distortion, nullptr);
        EXPECT_EQ(distortion->owner.get(), ball);
        EXPECT_NE(distortion->GetComponent<Engine::ParticleSystem>(), nullptr);

        const float share = ball->damage() * lightning->_damagePercentage;
        ASSERT_GT(share, 0);
        const float start = HealthOf(player)->health;
        bool struck = false;
        for (int frame = 0; frame < 60 && ball; ++frame) {  // the second the ball takes to pass the player
            Step(1);
            if (!Engine::FindObjectOfType<Projectile>()) break;
            for (const auto& strobe : lightning->strobes())
                struck = struck || strobe.target.get() == player;
        }
        EXPECT_TRUE(struck) << "a strobe reaches the player either way";
        const float taken = start - HealthOf(player)->health;
        if (copy) {
            EXPECT_EQ(taken, 0);
        } else {
            EXPECT_GT(taken, 0);
            const float strikes = taken / share;
            EXPECT_NEAR(strikes, std::round(strikes), 1e-3f) << "whole strikes of a tenth each";
            EXPECT_EQ(HealthOf(player)->lastActorHurtBy.get(), enemy);
        }
        Engine::Object::DestroyImmediate(walker);
        Engine::Object::DestroyImmediate(player->sceneObject());
        for (Projectile* left : Engine::FindObjectsOfType<Projectile>())
            Engine::Object::DestroyImmediate(left->sceneObject());
        players.clear();
    }
}

// The trooper's body clip follows the state its brain enters, from its wake out of Idle on (the brain switches the
// body animation off as it wakes, before its first frame); the states without a clip of their own keep the last
// one. The clips move the body only, never the gun its shots come from.
TEST_F(EnemyTemplatesTest, TheTroopersBodyClipsFollowItsBrainsStates) {
    using State = EnemyAI::State;
    Engine::SceneObject* trooper = Place("E1Trooper", Vector3(3, 0, 3));
    Step(3);
    EnemyAI* brain = trooper->GetComponent<EnemyAI>();
    brain->StopAllCoroutines();
    ASSERT_EQ(brain->stateMachine.state(), State::Idle);
    const Engine::Animation* body = trooper->GetComponent<Engine::Animation>();
    ASSERT_NE(body, nullptr);
    Engine::Transform* gun = trooper->GetComponent<Enemy>()->weapon->transform();
    const Vector3 gunAt = gun->localPosition();
    const Engine::Quaternion gunTurn = gun->localRotation();
    const struct {
        State state;
        const char* clip;
    } cases[] = {{State::Active, "Trooper active"},    {State::Aiming, "Trooper aim"},
                 {State::Attacking, "Trooper attack"}, {State::MeleeAttacking, "Trooper attack"},
                 {State::Injured, "Trooper attack"},   {State::Idle, "Trooper idle"},
                 {State::Deploying, "Trooper idle"}};
    const char* clips[] = {"Trooper idle", "Trooper active", "Trooper aim", "Trooper attack"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        brain->stateMachine.state(c.state);
        Step(30);
        for (const char* clip : clips)
            EXPECT_EQ(body->IsPlaying(clip), std::string(clip) == c.clip) << clip;
        EXPECT_EQ(gun->localPosition(), gunAt);
        EXPECT_EQ(gun->localRotation(), gunTurn);
    }
}

}  // namespace
