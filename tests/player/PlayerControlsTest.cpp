// The player controls: stick layouts and squarifying, the sensitivity factor, the gamepad's look rate and the look
// buffers across frames and physics steps.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/EngineLoop.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "framework/SaveGameManager.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "tests/player/PlayerFixture.h"

namespace {

using Engine::Vector2;
using Testing::PlayerTest;
using Testing::StandInPad;

constexpr float Diagonal = 0.70710678f;

TEST(PlayerControlsSticks, SquarifyMapsTheCircleOntoTheSquare) {
    struct Case {
        Vector2 stick, expected;
    };
    const float shallowFactor = 1 / std::cos(std::atan2(0.1f, 0.3f));
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{1, 0}, {1, 0}},                                   // on an axis: unchanged
        {{0, -0.5f}, {0, -0.5f}},
        {{Diagonal, Diagonal}, {1, 1}},                     // a full diagonal reaches the corner
        {{-Diagonal, Diagonal}, {-1, 1}},
        {{0.3f, 0.1f}, {0.3f * shallowFactor, 0.1f * shallowFactor}},
        {{0.1f, -0.3f}, {0.1f * shallowFactor, -0.3f * shallowFactor}},
    };
    for (const Case& c : cases) {
        const Vector2 result = PlayerControls::SquarifyAnalogStick(c.stick);
        EXPECT_NEAR(result.x, c.expected.x, 1e-5f) << c.stick.x << ", " << c.stick.y;
        EXPECT_NEAR(result.y, c.expected.y, 1e-5f) << c.stick.x << ", " << c.stick.y;
    }
}

TEST(PlayerControlsSticks, LayoutsSplitTheSticks) {
    const Vector2 left{0.25f, -0.5f}, right{0.75f, 0.125f};
    const Vector2 diagonal{Diagonal, -Diagonal};
    struct Case {
        GamepadConfiguration layout;
        Vector2 left, right, move, look;
    };
    const Case cases[] = {
        {GamepadConfiguration::Default, left, right, left, right},
        {GamepadConfiguration::SouthPaw, left, right, right, left},
        {static_cast<GamepadConfiguration>(7), left, right, left, right},  // unknown: Default
        // Both sticks squarified first, so full diagonals split into the square's corners.
        {GamepadConfiguration::Legacy, diagonal, diagonal, {1, -1}, {1, -1}},
        {GamepadConfiguration::Legacy, {1, 0}, {0, 1}, {0, 0}, {1, 1}},
        {GamepadConfiguration::LegacySouthPaw, {1, 0}, {0, 1}, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        Vector2 move, look;
        PlayerControls::SplitSticks(c.layout, c.left, c.right, move, look);
        const int layout = static_cast<int>(c.layout);
        EXPECT_NEAR(move.x, c.move.x, 1e-5f) << layout;
        EXPECT_NEAR(move.y, c.move.y, 1e-5f) << layout;
        EXPECT_NEAR(look.x, c.look.x, 1e-5f) << layout;
        EXPECT_NEAR(look.y, c.look.y, 1e-5f) << layout;
    }
}

TEST(PlayerControlsSticks, SensitivityFactorTable) {
    const std::pair<int, float> cases[] = {{0, 0.1f}, {30, 0.49f}, {50, 0.75f}, {100, 1.4f}};
    for (const auto& [setting, factor] : cases) EXPECT_NEAR(PlayerControls::SensitivityFactor(setting), factor, 1e-5f);
}

class PlayerControlsTest : public PlayerTest {};

// The gamepad's look is a rate: each frame's look delta is rate x frame time, scaled by the sensitivity and, for
// the vertical, flipped by the invert setting.
TEST_F(PlayerControlsTest, GamepadLookFollowsSensitivityAndInvert) {
    MakeFloor();
    MakePlayer({0, 0, 0}, true);
    Engine::SceneObject::Create("Saves")->AddComponent<SaveGameManager>();
    StandInPad& stick = UsePad();
    stick.right = {0.5f, 0.5f};  // below the turn boost's reach
    const float curve = 0.5f;    // |v|^2 of (0.5, 0.5)
    struct Case {
        int sensitivity;
        bool invert;
    };
    for (const Case c : {Case{30, false}, Case{100, false}, Case{0, true}}) {
        SaveGameManager::instance()->globalSaveData[0]->lookSensitivity = c.sensitivity;
        SaveGameManager::instance()->globalSaveData[0]->invertAim = c.invert;
        Step(1);
        const float k = PlayerControls::SensitivityFactor(c.sensitivity);
        const float dt = Engine::Time::deltaTime();
        EXPECT_NEAR(controls->lookDelta.x, 0.5f * curve * 7 * 0.4f * k * dt, 1e-6f) << c.sensitivity;
        EXPECT_NEAR(controls->lookDelta.y, (c.invert ? -1 : 1) * 0.5f * curve * 7 * 0.1f * k * dt, 1e-6f)
            << c.sensitivity;
    }
}

TEST_F(PlayerControlsTest, GamepadMovementIsForwardForAStickPushedUp) {
    MakeFloor();
    MakePlayer({0, 0, 0}, true);
    UsePad().left = {0, -1};
    Step(1);
    EXPECT_FLOAT_EQ(controls->movement.x, 0);
    EXPECT_FLOAT_EQ(controls->movement.y, 1);
}

TEST_F(PlayerControlsTest, OuyaPadsReachFullDeflectionAtHalfTheStick) {
    MakeFloor();
    MakePlayer({0, 0, 0}, true);
    StandInPad& stick = UsePad();
    stick.name = "OUYA";
    stick.left = {0, -0.5f};
    Step(1);
    EXPECT_FLOAT_EQ(controls->movement.y, 1);
}

// Bot (and touch) look is an angle gathered per frame: frames without a physics step keep it for the next step,
// and a step spends it whole, so nothing is lost or turned twice whatever the frame and step rates.
TEST_F(PlayerControlsTest, GatheredLookIsSpentOnceAcrossFramesAndSteps) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, false);
    for (float frameTime : {1.0f / 60, 1.0f / 30, 1.0f / 200}) {
        player->transform()->rotation(Engine::QuaternionIdentity);
        bot->lookDelta = {0.01f, 0};
        for (int frame = 0; frame < 20; ++frame) Engine::EngineLoop::RunFrame(frameTime);
        bot->lookDelta = {0, 0};
        for (int frame = 0; frame < 10; ++frame) Engine::EngineLoop::RunFrame(frameTime);  // spends what is left
        EXPECT_NEAR(Yaw(player), 20 * 0.01f * PlayerMovement::RadiansToDegrees, 1e-3f) << frameTime;
    }
}

