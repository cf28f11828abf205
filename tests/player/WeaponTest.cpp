// Weapons: trigger types and the first-activation lock, charge arithmetic, ammunition by owner and difficulty, ray
// shots over several muzzles, projectile shots from two muzzles, the muzzle-to-wall rule, the aim bend, the wobble
// of a vertical shot and the melee sweep.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/rendering/LineRenderer.h"
#include "game/GameSession.h"
#include "player/ActorHealth.h"
#include "player/Projectile.h"
#include "player/Tracer.h"

using Engine::Vector3;
using Testing::CombatFixture;
using Testing::Target;

namespace {

// Adds the tracer and projectile templates and a tracer count to the shared combat fixture. The
// tests set a weapon's underscore fields in the callback given to MakeWeapon, then drive it by
// writing isTriggerPulled and stepping. They read the result from a shot counter, a target's
// recorded hits or the objects the shot left in the scene.
class WeaponTest : public CombatFixture {
protected:
    Engine::SceneObject* TracerTemplate() {
        Engine::SceneObject* made = Engine::SceneObject::CreateTemplate("Tracer");
        made->AddComponent<Engine::LineRenderer>();
        made->AddComponent<Tracer>();
        return made;
    }
    // The two-muzzle test compares spawn positions to within 1e-5 after a step has run. Propulsion
    // is switched off because a rocket flying along its deviated direction would upset that
    // comparison.
    Engine::SceneObject* ProjectileTemplate() {
        Engine::SceneObject* made = Engine::SceneObject::CreateTemplate("Rocket");
        Projectile* projectile = made->AddComponent<Projectile>();
        projectile->_propelled = false;
        return made;
    }
    // Counts the tracers alive at this moment, not the number ever drawn. Read it right after the
    // shot, since tracers remove themselves.
    static int Tracers() { return static_cast<int>(Engine::FindObjectsOfType<Tracer>().size()); }
};

// The settings are given distinctive values before the copy is made, so a field that fell back to
// its default would show up.
TEST_F(WeaponTest, ACopyOfAWeaponTemplateKeepsItsSettingsAndItsOwnMuzzles) {
    Engine::SceneObject* original = Engine::SceneObject::Create("Shotgun");
    Weapon* weapon = original->AddComponent<Weapon>();
    weapon->_type = Weapon::WeaponType::Raycast;
    weapon->_triggerType = Weapon::TriggerType::SingleShot;
    weapon->_shotCount = 6;
    weapon->_ricochetRange = {5, 9};
    AddMuzzle(*weapon, {0.1f, 0, 0.4f});
    Engine::SceneObject* copy = Engine::Instantiate(original);
    const Weapon* made = copy->GetComponent<Weapon>();
    EXPECT_EQ(made->type(), Weapon::WeaponType::Raycast);
    EXPECT_EQ(made->triggerType(), Weapon::TriggerType::SingleShot);
    EXPECT_EQ(made->_shotCount, 6);
    EXPECT_EQ(made->_ricochetRange, (Engine::Vector2{5, 9}));
    ASSERT_EQ(made->_muzzlePositions.size(), 1u);
    // The muzzle list holds references to child transforms. The copy's entry has to point at the
    // copy's own child; a reference carried over unchanged would have the original shotgun as its
    // parent, and the copy would shoot from there.
    EXPECT_EQ(made->_muzzlePositions[0]->parent(), copy->transform());
    EXPECT_FALSE(log().Contains("", Engine::LogLevel::Error));
}

TEST_F(WeaponTest, NoWeaponFiresDuringItsFirstFifthOfASecond) {
    int shots = 0;
    // A cooldown of 0.01 s is far shorter than the lock, so only the lock can explain the silence
    // at 0.18 s. By 0.23 s the lock has ended, and at this rate several shots may already have
    // left, hence the lower bound below.
    Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon& w) { w._rateOfFire = 0.01f; });
    CountShots(*weapon, shots);
    weapon->isTriggerPulled = true;
    StepFor(0.18f);
    EXPECT_EQ(shots, 0);
    StepFor(0.05f);
    EXPECT_GE(shots, 1);
}

