// Tests of the touch controls driven by injected touches: the stick, look smoothing, fire with look, the weapon
// switcher, menu gating with fingers lifted under a menu, the revive swap and the tablet split-screen transforms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TouchFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "input/RInput.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;
using Testing::TouchFixture;

// Compares two vectors one component at a time within 1e-4, because the expected values come from
// float divisions and means that need not be exact. The label tells apart the several comparisons
// a test makes.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Gives the suite its own name and adds nothing to the fixture. Tests set the session and the
// saved settings before MakeControls, because that call also runs the controls' first frame.
class TouchControlsTest : public TouchFixture {};

// ---- The virtual stick

struct StickCase {
    // Finger position in screen pixels. The finger came down at (100, 100), so the deflection is
    // the difference from that point.
    Vector2 dragTo;
    Vector2 movement;
};

// Finger 1 stays down through all the rows, so each drag is measured from the same base and no row
// depends on the one before.
TEST_F(TouchControlsTest, TheFloatingStickDeflectsFromWhereTheFingerCameDown) {
    MakeControls();
    Down(1, {100, 100});
    EXPECT_FLOAT_EQ(moveBase->transform()->position().x, 100);
    EXPECT_FLOAT_EQ(moveBase->transform()->position().y, 100);
    EXPECT_FALSE(touch->isLookFingerActive()) << "the stick finger does not look";

    // Deflection grows from 0 at 10 pixels to 1 at 50, so its size is (distance - 10) / 40. A drag
    // to (120, 100) is 20 away and gives 10 / 40 = 0.25; (100, 70) is 30 away and gives 0.5
    // downwards. Past 50 only the direction counts: (60, 80) has length 100 and still reads (0.6,
    // 0.8).
    const StickCase cases[] = {
        {{106, 108}, {0, 0}},        // distance 10: still inside the dead radius
        {{105, 100}, {0, 0}},        // well inside
        {{130, 140}, {0.6f, 0.8f}},  // distance 50: full deflection
        {{160, 180}, {0.6f, 0.8f}},  // beyond: clamped
        {{120, 100}, {0.25f, 0}},    // distance 20: a quarter of the way
        {{100, 70}, {0, -0.5f}},     // below the centre reads negative y
    };
    for (const StickCase& c : cases) {
        Drag(1, c.dragTo);
        ExpectNear(touch->movement(), c.movement, "movement");
        const Vector3 knobAt = knob->transform()->localPosition();
        // The knob is a child of the base and travels 40 units at full deflection, so it shows the
        // movement after dead radius and clamp, not the finger's own offset. At (0.6, 0.8) it sits
        // at (24, 32).
        EXPECT_NEAR(knobAt.x, 40 * c.movement.x, 1e-3f);
        EXPECT_NEAR(knobAt.y, 40 * c.movement.y, 1e-3f);
        EXPECT_FLOAT_EQ(knobAt.z, -1);
    }
    Up(1, {100, 70});
    ExpectNear(touch->movement(), {0, 0}, "released");
    // Releasing recentres the knob but keeps its z of -1, the same depth it has while dragged.
    EXPECT_EQ(knob->transform()->localPosition(), Vector3(0, 0, -1));
    EXPECT_FLOAT_EQ(moveBase->transform()->position().x, 100) << "the base stays where it was";
}

// With a 1024 x 768 screen the top quarter starts at y 576 and the right half at x 512. The first
// drag goes down to 650, which is still in the top quarter.
TEST_F(TouchControlsTest, TheStickAndLookRefuseTheTopQuarterAndTheStickTheRightHalf) {
    MakeControls();
    Down(1, {100, 700});  // left half, top quarter
    Drag(1, {150, 650});
    EXPECT_FALSE(touch->isLookFingerActive());
    ExpectNear(touch->movement(), {0, 0}, "no stick in the top quarter");

    Down(2, {600, 300});  // right half: looks, never moves
    Drag(2, {650, 300});
    EXPECT_TRUE(touch->isLookFingerActive());
    ExpectNear(touch->movement(), {0, 0}, "no stick in the right half");
}

