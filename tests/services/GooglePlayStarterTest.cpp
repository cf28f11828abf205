// The start-up scene from its file: it waits for the expansion content, polling every half second, shows its message
// while the content is missing and loads the title once it is there; the splash covers the screen; the back key
// sends the game to the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/input/Input.h"
#include "engine/platform/AndroidJava.h"
#include "engine/platform/Device.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Texture.h"
#include "services/GooglePlayStarter.h"
#include "tests/services/StartUpSceneTest.h"

namespace {

using Engine::LogLevel;

class GooglePlayStarterTest : public StartUpSceneTest {
protected:
    GooglePlayStarter* Starter() { return On<GooglePlayStarter>("Splash Camera"); }

    // Steps until the scene is active; the game time it came at, or a negative number after the frames run out.
    float StepUntilScene(const std::string& scene, int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            if (Scene() == scene) return Engine::Time::time();
        }
        return -1;
    }

    // Steps until the log holds the line; the game time it came at, or a negative number.
    float StepUntilLogged(const std::string& line, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (log().Contains(line)) return Engine::Time::time();
            Step();
        }
        return log().Contains(line) ? Engine::Time::time() : -1;
    }
};

TEST_F(GooglePlayStarterTest, WithTheContentPresentTheTitleLoadsAfterTheFirstHalfSecondPoll) {
    LoadBoot();
    ASSERT_NE(Starter(), nullptr) << "the boot scene's camera carries the start-up check";
    const float checked = StepUntilLogged("Checking for expansion file...", 5);
    ASSERT_GE(checked, 0);
    // Loaded in frame 1, started in frame 2, and the routine's first wait is one frame.
    EXPECT_NEAR(checked, 3.0f / 60, 1e-4f) << "the check starts one frame after the component starts";

    const float titleAt = StepUntilScene("Intro", 60);  // the scene it goes on to, the start-up intro
    ASSERT_GE(titleAt, 0) << "the start-up check never loaded the title";
    // The first attempt finds the marker and still waits its half second.
    EXPECT_GE(titleAt - checked, GooglePlayStarter::PollSeconds - 1e-4f);
    EXPECT_LE(titleAt - checked, GooglePlayStarter::PollSeconds + 2.5f / 60);
    EXPECT_TRUE(log().Contains("Expansion file was loaded"));
    EXPECT_EQ(log().Count(LogLevel::Warning), 0);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(GooglePlayStarterTest, WithoutTheContentTheMessageShowsUntilItArrives) {
    Engine::ExpansionContent::present(false);
    LoadBoot();
    Engine::Ref<Engine::GuiText> message = Starter()->_errorMessage;
    ASSERT_NE(message.get(), nullptr) << "the boot scene gives the start-up check its message";

    Step(180);
    EXPECT_EQ(Scene(), "Boot") << "the start-up scene keeps waiting";
    EXPECT_NE(message->text(), "") << "the message stays on screen while the content is missing";
    EXPECT_TRUE(log().Contains("Checking for expansion file..."));
    EXPECT_FALSE(log().Contains("Expansion file was loaded"));
    EXPECT_EQ(log().Count(LogLevel::Error), 0) << "a poll that finds nothing is not a failed load";

    // A finished download mounts the content; the next poll finds it.
    Engine::ExpansionContent::present(true);
    const float arrived = Engine::Time::time();
    const float titleAt = StepUntilScene("Intro", 90);
    ASSERT_GE(titleAt, 0);
    EXPECT_LE(titleAt - arrived, 2 * GooglePlayStarter::PollSeconds + 2.5f / 60);
    EXPECT_TRUE(log().Contains("Expansion file was loaded"));
}

// A start-up scene that names no scene to go on to empties its message and says so, rather than asking for a scene
// with no name.
TEST_F(GooglePlayStarterTest, NoFirstSceneEmptiesTheMessageAndLogsTheFault) {
    LoadBoot();
    Starter()->_firstSceneToLoad.clear();
    Engine::Ref<Engine::GuiText> message = Starter()->_errorMessage;
    Step(60);
    EXPECT_EQ(Scene(), "Boot");
    ASSERT_NE(message.get(), nullptr);
    EXPECT_EQ(message->text(), "") << "loading went on, so the message is emptied";
    EXPECT_TRUE(log().Contains("names no first scene to load", LogLevel::Error));
}

TEST_F(GooglePlayStarterTest, TheBackKeySendsTheGameToTheBackgroundAndItKeepsRunning) {
    Engine::ExpansionContent::present(false);
    LoadBoot();
    Engine::Input::QueueKey(Engine::KeyCode::Escape, true);
    Step();
    EXPECT_EQ(Engine::PlayerActivity::backgroundRequests(), 1);
    EXPECT_TRUE(Engine::PlayerActivity::inBackground());
    const auto calls = Engine::AndroidJava::CallsOf(Engine::PlayerActivity::ClassName, "moveTaskToBack");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].arguments.size(), 1u);
    EXPECT_TRUE(Engine::JavaValueAs<bool>(calls[0].arguments[0])) << "moveTaskToBack(true)";
    EXPECT_FALSE(Engine::Application::isQuitRequested()) << "the process keeps running in the background";

    Step(2);  // held, not pressed again
    EXPECT_EQ(Engine::PlayerActivity::backgroundRequests(), 1);
    EXPECT_EQ(Scene(), "Boot");
}

