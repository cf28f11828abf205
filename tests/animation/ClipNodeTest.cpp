// Clip nodes, clip states, control variables and animation events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/AT_ControlVariables.h"
#include "animation/AT_StateMachine.h"
#include "animation/AnimationEventController.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;
using AnimationTesting::MessageProbe;
using Engine::WrapMode;
using AddedEvent = AnimationEventController::AddedAnimationEvent;

namespace {

class ClipNodeTest : public AnimationTest {
protected:
    // The base class has to go first: it sets up the tree that the delegate is put on.
    void SetUp() override {
        AnimationTest::SetUp();
        // Requests are caught here in the order they are sent, so the tests can count them and
        // read the last one.
        tree->sendRequestDelegate = [this](const std::string& r) { requests.push_back(r); };
    }

    AnimationEventController* Events(const std::string& clipName, std::vector<AddedEvent> events) {
        auto* controller = model->GetComponent<AnimationEventController>();
        // A model has one controller. Later calls find it and add their group to it, so a test can
        // give events to several clips.
        if (!controller) {
            // Set up as a scene sets it: the player is in place before the controller wakes.
            model->SetActive(false);
            // Components on an inactive object do not wake, which leaves time to set the player;
            // activating the model then wakes the controller with it.
            controller = model->AddComponent<AnimationEventController>();
            controller->subject = player;
            model->SetActive(true);
        }
        AnimationEventController::AnimationEventGroup group{clipName, {}};
        // Each event is copied into an object of its own, so the conversion of its time does not
        // change the caller's event. The callers add their groups before Begin, after which the
        // converted times can be read.
        for (const AddedEvent& e : events) group.events.push_back(std::make_shared<AddedEvent>(e));
        controller->_eventGroups.push_back(group);
        return controller;
    }

    ControlVariable* Variable(const std::string& name, float value, float min = 0, float max = 1) {
        auto* cv = Engine::SceneObject::Create(name)->AddComponent<ControlVariable>();
        cv->m_variableName = name;
        // The range comes before the value because values are clamped: a 5 meant for 0..10 would
        // otherwise be cut to the default maximum of 1.
        cv->MinValue(min);
        cv->MaxValue(max);
        cv->Value(value);
        return cv;
    }

    std::vector<std::string> requests;
};

// The time is written as seconds and frames, with the frame number in the two decimals: 0.03 is
// frame 3 and 2.05 is 2 seconds and 5 frames.
AddedEvent Call(float time, std::string function, std::string parameter) {
    AddedEvent e;
    e.eventType = AddedEvent::AddedEventType::FunctionCall;
    e.eventTime = time;
    e.functionName = std::move(function);
    e.stringParameter = std::move(parameter);
    return e;
}

}  // namespace

TEST_F(ClipNodeTest, ALoopingClipSteppedByPointFourSecondsCountsItsEndTwice) {
    Clip("Run", 1.0f);
    // The probe sits on the model because that is the object an event without a target of its own
    // is sent to.
    auto* probe = model->AddComponent<MessageProbe>();
    Events("Run", {Call(0.03f, "OnFire", "shot")});  // 3 frames at 30 frames per second: 0.1 s
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    AT_Animation* run = ClipNode("Run", root);
    run->m_sendAnimationLoopRequest = true;
    Begin();
    tree->Subject(player);  // the clip nodes take the controller's events now that the tree has one
    ASSERT_TRUE(run->_hasEvents);

    struct Expected {
        float progress;
        bool hitEnd;
        std::size_t requests;
        std::size_t events;
    };
    // The third tick stores 1.2 unwrapped and reports the end. The fourth goes on from there, 1.2
    // + 0.4 = 1.6, wraps to 0.6 and reports it again. The event at 0.1 s fires in the first tick,
    // and for the second round only in the fourth.
    const Expected steps[] = {{0.4f, false, 0, 1}, {0.8f, false, 0, 1}, {1.2f, true, 1, 1}, {0.6f, true, 2, 2}};
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.progress);
        Tick(0.4f);
        EXPECT_NEAR(run->m_timeProgress, e.progress, 1e-5f);
        EXPECT_NEAR(run->m_animState()->time, e.progress, 1e-5f) << "stored unwrapped";
        EXPECT_EQ(run->m_hitAnimEnd, e.hitEnd);
        EXPECT_EQ(requests.size(), e.requests);
        EXPECT_EQ(probe->calls.size(), e.events);
    }
    EXPECT_EQ(requests.back(), "animLoop_Run");
    EXPECT_EQ(probe->calls.back(), "OnFire:shot");
    EXPECT_NEAR(Logged(run->m_actualAnimationName)->time, 0.6f, 1e-5f);
}

