// Routines: each wait kind, stopping at destruction and deactivation, nesting and stepping by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/testing/EngineTest.h"

using Engine::Coroutine;
using Engine::Enumerator;
using Engine::Object;
using Engine::SceneObject;
using Engine::Time;

namespace {

// One list shared by the hosts and the tests. It outlives each test, so the fixture empties it.
// The fixture's own log() is a different thing: it holds the engine's messages.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Stamps each entry with the current frame, as in "f0@1", so one comparison checks both the order
// and the frame of every step.
void Mark(const std::string& what) { Log().push_back(what + "@" + std::to_string(Time::frameCount())); }

class Host : public Engine::Behaviour {
public:
    // Yielded by Async(). The first step runs inside StartCoroutine, so this must be set before
    // the routine is started.
    std::shared_ptr<Engine::AsyncOperation> operation;
    Coroutine other;

    // The tag is taken by value because the routine lives on after the call that made it, and a
    // reference could dangle after the first yield. A count of 2 logs tag0, tag1 and the end over
    // three steps. A count of 0 ends without yielding.
    Enumerator Frames(std::string tag, int count) {
        for (int i = 0; i < count; ++i) {
            Mark(tag + std::to_string(i));
            co_yield nullptr;
        }
        Mark(tag + " end");
    }
    Enumerator Seconds(float seconds) {
        Mark("wait");
        co_yield Engine::WaitForSeconds(seconds);
        Mark("waited");
    }
    Enumerator Fixed() {
        Mark("fixed wait");
        co_yield Engine::WaitForFixedUpdate();
        Mark("after fixed");
    }
    Enumerator EndOfFrame() {
        Mark("eof wait");
        co_yield Engine::WaitForEndOfFrame();
        Mark("eof");
    }
    // Takes the handle of a routine that was started separately, unlike Outer(), which yields a
    // sequence that nobody has started.
    Enumerator WaitFor(Coroutine routine) {
        Mark("await");
        co_yield routine;
        Mark("awaited");
    }
    Enumerator Outer() {
        Mark("outer");
        co_yield Frames("inner", 1);
        Mark("outer again");
    }
    Enumerator Async() {
        Mark("load");
        co_yield operation;
        Mark("loaded");
    }
    Enumerator SelfDestroy() {
        Mark("before");
        Object::Destroy(sceneObject());
        Mark("same step");  // the running step finishes up to its yield
        // The host is already marked for destruction here, so the routine is not resumed and the
        // mark below must not show up in any log.
        co_yield nullptr;
        Mark("never");
    }
    Enumerator Say(const char* text) {
        Mark(text);
        co_yield nullptr;
    }
    // The yield puts the throw in the second step, so the exception comes up while a frame is
    // running and not inside StartCoroutine.
    Enumerator Failing() {
        Mark("fail");
        co_yield nullptr;
        throw std::runtime_error("broken routine");
    }

    // These two marks show where in the frame a routine resumes relative to the host's own calls.
    void Update() override { Mark("Update"); }
    void LateUpdate() override { Mark("LateUpdate"); }

    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<Host, Engine::Behaviour>("RoutineHost");
        return info;
    }
};

class CoroutineTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::RegisterType<Host>();
        // Ten seconds is more game time than any test here covers, so fixed steps don't come along
        // with every frame. The test that needs them sets a shorter interval.
        Time::fixedDeltaTime(10.0f);
        host = SceneObject::Create("host")->AddComponent<Host>();
        // One frame passes so that the host has started. The tests therefore begin in frame 1,
        // from which all the expected frame numbers count, and the marks of that first frame are
        // dropped.
        Step();  // started
        Log().clear();
    }

    // The log without the per-frame calls.
    static std::vector<std::string> Marks() {
        // An rfind from position 0 tests for a prefix, so "Update@2" is dropped. A routine's own
        // mark must not begin with either word, or it would vanish too.
        std::vector<std::string> marks;
        for (const auto& m : Log())
            if (m.rfind("Update", 0) != 0 && m.rfind("LateUpdate", 0) != 0) marks.push_back(m);
        return marks;
    }

    Host* host = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace

