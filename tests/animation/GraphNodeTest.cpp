// Graph nodes: the weight rule, child slots, request propagation, the factory and the editing helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animation/AT_State.h"
#include "animation/AT_Utils.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;

namespace {

// A state that counts the requests it is handed.
class CountingState : public AT_State {
public:
    std::vector<std::string> received;
    // The name is recorded first and the base call then does the real propagation, so received
    // counts arrivals from above as well as direct sends. Overriding this overload hides the
    // inherited ones, hence the using declaration below for one-argument calls.
    void SendRequest(AnimationRequest request, bool sendToChildren, bool sendUpwards) override {
        received.push_back(request.name());
        AT_State::SendRequest(request, sendToChildren, sendUpwards);
    }
    using AT_ContainerNode::SendRequest;
};

class GraphNodeTest : public AnimationTest {};

}  // namespace

TEST_F(GraphNodeTest, WeightsAreClampedAndTheActualWeightIsTheirProduct) {
    struct Case {
        float write;
        float stored;
    };
    // Besides a plain value there is one case above the range, one below it and NaN, which must be
    // stored as 0. A NaN let through would also make the product NaN.
    const Case cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    auto* node = Make<AT_Node>("Node", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // The other factor is held at 0.5, so the product shows the stored value: writing 1.5
        // stores 1 and gives 0.5.
        node->localBlendWeight(0.5f);
        node->SetParentBlendWeight(c.write);
        EXPECT_EQ(node->parentBlendWeight(), c.stored);
        EXPECT_FLOAT_EQ(node->ActualBlendWeight(), c.stored * 0.5f);
        // The roles swap here. Without this reset the parent weight would still be c.stored, and
        // the first case would give 0.25 * 0.25 instead of 0.25 * 0.5.
        node->parentBlendWeight(0.5f);
        node->SetLocalBlendWeight(c.write);
        EXPECT_EQ(node->localBlendWeight(), c.stored);
        EXPECT_FLOAT_EQ(node->ActualBlendWeight(), c.stored * 0.5f);
    }
}

TEST_F(GraphNodeTest, AContainerHandsItsActualWeightToItsFilledSlotsOnly) {
    auto* outer = Make<AT_State>("Outer", nullptr);
    auto* inner = Make<AT_State>("Inner", outer);
    outer->Children_Writable().push_back(nullptr);
    auto* leaf = Make<AT_Node>("Leaf", inner);
    // Outer's actual weight becomes 0.5 * 0.5 = 0.25, which its update writes into inner as the
    // parent weight. The null slot behind inner must be passed over on the way.
    outer->SetParentBlendWeight(0.5f);
    outer->SetLocalBlendWeight(0.5f);
    outer->UpdateAnimation(0.1f);
    EXPECT_FLOAT_EQ(inner->parentBlendWeight(), 0.25f);
    EXPECT_FLOAT_EQ(leaf->parentBlendWeight(), 1) << "one level per container update";
    // Only inner's own update brings the 0.25 down to the leaf, so parents have to update before
    // their children for a weight to cross several levels in one pass.
    inner->UpdateAnimation(0.1f);
    EXPECT_FLOAT_EQ(leaf->ActualBlendWeight(), 0.25f);
}

TEST_F(GraphNodeTest, ARequestSentUpIsBroadcastByEveryAncestorAndLeavesAtTheTop) {
    auto* top = Make<CountingState>("Top", nullptr);
    auto* middle = Make<CountingState>("Middle", top);
    top->Children_Writable().push_back(nullptr);  // an empty slot is skipped
    Make<AT_Node>("Leaf", top);                   // so is a node that is not a container
    auto* bottom = Make<CountingState>("Bottom", middle);
    std::vector<std::string> leftTheGraph;
    tree->sendRequestDelegate = [&](const std::string& r) { leftTheGraph.push_back(r); };

    // Middle hears it on the way up and again from top's broadcast, which makes 2. Bottom has its
    // own send, middle's broadcast and top's broadcast passed on through middle, which makes 3.
    bottom->SendRequest("WeaponFire");
    EXPECT_EQ(bottom->received.size(), 3u) << "its own, then once from each ancestor's broadcast";
    EXPECT_EQ(middle->received.size(), 2u);
    EXPECT_EQ(top->received.size(), 1u);
    EXPECT_EQ(leftTheGraph, (std::vector<std::string>{"WeaponFire"}));

    // The tree starts its own requests at the root, so the root has to be set before
    // tree->SendRequest can reach these states.
    tree->Root(top);
    tree->SendRequest("ToDeath");
    EXPECT_EQ(bottom->received.back(), "ToDeath");
    EXPECT_EQ(leftTheGraph.size(), 1u) << "the tree's requests only go down";

    // With both flags false the request is neither broadcast to children nor passed to the parent.
    bottom->SendRequest("Quiet", false, false);
    EXPECT_EQ(middle->received.size(), 3u) << "middle got ToDeath, nothing more";
}

