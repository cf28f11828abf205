// The runner's input script: events queued at their frames, and scripts that are refused with their line.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "input/OrvaneGamepadBackend.h"
#include "tests/input/InputFixture.h"

// The runner's sources are not in a library; the script reader is built into this test as it is into the runner.
#include "app/InputScript.cpp"

using Engine::Input;
using B = Gamepad::Button;

namespace {

// Scripts that should parse go through Read and are played with RunFrame. Tests of refused scripts
// call InputScript::Parse or Load themselves, since they need the error text.
class InputScriptTest : public Testing::InputFixture {
protected:
    // A script that fails to parse is recorded as a test failure with its error, and an empty
    // script is returned so that the test can go on without dereferencing an empty result. This
    // relies on empty text being a valid script.
    InputScript Read(std::string_view text) {
        std::string error;
        auto script = InputScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script ? std::move(*script) : *InputScript::Parse("", error);
    }
    // Runs frame `frame` of the script.
    void RunFrame(InputScript& script, int frame) {
        // The events must be queued before the Step that applies them, or they would arrive one
        // frame late.
        script.QueueFrame(frame);
        Step();
        // Frames have to be run one by one from 1, because the script's frame numbers are the
        // engine's own frame count. The assertion leaves only this helper, not the calling test.
        ASSERT_EQ(Engine::Time::frameCount(), frame);
    }
};

}  // namespace

TEST_F(InputScriptTest, EventsReachTheGameInTheFrameTheScriptGives) {
    // The names show how lines are split: a pad's name, a key and an axis may contain spaces, the
    // axis value is the last word, and a bar separates joystick names. The blank first line, the
    // comment line and the comment after a command add no events.
    InputScript script = Read(R"(
# a pad present at start, a key and a touch
1 device present pad1 Wireless Controller
1 screen 1280 720 264
1 platform windows
2 device button pad1 action1 down    # Cross
2 key down left shift
2 touch 0 began 100.5 200
3 device axis pad1 lefty 1
3 joysticks GS gamepad | OUYA Game Controller
3 axis Joy2 Axis 3 -0.5
4 device button pad1 action1 up
4 key up left shift
4 joybutton 2 7 down
5 device detach pad1
)");
    EXPECT_EQ(script.eventCount(), 13);
    EXPECT_EQ(script.lastFrame(), 5);
    // A device marked as present is already a pad in the very first frame. The third number of the
    // screen line is the dpi.
    RunFrame(script, 1);
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(0));
    EXPECT_EQ(Engine::Screen::width(), 1280);
    EXPECT_EQ(Engine::Screen::dpi(), 264);
    EXPECT_EQ(Engine::Application::platform(), Engine::RuntimePlatform::WindowsPlayer);
    RunFrame(script, 2);
    EXPECT_TRUE(Gamepad::GetButtonDown(B::Cross, 0));
    EXPECT_TRUE(Input::GetKeyDown(Engine::KeyCode::LeftShift));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Engine::Vector2(100.5f, 200));
    RunFrame(script, 3);
    // The script gives the device's value, where 1 is fully up. The joypad layer negates it, so
    // the game reads -1.
    EXPECT_EQ(Gamepad::GetAnalogStick(Gamepad::AnalogStick::LeftAnalog, 0), Engine::Vector2(0, -1));
    EXPECT_EQ(Input::GetJoystickNames(), (std::vector<std::string>{"GS gamepad", "OUYA Game Controller"}));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Joy2 Axis 3"), -0.5f);
    RunFrame(script, 4);
    EXPECT_TRUE(Gamepad::GetButtonUp(B::Cross, 0));
    EXPECT_TRUE(Input::GetKeyUp(Engine::KeyCode::LeftShift));
    // The script's two numbers are the joystick and then its button, passed on in the same order.
    EXPECT_TRUE(Input::GetKeyDown(Engine::JoystickButtonKey(2, 7)));
    RunFrame(script, 5);
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
}

TEST_F(InputScriptTest, AFrameWithoutEventsLeavesTheInputAsItWas) {
    // Frames 1 and 3 have no lines but are still run. The press of frame 4 must not show in frame
    // 3, even though the pad is already there.
    InputScript script = Read("2 device attach p Pad\n4 device button p action4 down\n");
    RunFrame(script, 1);
    EXPECT_FALSE(Gamepad::IsGamepadAvailable(0));
    RunFrame(script, 2);
    EXPECT_TRUE(Gamepad::IsGamepadAvailable(0)) << "attached in frame 2, with its notice";
    RunFrame(script, 3);
    EXPECT_FALSE(Gamepad::GetButton(B::Triangle, 0));
    RunFrame(script, 4);
    EXPECT_TRUE(Gamepad::GetButtonDown(B::Triangle, 0));
}

