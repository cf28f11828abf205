// Killable routine handles: their life on the routine holder, killing one, killing all, and losing the holder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/testing/EngineTest.h"
#include "framework/Routine.h"
#include "framework/RoutineHolder.h"
#include "framework/RoutineRunner.h"
#include "framework/FrameworkTypes.h"
#include "framework/RoutineUtils.h"

using Engine::Coroutine;
using Engine::Enumerator;
using Engine::Object;
using Engine::Ref;
using Engine::SceneObject;

namespace {

using Lines = std::vector<std::string>;
using Handles = std::vector<std::shared_ptr<Routine>>;

// Drives routine handles frame by frame and checks what they leave behind. The test functions
// write a tag and the current frame number into one shared trace, which is compared line by line,
// while the holder's list and the count of its runners show whether handles are still kept. SetUp
// steps once after clearing the trace, so work started at the top of a test is marked with frame
// 1. Start runs a function's first step inside the call, and each engine step brings the next one.
Lines& Trace() {
    static Lines trace;
    return trace;
}

void Mark(const std::string& what) {
    Trace().push_back(what + "@" + std::to_string(Engine::Time::frameCount()));
}

// Marks each step: "tag0", "tag1", ... one frame apart, then "tag end".
Enumerator Frames(std::string tag, int frames) {
    // With frames 0 the loop is skipped, so the function ends inside its first step.
    for (int i = 0; i < frames; ++i) {
        Mark(tag + std::to_string(i));
        co_yield nullptr;
    }
    Mark(tag + " end");
}

// Kills its own handle at its second step.
Enumerator KillsItsOwnHandle(std::shared_ptr<std::shared_ptr<Routine>> handle) {
    Mark("first");
    // The first step runs inside Start, before its result has been stored in *handle, so the kill
    // has to wait for the second.
    co_yield nullptr;
    (*handle)->Kill();
    Mark("after kill");
    // Killing does not cut the running step short; the function ends only at this yield, which
    // never resumes.
    co_yield nullptr;
    Mark("never");
}

Enumerator Awaits(Coroutine routine) {
    Mark("await");
    co_yield routine;
    Mark("awaited");
}

class RoutineTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Framework::RegisterTypes();
        Trace().clear();
        Step();
    }

    static const Handles& Listed() { return RoutineHolder::instance()->activeRoutines(); }

    // Runners on the holder's object whose destruction has not been asked for.
    static int LiveRunners() {
        int live = 0;
        // A killed runner may stay among the components until the frame is over, so those already
        // on their way out are not counted.
        for (const RoutineRunner* r : RoutineHolder::instance()->sceneObject()->GetComponents<RoutineRunner>())
            live += !r->isDestroyed();
        return live;
    }
};

}  // namespace

TEST_F(RoutineTest, AHandleRunsFromItsStartUntilItsFunctionEnds) {
    std::shared_ptr<Routine> handle = Routine::Start(Frames("f", 3));
    EXPECT_EQ(Trace(), Lines{"f0@1"}) << "the first step runs inside the call";
    EXPECT_TRUE(handle->isRunning());
    EXPECT_EQ(Listed(), Handles{handle});
    EXPECT_EQ(LiveRunners(), 1);
    SceneObject* holder = SceneObject::Find("_Singletons");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(RoutineHolder::instance()->transform()->parent(), holder->transform());

    // Taken while the handle runs, because its routine() is empty once it has ended; this copy can
    // still be asked then.
    Coroutine wrapper = handle->routine();
    ASSERT_TRUE(wrapper);
    SceneObject::Create("waiter")->AddComponent<RoutineRunner>()->StartCoroutine(Awaits(wrapper));
    Step(2);
    EXPECT_TRUE(handle->isRunning());
    EXPECT_EQ(Listed(), Handles{handle});

    Step();
    EXPECT_FALSE(handle->isRunning());
    EXPECT_FALSE(handle->routine());
    EXPECT_TRUE(wrapper.isDone());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(LiveRunners(), 0) << "the runner goes with the handle";
    EXPECT_EQ(Trace(), (Lines{"f0@1", "await@1", "f1@2", "f2@3", "f end@4", "awaited@4"}))
        << "a routine waiting on the handle resumes once the function has ended";
}

TEST_F(RoutineTest, KillAllRoutinesStopsEveryHandleAtOnce) {
    Handles handles;
    for (const char* tag : {"a", "b", "c"})
        handles.push_back(Routine::Start(Frames(tag, 100)));
    // Routines of the RoutineUtils host are not handles; killing all handles leaves them running.
    Coroutine utility = RoutineUtils::WaitForRealSeconds(100);
    Step();
    EXPECT_EQ(Listed(), handles);
    EXPECT_EQ(LiveRunners(), 3);
    // From here on a line in the trace can only come from a function that outlived the kill.
    Trace().clear();

    Routine::KillAllRoutines();
    for (const auto& handle : handles) {
        EXPECT_FALSE(handle->isRunning());
        EXPECT_FALSE(handle->routine());
    }
    // Checked before the next step: list and runners are cleared by the call itself.
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(LiveRunners(), 0);
    Step(3);
    EXPECT_TRUE(Trace().empty()) << "no killed function takes another step";
    EXPECT_FALSE(utility.isDone());
}