TEST_F(TouchControlsTest, TheStaticStickCentresOnItsPlacementAndTakesOnlyTouchesOnItsBase) {
    // The setting is written before the controls are built, so their first frame already finds it.
    Settings().useStaticMoveStick = true;
    MakeControls();
    // The base is a 100 pixel box around (150, 150), so it covers 100 to 200 on both axes and
    // (300, 300) misses it, although that point is in the left half where a floating stick would
    // start.
    Down(1, {300, 300});  // off the base: looks instead
    EXPECT_TRUE(touch->isLookFingerActive());
    Down(2, {160, 150});  // on the base, 10 right of the placement's centre
    // From the placement this is (30, 40), distance 50 and full deflection. Measured from the
    // touch at (160, 150) it would be (20, 40), which points another way, so the expected value
    // tells the two origins apart.
    Drag(2, {150 + 30, 150 + 40});
    ExpectNear(touch->movement(), {0.6f, 0.8f}, "measured from the placement, not the touch");
}

TEST_F(TouchControlsTest, TheStickGraphicsFadeInWhileAFingerIsOnIt) {
    MakeControls();
    // Only the base is given a colour. The knob must pick up both the tint and the alpha from it.
    baseGraphic->SetColor({0.2f, 0.4f, 0.6f, 0});
    Down(1, {100, 100});
    EXPECT_FLOAT_EQ(baseGraphic->color().a, 0) << "the fade runs before the frame's touches are read";
    Step();
    // Two units of alpha a second at 60 frames a second.
    EXPECT_NEAR(baseGraphic->color().a, 2.0f / 60, 1e-5f);
    EXPECT_EQ(knobGraphic->color(), baseGraphic->color()) << "the knob takes the base's colour";
    // With the frame before, 41 frames of 2/60 would add up to about 1.37, so reading exactly 1
    // shows that the alpha is capped.
    Step(40);
    EXPECT_FLOAT_EQ(baseGraphic->color().a, 1);
    // The frame that reads the release has already run its fade with the finger still on the
    // stick, so alpha stays at 1 there and the first step down comes one frame later.
    Up(1, {100, 100});
    Step();
    EXPECT_NEAR(baseGraphic->color().a, 1 - 2.0f / 60, 1e-5f);
    EXPECT_FLOAT_EQ(knobGraphic->color().r, 0.2f);
}

// ---- Looking

TEST_F(TouchControlsTest, LookAveragesTheLastThreeSamplesOneFrameLate) {
    MakeControls();
    // 13.2 pixels at 132 dpi is 0.1 inch; times the sensitivity 0.3 gives 0.03 a sample.
    Down(1, {600, 300});
    ExpectNear(touch->lookDelta(), {0, 0}, "came down");
    Drag(1, {613.2f, 313.2f});  // right and up
    // Each frame reports the mean of the samples gathered before it and then adds its own, so this
    // drag has been stored but not yet shown.
    ExpectNear(touch->lookDelta(), {0, 0}, "the first sample shows next frame");
    Drag(1, {626.4f, 326.4f});
    ExpectNear(touch->lookDelta(), {0.03f, -0.03f}, "one sample; up reads negative");
    // After the second drag two samples of 0.03 are stored, and their mean is 0.03. The zeros then
    // push them out of the window of three: (0.03 + 0.03 + 0) / 3 = 0.02, then 0.03 / 3 = 0.01,
    // then 0.
    const float held[] = {0.03f, 0.02f, 0.01f, 0};  // stationary frames add zero samples
    for (float expected : held) {
        Step();
        ExpectNear(touch->lookDelta(), {expected, -expected}, "finger held still");
    }
    Up(1, {626.4f, 326.4f});
    EXPECT_FALSE(touch->isLookFingerActive());
}