TEST_F(WeaponTest, ASingleShotHeldThroughItsCooldownDoesNotFireAgain) {
    int shots = 0;
    Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon& w) {
        w._triggerType = Weapon::TriggerType::SingleShot;
        w._rateOfFire = 0.5f;
    });
    CountShots(*weapon, shots);
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();
    EXPECT_EQ(shots, 1);
    StepFor(1.0f);
    EXPECT_EQ(shots, 1) << "held after the cooldown";

    weapon->isTriggerPulled = false;
    // The step between release and press lets the weapon's update see the trigger up. Without it
    // the flag would read true on both updates and the press would look like the old one still
    // held.
    Step();
    weapon->isTriggerPulled = true;
    Step();
    EXPECT_EQ(shots, 2) << "a new press";

    // Pressed again during the cooldown and held past its end.
    weapon->isTriggerPulled = false;
    // The second shot left one step earlier, so the press that follows falls well inside the 0.5 s
    // cooldown and is then held for a full second.
    Step();
    weapon->isTriggerPulled = true;
    StepFor(1.0f);
    EXPECT_EQ(shots, 2);
    // The weapon starts with 100 rounds and two shots left it, so the ignored presses cost
    // nothing.
    EXPECT_EQ(weapon->ammoCount, 98);
}

// Ammunition and ownership are separate conditions: infinite ammunition makes up for a count of 0
// but not for a missing owner. A refused shot also leaves the cooldown alone.
TEST_F(WeaponTest, AnEmptyWeaponFiresNothingUnlessItsAmmunitionIsInfiniteAndAWeaponWithoutOwnerNeither) {
    struct Case {
        const char* name;
        bool withOwner;
        bool infinite;
        bool fires;
    } cases[] = {
        {"empty", true, false, false},
        {"no owner", false, false, false},
        {"infinite at 0", true, true, true},
        {"infinite without owner", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int shots = 0;
        Weapon* weapon = MakeWeapon(c.withOwner ? MakePlayer() : nullptr, [&c](Weapon& w) {
            w.ammoCount = 0;
            w.hasInfiniteAmmo = c.infinite;
            w._rateOfFire = 0.2f;
        });
        CountShots(*weapon, shots);
        PastInitialLock();
        weapon->isTriggerPulled = true;
        // With a 0.2 s cooldown, shots fall at about 0, 0.2 and 0.4 s. The check at 0.5 s
        // therefore lands inside the third cooldown, which is why the firing weapon is expected
        // not to be ready.
        StepFor(0.5f);
        if (c.fires) {
            EXPECT_GE(shots, 2);
            EXPECT_FALSE(weapon->isReady()) << "each shot restarts the cooldown";
        } else {
            EXPECT_EQ(shots, 0);
            EXPECT_TRUE(weapon->isReady()) << "the cooldown is not restarted";
        }
        // Infinite ammunition leaves the stored count alone: it stays at 0 and does not go
        // negative.
        EXPECT_EQ(weapon->ammoCount, 0);
        EXPECT_EQ(weapon->GetAmmoCount(), 0);
        Engine::Object::DestroyImmediate(weapon->sceneObject());  // it would go on firing into the next case
    }
}

// The shot is stopped after the weapon has paid for it: a round goes and the cooldown starts, but
// the shot counter stays at 0 and the target straight ahead records no hit.
TEST_F(WeaponTest, ADeadOwnersShotIsSwallowedButSpendsAndCoolsDown) {
    Engine::SceneObject* body = Engine::SceneObject::Create("Player");
    // The body stays inactive until all its components are attached, so none of them becomes
    // active before the health and the inventory are there to be found.
    body->SetActive(false);
    Actor* owner = body->AddComponent<Actor>();
    ActorHealth* health = body->AddComponent<ActorHealth>();
    body->AddComponent<PlayerInventory>();
    body->SetActive(true);
    Target target = MakeTarget({0, 0, 5});
    int shots = 0;
    Weapon* weapon = MakeWeapon(owner, [](Weapon& w) {
        w._type = Weapon::WeaponType::Raycast;
        w._rateOfFire = 0.5f;
    });
    CountShots(*weapon, shots);
    PastInitialLock();
    for (bool downed : {false, true}) {
        SCOPED_TRACE(downed ? "downed" : "dead");
        // Exactly one flag is set in each pass, dead first and then downed, so each is shown to
        // stop the shot without help from the other.
        health->isDead = !downed;
        health->isDowned = downed;
        const int before = weapon->ammoCount;
        weapon->isTriggerPulled = true;
        Step();
        weapon->isTriggerPulled = false;
        EXPECT_EQ(shots, 0);
        EXPECT_TRUE(target.recorder->hits.empty());
        EXPECT_EQ(weapon->ammoCount, before - 1);
        EXPECT_FALSE(weapon->isReady());
        // 0.6 s outlasts the 0.5 s cooldown. Without this wait the second pass would start with a
        // weapon that is not ready, and no round would be spent.
        StepFor(0.6f);
    }
}

// For an enemy owner GetAmmoCount reports 1 while the stored count is 0, and repeated fire does
// not change either number.
TEST_F(WeaponTest, AnEnemyWeaponAlwaysHasOneRound) {
    int shots = 0;
    Weapon* weapon = MakeWeapon(MakeEnemy(), [](Weapon& w) { w.ammoCount = 0; });
    CountShots(*weapon, shots);
    PastInitialLock();
    weapon->isTriggerPulled = true;
    StepFor(1.0f);
    EXPECT_GE(shots, 5);
    EXPECT_EQ(weapon->GetAmmoCount(), 1);
    EXPECT_EQ(weapon->ammoCount, 0) << "nothing was spent";
}

// A shot costs its charge times 20 rounds, limited to what is left. A tap is raised to the minimum
// charge, 1 x 20 = 20; a long hold stops at the maximum, 2 x 20 = 40. With 10 rounds the full
// charge is still reached, but only 10 are spent, so the count ends at 0 and not at -30.
TEST_F(WeaponTest, ChargeSpendsTheMinimumOnATapAndTheFullChargeWhenHeld) {
    struct Case {
        const char* label;
        float holdSeconds;
        int ammo;
        int spent;  // once the shot has left
        bool charged;  // before the release
    };
    // Charge 1 to 2 at one per second, 20 rounds per unit of charge: the minimum is 20 rounds, full 40.
    const Case cases[] = {
        {"a tap charges on to the minimum", 0.02f, 100, 20, false},
        {"held past full", 3.0f, 100, 40, true},
        {"held past full with too little", 3.0f, 10, 10, true},
        {"a tap with too little", 0.02f, 15, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int shots = 0;
        Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
            w._triggerType = Weapon::TriggerType::Charge;
            w._minCharge = 1;
            w._maxCharge = 2;
            w._chargeRate = 1;
            w._chargeAmmoConsumptionRate = 20;
            w.ammoCount = c.ammo;
        });
        CountShots(*weapon, shots);
        PastInitialLock();
        weapon->isTriggerPulled = true;
        StepFor(c.holdSeconds);
        // Even the 0.02 s tap is already charging here; what sets it apart from the long holds is
        // that it is not yet charged.
        EXPECT_TRUE(weapon->isCharging);
        EXPECT_EQ(weapon->isCharged, c.charged);
        if (c.charged) {
            EXPECT_EQ(weapon->currentCharge(), 2.0f) << "held at full";
            EXPECT_EQ(weapon->normalizedChargeAmount(), 1.0f);
        }
        weapon->isTriggerPulled = false;
        // A tapped weapon goes on charging after the release. At one unit per second the minimum
        // of 1 takes about a second, so 1.5 s leaves time for the delayed shot and for the charge
        // to be reset.
        StepFor(1.5f);
        EXPECT_EQ(shots, 1);
        EXPECT_EQ(c.ammo - weapon->ammoCount, c.spent);
        EXPECT_GE(weapon->ammoCount, 0);
        EXPECT_FALSE(weapon->isCharging);
        EXPECT_FALSE(weapon->isCharged);
        EXPECT_EQ(weapon->currentCharge(), 0.0f);
    }
}

