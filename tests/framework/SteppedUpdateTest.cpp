// The stepped update: round robin over frames, gathered times, moves, refusals, failing callbacks, both phases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"
#include "framework/GameTime.h"
#include "framework/SteppedBehaviour.h"
#include "framework/SteppedUpdateManager.h"

using Stepped::SteppedUpdateFunction;
using Stepped::SteppedUpdateManager;

namespace {

// Drives a SteppedUpdateManager frame by frame and compares which callbacks ran, in what order and
// with how much gathered time. Tickers append each call to one shared list, and the tests read it
// by frame number or by index. A group of n callbacks at spacing s makes about n / s calls a
// frame, continuing where the last frame stopped. Tests with a table of cases call TearDown() and
// SetUp() themselves, so every case starts with a new manager and with frames counted from 1.
// Expected times are written as multiples of this frame length.
constexpr float Frame = 1.0f / 60.0f;

struct Call {
    int callback;
    int frame;
    float timeDelta;
};

// A callback owner; calls from every ticker land in one shared list.
struct Ticker {
    int id = 0;
    // Not owned: points at the fixture's list, which must outlive the ticker's calls.
    std::vector<Call>* calls = nullptr;
    std::function<void(Ticker&)> during;  // runs inside the call, after it is recorded

    void Tick(float timeDelta) {
        // Recorded before the hook runs, so a call whose hook throws still shows up in the list.
        calls->push_back({id, Engine::Time::frameCount(), timeDelta});
        if (during) during(*this);
    }
    // Builds a new value on each call. Registering again and unregistering work because two values
    // with the same object and method count as the same callback.
    SteppedUpdateFunction function() { return SteppedUpdateFunction(this, &Ticker::Tick); }
};

class SteppedUpdateTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A table's cases restart the fixture in one test.
        tickers.clear();
        calls.clear();
        // Made anew for each set-up, as the previous manager went with the previous engine run.
        manager = Engine::SceneObject::Create("Stepped")->AddComponent<SteppedUpdateManager>();
    }

    // Tickers 0..count-1, registered in order at the spacing.
    void Register(int count, float spacing, bool useGameTime = false) {
        for (int i = 0; i < count; ++i) {
            auto& t = *tickers.emplace_back(std::make_unique<Ticker>());
            // Ids go on from earlier Register calls: after Register(2, 2), a further Register(1,
            // 2) makes ticker 2. The id is also the index in tickers.
            t.id = static_cast<int>(tickers.size()) - 1;
            t.calls = &calls;
            manager->RegisterSteppedUpdate(typeid(Ticker), t.function(), spacing, useGameTime);
        }
    }

    // The ids called in the frame, in order.
    std::vector<int> CalledIn(int frame) const {
        std::vector<int> ids;
        for (const Call& c : calls)
            if (c.frame == frame) ids.push_back(c.callback);
        return ids;
    }

    // Owned by its scene object, so it is invalid once that object is destroyed.
    SteppedUpdateManager* manager = nullptr;
    // Held by pointer because registered functions keep the ticker's address, which must not
    // change when the vector grows.
    std::vector<std::unique_ptr<Ticker>> tickers;
    std::vector<Call> calls;
};

// One expected call: the callback, and how many frames of time it has gathered.
struct Expected {
    int callback;
    // Multiplied by Frame to give the expected timeDelta; 0 stands for a repeated call within the
    // same frame.
    int frames;
};

struct RoundRobinCase {
    const char* name;
    int count;
    float spacing;
    // Index 0 is frame 1; an empty inner list means that no callback runs in that frame.
    std::vector<std::vector<Expected>> perFrame;
};

}  // namespace

