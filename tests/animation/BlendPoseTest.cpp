// Blends along a control variable, additive blends and additive poses on a three-bone skeleton.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/AT_Blend.h"
#include "animation/AT_Pose.h"
#include "animation/ControlVariable.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;
using Engine::Vector3;

namespace {

// Poses act only through per-bone offsets that the tree adds after the clips, so these tests read
// both the offsets and the bones themselves.
class BlendPoseTest : public AnimationTest {
protected:
    AT_Pose* Pose(const std::string& clipName, AT_ContainerNode* parent) {
        auto* pose = Make<AT_Pose>(clipName, parent);
        pose->m_subject = player;
        // The player has to be known before SetAnimation, which looks the clip up there and takes
        // the pose's frames from it.
        pose->SetAnimation(clipName);
        Step(1);  // it starts, and registers with the tree
        return pose;
    }

    // The size of the turn away from no rotation at all; it carries neither axis nor sign.
    static float Degrees(const Engine::Quaternion& q) { return Engine::Angle(q, Engine::QuaternionIdentity); }
};

}  // namespace

TEST_F(BlendPoseTest, ABlendSplitsItsWeightBetweenTheTwoChildrenAroundItsPosition) {
    // A blend weight is never negative, so -1 cannot be mistaken for an expected weight.
    constexpr float Empty = -1;  // an empty slot
    struct Case {
        const char* what;
        std::vector<float> expected;  // one per slot
        float v;
        float variableMax = 0;        // when set: a variable of range 0..max holds v
    };
    // With n slots the value v in 0..1 points at position v * (n - 1), and the two slots around it
    // share the weight by distance. Four slots at 0.5 give position 1.5, so slots 1 and 2 get half
    // each. A variable at 3 of 0..4 reads 0.75, which is position 3 of five slots. A single child
    // is the exception: it gets 1 - v.
    const std::vector<Case> cases = {
        {"two children at 0", {1, 0}, 0},
        {"two children at 0.3", {0.7f, 0.3f}, 0.3f},
        {"two children at 1", {0, 1}, 1},
        {"four children halfway", {0, 0.5f, 0.5f, 0}, 0.5f},
        {"four children at 1: the last child keeps the whole weight", {0, 0, 0, 1}, 1},
        {"seven children halfway: the middle child", {0, 0, 0, 1, 0, 0, 0}, 0.5f},
        {"one child at 0.3", {0.7f}, 0.3f},
        {"one child at 1", {0}, 1},
        {"an empty middle slot keeps its share", {0.5f, Empty, 0}, 0.25f},
        {"a variable of 0..4 at 3 over five children", {0, 0, 0, 1, 0}, 3, 4},
        {"a position beyond the end is clamped", {0, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* blend = Make<AT_Blend>("Blend", nullptr);
        // The slots are made as nulls first, so that each child can go in at its own index and the
        // skipped ones stay empty.
        blend->Children_Writable().assign(c.expected.size(), nullptr);
        std::vector<AT_Node*> children;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            AT_Node* child = c.expected[i] == Empty ? nullptr : Make<AT_Node>("Child", nullptr);
            if (child) blend->InsertChild(child, static_cast<int>(i));
            children.push_back(child);
        }
        if (c.variableMax > 0) {
            auto* variable = Engine::SceneObject::Create("forward")->AddComponent<ControlVariable>();
            variable->MaxValue(c.variableMax);
            variable->Value(c.v);
            blend->m_controlVariable = variable;
        } else {
            // Without a variable the blend works from its own stored value, which the update
            // clamps to 0..1 and writes back, as the two checks after the loop show for the 7.
            blend->m_controlVariableValue = c.v;
        }
        blend->UpdateAnimation(0.1f);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!children[i]) continue;
            EXPECT_NEAR(children[i]->localBlendWeight(), c.expected[i], 1e-6f) << "slot " << i;
        }
        EXPECT_GE(blend->m_controlVariableValue, 0.0f);
        EXPECT_LE(blend->m_controlVariableValue, 1.0f);
    }
}

