// Hit reactions, actor sounds and destructible props: one decal and effect per frame, the movement loop following
// the mover's real speed, the sound banks by message, and props pushed, damaged once a frame, destroyed and restored.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/EngineTest.h"
#include "enemies/EnemyMovement.h"
#include "framework/GameInfo.h"
#include "framework/ObjectTracker.h"
#include "game/GameSession.h"
#include "player/Actor.h"
#include "player/ActorEffects.h"
#include "player/ActorHealth.h"
#include "player/ActorSound.h"
#include "player/DamageInfo.h"
#include "player/DeathInfo.h"
#include "player/DestructableProp.h"
#include "player/Explosion.h"
#include "rendering/DecalManager.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

// Marks every copy of its template, so a test can count them.
class EffectMarker : public Engine::Behaviour {
public:
    static const Engine::TypeInfo& Type() {
        // Defined on the first call and shared by later ones, so each lookup of this type gets the
        // same TypeInfo.
        static const auto info = Engine::TypeInfo::Define<EffectMarker, Engine::Behaviour>("EffectMarker");
        return info;
    }
};

// Common ground for the effect, sound and prop tests. It registers the marker type, provides a
// game session and offers helpers to build walls and templates, count copies and describe a hit.
class EffectsTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<EffectMarker>();
        session = SceneObject::Create("Session")->AddComponent<GameSession>();
        Step();
    }

    SceneObject* MakeWall(const Vector3& position) {
        SceneObject* wall = SceneObject::Create("Wall");
        wall->layer(Engine::Layers::NameToLayer("World"));
        wall->transform()->position(position);
        // The box is one unit thick and centred on its position, so the face towards a hit lies
        // half a unit nearer: at z 4.5 for a wall at z 5.
        wall->AddComponent<Engine::BoxCollider>()->size({10, 10, 1});
        return wall;
    }

    SceneObject* MakeTemplate(const std::string& name) {
        SceneObject* made = SceneObject::CreateTemplate(name);
        made->AddComponent<EffectMarker>();
        return made;
    }

    // Live copies of a template made by the tracker (named after it).
    static int Copies(const std::string& name) {
        int count = 0;
        // The templates carry the marker too but are not found by this search, so the count is
        // zero until a copy is made.
        for (const EffectMarker* marker : Engine::FindObjectsOfType<EffectMarker>())
            if (marker->sceneObject()->name().starts_with(name)) ++count;
        return count;
    }

    static std::shared_ptr<DamageInfo> Hit(float amount, const Vector3& impact, const Vector3& attack,
                                           bool explosion = false, Actor* attacker = nullptr) {
        // The first point passed lies one attack vector before the impact: for an impact at (0, 1,
        // 0) and an attack of (0, 0, 1) it is (0, 1, -1).
        return std::make_shared<DamageInfo>(nullptr, attacker, amount, impact - attack, impact, attack, explosion,
                                            false, 0);
    }

    GameSession* session = nullptr;
};

class ActorEffectsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        decal = MakeTemplate("Blood decal");
        effect = MakeTemplate("Blood spurt");
        actor = SceneObject::Create("Hit actor");
        effects = actor->AddComponent<ActorEffects>();
        effects->_hitSplatDecals.push_back(decal);
        effects->_hitSplatEffect = effect;
        // The level's common object carries the decal manager; marks lie on World surfaces.
        auto* manager = SceneObject::Create("Decals")->AddComponent<DecalManager>();
        manager->_decalSurfaceMask = 1 << Engine::Layers::NameToLayer("World");
        decalManager = manager;
    }

    // Sent as a message, as damage reaches an actor's components in the game. The attack points
    // along +z, so a wall has to stand at a positive z to receive the decal.
    void HitActor(const Vector3& impact = {0, 1, 0}) {
        actor->SendMessage("OnDamageInflicted", Hit(10, impact, {0, 0, 1}));
    }

    SceneObject* decal = nullptr;
    SceneObject* effect = nullptr;
    SceneObject* actor = nullptr;
    ActorEffects* effects = nullptr;
    DecalManager* decalManager = nullptr;
};