TEST_F(TouchControlsTest, OnAndroidAJumpOfMoreThanAQuarterScreenIsASampleOfZero) {
    // The jump filter depends on the platform, so the test stops here if the fixture does not
    // start on Android.
    ASSERT_EQ(Engine::Application::platform(), Engine::RuntimePlatform::Android);
    MakeControls();
    Down(1, {520, 300});
    Drag(1, {800, 300});     // 280 pixels > 256: a glitch
    // The dropped jump still moves the reference point: 813.2 - 800 is 13.2 pixels, or 0.03.
    // Measured from 520 it would be 293.2 pixels and be dropped as well.
    Drag(1, {813.2f, 300});  // measured from 800
    Step();
    ExpectNear(touch->lookDelta(), {0.015f, 0}, "the mean of a zero sample and 0.03");

    Engine::Application::platform(Engine::RuntimePlatform::IPhonePlayer);
    // Finger 2 comes down while finger 1 holds the look role, so it gets none, and it does not
    // inherit the role when finger 1 lifts. That leaves the role free for finger 3.
    Down(2, {520, 100});
    Up(1, {813.2f, 300});
    Down(3, {520, 200});
    Drag(3, {800, 200});
    Step();
    // The full value of a single sample is expected, so nothing from finger 1 may remain in the
    // mean: 280 / 132 inches times 0.3 is about 0.636.
    ExpectNear(touch->lookDelta(), {280 / 132.0f * 0.3f, 0}, "other platforms keep the jump");
}

TEST_F(TouchControlsTest, OneFingerOnTheFireButtonFiresAndLooks) {
    MakeControls();
    Down(1, FireAt);
    EXPECT_TRUE(touch->isTriggerPulled());
    EXPECT_TRUE(touch->isLookFingerActive());
    // The drag ends at x 913.2, still inside the button, which spans 850 to 950. Firing and
    // looking therefore go on together.
    Drag(1, FireAt + Vector2(13.2f, 0));
    Step();
    ExpectNear(touch->lookDelta(), {0.03f, 0}, "aiming while firing");
    Down(2, {600, 300});
    EXPECT_TRUE(touch->isTriggerPulled()) << "a second finger neither fires nor looks";
    // Finger 2 is still down here. Both roles end with finger 1 and are not handed on to a finger
    // that is already on the screen.
    Up(1, FireAt);
    EXPECT_FALSE(touch->isTriggerPulled());
    EXPECT_FALSE(touch->isLookFingerActive());
}

// ---- The weapon switcher

struct SwitchCase {
    const char* name;
    Vector2 from;
    Vector2 to;
    // Expected weapon step: +1 or -1, or 0 when the gesture selects nothing.
    int delta;
};

// Moving 6 pixels sideways counts as a swipe and 5 does not. A swipe goes by its direction, so the
// one to the left gives -1 although it lies on the right half; a tap goes by the half it lands on,
// split at x 800. The last row ends at 902, past the edge at 900.
TEST_F(TouchControlsTest, TheSwitcherTellsASwipeFromATapOnEitherHalf) {
    MakeControls();
    // The strip spans x 700 to 900 at y 500.
    const SwitchCase cases[] = {
        {"swipe 6 right", {710, 500}, {716, 500}, +1},
        {"swipe 6 left", {890, 500}, {884, 500}, -1},
        {"5 right is a tap on the left half", {710, 500}, {715, 500}, -1},
        {"a tap on the right half", {850, 500}, {852, 505}, +1},
        {"a tap whose end misses the strip", {898, 500}, {902, 500}, 0},
    };
    for (const SwitchCase& c : cases) {
        // Loads a value that no gesture yields. If it is still there after the drag, nothing was
        // written early, and an expected 0 after the lift proves that the lift itself stored it.
        touch->weaponSelectionDelta(7);
        Down(4, c.from);
        Drag(4, c.to);
        EXPECT_EQ(touch->weaponSelectionDelta(), 7) << c.name << ": nothing before the finger lifts";
        Up(4, c.to);
        EXPECT_EQ(touch->weaponSelectionDelta(), c.delta) << c.name;
        Step();
    }
}

