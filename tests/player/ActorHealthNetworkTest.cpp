// Actor health between peers, over the backend double: forwarded hits and their life counter, deaths and
// resurrections sent to the copies, the counter protocol, and calls from senders who may not make them.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "NetworkedActorFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerBuffer.h"
#include "tests/multiplayer/MultiplayerFixture.h"

using Testing::HealthFixture;
using Testing::Living;
using Testing::Packet;
using Testing::PlayerPtr;

namespace {

using ActorHealthNetworkTest = Testing::NetworkedActorFixture;

}  // namespace

// A call packet names its method by index, as Packet::Call with Index does in the tests below, so
// inserting, renaming or reordering a remote method changes what a number means between peers. The
// whole list is compared, so a method added at the end fails here too until it is listed.
TEST_F(ActorHealthNetworkTest, TheRemoteCallsKeepTheirWireOrder) {
    std::vector<std::string> names;
    for (const Engine::RemoteInfo* remote : ActorHealth::Type().AllRemotes())
        names.push_back(remote->name);
    EXPECT_EQ(names, (std::vector<std::string>{"OnRemoteResurrect", "OnRemoteDie", "OnRemoteDamageInflict",
                                               "OnRemoteLifeCounterRequested", "OnRemoteLifeCounterSet"}));
}

TEST_F(ActorHealthNetworkTest, AHitOnACopyIsForwardedWithItsCounterAndOnlyReported) {
    Living victim = Networked("Other's player", 10, other);
    Living attacker = Networked("Local player", 11, local);
    ASSERT_TRUE(victim.actor->isNetworkClone());
    ASSERT_FALSE(attacker.actor->isNetworkClone());
    // Creating the copy already sent its owner a request for the life counter. Without the clear,
    // that request would be Sent(0) instead of the hit.
    backend.sent.clear();

    victim.health->InflictDamage(Hit(attacker.actor, 30));

    // The copy takes no damage itself, since only the victim's owner decides its health. The local
    // messages still go out at once, so the attacker hears of the hit without waiting for the
    // owner.
    EXPECT_EQ(victim.health->health, 100);
    EXPECT_EQ(victim.spy->messages, std::vector<std::string>{"OnDamageInflicted"});
    EXPECT_EQ(attacker.spy->messages, std::vector<std::string>{"NotifyHit"});
    ASSERT_EQ(backend.sent.size(), 1u);
    SentCall call = Sent(0);
    EXPECT_EQ(call.viewID, 10);
    EXPECT_EQ(call.method, Index(victim.view, "OnRemoteDamageInflict"));
    // The call goes to both other participants, not just to the victim's owner.
    EXPECT_EQ(call.mask, host->mask() | other->mask());
    // Arguments come out in the order they were written, so these reads must stay in this order.
    // Starting at -1 shows that a counter of 0 was really read and is not a leftover.
    std::int32_t counter = -1, attackerView = -1;
    float damage = 0;
    call.arguments.Serialize(counter);
    call.arguments.Serialize(attackerView);
    call.arguments.Serialize(damage);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(attackerView, 11);
    EXPECT_EQ(damage, 30);
}

// The forwarded call names the attacker by view number. An attacker made without a view cannot be
// named, so the hit is dropped with one warning, though the victim still gets its local message.
TEST_F(ActorHealthNetworkTest, AHitOnACopyByAnActorWithoutAViewIsNotForwarded) {
    Living victim = Networked("Other's player", 10, other);
    Living attacker = Make("Level hazard");
    backend.sent.clear();
    log().Clear();
    victim.health->InflictDamage(Hit(attacker.actor, 30));
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(victim.spy->messages, std::vector<std::string>{"OnDamageInflicted"});
}

