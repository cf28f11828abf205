// The clip player as the animation graph drives it: states kept as set, layered and additive sampling onto bones,
// mixing bones, fades, events as messages and the sample log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

using Engine::AnimationBlendMode;
using Engine::AnimationClip;
using Engine::Vector3;
using Engine::WrapMode;

namespace {

// Poses a small chain of bones through the clip player and reads back positions, weights, messages
// and the sample log. The fixture turns automatic playback off, so the tests of poses and layers
// set states by hand and call Sample themselves; those of fades, blends and events turn it on and
// let Step move time by 1/60 second. Hold makes clips whose pose never changes, so a bone's
// position shows directly how the weights were shared out. StepProbe stands on the model and
// records the text that clip events send it.
class StepProbe : public Engine::Behaviour {
public:
    std::vector<std::string> calls;
    void OnStep(std::string foot) { calls.push_back(foot); }
    static const Engine::TypeInfo& Type() {
        // Built once, on the first call, so each caller gets a reference to the same object.
        // Message ties the text "OnStep" to the method, which is how an event that carries only a
        // name reaches it.
        static const auto info =
            Engine::TypeInfo::Define<StepProbe, Engine::Behaviour>("ClipStepProbe").Message("OnStep", &StepProbe::OnStep);
        return info;
    }
};

// The bones form one chain, Model, Hips, Spine, Head, and clips address them by these names.
// States are shared by everything a test does with the one player, so a test that samples several
// setups has to stop the earlier ones.
class ClipPlayerTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        model = Engine::SceneObject::Create("Model");
        player = model->AddComponent<Engine::Animation>();
        player->sampleLogLimit = 256;  // the tests read what each sample wrote
        player->automaticPlayback = false;
        hips = Child("Hips", model->transform());
        spine = Child("Spine", hips);
        head = Child("Head", spine);
    }

    Engine::Transform* Child(const std::string& name, Engine::Transform* parent) {
        Engine::SceneObject* o = Engine::SceneObject::Create(name);
        o->transform()->SetParent(parent, false);
        return o->transform();
    }

    // A clip holding every listed bone at one position all along.
    AnimationClip* Hold(const std::string& name, Vector3 at, std::vector<std::string> bones = {"Hips"}) {
        clips.push_back(std::make_unique<AnimationClip>(name, 1.0f, WrapMode::Loop));
        // With its only key at time 0, the track gives the same pose at any time, and tests can
        // ignore the state's clock.
        for (const auto& bone : bones) clips.back()->SetTrack(bone, {{0, at, Engine::QuaternionIdentity}});
        player->AddClip(clips.back().get());
        return clips.back().get();
    }

    // Switches a state on directly, without Play and its effect on other states. The clip must
    // have been added under this name, since GetState returns null for an unknown one. Time and
    // blend mode stay as they were.
    Engine::AnimationState* Enable(const std::string& name, int layer, float weight) {
        Engine::AnimationState* s = player->GetState(name);
        s->enabled = true;
        s->layer = layer;
        s->weight = weight;
        return s;
    }

    Engine::SceneObject* model = nullptr;
    Engine::Animation* player = nullptr;
    Engine::Transform* hips = nullptr;
    Engine::Transform* spine = nullptr;
    Engine::Transform* head = nullptr;
    // Owns the clips whose plain pointers the player is given. Growth of the vector moves only the
    // unique_ptrs, so those addresses stay valid.
    std::vector<std::unique_ptr<AnimationClip>> clips;
};

}  // namespace

