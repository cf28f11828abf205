// State machines: cross-fades, the random choice among ready transitions, condition kinds and their resets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "animation/AT_Animation.h"
#include "animation/AT_ControlVariables.h"
#include "animation/AT_StateMachine.h"
#include "animation/AT_StateTransition.h"
#include "animation/AT_TransitionCondition.h"
#include "animation/AnimationRandom.h"
#include "engine/core/Random.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;

namespace {

class StateMachineTest : public AnimationTest {
protected:
    // A machine with states A, B and C under a plain root state (so the machine updates once a tick) or as the root.
    void Build(bool machineIsRoot) {
        // As the root, the machine is updated twice a tick, which changes every fade count. Tests
        // that count one update per tick pass false.
        if (machineIsRoot) {
            machine = Make<AT_StateMachine>("Machine", nullptr);
            tree->Root(machine);
        } else {
            auto* root = Make<AT_State>("Root", nullptr);
            tree->Root(root);
            machine = Make<AT_StateMachine>("Machine", root);
        }
        machine->m_transitionsParent = Engine::SceneObject::Create("Transitions");
        // The order of creation is the slot order, which matters once A is removed and B becomes
        // the first state.
        a = Make<AT_State>("A", machine);
        b = Make<AT_State>("B", machine);
        c = Make<AT_State>("C", machine);
        machine->m_startUpState = a;
        // Requests leaving the graph are collected here. Build does not clear the list, so a test
        // that builds more than once would see earlier entries too.
        tree->sendRequestDelegate = [this](const std::string& r) { requests.push_back(r); };
    }

    template <class T>
    T* Condition(AT_StateTransition* transition) {
        // Each condition gets a scene object of its own. With a null transition it stays detached,
        // and the test must call Process or SendRequest on it itself.
        auto* condition = Engine::SceneObject::Create("Condition")->AddComponent<T>();
        if (transition) transition->AddCondition(condition);
        return condition;
    }

    // The request condition is the first one added, so tests find it at m_conditions[0].
    AT_StateTransition* OnRequest(AT_State* from, AT_State* to, const std::string& request, float time) {
        AT_StateTransition* t = machine->AddTransition(from, to);
        t->m_transitionTime = time;
        Condition<AT_RequestCondition>(t)->m_request = request;
        return t;
    }

    // Build overwrites these four pointers, so after a rebuild they refer to the newest graph
    // only.
    AT_StateMachine* machine = nullptr;
    AT_State* a = nullptr;
    AT_State* b = nullptr;
    AT_State* c = nullptr;
    std::vector<std::string> requests;
};

}  // namespace

TEST_F(StateMachineTest, AHalfSecondFadeInTenthSecondUpdatesMovesByAFifthPerUpdate) {
    Build(false);
    AT_StateTransition* go = OnRequest(a, b, "Go", 0.5f);
    go->fireRequestOnTransitionEnd = true;
    go->transitionEndRequest = "Arrived";
    Begin();
    EXPECT_TRUE(a->Current());
    EXPECT_EQ(b->localBlendWeight(), 0.0f);
    // The request only marks the condition as met. The tick after it triggers the transition, and
    // the weights first move in the tick after that.
    tree->SendRequest("Go");
    Tick(0.1f);
    EXPECT_TRUE(go->Firing()) << "triggered; the weights move from the next update";
    EXPECT_EQ(a->localBlendWeight(), 1.0f);
    // Each 0.1 s update moves 0.1 / 0.5 = 0.2 of the weight from A to B, so five updates finish
    // the fade.
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Tick(0.1f);
        EXPECT_NEAR(a->localBlendWeight(), expected[i], 1e-5f);
        EXPECT_NEAR(b->localBlendWeight(), 1 - expected[i], 1e-5f);
        // The end request must leave once, in the update that completes the fade, and not while
        // the weights are still moving.
        EXPECT_EQ(requests.size(), i == 4 ? 1u : 0u);
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"Arrived"}));
    EXPECT_TRUE(b->Current());
    EXPECT_FALSE(go->Firing());
    EXPECT_EQ(go->Progress(), 0.0f);
    EXPECT_FALSE(go->m_conditions[0]->IsConditionMet()) << "its completion resets its conditions";
}