// The base capacity of 20 doubles at both ends of the difficulty scale, and Coop counts as outside
// multiplayer. Medium and Hard keep the base, and in Multiplayer the difficulty makes no
// difference.
TEST_F(WeaponTest, CapacityDoublesOnEasyAndNightmareOutsideMultiplayer) {
    struct Case {
        GameSession::GameMode mode;
        GameSession::Difficulty difficulty;
        int expected;
    };
    using Mode = GameSession::GameMode;
    using Level = GameSession::Difficulty;
    const Case cases[] = {
        {Mode::SinglePlayer, Level::Easy, 40},      {Mode::SinglePlayer, Level::Medium, 20},
        {Mode::SinglePlayer, Level::Hard, 20},      {Mode::Coop, Level::Nightmare, 40},
        {Mode::Multiplayer, Level::Easy, 20},       {Mode::Multiplayer, Level::Nightmare, 20},
    };
    // One weapon serves all the cases, made before any session exists. The capacity must therefore
    // be worked out from the current session at each call; a value stored when the weapon was made
    // would stay at 20.
    Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon&) {});
    EXPECT_EQ(weapon->adjustedMaxAmmo(), 20) << "no session";
    auto* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
    for (const Case& c : cases) {
        session->gameMode = c.mode;
        session->difficulty = c.difficulty;
        EXPECT_EQ(weapon->adjustedMaxAmmo(), c.expected)
            << static_cast<int>(c.mode) << " " << static_cast<int>(c.difficulty);
    }
}

