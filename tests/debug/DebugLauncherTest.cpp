// The debug launcher scene from its file: the launcher's buttons in drawing order and its cursor's wrap, one press
// a frame, the player count's clamps, the server's scene list, a download checked before it is loaded and a failed
// one, and the development-only tools staying silent in a release build while the loggers write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "debug/DebugMenu.h"
#include "debug/DebugUIManager.h"
#include "debug/LifetimeTracker.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiControl.h"
#include "engine/gui/UIManager.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/WebRequest.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/testing/EngineTest.h"
#include "game/GameSession.h"

namespace {

using Engine::GUI;
using Engine::LogLevel;
using Engine::WebRequest;

constexpr const char* Origin = "http://levels.dev.local:8080";
const std::string ListUrl = std::string(Origin) + "/Projects/list.php";
const std::string RoomUrl = std::string(Origin) + "/Projects/get.php?level=Room_2.scene";
constexpr const char* RoomJson = R"({"objects": [{"name": "Room Floor", "components": []}]})";

class DebugLauncherTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Engine::Screen::SetResolution(1024, 768);
    }

    void LoadLauncher() {
        Engine::SceneManager::LoadScene("DebugLauncher");
        Step(8);
    }

    static DebugMenu* Menu() {
        Engine::SceneObject* object = Engine::SceneObject::Find("Debug Launcher");
        return object ? object->GetComponent<DebugMenu>() : nullptr;
    }

    static std::vector<std::string> Buttons() {
        std::vector<std::string> labels;
        for (const Engine::GuiElement& e : GUI::elements())
            if (e.kind == Engine::GuiElement::Kind::Button) labels.push_back(e.text);
        return labels;
    }

    void Press(Engine::KeyCode key) {
        Engine::Input::QueueKey(key, true);
        Step();
        Engine::Input::QueueKey(key, false);
        Step();
    }

    static std::string Scene() { return Engine::SceneManager::GetActiveScene().name(); }
};

TEST_F(DebugLauncherTest, APassCountsTenButtonsAndTheCursorWrapsFromTheFirstToQuit) {
    LoadLauncher();  // no server answers: the list request fails and no network scene is offered
    ASSERT_NE(Menu(), nullptr);
    const std::vector<std::string> expected{"> Low <", "Medium", "High", "MainMenu", "E1M1",
                                            "MP01",    "-",      "+",    "Refresh network scenes", "Quit"};
    ASSERT_EQ(Buttons(), expected);
    Press(Engine::KeyCode::UpArrow);
    EXPECT_EQ(Menu()->_currentButtonIndex, 9);
    EXPECT_EQ(Buttons().back(), "> Quit <");
    Press(Engine::KeyCode::DownArrow);
    EXPECT_EQ(Menu()->_currentButtonIndex, 0) << "past the last button the cursor comes back to the first";
    EXPECT_TRUE(log().Contains("the scene list could not be loaded", LogLevel::Warning));
}

TEST_F(DebugLauncherTest, ReturnOnHighSetsQualityThree) {
    LoadLauncher();
    Press(Engine::KeyCode::DownArrow);
    Press(Engine::KeyCode::DownArrow);
    ASSERT_EQ(Buttons().size(), 10u);
    EXPECT_EQ(Buttons()[2], "> High <");
    Engine::Input::QueueKey(Engine::KeyCode::Return, true);
    Step();
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 3);
}

TEST_F(DebugLauncherTest, ThePlayerCountStaysBetweenOneAndFourAndSetsTheGameMode) {
    Engine::SceneManager::LoadScene("MainMenu");  // the session lives on the title's persistent object
    Step(2);
    LoadLauncher();
    GameSession* session = GameSession::instance();
    ASSERT_NE(session, nullptr);
    GUI::Click("-");
    Step();
    EXPECT_EQ(session->numLocalPlayers, 1);
    for (int i = 0; i < 5; ++i) {
        GUI::Click("+");
        Step();
    }
    EXPECT_EQ(session->numLocalPlayers, 4);
    EXPECT_EQ(session->gameMode, GameSession::GameMode::Coop);
    GUI::Click("-");
    Step();
    EXPECT_EQ(session->numLocalPlayers, 3);
    EXPECT_EQ(session->gameMode, GameSession::GameMode::Coop);
    for (int i = 0; i < 2; ++i) {
        GUI::Click("-");
        Step();
    }
    EXPECT_EQ(session->gameMode, GameSession::GameMode::SinglePlayer);

    // Return on "+" fires once, however many GUI passes its frame runs.
    Menu()->_currentButtonIndex = 7;
    Step();
    ASSERT_GT(Buttons().size(), 7u);
    ASSERT_EQ(Buttons()[7], "> + <");
    Engine::Input::QueueKey(Engine::KeyCode::Return, true);
    Step();
    GUI::RunPass();  // further passes in the same frame, as a repaint brings
    GUI::RunPass();
    EXPECT_EQ(session->numLocalPlayers, 2);
}