TEST_F(ActorEffectsTest, OneDecalAndOneEffectPerFrameOnTheWallBehindTheHit) {
    MakeWall({0, 0, 5});
    HitActor();
    HitActor();  // a second pellet of the same shot
    EXPECT_EQ(Copies("Blood decal"), 1);
    EXPECT_EQ(Copies("Blood spurt"), 1);
    const auto decals = Engine::FindObjectsOfType<EffectMarker>();
    for (const EffectMarker* marker : decals) {
        if (!marker->sceneObject()->name().starts_with("Blood decal")) continue;
        // The wall's near face is at 5 - 0.5 = 4.5 and the decal sits 0.01 in front of it, which
        // gives 4.49.
        EXPECT_NEAR(marker->transform()->position().z, 4.49f, 1e-4f) << "just in front of the wall's face";
        EXPECT_EQ(marker->transform()->parent(), decalManager->transform()) << "the decal manager owns its marks";
    }
    // The limit counts by frame, so one step is enough for the next hit to make an effect again.
    Step();
    HitActor();
    EXPECT_EQ(Copies("Blood spurt"), 2);
    // The decals are counted a frame later, when the replaced mark has gone.
    Step();
    EXPECT_EQ(Copies("Blood decal"), 1) << "a newer mark at the same spot replaces the older";
    EXPECT_EQ(decalManager->decals().size(), 1u);
}

TEST_F(ActorEffectsTest, WithoutAWallWithinTenUnitsTheEffectStillAppearsOnTheActor) {
    // The near face is at z 11.5, out of reach of the ten units searched from the impact at z 0.
    MakeWall({0, 0, 12});
    HitActor({0, 1, 0});
    EXPECT_EQ(Copies("Blood decal"), 0);
    ASSERT_EQ(Copies("Blood spurt"), 1);
    const SceneObject* spurt = nullptr;
    for (const EffectMarker* marker : Engine::FindObjectsOfType<EffectMarker>())
        if (marker->sceneObject()->name().starts_with("Blood spurt")) spurt = marker->sceneObject();
    ASSERT_NE(spurt, nullptr);
    EXPECT_EQ(spurt->transform()->parent(), actor->transform()) << "the effect follows the actor";
    EXPECT_NEAR(spurt->transform()->position().y, 1, 1e-5f);
}

TEST_F(ActorEffectsTest, UnlimitedEffectsReactToEveryHitAndAFixedPlaceOverridesTheImpact) {
    // Without the limit, two hits in the same frame give two effects, where the default gives one.
    effects->_limitEffectsPerFrame = false;
    effects->_attachSplatEffectToActor = false;
    SceneObject* place = SceneObject::Create("Effect place");
    place->transform()->position({7, 8, 9});
    // Placed far from the impact at x 0, so the x of 7 checked below can only come from this
    // transform.
    effects->_hitEffectPosition = place->transform();
    HitActor();
    HitActor();
    EXPECT_EQ(Copies("Blood spurt"), 2);
    for (const EffectMarker* marker : Engine::FindObjectsOfType<EffectMarker>()) {
        if (!marker->sceneObject()->name().starts_with("Blood spurt")) continue;
        EXPECT_NE(marker->transform()->parent(), actor->transform());
        EXPECT_NEAR(marker->transform()->position().x, 7, 1e-5f);
    }
}

