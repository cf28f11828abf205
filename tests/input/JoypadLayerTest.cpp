// The joypad layer and the live backend: one-frame edges through the facade, the frame order of the device library
// and the joypads, events and their order, slots and their reuse, the button table and the sticks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "input/OVJoypadManager.h"
#include "input/OrvaneGamepadBackend.h"
#include "services/OrvanePlatform.h"
#include "tests/input/InputFixture.h"

using Engine::Vector2;
using B = Gamepad::Button;
using S = Gamepad::AnalogStick;
using E = OVJoypadEventSource;

namespace {

// Every Step() is one frame here, and the tests count them exactly, because a press or release
// edge lasts for a single frame. Several events queued before one Step belong to the same frame.
class JoypadLayerTest : public Testing::InputFixture {};

// What the three button queries should answer in one frame. The frame of a press is {true, true,
// false}, later held frames are {true, false, false}, and the frame of the release is {false,
// false, true}.
struct Edges {
    bool held, down, up;
};

// Reads only and does not step, so several buttons can be checked within the same frame.
void ExpectButton(B button, int player, Edges expected) {
    EXPECT_EQ(Gamepad::GetButton(button, player), expected.held);
    EXPECT_EQ(Gamepad::GetButtonDown(button, player), expected.down);
    EXPECT_EQ(Gamepad::GetButtonUp(button, player), expected.up);
}

}  // namespace

TEST_F(JoypadLayerTest, APressHeldThreeFramesIsDownOnceAndUpOnceThroughTheFacade) {
    auto pad = Attach();
    // The pad gets its slot in a frame of its own, so the press below is the only change in the
    // next one.
    Step();
    ASSERT_TRUE(Gamepad::IsGamepadAvailable(0));
    Press(pad, Button::Action1);
    Step();
    ExpectButton(B::Cross, 0, {true, true, false});
    Step();
    ExpectButton(B::Cross, 0, {true, false, false});
    Step();
    ExpectButton(B::Cross, 0, {true, false, false});
    Release(pad, Button::Action1);
    Step();
    ExpectButton(B::Cross, 0, {false, false, true});
    Step();
    ExpectButton(B::Cross, 0, {false, false, false});
}

TEST_F(JoypadLayerTest, ADeviceAttachedAndPressedIsSeenInTheFrameItIsApplied) {
    // The device library's manager is made before the joypad manager, so in each frame its notice comes first and
    // the new slot is refreshed in the same frame.
    RecordEvents();
    Step();
    auto pad = Attach();
    Press(pad, Button::Command);
    // Attach and Press only put events in a queue. Until the next Step the facade knows nothing of
    // the device.
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    Step();
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(0));
    ExpectButton(B::Start, 0, {true, true, false});
    // The Command button shows in the state but has no event of its own, so the connection is the
    // only entry.
    EXPECT_EQ(events, (std::vector<std::pair<int, E>>{{0, E::Connected}}));
}

TEST_F(JoypadLayerTest, BeforeItsFirstFrameTheLayerHasTheEmptyStateOnly) {
    Engine::GamepadDevices::AddPresentDevice("present at start");
    // The single state is there before the first frame. The device then fills it, which is why the
    // size is still 1 after the Step.
    EXPECT_EQ(Orvane::joypads().size(), 1u);
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    Step();
    ASSERT_EQ(Orvane::joypads().size(), 1u);
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(0)) << "the devices present at start fill the first slots";
}