TEST_F(ClipPlayerTest, StatesKeepTheirTimeAsSetAndRemovingOneLeavesTheOthersOfItsClip) {
    AnimationClip* walk = Hold("Walk", Vector3(0));
    // The same clip under a second name: each name is a state with its own time and weight. Added
    // without a name, the clip goes by its own.
    player->AddClip(walk, "Walk_3");
    player->AddClip(walk, "Walk_4");
    player->RemoveClip("Walk_3");
    EXPECT_EQ(player->GetState("Walk_3"), nullptr);
    ASSERT_NE(player->GetState("Walk"), nullptr);
    ASSERT_NE(player->GetState("Walk_4"), nullptr);
    EXPECT_EQ(player->GetClip("Walk_4"), walk);
    player->RemoveClip("Missing");
    // Walk and Walk_4 remain; removing a name that is not there changed nothing.
    EXPECT_EQ(player->GetClipCount(), 2);

    Engine::AnimationState* s = player->GetState("Walk");
    // Nearly three passes of a one-second clip: the stored and normalized times stay 2.75, and
    // only WrappedTime folds it, to 0.75 when looping or to the end at 1 when clamped.
    s->time = 2.75f;
    player->Sample();
    EXPECT_FLOAT_EQ(s->time, 2.75f) << "sampling never wraps the stored time";
    EXPECT_FLOAT_EQ(s->normalizedTime(), 2.75f);
    EXPECT_FLOAT_EQ(s->WrappedTime(), 0.75f);
    s->wrapMode = WrapMode::ClampForever;
    EXPECT_FLOAT_EQ(s->WrappedTime(), 1.0f);
    s->normalizedTime(0.5f);
    EXPECT_FLOAT_EQ(s->time, 0.5f);

    AnimationClip still("Still", 0.0f);
    player->AddClip(&still);
    Engine::AnimationState* none = player->GetState("Still");
    none->time = 3;
    // Time divided by a length of 0 would be infinite, or NaN at time 0, so the phase is fixed at
    // 0.
    EXPECT_EQ(none->normalizedTime(), 0.0f) << "a clip of no length has no phase, and no NaN";
    none->normalizedTime(0.5f);
    EXPECT_EQ(none->time, 0.0f);
}