TEST_F(ActorHealthNetworkTest, TheOwnerAppliesAHitForwardedByThePeerOwningTheAttacker) {
    Living victim = Networked("Local player", 20, local);
    Living attacker = Networked("Other's player", 21, other);
    // The damage rebuilt from the packet is expected to carry a collider found on the victim, so
    // one must be there before the packet is delivered.
    auto* body = victim.object->AddComponent<Engine::BoxCollider>();
    // The packet passes both checks: counter 0 matches a victim that was never resurrected, and
    // the sender owns view 21. The 30 points then come off on the owner's side, from 100 to 70.
    backend.Deliver(ForwardedHit(victim, 0, 21, 30).bytes(), other);

    EXPECT_EQ(victim.health->health, 70);
    EXPECT_EQ(victim.health->lastWeaponIndexHurtBy, 3);
    EXPECT_EQ(victim.health->lastActorHurtBy, attacker.actor);
    EXPECT_EQ(victim.spy->damageSeen, 30);
    ASSERT_NE(victim.spy->lastDamage, nullptr);
    EXPECT_EQ(victim.spy->lastDamage->attackingActor, attacker.actor);
    EXPECT_EQ(victim.spy->lastDamage->fromPosition, (Engine::Vector3{0, 1, 2}));
    EXPECT_EQ(victim.spy->lastDamage->hitColider, body);
    EXPECT_EQ(attacker.spy->messages, std::vector<std::string>{"NotifyHit"});
}

TEST_F(ActorHealthNetworkTest, AForwardedHitBetweenCoopPartnersTakesTheFriendlyFireShare) {
    session->gameMode = GameSession::GameMode::Coop;
    Living victim = Networked("Local player", 20, local);
    Living partner = Networked("Other's player", 21, other);
    // The packet carries the full 50 and the owner applies the share on arrival: 50 * 0.08 = 4,
    // which leaves 96. Reducing it on the sending side as well would count the share twice.
    backend.Deliver(ForwardedHit(victim, 0, 21, 50).bytes(), other);
    EXPECT_NEAR(victim.health->health, 96, 1e-4f);
    EXPECT_NEAR(victim.spy->damageSeen, 4, 1e-4f);
    EXPECT_EQ(victim.health->lastActorHurtBy, partner.actor);
}

TEST_F(ActorHealthNetworkTest, ForwardedHitsThatMayNotLandChangeNothing) {
    struct Case {
        std::string label;
        std::int32_t counter;
        std::int32_t attackerView;
        float damage;
        bool forged;     // sent by a peer that does not own the attacker
        int warnings;    // lines logged by the health
    };
    // Only a wrong or unknown attacker is worth a warning. A hit for another life is dropped
    // silently, as here with counter 7 against the victim's 0, and so are unusable amounts,
    // although the same amounts passed straight to InflictDamage do log one.
    const Case cases[] = {
        {"aimed at an earlier life", 7, 21, 30, false, 0},
        {"a sender claiming another's attacker", 0, 21, 30, true, 1},
        {"an attacker nobody knows", 0, 99, 30, false, 1},
        {"healing damage", 0, 21, -50, false, 0},
        {"damage that is not a number", 0, 21, std::numeric_limits<float>::quiet_NaN(), false, 0},
        {"infinite damage", 0, 21, std::numeric_limits<float>::infinity(), false, 0},
    };
    // One pair serves all the cases, which works because no case may change the victim. A hit that
    // landed would also fail the cases after it.
    Living victim = Networked("Local player", 20, local);
    Living attacker = Networked("Other's player", 21, other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log().Clear();
        victim.spy->messages.clear();
        // The forged packet has the same contents as one that lands when its attacker's owner
        // sends it. Only the sender differs, so the refusal must come from comparing the sender
        // with the owner of view 21.
        backend.Deliver(ForwardedHit(victim, c.counter, c.attackerView, c.damage).bytes(), c.forged ? host : other);
        EXPECT_EQ(victim.health->health, 100);
        EXPECT_EQ(victim.health->lastActorHurtBy, nullptr);
        EXPECT_TRUE(victim.spy->messages.empty());
        EXPECT_TRUE(attacker.spy->messages.empty());
        EXPECT_EQ(Warnings(), c.warnings);
    }
}

TEST_F(ActorHealthNetworkTest, TheOwnersDeathReachesTheCopiesAsAWholeNumber) {
    Living victim = Networked("Local player", 30, local);
    Living killer = Networked("Other's player", 31, other);
    victim.health->health = 10;
    backend.sent.clear();
    victim.health->InflictDamage(Hit(killer.actor, 35.7f));
    ASSERT_TRUE(victim.health->isDead);
    // The owner keeps the fraction: 10 - 35.7 = -25.7.
    EXPECT_NEAR(victim.health->health, -25.7f, 1e-4f);

    ASSERT_EQ(backend.sent.size(), 1u);
    SentCall call = Sent(0);
    EXPECT_EQ(call.method, Index(victim.view, "OnRemoteDie"));
    // The health travels as an integer cut towards zero, so -25.7 arrives as -25, not -26. Copies
    // may therefore differ from the owner by less than one point after a death.
    std::int32_t killerView = 0, endingHealth = 0, weapon = 0;
    call.arguments.Serialize(killerView);
    call.arguments.Serialize(endingHealth);
    call.arguments.Serialize(weapon);
    EXPECT_EQ(killerView, 31);
    EXPECT_EQ(endingHealth, -25);
    EXPECT_EQ(weapon, 2);
}