TEST_F(ClipNodeTest, AHoldAtEndClipStopsAtItsLengthAndItsCurrentStateRepeatsTheEndRequest) {
    Clip("Die", 1.0f);
    auto* machine = Make<AT_StateMachine>("Root", nullptr);
    tree->Root(machine);
    AT_AnimationState* die = ClipState("Die", machine);
    die->m_animation->m_wrapMode = WrapMode::ClampForever;
    // ClipState has already set the node up, so the new wrap mode needs another Init to reach the
    // clip state.
    die->m_animation->Init();
    EXPECT_FLOAT_EQ(die->m_animation->m_animState()->time, 1) << "a held clip starts at its end";
    machine->m_startUpState = die;
    Begin();

    // Although the held clip was set up at its end, the active state plays it from the start, so
    // the first tick reads 0.4. The third tick would reach 1.2 and is held at 1.
    const float progress[] = {0.4f, 0.8f, 1.0f, 1.0f, 1.0f};
    // The end is reached in the third tick, the state sees it in the fourth, and from then on it
    // sends the request again on every tick while it stays current.
    const std::size_t sent[] = {0, 0, 0, 1, 2};  // the state reads its clip's end one update later
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Tick(0.4f);
        EXPECT_NEAR(die->m_animation->m_timeProgress, progress[i], 1e-5f);
        EXPECT_EQ(requests.size(), sent[i]);
    }
    EXPECT_TRUE(die->m_animation->m_hitAnimEnd);
    EXPECT_EQ(requests.back(), "animLoop_Die");
    EXPECT_EQ(die->m_stateName, "Die");
}

TEST_F(ClipNodeTest, AClipThatLosesItsWeightRestartsButASynchronisedOneKeepsTheSyncsPhase) {
    Clip("Walk", 1.0f);
    Clip("Jog", 1.0f);
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    AT_Animation* walk = ClipNode("Walk", root);
    Begin();
    Tick(0.25f, 2);
    EXPECT_FLOAT_EQ(walk->m_timeProgress, 0.5f);
    // The weight is taken from the parent, not from the clip node. At 0 the clip is switched off
    // and its time goes back to 0, so the 0.5 s played so far are dropped.
    root->SetLocalBlendWeight(0);
    Tick(0.25f);
    EXPECT_FALSE(walk->m_animState()->enabled);
    EXPECT_EQ(walk->m_animState()->time, 0.0f);
    root->SetLocalBlendWeight(1);
    Tick(0.25f);
    EXPECT_FLOAT_EQ(walk->m_timeProgress, 0.25f) << "back from the start";

    auto* blend = Make<AT_State>("Synced", root);
    AT_Animation* lead = ClipNode("Walk", blend);
    AT_Animation* follow = ClipNode("Jog", blend);
    for (AT_Animation* node : {lead, follow}) {
        node->m_syncAnimation = true;
        node->m_syncAnimationLayer = 0;
        // Runs again because ClipNode set the nodes up before they were marked as synchronised.
        node->Init();
    }
    // Only the lead plays at first, so the phase the follower takes up later can come from nowhere
    // else.
    follow->SetLocalBlendWeight(0);
    Step(1);
    Tick(0.25f, 2);
    EXPECT_FALSE(follow->m_animState()->enabled);
    EXPECT_GT(lead->m_animState()->normalizedTime(), 0.1f);
    follow->SetLocalBlendWeight(1);
    Tick(0.25f);

    // A restart from 0 would give 0.25 after one tick of this 1 s clip, so the bound of 0.3 tells
    // the two apart.
    EXPECT_GT(follow->m_timeProgress, 0.3f) << "it took the phase of the playing clip, not 0";
    EXPECT_FLOAT_EQ(follow->m_animState()->normalizedTime(), lead->m_animState()->normalizedTime());
}

