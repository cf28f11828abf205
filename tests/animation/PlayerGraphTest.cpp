// A player-like graph driven through a scripted run: a state-machine root with fire and death transitions, a
// locomotion blend on "forward" and a loop condition back from firing. Every number is worked out by hand: ticks of
// 0.1 s, the root machine updated twice a tick, so a fade of 0.4 s moves 0.25 per update and 0.5 per tick.
#include <gtest/gtest.h>

#include "animation/AT_Blend.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;
using Engine::Vector3;

namespace {

class PlayerGraphTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        Key(Clip("Idle", 1.0f), "Hips", Vector3(0), Vector3(0));
        Key(Clip("Run", 0.5f), "Hips", Vector3(0), Vector3(1, 0, 0));
        Clip("Fire", 0.35f);
        Clip("Die", 1.0f);

        variables = Make<AT_ControlVariables>("Variables", nullptr);
        tree->m_controlVarsNode = variables;
        ControlVariable* forward = variables->AddVariable();
        variables->RenameVariable(forward, "forward");

        root = Make<AT_StateMachine>("Root", nullptr);
        tree->Root(root);
        root->m_transitionsParent = Engine::SceneObject::Create("Transitions");
        locomotion = Make<AT_BlendContainer>("Locomotion", root);
        auto* blend = Make<AT_Blend>("Blend", nullptr);
        locomotion->AddChild(blend, false);
        blend->m_controlVariable = forward;
        idle = ClipNode("Idle", blend, false);
        run = ClipNode("Run", blend, false);
        blend->InsertChild(idle, 0);
        blend->InsertChild(run, 1);
        fire = ClipState("Fire", root);
        death = ClipState("Die", root);
        death->m_animation->m_wrapMode = Engine::WrapMode::ClampForever;
        death->m_animation->Init();
        root->m_startUpState = locomotion;

        Transition(locomotion, fire, 0.4f)->m_request = "WeaponFire";
        AT_StateTransition* back = root->AddTransition(fire, locomotion);
        back->m_transitionTime = 0.2f;
        auto* loop = Engine::SceneObject::Create("Loop")->AddComponent<AT_AnimLoopCondition>();
        loop->animationName("Fire");
        back->AddCondition(loop);
        Transition(locomotion, death, 0.2f)->m_request = "ToDeath";
        Transition(fire, death, 0.2f)->m_request = "ToDeath";
        Begin();
    }

    AT_RequestCondition* Transition(AT_State* from, AT_State* to, float time) {
        AT_StateTransition* t = root->AddTransition(from, to);
        t->m_transitionTime = time;
        auto* condition = Engine::SceneObject::Create("Request")->AddComponent<AT_RequestCondition>();
        t->AddCondition(condition);
        return condition;
    }

    // The logged time and weight of a clip node's copy at the last sample; disabled copies read weight 0.
    void ExpectClip(AT_Animation* node, bool enabled, float time, float weight) {
        const Engine::AnimationStateSnapshot* s = Logged(node->m_actualAnimationName);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->enabled, enabled) << node->m_animationName;
        EXPECT_NEAR(s->time, time, 1e-5f) << node->m_animationName;
        EXPECT_NEAR(s->weight, weight, 1e-5f) << node->m_animationName;
    }

    void ExpectStates(float loco, float fireWeight, float deathWeight) {
        EXPECT_NEAR(locomotion->ActualBlendWeight(), loco, 1e-5f);
        EXPECT_NEAR(fire->ActualBlendWeight(), fireWeight, 1e-5f);
        EXPECT_NEAR(death->ActualBlendWeight(), deathWeight, 1e-5f);
    }

    AT_ControlVariables* variables = nullptr;
    AT_StateMachine* root = nullptr;
    AT_BlendContainer* locomotion = nullptr;
    AT_Animation* idle = nullptr;
    AT_Animation* run = nullptr;
    AT_AnimationState* fire = nullptr;
    AT_AnimationState* death = nullptr;
};

}  // namespace

