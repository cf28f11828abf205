// The phone backend: which devices it serves, its thumb areas on the second touch surface and its key codes.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "input/XperiaPlayGamepadBackend.h"
#include "tests/input/InputFixture.h"

using Engine::Input;
using Engine::RuntimePlatform;
using Engine::Touch;
using Engine::TouchPhase;
using Engine::Vector2;
using B = Gamepad::Button;
using S = Gamepad::AnalogStick;

namespace {

class XperiaPlayBackendTest : public Testing::InputFixture {
protected:
    // Platform, model and surface size together make up the phone. They are set before a test
    // builds its backend, and the thumb area figures rest on the 400 x 100 surface.
    void SetUp() override {
        InputFixture::SetUp();
        Engine::Application::platform(RuntimePlatform::Android);
        Input::deviceModel("R800i");
        Input::touchpadSize({400, 100});
    }
    // Replaces all touches on the surface. Fingers 0 to 7 are ended in a frame of their own so
    // that none from an earlier row lingers and an id can begin again cleanly. Fingers are
    // numbered in list order, which decides which touch counts as first.
    void Touches(std::vector<Vector2> positions) {
        for (int i = 0; i < 8; ++i) Input::QueueTouchpadTouch({i, {0, 0}, TouchPhase::Ended});
        Step();
        int finger = 0;
        for (Vector2 at : positions) Input::QueueTouchpadTouch({finger++, at, TouchPhase::Began});
        Step();
    }
};

void ExpectVector(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
}

}  // namespace

// Both conditions must hold: Android, and a model name with R800 in it, not necessarily at the
// start. Player 1 gets no pad even on the phone.
TEST_F(XperiaPlayBackendTest, OnlyTheFirstPlayerOfThePhoneHasAPad) {
    struct Case {
        RuntimePlatform platform;
        const char* model;
        bool phone;
    } cases[] = {
        {RuntimePlatform::Android, "R800i", true},
        {RuntimePlatform::Android, "SO-01D R800x", true},
        {RuntimePlatform::Android, "Xperia Z", false},
        {RuntimePlatform::IPhonePlayer, "R800i", false},
        {RuntimePlatform::WindowsPlayer, "R800i", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Engine::Application::platform(c.platform);
        Input::deviceModel(c.model);
        // Built anew for each row, after the platform and model are set, so nothing from the
        // previous device can carry over.
        XperiaPlayGamepadBackend backend;
        EXPECT_EQ(backend.IsGamepadAvailable(0), c.phone);
        EXPECT_EQ(backend.GetGamepadName(0), c.phone ? "Xperia Play" : "");
        EXPECT_EQ(backend.GetGamepadType(0),
                  c.phone ? Gamepad::GamepadType::XPeriaPlay : Gamepad::GamepadType::Unknown);
        EXPECT_FALSE(backend.IsGamepadAvailable(1));
        EXPECT_EQ(backend.GetGamepadName(1), "");
    }
}

// The stick centres are (80, 50) and (320, 50) with a radius of 25: a touch at (90, 60) gives 10 /
// 25 = 0.4 on both axes. Longer vectors are cut to length 1, so (20, 50), at -2.4, reads -1. In
// the row with three touches the first is exactly on the left centre, so the left stick reads zero
// although the second touch would give (0.4, 0.4).
TEST_F(XperiaPlayBackendTest, TheThumbAreasAreTheSurfacesHalves) {
    XperiaPlayGamepadBackend backend;
    struct Case {
        std::vector<Vector2> touches;
        Vector2 left, right;
    } cases[] = {
        {{{90, 60}}, {0.4f, 0.4f}, {0, 0}},
        {{{100, 70}}, {0.70710677f, 0.70710677f}, {0, 0}},  // (0.8, 0.8) before the length limit
        {{{20, 50}}, {-1, 0}, {0, 0}},
        {{{200, 50}}, {0, 0}, {0, 0}},  // the middle line drives neither
        {{{320, 25}}, {0, 0}, {0, -1}},
        {{{80, 50}, {90, 60}, {330, 50}}, {0, 0}, {0.4f, 0}},  // the first left touch drives the left stick
        {{}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // The row without touches is labelled -1, since it has no first touch to name it by.
        SCOPED_TRACE(c.touches.size() ? c.touches[0].x : -1);
        Touches(c.touches);
        ExpectVector(backend.GetAnalogStick(S::LeftAnalog, 0), c.left);
        ExpectVector(backend.GetAnalogStick(S::RightAnalog, 0), c.right);
        // Checked in each row, so the null stick and the second pad stay at zero even while the
        // surface is being touched.
        EXPECT_EQ(backend.GetAnalogStick(S::NullAnalog, 0), Vector2(0, 0));
        EXPECT_EQ(backend.GetAnalogStick(S::LeftAnalog, 1), Vector2(0, 0));
    }
}

TEST_F(XperiaPlayBackendTest, ButtonsAreTheKeysOfThePhonesMap) {
    XperiaPlayGamepadBackend backend;
    // Queued on joystick 3 but read through pad 0, so the joystick's number does not matter.
    Input::QueueJoystickButton(3, 1, true);  // button 1 of any joystick: Square
    Input::QueueKey(Engine::KeyCode::LeftShift, true);
    Input::QueueKey(Engine::KeyCode::Return, true);
    Step();
    EXPECT_TRUE(backend.GetButtonDown(B::Square, 0));
    EXPECT_TRUE(backend.GetButton(B::LeftShoulder, 0));
    EXPECT_TRUE(backend.GetButton(B::Start, 0));
    EXPECT_FALSE(backend.GetButton(B::Select, 0));
    EXPECT_FALSE(backend.GetButton(B::LeftTrigger, 0)) << "mapped to none";
    EXPECT_FALSE(backend.GetButton(B::NullButton, 0));
    // Square is down at this moment, so the false answer comes from the pad index.
    EXPECT_FALSE(backend.GetButton(B::Square, 1));
    Input::QueueKey(Engine::KeyCode::Return, false);
    Step();
    EXPECT_TRUE(backend.GetButtonUp(B::Start, 0));

    // LeftShift has not been released, so the key is still held and only the platform can make the
    // new backend answer false.
    Engine::Application::platform(RuntimePlatform::IPhonePlayer);
    XperiaPlayGamepadBackend elsewhere;
    EXPECT_FALSE(elsewhere.GetButton(B::LeftShoulder, 0));
}
