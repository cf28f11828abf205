// The gamepad facade: neutral answers, stick clamping, the D-pad direction, the dead zone, backend priority and a
// backend list that never calls a destroyed backend.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "input/EngineGamepadBackend.h"
#include "input/GamepadUtils.h"
#include "input/OrvaneGamepadBackend.h"
#include "input/XperiaPlayGamepadBackend.h"
#include "tests/input/InputFixture.h"

using Engine::Vector2;
using B = Gamepad::Button;
using S = Gamepad::AnalogStick;

namespace {

// Each test follows the same rhythm: queue device events with the fixture's helpers, call Step()
// to apply them, then ask the static Gamepad functions. A query made before the Step still sees
// the previous frame.
class GamepadFacadeTest : public Testing::InputFixture {};

// A backend that reports one pad with a stick vector the test chooses, to see what the facade makes of it.
class StickBackend : public IGamepadBackend {
public:
    // Handed back unchanged for either stick, so a difference between this value and what the
    // facade returns is the facade's own work. It can be changed between queries without a Step.
    Vector2 stick{0, 0};
    Gamepad::GamepadType GetGamepadType(int) override { return Gamepad::GamepadType::Unknown; }
    std::string GetGamepadName(int) override { return "stick"; }
    bool IsGamepadAvailable(int playerNumber) override { return playerNumber == 0; }
    Vector2 GetAnalogStick(S, int) override { return stick; }
    bool GetButton(B, int) override { return false; }
    bool GetButtonUp(B, int) override { return false; }
    bool GetButtonDown(B, int) override { return false; }
};

// Each component of a length-one vector at 45 degrees, 1 / sqrt(2).
constexpr float Diagonal = 0.70710677f;

// Scaling to length one takes a square root and a division, so the components are compared with a
// small tolerance instead of exactly. A NaN fails the comparison too.
void ExpectVector(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
}

}  // namespace

TEST_F(GamepadFacadeTest, WithoutAPadEveryQueryAnswersItsNeutralValue) {
    Step(2);
    // An assertion that ends the test, because the next line indexes the list. The layer keeps one
    // empty state even when no pad was ever attached.
    ASSERT_EQ(Orvane::joypads().size(), 1u);
    EXPECT_FALSE(Orvane::joypads()[0].connected.state);
    // Player 0 has a slot without a pad, while 1, 3 and 7 lie past the end of the one-element
    // list, so both ways of having no pad must give the same answers.
    for (int player : {0, 1, 3, 7}) {
        SCOPED_TRACE(player);
        EXPECT_FALSE(Gamepad::IsGamepadAvailable(player));
        EXPECT_EQ(Gamepad::GetGamepadName(player), "None");
        EXPECT_EQ(Gamepad::GetGamepadType(player), Gamepad::GamepadType::Unknown);
        EXPECT_EQ(Gamepad::GetAnalogStick(S::LeftAnalog, player), Vector2(0, 0));
        EXPECT_FALSE(Gamepad::GetButton(B::Cross, player));
        EXPECT_FALSE(Gamepad::GetButtonDown(B::Start, player));
        EXPECT_FALSE(Gamepad::GetButtonUp(B::Start, player));
        EXPECT_EQ(Gamepad::GetDPad(player), Vector2(0, 0));
        EXPECT_EQ(Gamepad::GetDPadDown(player), Vector2(0, 0));
    }
}

TEST_F(GamepadFacadeTest, SticksLongerThanOneAreScaledToLengthOne) {
    auto backend = std::make_shared<StickBackend>();
    Gamepad::RegisterBackend(backend);
    // (0.8, 0.8) has length 1.131, and 0.8 / 1.131 gives 0.7071. (-3, 4) has length 5 and becomes
    // (-0.6, 0.8). Shorter vectors keep their length, and the zero vector must not be divided by
    // its own length.
    struct Case {
        Vector2 given, expected;
    } cases[] = {
        {{0.8f, 0.8f}, {Diagonal, Diagonal}},
        {{0.6f, 0.8f}, {0.6f, 0.8f}},  // length 1 exactly: untouched
        {{0.3f, -0.2f}, {0.3f, -0.2f}},
        {{-3, 4}, {-0.6f, 0.8f}},
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given.x << ", " << c.given.y);
        backend->stick = c.given;
        ExpectVector(Gamepad::GetAnalogStick(S::LeftAnalog, 0), c.expected);
    }
}

