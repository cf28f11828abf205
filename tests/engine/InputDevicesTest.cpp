// Keys and joystick buttons with their per-frame edges, key names, raw axes, joystick names, the second touch
// surface and the gamepad device library, all through queued input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/GamepadDevices.h"
#include "engine/input/Input.h"
#include "engine/testing/EngineTest.h"

using Engine::GamepadDeviceAxis;
using Engine::GamepadDeviceButton;
using Engine::GamepadDeviceId;
using Engine::GamepadDevices;
using Engine::Input;
using Engine::KeyCode;

namespace {

// Feeds keys, axes, joysticks, touches and gamepad devices through the input queues and checks
// what each frame reports. The usual path is to queue an event, step once so that the frame
// applies it, then read the held state or the edges, which last for that frame alone. Out-of-range
// devices, unknown names and values that are not finite are tried as well, and some tests count
// the logged errors to pin down exactly what is reported. Gamepad devices have a library of their
// own, with ids, a limit on devices and attach notices that depend on a manager component.
class InputDevicesTest : public Engine::Testing::EngineTest {};

// The full state of a key in one frame. The three flags are independent, since a quick tap has
// both edges without being held when the frame is read.
struct KeyFrame {
    bool held, down, up;
};

// Checks all three flags at once, so an edge that lingers or comes too early is caught even when
// the held state is right.
void ExpectKey(KeyCode key, KeyFrame expected) {
    EXPECT_EQ(Input::GetKey(key), expected.held);
    EXPECT_EQ(Input::GetKeyDown(key), expected.down);
    EXPECT_EQ(Input::GetKeyUp(key), expected.up);
}

}  // namespace

TEST_F(InputDevicesTest, AKeyHeldOverFramesHasItsEdgesInOneFrameEach) {
    Input::QueueKey(KeyCode::Return, true);
    // Before the step the press is still in the queue and nothing may show.
    ExpectKey(KeyCode::Return, {false, false, false});
    Step();
    ExpectKey(KeyCode::Return, {true, true, false});
    Step();
    ExpectKey(KeyCode::Return, {true, false, false});
    Input::QueueKey(KeyCode::Return, true);  // already held: no second press
    Step();
    ExpectKey(KeyCode::Return, {true, false, false});
    Input::QueueKey(KeyCode::Return, false);
    Step();
    ExpectKey(KeyCode::Return, {false, false, true});
    Step();
    ExpectKey(KeyCode::Return, {false, false, false});

    // Press and release are both applied in one step, so held ends up false while both edges are
    // kept and the tap is not lost.
    Input::QueueKey(KeyCode::Escape, true);
    Input::QueueKey(KeyCode::Escape, false);
    Step();
    ExpectKey(KeyCode::Escape, {false, true, true});  // a tap inside one frame is both
}

TEST_F(InputDevicesTest, TheMouseCodesAreTheMouseButtons) {
    // The mouse codes follow one another, so the code of button 1 is that of button 0 plus one.
    const KeyCode secondButton = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + 1);
    // Uses both entry points on purpose: button 1 is queued as a mouse button and read as a key,
    // button 0 the other way round. Both must end in the same state.
    Input::QueueMouseButton(1, true);
    Input::QueueKey(KeyCode::Mouse0, true);
    Step();
    ExpectKey(secondButton, {true, true, false});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::PrimaryPointerDown());
    Input::QueueKey(secondButton, false);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    ExpectKey(secondButton, {false, false, true});
}

