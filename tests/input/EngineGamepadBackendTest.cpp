// The device-name maps and the engine joystick backend: the map chosen by name and platform, key translation, sticks
// through the dead zone, D-pad and triggers on axes with edges across frames, and the map cache.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Application.h"
#include "input/EngineGamepadBackend.h"
#include "input/GamepadMapping.h"
#include "tests/input/InputFixture.h"

using Engine::Input;
using Engine::KeyCode;
using Engine::RuntimePlatform;
using A = Gamepad::AnalogAxis;
using B = Gamepad::Button;
using S = Gamepad::AnalogStick;
using M = GamepadMapping;

namespace {

// Feeds queued joystick names, buttons and axes to the engine's input and reads them back through
// the one backend instance. Queued input counts from the next frame, so each change is followed by
// a step. Players are numbered from 0 and joysticks from 1: the first name belongs to player 0 and
// to the axes starting with "Joy1". Edges of buttons that lie on axes compare this frame's value
// with the last frame's, so those tests read inside StepReading; after a plain step the stored
// last value already equals the current one.
class EngineGamepadBackendTest : public Testing::InputFixture {
protected:
    EngineGamepadBackend& Backend() { return *EngineGamepadBackend::instance(); }
    // The list replaces the former one as a whole, so an empty list unplugs all joysticks.
    void Names(std::vector<std::string> names) {
        Input::QueueJoystickNames(std::move(names));
        Step();
    }
};

}  // namespace

TEST_F(EngineGamepadBackendTest, TheMapIsChosenByTheJoystickNameAndThePlatform) {
    using P = M::Platform;
    // The rows cover names matched in any letter case, names whose map depends on the platform,
    // and the fallbacks. An unknown name takes a map by platform, such as the PS3 Ouya map on
    // Android, but an empty name gives the null map and not that fallback.
    struct Case {
        const char* name;
        P platform;
        const M::Map& expected;
    } cases[] = {
        {"Controller (XBOX 360 For Windows)", P::Windows, M::xboxPCMapping()},
        {"controller (xbox 360 for windows)", P::Android, M::xboxOuyaMapping()},
        {"Xbox 360 Wireless Receiver", P::Mac, M::xboxMacMapping()},
        {"OUYA Game Controller", P::IOS, M::ouyaMapping()},
        {"Sony PLAYSTATION(R)3 Controller", P::Mac, M::ps3MacMapping()},
        {"PLAYSTATION(R)3 Controller", P::Android, M::ps3OuyaMapping()},
        {"my PlayStation pad", P::Android, M::ps3PCMapping()},
        {"Moga Pro HID", P::Windows, M::androidMogaProMapping()},
        {"Unknown MOGA Pro HID", P::Mac, M::macMogaProMapping()},
        {"GS gamepad", P::Android, M::gsGamepadMapping()},
        {"PS Vita", P::Windows, M::psVitaMapping()},
        {"NVIDIA Corporation NVIDIA Controller v01.01", P::Android, M::nvidiaShieldMapping()},
        {"Apple Wireless", P::Windows, M::appleGamepadMapping()},
        {"", P::Windows, M::nullMapping()},
        {"Some pad", P::Android, M::ps3OuyaMapping()},
        {"Some pad", P::Windows, M::xboxPCMapping()},
        {"Some pad", P::Mac, M::xboxMacMapping()},
        {"Some pad", P::IOS, M::appleGamepadMapping()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " on " << static_cast<int>(c.platform));
        // Addresses are compared, so two maps with equal contents still count as different; each
        // mapping function must return the same object on every call.
        EXPECT_EQ(&M::MappingForName(c.name, c.platform), &c.expected);
    }
}

