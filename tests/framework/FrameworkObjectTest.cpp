// The framework object: persistence and frame rate, its duplicates, and the queued memory purge.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/EngineTest.h"
#include "framework/FrameworkObject.h"

using Engine::LogLevel;
using Engine::Ref;
using Engine::SceneObject;

namespace {

// Drives the framework object through a test engine run and judges it by its static flag, its
// counter and the log. A request logs a warning and sets the flag; with a live instance it also
// raises the counter, and the fifth one purges, which clears both. The flag is static and works
// without an instance, while the counter belongs to the component, so the tests read the two
// separately. Purges are counted by an exact log line, so changing that text in the framework
// breaks the counts here.
class FrameworkObjectTest : public Engine::Testing::EngineTest {
protected:
    // Adds each comparison as 0 or 1. Level and whole text must both match, so a longer line
    // containing the text does not count.
    int Lines(const std::string& text, LogLevel level) {
        int count = 0;
        for (const auto& e : log().entries())
            count += e.level == level && e.text == text;
        return count;
    }
    int Purges() { return Lines("Unloading unused assets...", LogLevel::Log); }
};

}  // namespace

TEST_F(FrameworkObjectTest, WakingMakesItPersistentAndSetsTheFrameRate) {
    SceneObject* object = SceneObject::Create("Framework");
    FrameworkObject* framework = object->AddComponent<FrameworkObject>();
    EXPECT_EQ(FrameworkObject::instance(), framework);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(object->scene().name(), "DontDestroyOnLoad");
}

TEST_F(FrameworkObjectTest, ASecondOneIsDestroyedAtOnceAndChangesNothing) {
    FrameworkObject* first = SceneObject::Create("first")->AddComponent<FrameworkObject>();
    // 30 differs from the 60 set on waking, so a second set-up would show as a changed rate.
    Engine::Application::targetFrameRate(30);
    Ref<SceneObject> second(SceneObject::Create("second"));
    second->AddComponent<FrameworkObject>();  // the returned pointer dangles: the copy is gone when the call returns
    EXPECT_FALSE(second) << "destroyed inside the call, not at the end of the frame";
    EXPECT_EQ(FrameworkObject::instance(), first);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 30) << "the copy ran none of its set-up";
    // A frame later the first instance must still be registered, so nothing the copy leaves behind
    // may clear it.
    Step();
    EXPECT_EQ(FrameworkObject::instance(), first);
}

TEST_F(FrameworkObjectTest, FifthRequestPurgesAndResetsTheCounter) {
    FrameworkObject* framework = SceneObject::Create("Framework")->AddComponent<FrameworkObject>();
    // Read as a baseline, so that just the unloads caused by the requests below are compared.
    const int unloadsBefore = Engine::Resources::unloadCount();
    struct Row {
        int counter;
        int purges;
        bool queued;
    };
    // Request five takes the counter from 4 to 5, which purges and leaves 0 with the flag clear;
    // request six starts again at 1.
    const Row afterRequest[] = {{1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {0, 1, false}, {1, 1, true}};
    int request = 0;
    for (const Row& row : afterRequest) {
        ++request;
        SCOPED_TRACE("request " + std::to_string(request));
        FrameworkObject::QueueMemoryPurge();
        EXPECT_EQ(Lines("Memory Purge Queued", LogLevel::Warning), request);
        EXPECT_EQ(framework->queueCounter, row.counter);
        EXPECT_EQ(Purges(), row.purges);
        EXPECT_EQ(Engine::Resources::unloadCount() - unloadsBefore, row.purges);
        EXPECT_EQ(FrameworkObject::purgeQueued, row.queued);
    }
}

TEST_F(FrameworkObjectTest, WithoutAFrameworkObjectRequestsOnlySetTheFlag) {
    // Six requests are more than the five that purge when an instance is there to count them.
    for (int i = 0; i < 6; ++i)
        FrameworkObject::QueueMemoryPurge();
    EXPECT_EQ(Purges(), 0);
    EXPECT_TRUE(FrameworkObject::purgeQueued);

    FrameworkObject::PurgeIfQueued();
    EXPECT_EQ(Purges(), 1);
    EXPECT_FALSE(FrameworkObject::purgeQueued);
    FrameworkObject::PurgeIfQueued();
    EXPECT_EQ(Purges(), 1) << "nothing asked for since the last purge";
}

TEST_F(FrameworkObjectTest, PurgeIfQueuedResetsTheCounter) {
    FrameworkObject* framework = SceneObject::Create("Framework")->AddComponent<FrameworkObject>();
    FrameworkObject::QueueMemoryPurge();
    FrameworkObject::QueueMemoryPurge();
    FrameworkObject::PurgeIfQueued();
    EXPECT_EQ(Purges(), 1);
    EXPECT_EQ(framework->queueCounter, 0);
    // With two requests before the purge, a counter left at 2 would reach five on the third of
    // these four.
    for (int i = 0; i < 4; ++i)
        FrameworkObject::QueueMemoryPurge();
    EXPECT_EQ(Purges(), 1) << "counting starts again after a purge";
}

TEST_F(FrameworkObjectTest, MessagesWithATextReachTheFrameworkObject) {
    SceneObject* object = SceneObject::Create("Framework");
    FrameworkObject* framework = object->AddComponent<FrameworkObject>();
    // The text arrives once as a literal and once as a std::string; both forms must reach the
    // handler.
    object->SendMessage("QueueMemoryPurge", "level loaded");
    object->SendMessage("QueueMemoryPurge", std::string("menu shown"));
    EXPECT_EQ(framework->queueCounter, 2);
    EXPECT_TRUE(FrameworkObject::purgeQueued);
    // This message purges at the second request, without waiting for a fifth.
    object->SendMessage("PurgeUnusedAssets", "low memory");
    EXPECT_EQ(Purges(), 1);
    EXPECT_EQ(framework->queueCounter, 0);
    EXPECT_FALSE(FrameworkObject::purgeQueued);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(FrameworkObjectTest, TheQueuedFlagStartsClearInEveryEngineRun) {
    FrameworkObject::QueueMemoryPurge();
    // Stops here if the flag was not set, since the check after the restart would then prove
    // nothing.
    ASSERT_TRUE(FrameworkObject::purgeQueued);
    Restart();
    EXPECT_FALSE(FrameworkObject::purgeQueued);
}
