// The boot component: it keeps itself, records the screen size one frame after it starts, then loads the main menu;
// the game's start-up files reach it on the way to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/testing/EngineTest.h"
#include "framework/FrameworkTypes.h"
#include "framework/Starter.h"

using Engine::Ref;
using Engine::SceneManager;
using Engine::SceneObject;

namespace {

int menuLoads = 0;

class StarterTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Framework::RegisterTypes();
        menuLoads = 0;
        SceneManager::Register("Boot", [] {
            SceneObject::Create("Boot")->AddComponent<Starter>();
            SceneObject::Create("Boot camera");
        });
        SceneManager::Register("MainMenu", [] {
            ++menuLoads;
            SceneObject::Create("Title");
        });
    }
};

}  // namespace

TEST_F(StarterTest, KeepsItselfRecordsTheScreenAFrameAfterStartingAndLoadsTheMainMenuOnce) {
    Engine::Screen::SetResolution(800, 480);
    SceneManager::LoadScene("Boot");
    Step();  // the boot scene is built and woken at the end of the frame
    Ref<SceneObject> boot(SceneObject::Find("Boot"));
    ASSERT_TRUE(boot);

    Step();  // starts: the routine's first step
    EXPECT_EQ(boot->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(Starter::nativeScreenWidth, 0);
    EXPECT_EQ(Starter::nativeScreenHeight, 0);
    Engine::Screen::SetResolution(1280, 720);  // the size read is the one a frame after start

    Step();
    EXPECT_EQ(Starter::nativeScreenWidth, 1280);
    EXPECT_EQ(Starter::nativeScreenHeight, 720);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
    EXPECT_NE(SceneObject::Find("Title"), nullptr);
    EXPECT_EQ(SceneObject::Find("Boot camera"), nullptr) << "the boot scene was replaced";
    EXPECT_TRUE(boot) << "the boot object survives the load";

    Step(10);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_TRUE(boot);
    EXPECT_EQ(Starter::nativeScreenWidth, 1280);
}

namespace {

// The game's own start-up files: the start-up check of Scenes/Boot.json goes on to the intro of Scenes/Intro.json,
// which goes on to Scenes/Start.json, whose boot component keeps itself and loads the title.
class StartSceneTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Starter::nativeScreenWidth = Starter::nativeScreenHeight = 0;
    }
    static std::string Scene() { return SceneManager::GetActiveScene().name(); }
};

}  // namespace

TEST_F(StartSceneTest, TheStartUpCheckGoesOnToTheStartSceneWhoseStarterLoadsTheTitle) {
    Engine::Screen::SetResolution(1024, 600);
    SceneManager::LoadScene("Boot");
    std::vector<std::string> scenes;
    for (int frame = 0; frame < 180 && Scene() != "MainMenu"; ++frame) {
        Step();
        if (scenes.empty() || scenes.back() != Scene()) scenes.push_back(Scene());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "Intro", "Start", "MainMenu"}));
    Ref<SceneObject> starter(SceneObject::Find("Starter"));
    ASSERT_TRUE(starter) << "the start scene's object stays for the rest of the run";
    EXPECT_NE(starter->GetComponent<Starter>(), nullptr);
    EXPECT_EQ(starter->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(Starter::nativeScreenWidth, 1024);
    EXPECT_EQ(Starter::nativeScreenHeight, 600);

    Step(60);
    EXPECT_EQ(Scene(), "MainMenu") << "the title loads once and stays";
    EXPECT_EQ(Engine::FindObjectsOfType<Starter>().size(), 1u);
}
