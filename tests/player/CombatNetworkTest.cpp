// Projectiles and explosions between peers, over the backend double: the projectile's calls in wire order, calls
// from senders that do not own the projectile's view, values that may not be received, and explosions damaging only
// the receivers this peer owns.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "engine/core/Log.h"
#include "game/GameSession.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CombatNetwork.h"
#include "player/Explosion.h"
#include "player/Projectile.h"
#include "tests/multiplayer/MultiplayerFixture.h"

using Engine::Vector3;
using Testing::Packet;
using Testing::PlayerPtr;
using Testing::Target;

namespace {

// Plays one of several connected peers, with the host and another peer on the far side. Outgoing
// calls are read from backend.sent; incoming ones are packets handed to backend.Deliver together
// with the peer that sends them. SharedProjectile fixes the view that those packets address and
// Index supplies the number of the call. The owner of a view decides who sends, whose calls are
// accepted and which receivers take damage, while the weapon test sets the clone flag directly.
class CombatNetworkTest : public Testing::CombatFixture, protected Testing::ConnectedPeers {
protected:
    // Packets address the projectile by this ID, so a test keeps one shared projectile at a time
    // and destroys it before making the next.
    static constexpr int ProjectileView = 50;

    void SetUp() override {
        CombatFixture::SetUp();
        Connect();
        auto* session = Engine::SceneObject::Create("Session")->AddComponent<GameSession>();
        // Both settings are needed for ownership to count: the actor's offline test shows an actor
        // with a foreign owner still treated as the peer's own.
        session->connectivity = GameSession::Connectivity::Online;
        session->gameMode = GameSession::GameMode::Multiplayer;
    }

    void TearDown() override {
        // The reverse of SetUp: the peers disconnect while the scene they were connected in still
        // stands.
        Disconnect();
        CombatFixture::TearDown();
    }

    // A shared projectile made for the participant, as the object manager makes it.
    Projectile* SharedProjectile(const PlayerPtr& owner) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Rocket");
        // Inactive until its components and fields are in place, so that the projectile wakes with
        // the test's values and not its defaults.
        object->SetActive(false);
        auto* view = object->AddComponent<MultiplayerView>();
        Projectile* projectile = object->AddComponent<Projectile>();
        projectile->_propelled = false;
        projectile->_scaleToDamage = true;
        projectile->_minDamage = 0;
        projectile->_maxDamage = 10;
        // Each explosion made from this template is counted by its SpawnCounter, which is how a
        // test sees that a detonation was carried out.
        Engine::SceneObject* blast = Engine::SceneObject::CreateTemplate("Blast");
        blast->AddComponent<Explosion>();
        blast->AddComponent<Testing::SpawnCounter>();
        projectile->_explosionTemplate = blast;
        object->SetActive(true);
        // The view has its ID and owner before the message goes out: a projectile owned locally
        // has sent its damage by the time this method returns, and that call needs a view to
        // travel by.
        view->viewID(ProjectileView);
        view->owner(owner);
        object->SendMessage("OnMultiplayerInstantiate", owner);
        return projectile;
    }

    // A call is numbered by its place in AllRemotes, so the number is looked up by name and
    // follows the registration. An unknown name gives -1.
    static std::int16_t Index(const std::string& name) {
        const auto remotes = Projectile::Type().AllRemotes();
        for (std::size_t i = 0; i < remotes.size(); ++i)
            if (remotes[i]->name == name) return static_cast<std::int16_t>(i);
        return -1;
    }

};

// The place in this list is the number a packet carries: 0 sets the values, 1 detonates, 2 hits a
// wall. Reordering the registrations would make one peer's detonation another's wall hit. The full
// list is compared, so a call added at the end fails here too.
TEST_F(CombatNetworkTest, TheProjectilesCallsKeepTheirWireOrder) {
    std::vector<std::string> names;
    for (const Engine::RemoteInfo* remote : Projectile::Type().AllRemotes())
        names.push_back(remote->name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"OnRemoteSetProjectileValues", "OnRemoteDetonate", "OnRemoteHitWall"}));
}

TEST_F(CombatNetworkTest, TheOwnersProjectileSendsItsDamageAndACopyDoesNot) {
    // Drops whatever connecting may have sent, leaving only the projectile's own packets to count.
    backend.sent.clear();
    Projectile* mine = SharedProjectile(local);
    EXPECT_FALSE(mine->isNetworkClone);
    ASSERT_EQ(backend.sent.size(), 1u);
    // One packet serves both remote peers: its mask joins their two bits and leaves the local peer
    // out.
    EXPECT_EQ(backend.sent[0].mask, host->mask() | other->mask());

    backend.sent.clear();
    Engine::Object::DestroyImmediate(mine->sceneObject());
    Projectile* copy = SharedProjectile(other);
    EXPECT_TRUE(copy->isNetworkClone);
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(CombatNetworkTest, OnlyTheProjectilesOwnerMaySetItsDamageAndOnlyToAFiniteAmount) {
    struct Case {
        const char* label;
        float damage;
        bool fromOwner;
        // A negative value marks a call that must be refused, leaving the damage at the 2 set
        // before delivery.
        float expected;
    };
    const Case cases[] = {
        {"from its owner", 5, true, 5},
        {"from another peer", 9, false, -1},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), true, -1},
        {"infinite", std::numeric_limits<float>::infinity(), true, -1},
        {"negative", -3, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Projectile* copy = SharedProjectile(other);
        copy->damage(2);
        backend.Deliver(Packet::Call(ProjectileView, Index("OnRemoteSetProjectileValues")).Float(c.damage).bytes(),
                        c.fromOwner ? other : host);
        const float expected = c.expected < 0 ? 2 : c.expected;
        EXPECT_EQ(copy->damage(), expected);
        // The scale has to follow the damage in both outcomes. An accepted 5 gives 0.2 + 0.8 × 0.5
        // = 0.6; after a refused call the 2 remains, giving 0.2 + 0.8 × 0.2 = 0.36.
        EXPECT_NEAR(copy->scale(), Engine::Lerp(0.2f, 1.0f, expected / 10), 1e-5f);
        Engine::Object::DestroyImmediate(copy->sceneObject());
    }
}