// ---- Menus

TEST_F(TouchControlsTest, AMenuOtherThanTheScoreMenuReleasesEverythingButTheScoreTab) {
    // Must come before the controls are built, because the score tab is shown in multiplayer only
    // and its renderer is checked right after the first frame.
    session->gameMode = GameSession::GameMode::Multiplayer;
    MakeControls();
    EXPECT_TRUE(scoreTab->GetComponent<Engine::Renderer>()->enabled());
    Down(1, {100, 100});  // stick
    Drag(1, {130, 140});
    Down(2, FireAt);  // fire and look
    Down(3, ScoreTabAt);
    EXPECT_TRUE(touch->scoreTabPressed());
    // Both flags are needed: the fake link reports the score menu only while a menu is open.
    world.menuOpen = world.scoreMenuShown = true;
    Drag(1, {100, 130});
    EXPECT_TRUE(touch->isTriggerPulled()) << "the score menu leaves the controls live";
    ExpectNear(touch->movement(), {0, 0.5f}, "still steering");

    // The menu stays open and only its kind changes, so the release seen next comes from the
    // switch to another menu.
    world.scoreMenuShown = false;  // the pause menu
    Step();
    EXPECT_FALSE(touch->isTriggerPulled());
    EXPECT_FALSE(touch->isLookFingerActive());
    ExpectNear(touch->movement(), {0, 0}, "stick released");
    Drag(1, {130, 140});
    ExpectNear(touch->movement(), {0, 0}, "no touch is read under the menu");

    world.menuOpen = false;
    // Finger 1 never left the screen. Roles are taken when a finger comes down, so a finger that
    // lost its role to the menu has to lift and touch again before it can steer.
    Drag(1, {130, 140});
    ExpectNear(touch->movement(), {0, 0}, "the stick finger's role ended with the menu");
    Down(5, {600, 300});
    EXPECT_TRUE(touch->isLookFingerActive()) << "a new finger looks";
    Down(6, {200, 200});
    Drag(6, {230, 240});
    ExpectNear(touch->movement(), {0.6f, 0.8f}, "a new finger steers");
}

// The controls read no touches under the menu and so miss both lifts. The roles must be cleared
// all the same, since finger ids are used again: a remembered finger 3 would carry its old start
// on the strip into the next gesture.
TEST_F(TouchControlsTest, FingersLiftedUnderAMenuLeaveNoStaleRoleNorAPhantomSwitch) {
    session->gameMode = GameSession::GameMode::Multiplayer;
    MakeControls();
    Down(3, {710, 500});  // on the switcher
    Down(4, ScoreTabAt);
    world.menuOpen = true;
    Step();
    Up(3, {710, 500});  // both lift while the pause menu shows
    Up(4, ScoreTabAt);
    Step();
    world.menuOpen = false;
    Step();
    EXPECT_FALSE(touch->scoreTabPressed());

    // Sets a known value before the gesture. With a stale start at x 710, lifting at 400 would
    // look like a long swipe to the left and store -1.
    touch->weaponSelectionDelta(0);
    Down(3, {300, 300});  // the same finger id, far from the strip
    Drag(3, {400, 300});
    Up(3, {400, 300});
    EXPECT_EQ(touch->weaponSelectionDelta(), 0) << "no switch from a stale start";

    // A different finger id shows that the switcher's slot is free again, not merely waiting for
    // finger 3.
    Down(7, {850, 500});
    Up(7, {850, 500});
    EXPECT_EQ(touch->weaponSelectionDelta(), 1) << "the switcher takes a new finger";
    Down(8, ScoreTabAt);
    EXPECT_TRUE(touch->scoreTabPressed()) << "the score tab takes a new finger";
}

