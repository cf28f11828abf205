// What combat sounds and moves besides damage: a shot's sound at its owner, the looped charge sound, ricochets by
// chance, the melee knock-back of players only, the explosion's screen shake by distance and its detonation sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "audio/MultiAudioManager.h"
#include "audio/MultiAudioSource.h"
#include "audio/MultiSoundBank.h"
#include "audio/TovikSoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLog.h"
#include "engine/audio/AudioSource.h"
#include "framework/NonStopTime.h"
#include "player/ActorHealth.h"
#include "player/Explosion.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/Projectile.h"
#include "player/PlayerTypes.h"

using Engine::SceneObject;
using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Sounds are checked through the audio log: a test gives a weapon, projectile or explosion a bank
// whose clip has a known name, lets it act, and counts the log entries with that name. The sound
// managers made in SetUp have to exist before anything plays.
class CombatFeedbackTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        RegisterPlayerTypes();
        NonStopTime::time();
        SceneObject* channel = SceneObject::CreateTemplate("Channel");
        channel->AddComponent<Engine::AudioSource>()->maxDistance = 50;
        SceneObject* sounds = SceneObject::Create("Sound manager");
        // The manager is filled in while inactive, so it wakes with its channel count and the
        // template for its channels already set.
        sounds->SetActive(false);
        auto* manager = sounds->AddComponent<TovikSoundManager>();
        manager->m_numberOfChannels = 8;
        manager->m_channelTemplate = channel;
        sounds->SetActive(true);
        SceneObject::Create("Split audio")->AddComponent<MultiAudioManager>();
    }

    // The fixture owns the clips and hands out plain pointers. Each clip is allocated on its own,
    // so the pointers stay valid when the vector grows.
    Engine::AudioClip* Clip(const std::string& name) {
        clips.push_back(std::make_unique<Engine::AudioClip>(name, 0.2f));
        return clips.back().get();
    }
    // A bank with a single clip leaves no choice of sound, so a play can be found in the log by
    // that clip's name.
    MultiSoundBank* Bank(const std::string& clipName) {
        auto* bank = SceneObject::Create(clipName + " bank")->AddComponent<MultiSoundBank>();
        bank->_clips.emplace_back(Clip(clipName));
        return bank;
    }
    static std::vector<Engine::AudioLogEntry> Plays(const std::string& clip) {
        std::vector<Engine::AudioLogEntry> found;
        for (const auto& entry : Engine::AudioLog::entries())
            if (entry.clip == clip) found.push_back(entry);
        return found;
    }
    // The trigger is held for one frame and released for the next, so the weapon sees both the
    // press and the release. Call PastInitialLock first, or the weapon is still locked.
    void Fire(Weapon& weapon) {
        weapon.isTriggerPulled = true;
        Step();
        weapon.isTriggerPulled = false;
        Step();
    }

    std::vector<std::unique_ptr<Engine::AudioClip>> clips;
};

TEST_F(CombatFeedbackTest, AShotSoundsAtItsOwnerWhenTheOwnerHasAPositionalSource) {
    for (const bool ownerHasSource : {true, false}) {
        SCOPED_TRACE(ownerHasSource ? "with a source" : "without one");
        // The log gathers entries across passes, so it is cleared to make the count belong to this
        // pass alone.
        Engine::AudioLog::Clear();
        Actor* owner = MakePlayer({3, 0, 4});
        if (ownerHasSource) owner->sceneObject()->AddComponent<MultiAudioSource>();
        MultiSoundBank* bang = Bank("Bang");
        Weapon* weapon = MakeWeapon(owner, [&](Weapon& w) {
            w._type = Weapon::WeaponType::Raycast;
            w._triggerType = Weapon::TriggerType::SingleShot;
            w._fireSound = bang;
        });
        PastInitialLock();
        Fire(*weapon);
        const auto plays = Plays("Bang");
        ASSERT_EQ(plays.size(), ownerHasSource ? 1u : 0u);
        // The owner and weapon of this pass are removed, and the step lets that take effect before
        // the next pair is made.
        Engine::Object::Destroy(owner->sceneObject());
        Engine::Object::Destroy(weapon->sceneObject());
        Step();
    }
}