TEST_F(SteppedUpdateTest, GroupsRunRoundRobinWithTheTimeGatheredSinceEachCallbacksLastCall) {
    // With 7 callbacks over 3 frames, the running total due is 7/3, 14/3 and 7, rounded down to 2,
    // 4 and 7, so the frames make 2, 2 and 3 calls. Callback 2 first runs in frame 2 with two
    // frames gathered; callback 0 runs again in frame 4 with three. At spacing 0.5, two callbacks
    // make 2 / 0.5 = 4 calls a frame, and the second round gathers nothing.
    const std::vector<RoundRobinCase> cases = {
        {"7 over 3 frames", 7, 3, {{{0, 1}, {1, 1}}, {{2, 2}, {3, 2}}, {{4, 3}, {5, 3}, {6, 3}}, {{0, 3}, {1, 3}}}},
        {"5 over 2 frames", 5, 2, {{{0, 1}, {1, 1}}, {{2, 2}, {3, 2}, {4, 2}}, {{0, 2}, {1, 2}}}},
        {"1 every third frame", 1, 3, {{}, {}, {{0, 3}}, {}, {}, {{0, 3}}}},
        {"2 twice a frame", 2, 0.5f, {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already set the fixture up once, so each case first takes that
        // down. The last SetUp() is matched by the framework's own TearDown().
        TearDown();
        SetUp();
        Register(c.count, c.spacing);
        for (std::size_t f = 0; f < c.perFrame.size(); ++f) {
            const int frame = static_cast<int>(f) + 1;
            SCOPED_TRACE("frame " + std::to_string(frame));
            const std::size_t before = calls.size();
            Step();
            // Stops the test on a mismatch, because the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(calls.size() - before, c.perFrame[f].size());
            for (std::size_t i = 0; i < c.perFrame[f].size(); ++i) {
                const Call& call = calls[before + i];
                EXPECT_EQ(call.frame, frame);
                EXPECT_EQ(call.callback, c.perFrame[f][i].callback);
                EXPECT_NEAR(call.timeDelta, c.perFrame[f][i].frames * Frame, 1e-5f);
            }
        }
    }
}

TEST_F(SteppedUpdateTest, RegisteringAgainMovesTheCallbackAndTheEmptiedGroupDoesNothing) {
    Register(1, 2);
    // A callback is held by one group at a time, so this takes it out of the spacing-2 group,
    // which would have called it in frames 2, 4, 6 and 8.
    manager->RegisterSteppedUpdate(typeid(Ticker), tickers[0]->function(), 4);
    Step(8);
    ASSERT_EQ(calls.size(), 2u) << "held only in the spacing-4 group";
    EXPECT_EQ(calls[0].frame, 4);
    EXPECT_EQ(calls[1].frame, 8);
    EXPECT_NEAR(calls[1].timeDelta, 4 * Frame, 1e-5f);
}

TEST_F(SteppedUpdateTest, TheSameMethodOfAnotherObjectIsAnotherCallback) {
    Register(2, 1);
    Step();
    // Both tickers share a method and an owner type; only the object differs, and the second
    // registration must not replace the first.
    EXPECT_EQ(CalledIn(1), (std::vector<int>{0, 1}));
}

TEST_F(SteppedUpdateTest, AddingToAGroupMidCycleRestartsItAtTheFirstCallback) {
    Register(2, 2);
    Step();
    EXPECT_EQ(CalledIn(1), std::vector<int>{0});
    // Three callbacks over 2 frames make one call and then two. The restart gives callback 0 frame
    // 2 as well, and leaves 1 and 2 for frame 3.
    Register(1, 2);
    Step(2);
    EXPECT_EQ(CalledIn(2), std::vector<int>{0});
    EXPECT_EQ(CalledIn(3), (std::vector<int>{1, 2}));
    // The restart resets the position in the group but not the gathered time: callback 1 keeps
    // frame 1 and adds frames 2 and 3.
    EXPECT_NEAR(calls[2].timeDelta, 3 * Frame, 1e-5f) << "callback 1 waited three frames";
    EXPECT_NEAR(calls[3].timeDelta, 2 * Frame, 1e-5f) << "callback 2 gathers from its registration on";
}

TEST_F(SteppedUpdateTest, SpacingsThatAreNotAboveZeroAreRefused) {
    struct Case {
        float spacing;
        const char* line;
    };
    // The last two lines leave out the value, where the -2 case checks it as well.
    const Case cases[] = {
        {0, "framesBetweenUpdates was zero!"},
        {-2, "framesBetweenUpdates must be a number above zero, not -2"},
        {std::numeric_limits<float>::quiet_NaN(), "framesBetweenUpdates must be a number above zero"},
        {std::numeric_limits<float>::infinity(), "framesBetweenUpdates must be a number above zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        TearDown();
        SetUp();
        Register(1, c.spacing);
        // Ten frames leave room for a wrongly accepted spacing to show itself by a call.
        Step(10);
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(log().Contains(c.line, Engine::LogLevel::Error));

        // A refused registration leaves an earlier one of the same callback where it was.
        manager->RegisterSteppedUpdate(typeid(Ticker), tickers[0]->function(), 1);
        // The refusal must come before the callback is taken out of its spacing-1 group, or the
        // next frame would make no call.
        manager->RegisterSteppedUpdate(typeid(Ticker), tickers[0]->function(), c.spacing);
        Step();
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(SteppedUpdateTest, AFailingCallbackIsLoggedKeepsItsTimeAndTheOthersStillRun) {
    Register(2, 1);
    int failures = 1;
    // Throws on the first call only, as failures drops from 1 to 0 there, so frame 2 shows how
    // ticker 0 recovers.
    tickers[0]->during = [&failures](Ticker&) {
        if (failures-- > 0) throw std::runtime_error("tick went wrong");
    };
    Step(2);
    EXPECT_TRUE(log().Contains("Stepped update callback failed: tick went wrong", Engine::LogLevel::Error));
    EXPECT_EQ(CalledIn(1), (std::vector<int>{0, 1}));
    ASSERT_EQ(CalledIn(2), (std::vector<int>{0, 1}));
    // The failed call in frame 1 did not use up its time, so ticker 0 gets frames 1 and 2
    // together, while ticker 1 gets just frame 2.
    EXPECT_NEAR(calls[2].timeDelta, 2 * Frame, 1e-5f) << "both periods";
    EXPECT_NEAR(calls[3].timeDelta, Frame, 1e-5f);
}

TEST_F(SteppedUpdateTest, CallbacksChangingTheirGroupUnderTheWalkNeitherHangNorStarveOthers) {
    struct Case {
        const char* name;
        std::function<void(SteppedUpdateManager&, Ticker&)> during;  // given to ticker 0
        std::vector<std::vector<int>> perFrame;
    };
    // Registering again puts ticker 0 behind ticker 1, hence 1, 0 from frame 2 on, but it must not
    // run twice in frame 1. Moved to spacing 2 during frame 1, it waits through frame 2 and runs
    // in frame 3.
    const std::vector<Case> cases = {
        {"removes itself",
         [](SteppedUpdateManager& m, Ticker& self) { m.UnregisterSteppedUpdate(typeid(Ticker), self.function()); },
         {{0, 1}, {1}, {1}}},
        {"registers itself again",
         [](SteppedUpdateManager& m, Ticker& self) { m.RegisterSteppedUpdate(typeid(Ticker), self.function(), 1); },
         {{0, 1}, {1, 0}, {1, 0}}},
        {"moves to a new spacing, whose group starts next frame",
         [](SteppedUpdateManager& m, Ticker& self) { m.RegisterSteppedUpdate(typeid(Ticker), self.function(), 2); },
         {{0, 1}, {1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Register(2, 1);
        // The manager is looked up when the hook runs, so it is the one made by this case's
        // SetUp().
        tickers[0]->during = [this, &c](Ticker& self) { c.during(*manager, self); };
        Step(static_cast<int>(c.perFrame.size()));
        for (std::size_t f = 0; f < c.perFrame.size(); ++f)
            EXPECT_EQ(CalledIn(static_cast<int>(f) + 1), c.perFrame[f]) << "frame " << f + 1;
    }
}

TEST_F(SteppedUpdateTest, EveryCallbackOfAGroupThatRegistersItselfAgainEachCallStillRunsEachFrame) {
    Register(3, 1);
    // Every call changes the group being walked. A walk that followed the moved entries could go
    // on without end, and one that lost its place could skip a ticker.
    for (auto& t : tickers)
        t->during = [this](Ticker& self) {
            manager->RegisterSteppedUpdate(typeid(Ticker), self.function(), 1);
        };
    Step(3);
    // Checks the number of calls only, not their order.
    for (int frame = 1; frame <= 3; ++frame) EXPECT_EQ(CalledIn(frame).size(), 3u) << "frame " << frame;
}

TEST_F(SteppedUpdateTest, CallbacksOnPausedGameTimeGatherNothing) {
    GameTime::Pause(true);
    // Ticker 0 runs on game time and ticker 1 on unpaused time, both at spacing 1.
    Register(1, 1, true);
    Register(1, 1, false);
    Step(3);
    // Pausing stops the gathering but not the calls: two callbacks over three frames still make
    // six.
    ASSERT_EQ(calls.size(), 6u);
    for (const Call& c : calls) EXPECT_FLOAT_EQ(c.timeDelta, c.callback == 0 ? 0.0f : Frame) << "frame " << c.frame;

    GameTime::Pause(false);
    Step(2);
    EXPECT_NEAR(calls.back().timeDelta, Frame, 1e-6f);
    EXPECT_NEAR(calls[calls.size() - 2].timeDelta, Frame, 1e-6f) << "game time runs again";
}

TEST_F(SteppedUpdateTest, UnregisteringRemovesFromBothPhasesAndUnknownOnesChangeNothing) {
    Register(2, 1);
    manager->RegisterSteppedLateUpdate(typeid(Ticker), tickers[0]->function(), 1);
    // The owner type is part of the match, so ticker 1's function under a different type removes
    // nothing.
    manager->UnregisterSteppedUpdate(typeid(int), tickers[1]->function());
    Ticker stranger{99, &calls, {}};
    manager->UnregisterSteppedUpdate(typeid(Ticker), stranger.function());
    // One call must clear ticker 0 from the late phase too; otherwise its id would appear in the
    // lists below.
    manager->UnregisterSteppedUpdate(typeid(Ticker), tickers[0]->function());
    Step(2);
    EXPECT_EQ(CalledIn(1), std::vector<int>{1});
    EXPECT_EQ(CalledIn(2), std::vector<int>{1});
}

namespace {

// Shared by the recorder component and the two lambdas, so calls from different phases land in one
// sequence. It outlives a test and has to be cleared before use.
std::vector<std::string>& Order() {
    static std::vector<std::string> order;
    return order;
}

class UpdateRecorder : public Engine::Behaviour {
protected:
    void Update() override { Order().push_back("Update"); }
};

class Stepper : public Framework::SteppedBehaviour {
public:
    // One entry per call, holding the time passed in, so its size is also the number of calls.
    std::vector<float> steps;
    void SteppedUpdate(float timeDelta) override { steps.push_back(timeDelta); }
};

}  // namespace

TEST_F(SteppedUpdateTest, TheLatePhaseRunsAfterEveryUpdate) {
    Order().clear();
    // Added after the manager, so that its Update is expected between the stepped phase and the
    // late one.
    Engine::SceneObject::Create("after the manager")->AddComponent<UpdateRecorder>();
    manager->RegisterSteppedUpdate(typeid(int), [](float) { Order().push_back("stepped"); }, 1);
    manager->RegisterSteppedLateUpdate(typeid(int), [](float) { Order().push_back("late"); }, 1);
    Step();
    EXPECT_EQ(Order(), (std::vector<std::string>{"stepped", "Update", "late"}));
}

TEST_F(SteppedUpdateTest, SteppedBehaviourRegistersWhileEnabledAtItsStepFrequency) {
    auto* stepper = Engine::SceneObject::Create("stepper")->AddComponent<Stepper>();
    Step(2);
    EXPECT_EQ(stepper->steps.size(), 2u) << "every frame at the default frequency";

    // Changing the frequency while enabled moves the running registration: six frames at 3 give
    // two calls.
    stepper->stepFrequency(3);
    EXPECT_FLOAT_EQ(stepper->stepFrequency(), 3);
    stepper->steps.clear();
    Step(6);
    ASSERT_EQ(stepper->steps.size(), 2u);
    EXPECT_NEAR(stepper->steps[1], 3 * Frame, 1e-5f);

    stepper->enabled(false);
    stepper->steps.clear();
    Step(6);
    EXPECT_TRUE(stepper->steps.empty());

    // The new value is kept although nothing is registered. Once enabled, a single frame brings a
    // call, which a frequency of 3 would not.
    stepper->stepFrequency(1);
    Step();
    EXPECT_TRUE(stepper->steps.empty()) << "a disabled one is not registered by a new frequency";
    stepper->enabled(true);
    Step();
    EXPECT_EQ(stepper->steps.size(), 1u);
}

TEST_F(SteppedUpdateTest, SteppedBehaviourWithoutAManagerStaysUnregistered) {
    // Takes the manager away at once, before the stepper wakes, and leaves the fixture's pointer
    // unusable for the rest of the test.
    Engine::Object::DestroyImmediate(manager->sceneObject());
    auto* stepper = Engine::SceneObject::Create("stepper")->AddComponent<Stepper>();
    Step(3);
    EXPECT_TRUE(stepper->steps.empty());
    // The stepper's attempt to register must not bring a manager into being.
    EXPECT_FALSE(SteppedUpdateManager::hasInstance());
}
