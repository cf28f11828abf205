// Finding the receiver of a hit by a table of hierarchies, and the actor's spawning and closest-node cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HealthFixture.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "enemies/AINode.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "player/DamageReceiver.h"

using Testing::HealthFixture;

namespace {

// Tests how a hit finds the receiver that takes it and how an actor caches its closest node, with
// a check of offline ownership between them. The table test builds four nested objects for each
// case, remembers the receivers it adds and compares the lookup's answer by pointer. The actor
// tests take their subjects from HealthFixture's Make; the cache is observed by counting calls to
// a lookup that the test installs. TestReceiver only has to be found, so its damage handler is
// empty.
class TestReceiver : public DamageReceiver {
public:
    void InflictDamage(const std::shared_ptr<DamageInfo>&) override {}

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<TestReceiver, DamageReceiver>("TestReceiver");
        return info;
    }
};

class DamageReceiverTest : public HealthFixture {
protected:
    void SetUp() override {
        HealthFixture::SetUp();
        // Follows the base SetUp, as HealthFixture does for its own types, and comes before a test
        // adds the component.
        Engine::RegisterType<TestReceiver>();
    }
    void TearDown() override {
        // The lookup is static on Actor, and the one a test installs captures that test's locals
        // by reference. Left in place, it would be called by later actors after those locals are
        // gone.
        Actor::SetClosestNodeLookup(nullptr);
        HealthFixture::TearDown();
    }
};

// Root > Body > Arm > Hand; each level may hold receivers, enabled or not, in order.
struct Level {
    std::vector<bool> receivers;  // enabled flags, in component order
};

}  // namespace

TEST_F(DamageReceiverTest, AHitFindsTheFirstEnabledReceiverOnTheObjectOrUpItsParents) {
    struct Case {
        std::string label;
        Level levels[4];   // root, body, arm, hand
        int hitLevel;      // the object that was hit
        int expectLevel;   // -1: none
        int expectIndex;   // which receiver of that level
    };
    // In "only the first of two is offered" the arm is hit and holds a disabled receiver followed
    // by an enabled one. The first is disabled, so the search leaves the arm, passes the empty
    // body and ends at the root; the arm's second receiver is never considered.
    const Case cases[] = {
        {"a child collider reaches the root", {{{true}}, {}, {}, {}}, 3, 0, 0},
        {"the hit object's own receiver", {{{true}}, {}, {}, {{true}}}, 3, 3, 0},
        {"a disabled receiver is passed over", {{{true}}, {}, {{false}}, {}}, 3, 0, 0},
        {"the nearest enabled one wins", {{{true}}, {{true}}, {{false}}, {}}, 3, 1, 0},
        {"only the first of two is offered", {{{true}}, {}, {{false, true}}, {}}, 2, 0, 0},
        {"the first of two enabled", {{}, {{true, true}}, {}, {}}, 1, 1, 0},
        {"none up to the root", {{}, {}, {}, {}}, 3, -1, 0},
        {"a disabled root gives none", {{{false}}, {}, {}, {}}, 3, -1, 0},
        {"a hit above the receivers finds none", {{}, {}, {}, {{true}}}, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Engine::SceneObject* objects[4] = {};
        std::vector<TestReceiver*> receivers[4];
        // Built from the root down, since each object is attached to the one made just before it.
        // Every case gets a new hierarchy, so receivers of earlier cases are not among its
        // parents.
        for (int level = 0; level < 4; ++level) {
            objects[level] = Engine::SceneObject::Create(c.label + " " + std::to_string(level));
            if (level > 0) objects[level]->transform()->SetParent(objects[level - 1]->transform());
            for (const bool enabled : c.levels[level].receivers) {
                auto* receiver = objects[level]->AddComponent<TestReceiver>();
                receiver->enabled(enabled);
                receivers[level].push_back(receiver);
            }
        }
        // The index is read only when a level is expected, so rows that expect none can leave it
        // at 0.
        DamageReceiver* expected =
            c.expectLevel < 0 ? nullptr : receivers[c.expectLevel][static_cast<std::size_t>(c.expectIndex)];
        EXPECT_EQ(DamageReceiver::GetDamageReceiver(objects[c.hitLevel]), expected);
    }
    EXPECT_EQ(DamageReceiver::GetDamageReceiver(nullptr), nullptr);
}

TEST_F(DamageReceiverTest, OfflineEveryActorIsItsOwnWhateverItsOwner) {
    Testing::Living actor = Make("Remote's");
    auto stranger = std::make_shared<MultiplayerPlayer>();
    stranger->playerIndex = 5;
    actor.object->SendMessage("OnMultiplayerInstantiate", stranger);
    // The owner is recorded even offline; it just does not make the actor a clone.
    EXPECT_EQ(actor.actor->networkPlayerOwner(), stranger);
    EXPECT_FALSE(actor.actor->isNetworkClone());
    EXPECT_EQ(actor.actor->health(), actor.health);
}

TEST_F(DamageReceiverTest, TheClosestNodeIsSearchedAgainOnlyOnceTheActorMovesOrAGridComes) {
    Testing::Living actor = Make("Walker");
    actor.object->transform()->position({3, 0, 3});
    EXPECT_EQ(actor.actor->GetClosestNode(), nullptr);  // no grid

    int searches = 0;
    auto node = std::make_shared<AINode>();
    // The answer is the same node wherever the actor stands, so only the count tells a new search
    // from a cached result.
    Actor::SetClosestNodeLookup([&](const Engine::Vector3&) {
        ++searches;
        return node;
    });
    EXPECT_EQ(actor.actor->GetClosestNode(), node) << "the grid that came is asked, though the actor stood still";
    EXPECT_EQ(actor.actor->GetClosestNode(), node);
    EXPECT_EQ(searches, 1);
    // Floats near 3 lie about 2.4e-7 apart, so the stored position does change; the count stays at
    // 1 because the comparison has a tolerance.
    actor.object->transform()->position({3, 0, 3.000001f});  // about 1e-12 squared: still the same place
    actor.actor->GetClosestNode();
    EXPECT_EQ(searches, 1);
    actor.object->transform()->position({6, 0, 3});
    actor.actor->GetClosestNode();
    EXPECT_EQ(searches, 2);

    // An actor standing exactly at the origin is searched for like any other from a fresh cache, once.
    Testing::Living atOrigin = Make("Origin");
    // A cache whose remembered position began as zero would take this actor for one already
    // searched and return no node. The assertion makes sure that the actor stands at exactly that
    // point.
    ASSERT_EQ(atOrigin.object->transform()->position(), Engine::Vector3(0, 0, 0));
    EXPECT_EQ(atOrigin.actor->GetClosestNode(), node);
    EXPECT_EQ(atOrigin.actor->GetClosestNode(), node);
    // Two searches for the walker and one for this actor, whose second call is answered from its
    // own cache.
    EXPECT_EQ(searches, 3);
}