TEST_F(ClipNodeTest, ATimeControlledClipSitsAtItsVariablesPhaseAndFiresNoEvents) {
    Clip("Aim", 2.0f);
    auto* probe = model->AddComponent<MessageProbe>();
    Events("Aim", {Call(0, "OnFire", "start"), Call(1, "OnFire", "middle")});
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    AT_Animation* aim = ClipNode("Aim", root);
    aim->m_animTimeControlled = true;
    // The value 5 in 0..10 is phase 0.5, which is 1 s of the 2 s clip. The second event lies at
    // just that time and must still not fire.
    aim->m_animTimeControlVar = Variable("aimPitch", 5, 0, 10);
    Begin();
    tree->Subject(player);
    Tick(0.1f, 3);
    EXPECT_FLOAT_EQ(aim->m_animState()->time, 1);
    EXPECT_EQ(aim->m_animState()->speed, 0.0f);
    EXPECT_TRUE(probe->calls.empty());

    aim->m_animTimeControlVar = nullptr;
    // With no variable the node's own position counts. The 3 is cut to phase 1, the end of the
    // clip at 2 s.
    aim->m_timePosition = 3;
    Tick(0.1f);
    EXPECT_EQ(aim->m_timePosition, 1.0f) << "clamped and stored back";
    EXPECT_FLOAT_EQ(aim->m_animState()->time, 2);
}

TEST_F(ClipNodeTest, TheSpeedVariableReachesPlainAndSynchronisedClips) {
    Clip("Run", 1.0f);
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    ControlVariable* runSpeed = Variable("runSpeed", 2, 0, 4);
    AT_Animation* plain = ClipNode("Run", root);
    AT_Animation* synced = ClipNode("Run", root);
    for (AT_Animation* node : {plain, synced}) {
        node->animSpeedControlled = true;
        node->m_animSpeedControlVar = runSpeed;
    }
    synced->m_syncAnimation = true;
    // Nothing else is on layer 3, so the sync itself would give the clip speed 1, and the 2
    // expected below is the variable's doing.
    synced->m_syncAnimationLayer = 3;
    synced->Init();
    Begin();
    Tick(0.1f, 2);
    EXPECT_FLOAT_EQ(plain->m_animState()->speed, 2);
    EXPECT_FLOAT_EQ(synced->speedFactor, 2);
    EXPECT_FLOAT_EQ(synced->m_animState()->speed, 2) << "the sync multiplies the variable's speed in";
}