TEST_F(ActorEffectsTest, DecalsLieOnSolidSurfacesOnly) {
    SceneObject* wall = MakeWall({0, 0, 5});
    SceneObject* fog = MakeWall({0, 0, 3});
    // Stands in front of the wall, with its near face at z 2.5 against 4.5, so the first ray meets
    // the trigger and not the solid surface.
    fog->GetComponent<Engine::BoxCollider>()->isTrigger(true);
    Engine::Physics::SyncTransforms();
    Engine::RaycastHit solid, trigger;
    ASSERT_TRUE(Engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, trigger, 10));
    ASSERT_TRUE(trigger.isTrigger());
    // Brings the wall's near face to z 1.5, ahead of the trigger. The same ray now returns a solid
    // hit, but only after SyncTransforms has passed the move on to the physics.
    wall->transform()->position({0, 0, 2});
    Engine::Physics::SyncTransforms();
    ASSERT_TRUE(Engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, solid, 10));
    ASSERT_FALSE(solid.isTrigger());
    // Each of the three refusals has one cause: a trigger surface, a missing template and a hit
    // that struck nothing.
    EXPECT_EQ(DecalManager::CreateDecal(decal, trigger), nullptr);
    EXPECT_EQ(DecalManager::CreateDecal(nullptr, solid), nullptr);
    EXPECT_EQ(DecalManager::CreateDecal(decal, Engine::RaycastHit{}), nullptr);
    const SceneObject* made = DecalManager::CreateDecal(decal, solid);
    ASSERT_NE(made, nullptr);
    // The ray came along +z, so the normal of the face it struck points along -z.
    const Vector3 forward = made->transform()->rotation() * Vector3(0, 0, 1);
    EXPECT_NEAR(forward.z, -1, 1e-5f) << "the decal looks along the surface's normal, lying flat on it";
}

class ActorSoundTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();
        // The fixture owns the clips, while the bank and the sound component keep raw pointers to
        // them. They are members because they have to outlive the scene objects that use them.
        loop = std::make_unique<Engine::AudioClip>("Hover loop", 2.0f);
        active = std::make_unique<Engine::AudioClip>("Active loop", 2.0f);
        hurt = std::make_unique<Engine::AudioClip>("Ouch", 0.5f);
        bankObject = SceneObject::Create("Banks");
        injured = bankObject->AddComponent<MultiSoundBank>();
        injured->_clips.push_back(hurt.get());
    }

    // An enemy-like actor: actor, health, audio source, mover on a character controller, sound.
    SceneObject* MakeActor(bool withSource, bool withMover) {
        SceneObject* object = SceneObject::Create("Drone");
        object->transform()->position({0, 0.01f, 0});
        // The object stays inactive until its components and fields are complete, so they wake
        // with everything in place. The sound in particular depends on an audio source beside it.
        object->SetActive(false);
        object->AddComponent<Actor>();
        health = object->AddComponent<ActorHealth>();
        if (withSource) source = object->AddComponent<MultiAudioSource>();
        if (withMover) {
            auto* controller = object->AddComponent<Engine::CharacterController>();
            controller->center({0, 1, 0});
            movement = object->AddComponent<EnemyMovement>();
            movement->_clampToGround = true;
            // High enough to reach the target speed almost at once, so the volume can be checked
            // after a second without allowing for a run-up.
            movement->_acceleration = 1000;
        }
        sound = object->AddComponent<ActorSound>();
        sound->_movingSoundLoop = loop.get();
        sound->_injuredSound = injured;
        object->SetActive(true);
        return object;
    }

    std::unique_ptr<Engine::AudioClip> loop, active, hurt;
    SceneObject* bankObject = nullptr;
    MultiSoundBank* injured = nullptr;
    ActorHealth* health = nullptr;
    MultiAudioSource* source = nullptr;
    EnemyMovement* movement = nullptr;
    ActorSound* sound = nullptr;
};

TEST_F(ActorSoundTest, TheLoopFollowsTheMoversRealSpeedHoweverLongItHasMoved) {
    SceneObject* drone = MakeActor(true, true);
    const Engine::Vector2 pitch = sound->_movingSoundPitch;
    // The upper pitch may lie anywhere from 0.9 to 1.1, so the pitch expected below is worked out
    // from this actor's own range and not from a constant.
    EXPECT_NEAR(pitch.x, 0, 1e-6f);
    EXPECT_GE(pitch.y, 0.9f);
    EXPECT_LE(pitch.y, 1.1f);
    drone->SendMessage("OnActorWake");
    movement->inputMovement = {0, 0, 0.35f};  // 3.5 units a second
    for (const int seconds : {1, 3}) {
        // The second round adds 120 steps to the first 60, so the checks fall after one and three
        // seconds in total. The same values both times show that the loop follows the speed and
        // not the distance covered or the time spent moving.
        Step(60 * (seconds == 1 ? 1 : 2));
        // Full volume is reached at 7 units a second, so 3.5 gives 3.5 / 7 = 0.5, and the pitch
        // lies halfway through its range.
        EXPECT_NEAR(source->volume(), 0.5f, 0.02f) << "after " << seconds << " s";
        EXPECT_NEAR(source->pitch(), (pitch.x + pitch.y) / 2, 0.02f) << "after " << seconds << " s";
    }
    movement->inputMovement = {0, 0, 0};
    Step(30);
    EXPECT_NEAR(source->volume(), 0, 0.01f) << "at rest";
}