TEST_F(WeaponTest, ThreeMuzzlesOfFourRaysHitTwelveTimesForATwelfthEach) {
    // The 6 by 6 face is wide enough for the whole spread: over ten units a 2 degree cone strays
    // about 0.35 sideways, and the outer muzzles add 0.2. No ray can miss, so the count of 12 is
    // exact.
    Target target = MakeTarget({0, 0, 10}, LayerPresets::Monster(), {6, 6, 1});
    Engine::SceneObject* tracer = TracerTemplate();
    // The owner stands off the origin so that a fromPosition left at zero would not pass for the
    // owner's position.
    Weapon* weapon = MakeWeapon(MakePlayer({0, 0, -1}), [&](Weapon& w) {
        w._type = Weapon::WeaponType::Raycast;
        w._shotCount = 4;
        w._accuracyCone = 2;
        w._weaponIndex = 3;
        w._tracerTemplate = tracer;
    });
    for (float x : {-0.2f, 0.0f, 0.2f})
        AddMuzzle(*weapon, {x, 0, 0});
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();
    weapon->isTriggerPulled = false;

    ASSERT_EQ(target.recorder->hits.size(), 12u);
    for (const DamageInfo& hit : target.recorder->hits) {
        // The shot's damage is shared among 3 x 4 = 12 rays. At 1 each they add up to 12 for the
        // whole shot, so extra muzzles or rays spread the damage and do not multiply it.
        EXPECT_FLOAT_EQ(hit.damageAmount, 1.0f);
        EXPECT_EQ(hit.weaponIndex, 3);
        EXPECT_EQ(hit.hitColider, target.box);
        EXPECT_EQ(hit.fromPosition, (Vector3{0, 0, -1})) << "the owner's position";
        EXPECT_FALSE(hit.isExplosion);
    }
    EXPECT_EQ(Tracers(), 12);
    StepFor(0.3f);
    EXPECT_EQ(Tracers(), 0) << "faded and removed";
}