// What the owner's death sets off (the host's game over at the frag limit) reaches the copies after the death
// itself, so every peer sees the death while the match is still played.
TEST_F(ActorHealthNetworkTest, TheDeathIsSentBeforeTheOwnerActsOnIt) {
    Living victim = Networked("Local player", 30, local);
    Living killer = Networked("Other's player", 31, other);
    backend.sent.clear();
    std::size_t sentAtDeath = 0;
    // The count has to be taken inside the handler. After InflictDamage returns it would be 1
    // whichever of the two came first.
    victim.spy->atDeath = [&] { sentAtDeath = backend.sent.size(); };
    victim.health->InflictDamage(Hit(killer.actor, 500));
    ASSERT_TRUE(victim.health->isDead);
    ASSERT_EQ(sentAtDeath, 1u) << "sent when the death's handlers ran";
    EXPECT_EQ(Sent(0).method, Index(victim.view, "OnRemoteDie"));
    EXPECT_TRUE(victim.spy->Received("OnDeath"));
}

// KillImmediate names no attacker, so there is no killer view to put in the call. The death is
// then held back with a warning rather than sent with a made-up number.
TEST_F(ActorHealthNetworkTest, ADeathWithoutAKillerViewIsNotSent) {
    Living victim = Networked("Local player", 30, local);
    backend.sent.clear();
    log().Clear();
    victim.health->KillImmediate();
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(ActorHealthNetworkTest, ACopyDiesAndComesBackOnlyWhenItsOwnerSaysSo) {
    Living copy = Networked("Other's player", 40, other);
    Living killer = Networked("Local player", 41, local);
    // The arguments follow the order in which the owner writes them: killer's view, ending health,
    // weapon index.
    const auto die = Packet::Call(40, Index(copy.view, "OnRemoteDie")).Int32(41).Int32(-25).Int32(1);
    // Three floats of position, then four of rotation, here the identity.
    const auto back = Packet::Call(40, Index(copy.view, "OnRemoteResurrect"))
                          .Float(1).Float(2).Float(3)
                          .Float(0).Float(0).Float(0).Float(1);

    log().Clear();
    // Being host gives no right over another participant's actor. The call is refused with an
    // error and the copy stays alive.
    backend.Deliver(die.bytes(), host);
    EXPECT_FALSE(copy.health->isDead);
    EXPECT_EQ(Errors(), 1);

    backend.Deliver(die.bytes(), other);
    EXPECT_TRUE(copy.health->isDead);
    EXPECT_EQ(copy.health->health, -25);
    EXPECT_EQ(copy.spy->lastDeath.killer, killer.actor);
    EXPECT_EQ(copy.spy->lastDeath.weaponIndex, 1);

    backend.Deliver(back.bytes(), host);
    EXPECT_TRUE(copy.health->isDead);
    backend.Deliver(back.bytes(), other);
    EXPECT_FALSE(copy.health->isDead);
    EXPECT_EQ(copy.health->health, 100);
    // The copy counts the resurrection itself, which keeps it level with the owner without a
    // separate counter call.
    EXPECT_EQ(copy.health->multiplayerLifeCounter(), 1);
    EXPECT_EQ(copy.spy->lastResurrection.position, (Engine::Vector3{1, 2, 3}));
}

TEST_F(ActorHealthNetworkTest, ACopyDiesWithoutADeathMessageWhenItsKillerIsUnknown) {
    Living copy = Networked("Other's player", 40, other);
    // No object has view 77. The owner's word is enough for the copy to die, but OnDeath is
    // withheld because there is no killer to report.
    backend.Deliver(Packet::Call(40, Index(copy.view, "OnRemoteDie")).Int32(77).Int32(0).Int32(1).bytes(), other);
    EXPECT_TRUE(copy.health->isDead);
    EXPECT_FALSE(copy.spy->Received("OnDeath"));
}

TEST_F(ActorHealthNetworkTest, TheOwnersResurrectionIsSentOn) {
    Living victim = Networked("Local player", 30, local);
    victim.health->KillImmediate();
    // The death before this had no killer and was not sent. The resurrection goes out all the
    // same, as it does not depend on the copies having heard of the death.
    backend.sent.clear();
    victim.health->Resurrect({5, 0, 5}, Engine::QuaternionIdentity, false);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(Sent(0).method, Index(victim.view, "OnRemoteResurrect"));
}

TEST_F(ActorHealthNetworkTest, ANewCopyAsksItsOwnerForTheCounterAndTheOwnerAnswersTheAskerAlone) {
    backend.sent.clear();
    Living copy = Networked("Other's player", 50, other);
    ASSERT_EQ(backend.sent.size(), 1u);
    SentCall ask = Sent(0);
    EXPECT_EQ(ask.mask, other->mask());
    EXPECT_EQ(ask.method, Index(copy.view, "OnRemoteLifeCounterRequested"));
    // The request carries the asking participant, so the owner knows whom to answer.
    PlayerPtr asker;
    ask.arguments.Serialize(asker);
    EXPECT_EQ(asker, local);

    Living owned = Networked("Local player", 51, local);
    // Forced resurrections count even on a living actor, so two of them bring the counter to 2.
    // That gives the answer a value a fresh actor would not have.
    owned.health->Resurrect({}, Engine::QuaternionIdentity, true);
    owned.health->Resurrect({}, Engine::QuaternionIdentity, true);
    // Participant 2 is other: the same bytes are refused from host and answered when other sends
    // them.
    const auto request = Packet::Call(51, Index(owned.view, "OnRemoteLifeCounterRequested")).Int32(2);
    backend.sent.clear();
    log().Clear();
    backend.Deliver(request.bytes(), host);  // naming another participant than its sender
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_EQ(Warnings(), 1);

    backend.Deliver(request.bytes(), other);
    ASSERT_EQ(backend.sent.size(), 1u);
    SentCall answer = Sent(0);
    // The answer goes to the asker alone, because other copies may already hold a counter of their
    // own.
    EXPECT_EQ(answer.mask, other->mask());
    EXPECT_EQ(answer.method, Index(owned.view, "OnRemoteLifeCounterSet"));
    std::int32_t count = -1;
    answer.arguments.Serialize(count);
    EXPECT_EQ(count, 2);
}

TEST_F(ActorHealthNetworkTest, TheCounterIsSetByTheOwnerAloneAndMovesOnWithTheHost) {
    Living copy = Networked("Other's player", 60, other);
    const auto set = Packet::Call(60, Index(copy.view, "OnRemoteLifeCounterSet")).Int32(4);
    backend.Deliver(set.bytes(), host);
    EXPECT_EQ(copy.health->multiplayerLifeCounter(), 0);
    backend.Deliver(set.bytes(), other);
    EXPECT_EQ(copy.health->multiplayerLifeCounter(), 4);
    // A host migration raises the counter by one, from 4 to 5, so a hit stamped before it carries
    // an older count.
    Engine::SceneObject::SendMessageToAll("OnMultiplayerHostMigrated", other);
    EXPECT_EQ(copy.health->multiplayerLifeCounter(), 5);
}

TEST_F(ActorHealthNetworkTest, SyncedHealthIsReadOnlyWhenFinite) {
    Living copy = Networked("Other's player", 70, other);
    MultiplayerBuffer writer;
    float sent = 42.5f;
    writer.Serialize(sent);
    // A buffer built from existing data reads, while an empty one writes, so the same Serialize
    // calls serve both directions.
    MultiplayerBuffer reader(writer.data());
    copy.health->SerializeMultiplayerView(reader);
    EXPECT_EQ(copy.health->health, 42.5f);

    // The value is packed by hand to place a NaN in the stream. Health must keep the last good
    // value of 42.5, not fall back to 100.
    Packet hostile;
    hostile.Float(std::numeric_limits<float>::quiet_NaN());
    MultiplayerBuffer bad(hostile.bytes());
    copy.health->SerializeMultiplayerView(bad);
    EXPECT_EQ(copy.health->health, 42.5f);
}
