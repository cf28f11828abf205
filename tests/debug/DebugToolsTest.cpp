// The screenshot camera, the swinging menu object, the debug labels and the log console, on the launcher scene's
// own objects where it carries them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "debug/DebugConsole.h"
#include "debug/DebugLabel.h"
#include "debug/MarketingCamera.h"
#include "engine/core/LogMessages.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/rendering/Camera.h"
#include "engine/testing/EngineTest.h"

namespace {

class DebugToolsTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
    }

    // The launcher scene beside a level's main camera and a second camera of the level's.
    void LoadSceneWithCameras() {
        Engine::SceneManager::LoadScene("DebugLauncher");
        Step();
        Engine::SceneObject* main = Engine::SceneObject::Create("Player Camera");
        main->tag(Engine::Camera::MainCameraTag);
        _main = main->AddComponent<Engine::Camera>();
        _main->fieldOfView = 75;
        _main->layerCullDistances[9] = 40;  // one layer culled nearer than the far plane
        _main->layerCullSpherical = true;
        main->transform()->position({1, 2, 3});
        _other = Engine::SceneObject::Create("Weapon Camera")->AddComponent<Engine::Camera>();
        _off = Engine::SceneObject::Create("Off Camera")->AddComponent<Engine::Camera>();
        _off->enabled(false);
        Step();
    }

    static MarketingCamera* Screenshot() {
        return Engine::SceneObject::Find("Screenshot Camera")->GetComponent<MarketingCamera>();
    }

    void PressZero() {
        Engine::Input::QueueKey(Engine::KeyCode::Alpha0, true);
        Step();
        Engine::Input::QueueKey(Engine::KeyCode::Alpha0, false);
        Step();
    }

    Engine::Camera* _main = nullptr;
    Engine::Camera* _other = nullptr;
    Engine::Camera* _off = nullptr;
};

TEST_F(DebugToolsTest, TwoPressesRestoreTheTimeScaleOfTheFirstAndOnlyTheCamerasItSwitchedOff) {
    LoadSceneWithCameras();
    MarketingCamera* camera = Screenshot();
    ASSERT_NE(camera, nullptr);
    Engine::Camera* own = camera->GetComponent<Engine::Camera>();
    EXPECT_FALSE(own->enabled()) << "off until its key";
    Engine::Time::timeScale(0.5f);
    PressZero();
    EXPECT_TRUE(own->enabled());
    EXPECT_EQ(Engine::Time::timeScale(), 0);
    EXPECT_FALSE(_main->enabled());
    EXPECT_FALSE(_other->enabled());
    EXPECT_EQ(own->fieldOfView, 75) << "it takes the main camera's settings";
    EXPECT_EQ(own->layerCullDistances, _main->layerCullDistances) << "and its per-layer cull distances";
    EXPECT_EQ(own->layerCullDistances[9], 40);
    EXPECT_TRUE(own->layerCullSpherical);
    EXPECT_EQ(camera->transform()->position(), Engine::Vector3(1, 2, 3));

    Engine::Time::timeScale(2);  // changed by something else meanwhile
    PressZero();
    EXPECT_FALSE(own->enabled());
    EXPECT_EQ(Engine::Time::timeScale(), 0.5f);
    EXPECT_TRUE(_main->enabled());
    EXPECT_TRUE(_other->enabled());
    EXPECT_FALSE(_off->enabled()) << "a camera already off when it came on stays off";
    EXPECT_TRUE(camera->disabledCameras().empty());
}