// f0 is logged in frame 1 by the call itself. Each later step falls between Update and LateUpdate,
// and frame 4 shows that nothing runs after the end.
TEST_F(CoroutineTest, FirstStepRunsInsideTheCallAndTheNextAfterTheNextFramesUpdates) {
    host->StartCoroutine(host->Frames("f", 2));
    EXPECT_EQ(Log(), (Lines{"f0@1"}));
    Step(3);
    EXPECT_EQ(Log(), (Lines{"f0@1", "Update@2", "f1@2", "LateUpdate@2", "Update@3", "f end@3", "LateUpdate@3",
                            "Update@4", "LateUpdate@4"}));
}

TEST_F(CoroutineTest, WaitForSecondsFollowsTheScaledClock) {
    host->StartCoroutine(host->Seconds(0.5f));
    // 29 frames make about 0.483 s, just short of the wait. The thirtieth brings the count to
    // frame 31.
    Step(29);
    EXPECT_EQ(Marks(), (Lines{"wait@1"}));
    Step();
    EXPECT_EQ(Marks(), (Lines{"wait@1", "waited@31"})) << "30 frames of 1/60 s make 0.5 s";

    Log().clear();
    host->StartCoroutine(host->Seconds(0.1f));
    Time::timeScale(0);
    // Frames still count while time stands still: 31 plus 100 gives 131, and the six frames of 0.1
    // s after that end at 137.
    Step(100);
    EXPECT_EQ(Marks(), (Lines{"wait@31"})) << "frozen while the time scale is 0";
    Time::timeScale(1);
    Step(6);
    EXPECT_EQ(Marks().back(), "waited@137");
}

TEST_F(CoroutineTest, WaitKindsResumeAtTheirPointOfTheFrame) {
    // One fixed step per frame, so the single Step below contains the one that Fixed() waits for.
    Time::fixedDeltaTime(1.0f / 60.0f);
    host->StartCoroutine(host->EndOfFrame());
    host->StartCoroutine(host->Fixed());
    Step();
    // The end-of-frame wait started outside a frame ends at the end of the next one; the fixed wait after the
    // next fixed step, which comes before the Updates.
    EXPECT_EQ(Log(), (Lines{"eof wait@1", "fixed wait@1", "after fixed@2", "Update@2", "LateUpdate@2", "eof@2"}));
}

// Both entries of the second frame carry the same number: the waiter goes on in the frame in which
// the awaited routine ends, not one later.
TEST_F(CoroutineTest, AWaiterResumesDirectlyWhenTheAwaitedRoutineFinishes) {
    Coroutine inner = host->StartCoroutine(host->Frames("i", 1));
    host->StartCoroutine(host->WaitFor(inner));
    Step(2);
    EXPECT_EQ(Marks(), (Lines{"i0@1", "await@1", "i end@2", "awaited@2"}));
}

TEST_F(CoroutineTest, AWaiterOfAStoppedRoutineResumesAsIfItHadFinished) {
    Coroutine inner = host->StartCoroutine(host->Frames("i", 100));
    host->StartCoroutine(host->WaitFor(inner));
    Step();
    // Stopping happens between frames. The handle is done at once, but the waiter goes on only in
    // the next frame, 3, and "i end" is never logged.
    host->StopCoroutine(inner);
    EXPECT_TRUE(inner.isDone());
    Step();
    EXPECT_EQ(Marks(), (Lines{"i0@1", "await@1", "i1@2", "awaited@3"}));
}

TEST_F(CoroutineTest, WaitingForAnAlreadyFinishedRoutineResumesNextFrame) {
    // With a count of 0 the routine finishes inside StartCoroutine, before anyone waits for it.
    // The wait still costs one frame.
    Coroutine done = host->StartCoroutine(host->Frames("x", 0));
    EXPECT_TRUE(done.isDone());
    host->StartCoroutine(host->WaitFor(done));
    Step();
    EXPECT_EQ(Marks(), (Lines{"x end@1", "await@1", "awaited@2"}));
}

// No frame is lost on entering or leaving the nested sequence: inner0 shares frame 1 with its
// caller, and the caller goes on in the frame where the inner one ends.
TEST_F(CoroutineTest, ANestedSequenceRunsInPlaceAndItsCallerContinuesAtOnce) {
    host->StartCoroutine(host->Outer());
    EXPECT_EQ(Marks(), (Lines{"outer@1", "inner0@1"}));
    Step();
    EXPECT_EQ(Marks(), (Lines{"outer@1", "inner0@1", "inner end@2", "outer again@2"}));
}

