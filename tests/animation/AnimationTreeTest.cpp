// The animation tree: clip speed synchronisation, the order of a tick, where ticks come from, forced states and a
// new player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/AT_ControlVariables.h"
#include "animation/AT_StateMachine.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "framework/GameTime.h"
#include "framework/SteppedUpdateManager.h"
#include "tests/animation/AnimationFixture.h"

using AnimationTesting::AnimationTest;

namespace {

// A root that records the steps it is updated with.
class RecordingRoot : public AT_State {
public:
    // One entry per UpdateAnimation call. A tick updates the root twice, so the tests below expect
    // two entries per tick, each holding the full step.
    std::vector<float> steps;
    std::vector<int> samplesSeen;
    // Null unless a test sets it, and samplesSeen then stays empty.
    Engine::Animation* player = nullptr;
    void UpdateAnimation(float timeDelta) override {
        steps.push_back(timeDelta);
        // Read before the base class runs, so it gives the number of samples taken before this
        // update and shows on which side of the sampling the update falls.
        if (player) samplesSeen.push_back(player->sampleCount());
        AT_State::UpdateAnimation(timeDelta);
    }
};

class AnimationTreeTest : public AnimationTest {
protected:
    // A state of its own clip, enabled or not, at a weight and a normalised time, in the sync layer.
    Engine::AnimationState* Synced(const std::string& name, float length, bool enabled, float weight, float phase) {
        // The clip has to be added first: the state fetched by its name on the next line is used
        // without a null check.
        Clip(name, length);
        Engine::AnimationState* s = player->GetState(name);
        s->enabled = enabled;
        s->weight = weight;
        s->normalizedTime(phase);
        // Every clip goes to layer 0, so the clips of one test are synchronised with each other,
        // in the order in which they were added.
        tree->AddSyncedAnimation(0, s, nullptr);
        return s;
    }
};

}  // namespace

// The numbers fit a common rate of the sum of weight / length, which each clip turns into its
// speed by its own length: 0.5 / 2 = 0.25 cycles per second, times 2 s gives speed 0.5.
TEST_F(AnimationTreeTest, OneSyncedClipPlaysAtItsWeightAndKeepsItsPhase) {
    Engine::AnimationState* walk = Synced("Walk", 2.0f, true, 0.5f, 0.3f);
    tree->ForceUpdateAnimation(0.1f);
    EXPECT_FLOAT_EQ(walk->speed, 0.5f);
    EXPECT_FLOAT_EQ(walk->normalizedTime(), 0.3f) << "position 0 is skipped";
}

TEST_F(AnimationTreeTest, SyncedClipsOfTwoLengthsAdvanceTheSameCyclesPerSecond) {
    Engine::AnimationState* walk = Synced("Walk", 1.0f, true, 0.5f, 0.2f);
    Engine::AnimationState* run = Synced("Run", 0.5f, true, 0.5f, 0.6f);
    tree->ForceUpdateAnimation(0.1f);
    EXPECT_FLOAT_EQ(walk->speed, 1.5f);
    EXPECT_FLOAT_EQ(run->speed, 0.75f);
    EXPECT_FLOAT_EQ(walk->speed / walk->length(), run->speed / run->length()) << "1.5 cycles per second each";
    EXPECT_FLOAT_EQ(walk->normalizedTime(), 0.6f) << "the first takes the second's phase";
    EXPECT_FLOAT_EQ(run->normalizedTime(), 0.6f);
}