// The fake link opens the menu as soon as it is asked to show it, so the second press meets an
// open menu and the count stays at 1.
TEST_F(TouchControlsTest, ThePauseButtonAsksForThePauseMenuOnlyWhenNoMenuIsOpen) {
    MakeControls();
    Down(1, PauseAt);
    EXPECT_EQ(world.pauseMenusShown, 1);
    Up(1, PauseAt);
    Down(2, PauseAt);
    EXPECT_EQ(world.pauseMenusShown, 1) << "the menu shown blocks the controls";
}

// The session's mode is left as it starts. The tab's renderer is then off, and a button whose
// renderer is off takes no touches.
TEST_F(TouchControlsTest, TheScoreTabIsTouchableOnlyInMultiplayer) {
    MakeControls();
    EXPECT_FALSE(scoreTab->GetComponent<Engine::Renderer>()->enabled());
    Down(1, ScoreTabAt);
    EXPECT_FALSE(touch->scoreTabPressed());
}

// ---- Switching the controls off

TEST_F(TouchControlsTest, ControlsSwitchedOffStillLookAndSwitchWeapons) {
    MakeControls();
    touch->SetTouchControlsEnabled(false);
    EXPECT_FALSE(hiddenElement->activeSelf());
    Down(1, FireAt);
    EXPECT_FALSE(touch->isTriggerPulled());
    EXPECT_TRUE(touch->isLookFingerActive()) << "looking is not gated";
    Down(2, {100, 100});
    Drag(2, {130, 140});
    ExpectNear(touch->movement(), {0, 0}, "no stick");
    Down(3, {850, 500});
    Up(3, {850, 500});
    EXPECT_EQ(touch->weaponSelectionDelta(), 1);
    // Finger 1 is still down, so the look role ends because of the switch and not because of a
    // lift.
    touch->SetTouchControlsEnabled(true);
    EXPECT_TRUE(hiddenElement->activeSelf());
    EXPECT_FALSE(touch->isLookFingerActive()) << "switching resets";
}

// ---- The revive button

TEST_F(TouchControlsTest, TheReviveButtonTakesTheFireButtonsPlaceOnlyOnceFireIsLetGo) {
    MakeControls();
    EXPECT_FALSE(reviveObject->activeSelf());
    Down(1, FireAt);
    world.canRevive = true;
    Step(3);
    EXPECT_TRUE(fireObject->activeSelf()) << "no swap while the trigger is held";
    EXPECT_FALSE(reviveObject->activeSelf());
    Up(1, FireAt);
    Step();
    EXPECT_FALSE(fireObject->activeSelf());
    EXPECT_TRUE(reviveObject->activeSelf());

    Down(2, FireAt);
    EXPECT_TRUE(touch->isRevivePressed());
    EXPECT_FALSE(touch->isTriggerPulled());
    // A second of frames lets the scale settle from wherever the pulse had left it.
    Step(60);
    EXPECT_NEAR(reviveObject->transform()->localScale().x, 1, 1e-3f) << "a held button settles at full size";
    Up(2, FireAt);
    EXPECT_FALSE(touch->isRevivePressed());
    Step(60);
    const float pulse = reviveObject->transform()->localScale().x;
    // The bounds are loose because the pulse's phase after 60 frames is not fixed here; only its
    // range and the fact that it moves are checked.
    EXPECT_GT(pulse, 0.99f);
    EXPECT_LT(pulse, 1.41f);
    EXPECT_NE(pulse, 1) << "a free button pulses";

    // This finger takes the revive role first. When reviving stops being possible, the swap back
    // must drop that role too, or the hidden button would still read as pressed.
    Down(3, FireAt);
    world.canRevive = false;
    Step();
    EXPECT_TRUE(fireObject->activeSelf());
    EXPECT_FALSE(reviveObject->activeSelf());
    EXPECT_FALSE(touch->isRevivePressed()) << "the revive finger goes with the button";
}