TEST_F(InputDevicesTest, ButtonNOfAnyJoystickFollowsEveryJoysticksButtonN) {
    // Joystick 0 stands for any joystick. Its button is held while at least one joystick holds
    // that button, so its edges mark the first press and the last release only.
    const KeyCode any3 = Engine::JoystickButtonKey(0, 3);
    const KeyCode joy2b3 = Engine::JoystickButtonKey(2, 3);
    const KeyCode joy4b3 = Engine::JoystickButtonKey(4, 3);
    Input::QueueJoystickButton(2, 3, true);
    Step();
    ExpectKey(any3, {true, true, false});
    ExpectKey(joy2b3, {true, true, false});
    ExpectKey(Engine::JoystickButtonKey(1, 3), {false, false, false});

    Input::QueueJoystickButton(4, 3, true);
    Step();
    ExpectKey(any3, {true, false, false});  // still held by joystick 2: no second press
    ExpectKey(joy4b3, {true, true, false});

    Input::QueueJoystickButton(2, 3, false);
    Step();
    ExpectKey(any3, {true, false, false});  // joystick 4 still holds it
    // Joystick 2 let go a frame earlier, so this release leaves no holder and gives the combined
    // button its up edge.
    Input::QueueJoystickButton(4, 3, false);
    Step();
    ExpectKey(any3, {false, false, true});

    // Joysticks run from 1 to 4 and buttons from 0 to 19. Each of these events breaks one of the
    // two limits, and neither may reach the combined button.
    Input::QueueJoystickButton(5, 3, true);   // no joystick 5
    Input::QueueJoystickButton(1, 20, true);  // no button 20
    Step();
    EXPECT_FALSE(Input::GetKey(any3));
}

TEST_F(InputDevicesTest, KeyNamesReadBackToTheirCodes) {
    // The table includes the ends of the joystick range and mixed letter case. The last code in
    // the enumeration belongs to button 19 of joystick 4.
    struct Case {
        const char* name;
        KeyCode code;
    } cases[] = {
        {"return", KeyCode::Return},          {"Escape", KeyCode::Escape},
        {"left shift", KeyCode::LeftShift},   {"up", KeyCode::UpArrow},
        {"a", KeyCode::A},                    {"menu", KeyCode::Menu},
        {"joystick button 19", Engine::JoystickButtonKey(0, 19)},
        {"joystick 1 button 0", KeyCode::Joystick1Button0},
        {"joystick 4 button 19", KeyCode::Last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Engine::KeyFromName(c.name), c.code);
        // Only the way back is checked: the name produced for a code may be spelled differently
        // from the one in the table, as long as it reads back to the same code.
        EXPECT_EQ(Engine::KeyFromName(Engine::KeyName(c.code)), c.code);
    }
    // Near misses of valid names, such as a joystick or button just past its range, or "shift"
    // without a side.
    for (const char* bad : {"joystick 5 button 0", "joystick button 20", "joystick 0 button 1", "shift", "", "mouse 9"})
        EXPECT_FALSE(Engine::KeyFromName(bad)) << bad;
}

TEST_F(InputDevicesTest, KeysReadByNameAndAnUnknownNameIsLoggedOnce) {
    Input::QueueKey(KeyCode::LeftShift, true);
    Step();
    EXPECT_TRUE(Input::GetKey("left shift"));
    // The capitals differ from the line above, so lookup by name ignores case.
    EXPECT_TRUE(Input::GetKeyDown("Left Shift"));
    EXPECT_FALSE(Input::GetKey("no such key"));
    EXPECT_FALSE(Input::GetKeyUp("no such key"));
    // Two different queries used the same unknown name, so the record of names already reported is
    // shared between them.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 1);
}

TEST_F(InputDevicesTest, JoystickAxesKeepTheirValueAndMouseMovementLastsOneFrame) {
    Input::QueueAxis("Joy3 Axis 10", -0.25f);
    Input::QueueAxis("Mouse X", 4);
    Input::QueueAxis("Mouse ScrollWheel", 1);
    EXPECT_EQ(Input::GetAxisRaw("Joy3 Axis 10"), 0) << "applied next frame";
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Joy3 Axis 10"), -0.25f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 4);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse ScrollWheel"), 1);
    // A known axis that has had no input reads 0 without an error, which the count at the end of
    // the test confirms.
    EXPECT_EQ(Input::GetAxisRaw("Joy3 Axis 1"), 0);
    // Nothing new is queued for this frame. A stick position is a state and stays, while mouse and
    // wheel values are movements and fall back to 0.
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Joy3 Axis 10"), -0.25f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Mouse ScrollWheel"), 0);
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 0);
}