TEST_F(ActorSoundTest, TheSpeedTableOfTheDefaultRanges) {
    MakeActor(true, false);
    // A range of 0 to 1 makes the pitch equal to the share of full speed, so one column serves
    // both volume and pitch.
    sound->_movingSoundPitch = {0, 1};
    struct Case {
        float speed, share;
    };
    // Speeds outside 0 to 7 are clamped: 14 still gives 1, and -1 gives 0.
    for (const Case& c : std::vector<Case>{{0, 0}, {3.5f, 0.5f}, {7, 1}, {14, 1}, {-1, 0}}) {
        EXPECT_FLOAT_EQ(sound->VolumeAt(c.speed), c.share) << c.speed;
        EXPECT_FLOAT_EQ(sound->PitchAt(c.speed), c.share) << c.speed;
    }
}

TEST_F(ActorSoundTest, WakingLoopsTheActiveSoundBeforeTheMovingOne) {
    SceneObject* drone = MakeActor(true, false);
    sound->_activeLoopSound = active.get();
    Step();  // the audio source starts
    drone->SendMessage("OnActorWake");
    // MakeActor has set the moving loop as well, so both are available and the active one takes
    // precedence.
    EXPECT_EQ(source->clip(), active.get());
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());
}

// Switched off (an enemy gone idle or deactivated), the sound pauses its loop; switched on, it resumes it. A
// sound of another kind on the same source is left alone.
TEST_F(ActorSoundTest, SwitchedOffTheLoopPausesAndSwitchedOnItResumes) {
    SceneObject* drone = MakeActor(true, false);
    Step();  // the audio source starts
    drone->SendMessage("OnActorWake");
    ASSERT_TRUE(source->isPlaying());
    sound->enabled(false);
    EXPECT_FALSE(source->isPlaying());
    // The clip stays on the source, which lets the sound recognise its own loop and resume it when
    // switched on.
    EXPECT_EQ(source->clip(), loop.get());
    sound->enabled(true);
    EXPECT_TRUE(source->isPlaying());

    source->clip(active.get());  // another sound is played on the actor's source
    source->Play();
    sound->enabled(false);
    EXPECT_TRUE(source->isPlaying());
    sound->enabled(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(ActorSoundTest, TheInjuredSoundPlaysOnlyWhileAlive) {
    SceneObject* drone = MakeActor(true, false);
    Step();
    // Counts over the whole log, so an unchanged count after the second hit means that no new
    // sound was played.
    auto count = [] {
        int n = 0;
        for (const auto& entry : Engine::AudioLog::entries())
            if (entry.oneShot && entry.clip == "Ouch") ++n;
        return n;
    };
    drone->SendMessage("OnDamageInflicted", Hit(1, {0, 1, 0}, {0, 0, 1}));
    EXPECT_EQ(count(), 1);
    // Set directly, without a death message, so that the flag alone has to silence the sound.
    health->isDead = true;
    drone->SendMessage("OnDamageInflicted", Hit(1, {0, 1, 0}, {0, 0, 1}));
    EXPECT_EQ(count(), 1);
}

TEST_F(ActorSoundTest, TheDeathSoundPlaysWhereTheActorDiedAtItsSourcesRange) {
    SceneObject* channel = SceneObject::CreateTemplate("Channel");
    channel->AddComponent<Engine::AudioSource>();
    SceneObject* pool = SceneObject::Create("Sound manager");
    // Inactive while the channel count and template are set, because the manager needs both when
    // it wakes.
    pool->SetActive(false);
    auto* sounds = pool->AddComponent<TovikSoundManager>();
    sounds->m_numberOfChannels = 4;
    sounds->m_channelTemplate = channel;
    pool->SetActive(true);
    auto scream = std::make_unique<Engine::AudioClip>("Scream", 1.0f);
    MultiSoundBank* death = bankObject->AddComponent<MultiSoundBank>();
    death->_clips.push_back(scream.get());
    SceneObject* drone = MakeActor(true, false);
    sound->_deathSound = death;
    // Away from the origin, so the logged position shows that the sound was placed where the actor
    // stood.
    drone->transform()->position({4, 0, 9});
    Step();
    drone->SendMessage("OnDeath", DeathInfo(nullptr, 0));
    const Engine::AudioLogEntry* played = nullptr;
    for (const auto& entry : Engine::AudioLog::entries())
        if (entry.clip == "Scream") played = &entry;
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played->source, drone->name()) << "not through the actor's own source, which dies with it";
    EXPECT_EQ(played->position, Vector3(4, 0, 9));
}

TEST_F(ActorSoundTest, AnActorWithoutAnAudioSourceLosesItsSound) {
    SceneObject* drone = MakeActor(false, false);
    Step();
    // The sound component does not stay on an actor that has no source to play through. The check
    // comes after a step, by which time it has been removed.
    EXPECT_EQ(drone->GetComponent<ActorSound>(), nullptr);
}

class DestructablePropTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        quality = SceneObject::Create("Game info")->AddComponent<GameInfo>();
        // High is the one level at which a prop keeps its rigidbody, so tests that need a moving
        // prop work without further setup.
        quality->qualityLevel = QualityLevel::High;
        damageEffect = MakeTemplate("Sparks");
        explosionTemplate = MakeTemplate("Barrel blast");
        explosionTemplate->AddComponent<Explosion>();
        attacker = SceneObject::Create("Shooter")->AddComponent<Actor>();
    }

    DestructableProp* MakeProp(bool withBody, const std::function<void(DestructableProp&)>& configure = {}) {
        SceneObject* object = SceneObject::Create("Barrel");
        object->transform()->position({0, 2, 0});
        object->SetActive(false);
        object->AddComponent<Engine::BoxCollider>()->size({1, 1, 1});
        // Without gravity, hits are the only thing that moves the body.
        if (withBody) object->AddComponent<Engine::Rigidbody>()->useGravity(false);
        auto* prop = object->AddComponent<DestructableProp>();
        prop->_damageTemplate = damageEffect;
        prop->_explosionTemplates.push_back(explosionTemplate);
        // Runs before the prop is activated, so a health set here is its starting health and the
        // value a restart restores.
        if (configure) configure(*prop);
        object->SetActive(true);
        return prop;
    }

    void Shoot(DestructableProp* prop, float amount, bool explosion = false) {
        // The impact lies on the near face of the unit box, which stands at (0, 2, 0), and the
        // attack points into it along +z.
        prop->InflictDamage(Hit(amount, {0, 2, -0.5f}, {0, 0, 1}, explosion, attacker));
    }

    GameInfo* quality = nullptr;
    SceneObject* damageEffect = nullptr;
    SceneObject* explosionTemplate = nullptr;
    Actor* attacker = nullptr;
};