// Offsets are added to the starting placements: the stick goes from (150, 150) to (160, 145) and
// fire from (900, 100) to (880, 130). Revive uses the fire offset so that the two stay on one
// spot.
TEST_F(TouchControlsTest, ResetPlacesTheButtonsByThePlayersOffsets) {
    GlobalSaveData& settings = Settings();
    settings.moveStickOffset = {10, -5};
    settings.fireButtonOffset = {-20, 30};
    MakeControls();
    EXPECT_EQ(touch->_moveButton->localPosition(), Vector3(160, 145, 0));
    EXPECT_EQ(fireObject->transform()->localPosition(), Vector3(880, 130, 0));
    EXPECT_EQ(reviveObject->transform()->localPosition(), Vector3(880, 130, 0));
    // The first frame has already applied the offsets. Adding them again to the current place
    // would put fire at (860, 160).
    touch->Reset();
    EXPECT_EQ(fireObject->transform()->localPosition(), Vector3(880, 130, 0)) << "offsets do not add up";
}

// ---- Tablet split screen

struct TabletCase {
    int player;
    // A point of the whole screen, and the same point in the player's own turned window.
    Vector2 screen;
    Vector2 window;
};

TEST_F(TouchControlsTest, TabletSplitScreenTurnsEachHalfIntoAWindowOfItsOwn) {
    // Two local players on this screen size give the tablet layout; it is set before the controls
    // run their first frame.
    session->numLocalPlayers = 2;
    MakeControls(0);
    // Each window is half the screen turned a quarter: 384 wide (along the height) by 512.
    EXPECT_FLOAT_EQ(touch->windowWidth(), 384);
    EXPECT_FLOAT_EQ(touch->windowHeight(), 512);
    EXPECT_FLOAT_EQ(touch->windowDPI(), 66);
    // For player 0 the window point is (y / 2, 1024 - x), so (768, 384) becomes (192, 256). For
    // player 1 it is ((768 - y) / 2, x), so (256, 192) becomes (288, 256). Points of the other
    // half are not clamped: (100, 384) gives a y of 924, past the height of 512.
    const TabletCase cases[] = {
        {0, {1024, 0}, {0, 0}},      {0, {512, 768}, {384, 512}}, {0, {768, 384}, {192, 256}},
        {0, {100, 384}, {192, 924}},  // the other half: outside the window
        {1, {0, 768}, {0, 0}},       {1, {512, 0}, {384, 512}},   {1, {256, 192}, {288, 256}},
    };
    for (const TabletCase& c : cases) {
        touch->playerIndex = c.player;
        ExpectNear(touch->ScreenToWindowPosition(c.screen), c.window, "window position");
    }
    touch->playerIndex = 0;
    // The axes swap as in the position mapping, but the scales are window size over screen size:
    // 384 / 1024 = 0.375 and 512 / 768 = 2/3. The two players sit opposite each other, so their
    // signs are reversed.
    ExpectNear(touch->TransformDelta({10, 20}), {20 * 0.375f, -10 * 2.0f / 3}, "player 0's delta");
    touch->playerIndex = 1;
    ExpectNear(touch->TransformDelta({10, 20}), {-20 * 0.375f, 10 * 2.0f / 3}, "player 1's delta");
    // The position transform stays unturned.
    ExpectNear(touch->TransformPosition({512, 384}), {192, 256}, "position");

    touch->playerIndex = 0;
    Down(1, {100, 384});
    EXPECT_FALSE(touch->isLookFingerActive()) << "player 1's half is not player 0's";
    // Maps to (192, 124) in player 0's window, which is inside 384 x 512, so the touch is
    // accepted.
    Down(2, {900, 384});
    EXPECT_TRUE(touch->isLookFingerActive());
}