TEST_F(StateMachineTest, ARootMachineIsUpdatedTwiceATickSoItsFadesRunAtDoubleSpeed) {
    Build(true);
    AT_StateTransition* go = OnRequest(a, b, "Go", 0.5f);
    go->fireRequestOnTransitionStart = true;
    go->transitionStartRequest = "Leaving";
    Begin();
    tree->SendRequest("Go");
    Tick(0.1f);
    // The start request goes out when the transition is triggered, and the second update of the
    // same tick does not repeat it.
    EXPECT_EQ(requests, (std::vector<std::string>{"Leaving"}));
    EXPECT_NEAR(a->localBlendWeight(), 0.8f, 1e-5f) << "triggered in the first update, moved in the second";
    // Two updates of 0.2 each take A from 0.8 to 0.4. The third tick takes it through 0.2 to 0,
    // five moves in all.
    Tick(0.1f);
    EXPECT_NEAR(a->localBlendWeight(), 0.4f, 1e-5f);
    Tick(0.1f);
    EXPECT_TRUE(b->Current());
}

TEST_F(StateMachineTest, ATransitionTimeOfZeroOrLessCompletesAtOnce) {
    for (float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        Build(false);
        OnRequest(a, b, "Go", time);
        Begin();
        tree->SendRequest("Go");
        Tick(0.1f);
        // The first tick triggers and this one must complete the fade although no time passes.
        // Progress worked out as elapsed time over a transition time of 0 would be 0/0 here.
        Tick(0.0f);  // a tick while the game clock stands still
        EXPECT_EQ(a->localBlendWeight(), 0.0f);
        EXPECT_EQ(b->localBlendWeight(), 1.0f);
        EXPECT_TRUE(b->Current());
    }
}

TEST_F(StateMachineTest, OfTwoReadyTransitionsOneFiresChosenAtRandomAndTheOtherNeverFollows) {
    std::set<bool> winners;  // whether B won
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Build(false);
        AT_StateTransition* toB = OnRequest(a, b, "Go", 0.2f);
        AT_StateTransition* toC = OnRequest(a, c, "Go", 0.2f);
        Begin();
        // Seeded right before the request, so draws made while building or starting the graph
        // cannot shift the pick. The fixed seeds make the outcome of each round repeatable.
        AnimationRandom::Seed(seed);
        tree->SendRequest("Go");
        Tick(0.1f);
        EXPECT_NE(toB->Firing(), toC->Firing()) << "exactly one";
        AT_State* winner = toB->Firing() ? b : c;
        // The 0.2 s fade needs two updates. The two further ticks would show the losing transition
        // if it fired late.
        Tick(0.1f, 4);
        EXPECT_TRUE(winner->Current());
        EXPECT_EQ((winner == b ? c : b)->localBlendWeight(), 0.0f);
        EXPECT_FALSE(toB->Firing() || toC->Firing());
        winners.insert(winner == b);
    }
    EXPECT_EQ(winners.size(), 2u) << "both sides come up over a dozen seeds";
}

// An inner machine's pick and a probability condition draw from the graphs' own stream: the game's shared sequence
// reads on as if no graph had drawn, and the same seed of the graphs' stream picks the same way whatever the game
// drew meanwhile. The root machine's pick stays on the game's sequence.
TEST_F(StateMachineTest, AnInnerMachinesDrawsLeaveTheGamesRandomSequenceAlone) {
    std::vector<bool> picks;  // whether B won, once per game seed
    for (int gameSeed : {3, 4}) {
        SCOPED_TRACE(gameSeed);
        Build(false);
        AT_StateTransition* toB = OnRequest(a, b, "Go", 0.2f);
        OnRequest(a, c, "Go", 0.2f);
        auto* chance = Condition<AT_ProbabilityCondition>(nullptr);
        chance->m_probability = 0.5f;
        Begin();

        // The game's sequence is seeded and its state kept before the graph runs, so a single draw
        // from it during the tick or the probability checks would break the comparison below.
        Engine::Random::InitState(gameSeed);
        const Engine::Random::State before = Engine::Random::state();
        // Both rounds use seed 7 for the graphs' stream while the game seed differs, so equal
        // picks show which of the two decides.
        AnimationRandom::Seed(7);
        tree->SendRequest("Go");
        Tick(0.1f);
        // The detached probability condition draws as well, and those draws must leave the game's
        // sequence untouched too.
        for (int i = 0; i < 10; ++i)
            chance->Process(0.1f);
        EXPECT_EQ(Engine::Random::state(), before);
        picks.push_back(toB->Firing());
    }
    EXPECT_EQ(picks[0], picks[1]) << "the game's seed does not steer an inner machine";

    Build(true);
    OnRequest(a, b, "Go", 0.2f);
    OnRequest(a, c, "Go", 0.2f);
    Begin();
    // Taken after Begin, so a draw made during start-up cannot pass for the root machine's pick.
    const Engine::Random::State before = Engine::Random::state();
    tree->SendRequest("Go");
    Tick(0.1f);
    EXPECT_NE(Engine::Random::state(), before) << "the root's pick is the game's draw";
}