// Gamepad look is a rate the buffer keeps: each physics step turns by rate x step, so the turn follows physics
// time, not the number of frames.
TEST_F(PlayerControlsTest, RateLookTurnsByPhysicsTime) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, true);
    UsePad().right = {0.5f, 0};
    const float rate = 0.5f * 0.25f * 7 * 0.4f * PlayerControls::SensitivityFactor(30);  // radians per second
    Step(1);  // the first frame's steps ran before its input was read
    const float start = Engine::Time::fixedTime();
    const float yawStart = Yaw(player);
    Step(40);
    EXPECT_NEAR(Yaw(player) - yawStart, (Engine::Time::fixedTime() - start) * rate * PlayerMovement::RadiansToDegrees,
                1e-2f);
}

// The desktop's mouse, the cursor locked to the window, looks by its travel: the same angle a pixel sideways and up,
// whatever the frame rate and however slowly it moves, the view's tilt stopping at the pitch limit; with the cursor
// free (a menu's pointer) it turns nothing.
TEST_F(PlayerControlsTest, TheLockedMouseLooksByItsTravelOnBothAxes) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, true);
    Engine::Transform* pivot = movement->lookVector();
    const float degreesPerPixel =
        PlayerControls::MouseLookRadiansPerPixel * PlayerControls::SensitivityFactor(30) * PlayerMovement::RadiansToDegrees;
    struct Case {
        const char* what;
        float frameSeconds;
        Engine::Vector2 travel;  // pixels a frame, y up
        int frames;
        bool locked;
        float yaw, pitchUp;  // degrees
    };
    const float limit = 80;
    const Case cases[] = {
        {"180 pixels right", 1.0f / 60, {6, 0}, 30, true, 180 * degreesPerPixel, 0},
        {"180 pixels up", 1.0f / 60, {0, 6}, 30, true, 0, 180 * degreesPerPixel},
        {"180 pixels down at 30 frames a second", 1.0f / 30, {0, -12}, 15, true, 0, -180 * degreesPerPixel},
        {"a slow diagonal at 144 frames a second", 1.0f / 144, {0.5f, 0.5f}, 60, true, 30 * degreesPerPixel,
         30 * degreesPerPixel},
        {"3000 pixels up", 1.0f / 60, {0, 100}, 30, true, 0, limit},
        {"3000 pixels down", 1.0f / 60, {0, -100}, 30, true, 0, -limit},
        {"the cursor free", 1.0f / 60, {6, 6}, 30, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->transform()->rotation(Engine::QuaternionIdentity);
        pivot->localRotation(Engine::QuaternionIdentity);
        Engine::Input::cursorLockState(c.locked ? Engine::CursorLockMode::Locked : Engine::CursorLockMode::None);
        for (int frame = 0; frame < c.frames; ++frame) {
            Engine::Input::QueueAxis("Mouse X", c.travel.x);
            Engine::Input::QueueAxis("Mouse Y", c.travel.y);
            Engine::EngineLoop::RunFrame(c.frameSeconds);
        }
        for (int frame = 0; frame < 5; ++frame) Engine::EngineLoop::RunFrame(c.frameSeconds);  // spends the rest
        float pitch = pivot->localEulerAngles().x;
        if (pitch > 180) pitch -= 360;
        EXPECT_NEAR(Yaw(player), c.yaw, 0.05f);
        EXPECT_NEAR(-pitch, c.pitchUp, 0.05f) << "positive pitch looks down";
    }
    Engine::Input::cursorLockState(Engine::CursorLockMode::None);
}

}  // namespace