TEST_F(EngineGamepadBackendTest, TheRunningPlatformAndThePlayersJoystickNamePickTheMap) {
    // Two names serve players 0 and 1; player 2 has none and must get the null map even on
    // Android, where an unknown pad would get a real one.
    Names({"Controller (Xbox 360 For Windows)", "Some pad"});
    struct Case {
        RuntimePlatform platform;
        int player;
        const M::Map& expected;
    } cases[] = {
        {RuntimePlatform::Android, 0, M::xboxOuyaMapping()}, {RuntimePlatform::Android, 1, M::ps3OuyaMapping()},
        {RuntimePlatform::LinuxPlayer, 0, M::xboxPCMapping()}, {RuntimePlatform::OSXPlayer, 1, M::xboxMacMapping()},
        {RuntimePlatform::IPhonePlayer, 1, M::appleGamepadMapping()},
        {RuntimePlatform::Android, 2, M::nullMapping()},  // no third name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.platform) << " player " << c.player);
        // The platform is global state, so each row sets its own before asking. Linux is expected
        // to share the Windows map for this pad.
        Engine::Application::platform(c.platform);
        EXPECT_EQ(&M::GetButtonMapping(c.player), &c.expected);
    }
}

TEST_F(EngineGamepadBackendTest, EveryMapHasAllSeventeenButtonsAndItsAxesInOrder) {
    const M::Map* maps[] = {&M::nullMapping(),          &M::xperiaMapping(),       &M::gsGamepadMapping(),
                            &M::xboxMacMapping(),       &M::xboxPCMapping(),       &M::xboxOuyaMapping(),
                            &M::ps3MacMapping(),        &M::ps3PCMapping(),        &M::ps3OuyaMapping(),
                            &M::ouyaMapping(),          &M::macMogaProMapping(),   &M::androidMogaProMapping(),
                            &M::nvidiaShieldMapping(),  &M::appleGamepadMapping(), &M::psVitaMapping()};
    // A set of addresses drops duplicates, so two functions handing out one map would bring the
    // count below fifteen.
    EXPECT_EQ(std::set<const M::Map*>(std::begin(maps), std::end(maps)).size(), 15u) << "fifteen maps of their own";
    for (const M::Map* map : maps) {
        SCOPED_TRACE(map->name);
        EXPECT_EQ(map->buttons.size(), 17u);
        EXPECT_EQ(map->buttons.count(B::NullButton), 0u);
    }
    // Axis 3 appears twice because both triggers of this pad share it, one on each side of zero.
    EXPECT_EQ(M::xboxPCMapping().axesUsed, (std::vector<int>{1, 2, 4, 5, 3, 3, 6, 7}));
    EXPECT_EQ(M::xperiaMapping().ButtonCode(B::LeftShoulder), KeyCode::LeftShift);
    EXPECT_EQ(M::ouyaMapping().ButtonCode(B::BackButton), KeyCode::Menu);
    // Joystick 0 in a key means any joystick; the backend swaps in the player's own number when it
    // reads the button.
    EXPECT_EQ(M::ps3MacMapping().ButtonCode(B::DPadDown), Engine::JoystickButtonKey(0, 6));
}

TEST_F(EngineGamepadBackendTest, AnyJoysticksButtonIsReadOnThePlayersOwnJoystick) {
    Names({"GS gamepad", "NVIDIA Shield"});
    // Player 1 owns joystick 2, so button 0 of any joystick becomes button 0 of joystick 2.
    EXPECT_EQ(Backend().TranslateButton(B::Cross, 1), Engine::JoystickButtonKey(2, 0));
    // Escape belongs to no joystick and passes through unchanged, as does a key already tied to a
    // certain joystick on the next line.
    EXPECT_EQ(Backend().TranslateButton(B::BackButton, 1), KeyCode::Escape);
    EXPECT_EQ(EngineGamepadBackend::TranslateKeycode(KeyCode::Joystick1Button0, 3), KeyCode::Joystick1Button0);
    EXPECT_EQ(EngineGamepadBackend::TranslateKeycode(Engine::JoystickButtonKey(0, 5), 4),
              Engine::JoystickButtonKey(0, 5)) << "no fifth player";

    Input::QueueJoystickButton(2, 0, true);
    Step();
    EXPECT_TRUE(Backend().GetButton(B::Cross, 1));
    EXPECT_TRUE(Backend().GetButtonDown(B::Cross, 1));
    EXPECT_FALSE(Backend().GetButton(B::Cross, 0)) << "joystick 2 is the second player's";

    // The shield's Start is button 10 of the player's own joystick: the first player's Start is not the second's.
    Input::QueueJoystickButton(1, 10, true);
    Step();
    EXPECT_FALSE(Backend().GetButton(B::Start, 1));
    Input::QueueJoystickButton(2, 10, true);
    Step();
    EXPECT_TRUE(Backend().GetButtonDown(B::Start, 1));
}