TEST_F(CombatNetworkTest, ADetonationFromAPeerThatDoesNotOwnTheProjectileIsDropped) {
    Projectile* copy = SharedProjectile(other);
    // The same bytes are delivered by the host and later by the owner, so the sender alone makes
    // the difference.
    const std::vector<std::uint8_t> forged =
        Packet::Call(ProjectileView, Index("OnRemoteDetonate")).Float(1).Float(2).Float(3).bytes();
    backend.Deliver(forged, host);
    // Frames pass before the check, so that a detonation merely put off would show as well.
    Step(3);
    EXPECT_EQ(Testing::SpawnCounter::made, 0);

    backend.Deliver(Packet::Call(ProjectileView, Index("OnRemoteDetonate"))
                        .Float(std::numeric_limits<float>::infinity())
                        .Float(0)
                        .Float(0)
                        .bytes(),
                    other);
    EXPECT_EQ(Testing::SpawnCounter::made, 0) << "a position that is not finite";

    // No frame is stepped after this: an accepted detonation makes its explosion during delivery.
    backend.Deliver(forged, other);
    EXPECT_EQ(Testing::SpawnCounter::made, 1);
    EXPECT_FALSE(copy->sceneObject()->isDestroyed()) << "the owner removes the projectile itself";
}

TEST_F(CombatNetworkTest, ASharedProjectileIsMadeOnEveryPeerByTheOwnersWeaponOnly) {
    Engine::SceneObject* rocket = Engine::SceneObject::CreateTemplate("Rocket");
    rocket->AddComponent<MultiplayerView>();
    rocket->AddComponent<Projectile>()->_propelled = false;
    std::vector<Engine::SceneObject*> made;
    // Stands in for the object manager and records what is made through it. A projectile made any
    // other way would be missing from this list but appear in the scene count at the end.
    CombatNetwork::networkInstantiate = [&made](const Engine::SceneObject* original, const Vector3& position,
                                                const Engine::Quaternion& rotation) {
        made.push_back(Engine::Instantiate(original, position, rotation));
        return made.back();
    };
    // The copy goes first, while the list is still empty; the owner's shot then brings it to 1.
    for (bool copy : {true, false}) {
        Weapon* weapon = MakeWeapon(MakePlayer(), [&](Weapon& w) {
            w._projectileTemplate = rocket;
            w._isNetworkClone = copy;
            w._weaponIndex = 5;
        });
        // Gets a new weapon past its lock, so that the copy's lack of shots comes from being a
        // copy and not from the lock.
        PastInitialLock();
        weapon->isTriggerPulled = true;
        Step();
        weapon->isTriggerPulled = false;
        Step();
        EXPECT_EQ(made.size(), copy ? 0u : 1u) << (copy ? "a copy's weapon" : "the owner's weapon");
    }
    ASSERT_EQ(made.size(), 1u);
    const Projectile* shot = made[0]->GetComponent<Projectile>();
    // The weapon passes its index, shooter and damage on to the object that the hook returned.
    EXPECT_EQ(shot->weaponIndex, 5);
    EXPECT_NE(shot->owner, nullptr);
    EXPECT_FLOAT_EQ(shot->damage(), 12);
    EXPECT_TRUE(Engine::FindObjectsOfType<Projectile>().size() == 1u) << "nothing made outside the object manager";
}

TEST_F(CombatNetworkTest, EachPeersExplosionDamagesOnlyTheReceiversItOwns) {
    auto networked = [](Vector3 position, const PlayerPtr& owner, int viewID) {
        // Both networked targets stand on the player layer one unit from the blast, so only their
        // owners can account for a different result.
        Target target = MakeTarget(position, LayerPresets::Player());
        auto* view = target.object->AddComponent<MultiplayerView>();
        view->viewID(viewID);
        view->owner(owner);
        return target;
    };
    Target mine = networked({1, 0, 0}, local, 60);
    Target theirs = networked({-1, 0, 0}, other, 61);
    Target level = MakeTarget({0, 0, 1});  // no view: every peer damages it
    Engine::SceneObject* object = Engine::SceneObject::Create("Explosion");
    object->AddComponent<Explosion>()->damage = 10;
    Step(3);
    EXPECT_EQ(mine.recorder->hits.size(), 1u);
    EXPECT_TRUE(theirs.recorder->hits.empty());
    EXPECT_EQ(level.recorder->hits.size(), 1u);
}

}  // namespace
