// The start-up intro from the game's own scene files: the start-up check hands over to the intro cutscene, whose
// first shot is named by the build's publisher, whose shots play their sting as they start, and which goes on to the
// boot scene and the title without drawing on the game's random state; skippable, and its touch skip button hidden on
// builds without a touch screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"
#include "game/Cutscene.h"
#include "game/CutsceneController.h"
#include "game/GameSession.h"
#include "menus/TitleMenu.h"
#include "registration/RegisterGameTypes.h"

namespace {

const std::filesystem::path SourceAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

class IntroTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        Engine::Resources::SetRoot(SourceAssets);
    }

    // A copy of the game's assets with the build settings' items replaced: every other resource and scene is the
    // game's own.
    void UseBuildSettings(const std::string& items) {
        const std::filesystem::path root = dataFolder() / "assets";
        std::filesystem::remove_all(root);
        // Copied, not linked: the resources refuse a link that leads out of their folder.
        std::filesystem::create_directories(root);
        std::filesystem::copy(SourceAssets / "Scenes", root / "Scenes", std::filesystem::copy_options::recursive);
        std::filesystem::copy(SourceAssets / "Resources", root / "Resources", std::filesystem::copy_options::recursive);
        std::filesystem::remove(root / "Resources" / "BuildConfig.json");
        std::ofstream(root / "Resources" / "BuildConfig.json")
            << R"({"type": "BuildConfig", "_name": "Test", "_items": [)" << items << "]}";
        // The expansion content's marker, which the device mounted under the first root.
        std::ofstream(root / "Resources" / "DownloadCheck.txt") << "expansion content";
        Engine::Resources::SetRoot(root);
    }

    static std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }

    bool StepUntilScene(const std::string& scene, int frames) {
        for (int i = 0; i < frames && Scene() != scene; ++i)
            Step();
        return Scene() == scene;
    }

    // A fresh engine on the game's assets, with these build settings' items (none: the game's own), booted to the
    // intro.
    CutsceneController* BootToIntroWith(const std::string& items) {
        Restart();
        RegisterGameTypes();
        Engine::Resources::SetRoot(SourceAssets);
        if (!items.empty()) UseBuildSettings(items);
        return BootToIntro();
    }
    // Boots from the first scene until the intro's controller has started its first shot.
    CutsceneController* BootToIntro() {
        Engine::SceneManager::LoadScene("Boot");
        if (!StepUntilScene("Intro", 120)) return nullptr;
        for (int i = 0; i < 10; ++i) {
            CutsceneController* controller = CutsceneController::instance();
            Step();
            if (controller && controller->running()) {
                Step();  // the first shot, switched on in that frame, starts its components in this one
                return controller;
            }
        }
        return nullptr;
    }

    // Whether a channel of the sound manager plays the intro's sting now.
    static bool StingPlays() {
        for (const Engine::AudioSource* source : Engine::FindObjectsOfType<Engine::AudioSource>()) {
            const Engine::AudioClip* clip = source->clip.get();
            if (clip && clip->name() == "Intro_Sting" && source->isPlaying()) return true;
        }
        return false;
    }

    static std::string ShotOnScreen() {
        for (const Cutscene* shot : Engine::FindObjectsOfType<Cutscene>())
            if (shot->sceneObject()->activeInHierarchy()) return shot->sceneObject()->name();
        return "";
    }
};

// The build's publisher names the first shot; both names are shot templates the intro can play.
TEST_F(IntroTest, ThePublisherSettingNamesTheFirstShot) {
    struct Case {
        const char* label;
        std::string items;  // empty: the game's own build settings
        std::string firstShot;
    };
    const std::vector<Case> cases = {
        {"the game's build (its publisher is not Marrowick)", "", "Game Intro_NO_MW"},
        {"a Marrowick build",
         R"({"key": "platform", "val": "Android"}, {"key": "publisher", "val": "Marrowick Games"})", "Game Intro"},
        {"a build without a publisher", R"({"key": "platform", "val": "Android"})", "Game Intro_NO_MW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CutsceneController* controller = BootToIntroWith(c.items);
        ASSERT_NE(controller, nullptr) << "the start-up check goes on to the intro, which starts";
        ASSERT_FALSE(controller->cutsceneShots().empty());
        EXPECT_EQ(controller->cutsceneShots().front().name, c.firstShot);
        ASSERT_NE(controller->cutsceneShots().front().cutscene.get(), nullptr) << "its template was found and made";
        EXPECT_EQ(ShotOnScreen(), controller->cutsceneShots().front().cutscene.get()->sceneObject()->name());
    }
}

// The whole intro: each shot in turn with its sting as it starts, then the boot scene and the title; the game's
// random state is where it was when the intro began.
TEST_F(IntroTest, TheShotsPlayInTurnThenTheTitleComesUpWithTheRandomStateUntouched) {
    Engine::Random::InitState(1234);
    CutsceneController* controller = BootToIntro();
    ASSERT_NE(controller, nullptr);
    const Engine::Random::State before = Engine::Random::state();
    const Engine::Ref<CutsceneController> live(controller);
    EXPECT_TRUE(StingPlays()) << "the first shot plays its sting as it starts";

    std::vector<std::string> shown;
    while (live && live->running() && shown.size() < 10) {
        const std::string now = ShotOnScreen();
        if (!now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
        Step();
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Game Intro_NO_MW"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("Intro_TitleCard"), std::string::npos) << shown[1];

    ASSERT_TRUE(StepUntilScene("Start", 30)) << "the intro goes on to the boot scene";
    EXPECT_EQ(Engine::Random::state(), before) << "the intro drew on the game's random numbers";
    ASSERT_TRUE(StepUntilScene("MainMenu", 30)) << "and the boot scene to the title";
    Step(2);
    EXPECT_TRUE(TitleMenu::hasInstance());
}

// The back key skips the intro from its first shot; the title still comes up.
TEST_F(IntroTest, TheBackKeySkipsToTheTitle) {
    CutsceneController* controller = BootToIntro();
    ASSERT_NE(controller, nullptr);
    const Engine::Ref<CutsceneController> live(controller);
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), true);
    Step();
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>(GameSession::BackButton()), false);
    Step(2);
    EXPECT_FALSE(StingPlays()) << "the skip stops every sound";
    ASSERT_TRUE(StepUntilScene("Start", 30));
    EXPECT_TRUE(StepUntilScene("MainMenu", 10));
}

// The skip button is a touch control: shown on the phone build, hidden on a console build and on the OUYA, which
// skip with the pad.
TEST_F(IntroTest, TheSkipButtonShowsOnTouchBuildsOnly) {
    struct Case {
        const char* label;
        std::string items;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the game's phone build", "", true},
        {"a console build", R"({"key": "platform", "val": "Android"}, {"key": "isConsoleBuild", "val": "True"})",
         false},
        {"the OUYA", R"({"key": "platform", "val": "OUYA"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CutsceneController* controller = BootToIntroWith(c.items);
        ASSERT_NE(controller, nullptr) << "in " << Scene();
        const Engine::SceneObject* button = controller->_skipButton.get();
        ASSERT_NE(button, nullptr) << "the intro's scene gives the controller its skip button";
        EXPECT_EQ(button->activeSelf(), c.shown);
    }
}

}  // namespace
