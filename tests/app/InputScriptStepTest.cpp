// The input script's own clock: waits that hold it, the scripted trigger pulls and aim targets, and their refused lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InputScript.h"
#include "engine/input/GamepadDevices.h"
#include "engine/testing/EngineTest.h"

namespace {

using Engine::GamepadDeviceAxis;
using Engine::GamepadDeviceButton;
using Engine::GamepadDevices;

// Each test parses a script from text, steps it frame by frame and reads the outcome off the first
// attached pad. Waits are answered by the test itself through `met`, with no level behind them,
// and each question asked is kept in `asked`.
class InputScriptStepTest : public Engine::Testing::EngineTest {
protected:
    // A text that does not parse is recorded as a failure without ending the test. The caller then
    // gets an empty script, so the missing one is never dereferenced.
    InputScript Read(std::string_view text) {
        std::string error;
        std::optional<InputScript> script = InputScript::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script ? std::move(*script) : *InputScript::Parse("", error);
    }
    // Runs one frame of play on the script's clock.
    void StepScript(InputScript& script) {
        // Queued before the frame runs, so what a test reads after this call already shows the
        // input of the frame just stepped.
        script.QueueStep([this](const InputScript::Wait& wait) {
            asked.push_back(wait.what + ":" + wait.name);
            return met;
        });
        Step();
    }
    // Looked up anew on each call, so no pointer is kept across frames. Null until a script's
    // "device present" line has been played.
    static const Engine::GamepadDevice* Pad() {
        const std::vector<Engine::GamepadDeviceId> ids = GamepadDevices::devices();
        return ids.empty() ? nullptr : GamepadDevices::Find(ids.front());
    }
    static bool Cross() { return Pad() && Pad()->IsPressed(GamepadDeviceButton::Action1); }
    // Without a pad this is -1, which matches neither a pulled trigger (1) nor a released one (0),
    // so a missing pad cannot pass for a released trigger.
    static float Trigger() { return Pad() ? Pad()->GetAxis(GamepadDeviceAxis::RightTrigger) : -1; }