TEST_F(TouchControlsTest, OutsideTabletSplitScreenTheWindowIsTheScreen) {
    MakeControls();
    EXPECT_FLOAT_EQ(touch->windowWidth(), 1024);
    EXPECT_FLOAT_EQ(touch->windowHeight(), 768);
    EXPECT_FLOAT_EQ(touch->windowDPI(), 132);
    ExpectNear(touch->ScreenToWindowPosition({300, 200}), {300, 200}, "identity");
    ExpectNear(touch->TransformDelta({10, -20}), {10, -20}, "identity");
}

TEST_F(TouchControlsTest, TheFireButtonsPointerHandlerFollowsPressAndRelease) {
    MakeControls();
    using K = Engine::PointerEventKind;
    // The rows form one sequence, as the trigger state carries over from row to row. Sliding off
    // keeps the trigger pulled; Release, ReleaseOff and Tap let it go. Drag and NoChange follow a
    // Tap, so they show only that neither pulls it.
    const std::pair<K, bool> events[] = {
        {K::Press, true},       {K::Move, true},  {K::MoveOff, true}, {K::Release, false}, {K::Press, true},
        {K::ReleaseOff, false}, {K::Press, true}, {K::Tap, false},    {K::Drag, false},    {K::NoChange, false}};
    for (const auto& [kind, pulled] : events) {
        Engine::PointerEvent event;
        event.kind = kind;
        event.screenPosition = FireAt;
        // Calls the handler directly with no frame in between, so the trigger has to change within
        // the call.
        touch->ShootButtonDelegate(event);
        EXPECT_EQ(touch->isTriggerPulled(), pulled) << static_cast<int>(kind);
    }
}

}  // namespace

namespace {

// Runs the controls under a build configuration whose platform is OUYA, read from files written
// for each test.
class OuyaTouchControlsTest : public Testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        const std::filesystem::path resources = dataFolder() / "assets" / "Resources";
        // The folders must exist first, since an output file stream does not create them. Each
        // stream is a temporary that closes at the end of its statement, so both files are
        // complete before the controls are built.
        std::filesystem::create_directories(resources / "Configs");
        Engine::Resources::SetRoot(dataFolder() / "assets");
        std::ofstream(resources / "BuildPrefs.json") << R"({"type": "BuildPrefs", "_currentConfig": "Configs/Ouya"})";
        std::ofstream(resources / "Configs" / "Ouya.json")
            << R"({"type": "BuildConfig", "_name": "Ouya", "_items": [{"key": "platform", "val": "OUYA"}]})";
    }
};

// Nothing calls SetTouchControlsEnabled here; the configuration alone starts the controls switched
// off. Looking keeps its usual scale, 13.2 pixels giving 0.03.
TEST_F(OuyaTouchControlsTest, TheControlsStartOffWithThePauseButtonHiddenButLookingWorks) {
    MakeControls();
    EXPECT_FALSE(touch->touchControlsEnabled());
    EXPECT_FALSE(pause->activeSelf());
    Down(1, FireAt);
    EXPECT_FALSE(touch->isTriggerPulled());
    EXPECT_TRUE(touch->isLookFingerActive());
    Drag(1, FireAt + Vector2(13.2f, 0));
    Step();
    ExpectNear(touch->lookDelta(), {0.03f, 0}, "looking by finger");
}

// The accessors take the touch's index within the frame, not its finger id: index 0 is finger 1.
// An index past the count answers false, and finished touches are gone by the next frame.
TEST_F(TouchControlsTest, RInputReadsTheEngineTouches) {
    Engine::Input::QueueTouch(Engine::Touch{1, {10, 20}, Engine::TouchPhase::Ended});
    Engine::Input::QueueTouch(Engine::Touch{2, {30, 40}, Engine::TouchPhase::Canceled});
    Step();
    ASSERT_EQ(RInput::touchCount(), 2);
    EXPECT_EQ(RInput::GetTouchPosition(0), Vector3(10, 20, 0));
    EXPECT_TRUE(RInput::GetTouchEnded(0));
    EXPECT_FALSE(RInput::GetTouchEnded(1)) << "a cancelled touch has not ended";
    EXPECT_FALSE(RInput::GetTouchEnded(2));
    Step();
    EXPECT_EQ(RInput::touchCount(), 0);
}

}  // namespace

