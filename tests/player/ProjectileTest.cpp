// Projectiles on one peer: the owner is never hit, the size follows the damage, and network copies neither damage,
// detonate a shared projectile, nor tell the other peers of an explosion.
#include <gtest/gtest.h>

#include <vector>

#include "CombatFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameSession.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CombatNetwork.h"
#include "player/Explosion.h"
#include "player/Projectile.h"

using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Fixture for single-projectile scenarios. Each test builds its targets, walls and, where needed,
// an online session, launches a projectile, advances simulated time with StepFor, then reads the
// recorded hits, the explosion count and the captured broadcasts.
class ProjectileTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // Replaces the network hook with a recorder, so a test can see what would be sent. The
        // lambda captures this fixture and drops the scene object argument.
        CombatNetwork::createNetworkedExplosion = [this](const Engine::SceneObject*, const Vector3& position,
                                                         Actor* owner, float damage, int weaponIndex) {
            broadcasts.push_back({position, owner, damage, weaponIndex});
        };
    }

    // The defaults describe a local, ownerless projectile without an explosion. The fuse of 100
    // outlasts every StepFor here, so a timed detonation happens only where a test shortens it.
    struct Options {
        bool shared = false;  // carries a network view
        bool copy = false;
        float speed = 10;
        float detonationTime = 100;
        bool withExplosion = false;
        Actor* owner = nullptr;
    };

    // Builds the projectile while its object is inactive, so the speed, damage range, fuse, mask
    // and explosion are in place on activation. The copy flag, owner and weapon index follow
    // activation but precede the first simulated step.
    Projectile* Fire(Options options, Vector3 position = {0, 0, 0}) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Rocket");
        object->SetActive(false);
        object->transform()->position(position);
        if (options.shared) object->AddComponent<MultiplayerView>();
        Projectile* projectile = object->AddComponent<Projectile>();
        projectile->_speed = options.speed;
        // Equal bounds leave one possible damage, which lets tests expect exactly 40.
        projectile->_minDamage = projectile->_maxDamage = 40;
        projectile->_detonationTime = options.detonationTime;
        projectile->_collisionMask = LayerPresets::PlayerMask() | LayerPresets::MonsterMask() |
                                     LayerPresets::WorldMask();
        if (options.withExplosion) projectile->_explosionTemplate = ExplosionTemplate();
        object->SetActive(true);
        projectile->isNetworkClone = options.copy;
        projectile->owner = options.owner;
        projectile->weaponIndex = 4;
        return projectile;
    }

    // The splash radius of 3 covers the targets that the explosion tests place 1 away.
    // SpawnCounter on the template is what makes Explosions() count the blasts.
    Engine::SceneObject* ExplosionTemplate() {
        Engine::SceneObject* made = Engine::SceneObject::CreateTemplate("Blast");
        made->AddComponent<Explosion>()->_splashRadius = 3;
        made->AddComponent<Testing::SpawnCounter>();
        return made;
    }

    GameSession* Networked() {
        auto* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        session->connectivity = GameSession::Connectivity::Online;
        return session;
    }

    static int Explosions() { return Testing::SpawnCounter::made; }

    // The member order must match the braced list pushed in SetUp, since the struct is filled
    // positionally.
    struct Broadcast {
        Vector3 position;
        Actor* owner;
        float damage;
        int weaponIndex;
    };
    std::vector<Broadcast> broadcasts;
};