TEST_F(DebugLauncherTest, TheServersListKeepsOnlySceneNames) {
    struct Case {
        const char* answer;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"A.scene;;B.scene;C", {"A", "B", "C"}},
        {";;;", {}},
        {"", {}},
        {"Lev_1.scene.scene;x y;../Boot.scene;a%20b;ok", {"Lev_1", "ok"}},
        {"Level&admin=1;Level?x;Tab\t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(DebugMenu::ParseSceneList(c.answer), c.names);
    }
    std::string many;
    for (int i = 0; i < 300; ++i) many += "S" + std::to_string(i) + ";";
    EXPECT_EQ(DebugMenu::ParseSceneList(many).size(), DebugMenu::MaxNetworkScenes);
    EXPECT_TRUE(DebugMenu::ParseSceneList(std::string(DebugMenu::MaxSceneNameLength + 1, 'a')).empty());
    EXPECT_EQ(DebugMenu::EscapeQueryValue("a b&c=d/e.scene"), "a%20b%26c%3Dd%2Fe.scene");
}

TEST_F(DebugLauncherTest, ADownloadedSceneIsCheckedLoadedAndThenOfferedAsLocal) {
    WebRequest::Answer(ListUrl, "Room_2.scene;evil name.scene", 2);
    WebRequest::Answer(RoomUrl, Engine::AssetBundle::Make("Room_2", RoomJson), 4);
    LoadLauncher();
    ASSERT_EQ(Menu()->_networkScenes, std::vector<std::string>{"Room_2"});
    ASSERT_NE(GUI::FindButton("Room_2"), nullptr);
    GUI::Click("Room_2");
    Step(2);
    EXPECT_EQ(GUI::elements().front().text, "Downloading scene...") << "the progress view replaces the buttons";
    for (int i = 0; i < 20 && Scene() != "Room_2"; ++i) Step();
    EXPECT_EQ(Scene(), "Room_2");
    EXPECT_NE(Engine::SceneObject::Find("Room Floor"), nullptr);
    EXPECT_EQ(WebRequest::requests().back(), RoomUrl) << "the server from the build setting, the name escaped";
    EXPECT_EQ(DebugMenu::loadedNetworkScenes(), std::vector<std::string>{"Room_2"});
}

TEST_F(DebugLauncherTest, ADamagedOrFailedDownloadEndsTheLoadingViewWithoutLoadingAnything) {
    auto bundle = Engine::AssetBundle::Make("Room_2", RoomJson);
    bundle.back() = ' ';  // the scene text no longer matches its checksum
    WebRequest::Answer(ListUrl, "Room_2.scene;Other.scene", 1);
    WebRequest::Answer(RoomUrl, bundle, 1);
    WebRequest::Fail(std::string(Origin) + "/Projects/get.php?level=Other.scene", "404 Not Found", 1);
    LoadLauncher();
    for (const char* scene : {"Room_2", "Other"}) {
        SCOPED_TRACE(scene);
        GUI::Click(scene);
        Step(6);
        EXPECT_FALSE(Menu()->_loadingScene);
        EXPECT_EQ(Scene(), "DebugLauncher");
        EXPECT_NE(GUI::FindButton(scene), nullptr) << "still offered for another try";
    }
    EXPECT_EQ(Engine::AssetBundle::loadsStarted(), 0) << "the damaged bundle never reached the loader";
    EXPECT_TRUE(log().Contains("is no intact bundle of that scene", LogLevel::Error));
    EXPECT_TRUE(DebugMenu::loadedNetworkScenes().empty());
}

// A download named like one of the game's own scenes never replaces it, and one larger than a scene may be is
// never loaded; both are refused in the log, and the game's scene still loads from its file. A second download of
// a downloaded scene does replace the first.
TEST_F(DebugLauncherTest, ADownloadNeverReplacesAShippedSceneNorPassesTheSizeCap) {
    // A scene text past the cap: padding after the object, so it is otherwise a fine scene.
    std::string huge = RoomJson;
    huge.append(Engine::AssetBundle::MaxBytes, ' ');
    const auto shipped = Engine::AssetBundle::LoadFromMemoryAsync(Engine::AssetBundle::Make("MP01", RoomJson));
    const auto oversized = Engine::AssetBundle::LoadFromMemoryAsync(Engine::AssetBundle::Make("Room_2", huge));
    Step(2);
    ASSERT_TRUE(shipped->isDone() && oversized->isDone());
    EXPECT_EQ(shipped->bundle(), nullptr);
    EXPECT_EQ(oversized->bundle(), nullptr);
    EXPECT_TRUE(log().Contains("the downloaded scene MP01 has the name of one of the game's own scenes; not loaded",
                               LogLevel::Error));
    EXPECT_TRUE(log().Contains("bytes, more than the " + std::to_string(Engine::AssetBundle::MaxBytes) +
                                   " one may be; not loaded",
                               LogLevel::Error));
    EXPECT_EQ(Engine::AssetBundle::cachedBundles(), 0);
    EXPECT_FALSE(Engine::SceneManager::Exists("Room_2"));
    Engine::SceneManager::LoadScene("MP01");
    Step(2);
    EXPECT_EQ(Scene(), "MP01");
    EXPECT_EQ(Engine::SceneObject::Find("Room Floor"), nullptr) << "the shipped MP01, not the download";

    const auto first = Engine::AssetBundle::LoadFromMemoryAsync(Engine::AssetBundle::Make("Room_2", RoomJson));
    const auto again = Engine::AssetBundle::LoadFromMemoryAsync(Engine::AssetBundle::Make("Room_2", RoomJson));
    Step(2);
    EXPECT_NE(first->bundle(), nullptr);
    EXPECT_NE(again->bundle(), nullptr) << "a downloaded scene may be downloaded anew";
}