TEST_F(StateMachineTest, WhileOneTransitionFiresNoOtherIsTriggered) {
    Build(false);
    OnRequest(a, b, "Go", 0.5f);
    AT_StateTransition* onward = machine->AddTransition(b, c);
    onward->m_transitionTime = 0.5f;  // no conditions: ready whenever B is current
    Begin();
    tree->SendRequest("Go");
    // The first tick triggers and the other four bring B to 0.8. Onward has no conditions, so only
    // its from-state's not being current holds it back.
    Tick(0.1f, 5);
    EXPECT_FALSE(onward->Firing()) << "B is fading in, not current";
    EXPECT_FALSE(onward->valid());
    Tick(0.1f);
    EXPECT_TRUE(b->Current()) << "the first fade ended in this update";
    EXPECT_TRUE(onward->Firing()) << "and, processed after it, the next one was triggered";
    // Onward was triggered in the previous update, so this is its first move: 0.1 / 0.5 = 0.2 for
    // C.
    Tick(0.1f);
    EXPECT_NEAR(c->localBlendWeight(), 0.2f, 1e-5f);
}

TEST_F(StateMachineTest, ConditionKindsAreMetAsTheirKindSays) {
    Build(false);
    AT_StateTransition* t = machine->AddTransition(a, b);
    Begin();

    auto* request = Condition<AT_RequestCondition>(nullptr);
    request->m_request = "WeaponFire";
    request->SendRequest("weaponfire");
    EXPECT_FALSE(request->IsConditionMet()) << "letter case counts";
    request->SendRequest("WeaponFire");
    EXPECT_TRUE(request->IsConditionMet());
    request->Process(1);
    EXPECT_TRUE(request->IsConditionMet()) << "until a reset";

    auto* loop = Condition<AT_AnimLoopCondition>(nullptr);
    EXPECT_EQ(loop->m_request, "animLoop_");
    loop->animationName("Fire");
    EXPECT_EQ(loop->m_request, "animLoop_Fire");

    auto* timed = Condition<AT_TimedCondition>(nullptr);
    // Steps of 0.1 s pass 0.25 at the third call, and the count then starts again from 0, giving
    // the next pulse at the sixth. Carrying the extra 0.05 over would bring that pulse forward.
    // Each pulse lasts for one call.
    timed->m_targetTime = 0.25f;
    std::vector<bool> pulses;
    for (int i = 0; i < 7; ++i) {
        timed->Process(0.1f);
        pulses.push_back(timed->IsConditionMet());
    }
    EXPECT_EQ(pulses, (std::vector<bool>{false, false, true, false, false, true, false}));

    auto* chance = Condition<AT_ProbabilityCondition>(nullptr);
    chance->m_probability = 0;
    for (int i = 0; i < 20; ++i) chance->Process(0.1f);
    EXPECT_FALSE(chance->IsConditionMet());
    // Set above 1 so that even a draw of exactly 1 would lie below it and the result does not
    // depend on luck.
    chance->m_probability = 1.01f;
    chance->Process(0.1f);
    EXPECT_TRUE(chance->IsConditionMet());

    auto* variables = Make<AT_ControlVariables>("Variables", nullptr);
    ControlVariable* weapon = variables->AddVariable();
    weapon->MaxValue(10);
    auto* math = Condition<AT_MathCondition>(nullptr);
    math->m_controlVariable = weapon;
    math->m_constant = 1;
    using Op = AT_MathCondition::ConditionOperator;
    struct Case {
        Op op;
        float value;
        bool met;
    };
    // The variable is the left operand and the constant 1 the right one. The value 0.999 shows
    // that equality does not forgive a difference of a thousandth.
    const Case cases[] = {{Op::kEqualTo, 1, true},         {Op::kEqualTo, 0.999f, false},
                          {Op::kGreaterThan, 1, false},    {Op::kGreaterThan, 1.5f, true},
                          {Op::kGreaterThanOrEqualTo, 1, true}, {Op::kLessThan, 1, false},
                          {Op::kLessThan, 0.5f, true},     {Op::kLessThanOrEqualTo, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        math->m_opeator = c.op;
        weapon->Value(c.value);
        math->Process(0);
        EXPECT_EQ(math->IsConditionMet(), c.met);
    }
    // The last case left the condition met, and 5 would fail the operator used there, so staying
    // met shows that no comparison took place.
    math->m_opeator = static_cast<Op>(9);
    weapon->Value(5);
    math->Process(0);
    EXPECT_TRUE(math->IsConditionMet()) << "an unknown operator leaves it as it was";
    math->m_controlVariable = nullptr;
    // The condition is still met from the step before. Without this reset the check could not tell
    // whether a missing variable meets it.
    math->ResetCondition();
    math->Process(0);
    EXPECT_FALSE(math->IsConditionMet());
    (void)t;
}

TEST_F(StateMachineTest, ConditionsBehindAnUnmetOneAreNeitherProcessedNorTested) {
    Build(false);
    AT_StateTransition* t = machine->AddTransition(a, b);
    auto* request = Condition<AT_RequestCondition>(t);
    request->m_request = "Never";
    auto* timed = Condition<AT_TimedCondition>(t);
    timed->m_targetTime = 2;
    Begin();
    // Five seconds in all would carry the timer well past its 2 s target if it were processed
    // behind the unmet request.
    Tick(0.5f, 10);
    EXPECT_EQ(timed->m_passedTime, 0.0f);
    EXPECT_FALSE(t->valid());

    t->MoveConditionUp(timed);
    EXPECT_EQ(t->m_conditions[0].get(), timed);
    // Already at the top, so moving it up again changes nothing.
    t->MoveConditionUp(timed);
    EXPECT_EQ(t->m_conditions[0].get(), timed);
    t->MoveConditionDown(timed);
    EXPECT_EQ(t->m_conditions[1].get(), timed);
    auto* replacement = Condition<AT_RequestCondition>(nullptr);
    // The replacement takes over the index of the old condition, so the order in which the
    // conditions are tested is kept.
    t->ReplaceCondition(request, replacement);
    EXPECT_EQ(t->m_conditions[0].get(), replacement);
    EXPECT_EQ(t->m_conditions.size(), 2u);
    // The list becomes [null, replacement, timed], which moves the real conditions one index on.
    t->m_conditions.insert(t->m_conditions.begin(), nullptr);  // a null entry is skipped
    replacement->m_request = "Go";
    tree->SendRequest("Go");
    // With a target of 0 the timer is met the first time it is processed, so one tick is enough to
    // pass both conditions and trigger.
    timed->m_targetTime = 0;
    Tick(0.1f);
    EXPECT_TRUE(t->Firing());
}

TEST_F(StateMachineTest, ARequestReachesAFadingFromStateButTheNextUpdateClearsIt) {
    Build(false);
    OnRequest(a, b, "Go", 0.5f);
    AT_StateTransition* back = OnRequest(b, a, "Back", 0.5f);
    // The second condition on the same transition listens for the same request and differs in its
    // reset flag, so any difference between the two comes from that flag.
    auto* sticky = Condition<AT_RequestCondition>(back);
    sticky->m_request = "Back";
    sticky->m_resetWhenFromStateNotCurrent = false;
    sticky->debug = true;
    back->m_conditions[0]->debug = true;
    Begin();
    tree->SendRequest("Back");
    EXPECT_FALSE(back->m_conditions[0]->IsConditionMet()) << "B has no weight: not delivered";

    tree->SendRequest("Go");
    // One tick triggers and the next gives B a weight of 0.2, which is enough for B's outgoing
    // transition to hear requests.
    Tick(0.1f, 2);  // B fades in
    tree->SendRequest("Back");
    EXPECT_TRUE(back->m_conditions[0]->IsConditionMet());
    EXPECT_TRUE(sticky->IsConditionMet());
    EXPECT_TRUE(log().Contains("request received: Back - desired: Back"));
    EXPECT_TRUE(log().Contains("condition met"));
    Tick(0.1f);
    EXPECT_FALSE(back->m_conditions[0]->IsConditionMet()) << "cleared while its from-state fades";
    EXPECT_TRUE(sticky->IsConditionMet()) << "this one does not reset on a fading from-state";
    EXPECT_TRUE(log().Contains("False - True"));
    EXPECT_TRUE(log().Contains("reset condition"));
}

TEST_F(StateMachineTest, AMachineOutOfPlayReturnsToItsStartUpStateAndClearsItsFadingConditions) {
    Build(false);
    OnRequest(a, b, "Go", 0.1f);
    AT_StateTransition* onward = OnRequest(b, c, "Onward", 0.1f);
    auto* plain = onward->m_conditions[0].get();
    auto* sticky = Condition<AT_RequestCondition>(onward);
    sticky->m_request = "Hold";
    sticky->m_resetWhenFromStateNotCurrent = false;
    Begin();
    tree->SendRequest("Go");
    // The ticks trigger the transition, complete its 0.1 s fade in a single update, and leave one
    // to spare.
    Tick(0.1f, 3);
    ASSERT_TRUE(b->Current());
    // Both conditions of onward are met while B is current, so it would be ready to fire if the
    // machine kept its weight.
    tree->SendRequest("Onward");
    tree->SendRequest("Hold");
    // The weight is taken away before the next tick, so the machine is already out of play when it
    // is updated.
    machine->SetLocalBlendWeight(0);
    Tick(0.1f, 3);
    EXPECT_EQ(a->localBlendWeight(), 1.0f) << "the start-up state again";
    EXPECT_EQ(b->localBlendWeight(), 0.0f);
    EXPECT_FALSE(plain->IsConditionMet());
    EXPECT_TRUE(sticky->IsConditionMet()) << "kept through the machine's absence";
    EXPECT_FALSE(onward->Firing());
}

TEST_F(StateMachineTest, TransitionsAreMadeOutsideTheSlotsAndRemovingAChildClosesItsSlot) {
    Build(false);
    AT_StateTransition* t = machine->AddTransition(a, b);
    EXPECT_EQ(t->sceneObject()->name(), "Transition ");
    EXPECT_EQ(t->NodeType, AT_NodeType::kTransition);
    EXPECT_EQ(t->sceneObject()->transform()->parent(), machine->m_transitionsParent->transform());
    EXPECT_TRUE(machine->UnassignedChildren().empty());
    EXPECT_EQ(machine->Children().size(), 3u);
    // A machine closes the gap and leaves [B, C], whereas a plain state keeps an empty slot.
    // Indices into a machine's children are therefore not stable across a removal.
    machine->RemoveChild(a);
    ASSERT_EQ(machine->Children().size(), 2u);
    EXPECT_EQ(machine->Children()[0].get(), b);
    // The start-up state A is no longer a child, so B, now in the first slot, gets the full weight
    // and C gets none.
    machine->SetToFirstState();
    EXPECT_EQ(b->localBlendWeight(), 1.0f);
    EXPECT_EQ(c->localBlendWeight(), 0.0f);
    machine->RemoveTransition(t);
    EXPECT_TRUE(machine->m_transitions.empty());
    machine->m_transitions.push_back(nullptr);
    Begin();
    Tick(0.1f);  // a null transition is skipped
}

// Conditions compare resolved requests: a name given after the condition has heard requests, through its setter
// or a clip loop condition's clip name, is the one that meets it from then on.
TEST_F(StateMachineTest, ARequestConditionListensForTheNameItIsGivenAfterHearingRequests) {
    Build(false);
    auto* condition = Condition<AT_RequestCondition>(nullptr);
    condition->m_request = "Go";
    // Hearing a request first makes the condition compare against its old name once, so a resolved
    // name kept from then would show as stale after the rename.
    condition->SendRequest("Stop");
    EXPECT_FALSE(condition->IsConditionMet());
    condition->request("Stop");
    condition->SendRequest("Go");
    EXPECT_FALSE(condition->IsConditionMet()) << "the old name no longer meets it";
    condition->SendRequest("Stop");
    EXPECT_TRUE(condition->IsConditionMet());

    auto* loop = Condition<AT_AnimLoopCondition>(nullptr);
    // With no clip name set the condition waits for the bare "animLoop_". The whole name has to
    // match, so the shared prefix is not enough.
    loop->SendRequest("animLoop_Fire");
    EXPECT_FALSE(loop->IsConditionMet());
    loop->animationName("Fire");
    loop->SendRequest("animLoop_Walk");
    EXPECT_FALSE(loop->IsConditionMet());
    loop->SendRequest("animLoop_Fire");
    EXPECT_TRUE(loop->IsConditionMet());

    auto* clip = Engine::SceneObject::Create("Clip")->AddComponent<AT_Animation>();
    clip->m_animationName = "Walk";
    // Asked for before the rename on purpose, so that a request kept from this call would be
    // noticed below.
    EXPECT_EQ(clip->LoopRequest().name(), "animLoop_Walk");
    clip->m_animationName = "Fire";
    EXPECT_EQ(clip->LoopRequest(), AnimationRequest("animLoop_Fire")) << "the request follows the clip's name";
}

TEST_F(StateMachineTest, ARequestReachesWhatTheGraphHoldsWhenItIsSentAfterEachKindOfEdit) {
    Build(false);
    AT_StateTransition* go = OnRequest(a, b, "Go", 0.5f);
    AT_TransitionCondition* goCondition = go->m_conditions[0].get();
    Begin();
    // Sent before any edit, so delivery that relied on what the graph held at the first send would
    // fail the checks that follow. No tick runs from here on, so A keeps its full weight and no
    // transition fires.
    tree->SendRequest("Go");
    ASSERT_TRUE(goCondition->IsConditionMet());
    // Conditions stay met until they are reset, so each check needs a fresh start to prove a new
    // delivery.
    goCondition->ResetCondition();

    auto* also = Condition<AT_RequestCondition>(go);
    also->m_request = "Also";
    tree->SendRequest("Also");
    EXPECT_TRUE(also->IsConditionMet()) << "a condition added to a transition hears the next request";
    go->RemoveCondition(also);
    also->ResetCondition();
    tree->SendRequest("Also");
    EXPECT_FALSE(also->IsConditionMet()) << "a removed condition hears nothing more";

    AT_StateTransition* other = OnRequest(a, c, "Other", 0.5f);
    // Kept in a pointer because the condition is still checked after its transition has been
    // removed from the machine.
    AT_TransitionCondition* otherCondition = other->m_conditions[0].get();
    tree->SendRequest("Other");
    EXPECT_TRUE(otherCondition->IsConditionMet()) << "an added transition hears the next request";
    machine->RemoveTransition(other);
    otherCondition->ResetCondition();
    tree->SendRequest("Other");
    EXPECT_FALSE(otherCondition->IsConditionMet()) << "a removed transition hears nothing more";

    AT_State* root = tree->Root();
    // The root is a plain state, so its slot stays behind empty, and adding the machine back puts
    // it in a new slot at the end. Delivery must follow the move.
    root->RemoveChild(machine);
    tree->SendRequest("Go");
    EXPECT_FALSE(goCondition->IsConditionMet()) << "a machine out of its slot is out of the request's reach";
    root->AddChild(machine, false);
    tree->SendRequest("Go");
    EXPECT_TRUE(goCondition->IsConditionMet()) << "and back in it, in reach again";
}