TEST_F(ProjectileTest, ItFliesThroughItsOwnerAndHitsWhatLiesBeyond) {
    Actor* owner = MakePlayer();
    owner->sceneObject()->AddComponent<Engine::BoxCollider>();
    auto* ownHits = owner->sceneObject()->AddComponent<Testing::HitRecorder>();
    // At speed 10 the target 6 away is reached in about 0.6 s, inside the 1 s simulated below.
    Target target = MakeTarget({0, 0, 6});
    Options options;
    options.owner = owner;
    Projectile* projectile = Fire(options);
    // The owner's own body at the start, then a second collider of the owner's object on the way.
    owner->sceneObject()->AddComponent<Engine::BoxCollider>()->center({0, 0, 3});
    // A Ref compares equal to null once its object is destroyed, so removal can be checked without
    // touching a dangling raw pointer.
    Engine::Ref<Engine::SceneObject> flying = projectile->sceneObject();

    StepFor(1.0f);
    EXPECT_TRUE(ownHits->hits.empty());
    // This must be an ASSERT, because the next line indexes the first hit.
    ASSERT_EQ(target.recorder->hits.size(), 1u);
    const DamageInfo& hit = target.recorder->hits[0];
    EXPECT_EQ(hit.damageAmount, 40);
    EXPECT_EQ(hit.attackingActor, owner);
    EXPECT_EQ(hit.weaponIndex, 4);
    EXPECT_EQ(hit.hitColider, target.box);
    EXPECT_EQ(flying, nullptr) << "a local projectile is removed by its hit";
}

TEST_F(ProjectileTest, ItBouncesOffTheLevelOnlyWithARigidBody) {
    Wall({0, 0, 3});
    for (bool withBody : {true, false}) {
        SCOPED_TRACE(withBody ? "a rigid body" : "no rigid body");
        Engine::SceneObject* object = Engine::SceneObject::Create("Grenade");
        object->SetActive(false);
        // Without gravity, the bounce is all that changes the velocity.
        if (withBody) object->AddComponent<Engine::Rigidbody>()->useGravity(false);
        Projectile* projectile = object->AddComponent<Projectile>();
        projectile->_propelled = !withBody;  // a body keeps the speed it was given; without one it is driven
        projectile->_speed = 10;
        // Probability 1 takes chance out of the result.
        projectile->_bounceProbability = 1;
        projectile->_bounceFactor = 0.5f;
        projectile->_collisionMask = LayerPresets::WorldMask();
        object->SetActive(true);
        Engine::Ref<Engine::SceneObject> flying = object;
        StepFor(0.5f);
        if (withBody) {
            ASSERT_NE(flying, nullptr);
            // The approach at +10 is reversed and halved by the bounce factor: 10 * 0.5 gives -5
            // along z. Contact comes at roughly 0.3 s, leaving time to move clearly back from the
            // wall.
            EXPECT_NEAR(object->GetComponent<Engine::Rigidbody>()->velocity().z, -5.0f, 1e-3f);
            EXPECT_LT(object->transform()->position().z, 2.9f);
            // The surviving grenade is removed at once so it cannot take part in the second pass.
            Engine::Object::DestroyImmediate(object);
        } else {
            EXPECT_EQ(flying, nullptr) << "a local projectile without a body is removed by its hit";
        }
    }
}

TEST_F(ProjectileTest, TheSizeFollowsTheDamage) {
    struct Case {
        float damage;
        float scale;
    };
    // Scale runs linearly from 0.2 at the minimum damage to 1.0 at the maximum and is clamped
    // outside. With the range 10 to 20, damage 15 is halfway: 0.2 + 0.5 * 0.8 = 0.6, while 5 stays
    // at 0.2 and 35 at 1.0.
    const Case cases[] = {{10, 0.2f}, {5, 0.2f}, {15, 0.6f}, {20, 1.0f}, {35, 1.0f}};
    Projectile* projectile = Fire(Options{});
    projectile->_scaleToDamage = true;
    projectile->_minDamage = 10;
    projectile->_maxDamage = 20;
    for (const Case& c : cases) {
        projectile->damage(c.damage);
        EXPECT_NEAR(projectile->scale(), c.scale, 1e-5f) << c.damage;
        EXPECT_NEAR(projectile->transform()->localScale().y, c.scale, 1e-5f) << c.damage;
        // Only the scale is clamped; the damage reads back as set, even outside the range.
        EXPECT_EQ(projectile->damage(), c.damage);
    }
}