TEST_F(RoutineTest, AFunctionKillingItsOwnHandleEndsWithThatStep) {
    auto handle = std::make_shared<std::shared_ptr<Routine>>();
    *handle = Routine::Start(KillsItsOwnHandle(handle));
    // Stays valid after the kill, since the test's own pointer still owns the handle when the
    // holder has dropped it.
    Routine& routine = **handle;
    Step();
    EXPECT_FALSE(routine.isRunning());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(LiveRunners(), 0);
    Step(3);
    EXPECT_EQ(Trace(), (Lines{"first@1", "after kill@2"}));
}

TEST_F(RoutineTest, KillOnAHandleThatDoesNotRunDoesNothing) {
    std::shared_ptr<Routine> bystander = Routine::Start(Frames("b", 100));

    std::shared_ptr<Routine> never = Routine::Start(Enumerator{});
    EXPECT_FALSE(never->isRunning());
    EXPECT_FALSE(never->routine());
    EXPECT_EQ(LiveRunners(), 1) << "a null routine gets no runner";

    // Its function has already finished inside Start; the handle learns of it one frame later.
    std::shared_ptr<Routine> ended = Routine::Start(Frames("e", 0));
    EXPECT_TRUE(ended->isRunning()) << "the wrapper ends it at its second step, in the next frame";
    Step();
    EXPECT_FALSE(ended->isRunning());

    std::shared_ptr<Routine> killed = Routine::Start(Frames("k", 100));
    killed->Kill();

    // Three ways of not running: never started, ended by itself, killed. Each gets two kills, and
    // the bystander must come through all six untouched.
    for (const auto& handle : {never, ended, killed}) {
        handle->Kill();
        handle->Kill();
        EXPECT_FALSE(handle->isRunning());
    }
    EXPECT_TRUE(bystander->isRunning());
    EXPECT_EQ(Listed(), Handles{bystander});
    EXPECT_EQ(LiveRunners(), 1);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(RoutineTest, AHandleLetGoByItsStarterRunsOnAcrossASceneLoad) {
    Engine::SceneManager::Register("RoutineNextLevel", [] { SceneObject::Create("level object"); });
    // The returned handle is dropped at once, so the test holds nothing that could keep it alive.
    Routine::Start(Frames("loose", 3));
    EXPECT_EQ(Listed().size(), 1u) << "the holder keeps the handle";
    Engine::SceneManager::LoadScene("RoutineNextLevel");
    // The scene changes within this step, and loose1 still appears at frame 2: no frame is lost to
    // the load.
    Step();
    ASSERT_NE(SceneObject::Find("level object"), nullptr);
    EXPECT_EQ(Listed().size(), 1u);
    Step(2);
    EXPECT_EQ(Trace(), (Lines{"loose0@1", "loose1@2", "loose2@3", "loose end@4"}));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(RoutineTest, LosingTheHolderStopsItsHandlesAndTheNextHandleMakesANewHolder) {
    std::shared_ptr<Routine> old = Routine::Start(Frames("old", 100));
    Ref<SceneObject> oldHolder(RoutineHolder::instance()->sceneObject());
    Object::Destroy(oldHolder.get());

    // In the same frame: the going holder no longer counts.
    std::shared_ptr<Routine> fresh = Routine::Start(Frames("new", 2));
    EXPECT_TRUE(fresh->isRunning());
    // instance() has to pass over the holder that is being destroyed but still exists until the
    // next step, or the new handle would go down with it.
    ASSERT_NE(RoutineHolder::instance()->sceneObject(), oldHolder.get());
    Step();
    EXPECT_FALSE(oldHolder);
    EXPECT_FALSE(old->isRunning()) << "its runner went with the old holder";
    EXPECT_EQ(Listed(), Handles{fresh});
    Step(2);
    EXPECT_FALSE(fresh->isRunning());
    // old has only its first line: its runner was gone before a second step.
    EXPECT_EQ(Trace(), (Lines{"old0@1", "new0@1", "new1@2", "new end@3"}));
}

TEST_F(RoutineTest, ShuttingDownWithLiveHandlesStopsThemQuietly) {
    // The test keeps both handles so they can still be asked after the engine has shut down.
    Handles handles{Routine::Start(Frames("a", 100)), Routine::Start(Frames("b", 100))};
    Engine::EngineLoop::Shutdown();
    for (const auto& handle : handles)
        EXPECT_FALSE(handle->isRunning());
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Warning), 0) << "no holder is made again while the engine stops";
}
