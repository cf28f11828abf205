// Explosions, the auto-exploder and tracers: the falloff table, the owner's share, walls, one hit per receiver,
// loose props, removal after the blast, the auto-exploder's count across a restart, and the tracer's fade.
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/ParticleSystem.h"
#include "player/AutoExploder.h"
#include "player/Explosion.h"
#include "player/Tracer.h"

using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Sets off blasts in a small physics scene and reads their effect from the targets' recorders, a
// crate's velocity, spawn counts and the active flag of the exploding object. Blast prepares the
// explosion and UntilBlast steps the frames until it has struck, so targets and walls must stand
// before UntilBlast is called. Damage depends on distance, on whether the target is the owner and
// on whether a wall lies between. The auto-exploder and the tracer are driven by time instead, so
// their expectations are tied to the seconds or frames stepped.
class ExplosionTest : public CombatFixture {
protected:
    Explosion* Blast(Vector3 position, float damage = 100, Actor* owner = nullptr) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Explosion");
        object->transform()->position(position);
        Explosion* explosion = object->AddComponent<Explosion>();
        // The object is already active when these values are set; they still count because the
        // blast waits for a later frame.
        explosion->_splashRadius = 4;
        explosion->damage = damage;
        explosion->owner = owner;
        explosion->weaponIndex = 6;
        return explosion;
    }
    // The blast comes one frame after the explosion's first.
    void UntilBlast() { Step(3); }
};