TEST_F(WeaponTest, ARayThatMissesDrawsNoTracerAndACopyDealsNoDamage) {
    Engine::SceneObject* tracer = TracerTemplate();
    Target aside = MakeTarget({0, 0, 10});
    Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
        w._type = Weapon::WeaponType::Raycast;
        w._tracerTemplate = tracer;
    });
    weapon->transform()->rotation(Engine::Euler(0, 90, 0));  // toward +X, away from the target
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();
    EXPECT_EQ(Tracers(), 0);
    // A miss still costs its round, taking the count from 100 to 99.
    EXPECT_EQ(weapon->ammoCount, 99);

    Weapon* copy = MakeWeapon(MakePlayer(), [&](Weapon& w) {
        w._type = Weapon::WeaponType::Raycast;
        w._tracerTemplate = tracer;
        // A network clone shows the shot without its consequences: it fires with a count of 0,
        // draws its tracer and spends nothing, and the target it hits records no damage.
        w._isNetworkClone = true;
        w.ammoCount = 0;
    });
    int shots = 0;
    CountShots(*copy, shots);
    PastInitialLock();
    copy->isTriggerPulled = true;
    Step();
    EXPECT_EQ(shots, 1) << "a copy fires whatever its count";
    // The first weapon's trigger is still pulled, but it faces away from the target and a miss
    // draws no tracer. The one tracer found must be the copy's.
    EXPECT_EQ(Tracers(), 1);
    EXPECT_TRUE(aside.recorder->hits.empty());
    EXPECT_EQ(copy->ammoCount, 0);
}

// Deviation and damage are drawn once per shot and shared by the muzzles. A roll between 10 and 30
// is halved for two muzzles, so each rocket carries the same amount between 5 and 15.
TEST_F(WeaponTest, TwoMuzzlesFireTheSameDeviationWithHalfTheSameRollEach) {
    Engine::SceneObject* rocket = ProjectileTemplate();
    Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
        w._projectileTemplate = rocket;
        w._accuracyCone = 10;
        w._minDamage = 10;
        w._maxDamage = 30;
        w._weaponIndex = 2;
        w._rateOfFire = 0.5f;
    });
    AddMuzzle(*weapon, {-0.3f, 0, 0.2f});
    AddMuzzle(*weapon, {0.3f, 0, 0.2f});
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();
    weapon->isTriggerPulled = false;
    auto first = Engine::FindObjectsOfType<Projectile>();
    ASSERT_EQ(first.size(), 2u);
    // The indices rely on the search returning objects in the order they were made: the left
    // muzzle's rocket first, then the right one's, and the second shot's pair at 2 and 3.
    EXPECT_NEAR(first[0]->transform()->position().x, -0.3f, 1e-5f);
    EXPECT_NEAR(first[1]->transform()->position().x, 0.3f, 1e-5f);
    EXPECT_EQ(first[0]->transform()->forward(), first[1]->transform()->forward());
    EXPECT_GT(Engine::Angle(first[0]->transform()->forward(), Engine::Vector3Forward), 0.0f);
    EXPECT_EQ(first[0]->damage(), first[1]->damage());
    EXPECT_GE(first[0]->damage(), 5.0f);
    EXPECT_LE(first[0]->damage(), 15.0f);
    EXPECT_EQ(first[0]->weaponIndex, 2);
    EXPECT_EQ(first[0]->owner, weapon->_owner);

    // The next shot draws afresh: the muzzles start from where the generator stands, not from a fixed seed.
    StepFor(0.6f);
    weapon->isTriggerPulled = true;
    Step();
    auto all = Engine::FindObjectsOfType<Projectile>();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_NE(all[2]->transform()->forward(), first[0]->transform()->forward());
    EXPECT_EQ(all[2]->transform()->forward(), all[3]->transform()->forward());
}

// The wall's centre lies 0.1 behind its face and the muzzle sits at z 0.5. The cases close in on
// the switch: a face at 1.34, 0.84 beyond the muzzle, makes the shot leave from the weapon itself,
// while 1.36, or 0.86 beyond, leaves it at the muzzle.
TEST_F(WeaponTest, AMuzzleWithinReachOfTheWallFiresFromTheWeaponStraightAhead) {
    struct Case {
        float wallFace;
        bool fromWeapon;
    };
    const Case cases[] = {{1.2f, true}, {1.34f, true}, {1.36f, false}, {5.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallFace);
        Engine::SceneObject* wall = Wall({0, 0, c.wallFace + 0.1f});
        Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon&) {});
        Engine::Transform* muzzle = AddMuzzle(*weapon, {0.3f, 0, 0.5f});
        Vector3 position, vector;
        weapon->GetShotPositionAndVector(position, vector, 0);
        if (c.fromWeapon) {
            EXPECT_EQ(position, weapon->transform()->position());
            EXPECT_EQ(vector, weapon->transform()->forward());
        } else {
            EXPECT_EQ(position, muzzle->position());
            EXPECT_GT(Engine::Angle(vector, Engine::Vector3Forward), 0.1f) << "converges on the wall";
        }
        // Both go at once, before the next case. A nearer wall left standing would decide the
        // result for the farther ones.
        Engine::Object::DestroyImmediate(wall);
        Engine::Object::DestroyImmediate(weapon->sceneObject());
    }
}