TEST_F(EngineGamepadBackendTest, SticksGoThroughTheDeadZoneInTheRawOrientation) {
    Names({"GS gamepad"});
    struct Case {
        float raw, expected;
    } cases[] = {{0.15f, 0}, {0.6f, 0.5f}, {-1, -1}, {1, 1}, {-0.2f, 0}};
    // The expected values fit a dead zone of 0.2 with the rest stretched back to the full range:
    // 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, and 1 stays 1. A value of exactly -0.2 still counts
    // as rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        Input::QueueAxis("Joy1 Axis 3", c.raw);
        Input::QueueAxis("Joy1 Axis 2", c.raw);  // y positive for down, as raw
        Step();
        Engine::Vector2 right = Backend().GetAnalogStick(S::RightAnalog, 0);
        // A tolerance is needed because the stretched value is a rounded float.
        EXPECT_NEAR(right.x, c.expected, 1e-6f);
        EXPECT_NEAR(Backend().GetAnalogStick(S::LeftAnalog, 0).y, c.expected, 1e-6f);
    }
    EXPECT_EQ(Backend().GetAnalogStick(S::NullAnalog, 0), Engine::Vector2(0, 0));
}

TEST_F(EngineGamepadBackendTest, TheDPadOnAxesHasItsEdgesAcrossTwoFrames) {
    Names({"OUYA Game Controller"});  // D-pad on axes 5 and 6
    // Up is the negative side of axis 6. Going from -0.4 to -0.6 gives the press, -0.9 twice only
    // holds it, -0.3 gives the release, and 0 gives no further edge, so the order of the rows
    // matters.
    struct Frame {
        float dy;
        bool held, down, up;
    } frames[] = {
        {-0.4f, false, false, false}, {-0.6f, true, true, false}, {-0.9f, true, false, false},
        {-0.9f, true, false, false},  {-0.3f, false, false, true}, {0, false, false, false},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.dy);
        Input::QueueAxis("Joy1 Axis 6", f.dy);
        // The checks run during the frame, while the last frame's axis value is still the older
        // one; after the frame both would be equal and no edge would show.
        StepReading([&] {
            EXPECT_EQ(Backend().GetButton(B::DPadUp, 0), f.held);
            EXPECT_EQ(Backend().GetButtonDown(B::DPadUp, 0), f.down);
            EXPECT_EQ(Backend().GetButtonUp(B::DPadUp, 0), f.up);
            EXPECT_FALSE(Backend().GetButton(B::DPadDown, 0));
        });
    }
    Input::QueueAxis("Joy1 Axis 5", 0.7f);
    Step();
    EXPECT_TRUE(Backend().GetButton(B::DPadRight, 0));
    EXPECT_FALSE(Backend().GetButton(B::DPadLeft, 0));
    EXPECT_FALSE(Backend().GetButton(B::NullButton, 0));
}