// Clip states belong to the player and are found by name. Two nodes playing the same clip
// therefore need copies with different names, or they would share one time and weight; the layer
// number makes the names differ.
TEST_F(ClipNodeTest, EachClipNodeMakesItsOwnCopyOnItsOwnLayer) {
    Clip("Run", 1.0f);
    Clip("Walk", 1.0f);
    auto* root = Make<AT_State>("Root", nullptr);
    AT_Animation* first = ClipNode("Run", root);
    AT_Animation* second = ClipNode("Run", root);
    EXPECT_EQ(first->m_actualAnimationName, "Run_" + std::to_string(first->m_animationLayer));
    EXPECT_EQ(second->m_animationLayer, first->m_animationLayer + 1);
    EXPECT_NE(player->GetState(first->m_actualAnimationName), nullptr);
    EXPECT_NE(player->GetState(second->m_actualAnimationName), nullptr);
    EXPECT_EQ(first->m_animState()->layer, first->m_animationLayer);
    EXPECT_EQ(first->parentBlendWeight(), 0.0f);

    // The name is kept because SetAnimation gives the node a new one, and the old copy could no
    // longer be looked up.
    const std::string firstCopy = first->m_actualAnimationName;
    first->SetAnimation("Walk");
    EXPECT_EQ(player->GetState(firstCopy), nullptr) << "its old copy is removed";
    EXPECT_NE(player->GetState("Run"), nullptr) << "and only that state: the source stays";
    EXPECT_NE(player->GetState(second->m_actualAnimationName), nullptr) << "and so does the other node's copy";
    EXPECT_EQ(first->m_animState()->name, "Walk_" + std::to_string(first->m_animationLayer));

    // Made by the factory instead of ClipNode, so that the offset, the mixing transform and the
    // blend mode are in place before SetAnimation makes the copy.
    auto* arms = AT_Factory::CreateNode<AT_Animation>("Arms", root, tree);
    const int constructed = arms->m_animationLayer;
    arms->m_subject = player;
    arms->m_mixTransform = spine;
    arms->m_animationLayerOffset = 100;
    arms->m_blendMode = Engine::AnimationBlendMode::Additive;
    arms->SetAnimation("Run");
    EXPECT_EQ(arms->m_actualAnimationName, "Run_" + std::to_string(constructed)) << "named before the new layer";
    // The counter holds the next free layer, so the layer drawn last is one below it.
    EXPECT_EQ(arms->m_animationLayer, AT_AnimationBase::m_animationLayerCounter - 1);
    // The offset is added only on the clip state. The node keeps its plain number, as the line
    // above shows.
    EXPECT_EQ(arms->m_animState()->layer, arms->m_animationLayer + 100);
    EXPECT_EQ(arms->m_animState()->mixingTransforms().size(), 2u) << "the spine and the head";
    EXPECT_EQ(arms->m_animState()->blendMode, Engine::AnimationBlendMode::Additive);

    AT_Animation* missing = ClipNode("Swim", root);
    EXPECT_EQ(missing->m_animState(), nullptr);
    // The node has no clip state at all, and an update must get through without one.
    missing->UpdateAnimation(0.1f);
}

// With a length of 0 every time is already at the end, and a phase would be 0 / 0. The node holds
// both times at 0, still takes its full weight and sends no loop request, though it is asked to.
TEST_F(ClipNodeTest, AClipOfNoLengthHoldsTimeZero) {
    Clip("Blink", 0.0f);
    auto* root = Make<AT_State>("Root", nullptr);
    tree->Root(root);
    AT_Animation* blink = ClipNode("Blink", root);
    blink->m_sendAnimationLoopRequest = true;
    Begin();
    Tick(0.1f, 3);
    EXPECT_EQ(blink->m_animState()->time, 0.0f);
    EXPECT_EQ(blink->m_timeProgress, 0.0f);
    EXPECT_FLOAT_EQ(blink->m_animState()->weight, 1);
    EXPECT_TRUE(requests.empty());
}

TEST_F(ClipNodeTest, ControlVariablesClampTheirValuesAndResetToTheirStartValue) {
    auto* node = Make<AT_ControlVariables>("Variables", nullptr);
    ControlVariable* forward = node->AddVariable();
    EXPECT_EQ(forward->sceneObject()->name(), "Variable");
    EXPECT_EQ(forward->sceneObject()->transform()->parent(), node->sceneObject()->transform());
    node->RenameVariable(forward, "forward");
    forward->Value(0.25f);
    Step(1);  // the variable starts and keeps 0.25 as its reset value
    node->SetValue("forward", 3);
    EXPECT_EQ(forward->Value(), 1.0f);
    // A name that no variable has is ignored.
    node->SetValue("nobody", 3);
    forward->Reset();
    EXPECT_EQ(forward->Value(), 0.25f);
    // Moving a limit clamps the present value as well: 0.25 is lifted to 0.5, which is now the
    // bottom of the range 0.5..1 and so reads 0 when normalised.
    forward->MinValue(0.5f);
    EXPECT_EQ(forward->Value(), 0.5f);
    EXPECT_FLOAT_EQ(forward->ValueRange(), 0.5f);
    EXPECT_FLOAT_EQ(forward->NormalizedValue(), 0);
    forward->MaxValue(0.5f);
    EXPECT_EQ(forward->NormalizedValue(), 0.0f) << "an empty range reads 0, not NaN";
    EXPECT_EQ(node->GetVariable("forward"), forward);
    // Names are compared with their case.
    EXPECT_EQ(node->GetVariable("Forward"), nullptr);

    node->RemoveVariable(forward);
    EXPECT_EQ(node->GetVariable("forward"), nullptr);
    EXPECT_TRUE(node->Variables().empty());
    EXPECT_EQ(Engine::SceneObject::Find("Variable"), nullptr) << "destroyed at once";
}