TEST_F(AnimationTreeTest, TheSyncSkipsThePositionOfTheEnabledCountLessOne) {
    struct Case {
        const char* what;
        bool enabled[3];
        float expectedPhase[3];
    };
    // The phases start at 0.1, 0.2 and 0.3. In each case the phase handed out is that of the last
    // enabled clip, or 0 when none is enabled. With the last two enabled the count less one is 1,
    // so position 1 keeps 0.2 while position 0 takes 0.3 from position 2.
    const Case cases[] = {
        {"only the first enabled: the others take its phase", {true, false, false}, {0.1f, 0.1f, 0.1f}},
        {"only the last enabled: position 0 is skipped", {false, false, true}, {0.1f, 0.3f, 0.3f}},
        {"none enabled: all but the first get 0", {false, false, false}, {0.1f, 0, 0}},
        {"the last two enabled: the middle keeps its own", {false, true, true}, {0.3f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule goes by position in the layer's list, so the clips of the case before have to
        // leave it or the new ones would not start at position 0.
        tree->m_syncedAnimations.clear();
        Engine::AnimationState* s[3];
        for (int i = 0; i < 3; ++i)
            s[i] = Synced(std::string(c.what) + std::to_string(i), 1.0f, c.enabled[i], 1, 0.1f * (i + 1));
        tree->ForceUpdateAnimation(0.1f);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s[i]->normalizedTime(), c.expectedPhase[i]) << i;
    }
}

// A length of 0 would make weight / length infinite. The expected speeds show that such a clip
// adds nothing to the common rate: the walk alone gives 1 / 1 = 1 cycle per second, and the blink
// gets speed 0.
TEST_F(AnimationTreeTest, ClipsOfNoLengthNeverGiveTheSyncAnInfiniteSpeed) {
    Engine::AnimationState* blink = Synced("Blink", 0.0f, true, 1, 0);
    Engine::AnimationState* walk = Synced("Walk", 1.0f, true, 1, 0.5f);
    tree->ForceUpdateAnimation(0.1f);
    EXPECT_EQ(blink->speed, 0.0f);
    EXPECT_FLOAT_EQ(walk->speed, 1);
    tree->RemoveSyncedAnimation(0, walk);
    // Layer 7 was never filled. Removing from it must neither fail nor touch layer 0, which still
    // holds the blink afterwards.
    tree->RemoveSyncedAnimation(7, walk);
    EXPECT_EQ(tree->m_syncedAnimations.at(0).size(), 1u);
    tree->AddSyncedAnimation(0, nullptr, nullptr);
    EXPECT_TRUE(log().Contains("Adding null animation state for syncing"));
}

// The sample count serves as a clock for the order inside a tick: both root updates read 0, so
// they come before the sampling, and the listener reads 1, so it comes after. Both root updates
// get the whole step of 0.1, not half of it.
TEST_F(AnimationTreeTest, ATickUpdatesTheRootTwiceSamplesOnceThenCallsItsListeners) {
    auto* root = Make<RecordingRoot>("Root", nullptr);
    root->player = player;
    tree->Root(root);
    Begin();
    std::vector<int> heard;
    tree->onAnimationUpdated.AddListener([&] { heard.push_back(player->sampleCount()); });
    tree->ForceUpdateAnimation(0.1f);
    EXPECT_EQ(root->steps, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(root->samplesSeen, (std::vector<int>{0, 0}));
    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_FALSE(player->automaticPlayback) << "the tree switched the player's own playback off";
    // With sampling switched off the rest of the tick still runs: the count stays at 1, but the
    // listener is called a second time.
    tree->sampleAnimationData = false;
    tree->ForceUpdateAnimation(0.1f);
    EXPECT_EQ(player->sampleCount(), 1);
    EXPECT_EQ(heard.size(), 2u);
}

// No SteppedUpdateManager exists in this scene, so the tree falls back to the late phase of each
// frame. The step is 1/60 s times 0.5 from the game clock times 2 from the tree, which is 1/60
// again; three frames of two root updates give six entries.
TEST_F(AnimationTreeTest, WithoutTheSteppedUpdateTheTreeTicksInTheLatePhaseOnScaledGameTime) {
    auto* root = Make<RecordingRoot>("Root", nullptr);
    tree->Root(root);
    GameTime::timeScale(0.5f);
    tree->timeScaleFactor = 2;
    // The frames run by Step have to drive the ticks here, not a direct call of
    // ForceUpdateAnimation, so the tree is switched on.
    tree->enabled(true);
    Step(3);
    ASSERT_EQ(root->steps.size(), 6u) << "every frame, the root twice";
    EXPECT_FLOAT_EQ(root->steps.back(), 1 / 60.0f) << "a frame, halved by the game clock, doubled by the tree";
}

TEST_F(AnimationTreeTest, TheSteppedUpdateTicksAtItsSpacingWithTheGameTimeGathered) {
    // With a manager in the scene, the tree takes its ticks from it as long as the spacing is not
    // 0.
    Engine::SceneObject::Create("Stepped")->AddComponent<Stepped::SteppedUpdateManager>();
    auto* root = Make<RecordingRoot>("Root", nullptr);
    tree->Root(root);
    tree->timeScaleFactor = 3;  // not applied to the stepped step
    tree->_numFramesBetweenUpdates = 2;
    GameTime::timeScale(1);
    tree->enabled(true);
    // One frame is run and its records are dropped, so that whatever the frame of enabling does
    // stays out of the count.
    Step(1);
    root->steps.clear();
    Step(4);
    ASSERT_EQ(root->steps.size(), 4u) << "two ticks in four frames, the root twice each";
    // Each tick carries the time of both frames since the last one, 2/60 s. Had the factor of 3
    // been applied, it would be 6/60 s.
    EXPECT_NEAR(root->steps.back(), 2 / 60.0f, 1e-6f);

    root->steps.clear();
    // The spacing is changed on a running tree, which moves it from the manager to the late phase.
    // Two frames then give two ticks, and the step becomes 1/60 s times the factor of 3.
    tree->numFramesBetweenUpdates(0);
    Step(2);
    EXPECT_EQ(root->steps.size(), 4u) << "spacing 0: every frame in the late phase";
    EXPECT_NEAR(root->steps.back(), 3 / 60.0f, 1e-6f) << "now with the tree's own factor";
}

// The tree ticks only while its model is seen: a renderer that no camera sees, one switched off and one on an
// inactive object all stop the tick (and the poses), and the time they skip is lost.
TEST_F(AnimationTreeTest, AModelNobodySeesStopsTheTickAndTheTimeIsLost) {
    // The body stands 5 m in front of a camera; each case takes it out of that camera's sight and brings it back.
    struct Case {
        const char* name;
        // Plain function pointers are enough because the lambdas capture nothing. Each show undoes
        // its hide in full, since the camera is shared by the cases and has to be intact for the
        // next one.
        void (*hide)(Engine::Renderer&, Engine::Camera&);
        void (*show)(Engine::Renderer&, Engine::Camera&);
    };
    // The culling case clears bit 9 of the mask, the bit of the layer that the loop below gives to
    // every body.
    const Case cases[] = {
        {"behind the camera", [](Engine::Renderer& r, Engine::Camera&) { r.transform()->position({0, 0, -5}); },
         [](Engine::Renderer& r, Engine::Camera&) { r.transform()->position({0, 0, 5}); }},
        {"on a layer the camera culls", [](Engine::Renderer&, Engine::Camera& c) { c.cullingMask = ~(1u << 9); },
         [](Engine::Renderer&, Engine::Camera& c) { c.cullingMask = ~0u; }},
        {"its camera switched off", [](Engine::Renderer&, Engine::Camera& c) { c.enabled(false); },
         [](Engine::Renderer&, Engine::Camera& c) { c.enabled(true); }},
        {"switched off", [](Engine::Renderer& r, Engine::Camera&) { r.enabled(false); },
         [](Engine::Renderer& r, Engine::Camera&) { r.enabled(true); }},
        {"on an inactive object", [](Engine::Renderer& r, Engine::Camera&) { r.sceneObject()->SetActive(false); },
         [](Engine::Renderer& r, Engine::Camera&) { r.sceneObject()->SetActive(true); }},
    };
    Engine::SceneObject::Create("Stepped")->AddComponent<Stepped::SteppedUpdateManager>();
    auto* camera = Engine::SceneObject::Create("Camera")->AddComponent<Engine::Camera>();
    auto* root = Make<RecordingRoot>("Root", nullptr);
    tree->Root(root);
    GameTime::timeScale(1);
    tree->enabled(true);
    for (const Case& c : cases) {
        Engine::SceneObject* body = Engine::SceneObject::Create("Body");
        body->layer(9);
        body->transform()->position({0, 0, 5});
        auto* renderer = body->AddComponent<Engine::SkinnedMeshRenderer>();
        // The tree is gated by this renderer, so each case points it at its own body; the bodies
        // of earlier cases stay in the scene without a say.
        tree->_renderer = renderer;
        // Visibility is settled by a frame's render, so one frame has to pass before the body
        // counts as seen. The check below makes sure that a later lack of ticks comes from the
        // hiding and not from a body that was never in view.
        Step(1);
        ASSERT_TRUE(renderer->isVisible()) << c.name;
        c.hide(*renderer, *camera);
        Step(1);  // the frame's render finds the body unseen
        root->steps.clear();
        Step(3);
        EXPECT_TRUE(root->steps.empty()) << c.name;
        c.show(*renderer, *camera);
        Step(1);  // seen again at this frame's render
        root->steps.clear();
        Step(1);
        ASSERT_EQ(root->steps.size(), 2u) << c.name;
        // If the hidden time were kept, the three frames stepped above would make this step at
        // least 4/60 s.
        EXPECT_NEAR(root->steps.back(), 1 / 60.0f, 1e-6f) << c.name << ": only the time since the skipped calls";
    }

    // Without a renderer the tree ticks whether or not anything sees the model.
    tree->_renderer = nullptr;
    // The only camera is off as well, so nothing sees the body, and still two frames give two
    // ticks of two root updates.
    camera->enabled(false);
    root->steps.clear();
    Step(2);
    EXPECT_EQ(root->steps.size(), 4u);
}

// Here there is neither a manager nor a camera, so the flag is set by hand and keeps its value
// from frame to frame. This checks the gate on the late-phase path, which the spacing of 0
// selects.
TEST_F(AnimationTreeTest, AModelNobodySeesIsNotTickedInTheLatePhaseEither) {
    auto* renderer = Engine::SceneObject::Create("Body")->AddComponent<Engine::SkinnedMeshRenderer>();
    auto* root = Make<RecordingRoot>("Root", nullptr);
    tree->Root(root);
    tree->_renderer = renderer;
    tree->numFramesBetweenUpdates(0);
    tree->enabled(true);
    renderer->isVisible(false);
    root->steps.clear();
    Step(2);
    EXPECT_TRUE(root->steps.empty()) << "the late-phase tick is gated alike";
    renderer->isVisible(true);
    // One frame is enough here, because the flag is already set when the frame begins; in the test
    // above it changes only at a frame's render.
    Step(1);
    EXPECT_EQ(root->steps.size(), 2u);
}

TEST_F(AnimationTreeTest, SetStateForcesAStateActiveAndTicksAtOnce) {
    Clip("Idle", 1.0f);
    Clip("Fire", 1.0f);
    auto* machine = Make<AT_StateMachine>("Root", nullptr);
    tree->Root(machine);
    AT_AnimationState* idle = ClipState("Idle", machine);
    AT_AnimationState* fire = ClipState("Fire", machine);
    machine->m_startUpState = idle;
    Begin();
    // Takes the first sample. The count of 2 checked further down therefore proves that SetState
    // sampled once by itself.
    Tick(0.3f);
    EXPECT_TRUE(idle->Current());
    tree->SetState(fire);
    EXPECT_TRUE(fire->Current());
    EXPECT_FALSE(idle->Transitioning());
    EXPECT_EQ(player->sampleCount(), 2);
    // The lookup goes by the actual name because a clip node plays a copy of its own, which is not
    // called "Fire".
    const auto* fired = Logged(fire->m_animation->m_actualAnimationName);
    ASSERT_NE(fired, nullptr);
    EXPECT_TRUE(fired->enabled);
    EXPECT_FLOAT_EQ(fired->weight, 1);
    // The tick inside SetState moves the clip by next to nothing, so the forced state shows the
    // start of its clip at full weight, with no blend from the idle state.
    EXPECT_LT(fired->time, 1e-6f);
    EXPECT_FALSE(Logged(idle->m_animation->m_actualAnimationName)->enabled);

    tree->SetState(nullptr);
    EXPECT_TRUE(log().Contains("AnimationTree.SetState(): Trying to set null state as active"));
}

TEST_F(AnimationTreeTest, ANewPlayerIsHandedToEveryClipNodeWhichMakesItsCopyThere) {
    Clip("Idle", 1.0f);
    auto* machine = Make<AT_StateMachine>("Root", nullptr);
    tree->Root(machine);
    AT_AnimationState* idle = ClipState("Idle", machine);
    Begin();
    auto* other = Engine::SceneObject::Create("Other")->AddComponent<Engine::Animation>();
    // The new player needs the source clip, because the node makes its copy from the clip found
    // there.
    other->AddClip(clips.front().get());
    tree->Subject(other);
    EXPECT_EQ(idle->m_animation->m_subject.get(), other);
    EXPECT_NE(other->GetState(idle->m_animation->m_actualAnimationName), nullptr);
    EXPECT_EQ(player->GetState(idle->m_animation->m_actualAnimationName), nullptr)
        << "the old copy left the player that held it";
    // The source clip and the one copy made from it.
    EXPECT_EQ(other->GetClipCount(), 2);
}

TEST_F(AnimationTreeTest, OnlyAStateIsTakenAsTheRoot) {
    auto* node = Make<AT_Node>("Plain", nullptr);
    auto* state = Make<AT_State>("State", nullptr);
    tree->Root(state);
    EXPECT_EQ(tree->Root(), state);
    // A node that is no state clears the root instead of leaving the earlier state in place.
    tree->Root(node);
    EXPECT_EQ(tree->Root(), nullptr);
    tree->SendRequest("Nothing");  // no root: nothing
}

TEST_F(AnimationTreeTest, ControlVariablesReturnToTheValuesTheyStartedWith) {
    auto* variables = Make<AT_ControlVariables>("Variables", nullptr);
    tree->m_controlVarsNode = variables;
    ControlVariable* forward = variables->AddVariable();
    variables->RenameVariable(forward, "forward");
    forward->Value(0.25f);
    ControlVariable* weapon = variables->AddVariable();
    variables->RenameVariable(weapon, "currentWeapon");
    // The range is widened before the value is set, since values are clamped and the default
    // maximum is 1: in the other order the 2 would be stored as 1.
    weapon->MaxValue(8);
    weapon->Value(2);
    // The variables start here and keep their present values, 0.25 and 2, as the ones to return
    // to. Values set later, such as 0.9 and 5, do not change that.
    Begin();
    variables->SetValue("forward", 0.9f);
    variables->SetValue("currentWeapon", 5);
    tree->ResetControlVariables();
    EXPECT_EQ(forward->Value(), 0.25f);
    EXPECT_EQ(weapon->Value(), 2.0f);
    EXPECT_EQ(tree->ControlVariablesList().size(), 2u);
}