namespace {

// Player 1's menu manager with a pause menu and a score menu, made by the menu factory from a template.
MenuManager* MakeMenus() {
    Engine::SceneObject* menuTemplate = Engine::SceneObject::CreateTemplate("MenuManager");
    auto* manager = menuTemplate->AddComponent<MenuManager>();
    for (const char* name : {"PauseMenu", "ScoreMenu"}) {
        Engine::SceneObject* child = Engine::SceneObject::CreateTemplate(name);
        child->transform()->SetParent(menuTemplate->transform(), false);
        Menu* menu = child->AddComponent<Menu>();
        menu->menuManager = manager;
        (std::string(name) == "PauseMenu" ? manager->pauseMenu : manager->scoreMenu) = menu;
    }
    auto* factory = Engine::SceneObject::Create("Menus")->AddComponent<MenuManagerFactory>();
    const Engine::FieldInfo* field = MenuManagerFactory::Type().FindField("_menuManagerTemplate");
    *static_cast<Engine::Ref<MenuManager>*>(field->addressInObject(factory)) = manager;
    factory->RegenerateMenuManagers(1);
    return factory->GetMenuManager(0);
}

// A menu opening mid-turn stops the turn at once: nothing kept in the look buffer turns the player behind it.
TEST_F(PlayerControlsTest, AnOpenMenuStopsTheLookAndTheMovement) {
    MakeFloor();
    Player* player = MakePlayer({0, 0, 0}, true);
    MenuManager* menus = MakeMenus();
    ASSERT_NE(menus, nullptr);
    StandInPad& stick = UsePad();
    stick.right = {1, 0};
    stick.left = {0, -1};
    Step(10);
    ASSERT_GT(std::fabs(Yaw(player)), 1);
    menus->Show(menus->pauseMenu.get(), {});
    Step(1);
    const float yaw = Yaw(player);
    const Engine::Vector3 position = player->transform()->position();
    Step(20);
    EXPECT_FLOAT_EQ(Yaw(player), yaw);
    EXPECT_EQ(controls->movement, Vector2(0, 0));
    EXPECT_EQ(controls->lookDelta, Vector2(0, 0));
    EXPECT_LT(Engine::Distance(player->transform()->position(), position), 1.2f) << "only sliding to a stop";
    EXPECT_LT(Engine::Magnitude(movement->velocity), 0.5f);

    // The score menu does not take the controls.
    menus->Show(menus->scoreMenu.get(), {});
    Step(2);
    EXPECT_EQ(controls->movement, Vector2(0, 1));
    EXPECT_NE(Yaw(player), yaw);
}

}  // namespace