TEST_F(CombatFeedbackTest, TheChargeSoundLoopsFromThePressAndStopsOnceTheShotHasLeft) {
    Engine::AudioClip* hum = Clip("Hum");
    MultiAudioSource* source = nullptr;
    Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
        w._type = Weapon::WeaponType::Raycast;
        w._triggerType = Weapon::TriggerType::Charge;
        w._minCharge = 0.1f;
        w._maxCharge = 1;
        w._chargeSound = hum;
        // The source is added inside the setup callback, which MakeWeapon runs while the weapon is
        // still inactive, so it is there when the weapon wakes.
        source = w.sceneObject()->AddComponent<MultiAudioSource>();
    });
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip(), hum);
    EXPECT_TRUE(source->loop());
    // With the step before it the trigger has been held for 11 frames, about 0.18 s. That is past
    // the minimum charge of 0.1 and well short of the maximum of 1, so the release below fires a
    // shot.
    Step(10);
    EXPECT_TRUE(source->isPlaying()) << "held through the charge";
    weapon->isTriggerPulled = false;
    Step(3);
    EXPECT_FALSE(weapon->isCharging) << "the shot left";
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(CombatFeedbackTest, ARayHitOnAWallRicochetsByChanceAndAHitOnAnActorNever) {
    struct Case {
        const char* what;
        float probability;
        int layer;
        std::size_t plays;
    };
    const Case cases[] = {
        {"always, on a wall", 1, LayerPresets::World(), 1},
        {"never by chance", 0, LayerPresets::World(), 0},
        {"not on a monster", 1, LayerPresets::Monster(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::AudioLog::Clear();
        Box("Wall", {0, 0, 5}, {4, 4, 0.2f}, c.layer);
        MultiSoundBank* ping = Bank("Ping");
        Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
            w._type = Weapon::WeaponType::Raycast;
            w._triggerType = Weapon::TriggerType::SingleShot;
            w._ricochetSound = ping;
            w._ricochetProbability = c.probability;
            // With no delay the ricochet is in the log by the time Fire returns; a delayed one
            // could come after the count.
            w._maxRicochetDelay = 0;
        });
        PastInitialLock();
        Fire(*weapon);
        const auto plays = Plays("Ping");
        ASSERT_EQ(plays.size(), c.plays);
        if (c.plays) {
            // The wall is centred at z = 5 and 0.2 thick, so the ray meets its near face at 4.9.
            EXPECT_NEAR(plays[0].position.z, 4.9f, 0.01f) << "at the hit point";
        }
        // The wall and weapon must go before the next case, or a leftover wall would take its ray.
        // The player stays, which does no harm because it has no collider.
        for (SceneObject* object : Engine::SceneObject::FindObjectsWithTag("Untagged"))
            if (object->name() == "Wall" || object->name() == "Weapon") Engine::Object::Destroy(object);
        Step();
    }
}

TEST_F(CombatFeedbackTest, AProjectileRicochetsOffTheWallItHitsAndOnAWallHitToldByItsOwner) {
    Wall({0, 0, 3});
    MultiSoundBank* ping = Bank("Ping");
    SceneObject* object = SceneObject::Create("Rocket");
    object->SetActive(false);
    auto* projectile = object->AddComponent<Projectile>();
    projectile->_speed = 20;
    projectile->_collisionMask = LayerPresets::WorldMask();
    projectile->_ricochetSound = ping;
    projectile->_ricochetProbability = 1;
    object->SetActive(true);
    const Engine::Ref<Projectile> flying(projectile);
    // At speed 20 the wall's face at 2.9 is reached in about 0.15 s, or 9 frames, so 20 frames are
    // enough for the hit and the removal.
    Step(20);
    EXPECT_TRUE(!flying) << "removed at the wall";
    ASSERT_EQ(Plays("Ping").size(), 1u);
    EXPECT_NEAR(Plays("Ping")[0].position.z, 2.9f, 0.2f) << "at the wall's face";

    SceneObject* copy = SceneObject::Create("Copy");
    auto* shown = copy->AddComponent<Projectile>();
    shown->_ricochetSound = ping;
    shown->_ricochetProbability = 1;
    shown->OnRemoteHitWall({1, 2, 3}, {0, 0, -1});
    shown->OnRemoteHitWall({NAN, 0, 0}, {0, 0, -1});  // a point that is not finite plays nothing
    // One play is left from the flight above and one comes from the first remote hit, so a total
    // of two means the point with NaN added none.
    EXPECT_EQ(Plays("Ping").size(), 2u);
}