// A muzzle 0.1 aside needs atan(0.1 / 3), about 1.9 degrees, and gets it in full. At 1.0 aside it
// would need about 18 degrees and at 3.0 aside 45, so both are held at 5.
TEST_F(WeaponTest, TheAimBendsAtMostFiveDegreesTowardTheConvergencePoint) {
    struct Case {
        float offset;  // of the muzzle, sideways
        float expectedDegrees;
    };
    // The wall's face is 3 units ahead: a muzzle 0.1 aside converges exactly; farther ones are held to 5 degrees.
    const Case cases[] = {{0.1f, std::atan(0.1f / 3.0f) * Engine::Rad2Deg}, {1.0f, 5.0f}, {-3.0f, 5.0f}};
    Wall({0, 0, 3.1f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon&) {});
        AddMuzzle(*weapon, {c.offset, 0, 0});
        Vector3 position, vector;
        weapon->GetShotPositionAndVector(position, vector, 0);
        EXPECT_NEAR(Engine::Angle(vector, Engine::Vector3Forward), c.expectedDegrees, 1e-2f);
        // The direction must lean against the offset: a muzzle on the right aims left and one on
        // the left aims right, so the product of the two is negative. The angle alone would not
        // tell inward from outward.
        EXPECT_LT(vector.x * c.offset, 0.0f) << "toward the line of fire";
        EXPECT_NEAR(Engine::Magnitude(vector), 1.0f, 1e-5f);
    }
}

// For a player's weapon an actor near the line of fire replaces the wall as the aim point, and the
// 5 degree limit on the bend does not apply. An enemy's weapon keeps to the wall and the limit.
TEST_F(WeaponTest, APlayersShotBlockedByAWallTurnsToAnActorBesideTheLineOfFire) {
    Wall({0, 0, 5.1f});
    // The box spans x from 0.05 to 0.55, so a ray straight ahead just passes it and meets the wall
    // at z 5. Seen from the weapon, its centre is atan(0.3 / 4), about 4.3 degrees, off the line.
    Engine::SceneObject* beside = Box("Enemy", {0.3f, 0, 4}, {0.5f, 0.5f, 0.5f}, LayerPresets::Monster());
    beside->AddComponent<Actor>();
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "a player's weapon" : "an enemy's weapon");
        Actor* owner = player ? MakePlayer() : static_cast<Actor*>(MakeEnemy());
        Weapon* weapon = MakeWeapon(owner, [](Weapon&) {});
        Engine::Transform* muzzle = AddMuzzle(*weapon, {-0.3f, 0, 0.2f});
        Vector3 position, vector;
        weapon->GetShotPositionAndVector(position, vector, 0);
        // From the muzzle the actor lies 0.6 across and 3.8 ahead, about 9 degrees, which is more
        // than the ordinary bend allows. The wall point needs only about 3.6 degrees, so the two
        // aims are easy to tell apart.
        const Vector3 toActor = Engine::Normalize(Vector3{0.3f, 0, 4} - muzzle->position());
        if (player) {
            // The actor lies within 5 degrees of the line of fire: the shot goes straight at it, bend or not.
            EXPECT_NEAR(Engine::Angle(vector, toActor), 0.0f, 1e-2f);
            EXPECT_GT(Engine::Angle(vector, Engine::Vector3Forward), 5.0f);
        } else {
            EXPECT_LE(Engine::Angle(vector, Engine::Vector3Forward), 5.0f + 1e-3f);
            EXPECT_GT(Engine::Angle(vector, toActor), 1.0f);
        }
        Engine::Object::DestroyImmediate(weapon->sceneObject());
    }
}

