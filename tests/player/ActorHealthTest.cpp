// Actor health on one peer: the ignore rules, friendly fire and difficulty, downing and revival, insta-gib, rewards,
// death, resurrection and the level restart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "HealthFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/LevelMetadata.h"

using Testing::HealthFixture;
using Testing::Living;

namespace {

// StepSeconds uses this to turn seconds into frames, so the timing tests hold only while Step
// advances a sixtieth of a second per frame.
constexpr int FramesPerSecond = 60;

class ActorHealthTest : public HealthFixture {
protected:
    static Options Kind(bool player) {
        Options options;
        options.player = player;
        return options;
    }
    // Rounding keeps a product that falls just below a whole number from losing a frame; 14.9
    // seconds gives 894 frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * FramesPerSecond))); }

    // A co-op player whose partner stands, taken down by a fatal hit from the attacker.
    void Down(Living& victim, Actor* attacker) {
        // The flag must be set before the hit, because a fatal hit on a player who is not
        // revivable kills at once.
        victim.actor->revivable = true;
        victim.health->InflictDamage(Hit(attacker, 500));
        // A failed ASSERT_TRUE leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(victim.health->isDowned);
    }
};

}  // namespace

TEST_F(ActorHealthTest, IgnoredHitsChangeNothingButAreStillReportedAndRecorded) {
    struct Case {
        std::string label;
        std::function<void(Living&)> prepare;
        Options options;
    };
    // The invincibility length goes in through configure because its window starts with the
    // victim's creation. The other states are put on a finished victim by prepare.
    const Case cases[] = {
        {"invincible after creation", nullptr,
         {.configure = [](ActorHealth& h) { h._startingInvincibilityDuration = 2; }}},
        {"god mode", [](Living& v) { v.health->godModeEnabled = true; }, {}},
        {"dead", [](Living& v) { v.health->KillImmediate(); }, {}},
        {"at zero health", [](Living& v) { v.health->health = 0; }, {}},
        {"downed and revivable",
         [](Living& v) {
             // Without this flag the hit would kill, and the case would only repeat the dead one.
             v.actor->revivable = true;
             v.health->InflictDamage(Hit(nullptr, 500));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Living victim = Make("Victim " + c.label, c.options);
        Living attacker = Make("Attacker " + c.label);
        if (c.prepare) c.prepare(victim);
        // The states start from different health, 0 for the dead and 100 under god mode, so each
        // case is compared with its own value from before the hit.
        const float before = victim.health->health;
        const bool deadBefore = victim.health->isDead;
        // Preparing some states already sends messages such as OnDowned, which must not be mixed
        // with those of the hit under test.
        victim.spy->messages.clear();

        victim.health->InflictDamage(Hit(attacker.actor, 30));

        EXPECT_EQ(victim.health->health, before);
        EXPECT_EQ(victim.health->isDead, deadBefore);
        EXPECT_EQ(victim.spy->messages, std::vector<std::string>{"OnDamageInflicted"});
        EXPECT_EQ(attacker.spy->messages, std::vector<std::string>{"NotifyHit"});
        EXPECT_EQ(attacker.spy->lastHit, victim.actor);
        // An ignored hit still replaces the last attacker. The downed case shows it clearly, since
        // the hit that downed the victim had none.
        EXPECT_EQ(victim.health->lastActorHurtBy, attacker.actor);
    }
}

// The window is one second long. The first hit comes after 54 frames and is ignored, the second
// after 66 and lands, which also shows that an ignored hit does not extend the window.
TEST_F(ActorHealthTest, TheInvincibilityWindowEndsAfterItsLength) {
    Living victim = Make("Victim", {.configure = [](ActorHealth& h) { h._startingInvincibilityDuration = 1; }});
    StepSeconds(0.9f);
    victim.health->InflictDamage(Hit(nullptr, 10));
    EXPECT_EQ(victim.health->health, 100);
    StepSeconds(0.2f);
    victim.health->InflictDamage(Hit(nullptr, 10));
    EXPECT_EQ(victim.health->health, 90);
}

TEST_F(ActorHealthTest, FriendlyFireAndDifficultyFactorsByModeAndAttacker) {
    auto metadata = std::make_unique<LevelMetadata>();
    // The two factors differ from each other and from 1, so the resulting health tells which of
    // them was applied.
    metadata->hardDifficultyMultipliers.playerDamageReceivedMultiplier = 1.5f;
    metadata->hardDifficultyMultipliers.playerDamageSelfMultiplier = 2;
    ASSERT_TRUE(Engine::Resources::Add("LevelMetadata", std::move(metadata)));
    session->difficulty = GameSession::Difficulty::Hard;

    enum class Attacker { Partner, Self, Enemy };
    struct Case {
        std::string label;
        GameSession::GameMode mode;
        bool victimIsPlayer;
        Attacker attacker;
        float expectedHealth;  // after a hit of 10
    };
    using Mode = GameSession::GameMode;
    // For a hit of 10, a partner deals 10 * 0.08 * 1.5 = 1.2, an enemy 10 * 1.5 = 15 and the
    // player itself 10 * 2 = 20. The self factor replaces the received one: both together would
    // take 30. Neither factor applies in multiplayer or to a victim that is not a player.
    const Case cases[] = {
        {"co-op partner: 8 %, then the received factor", Mode::Coop, true, Attacker::Partner, 100 - 10 * 0.08f * 1.5f},
        {"co-op self: the self factor, no friendly fire", Mode::Coop, true, Attacker::Self, 80},
        {"co-op enemy: the received factor", Mode::Coop, true, Attacker::Enemy, 85},
        {"single player enemy", Mode::SinglePlayer, true, Attacker::Enemy, 85},
        {"single player self", Mode::SinglePlayer, true, Attacker::Self, 80},
        {"multiplayer: no factor at all", Mode::Multiplayer, true, Attacker::Partner, 90},
        {"multiplayer self", Mode::Multiplayer, true, Attacker::Self, 90},
        {"enemies take plain damage", Mode::SinglePlayer, false, Attacker::Partner, 90},
        {"co-op player hurting an enemy", Mode::Coop, false, Attacker::Partner, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        session->gameMode = c.mode;
        Living victim = Make("Victim " + c.label, Kind(c.victimIsPlayer));
        Living partner = Make("Partner " + c.label);
        Living enemy = Make("Enemy " + c.label, Kind(false));
        // Partner simply means another player here; when the victim is an enemy, it stands for a
        // player attacking that enemy.
        Actor* attacker = c.attacker == Attacker::Partner ? partner.actor
                          : c.attacker == Attacker::Self  ? victim.actor
                                                          : enemy.actor;
        victim.health->InflictDamage(Hit(attacker, 10));
        EXPECT_NEAR(victim.health->health, c.expectedHealth, 1e-4f);
        // Receivers see the amount as it was applied.
        EXPECT_NEAR(victim.spy->damageSeen, 100 - c.expectedHealth, 1e-4f);
    }
}

TEST_F(ActorHealthTest, AFatalHitDownsARevivablePlayerAndKillsOtherwise) {
    Living attacker = Make("Attacker", Kind(false));
    // The revivable run must come first. The attacker is shared and its messages are never
    // cleared, so an OnKilledActor from the deadly run would still be there when the other run
    // expects none.
    for (const bool revivable : {true, false}) {
        SCOPED_TRACE(revivable);
        Living victim = Make("Victim");
        victim.actor->revivable = revivable;
        victim.health->InflictDamage(Hit(attacker.actor, 120));
        EXPECT_EQ(victim.health->isDowned, revivable);
        EXPECT_EQ(victim.health->isDead, !revivable);
        // A downed player's health stops at 0, while a death keeps the overshoot: 100 - 120 = -20.
        EXPECT_EQ(victim.health->health, revivable ? 0 : -20);
        // The outcome is announced before the hit itself, so a receiver of OnDamageInflicted
        // already sees the victim downed or dead.
        EXPECT_EQ(victim.spy->messages, (std::vector<std::string>{revivable ? "OnDowned" : "OnDeath",
                                                                  "OnDamageInflicted"}));
        EXPECT_EQ(attacker.spy->Received("OnKilledActor"), !revivable);
    }
}

TEST_F(ActorHealthTest, ADownedPlayerLeftAloneDiesAfterFifteenSeconds) {
    Living attacker = Make("Attacker", Kind(false));
    Living victim = Make("Victim");
    Down(victim, attacker.actor);
    EXPECT_EQ(victim.health->downedHealth, 1);
    StepSeconds(14.9f);
    EXPECT_TRUE(victim.health->isDowned);
    // The bar falls from 1 to 0 in 15 seconds, so after 14.9 it holds 0.1 / 15, about 0.0067. The
    // tolerance leaves room for roughly one frame, which is worth about 0.0011.
    EXPECT_NEAR(victim.health->downedHealth, 0.1f / 15, 2e-3f);
    StepSeconds(0.2f);
    EXPECT_TRUE(victim.health->isDead);
    EXPECT_FALSE(victim.health->isDowned);
    EXPECT_EQ(victim.health->downedHealth, 0);
    // The killer is whoever downed the player, remembered until the bar runs out. The attacker's
    // OnKilledActor comes with this death, not with the downing.
    EXPECT_EQ(victim.spy->lastDeath.killer, attacker.actor);
    EXPECT_TRUE(attacker.spy->Received("OnKilledActor"));
}

TEST_F(ActorHealthTest, ARevivalFromThreeTenthsTakesThreeAndAHalfSeconds) {
    Living victim = Make("Victim");
    Down(victim, nullptr);
    // 10.5 of 15 seconds use up 0.7 of the bar and leave 0.3.
    StepSeconds(10.5f);
    EXPECT_NEAR(victim.health->downedHealth, 0.3f, 2e-3f);
    victim.health->BeginRevival();
    victim.health->BeginRevival();  // already reviving: no second message
    // The missing 0.7 comes back in 3.5 seconds, which is 0.2 a second. 3.4 seconds is just short
    // of that, and the further 0.2 passes it.
    StepSeconds(3.4f);
    EXPECT_TRUE(victim.health->isDowned);
    StepSeconds(0.2f);
    EXPECT_FALSE(victim.health->isDowned);
    EXPECT_FALSE(victim.health->isBeingRevived);
    EXPECT_FALSE(victim.health->isDead);
    // A revived player gets up with 25 health, not with the full 100 that a resurrection gives.
    EXPECT_EQ(victim.health->health, 25);
    EXPECT_EQ(victim.spy->messages,
              (std::vector<std::string>{"OnDowned", "OnDamageInflicted", "OnBeginRevival", "OnRevived"}));
}

TEST_F(ActorHealthTest, ACancelledRevivalLeavesTheBarWhereItStoppedAndRunningDown) {
    Living victim = Make("Victim");
    Down(victim, nullptr);
    StepSeconds(3);  // 0.8 left
    victim.health->BeginRevival();
    // No frame passes between the start and the cancel, so the bar has gained nothing and still
    // stands at 0.8.
    victim.health->CancelRevival();
    victim.health->CancelRevival();  // not reviving: no second message
    EXPECT_NEAR(victim.health->downedHealth, 0.8f, 2e-3f);
    // The bar runs down at the old pace again: 1.5 / 15 = 0.1, from 0.8 to 0.7.
    StepSeconds(1.5f);
    EXPECT_NEAR(victim.health->downedHealth, 0.7f, 2e-3f);
    EXPECT_EQ(std::count(victim.spy->messages.begin(), victim.spy->messages.end(), "OnCancelRevival"), 1);
    victim.health->BeginRevival();
    EXPECT_TRUE(victim.health->isBeingRevived);
}

TEST_F(ActorHealthTest, ADownedPlayerNoLongerRevivableTakesHitsAndCanBeKilledAtOnce) {
    Living victim = Make("Victim");
    Down(victim, nullptr);
    // Being downed keeps hits off only together with this flag, as the downed and revivable case
    // above shows. Clearing it does not kill by itself; the player stays downed until something
    // does.
    victim.actor->revivable = false;  // the partner went down too
    victim.health->KillImmediate();
    EXPECT_TRUE(victim.health->isDead);
    EXPECT_FALSE(victim.health->isDowned);
}

TEST_F(ActorHealthTest, InstaGibAlwaysLeavesAGibbedBodyAndOrdinaryHitsKeepTheirHealth) {
    // The gibbed health is drawn at random, so one pass could hide a value outside the range;
    // forty make that unlikely.
    for (int i = 0; i < 40; ++i) {
        Living victim = Make("Gibbed " + std::to_string(i));
        victim.health->health = 3;
        // Plain arithmetic would end at 3 - 6 = -3, too shallow for a gibbed body, so the draw
        // must push the health down to between -50 and -26.
        victim.health->InflictDamage(Hit(nullptr, 6, true));
        EXPECT_GE(victim.health->health, -50);
        EXPECT_LE(victim.health->health, -26);
    }
    Living plain = Make("Plain");
    // Without insta-gib the result is exact, 100 - 130 = -30, with no draw even though the hit is
    // fatal.
    plain.health->InflictDamage(Hit(nullptr, 130));
    EXPECT_EQ(plain.health->health, -30);
    Living deep = Make("Deep");
    deep.health->InflictDamage(Hit(nullptr, 500, true));  // already below the draw: stays
    EXPECT_EQ(deep.health->health, -400);
}

// NaN needs a check of its own: every ordering comparison with it is false, so a plain test for
// negative amounts lets it through, and health that became NaN would never count as zero or less.
TEST_F(ActorHealthTest, DamageThatIsNotAFiniteAmountOfAtLeastZeroIsRefused) {
    for (const float amount : {std::numeric_limits<float>::quiet_NaN(), -40.0f,
                               std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(amount);
        Living victim = Make("Victim");
        log().Clear();
        victim.health->InflictDamage(Hit(nullptr, amount));
        EXPECT_EQ(victim.health->health, 100);
        EXPECT_FALSE(victim.health->isDead);
        EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 1);
    }
}

TEST_F(ActorHealthTest, ADeathWithoutAnAttackerCountsAsSuicide) {
    Living victim = Make("Victim");
    // A hit of exactly the remaining health is fatal, so zero already means dead.
    victim.health->InflictDamage(Hit(nullptr, 100));
    EXPECT_TRUE(victim.health->isDead);
    // With no attacker the victim becomes its own killer, and so it also receives the
    // OnKilledActor meant for a killer. KillImmediate, tested next, leaves the killer null
    // instead.
    EXPECT_EQ(victim.spy->lastDeath.killer, victim.actor);
    EXPECT_EQ(victim.spy->lastDeath.weaponIndex, 2);
    EXPECT_TRUE(victim.spy->Received("OnKilledActor"));
}

TEST_F(ActorHealthTest, KillImmediateWithNoAttackerHasNoKiller) {
    Living victim = Make("Victim");
    victim.health->KillImmediate();
    EXPECT_EQ(victim.health->health, 0);
    EXPECT_EQ(victim.spy->lastDeath.killer, nullptr);
    EXPECT_FALSE(victim.spy->Received("OnKilledActor"));
    victim.spy->messages.clear();
    // Killing the dead again does nothing, so no second OnDeath reaches the receivers.
    victim.health->KillImmediate();
    EXPECT_TRUE(victim.spy->messages.empty());
}

TEST_F(ActorHealthTest, RewardsAreCappedAtTheStartingHealthAndNeedAReceiver) {
    Living victim = Make("Victim");
    victim.health->health = 60;
    victim.health->RewardHealth(100);
    // 60 + 100 would be 160; the reward stops at the starting health of 100.
    EXPECT_EQ(victim.health->health, 100);
    EXPECT_EQ(victim.spy->messages, std::vector<std::string>{"OnHealthRewarded 100"});

    victim.health->KillImmediate();
    // A reward must not lift a dead actor above zero, or it would have health while still flagged
    // dead.
    victim.health->RewardHealth(50);
    EXPECT_EQ(victim.health->health, 0);

    // This object has no component besides the health, so nothing can receive the reward message,
    // and that is logged as an error.
    Engine::SceneObject* bare = Engine::SceneObject::Create("Bare");
    auto* health = bare->AddComponent<ActorHealth>();
    log().Clear();
    health->RewardHealth(5);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
}

TEST_F(ActorHealthTest, ResurrectionBringsTheDeadBackAndAForcedOneResetsTheLiving) {
    Living victim = Make("Victim");
    const Engine::Vector3 where(4, 0, 9);
    const Engine::Quaternion facing = Engine::Euler(0, 90, 0);
    victim.health->health = 40;
    // Unforced, the call leaves a living actor alone: health stays at 40 and the life counter does
    // not move.
    victim.health->Resurrect(where, facing, false);
    EXPECT_EQ(victim.health->health, 40);
    EXPECT_EQ(victim.health->multiplayerLifeCounter(), 0);

    victim.health->InflictDamage(Hit(nullptr, 100));
    victim.health->Resurrect(where, facing, false);
    EXPECT_FALSE(victim.health->isDead);
    EXPECT_EQ(victim.health->health, 100);
    // -1 stands for no weapon. The record of the last hit is wiped so that a later death is not
    // credited to an attacker from the life before.
    EXPECT_EQ(victim.health->lastWeaponIndexHurtBy, -1);
    EXPECT_EQ(victim.health->lastActorHurtBy, nullptr);
    EXPECT_EQ(victim.health->multiplayerLifeCounter(), 1);
    EXPECT_EQ(victim.spy->lastResurrection.position, where);

    Living downed = Make("Downed");
    Down(downed, nullptr);
    // Forcing refills the health but does not lift the downed state, so a caller must not take a
    // forced resurrection for a revival.
    downed.health->Resurrect(where, facing, true);
    EXPECT_EQ(downed.health->health, 100);
    EXPECT_TRUE(downed.health->isDowned);
}

TEST_F(ActorHealthTest, ALevelRestartMakesEveryStateAliveAtFullHealth) {
    Living victim = Make("Victim");
    Down(victim, nullptr);
    victim.health->BeginRevival();
    // God mode has to come after Down, because with it on the fatal hit would be ignored and the
    // victim would never go down.
    victim.health->godModeEnabled = true;
    Engine::SceneObject::SendMessageToAll("OnRestartLevel");
    EXPECT_FALSE(victim.health->isDowned);
    EXPECT_FALSE(victim.health->isBeingRevived);
    EXPECT_FALSE(victim.health->isDead);
    EXPECT_FALSE(victim.health->godModeEnabled);
    EXPECT_EQ(victim.health->health, 100);
    EXPECT_EQ(victim.health->lastWeaponIndexHurtBy, -1);
}

TEST_F(ActorHealthTest, SavedHealthIsLoaded) {
    Living victim = Make("Victim");
    SaveGame::PlayerSave save;
    // 37.5 has an exact float value, so the equality below is reliable. It also lies below full
    // health, which shows that the saved number is taken as it is.
    save.playerHealth = 37.5f;
    victim.health->LoadFromSaveData(save);
    EXPECT_EQ(victim.health->health, 37.5f);
}