TEST_F(InputScriptTest, TheGoalNamesTheSceneTheRunMustReachAndQueuesNothing) {
    InputScript script = Read("1 goal scene E1M2\n3 key down a\n");
    EXPECT_EQ(script.goalScene(), "E1M2");
    // The goal line is left out of the count, and the last frame comes from the key line.
    EXPECT_EQ(script.eventCount(), 1);
    EXPECT_EQ(script.lastFrame(), 3);
    EXPECT_EQ(Read("1 key down a\n").goalScene(), "") << "a plain walk has none";
}

TEST_F(InputScriptTest, ABadLineIsRefusedWithItsNumberAndReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 key down a", "line 1: a line starts with its frame"},
        {"x key down a", "line 1: a line starts with its frame"},
        {"99999999999 key down a", "line 1: a line starts with its frame"},
        {"3 key down a\n2 key up a", "line 2: frames go in order"},
        {"1 key down shift", "line 1: unknown key 'shift'"},
        {"1 key press a", "line 1: key takes down or up"},
        {"1 joybutton 5 0 down", "line 1: joybutton takes"},
        {"1 joybutton 1 20 down", "line 1: joybutton takes"},
        {"1 axis Joy5 Axis 1 0.5", "line 1: unknown axis 'Joy5 Axis 1'"},
        {"1 axis Joy 2 Axis 3 0.5", "line 1: unknown axis 'Joy 2 Axis 3'"},
        {"1 axis J Axis 3 0.5", "line 1: unknown axis 'J Axis 3'"},
        {"1 axis Mouse X nan", "line 1: axis takes"},
        {"1 axis Mouse X 1e30", "line 1: axis takes"},
        {"1 touch 64 began 0 0", "line 1: touch takes a finger 0 to 63"},
        {"1 touch 1 pressed 0 0", "line 1: touch takes"},
        {"1 screen 0 720", "line 1: screen takes"},
        {"1 platform amiga", "line 1: platform takes"},
        {"1 device button p action1 down", "line 1: device 'p' is not attached earlier"},
        {"1 device attach p A\n1 device attach p B", "line 2: device 'p' is named twice"},
        {"1 device attach p A\n2 device axis p leftx 2", "line 2: device axis takes"},
        {"1 device attach p A\n2 device button p start down", "line 2: device button takes"},
        {"1 device fly p", "line 1: device 'p' is not attached earlier"},
        {"1 jump", "line 1: unknown command 'jump'"},
        {"1 goal E1M2", "line 1: goal takes scene"},
        {"1 goal scene", "line 1: goal takes scene"},
        {"1 goal scene ../Secrets", "line 1: goal takes scene"},
        {"1 goal scene E1M2;rm", "line 1: goal takes scene"},
        {"1 goal scene E1M2\n2 goal scene E1M3", "line 2: a script has one goal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, error));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The expected texts may stop before the end of the full message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST_F(InputScriptTest, ScriptsAreBoundedInLinesEventsDevicesAndFileSize) {
    std::string error;
    // The prefix "1 model " puts the line eight characters over the limit.
    EXPECT_FALSE(InputScript::Parse("1 model " + std::string(InputScript::MaxLineLength, 'x'), error));
    EXPECT_NE(error.find("longer than"), std::string::npos);

    std::string devices;
    // The loop includes the limit itself, so it makes one device too many. Each has its own name,
    // which keeps the error for a repeated name out of the way.
    for (int i = 0; i <= InputScript::MaxDevices; ++i) devices += "1 device attach d" + std::to_string(i) + " Pad\n";
    EXPECT_FALSE(InputScript::Parse(devices, error));
    EXPECT_NE(error.find("no more than 16 devices"), std::string::npos);

    std::string many;
    // All of these lines share frame 1, which is allowed, so only the number of events can be at
    // fault.
    for (int i = 0; i <= InputScript::MaxEvents; ++i) many += "1 key down a\n";
    EXPECT_FALSE(InputScript::Parse(many, error));
    EXPECT_NE(error.find("more than 100000 events"), std::string::npos);

    auto big = dataFolder() / "big.txt";
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // Load opens it. The content is one long line, yet the error expected is the one about file
    // size.
    std::ofstream(big) << std::string(InputScript::MaxFileBytes + 1, '#');
    EXPECT_FALSE(InputScript::Load(big, error));
    EXPECT_NE(error.find("larger than"), std::string::npos);
    EXPECT_FALSE(InputScript::Load(dataFolder() / "missing.txt", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);

    auto good = dataFolder() / "good.txt";
    // With Windows line ends the carriage return must not become part of the key, or "a" would be
    // an unknown key.
    std::ofstream(good) << "1 key down a\r\n2 key up a\r\n";
    auto script = InputScript::Load(good, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->eventCount(), 2);
}