// Straight up and down are the awkward cases, because a sideways axis built from the world's up
// direction vanishes there and can yield values that are not finite. Forward serves as the
// ordinary case.
TEST_F(WeaponTest, TheWobbleOfAVerticalShotStaysInsideTheCone) {
    Weapon* weapon = MakeWeapon(MakePlayer(), [](Weapon& w) { w._accuracyCone = 10; });
    for (const Vector3& v : {Engine::Vector3Up, Engine::Vector3Down, Engine::Vector3Forward}) {
        // The wobble is random, so many draws are taken for each direction; the extra 0.01 degree
        // allows for rounding.
        for (int i = 0; i < 50; ++i) {
            const Vector3 wobbled = weapon->ApplyAccuracyWobble(v);
            ASSERT_TRUE(std::isfinite(wobbled.x) && std::isfinite(wobbled.y) && std::isfinite(wobbled.z));
            EXPECT_LE(Engine::Angle(wobbled, v), 10.01f);
        }
    }
}

// A melee swing strikes receivers close by and in front even when its sweep touches none of them.
// Such a hit has no collider and takes the receiver's own position as its impact point.
TEST_F(WeaponTest, AMeleeHitTheSweepMissedLandsWhereTheReceiverStands) {
    Actor* owner = MakePlayer();
    // The owner gets a collider and a recorder, and the player layer is added to the weapon's mask
    // below. The layers therefore do not shield the owner, and an empty recorder shows that the
    // swing leaves its wielder out.
    owner->sceneObject()->AddComponent<Engine::BoxCollider>();
    auto* ownRecorder = owner->sceneObject()->AddComponent<Testing::HitRecorder>();
    Target beside = MakeTarget({0.6f, 0, 0.3f}, LayerPresets::Monster(), {0.2f, 0.2f, 0.2f});
    // This target is about as far from the weapon as the one beside it, 0.7 against 0.67, so it is
    // spared for being behind and not for its distance.
    Target behind = MakeTarget({0, 0, -0.7f}, LayerPresets::Monster(), {0.2f, 0.2f, 0.2f});
    Target ahead = MakeTarget({0, 0, 4}, LayerPresets::Monster());
    Weapon* weapon = MakeWeapon(owner, [](Weapon& w) {
        w._type = Weapon::WeaponType::Melee;
        w._raycastLayers |= LayerPresets::PlayerMask();
        w._maxRange = 2;
    });
    PastInitialLock();
    weapon->isTriggerPulled = true;
    Step();

    ASSERT_EQ(beside.recorder->hits.size(), 1u);
    EXPECT_EQ(beside.recorder->hits[0].hitColider, nullptr);
    EXPECT_EQ(beside.recorder->hits[0].impactPosition, (Vector3{0.6f, 0, 0.3f}));
    EXPECT_EQ(beside.recorder->hits[0].attackVector, Engine::Vector3Forward);
    EXPECT_TRUE(behind.recorder->hits.empty());
    EXPECT_TRUE(ownRecorder->hits.empty());
    EXPECT_TRUE(ahead.recorder->hits.empty()) << "beyond the sweep's range";

    // With the sweep reaching the receiver ahead, every hit carries the sweep's point.
    weapon->isTriggerPulled = false;
    weapon->_maxRange = 10;
    // The wait lets the weapon see the release and get through its cooldown before the second
    // swing.
    StepFor(0.2f);
    weapon->isTriggerPulled = true;
    Step();
    ASSERT_EQ(ahead.recorder->hits.size(), 1u);
    EXPECT_EQ(ahead.recorder->hits[0].hitColider, ahead.box);
    EXPECT_NEAR(ahead.recorder->hits[0].impactPosition.z, 3.5f, 1e-4f);
    // The target beside has been struck by both swings, so its latest hit is read. Its impact
    // point is now the sweep's, on the near face of the target ahead at 4 - 0.5 = 3.5, and no
    // longer its own position.
    EXPECT_NEAR(beside.recorder->hits.back().impactPosition.z, 3.5f, 1e-4f);
}

}  // namespace