TEST_F(JoypadLayerTest, EachButtonReadsItsJoypadField) {
    auto pad = Attach();
    Step();
    // Start, Select and BackButton all read the one Command button. The last three rows have no
    // device button behind them and must stay false even while everything on the pad is pressed.
    struct Case {
        B button;
        Button device;  // Button::Count: never held
    } cases[] = {
        {B::Start, Button::Command},          {B::Select, Button::Command},
        {B::BackButton, Button::Command},     {B::Cross, Button::Action1},
        {B::Circle, Button::Action2},         {B::Square, Button::Action3},
        {B::Triangle, Button::Action4},       {B::LeftShoulder, Button::LeftBumper},
        {B::RightShoulder, Button::RightBumper}, {B::DPadLeft, Button::DPadLeft},
        {B::DPadRight, Button::DPadRight},    {B::DPadUp, Button::DPadUp},
        {B::DPadDown, Button::DPadDown},      {B::LeftStick, Button::Count},
        {B::RightStick, Button::Count},       {B::NullButton, Button::Count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        // Pressing everything also restores the button that the previous case released. Letting go
        // of one button then tells the fields apart: a query that read a wrong field would still
        // answer true.
        for (int b = 0; b < static_cast<int>(Button::Count); ++b) Press(pad, static_cast<Button>(b));
        Step();
        bool heldAlways = c.device != Button::Count;
        EXPECT_EQ(Gamepad::GetButton(c.button, 0), heldAlways);
        // Count is only the end mark of the device's buttons, so there is nothing to release for
        // these rows.
        if (!heldAlways) continue;
        Release(pad, c.device);
        Step();
        EXPECT_FALSE(Gamepad::GetButton(c.button, 0)) << "released alone, the button is let go";
        EXPECT_TRUE(Gamepad::GetButtonUp(c.button, 0));
    }
}

TEST_F(JoypadLayerTest, TriggersArePressedPastTheLibrarysThreshold) {
    auto pad = Attach();
    // The two values lie on either side of the threshold. The test does not fix where between 0.4
    // and 0.9 it is.
    Move(pad, Axis::LeftTrigger, 0.4f);
    Move(pad, Axis::RightTrigger, 0.9f);
    Step();
    EXPECT_FALSE(Gamepad::GetButton(B::LeftTrigger, 0));
    ExpectButton(B::RightTrigger, 0, {true, true, false});
}

TEST_F(JoypadLayerTest, SticksReadTowardThePlayerAndGoThroughTheBackendsDeadZoneOnce) {
    auto pad = Attach();
    Step();
    // A first frame at half deflection gives the next one a previous value other than zero, which
    // the check of the difference needs.
    Move(pad, Axis::LeftStickY, 0.5f);
    Step();
    Move(pad, Axis::LeftStickY, 1);  // fully up on the device
    Move(pad, Axis::RightStickX, 0.6f);
    Move(pad, Axis::RightStickY, -0.15f);
    Step();
    const OVJoypadState& state = Orvane::joypads()[0];
    EXPECT_EQ(state.leftThumbStickY.state, -1) << "the state keeps the raw value, negated";
    // The difference is the previous value minus the current one: -0.5 - (-1) = 0.5. Its sign is
    // opposite to the change in the state.
    EXPECT_FLOAT_EQ(state.leftThumbStickY.difference, -0.5f - -1.0f);
    EXPECT_EQ(Gamepad::GetAnalogStick(S::LeftAnalog, 0), Vector2(0, -1));
    Vector2 right = Gamepad::GetAnalogStick(S::RightAnalog, 0);
    // With a dead zone of 0.2, 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5. Applied a second time it would
    // give (0.5 - 0.2) / 0.8 = 0.375, so this value shows that only one place applies it.
    EXPECT_NEAR(right.x, 0.5f, 1e-6f);
    EXPECT_EQ(right.y, 0) << "0.15 lies inside the dead zone";
    EXPECT_EQ(Gamepad::GetAnalogStick(S::NullAnalog, 0), Vector2(0, 0));
}

TEST_F(JoypadLayerTest, EventsComeInTheirOrderWithTheSlotsState) {
    RecordEvents();
    auto first = Attach();
    auto second = Attach();
    Press(second, Button::Action4);
    Step();
    // Both connections come before the first button event, although the second pad's press belongs
    // to the same frame.
    EXPECT_EQ(events, (std::vector<std::pair<int, E>>{{0, E::Connected}, {1, E::Connected}, {1, E::ButtonYDown}}));
    events.clear();
    // These are queued in a different order from the events expected below. Within a slot the
    // order is fixed by the layer: face button, shoulder, trigger, D-pad, then stick.
    Move(first, Axis::LeftStickX, 0.3f);
    Press(first, Button::DPadUp);
    Press(first, Button::RightBumper);
    Press(first, Button::Action1);
    Press(first, Button::Command);  // raises nothing
    Move(first, Axis::RightTrigger, 1);
    Step();
    EXPECT_EQ(events, (std::vector<std::pair<int, E>>{{0, E::ButtonADown},
                                                      {0, E::RightShoulderDown},
                                                      {0, E::RightTriggerDown},
                                                      {0, E::DpadNorthDown},
                                                      {0, E::LeftThumbstick}}));
    events.clear();
    // Buttons still held and a stick that stays off centre raise nothing, because events report
    // changes only.
    Step();
    EXPECT_TRUE(events.empty()) << "nothing changed";
    Release(first, Button::DPadUp);
    Move(second, Axis::RightStickY, -1);
    Step();
    // Slots are gone through in order, so the first pad's release precedes the second pad's stick.
    EXPECT_EQ(events, (std::vector<std::pair<int, E>>{{0, E::DpadNorthUp}, {1, E::RightThumbstick}}));
}

TEST_F(JoypadLayerTest, APadDetachedWhileCrossIsHeldIsGoneThatFrameWithItsRelease) {
    RecordEvents();
    auto pad = Attach();
    Press(pad, Button::Action1);
    Move(pad, Axis::LeftStickX, 1);
    Step();
    ASSERT_TRUE(Gamepad::GetButton(B::Cross, 0));
    events.clear();
    Engine::GamepadDevices::QueueDetach(pad);
    Step();
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    // The facade gives no release edge for a pad that is gone, while the events below do report
    // ButtonAUp. Code that waits for GetButtonUp alone would miss this release.
    ExpectButton(B::Cross, 0, {false, false, false});
    // The connection's end comes first, then the button and the stick fall back to rest as
    // ordinary changes.
    EXPECT_EQ(events,
              (std::vector<std::pair<int, E>>{{0, E::Disconnected}, {0, E::ButtonAUp}, {0, E::LeftThumbstick}}));
    EXPECT_EQ(Orvane::joypads().size(), 1u) << "a lost pad keeps its slot";
}

TEST_F(JoypadLayerTest, ANewDeviceTakesTheFirstSlotWhosePadIsGone) {
    auto first = Attach("first");
    auto second = Attach("second");
    Step();
    Engine::GamepadDevices::QueueDetach(first);
    Step();
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(1)) << "player numbers keep their pads";
    // Registered only now, so the earlier connections and the detach are not in the list.
    RecordEvents();
    auto third = Attach("third");
    Press(third, Button::Action2);
    Step();
    EXPECT_EQ(events, (std::vector<std::pair<int, E>>{{0, E::Connected}, {0, E::ButtonBDown}}))
        << "a slot taken again reports its new pad";
    // The new device reuses slot 0 and the list does not grow. The size is asserted because the
    // next line indexes it.
    ASSERT_EQ(Orvane::joypads().size(), 2u);
    EXPECT_EQ(Orvane::joypads()[0].device, third);
    EXPECT_TRUE(Gamepad::GetButtonDown(B::Circle, 0)) << "the new device is the first player's pad";
    EXPECT_FALSE(Gamepad::GetButton(B::Circle, 1));
    (void)second;
}