    bool met = false;
    std::vector<std::string> asked;
};

TEST_F(InputScriptStepTest, AWaitHoldsTheClockAndTheLinesAfterItWhileHeldInputAndFireGoOn) {
    InputScript script = Read(R"(
1 device present pad1 Wireless Controller
2 device axis pad1 lefty 1
2 fire pad1 on
3 wait open Gate
3 device button pad1 action1 down
5 device axis pad1 lefty 0
)");
    // The clock reads 1, 2 and 3 after these steps, and the third meets the wait. That step is not
    // counted as a waited frame: the 45 held steps below give exactly 45.
    for (int i = 0; i < 3; ++i) StepScript(script);
    ASSERT_NE(Pad(), nullptr);
    EXPECT_TRUE(script.isWaiting());
    EXPECT_EQ(script.waitingFor().what, "open");
    EXPECT_EQ(script.waitingFor().name, "Gate");
    // Gathered over the whole loop, because the trigger goes up and down while firing and no
    // single frame shows both states.
    bool pulled = false, released = false;
    for (int i = 0; i < 45; ++i) {
        StepScript(script);
        EXPECT_EQ(script.clock(), 3);
        EXPECT_FALSE(Cross()) << "the line after the wait is held back";
        EXPECT_EQ(Pad()->GetAxis(GamepadDeviceAxis::LeftStickY), 1) << "held input stays held";
        pulled = pulled || Trigger() == 1;
        released = released || Trigger() == 0;
    }
    EXPECT_TRUE(pulled && released) << "the trigger is pulled and let go while the script waits";
    EXPECT_EQ(script.waitedFrames(), 45);
    EXPECT_EQ(asked.back(), "open:Gate");

    // The met wait releases the line behind it in the same frame, with the clock still at 3. Later
    // lines shift by the held frames: the line at 5 is played on step 3 + 45 + 1 + 2 = 51.
    met = true;
    StepScript(script);
    EXPECT_FALSE(script.isWaiting());
    EXPECT_EQ(script.clock(), 3);
    EXPECT_TRUE(Cross()) << "the wait's own frame goes on once it is met";
    StepScript(script);
    EXPECT_EQ(Pad()->GetAxis(GamepadDeviceAxis::LeftStickY), 1);
    StepScript(script);
    EXPECT_EQ(script.clock(), 5);
    EXPECT_EQ(Pad()->GetAxis(GamepadDeviceAxis::LeftStickY), 0);
}

TEST_F(InputScriptStepTest, AWaitAlreadyMetHoldsNothingAndTheRunnersFramesPassWaitsOver) {
    const char* text = "1 device present pad1 Wireless Controller\n2 wait clear\n2 device button pad1 action1 down\n";
    met = true;
    InputScript stepped = Read(text);
    StepScript(stepped);
    StepScript(stepped);
    EXPECT_TRUE(Cross());
    EXPECT_EQ(stepped.waitedFrames(), 0);
    // Asked once over both steps: a wait that is met at its first question is not asked about
    // again. A wait without a name leaves the part after the colon empty.
    EXPECT_EQ(asked, std::vector<std::string>{"clear:"});

    // The runner's own frame loop has no level to ask: a wait there holds nothing.
    InputScript framed = Read("1 device present pad2 Wireless Controller\n2 wait open Gate\n"
                              "2 device button pad2 action1 up\n");
    // Here the caller gives the frame number and passes no callback, so nothing could answer the
    // wait.
    framed.QueueFrame(1);
    Step();
    framed.QueueFrame(2);
    Step();
    EXPECT_FALSE(framed.isWaiting());
}

// An aim line stays in force until the next one: "aim enemy" gives a fixed target constant, "aim
// at" gives the name as written, and "aim off" gives an empty string.
TEST_F(InputScriptStepTest, FireOffLetsTheTriggerGoAndAimNamesWhatTheRunnerTurnsTo) {
    InputScript script = Read(R"(
1 device present pad1 Wireless Controller
1 fire pad1 on
1 aim enemy
3 aim at ExitDoor
4 fire pad1 off
4 aim off
)");
    // All three lines of frame 1 take effect in this one step, with the pad attached before it is
    // fired.
    StepScript(script);
    EXPECT_EQ(Trigger(), 1);
    EXPECT_EQ(script.aimTarget(), InputScript::EnemyTarget);
    StepScript(script);
    StepScript(script);
    EXPECT_EQ(script.aimTarget(), "ExitDoor");
    StepScript(script);
    EXPECT_EQ(Trigger(), 0);
    EXPECT_EQ(script.aimTarget(), "");
    for (int i = 0; i < InputScript::FirePeriodFrames; ++i) StepScript(script);
    EXPECT_EQ(Trigger(), 0) << "no pull after fire off";
}

// "fire aimed" pulls the trigger only while the runner's aim is on a target: held back (and let go mid-pull) once
// the aim loses it, a fresh pull as soon as it has one again.
TEST_F(InputScriptStepTest, AimedFirePullsOnlyWhileTheAimHasATarget) {
    InputScript script = Read(R"(
1 device present pad1 Wireless Controller
1 aim boss
1 fire pad1 aimed
)");
    StepScript(script);
    EXPECT_EQ(script.aimTarget(), InputScript::BossTarget);
    EXPECT_EQ(Trigger(), 0) << "no target yet";
    // Set before the step, as the frame's fire goes by the aim state it finds. Until this call the
    // script counts the aim as having no target.
    script.aimOnTarget(true);
    StepScript(script);
    EXPECT_EQ(Trigger(), 1);
    StepScript(script);
    EXPECT_EQ(Trigger(), 1) << "held for the pull";
    script.aimOnTarget(false);
    StepScript(script);
    EXPECT_EQ(Trigger(), 0) << "let go as the target is lost";
    // A full firing period passes without a target, and the pull still comes on the very next step
    // once there is one.
    for (int i = 0; i < InputScript::FirePeriodFrames; ++i) StepScript(script);
    EXPECT_EQ(Trigger(), 0) << "no pull without a target";
    script.aimOnTarget(true);
    StepScript(script);
    EXPECT_EQ(Trigger(), 1) << "a fresh pull at once";
}

TEST_F(InputScriptStepTest, AimFireWaitAndActivityLinesThatDoNotReadAreRefusedWithTheirLine) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"2 aim", "aim takes"},
        {"2 aim sideways", "aim takes"},
        {"2 aim at ../Secret", "aim takes"},
        {"2 aim enemy now", "aim takes"},
        {"2 fire pad1", "fire takes"},
        {"2 fire pad1 maybe", "fire takes"},
        {"2 fire pad9 on", "'pad9' is not attached"},
        {"2 wait", "wait takes"},
        {"2 wait open", "wait takes"},
        {"2 wait clear now", "wait takes"},
        {"2 wait until", "wait takes"},
        {"2 wait near", "wait takes"},
        {"2 wait unseen now", "wait takes"},
        {"2 wait playing now", "wait takes"},
        {"2 die now", "die takes nothing"},
        {"2 down now", "down takes nothing"},
        {"2 aim buddy now", "aim takes"},
        {"2 wait revived now", "wait takes"},
        {"2 wait exposed now", "wait takes"},
        {"2 wait sighted now", "wait takes"},
        {"2 wait beaten now", "wait takes"},
        {"2 wait title now", "wait takes"},
        {"2 aim boss now", "aim takes"},
        {"2 fire pad1 aimed now", "fire takes"},
        {"2 follow", "follow takes"},
        {"2 follow pad9", "'pad9' is not attached"},
        {"2 wait paused now", "wait takes"},
        {"2 activity", "activity takes back or front"},
        {"2 activity home", "activity takes back or front"},
        {"2 activity back now", "activity takes back or front"},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::string text = std::string("1 device present pad1 Wireless Controller\n") + c.line + "\n";
        EXPECT_FALSE(InputScript::Parse(text, error)) << c.line;
        EXPECT_NE(error.find("line 2: "), std::string::npos) << c.line << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

}  // namespace