TEST_F(DebugToolsTest, ACameraDestroyedWhileItIsOnIsSkippedAndTheViewAngleStaysInRange) {
    LoadSceneWithCameras();
    PressZero();
    Engine::Object::Destroy(_other->sceneObject());
    Step();
    Engine::Camera* own = Screenshot()->GetComponent<Engine::Camera>();
    Engine::Input::QueueAxis("Mouse ScrollWheel", 1000);
    Step();
    EXPECT_EQ(own->fieldOfView, 1);
    Engine::Input::QueueAxis("Mouse ScrollWheel", -1000);
    Step();
    EXPECT_EQ(own->fieldOfView, 179);
    // One unit a frame forward while the game is frozen.
    const Engine::Vector3 before = Screenshot()->transform()->position();
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>('w'), true);
    Step(3);
    EXPECT_NEAR(Engine::Magnitude(Screenshot()->transform()->position() - before), 3, 1e-4f);
    Engine::Input::QueueKey(static_cast<Engine::KeyCode>('w'), false);
    PressZero();
    EXPECT_TRUE(_main->enabled());
    EXPECT_TRUE(Screenshot()->disabledCameras().empty());
}

TEST_F(DebugToolsTest, TheBobSwingsFifteenUnitsEitherWayOnRealTime) {
    Engine::SceneManager::LoadScene("DebugLauncher");
    Step();
    Engine::Transform* bob = Engine::SceneObject::Find("Debug UI")->transform()->Find("Bob");
    ASSERT_NE(bob, nullptr);
    Engine::Time::timeScale(0);  // paused: the swing goes on
    const float pi = std::numbers::pi_v<float>;
    for (const float target : {pi, 3 * pi, 4 * pi + pi}) {
        SCOPED_TRACE(target);
        StepSeconds(target - Engine::Time::realtimeSinceStartup());
        const float t = Engine::Time::realtimeSinceStartup();
        EXPECT_NEAR(bob->localPosition().x, -15 * std::sin(0.5f * t), 1e-3f);
    }
    EXPECT_NEAR(bob->localPosition().x, -15, 1e-2f) << "at 5 pi as at pi";
}

TEST_F(DebugToolsTest, LabelsGoToTheirListsWithTheirColourPositionAndStyle) {
    Engine::SceneManager::LoadScene("DebugLauncher");
    Step();
    DebugLabel::Draw(Engine::Vector3{1, 2, 3}, std::string("enemy"), Engine::Color{1, 0, 0, 1});
    DebugLabel::DrawForever("always");
    DebugLabel::Draw(42);
    DebugLabel::Draw(std::string("styled"), Engine::GUIStyle{"box"});
    const DebugLabel* labels = DebugLabel::instance();
    ASSERT_EQ(labels->sceneObject()->name(), "Debug Labels") << "the scene's label object registered itself";
    ASSERT_EQ(labels->labels3D().size(), 1u);
    EXPECT_EQ(labels->labels3D()[0].position, Engine::Vector3(1, 2, 3));
    EXPECT_EQ(labels->labels3D()[0].colour, Engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(labels->labels3D()[0].style.has_value());
    ASSERT_EQ(labels->permanentLabels2D().size(), 1u);
    EXPECT_EQ(labels->permanentLabels2D()[0].colour, DebugLabel::White);
    ASSERT_EQ(labels->labels2D().size(), 2u);
    EXPECT_EQ(labels->labels2D()[0].text, "42");
    EXPECT_EQ(labels->labels2D()[1].style->name, "box");
}

TEST_F(DebugToolsTest, TheConsoleMakesItselfUnderTheSingletonsAndMirrorsTheLogOnlyWhileAsked) {
    DebugConsole::Log("hello");
    ASSERT_TRUE(DebugConsole::hasInstance());
    EXPECT_EQ(DebugConsole::instance()->sceneObject()->transform()->parent()->sceneObject()->name(), "_Singletons");
    EXPECT_TRUE(DebugConsole::instance()->messages().empty()) << "the console records nothing yet";
    EXPECT_TRUE(DebugConsole::visible());
    EXPECT_EQ(DebugConsole::height(), 300);
    DebugConsole::DisplayAllLogs(true);
    EXPECT_TRUE(Engine::LogMessages::hasCallback());
    DebugConsole::DisplayAllLogs(false);
    EXPECT_FALSE(Engine::LogMessages::hasCallback());
}

}  // namespace