TEST_F(JoypadLayerTest, AReattachedPadDrivesOnePlayerOnly) {
    auto first = Attach("first");
    auto second = Attach("second");
    Step();
    Engine::GamepadDevices::QueueDetach(first);
    Engine::GamepadDevices::QueueDetach(second);
    Step();
    // The second pad comes back while both slots are free, so it lands in slot 0 and not in slot
    // 1, where it was before.
    Engine::GamepadDevices::QueueReattach(second);
    Step();
    ASSERT_EQ(Orvane::joypads().size(), 2u);
    EXPECT_EQ(Orvane::joypads()[0].device, second) << "it takes the first free slot";
    // If the old slot kept the device, the press below would drive both players.
    EXPECT_FALSE(Orvane::joypads()[1].device) << "and leaves its old one";
    Press(second, Button::Action1);
    Step();
    EXPECT_TRUE(Gamepad::GetButton(B::Cross, 0));
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(1));
    EXPECT_FALSE(Gamepad::GetButton(B::Cross, 1));

    // The slot it left is the next to be taken.
    Engine::GamepadDevices::QueueReattach(first);
    Step();
    EXPECT_EQ(Orvane::joypads()[1].device, first);
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(1));
}

TEST_F(JoypadLayerTest, DevicesThatAreUnknownOrUnsupportedAreNoPad) {
    // The two flags are tested one at a time: the first device is unknown but supported, the
    // second known but unsupported. Either one alone is enough to keep a device out of the slots.
    Engine::GamepadDevices::QueueAttach("strange", false, true);
    Engine::GamepadDevices::QueueAttach("other platform's", true, false);
    Step();
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    EXPECT_EQ(Orvane::joypads().size(), 1u);
    EXPECT_FALSE(Orvane::joypads()[0].device) << "the empty state";
}