TEST_F(DebugLauncherTest, ALocalSceneStartsFromItsButton) {
    LoadLauncher();
    GUI::Click("MainMenu");
    for (int i = 0; i < 10 && Scene() != "MainMenu"; ++i) Step();
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(DebugLauncherTest, TheDisplayListsThePlatformAndEveryPad) {
    Engine::Input::QueueJoystickNames({"Pad One"});
    LoadLauncher();
    bool platform = false, pad = false;
    for (const Engine::GuiElement& e : GUI::elements()) {
        platform = platform || e.text == "Platform: Android";
        pad = pad || e.text.rfind("Gamepad  0: ", 0) == 0;
    }
    EXPECT_TRUE(platform);
    EXPECT_TRUE(pad);
}

TEST_F(DebugLauncherTest, InAReleaseBuildTheLauncherAndDisplayStaySilentWhileTheLoggersWrite) {
    Engine::Application::isDevelopmentBuild(false);
    WebRequest::Answer(ListUrl, "Room_2.scene", 1);
    LoadLauncher();
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>('q'), true);
    Step(2);
    EXPECT_TRUE(GUI::elements().empty()) << "neither the launcher nor the display draws";
    EXPECT_TRUE(WebRequest::requests().empty()) << "no server is asked";
    EXPECT_TRUE(log().Contains("q was pressed", LogLevel::Log)) << "the key logger writes in every build";
    EXPECT_TRUE(log().Contains("LTT Awake Debug Launcher")) << "the lifetime tracker logs in every build";
}

TEST_F(DebugLauncherTest, TheKeyLoggerWritesKeysThatGoDownTogetherInKeyCodeOrder) {
    LoadLauncher();
    log().Clear();
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>('z'), true);
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>('b'), true);
    Step();
    std::vector<std::string> lines;
    for (const auto& entry : log().entries())
        if (entry.text.find(" was pressed") != std::string::npos) lines.push_back(entry.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"b was pressed", "z was pressed"}));
}

TEST_F(DebugLauncherTest, TheUiLoggerHearsThePointerOnItsObjectsUiManager) {
    LoadLauncher();
    Engine::SceneObject* ui = Engine::SceneObject::Find("Debug UI");
    ASSERT_NE(ui, nullptr);
    EXPECT_NE(ui->GetComponent<DebugUIManager>()->_uiManger.get(), nullptr);
    Engine::Input::QueueMousePosition({100, 200});
    Engine::Input::QueueMouseButton(0, true);
    Step();
    EXPECT_TRUE(log().Contains("Registered hit ", LogLevel::Warning));
    EXPECT_TRUE(log().Contains("Non hit (100.00, 200.00, 0.00):", LogLevel::Warning));
}

// Each line names the tracker itself as the object it is about, so a reader of the log can go to it.
TEST_F(DebugLauncherTest, TheLifetimeTrackerLogsEachLifeEventWithItsObjectsNameAndItselfAsContext) {
    LoadLauncher();
    Engine::SceneObject* launcher = Engine::SceneObject::Find("Debug Launcher");
    const LifetimeTracker* tracker = launcher->GetComponent<LifetimeTracker>();
    ASSERT_NE(tracker, nullptr) << "the launcher's object carries the tracker";
    const Engine::ObjectHandle self = tracker->handle();
    launcher->SetActive(false);
    Engine::Object::Destroy(launcher);
    Step();
    std::vector<std::string> lines;
    for (const auto& entry : log().entries()) {
        if (entry.text.rfind("LTT ", 0) != 0) continue;
        lines.push_back(entry.text);
        EXPECT_TRUE(entry.context == self) << entry.text;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"LTT Awake Debug Launcher", "LTT OnEnable Debug Launcher",
                                               "LTT Start Debug Launcher", "LTT OnDisable Debug Launcher",
                                               "LTT OnDestroy Debug Launcher"}));
}

}  // namespace