TEST_F(ExplosionTest, DamageFallsOffToHalfAtTheEdge) {
    struct Case {
        float distance;
        float expected;
    };
    // With a radius of 4 the figures fit 1 - distance / 4, held at no less than a half: one unit
    // gives 0.75 and three units would give 0.25 but stay at 0.5. At 4.3 the target's centre is
    // outside the radius, yet its collider reaches in and it is still hit for 50.
    const Case cases[] = {{0, 100}, {1, 75}, {2, 50}, {3, 50}, {4.3f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Target target = MakeTarget({c.distance, 0, 0});
        Explosion* explosion = Blast({0, 0, 0});
        // Asked directly first, then compared with the recorded hit, so both the formula and its
        // use in the blast are covered.
        EXPECT_FLOAT_EQ(explosion->GetDamage({c.distance, 0, 0}), c.expected);
        UntilBlast();
        ASSERT_EQ(target.recorder->hits.size(), 1u);
        const DamageInfo& hit = target.recorder->hits[0];
        EXPECT_FLOAT_EQ(hit.damageAmount, c.expected);
        EXPECT_TRUE(hit.isExplosion);
        EXPECT_EQ(hit.weaponIndex, 6);
        EXPECT_EQ(hit.hitColider, target.box);
        // The impact is reported at the point where the target was placed, not at the near face of
        // its box.
        EXPECT_EQ(hit.impactPosition, (Vector3{c.distance, 0, 0}));
        // The next case sets off another blast in the same scene, which would also reach a target
        // left standing here.
        Engine::Object::DestroyImmediate(target.object);
    }
}

TEST_F(ExplosionTest, TheOwnerTakesAFifthAndAWallShieldsWhatIsBehindIt) {
    Target self = MakeTarget({1, 0, 0}, LayerPresets::Player());
    Actor* owner = self.object->AddComponent<Actor>();
    Target shielded = MakeTarget({-2.5f, 0, 0});
    // Fills x from -1.3 to -1.1, across the line to the target at -2.5, which is otherwise within
    // the radius. The line to the open target at z = 2 does not cross it.
    Wall({-1.2f, 0, 0}, {0.2f, 5, 5});
    Target open = MakeTarget({0, 0, 2});
    Blast({0, 0, 0}, 100, owner);
    UntilBlast();
    ASSERT_EQ(self.recorder->hits.size(), 1u);
    EXPECT_FLOAT_EQ(self.recorder->hits[0].damageAmount, 15) << "75 at one unit, a fifth of it";
    EXPECT_EQ(self.recorder->hits[0].attackingActor, owner);
    EXPECT_EQ(self.recorder->hits[0].attackVector, (Vector3{1, 0, 0}));
    EXPECT_TRUE(shielded.recorder->hits.empty());
    ASSERT_EQ(open.recorder->hits.size(), 1u);
    EXPECT_FLOAT_EQ(open.recorder->hits[0].damageAmount, 50);
}

TEST_F(ExplosionTest, AReceiverWithSeveralCollidersInReachIsHitOnce) {
    Target body = MakeTarget({1, 0, 0});
    // The limbs have colliders but no receivers of their own, so the search up the parents leads
    // them to the body's recorder. Without a check for receivers already struck, it would record a
    // hit for each collider.
    for (float z : {-1.0f, 1.0f}) {
        Engine::SceneObject* limb = Box("Limb", {1, 0, z}, {0.5f, 0.5f, 0.5f}, LayerPresets::Monster());
        limb->transform()->SetParent(body.object->transform());
    }
    // A trigger on it is no part of the body.
    body.object->AddComponent<Engine::SphereCollider>()->isTrigger(true);
    Blast({0, 0, 0});
    UntilBlast();
    EXPECT_EQ(body.recorder->hits.size(), 1u);
}

TEST_F(ExplosionTest, ALoosePropIsPushed) {
    Engine::SceneObject* crate = Box("Crate", {2, 0, 0}, {1, 1, 1}, LayerPresets::Prop());
    Engine::Rigidbody* body = crate->AddComponent<Engine::Rigidbody>();
    // With gravity off, the blast is what sets the crate moving.
    body->useGravity(false);
    Blast({0, 0, 0});
    UntilBlast();
    // Gives the physics two more frames to take up the push before the velocity is read.
    Step(2);
    EXPECT_GT(body->velocity().x, 0.0f);
}

TEST_F(ExplosionTest, WithoutEffectsItStillBlastsAndIsThenRemoved) {
    Target target = MakeTarget({1, 0, 0});
    Explosion* explosion = Blast({0, 0, 0});
    Engine::SceneObject* object = explosion->sceneObject();
    // After one frame the blast is still to come, so having no effects to wait for must not remove
    // the explosion early.
    Step();
    EXPECT_TRUE(object->activeSelf()) << "waits for its blast";
    UntilBlast();
    EXPECT_EQ(target.recorder->hits.size(), 1u);
    EXPECT_FALSE(object->activeSelf()) << "a level object is switched off";
}

TEST_F(ExplosionTest, ItLivesWhileAnEffectPlaysAndBlastsAgainOnARestart) {
    Target target = MakeTarget({1, 0, 0});
    Explosion* explosion = Blast({0, 0, 0});
    auto* effect = explosion->sceneObject()->AddComponent<Engine::ParticleSystem>();
    // The effect must not start by itself; finding it playing later then shows that the explosion
    // started it.
    effect->playOnAwake = false;
    explosion->_effects.emplace_back(effect);
    Engine::SceneObject* object = explosion->sceneObject();
    UntilBlast();
    EXPECT_TRUE(effect->isPlaying());
    // The blast is over by now, so the playing effect is what keeps the object active.
    Step(5);
    EXPECT_TRUE(object->activeSelf());
    // The restart readies the same object for a second blast, which brings the target's hits to 2.
    explosion->sceneObject()->SendMessage("OnRestartLevel");
    UntilBlast();
    EXPECT_EQ(target.recorder->hits.size(), 2u);
    effect->Stop();
    Step();
    EXPECT_FALSE(object->activeSelf());
}

TEST_F(ExplosionTest, TheAutoExploderKeepsWorkingAfterARestartWithPlayersInside) {
    Engine::SceneObject* blast = Engine::SceneObject::CreateTemplate("Blast");
    blast->AddComponent<Explosion>();
    blast->AddComponent<Testing::SpawnCounter>();
    Engine::SceneObject* volume = Engine::SceneObject::Create("Hazard");
    volume->transform()->position({0, 3, 0});
    auto* sphere = volume->AddComponent<Engine::SphereCollider>();
    sphere->isTrigger(true);
    sphere->radius(2);
    auto* exploder = volume->AddComponent<AutoExploder>();
    exploder->_explosionTemplate = blast;
    exploder->_gap = 0.25f;

    Engine::SceneObject* player = Box("Player", {10, 3, 0}, {1, 1, 1}, LayerPresets::Player());
    player->tag("Player");
    // The test moves the player by its transform; a kinematic body takes part in trigger contacts
    // without falling or being pushed.
    player->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    Step(2);
    EXPECT_EQ(Testing::SpawnCounter::made, 0);

    player->transform()->position({0, 3, 0});
    StepFor(1.0f);
    EXPECT_EQ(exploder->playersInside(), 1);
    // One second at a gap of 0.25 holds four blasts, or five counting one on entry; the range
    // allows for where the frames fall.
    EXPECT_GE(Testing::SpawnCounter::made, 4);
    EXPECT_LE(Testing::SpawnCounter::made, 5);

    // The player is still inside at the restart, so the exit that follows has no entry since then
    // to match. A count that fell to -1 would reach only 0 at the next entry, and the hazard would
    // stay quiet.
    exploder->OnRestartLevel();
    EXPECT_FALSE(exploder->isExploding());
    const int beforeLeaving = Testing::SpawnCounter::made;
    player->transform()->position({10, 3, 0});
    StepFor(0.5f);
    EXPECT_EQ(exploder->playersInside(), 0) << "never below 0";
    EXPECT_EQ(Testing::SpawnCounter::made, beforeLeaving);

    player->transform()->position({0, 3, 0});
    // Shorter than the gap of 0.25, so the single new blast is the one made on entry.
    StepFor(0.1f);
    EXPECT_TRUE(exploder->isExploding());
    EXPECT_EQ(Testing::SpawnCounter::made, beforeLeaving + 1);
    for (const Explosion* made : Engine::FindObjectsOfType<Explosion>()) {
        EXPECT_LE(made->transform()->position().y, AutoExploder::MaxHeight);
        // Blasts must stay within the sphere's radius of 2 around its centre; the 1e-4 is for
        // rounding.
        EXPECT_LE(Engine::Distance(made->transform()->position(), {0, 3, 0}), 2.0f + 1e-4f);
    }
}

TEST_F(ExplosionTest, ATracerFadesOverItsTimeAndIsRemoved) {
    Engine::SceneObject* object = Engine::SceneObject::Create("Tracer");
    auto* line = object->AddComponent<Engine::LineRenderer>();
    auto* tracer = object->AddComponent<Tracer>();
    tracer->_endColor = Engine::Color(1, 0, 0, 0.5f);
    tracer->Init({0, 0, 0}, {0, 0, 10});
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 10}));
    Step(6);
    // Six frames are half the fade. The end colour began at 0.5 and is down to 0.25, the start
    // colour is at 0.5, and the red stays at 1 because only the alpha fades. Seven more frames go
    // past the full time.
    EXPECT_NEAR(line->startColor.a, 0.5f, 1e-3f);
    EXPECT_NEAR(line->endColor.a, 0.25f, 1e-3f);
    EXPECT_EQ(line->endColor.r, 1.0f);
    Step(7);
    EXPECT_FALSE(object->activeSelf());
}

}  // namespace