namespace {

struct HitCase {
    const char* name;
    // Alters the built scene before the button is tried. A plain function pointer is enough
    // because the lambdas in the table capture nothing.
    void (*change)(Testing::TouchFixture&);
    bool hit;
};

class ButtonHitTest : public Testing::TouchFixture, public ::testing::WithParamInterface<HitCase> {};

// Asks the hit test directly and then sends a real touch through a frame, so both paths must agree
// for each change to the scene.
TEST_P(ButtonHitTest, AButtonAnswersOnlyWhenShownAndFirstUnderTheFinger) {
    MakeControls();
    GetParam().change(*this);
    Step();
    EXPECT_EQ(touch->CheckForButtonPressed(fireObject, FireAt), GetParam().hit);
    Down(1, FireAt);
    EXPECT_EQ(touch->isTriggerPulled(), GetParam().hit);
    EXPECT_FALSE(touch->CheckForButtonPressed(fireObject, {500, 400})) << "a miss";
}

// The camera sits at z -10 and the button at z 0, so a box at z -2 is nearer to the camera and one
// at z 5 is behind the button. The cover has no renderer, which shows that a collider alone is
// enough to block the touch.
const HitCase hitCases[] = {
    {"AsBuilt", [](Testing::TouchFixture&) {}, true},
    {"RendererDisabled",
     [](Testing::TouchFixture& f) { f.fireObject->GetComponent<Engine::Renderer>()->enabled(false); }, false},
    {"ObjectInactive", [](Testing::TouchFixture& f) { f.fireObject->SetActive(false); }, false},
    {"ParentInactive",
     [](Testing::TouchFixture& f) {
         Engine::SceneObject* parent = Engine::SceneObject::Create("Panel");
         f.fireObject->transform()->SetParent(parent->transform());
         parent->SetActive(false);
     },
     false},
    {"AnotherColliderInFront",
     [](Testing::TouchFixture&) {
         TouchFixture::Box("Cover", TouchFixture::FireAt, {20, 20}, false)
             ->transform()
             ->position(Vector3(TouchFixture::FireAt.x, TouchFixture::FireAt.y, -2));
     },
     false},
    {"AColliderBehind",
     [](Testing::TouchFixture&) {
         TouchFixture::Box("Backdrop", TouchFixture::FireAt, {300, 300})
             ->transform()
             ->position(Vector3(TouchFixture::FireAt.x, TouchFixture::FireAt.y, 5));
     },
     true},
};

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonHitTest, ::testing::ValuesIn(hitCases),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(TouchControlsTest, AFingerLiftedWhileThePlayerHasNoBodyLetsGoOfTheTrigger) {
    MakeControls();
    Down(1, FireAt);
    ASSERT_TRUE(touch->isTriggerPulled());
    // Holds the registry's own record, so clearing and restoring its player changes what the
    // controls see.
    std::shared_ptr<PlayerInfo> info = PlayerManager::instance()->GetAllPlayerInfos()[0];
    Engine::Ref<Player> player = info->player;
    info->player = nullptr;
    Up(1, FireAt);
    EXPECT_TRUE(touch->isTriggerPulled()) << "without a player the frame changes nothing";
    // The frame without a player missed the Ended event, and it will not come again. The role is
    // dropped because the finger is no longer among the touches, even though the player is still
    // absent.
    Step();
    EXPECT_FALSE(touch->isTriggerPulled()) << "once the finger is gone, its role is too";
    info->player = player;
    Step();
    EXPECT_FALSE(touch->isTriggerPulled());
    EXPECT_FALSE(touch->isLookFingerActive());
}

}  // namespace