TEST_F(InputDevicesTest, UnknownAxesAndValuesThatAreNotFiniteAreRefused) {
    // Joysticks end at 4 and axes run from 1 to 10. The remaining names lack the number, have a
    // space too many or use a different naming scheme.
    for (const char* bad : {"Joy5 Axis 1", "Joy1 Axis 11", "Joy1 Axis 0", "Joy1 Axis", "Joy 1 Axis 1", "Horizontal"}) {
        Input::QueueAxis(bad, 1);
        EXPECT_EQ(Input::GetAxisRaw(bad), 0) << bad;
    }
    // These two names are valid and only the values are refused, so the axes keep 0 and the reads
    // below add no errors.
    Input::QueueAxis("Joy1 Axis 1", std::nanf(""));
    Input::QueueAxis("Joy1 Axis 2", INFINITY);
    Step();
    EXPECT_EQ(Input::GetAxisRaw("Joy1 Axis 1"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Joy1 Axis 2"), 0);
    // 6 + 6 + 2 = 14. Unlike unknown key names, an unknown axis is reported at every use, both
    // when queued and when read.
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 14) << "six refused queues, six unknown reads, two values";
}

TEST_F(InputDevicesTest, JoystickNamesAndTouchpadTouchesArriveWithTheNextFrame) {
    Input::QueueJoystickNames({"GS gamepad", "", "OUYA Game Controller"});
    Input::touchpadSize({400, 100});
    Input::QueueTouchpadTouch({3, {90, 60}, Engine::TouchPhase::Began});
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    Step();
    ASSERT_EQ(Input::GetJoystickNames().size(), 3u);
    // Names keep the positions they were queued in, so index 2 is the third entry.
    EXPECT_EQ(Input::GetJoystickNames()[2], "OUYA Game Controller");
    ASSERT_EQ(Input::touchpadTouchCount(), 1);
    EXPECT_EQ(Input::touchCount(), 0) << "the second surface's touches are its own";
    EXPECT_FALSE(Input::PrimaryPointerDown());
    Input::QueueTouchpadTouch({3, {90, 60}, Engine::TouchPhase::Ended});
    // A finished touch is still listed for one frame, so its Ended phase can be seen, and it is
    // gone after the following step.
    Step();
    EXPECT_EQ(Input::GetTouchpadTouch(0).phase, Engine::TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchpadTouchCount(), 0);
    EXPECT_EQ(Input::touchpadSize(), Engine::Vector2(400, 100));
}

TEST_F(InputDevicesTest, TheDeviceLibraryRaisesAttachNoticesFromItsManagersUpdateOnly) {
    std::vector<int> notices;
    GamepadDevices::deviceAttached().AddListener([&](GamepadDeviceId id) { notices.push_back(id.value); });
    // A device that is already present is listed without raising an attach notice; only a queued
    // attach can raise one.
    GamepadDeviceId present = GamepadDevices::AddPresentDevice("pad A");
    GamepadDeviceId early = GamepadDevices::QueueAttach("pad B");
    Step();
    EXPECT_TRUE(notices.empty()) << "no manager: the notice of that frame is dropped";
    EXPECT_EQ(GamepadDevices::devices(), (std::vector<GamepadDeviceId>{present, early}));

    Engine::SceneObject::Create("library")->AddComponent<Engine::GamepadDeviceManager>();
    GamepadDeviceId late = GamepadDevices::QueueAttach("pad C");
    Step();
    // Only the third pad is announced. The notice missed while there was no manager is not
    // delivered later, although that pad is in the device list.
    EXPECT_EQ(notices, std::vector<int>{late.value});
    EXPECT_TRUE(GamepadDevices::Find(late)->attached());

    GamepadDevices::QueueButton(early, GamepadDeviceButton::Action1, true);
    // Both values lie outside their ranges: 3 is cut to 1 for the stick and -1 is raised to 0 for
    // the trigger.
    GamepadDevices::QueueAxis(early, GamepadDeviceAxis::LeftStickY, 3);
    GamepadDevices::QueueAxis(early, GamepadDeviceAxis::RightTrigger, -1);
    Step();
    const Engine::GamepadDevice* pad = GamepadDevices::Find(early);
    EXPECT_TRUE(pad->IsPressed(GamepadDeviceButton::Action1));
    EXPECT_EQ(pad->leftStick(), Engine::Vector2(0, 1)) << "sticks clamp to -1..1";
    EXPECT_EQ(pad->GetAxis(GamepadDeviceAxis::RightTrigger), 0) << "triggers clamp to 0..1";
    // The second pad is the only one that has had input, which makes it the active device.
    EXPECT_EQ(GamepadDevices::activeDevice(), early);

    GamepadDevices::QueueDetach(early);
    Step();
    // The pointer found before the detach is read again here, so the library must keep the record
    // of a detached device in place.
    EXPECT_FALSE(pad->attached());
    EXPECT_FALSE(pad->IsPressed(GamepadDeviceButton::Action1)) << "a detached device holds nothing";
    EXPECT_FALSE(GamepadDevices::activeDevice());
    // The device returns under its old id and with a notice, but joins the end of the list, now
    // behind the pad attached after it.
    GamepadDevices::QueueReattach(early);
    Step();
    EXPECT_EQ(notices, (std::vector<int>{late.value, early.value}));
    EXPECT_EQ(GamepadDevices::devices(), (std::vector<GamepadDeviceId>{present, late, early}));
}

TEST_F(InputDevicesTest, TheDPadDirectionAndTheTriggerThresholdComeFromTheDevicesControls) {
    GamepadDeviceId id = GamepadDevices::AddPresentDevice("pad");
    GamepadDevices::QueueButton(id, GamepadDeviceButton::DPadLeft, true);
    GamepadDevices::QueueButton(id, GamepadDeviceButton::DPadUp, true);
    // The two triggers sit on either side of the limit: exactly 0.5 is not a press and 0.51 is.
    GamepadDevices::QueueAxis(id, GamepadDeviceAxis::LeftTrigger, 0.5f);
    GamepadDevices::QueueAxis(id, GamepadDeviceAxis::RightTrigger, 0.51f);
    Step();
    const Engine::GamepadDevice* pad = GamepadDevices::Find(id);
    // Left gives x = -1 and up gives y = 1. The diagonal is not scaled to unit length.
    EXPECT_EQ(pad->dPad(), Engine::Vector2(-1, 1));
    EXPECT_FALSE(pad->leftTriggerPressed());
    EXPECT_TRUE(pad->rightTriggerPressed());
}

TEST_F(InputDevicesTest, TheLibraryTakesNoMoreThanItsDevicesAndForgetsThemWithTheEngine) {
    // No step is taken in this loop, so a queued attach must claim its place at once for the next
    // request to be refused.
    for (int i = 0; i < GamepadDevices::MaxDevices; ++i) ASSERT_TRUE(GamepadDevices::QueueAttach("pad"));
    EXPECT_FALSE(GamepadDevices::QueueAttach("one too many"));
    EXPECT_FALSE(GamepadDevices::AddPresentDevice("one too many"));
    // Restarting the engine must empty the library, otherwise the full list would refuse the new
    // pad as well.
    Restart();
    GamepadDeviceId fresh = GamepadDevices::AddPresentDevice("pad");
    EXPECT_TRUE(fresh);
    EXPECT_EQ(GamepadDevices::devices().size(), 1u);
}