TEST_F(ClipNodeTest, EventTimesAreConvertedFromFramesOnceAndSoundsBecomePlaySound) {
    Engine::AnimationClip* walk = Clip("Walk", 4.0f);
    walk->frameRate = 20;
    // At 20 frames per second 2.05 is 2 s and 5 frames, 2 + 5 / 20 = 2.25 s. The sound below is at
    // 1.15 in a clip of 30 frames per second, 1 + 15 / 30 = 1.5 s.
    AnimationEventController* controller = Events("Walk", {Call(2.05f, "OnFire", "x")});
    AddedEvent sound;
    sound.eventType = AddedEvent::AddedEventType::SoundEffect;
    sound.eventTime = 1.15f;
    sound.stringParameter = "Footstep";
    Clip("Run", 2.0f);
    Events("Run", {sound});
    // No such clip exists, so there is no frame rate to convert with: the miss is logged and the
    // time stays 0.5 as written.
    Events("Swim", {Call(0.5f, "OnFire", "y")});
    Begin();

    const auto* walkEvents = controller->GetEventsForClip("Walk");
    ASSERT_NE(walkEvents, nullptr);
    EXPECT_NEAR((*walkEvents)[0]->eventTime, 2.25f, 1e-5f);
    EXPECT_EQ((*walkEvents)[0]->targetObject.get(), model);
    const auto& footstep = *(*controller->GetEventsForClip("Run"))[0];
    EXPECT_NEAR(footstep.eventTime, 1.5f, 1e-5f);
    EXPECT_EQ(footstep.functionName, "PlaySound");
    EXPECT_TRUE(log().Contains("Unable to find animation clip named: Swim"));
    EXPECT_FLOAT_EQ((*controller->GetEventsForClip("Swim"))[0]->eventTime, 0.5f);
    EXPECT_EQ(controller->GetEventsForClip("walk"), nullptr);

    std::vector<std::pair<std::string, int>> fired;
    AnimationEventController::fireSoundEvent = [&](const std::string& name, int id) {
        fired.emplace_back(name, id);
        return 7;
    };
    footstep.FireEvent();
    // The hook is static and would outlive this test, while its lambda refers to a local vector,
    // so it has to be cleared before the test ends.
    AnimationEventController::fireSoundEvent = nullptr;
    // A sound event hands its string parameter to the hook as the sound's name, here with an id of
    // -1.
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, int>>{{"Footstep", -1}}));
    footstep.FireEvent();  // without a sound controller: nothing
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ClipNodeTest, ARandomStartDrawsAPhaseWithinTheClip) {
    Clip("Idle", 2.0f);
    auto* root = Make<AT_State>("Root", nullptr);
    std::vector<float> starts;
    for (int i = 0; i < 4; ++i) {
        auto* node = AT_Factory::CreateNode<AT_Animation>("Idle", root, tree);
        node->m_subject = player;
        // Set before SetAnimation, which draws the start time as it sets up the copy.
        node->_randomTimeStart = true;
        node->SetAnimation("Idle");
        starts.push_back(node->m_animState()->time);
    }
    for (float t : starts) {
        // The drawn phase is scaled by the length, so the time may lie anywhere from 0 to the
        // clip's 2 s.
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 2.0f);
    }
    EXPECT_NE(starts[0], starts[1]) << "each copy draws its own phase";
}