// The splash keeps its aspect ratio and covers the screen, overflowing in one direction; sizes are in the camera's
// units (its orthographic size is 5, so the view is 10 high).
TEST_F(GooglePlayStarterTest, TheSplashCoversEveryScreenShape) {
    struct Case {
        const char* name;
        int textureWidth, textureHeight;  // 0: the scene's own splash, 2048 by 1024
        int screenWidth, screenHeight;
        float width, height;
    };
    const std::vector<Case> cases = {
        {"a square splash on a screen twice as wide: the width both ways", 512, 512, 2000, 1000, 20, 20},
        {"a square splash on a screen twice as high: the height both ways", 512, 512, 1000, 2000, 10, 10},
        {"the 2:1 splash on 16:9: the height", 0, 0, 1920, 1080, 20, 10},
        {"the 2:1 splash on a wider screen: the width", 0, 0, 2560, 1080, 23.703704f, 11.851852f},
        {"the 2:1 splash on 4:3: the height", 0, 0, 2048, 1536, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        if (c.textureWidth > 0) {
            auto square = std::make_unique<Engine::Texture2D>();
            square->width = c.textureWidth;
            square->height = c.textureHeight;
            Engine::Texture2D* texture = square.get();
            ASSERT_TRUE(Engine::Resources::Add("Tests/SquareSplash", std::move(square)));
            Engine::Material* material = Engine::Resources::Load<Engine::Material>("Boot/Splash");
            ASSERT_NE(material, nullptr);
            material->mainTexture(texture);
        }
        LoadBoot(c.screenWidth, c.screenHeight);
        const Engine::GuiSprite* splash = On<Engine::GuiSprite>("Splash Camera/Splash");
        ASSERT_NE(splash, nullptr);
        EXPECT_NEAR(splash->width(), c.width, 1e-3f);
        EXPECT_NEAR(splash->height(), c.height, 1e-3f);
        EXPECT_EQ(log().Count(LogLevel::Warning), 0);
    }
}

// The splash is fitted every frame, to the adjuster's camera or, once there is none, to the engine's screen.
TEST_F(GooglePlayStarterTest, TheSplashFollowsTheScreenWithOrWithoutTheAdjuster) {
    Engine::ExpansionContent::present(false);
    LoadBoot(1920, 1080);
    const Engine::GuiSprite* splash = On<Engine::GuiSprite>("Splash Camera/Splash");
    ASSERT_NE(splash, nullptr);
    Engine::Screen::SetResolution(2560, 1080);
    Step();
    EXPECT_NEAR(splash->width(), 23.703704f, 1e-3f);

    Engine::Object::Destroy(Find("SafeArea"));
    Step();
    Engine::Screen::SetResolution(1920, 1080);
    Step();
    EXPECT_NEAR(splash->width(), 20, 1e-3f);
    EXPECT_NEAR(splash->height(), 10, 1e-3f);
    EXPECT_EQ(log().Count(LogLevel::Warning), 0);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

}  // namespace