TEST_F(ClipPlayerTest, LayersTakeWeightFromTheHighestDownSharedInProportion) {
    struct Layered {
        int layer;
        float weight;
        float x;
    };
    // Layers are served from the highest down, each taking its weight from what is left. Weights 1
    // and 3 in one layer exceed the whole and shrink to 0.25 and 0.75, giving 0.75 * 4 = 3. A
    // higher layer at 0.75 leaves 0.25 for the one below, again 3. A total under 1 is scaled up,
    // so a single state at 0.5 still gives its full 2.
    struct Case {
        const char* what;
        std::vector<Layered> states;
        float expectedX;
    };
    const std::vector<Case> cases = {
        {"one state at full weight", {{0, 1, 2}}, 2},
        {"one state at half weight is scaled up to the whole", {{0, 0.5f, 2}}, 2},
        {"two states of one layer at half each", {{0, 0.5f, 0}, {0, 0.5f, 4}}, 2},
        {"a layer over 1 is shared in proportion", {{0, 1, 0}, {0, 3, 4}}, 3},
        {"a higher layer takes its weight first", {{0, 1, 0}, {1, 0.75f, 4}}, 3},
        {"a full higher layer leaves nothing below", {{0, 1, 0}, {1, 1, 4}}, 4},
        {"a weight of zero counts for nothing", {{0, 1, 2}, {1, 0, 8}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // States of earlier rows stay in the player under their own names; stopping them keeps
        // them from taking a share of this row's weight.
        player->Stop();
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            const std::string name = std::string(c.what) + std::to_string(i);
            Hold(name, Vector3(c.states[i].x, 0, 0));
            Enable(name, c.states[i].layer, c.states[i].weight);
        }
        player->Sample();
        EXPECT_NEAR(hips->localPosition().x, c.expectedX, 1e-5f);
    }
}

TEST_F(ClipPlayerTest, AdditiveStatesAddTheirChangeSinceTheirFirstFrame) {
    Hold("Base", Vector3(1, 0, 0));
    Enable("Base", 0, 1);
    // ClampForever makes time 1 read the last key instead of starting over at the first.
    AnimationClip lean("Lean", 1.0f, WrapMode::ClampForever);
    lean.SetTrack("Hips", {{0, Vector3(5, 5, 5), Engine::QuaternionIdentity},
                           {1, Vector3(5, 7, 5), Engine::AngleAxis(90, Engine::Vector3Up)}});
    player->AddClip(&lean);
    Engine::AnimationState* s = Enable("Lean", 0, 0.5f);
    s->blendMode = AnimationBlendMode::Additive;
    // From the first key to this one the clip moves by (0, 2, 0) and turns by 90 degrees. At
    // weight 0.5 that adds 1 to y and 45 degrees on top of Base, whose x of 1 stays.
    s->time = 1;
    player->Sample();
    EXPECT_NEAR(hips->localPosition().x, 1, 1e-5f) << "the additive clip's own offset from the origin is not added";
    EXPECT_NEAR(hips->localPosition().y, 1, 1e-5f) << "half of its rise of 2";
    EXPECT_NEAR(Engine::Angle(hips->localRotation(), Engine::QuaternionIdentity), 45, 1e-3f);
}

TEST_F(ClipPlayerTest, ABoneNoStateWritesReturnsToItsBindPoseSoPosesNeverCompound) {
    // Placed before a clip that names Hips is added; this is the pose the bone falls back to once
    // no state writes it.
    hips->localPosition(Vector3(0, 5, 0));
    Hold("Up", Vector3(0, 9, 0));
    Engine::AnimationState* s = Enable("Up", 0, 1);
    player->Sample();
    EXPECT_EQ(hips->localPosition(), Vector3(0, 9, 0));
    // Puts the bone at (1, 9, 0). Were sampling to build on the present pose, the extra 1 would
    // remain and grow with every frame.
    hips->localPosition(hips->localPosition() + Vector3(1, 0, 0));  // an offset added after sampling
    player->Sample();
    EXPECT_EQ(hips->localPosition(), Vector3(0, 9, 0)) << "the next sample starts again from the clip";
    s->enabled = false;
    player->Sample();
    EXPECT_EQ(hips->localPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(spine->localPosition(), Vector3(0)) << "bones no clip names are left alone";
}

TEST_F(ClipPlayerTest, MixingBonesRestrictAStateToABoneAndItsDescendants) {
    Hold("Base", Vector3(0), {"Hips", "Spine", "Head"});
    Hold("Aim", Vector3(3, 0, 0), {"Hips", "Spine", "Head"});
    Enable("Base", 0, 1);
    Engine::AnimationState* aim = Enable("Aim", 1, 1);
    // The flag takes in the bones below Spine, so Aim writes Spine and Head. Hips lies above it
    // and gets Base alone, although Aim has a track for it and sits in a higher layer.
    aim->AddMixingTransform(spine, true);
    player->Sample();
    EXPECT_EQ(hips->localPosition().x, 0.0f);
    EXPECT_EQ(spine->localPosition().x, 3.0f);
    EXPECT_EQ(head->localPosition().x, 3.0f);
    // Head was never added by name, only through Spine, yet it can be taken out singly.
    aim->RemoveMixingTransform(head);
    player->Sample();
    EXPECT_EQ(head->localPosition().x, 0.0f);
    // Entry 1 is Aim, the second clip added; Spine is the one mixing bone left to it.
    EXPECT_EQ(player->sampleLog().back()[1].mixingTransforms, 1);
}

TEST_F(ClipPlayerTest, KeysAreInterpolatedInPositionAndRotation) {
    AnimationClip swing("Swing", 2.0f, WrapMode::Loop);
    // The later key is given first, to show that the caller need not sort them.
    swing.SetTrack("Head", {{2, Vector3(4, 0, 0), Engine::AngleAxis(90, Engine::Vector3Up)},
                            {0, Vector3(0), Engine::QuaternionIdentity}});
    player->AddClip(&swing);
    Engine::AnimationState* s = Enable("Swing", 0, 1);
    // 0.5 of 2 seconds is a quarter of the way: x is 4 / 4 = 1 and the turn 90 / 4 = 22.5 degrees.
    s->time = 2.5f;  // loops to 0.5
    player->Sample();
    EXPECT_NEAR(head->localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(Engine::Angle(head->localRotation(), Engine::QuaternionIdentity), 22.5f, 1e-3f);
}

TEST_F(ClipPlayerTest, CrossFadeHandsTheWeightOverInItsTimeAndStopsTheOther) {
    player->automaticPlayback = true;
    Hold("Idle", Vector3(0));
    Hold("Walk", Vector3(4, 0, 0));
    player->Play("Idle");
    ASSERT_TRUE(player->CrossFade("Walk", 0.5f));
    // Half of the 0.5-second fade, so both weights are 0.5 and x lies midway between 0 and 4.
    Step(15);  // 0.25 s
    EXPECT_NEAR(player->GetState("Walk")->weight, 0.5f, 1e-4f);
    EXPECT_NEAR(player->GetState("Idle")->weight, 0.5f, 1e-4f);
    EXPECT_NEAR(hips->localPosition().x, 2, 1e-3f);
    // 31 steps in all, one more than the fade needs, so that rounding in the summed time cannot
    // leave it just short of its end.
    Step(16);
    EXPECT_FLOAT_EQ(player->GetState("Walk")->weight, 1);
    EXPECT_FALSE(player->IsPlaying("Idle"));
    EXPECT_NEAR(player->GetState("Walk")->time, 31 / 60.0f, 1e-4f);

    ASSERT_TRUE(player->CrossFade("Idle", 0));
    EXPECT_TRUE(player->IsPlaying("Idle")) << "a fade of no length plays at once";
    EXPECT_FALSE(player->IsPlaying("Walk"));
}

TEST_F(ClipPlayerTest, BlendMovesOneWeightAndLeavesTheOthers) {
    player->automaticPlayback = true;
    Hold("Idle", Vector3(0));
    Hold("Wave", Vector3(0));
    player->Play("Idle");
    // The target is reached after 15 steps; running 30 shows that the weight then rests there.
    // CrossFade would have drawn Idle down to 0, while here it keeps its 1.
    ASSERT_TRUE(player->Blend("Wave", 0.5f, 0.25f));
    Step(30);
    EXPECT_FLOAT_EQ(player->GetState("Wave")->weight, 0.5f);
    EXPECT_FLOAT_EQ(player->GetState("Idle")->weight, 1);
    EXPECT_TRUE(player->IsPlaying("Idle"));
    EXPECT_FALSE(player->Blend("Missing"));
}

TEST_F(ClipPlayerTest, ClipEventsReachThePlayersObjectAsMessagesOnEveryPass) {
    auto* probe = model->AddComponent<StepProbe>();
    Engine::TypeInfo::Register(StepProbe::Type());
    player->automaticPlayback = true;
    AnimationClip* run = Hold("Run", Vector3(0));
    // Added before the event at 0, though it comes later in the clip; the calls still have to
    // arrive in order of time.
    run->AddEvent({0.5f, "OnStep", "left"});
    run->AddEvent({0.0f, "OnStep", "right"});
    run->AddEvent({0.25f, "NobodyListens", ""});
    AnimationClip* open = Hold("Open", Vector3(0));
    open->wrapMode = WrapMode::Once;
    open->AddEvent({1.0f, "OnStep", "end"});

    player->Play("Run");
    Step(60);  // times 0 .. 1 s: "right" at 0, "left" at 0.5
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"right", "left"}));
    // A second pass adds exactly one call of each, so none is lost or sent twice where the clip
    // wraps round.
    Step(60);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"right", "left", "right", "left"}));
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0) << "no receiver is required";

    probe->calls.clear();
    // Also ends Run, whose steps would otherwise show up among the calls.
    player->Play("Open");
    // One step beyond the clip's 60, so the end itself is crossed and the event at time 1.0 is
    // due.
    Step(61);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"end"})) << "an event at the end fires as the clip stops";
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, EverySampleIsCountedAndLoggedWithEveryState) {
    Hold("Idle", Vector3(0));
    Hold("Walk", Vector3(0));
    // Idle is left switched off on purpose: the log lists every state in the order added, not just
    // those that shape the pose.
    Engine::AnimationState* walk = Enable("Walk", 2, 0.25f);
    walk->time = 1.5f;
    walk->speed = 0;
    walk->wrapMode = WrapMode::ClampForever;
    player->Sample();
    player->Sample();
    EXPECT_EQ(player->sampleCount(), 2);
    ASSERT_EQ(player->sampleLog().size(), 2u);
    const auto& last = player->sampleLog().back();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].name, "Idle");
    EXPECT_FALSE(last[0].enabled);
    EXPECT_EQ(last[1].name, "Walk");
    EXPECT_TRUE(last[1].enabled);
    EXPECT_FLOAT_EQ(last[1].time, 1.5f);
    // The log holds the unwrapped phase, 1.5, even though ClampForever reads the clip at its end.
    EXPECT_FLOAT_EQ(last[1].normalizedTime, 1.5f);
    EXPECT_FLOAT_EQ(last[1].weight, 0.25f);
    EXPECT_EQ(last[1].layer, 2);
    EXPECT_EQ(last[1].speed, 0.0f);
    EXPECT_EQ(last[1].wrapMode, WrapMode::ClampForever);

    player->sampleLogLimit = 1;
    // Lowering the limit shortens the log at the next sample, while the count of samples runs on
    // to 3.
    player->Sample();
    EXPECT_EQ(player->sampleLog().size(), 1u);
    EXPECT_EQ(player->sampleCount(), 3);
}

TEST_F(ClipPlayerTest, WithAutomaticPlaybackOffNothingMovesOrSamples) {
    Hold("Idle", Vector3(0));
    player->Play("Idle");
    Step(10);
    // Play enables the state, but with automatic playback off a step neither advances its time nor
    // samples the pose.
    EXPECT_EQ(player->GetState("Idle")->time, 0.0f);
    EXPECT_EQ(player->sampleCount(), 0);
    player->automaticPlayback = true;
    // Turned on again, playback goes on from 0 by one step's 1/60 second and does not catch up on
    // the ten steps before.
    Step(1);
    EXPECT_NEAR(player->GetState("Idle")->time, 1 / 60.0f, 1e-6f);
    EXPECT_EQ(player->sampleCount(), 1);
}