TEST_F(DestructablePropTest, TwoHalfHitsFirstSparkThenBreakIntoExplosionsOwnedByTheAttacker) {
    DestructableProp* prop = MakeProp(false);
    Shoot(prop, 0.5f);
    EXPECT_EQ(Copies("Sparks"), 1);
    EXPECT_FALSE(prop->_destroyed);
    // Moves on a frame, so the limit of one damage effect per frame cannot be the reason why the
    // second hit makes none. The two halves use up the default health of 1.
    Step();
    Shoot(prop, 0.5f);
    EXPECT_TRUE(prop->_destroyed);
    EXPECT_EQ(Copies("Sparks"), 1) << "the breaking hit makes no damage effect";
    const auto explosions = Engine::FindObjectsOfType<Explosion>();
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions.front()->owner.get(), attacker);
    EXPECT_FALSE(prop->sceneObject()->activeSelf()) << "the prop is gone until the restart";

    Shoot(prop, 5);
    EXPECT_EQ(Engine::FindObjectsOfType<Explosion>().size(), 1u) << "a broken prop breaks once";
}

TEST_F(DestructablePropTest, HitsInOneFrameMakeOneDamageEffect) {
    DestructableProp* prop = MakeProp(false, [](DestructableProp& p) { p._health = 10; });
    Shoot(prop, 0.1f);
    Shoot(prop, 0.1f);
    EXPECT_EQ(Copies("Sparks"), 1);
    // 10 - 0.1 - 0.1 = 9.8: the limit holds back the effect, not the damage.
    EXPECT_FLOAT_EQ(prop->_health, 9.8f) << "both hits still count";
    Step(2);
    Shoot(prop, 0.1f);
    EXPECT_EQ(Copies("Sparks"), 2);
}