TEST_F(EngineGamepadBackendTest, ASharedTriggerAxisHoldsTheLeftTriggerOnOneSideAndTheRightOnTheOther) {
    // The map for this name depends on the platform, so the platform is set before the name is
    // looked up.
    Engine::Application::platform(RuntimePlatform::WindowsPlayer);
    Names({"Controller (Xbox 360 For Windows)"});
    struct Case {
        float axis3;
        bool left, right;
    } cases[] = {{-0.7f, false, true}, {0.7f, true, false}, {0.5f, false, false}, {-0.5f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis3);
        Input::QueueAxis("Joy1 Axis 3", c.axis3);
        Step();
        EXPECT_EQ(Backend().GetButton(B::LeftTrigger, 0), c.left);
        EXPECT_EQ(Backend().GetButton(B::RightTrigger, 0), c.right);
    }
    Input::QueueAxis("Joy1 Axis 3", -0.9f);
    StepReading([&] { EXPECT_TRUE(Backend().GetButtonDown(B::RightTrigger, 0)) << "from -0.5 to -0.9 crosses -0.6"; });
    // Nothing new is queued, so the axis stays at -0.9: the trigger is still held, but the press
    // edge lasts one frame only.
    StepReading([&] { EXPECT_FALSE(Backend().GetButtonDown(B::RightTrigger, 0)); });
    Input::QueueAxis("Joy1 Axis 3", 0);
    StepReading([&] { EXPECT_TRUE(Backend().GetButtonUp(B::RightTrigger, 0)); });
}

TEST_F(EngineGamepadBackendTest, AnUnpluggedJoystickKeepsItsMapForUpToThreeSeconds) {
    Names({"GS gamepad"});
    EXPECT_TRUE(Backend().IsGamepadAvailable(0));
    EXPECT_EQ(Backend().GetGamepadName(0), "GS gamepad");
    EXPECT_EQ(Backend().GetGamepadType(0), Gamepad::GamepadType::GSGamepad);
    // The name is gone after this step, but the map found for player 0 is still cached and keeps
    // the pad available.
    Names({});
    EXPECT_TRUE(Backend().IsGamepadAvailable(0)) << "cached";
    // The two waits add up to 3.1 seconds: the first stays inside the three seconds of the cache,
    // the second goes past them.
    StepSeconds(2.9f);
    EXPECT_TRUE(Backend().IsGamepadAvailable(0));
    StepSeconds(0.2f);
    EXPECT_FALSE(Backend().IsGamepadAvailable(0));
    EXPECT_EQ(Backend().GetGamepadName(0), "");
    EXPECT_EQ(Backend().GetGamepadType(0), Gamepad::GamepadType::Unknown);
    // Only players 0 to 3 exist. Outside that range the backend returns a null pointer, unlike
    // GamepadMapping, which hands out the null map for a player without a name.
    for (int player : {-1, 4}) {
        EXPECT_FALSE(Backend().IsGamepadAvailable(player));
        EXPECT_EQ(Backend().GetButtonMapping(player), nullptr);
    }
}

TEST_F(EngineGamepadBackendTest, TheBackendNamesItsFortyAxesAndLogsItsCreation) {
    // The message is written when the instance is created, so it has to be requested before the
    // log is searched.
    EngineGamepadBackend::instance();
    EXPECT_TRUE(log().Contains("Creating Engine Gamepad Backend", Engine::LogLevel::Debug));
    // Four joysticks with ten axes each make the forty names, both numbered from 1; a fifth
    // joystick gets an empty name.
    EXPECT_EQ(EngineGamepadBackend::GetAxisName(1, 1), "Joy1 Axis 1");
    EXPECT_EQ(EngineGamepadBackend::GetAxisName(4, 10), "Joy4 Axis 10");
    EXPECT_EQ(EngineGamepadBackend::GetAxisName(5, 1), "");
    // The empty first name still takes up its place, so the pad belongs to player 1 and its axes
    // start with "Joy2".
    Names({"", "GS gamepad"});
    Input::QueueAxis("Joy2 Axis 4", 0.75f);
    Step();
    EXPECT_FLOAT_EQ(Backend().GetRawAxis(A::RightAnalogY, 1), 0.75f);
    EXPECT_FLOAT_EQ(Backend().GetLastRawAxis(A::RightAnalogY, 1), 0.75f) << "cached at the end of the frame";
    EXPECT_EQ(Backend().GetRawAxis(A::DPadX, 1), 0) << "the map has no such axis";
    EXPECT_FALSE(Backend().IsGamepadAvailable(0)) << "an empty name is no pad";
}