TEST_F(JoypadLayerTest, TheActiveJoypadIsThePadThatGaveInputLast) {
    auto first = Attach();
    auto second = Attach();
    Step();
    // Being attached is not input: with two pads connected and nothing touched, the active joypad
    // is still the empty state.
    EXPECT_FALSE(Orvane::joypad().device);
    Press(second, Button::Action3);
    Step();
    EXPECT_EQ(Orvane::joypad().index, 1);
    EXPECT_TRUE(Orvane::joypad().buttonX.state);
    // Moving a stick counts as input just like a button. The second pad still holds Action3, but a
    // button that merely stays held does not take the active place back.
    Move(first, Axis::LeftStickX, -0.5f);
    Step();
    EXPECT_EQ(Orvane::joypad().device, first);
}

TEST_F(JoypadLayerTest, CallbacksAreKeptByNameAndOneThatThrowsStopsThatFramesEvents) {
    std::vector<std::string> calls;
    Orvane::RegisterJoypadCallback([&](const OVJoypadEvent&) { calls.push_back("old"); }, "a");
    // The same name replaces the earlier callback, so "old" must never appear in the calls.
    Orvane::RegisterJoypadCallback([&](const OVJoypadEvent&) { calls.push_back("a"); }, "a");
    Orvane::RegisterJoypadCallback(
        [&](const OVJoypadEvent& e) {
            calls.push_back("b");
            // The call is recorded before the throw, so "b" still appears in the list for the
            // frame that fails.
            if (e.source == E::ButtonADown) throw std::runtime_error("callback failed");
        },
        "b");
    auto pad = Attach();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    Press(pad, Button::Action1);
    Press(pad, Button::Action2);
    Step();
    // Without the stop, ButtonBDown would have added another "a" and "b". The exception is caught
    // and logged as an error, and does not leave the Step.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"})) << "ButtonBDown is not raised after the throw";
    EXPECT_TRUE(log().Contains("callback failed", Engine::LogLevel::Error));
    EXPECT_TRUE(Gamepad::GetButtonDown(B::Circle, 0)) << "the states are refreshed all the same";
    calls.clear();
    Orvane::UnregisterJoypadCallback("b");
    // Removing a name that was never registered does nothing.
    Orvane::UnregisterJoypadCallback("not there");
    Release(pad, Button::Action1);
    Step();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(JoypadLayerTest, TheServiceKitObjectHoldsTheLibraryManagerThenTheJoypadManager) {
    Engine::SceneObject* kit = Engine::SceneObject::Find("OrvaneSDK");
    ASSERT_TRUE(kit);
    Orvane::Platform* platform = Orvane::instance();
    ASSERT_TRUE(platform->joypadManager);
    EXPECT_EQ(platform->joypadManager->sceneObject(), kit);
    EXPECT_EQ(Orvane::instance(), platform) << "made once";
    EXPECT_TRUE(log().Contains("OrvaneSDK initializing for platform Android"));
    // Destroy takes effect during the following Step, unlike DestroyImmediate. The pointer in kit
    // must not be used after that.
    Engine::SceneObject::Destroy(kit);
    Step();
    // Asked for before the search by name, because Find only looks for the object and does not
    // make it.
    EXPECT_NE(Orvane::instance(), nullptr) << "made again when gone";
    EXPECT_NE(Engine::SceneObject::Find("OrvaneSDK"), nullptr);
}

TEST_F(JoypadLayerTest, ANoticeForAPadAlreadyInItsSlotChangesNothing) {
    auto pad = Attach();
    Press(pad, Button::Action1);
    Step();
    RecordEvents();
    // The manager is called directly, past the queue, with a device that already has slot 0.
    // Filling the slot afresh would lose the press edge, raise a second connection event or add
    // another slot, and the checks below look for each of these.
    Orvane::instance()->joypadManager->OnDeviceAttached(pad);
    EXPECT_TRUE(Orvane::joypads()[0].connected.state);
    EXPECT_TRUE(Gamepad::GetButtonDown(B::Cross, 0)) << "this frame's press is still there to read";
    Step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Orvane::joypads().size(), 1u);
}