TEST_F(ProjectileTest, ASharedCopyNeitherDamagesNorDetonates) {
    Networked();
    Target target = MakeTarget({0, 0, 0.75f});  // within the first step's cast
    Options options;
    options.shared = true;
    options.copy = true;
    // The fuse runs out well within the simulated second, so zero explosions means the detonation
    // was suppressed, not still pending.
    options.detonationTime = 0.2f;
    options.withExplosion = true;
    Projectile* projectile = Fire(options);
    StepFor(1.0f);
    EXPECT_FALSE(projectile->sceneObject()->isDestroyed()) << "its owner's peer removes it";
    EXPECT_EQ(Explosions(), 0);
    EXPECT_TRUE(target.recorder->hits.empty());
    EXPECT_TRUE(broadcasts.empty());
}

TEST_F(ProjectileTest, ALocalCopyDetonatesForShowOnly) {
    Networked();
    Target near = MakeTarget({0, 0, 1});
    Options options;
    options.copy = true;
    options.speed = 0;
    options.detonationTime = 0.2f;
    options.withExplosion = true;
    // With an owner set, the copy flag alone accounts for the missing broadcast. The owner stands
    // 10 away, outside the splash radius.
    options.owner = MakePlayer({0, 0, -10});
    Fire(options);
    StepFor(0.3f);
    EXPECT_EQ(Explosions(), 1);
    // Extra time for the spawned explosion to act, so an empty hit list is not merely an early
    // look.
    StepFor(0.1f);
    EXPECT_TRUE(broadcasts.empty()) << "the owner's peer tells the others";
    EXPECT_TRUE(near.recorder->hits.empty()) << "the copy's explosion damages nothing";
}

TEST_F(ProjectileTest, TheOwnersProjectileTellsThePeersAndItsExplosionDamages) {
    Networked();
    Target near = MakeTarget({0, 0, 1});
    Options options;
    // A motionless projectile cannot strike the target itself, so the single hit must come from
    // the blast.
    options.speed = 0;
    options.detonationTime = 0.2f;
    options.withExplosion = true;
    options.owner = MakePlayer({0, 0, -10});
    Projectile* projectile = Fire(options, {0, 0, 0});
    Engine::Ref<Engine::SceneObject> flying = projectile->sceneObject();
    StepFor(0.5f);
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].owner, options.owner);
    EXPECT_EQ(broadcasts[0].damage, 40);
    EXPECT_EQ(broadcasts[0].weaponIndex, 4);
    EXPECT_EQ(flying, nullptr);
    ASSERT_EQ(near.recorder->hits.size(), 1u);
    EXPECT_TRUE(near.recorder->hits[0].isExplosion);
    EXPECT_EQ(near.recorder->hits[0].attackingActor, options.owner);
}

TEST_F(ProjectileTest, WithoutAnOwnerItStillDetonatesButTellsNobody) {
    Networked();
    // The session is online and this is no copy, so the absent owner is the only reason for
    // silence.
    Options options;
    options.speed = 0;
    options.detonationTime = 0.1f;
    options.withExplosion = true;
    Fire(options);
    StepFor(0.2f);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_TRUE(broadcasts.empty());
}

TEST_F(ProjectileTest, AProximityProjectileWithoutOwnerGoesOffNearAnyActor) {
    Options options;
    options.speed = 0;
    options.withExplosion = true;
    Projectile* projectile = Fire(options);
    projectile->_detonateOnProximity = true;
    // With no actor near, proximity detection must stay quiet. The default fuse rules out a timed
    // explosion in either interval.
    StepFor(0.1f);
    EXPECT_EQ(Explosions(), 0);
    // The target is put on the player layer, 2.5 away, and its arrival is the only change before
    // the second interval.
    MakeTarget({0, 0, 2.5f}, LayerPresets::Player());
    StepFor(0.1f);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_TRUE(log().Contains("No owner!"));
}

}  // namespace