TEST_F(GamepadFacadeTest, TheDPadDirectionIsTheNormalisedSumOfTheHeldButtons) {
    auto pad = Attach();
    Step();
    // Opposite buttons cancel before the scaling: left, right and up sum to (0, 1), already of
    // length one. Right and up sum to (1, 1), which is scaled to the diagonal. Left with right
    // sums to zero and has to stay zero.
    struct Case {
        std::vector<Button> held;
        Vector2 expected;
    } cases[] = {
        {{Button::DPadLeft, Button::DPadRight, Button::DPadUp}, {0, 1}},
        {{Button::DPadRight, Button::DPadUp}, {Diagonal, Diagonal}},
        {{Button::DPadLeft, Button::DPadDown}, {-Diagonal, -Diagonal}},
        {{Button::DPadLeft, Button::DPadRight}, {0, 0}},
        {{Button::DPadDown}, {0, -1}},
        {{}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Held buttons stay held from one case to the next, so all four are let go first. The
        // releases and the presses go into the same frame, and a button that gets both ends up
        // held because its press is queued later.
        for (Button b : {Button::DPadLeft, Button::DPadRight, Button::DPadUp, Button::DPadDown}) Release(pad, b);
        for (Button b : c.held) Press(pad, b);
        Step();
        SCOPED_TRACE(c.held.size());
        ExpectVector(Gamepad::GetDPad(0), c.expected);
    }
}

TEST_F(GamepadFacadeTest, TheDPadOfPressesCountsOnlyTheFrameTheButtonsWentDown) {
    auto pad = Attach();
    Step();
    Press(pad, Button::DPadUp);
    Step();
    ExpectVector(Gamepad::GetDPadDown(0), {0, 1});
    // Up is still held here. The frame's presses therefore give right alone, (1, 0), while the
    // held direction is the diagonal of both.
    Press(pad, Button::DPadRight);
    Step();
    ExpectVector(Gamepad::GetDPadDown(0), {1, 0});
    ExpectVector(Gamepad::GetDPad(0), {Diagonal, Diagonal});
    Step();
    ExpectVector(Gamepad::GetDPadDown(0), {0, 0});
}

TEST_F(GamepadFacadeTest, TheDeadZoneRisesFromItsEdgeToFullDeflection) {
    // The range between the edge and 1 is stretched over 0 to 1 and the sign is kept: 0.6 in a
    // zone of 0.2 gives (0.6 - 0.2) / 0.8 = 0.5. An input exactly on the edge gives 0. With a zone
    // of 1 the same formula would divide zero by zero.
    struct Case {
        float input, deadZone, expected;
    } cases[] = {
        {0.1f, 0.2f, 0}, {0.2f, 0.2f, 0}, {-0.6f, 0.2f, -0.5f}, {1, 0.2f, 1},
        {0, 0, 0},       {-1, 0.2f, -1},  {0.6f, 0.2f, 0.5f},   {1, 1, 0},  // a dead zone of the whole range: no NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " in " << c.deadZone);
        EXPECT_NEAR(GamepadUtils::ApplyDeadZone(c.input, c.deadZone), c.expected, 1e-6f);
    }
}

TEST_F(GamepadFacadeTest, ARegisteredBackendAnswersFirstForThePlayersItHas) {
    Engine::Application::platform(Engine::RuntimePlatform::Android);
    Engine::Input::deviceModel("R800i");
    auto phone = std::make_shared<XperiaPlayGamepadBackend>();
    Attach("first");
    Attach("second");
    Step();
    // Player 0 changes hands when the phone is registered. Player 1 is not the phone's, so the
    // query falls through to the live backend, and player 2 has a pad in neither.
    struct Case {
        int player;
        const char* nameBefore;
        const char* nameWithPhone;
    } cases[] = {
        {0, "Orvane joypad #0", "Xperia Play"},
        {1, "Orvane joypad #1", "Orvane joypad #1"},
        {2, "None", "None"},
    };
    auto check = [&](bool withPhone) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.player);
            EXPECT_EQ(Gamepad::GetGamepadName(c.player), withPhone ? c.nameWithPhone : c.nameBefore);
        }
    };
    check(false);
    Gamepad::RegisterBackend(phone);
    check(true);
    EXPECT_EQ(Gamepad::GetGamepadType(0), Gamepad::GamepadType::XPeriaPlay);
    EXPECT_EQ(Gamepad::GetGamepadType(1), Gamepad::GamepadType::Orvane);
    // Entries are matched by object, not by class: a second backend of the same type removes
    // nothing, and the phone still answers.
    Gamepad::UnregisterBackend(std::make_shared<XperiaPlayGamepadBackend>());  // not listed: nothing
    check(true);
    Gamepad::UnregisterBackend(phone);
    check(false);
    EXPECT_EQ(Gamepad::gamepadBackends().size(), 1u);
}

TEST_F(GamepadFacadeTest, ADestroyedBackendIsNeverCalledAndTheLiveOneIsMadeAnew) {
    Engine::Input::QueueJoystickNames({"GS gamepad"});
    EngineGamepadBackend* joysticks = EngineGamepadBackend::instance();
    Gamepad::RegisterBackend(joysticks);
    Step();
    EXPECT_EQ(Gamepad::GetGamepadName(0), "GS gamepad");

    // The object is gone at once, with no Step in between, so the next query meets a list entry
    // whose backend no longer exists.
    Engine::Object::DestroyImmediate(joysticks->sceneObject());
    EXPECT_EQ(Gamepad::GetGamepadName(0), "None") << "the stale entry is skipped";
    // The stale entry is passed over but stays in the list until the list is reset.
    EXPECT_EQ(Gamepad::gamepadBackends().size(), 2u);

    Attach();
    Step();
    OrvaneGamepadBackend* live = OrvaneGamepadBackend::instance();
    // No Step follows, yet the name is found again. The pad's state is therefore not lost with the
    // backend, and the new one can read it straight away.
    Engine::Object::DestroyImmediate(live->sceneObject());
    EXPECT_EQ(Gamepad::GetGamepadName(0), "Orvane joypad #0") << "the live backend makes itself again";
    EXPECT_TRUE(OrvaneGamepadBackend::hasInstance());

    Gamepad::ResetBackends();
    EXPECT_EQ(Gamepad::gamepadBackends().size(), 1u) << "a fresh list holds the live backend alone";
}

TEST_F(GamepadFacadeTest, TheBackendListStartsFreshWithEveryEngine) {
    // This backend would answer "stick" for player 0, so the "None" after the restart shows that
    // it did not survive into the new engine.
    Gamepad::RegisterBackend(std::make_shared<StickBackend>());
    EXPECT_EQ(Gamepad::gamepadBackends().size(), 2u);
    Restart();
    EXPECT_EQ(Gamepad::gamepadBackends().size(), 1u);
    EXPECT_EQ(Gamepad::GetGamepadName(0), "None");
}