TEST_F(DestructablePropTest, HitsPushTheBodyAtHighQualityOnly) {
    struct Case {
        QualityLevel level;
        bool keepsBody;
    };
    const std::vector<Case> cases = {
        {QualityLevel::High, true}, {QualityLevel::Medium, false}, {QualityLevel::Low, false}};
    for (const Case& c : cases) {
        // Set before the prop is made, since the level decides whether it keeps its body.
        quality->qualityLevel = c.level;
        // Far more health than the shot takes, so the prop survives to be pushed.
        DestructableProp* prop = MakeProp(true, [](DestructableProp& p) { p._health = 1000; });
        Step();
        Engine::Rigidbody* body = prop->GetComponent<Engine::Rigidbody>();
        EXPECT_EQ(body != nullptr, c.keepsBody) << static_cast<int>(c.level);
        if (!body) continue;
        Shoot(prop, 1);
        Step();
        EXPECT_GT(body->velocity().z, 0) << "pushed along the attack";
        // Clears the place for the next case, whose prop is made at the same position. Cases
        // without a body skip this with the continue above.
        prop->sceneObject()->SetActive(false);
    }
}

TEST_F(DestructablePropTest, InAMultiplayerGameAMarkedPropNeitherMovesNorBreaks) {
    // Has to be in force before the prop wakes, as the prop drops its rigidbody in a multiplayer
    // game.
    session->gameMode = GameSession::GameMode::Multiplayer;
    DestructableProp* prop = MakeProp(true);
    Step();
    EXPECT_TRUE(prop->isIndestructable());
    EXPECT_EQ(prop->GetComponent<Engine::Rigidbody>(), nullptr);
    // Fifty times the prop's health, so an unchanged value can only mean that the damage was
    // refused.
    Shoot(prop, 50);
    EXPECT_FALSE(prop->_destroyed);
    EXPECT_FLOAT_EQ(prop->_health, 1);
    EXPECT_EQ(Copies("Sparks"), 0);
}

TEST_F(DestructablePropTest, ARestartBringsTheBrokenPropBackAtItsStartingPose) {
    // With a health of 2 the first shot leaves 1 and only moves the prop, and the second breaks
    // it. The test thus covers a prop both displaced and destroyed.
    DestructableProp* prop = MakeProp(true, [](DestructableProp& p) { p._health = 2; });
    Step();
    Shoot(prop, 1, true);
    Step(30);
    ASSERT_NE(prop->transform()->position(), Vector3(0, 2, 0)) << "the blast moved it";
    Shoot(prop, 1);
    ASSERT_TRUE(prop->_destroyed);
    // Removes the spark and explosion copies of the first life, which is why the last check
    // expects one spark and not two.
    ObjectTracker::Reset();
    SceneObject::SendMessageToAll("OnRestartLevel");
    Step();  // the tracker's copies go at the end of the frame
    EXPECT_TRUE(prop->sceneObject()->activeSelf());
    EXPECT_FALSE(prop->_destroyed);
    EXPECT_FLOAT_EQ(prop->_health, 2);
    EXPECT_EQ(prop->transform()->position(), Vector3(0, 2, 0));
    Engine::Rigidbody* body = prop->GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // The blast had set the body moving. Without a reset the restored prop would drift away from
    // its starting place again.
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    Shoot(prop, 1);
    EXPECT_EQ(Copies("Sparks"), 1) << "a fresh prop sparks again";
}

}  // namespace