// The update replaces the 0.2 set on the layer: both children end at the blend's own 0.5, which
// takes a local weight of 1 each. Had the 0.2 been kept, the layer would read 0.5 * 0.2 = 0.1.
TEST_F(BlendPoseTest, AnAdditiveBlendGivesEveryChildItsOwnWeight) {
    auto* blend = Make<AT_AdditiveBlend>("Additive", nullptr);
    auto* base = Make<AT_Node>("Base", nullptr);
    auto* layer = Make<AT_Node>("Layer", nullptr);
    blend->InsertChild(base, 0);
    blend->InsertChild(layer, 1);
    layer->SetLocalBlendWeight(0.2f);
    blend->SetLocalBlendWeight(0.5f);
    blend->UpdateAnimation(0.1f);
    EXPECT_FLOAT_EQ(base->ActualBlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(layer->ActualBlendWeight(), 0.5f);
    EXPECT_FALSE(blend->Expandable());
}

TEST_F(BlendPoseTest, APosesOffsetsFollowItsWeightFromNothingToTheWholeDifference) {
    Engine::AnimationClip* lean = Clip("Lean", 1.0f);
    // From first to last frame the spine rises from 1 to 3 and turns from 0 to 90 degrees. The
    // pose uses only the difference, a rise of 2 and a turn of 90, so the starting height of 1
    // must not show up.
    Key(lean, "Spine", Vector3(0, 1, 0), Vector3(0, 3, 0), 0, 90);
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    Begin();
    AT_Pose* pose = Pose("Lean", root);
    ASSERT_EQ(pose->DeltaPos().size(), 3u) << "one per bone of the tree: hips, spine, head";
    EXPECT_FALSE(pose->m_animState()->enabled) << "it acts through its offsets only";

    struct Case {
        float weight, multiplier, used, rise, degrees;
    };
    // The weight used is weight times multiplier: 0.5 gives half the rise, 1, and half the turn,
    // 45. In the last case it reads 2, but the offsets stop at the whole difference of 2 and 90
    // instead of going beyond it.
    const Case cases[] = {{0, 1, 0, 0, 0}, {0.5f, 1, 0.5f, 1, 45}, {1, 1, 1, 2, 90}, {1, 2, 2, 2, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight * c.multiplier);
        pose->SetLocalBlendWeight(c.weight);
        pose->m_weightMultiplier = c.multiplier;
        Tick(0.1f);
        EXPECT_FLOAT_EQ(pose->currentWeight(), c.used);
        EXPECT_NEAR(pose->DeltaPos()[1].y, c.rise, 1e-5f);
        EXPECT_NEAR(Degrees(pose->DeltaRot()[1]), c.degrees, 1e-3f);
        EXPECT_EQ(pose->DeltaPos()[0], Vector3(0)) << "the hips do not move in the clip";
        EXPECT_NEAR(spine->localPosition().y, c.rise, 1e-5f) << "no clip plays: the bind pose plus the offset";
        EXPECT_NEAR(Degrees(spine->localRotation()), c.degrees, 1e-3f);
    }
    // The pose still has the last case's weight and multiplier. Five more ticks must leave the
    // spine at 2; adding the offset to the previous result each time would take it to 12.
    Tick(0.1f, 5);
    EXPECT_NEAR(spine->localPosition().y, 2, 1e-5f) << "offsets never compound from tick to tick";
}

TEST_F(BlendPoseTest, TwoPosesOnOneBoneMultiplyTheirTurnsAndAddTheirOffsets) {
    Engine::AnimationClip* stand = Clip("Stand", 1.0f);
    // The same key at both ends holds the head at height 4, so whatever appears on x and z comes
    // from the poses.
    Key(stand, "Head", Vector3(0, 4, 0), Vector3(0, 4, 0));
    Engine::AnimationClip* nod = Clip("Nod", 1.0f);
    // The track is written out because this turn is about the right axis, while the one made by
    // Key below is about the up axis.
    nod->SetTrack("Head", {{0, Vector3(0), Engine::QuaternionIdentity},
                           {1, Vector3(1, 0, 0), Engine::AngleAxis(30, Engine::Vector3Right)}});
    Engine::AnimationClip* turn = Clip("Turn", 1.0f);
    Key(turn, "Head", Vector3(0), Vector3(0, 0, 2), 0, 60);
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    ClipNode("Stand", root);
    Begin();
    // Nod registers before Turn, and the expected product below depends on that order.
    Pose("Nod", root);
    Pose("Turn", root);
    Tick(0.1f);
    EXPECT_NEAR(head->localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(head->localPosition().y, 4, 1e-5f);
    EXPECT_NEAR(head->localPosition().z, 2, 1e-5f);
    // Rotations do not commute: with the two factors swapped the result would be about 30 degrees
    // away, far beyond the tolerance.
    const Engine::Quaternion expected = Engine::AngleAxis(30, Engine::Vector3Right) * Engine::AngleAxis(60, Engine::Vector3Up);
    EXPECT_NEAR(Engine::Angle(head->localRotation(), expected), 0, 1e-2f) << "in registration order";
}

TEST_F(BlendPoseTest, APoseTakesItsFramesFromItsOwnClipAloneEvenWhileOthersPlay) {
    Engine::AnimationClip* stand = Clip("Stand", 1.0f);
    Key(stand, "Spine", Vector3(0, 5, 0), Vector3(0, 5, 0));
    Engine::AnimationClip* lean = Clip("Lean", 1.0f);
    Key(lean, "Spine", Vector3(0), Vector3(0, 1, 0));
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    AT_Animation* base = ClipNode("Stand", root);
    base->m_animationLayerOffset = 1000;  // above every other layer: it would take all the weight
    // The node was already set up by ClipNode, so Init has to run again for the new layer offset
    // to reach its clip state.
    base->Init();
    Begin();
    // Puts the standing clip in play before the pose is made, since the pose takes its frames
    // while being set up.
    Tick(0.1f, 2);
    AT_Pose* pose = Pose("Lean", root);
    EXPECT_TRUE(base->m_animState()->enabled) << "the others play on";
    Tick(0.1f);
    // Had the standing clip taken part in the pose's frames, both would show its height of 5 and
    // the difference would be 0 instead of 1.
    EXPECT_NEAR(pose->DeltaPos()[1].y, 1, 1e-5f);
    // The playing clip's 5 plus the pose's whole offset of 1.
    EXPECT_NEAR(spine->localPosition().y, 6, 1e-5f);
}

TEST_F(BlendPoseTest, APoseWithoutItsClipRegistersAndAddsNothingAndLeavesWhenDestroyed) {
    Engine::AnimationClip* stand = Clip("Stand", 1.0f);
    Key(stand, "Spine", Vector3(0, 5, 0), Vector3(0, 5, 0));
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    ClipNode("Stand", root);
    Begin();
    // No clip of this name was added. The pose registers all the same, and the tick below has to
    // cope with its null clip state.
    AT_Pose* missing = Pose("Shrug", root);
    EXPECT_EQ(missing->m_animState(), nullptr);
    ASSERT_EQ(tree->poses().size(), 1u);
    missing->SetAnimation("Shrug");
    EXPECT_EQ(tree->poses().size(), 1u) << "initialised again, still once in the list";
    const std::size_t nodes = tree->treeNodes().size();
    Tick(0.1f);
    EXPECT_NEAR(spine->localPosition().y, 5, 1e-5f);
    Engine::Object::Destroy(missing->sceneObject());
    // Destroy takes effect as the frame runs, so the two lists are checked only after one.
    Step(1);
    EXPECT_TRUE(tree->poses().empty());
    EXPECT_EQ(tree->treeNodes().size(), nodes - 1);
}
