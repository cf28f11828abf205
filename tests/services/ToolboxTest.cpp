// Quitting: on Android the game goes to the background through the player activity and keeps running; elsewhere,
// or with no activity to ask, the application quits.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/Device.h"
#include "engine/testing/EngineTest.h"
#include "services/Toolbox.h"

namespace {

using Engine::LogLevel;

// Runs Toolbox::Quit once per row of a table and checks that exactly one of the two outcomes
// follows, a background request or a quit request. Each row restarts the engine, then sets the
// platform and the activity before the call.
class ToolboxTest : public Engine::Testing::EngineTest {};

TEST_F(ToolboxTest, QuitGoesToTheBackgroundOnAndroidAndQuitsElsewhere) {
    struct Case {
        const char* name;
        Engine::RuntimePlatform platform;
        bool noActivity;
        // Expected both of the activity's own counter and of the listener, so a request that is
        // counted but not announced fails.
        int backgroundRequests;
        bool quits;
    };
    const Case cases[] = {
        {"Android", Engine::RuntimePlatform::Android, false, 1, false},
        {"Android without a current activity", Engine::RuntimePlatform::Android, true, 0, true},
        {"a desktop", Engine::RuntimePlatform::LinuxPlayer, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The desktop row expects no warning, so one left by the row before it would fail the
        // check.
        log().Clear();
        Engine::Application::platform(c.platform);
        if (c.noActivity)
            Engine::AndroidJavaClass(Engine::PlayerActivity::ClassName)
                .SetStatic(Engine::PlayerActivity::CurrentActivityField, std::shared_ptr<Engine::AndroidJavaObject>());
        int heard = 0;
        Engine::PlayerActivity::movedToBackground().AddListener([&heard] { ++heard; });

        Toolbox::Quit();
        EXPECT_EQ(Engine::PlayerActivity::backgroundRequests(), c.backgroundRequests);
        EXPECT_EQ(heard, c.backgroundRequests);
        EXPECT_EQ(Engine::Application::isQuitRequested(), c.quits);
        // The warning belongs to the fallback on Android alone; a desktop quits without one.
        EXPECT_EQ(log().Contains("no current activity", LogLevel::Warning), c.noActivity);
    }
}

}  // namespace