TEST_F(GraphNodeTest, SlotsKeepTheirPlacesWhenEmptiedAndAReAddedChildMovesToTheEnd) {
    auto* box = Make<AT_State>("Box", nullptr);
    auto* a = Make<AT_Node>("A", box);
    auto* b = Make<AT_Node>("B", box);
    // The slots go from [A, B] to [null, B, A]: the old place is emptied rather than closed, so B
    // keeps index 1.
    box->AddChild(a, false);
    ASSERT_EQ(box->Children().size(), 3u);
    EXPECT_EQ(box->Children()[0], nullptr);
    EXPECT_EQ(box->Children()[1].get(), b);
    EXPECT_EQ(box->Children()[2].get(), a);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0) << "the re-parenting emptied the old slot first";

    box->RemoveChild(b);
    ASSERT_EQ(box->Children().size(), 3u);
    EXPECT_EQ(box->Children()[1], nullptr);

    // Inserting fills the given slot and sets the parent, without shifting the others: [null,
    // null, A] becomes [B, null, A].
    box->InsertChild(b, 0);
    EXPECT_EQ(box->Children()[0].get(), b);
    EXPECT_EQ(b->Parent(), box);
    // A moves from slot 2 to slot 1 of the same box. Clearing the old place must not wipe the new
    // one, and the result is [B, A, null].
    box->InsertChild(a, 1);
    EXPECT_EQ(box->Children()[1].get(), a) << "re-parenting into its own container keeps the new slot";
    EXPECT_EQ(box->Children()[2], nullptr);
    // Index 7 lies past the three slots, and the container does not grow to make room for it.
    box->InsertChild(a, 7);
    EXPECT_EQ(box->Children().size(), 3u);

    // Cleared so that the messages checked below can only come from the two rejected calls that
    // follow.
    log().Clear();
    box->AddChild(box, false);
    box->AddChild(nullptr, true);
    EXPECT_TRUE(log().Contains("AT_Node: Failed to parent node because node and parent are the same node"));
    EXPECT_TRUE(log().Contains("AT_ContainerNode: Tried to add null node as child"));
    EXPECT_EQ(box->Children().size(), 3u);
    EXPECT_EQ(box->Parent(), nullptr);
}

TEST_F(GraphNodeTest, TheFactoryMakesAnUnassignedChildOnItsOwnObject) {
    auto* box = Make<AT_State>("Box", nullptr);
    auto* made = AT_Factory::CreateNode<AT_Node>("Transition", box, tree);
    EXPECT_EQ(made->sceneObject()->name(), "Transition ");
    EXPECT_EQ(made->ParentTree(), tree);
    EXPECT_EQ(made->Parent(), box);
    EXPECT_EQ(made->sceneObject()->transform()->parent(), box->sceneObject()->transform());
    // A node made by the factory has its parent set but waits in the unassigned list. It takes no
    // slot until it is placed in one.
    ASSERT_EQ(box->UnassignedChildren().size(), 1u);
    EXPECT_TRUE(box->Children().empty());
    EXPECT_EQ(AT_Factory::CreateNode<AT_Node>("", nullptr, nullptr)->sceneObject()->name(), "");
}

TEST_F(GraphNodeTest, NodesRegisterWhenTheyStartAndLeaveWhenDestroyed) {
    auto* first = Make<AT_State>("First", nullptr);
    auto* second = Make<AT_Node>("Second", first);
    // Made without a tree, so it must not show up in the tree's list when the others start.
    auto* orphan = AT_Factory::CreateNode<AT_Node>("Orphan", nullptr, nullptr);
    EXPECT_TRUE(tree->treeNodes().empty());
    Step(1);
    ASSERT_EQ(tree->treeNodes().size(), 2u);
    EXPECT_EQ(tree->treeNodes()[0].get(), first);
    EXPECT_EQ(tree->treeNodes()[1].get(), second);
    (void)orphan;
    // The list shrinks once the following step has run, so the count is read after it.
    Engine::Object::Destroy(second->sceneObject());
    Step(1);
    EXPECT_EQ(tree->treeNodes().size(), 1u);
}

TEST_F(GraphNodeTest, AStateIsCurrentAtFullLocalWeightAndTransitioningWhileItCounts) {
    auto* state = Make<AT_State>("State", nullptr);
    EXPECT_TRUE(state->Current());
    state->SetLocalBlendWeight(0.5f);
    EXPECT_FALSE(state->Current());
    EXPECT_TRUE(state->Transitioning());
    state->SetLocalBlendWeight(1);
    // Full local weight alone is not enough: with a parent weight of 0 the actual weight is 0, and
    // the state is neither current nor transitioning.
    state->SetParentBlendWeight(0);
    EXPECT_FALSE(state->Current());
    EXPECT_FALSE(state->Transitioning());
}

TEST_F(GraphNodeTest, TheEditingHelpersFindTheNearestPointOfASegment) {
    using Engine::Vector2;
    struct Case {
        Vector2 point, p1, p2, closest;
    };
    // The cases are a projection inside the segment, one before its start, one past its end, and a
    // segment of zero length. In the last, dividing by the squared length would be 0/0, so the
    // shared end point must come back.
    const Case cases[] = {
        {{1, 5}, {0, 0}, {2, 0}, {1, 0}},
        {{-3, 1}, {0, 0}, {2, 0}, {0, 0}},
        {{9, 1}, {0, 0}, {2, 0}, {2, 0}},
        {{4, 4}, {1, 1}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        Vector2 closest;
        AT_Utils::ClosestPointOnLine(c.point, c.p1, c.p2, closest);
        EXPECT_EQ(closest, c.closest);
    }
    EXPECT_FLOAT_EQ(AT_Utils::DistanceOfPointToLine({1, 5}, {0, 0}, {2, 0}), 5);
    // A null array counts as empty. With a real one the result is a new vector, and the source
    // stays as it was.
    EXPECT_EQ(AT_Utils::AddElementToArray<int>(3, nullptr), (std::vector<int>{3}));
    const std::vector<int> some{1, 2};
    EXPECT_EQ(AT_Utils::AddElementToArray(3, &some), (std::vector<int>{1, 2, 3}));
}