TEST_F(CombatFeedbackTest, AMeleeHitKnocksAPlayerBackFlatAndOnlyDamagesOtherReceivers) {
    // A player in reach, pushed along the sweep's flattened forward.
    SceneObject* victim = Box("Victim", {0, 0, 1.5f}, {1, 2, 1}, LayerPresets::Player());
    auto* recorder = victim->AddComponent<Testing::HitRecorder>();
    auto* movement = victim->AddComponent<PlayerMovement>();
    movement->enabled(false);  // no controller: only the knock is read
    // The crate is on a layer the claw can hit, and its centre is about 2.9 away, within the range
    // of 3. It lies some 59 degrees to the side, so only the angle keeps it from being hit.
    const Target crate = MakeTarget({2.5f, 0, 1.5f});
    Weapon* claw = MakeWeapon(MakeEnemy(), [](Weapon& w) {
        w._type = Weapon::WeaponType::Melee;
        w._raycastLayers = LayerPresets::PlayerMask() | LayerPresets::MonsterMask();
        w._knockBack = 8;
        w._maxRange = 3;
    });
    claw->transform()->rotation(Engine::Euler(-30, 0, 0));  // pitched up: the push stays flat
    PastInitialLock();
    Fire(*claw);
    ASSERT_EQ(recorder->hits.size(), 1u);
    // The forward is tilted 30 degrees up, about (0, 0.5, 0.87). The push drops the y part without
    // stretching the rest, so z is 0.87 x 8, about 6.9, and not the full 8.
    const Vector3 forward = claw->transform()->forward();
    EXPECT_NEAR(movement->velocity.x, forward.x * 8, 1e-4f);
    EXPECT_EQ(movement->velocity.y, 0);
    EXPECT_NEAR(movement->velocity.z, forward.z * 8, 1e-4f);
    EXPECT_EQ(crate.recorder->hits.size(), 0u) << "out of the claw's cone";
}

TEST_F(CombatFeedbackTest, AnExplosionShakesEveryPlayerFadingToNothingAtFiveTimesItsRadius) {
    auto* manager = SceneObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    struct Case {
        float distance;
        float expected;  // the shake's strength at once: intensity 1 x 0.5 s x (1 - d / 20)
    };
    // The radius of 4 gives a reach of 5 x 4 = 20. At 10 the shake is 0.5 x (1 - 10 / 20) = 0.25;
    // at 25 the formula would turn negative, so the expected strength is held at 0.
    const Case cases[] = {{0, 0.5f}, {10, 0.25f}, {25, 0}};
    std::vector<Player*> players;
    for (const Case& c : cases) {
        SceneObject* object = SceneObject::Create("Player");
        object->transform()->position({c.distance, 0, 0});
        Player* player = object->AddComponent<Player>();
        auto info = std::make_shared<PlayerInfo>();
        info->player = player;
        // The players are entered in the manager's list by hand, since that list is how the blast
        // finds whom to shake.
        manager->GetAllPlayerInfos().push_back(info);
        players.push_back(player);
    }
    MultiSoundBank* boom = Bank("Boom");
    SceneObject* blast = SceneObject::Create("Explosion");
    blast->AddComponent<MultiAudioSource>();
    auto* explosion = blast->AddComponent<Explosion>();
    explosion->_splashRadius = 4;
    explosion->_detonationSound = boom;
    explosion->isNetworkClone = true;  // a copy's blast shakes and sounds too
    Step(2);
    ASSERT_TRUE(explosion->hasBlasted());
    for (std::size_t i = 0; i < players.size(); ++i)
        EXPECT_NEAR(players[i]->shakeStrength(), cases[i].expected, 0.02f) << cases[i].distance;
    // Three players are in the list, yet the detonation is heard once: the sound belongs to the
    // blast and not to each player it shakes.
    EXPECT_EQ(Plays("Boom").size(), 1u);
}

}  // namespace