TEST_F(CoroutineTest, AnAsyncOperationIsAwaitedUntilDone) {
    host->operation = std::make_shared<Engine::AsyncOperation>();
    host->StartCoroutine(host->Async());
    // Three frames lead to frame 4 with the operation still open. Complete() comes between frames,
    // so the routine sees it in frame 5.
    Step(3);
    EXPECT_EQ(Marks(), (Lines{"load@1"}));
    host->operation->Complete();
    Step();
    EXPECT_EQ(Marks(), (Lines{"load@1", "loaded@5"}));
}

TEST_F(CoroutineTest, RoutinesStopAtTheMomentOfDestroyOrDeactivationButNotOnDisable) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
        // Whether the routine should still be running after act.
        bool keepsRunning;
    };
    const Case cases[] = {
        {"Destroy of the object", [](Host* h) { Object::Destroy(h->sceneObject()); }, false},
        {"Destroy of the component", [](Host* h) { Object::Destroy(h); }, false},
        {"deactivation", [](Host* h) { h->sceneObject()->SetActive(false); }, false},
        {"deactivation of the parent",
         [](Host* h) {
             SceneObject* parent = SceneObject::Create("parent");
             h->transform()->SetParent(parent->transform());
             // Only the parent is switched off. The host becomes inactive through it, and that
             // must stop the routine as well.
             parent->SetActive(false);
         },
         false},
        {"disabling", [](Host* h) { h->enabled(false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host, because most of them leave it destroyed or inactive.
        Host* h = SceneObject::Create("h")->AddComponent<Host>();
        // A hundred frames are far more than the one stepped below, so the routine can't be done
        // merely by reaching its end.
        Coroutine routine = h->StartCoroutine(h->Frames("r", 100));
        c.act(h);
        EXPECT_EQ(routine.isDone(), !c.keepsRunning) << "at once, before the frame ends";
        Step();
        // The host may be gone by now, so only the handle is asked.
        EXPECT_EQ(routine.isDone(), !c.keepsRunning);
    }
}

TEST_F(CoroutineTest, ARoutineDestroyingItsOwnHostFinishesItsStep) {
    // The whole first step, Destroy included, runs inside this call, so the handle is already done
    // when it returns.
    Coroutine routine = host->StartCoroutine(host->SelfDestroy());
    EXPECT_TRUE(routine.isDone());
    Step(2);
    EXPECT_EQ(Marks(), (Lines{"before@1", "same step@1"}));
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsRefused) {
    host->sceneObject()->SetActive(false);
    Coroutine routine = host->StartCoroutine(host->Frames("r", 1));
    // A refused start gives an empty handle, which tests as false. The body does not run at all,
    // so the marks stay empty and only the engine's log tells of it.
    EXPECT_FALSE(routine);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(log().Contains("couldn't be started", Engine::LogLevel::Error));
}

TEST_F(CoroutineTest, AFailingRoutineIsLoggedAndEnds) {
    Coroutine routine = host->StartCoroutine(host->Failing());
    // The first frame brings the exception, the second shows that frames go on after it.
    Step(2);
    EXPECT_TRUE(routine.isDone());
    EXPECT_TRUE(log().Contains("broken routine", Engine::LogLevel::Error));
}

TEST_F(CoroutineTest, AnEnumeratorCanBeSteppedByHandAndIsNamedAfterItsFunction) {
    // Calling the function only creates the sequence. Without StartCoroutine no host steps it, and
    // the test does so itself.
    Enumerator e = host->Seconds(2);
    EXPECT_STREQ(e.name(), "Seconds");
    EXPECT_TRUE(Log().empty()) << "nothing runs before the first step";
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().kind(), Engine::YieldValue::Kind::Seconds);
    EXPECT_FLOAT_EQ(e.Current().seconds(), 2);
    // Stepping by hand does not honour the wait: the caller gets the two seconds as a value and
    // may go on at once, so both marks fall in frame 1. Once finished, further calls keep
    // returning false and run nothing again.
    EXPECT_FALSE(e.MoveNext());
    EXPECT_TRUE(e.isDone());
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(Marks(), (Lines{"wait@1", "waited@1"}));
    // A name given at the start replaces the function's name, and the handle still knows it
    // although this routine ended within the call.
    EXPECT_EQ(host->StartCoroutine(host->Frames("n", 0), "custom").name(), "custom");
    EXPECT_STREQ(host->Say("hello").name(), "Say") << "named after the function, not its text argument";
}