TEST_F(PlayerGraphTest, AScriptedRunOfMovingFiringAndDying) {
    variables->SetValue("forward", 0.5f);
    Tick(0.1f);  // 1: locomotion halfway between idle and run
    ExpectStates(1, 0, 0);
    ExpectClip(idle, true, 0.1f, 0.5f);
    ExpectClip(run, true, 0.1f, 0.5f);
    EXPECT_NEAR(hips->localPosition().x, 0.1f, 1e-5f) << "half of the run's 0.2 at 0.1 s";

    variables->SetValue("forward", 1);
    Tick(0.1f);  // 2: full run; the idle copy drops out
    ExpectClip(idle, false, 0, 0);
    ExpectClip(run, true, 0.2f, 1);

    tree->SendRequest("WeaponFire");
    Tick(0.1f);  // 3: triggered in the root's first update, faded a quarter in its second
    ExpectStates(0.75f, 0.25f, 0);
    ExpectClip(fire->m_animation, true, 0.1f, 0.25f);
    ExpectClip(run, true, 0.3f, 0.75f);

    Tick(0.1f);  // 4
    ExpectStates(0.25f, 0.75f, 0);
    ExpectClip(fire->m_animation, true, 0.2f, 0.75f);
    ExpectClip(run, true, 0.4f, 0.25f);

    Tick(0.1f);  // 5: the fade completes in the first update
    ExpectStates(0, 1, 0);
    EXPECT_TRUE(fire->Current());
    ExpectClip(run, false, 0, 0);
    ExpectClip(fire->m_animation, true, 0.3f, 1);

    Tick(0.1f);  // 6: the fire clip passes its 0.35 s end
    EXPECT_TRUE(fire->m_animation->m_hitAnimEnd);
    ExpectClip(fire->m_animation, true, 0.4f, 1);
    AT_StateTransition* back = root->m_transitions[1].get();
    EXPECT_FALSE(back->m_conditions[0]->IsConditionMet());

    Tick(0.1f);  // 7: the fire state reports the end it read; its loop condition is met after the root's updates
    EXPECT_TRUE(back->m_conditions[0]->IsConditionMet());
    EXPECT_FALSE(back->Firing());
    ExpectClip(fire->m_animation, true, 0.15f, 1);

    Tick(0.1f);  // 8: back toward locomotion, 0.5 per update; the run restarts from 0
    ExpectStates(0.5f, 0.5f, 0);
    EXPECT_TRUE(back->Firing());
    ExpectClip(run, true, 0.1f, 0.5f);
    ExpectClip(fire->m_animation, true, 0.25f, 0.5f);

    Tick(0.1f);  // 9
    ExpectStates(1, 0, 0);
    ExpectClip(fire->m_animation, false, 0, 0);
    ExpectClip(run, true, 0.2f, 1);
    EXPECT_FALSE(root->m_transitions[0]->m_conditions[0]->IsConditionMet())
        << "the old fire request was cleared while locomotion faded out";

    tree->SendRequest("ToDeath");
    Tick(0.1f);  // 10: the held death clip plays from its start
    ExpectStates(0.5f, 0, 0.5f);
    ExpectClip(death->m_animation, true, 0.1f, 0.5f);

    Tick(0.1f);  // 11
    ExpectStates(0, 0, 1);
    ExpectClip(death->m_animation, true, 0.2f, 1);

    tree->SendRequest("WeaponFire");  // locomotion has no weight: nobody hears it
    Tick(0.1f, 9);  // 12 .. 20: the death clip reaches its end and holds
    ExpectStates(0, 0, 1);
    ExpectClip(death->m_animation, true, 1.0f, 1);
    EXPECT_TRUE(death->m_animation->m_hitAnimEnd);
    EXPECT_EQ(player->sampleCount(), 20);
}
