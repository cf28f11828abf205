// The safe area as the boot scene's adjuster maps it: symmetric insets, viewport fractions and bounds in its camera's
// units on notched, 4:3 and 18:9 screens; its single registration, and its survival into the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "services/SafeAreaAdjuster.h"
#include "tests/services/StartUpSceneTest.h"

namespace {

// Loads the boot scene once for each row of a table of screens and compares what the adjuster
// reports with the row's figures. Two further tests load it once: one changes the safe area after
// the load, the other follows the registered instance through a copy, a scene change and its
// destruction. They depend on LoadBoot setting the screen before the scene wakes, because the
// bounds are fixed at that moment, and they reach the adjuster through its static Instance.
constexpr float Tolerance = 1e-4f;

// The trace names the rectangle, since a failure is otherwise reported at these shared lines; the
// checks are non-fatal, so one wrong component does not hide the others.
void ExpectRect(const Engine::Rect& actual, const Engine::Rect& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, Tolerance);
    EXPECT_NEAR(actual.y, expected.y, Tolerance);
    EXPECT_NEAR(actual.width, expected.width, Tolerance);
    EXPECT_NEAR(actual.height, expected.height, Tolerance);
}

// Expected values worked out by hand; the boot scene's adjuster camera has orthographic size 5 over the whole screen.
struct SafeAreaCase {
    const char* name;
    int width, height;
    Engine::Rect safeArea;
    // The larger inset of each axis is taken from both sides: a left notch of 100 on a 2400 wide
    // screen leaves 2400 - 2 * 100 = 2200.
    Engine::Rect symmetric;
    // Fractions of the safe area itself, not of the symmetric one: 100 / 2400 = 0.0416667 and 2300
    // / 2400 = 0.9583333 for that notch.
    Engine::Rect viewport;
    // Measured from the screen's centre at 10 / height units per pixel: the notch puts the left
    // edge at -11.111111 + 100 * 10 / 1080 = -10.185185, while the right edge stays at 11.111111.
    Engine::Vector2 lowerLeft, upperRight;
    // Whole pixels with the fraction dropped: a safe width of 1831.5 is expected as 1831.
    int safeWidth, safeHeight;
};

const std::vector<SafeAreaCase> Cases = {
    {"16:9 without insets", 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1, 1},
     {-8.888889f, -5}, {8.888889f, 5}, 1920, 1080},
    {"a notch on the left only", 2400, 1080, {100, 0, 2300, 1080}, {100, 0, 2200, 1080},
     {0.0416667f, 0, 0.9583333f, 1}, {-10.185185f, -5}, {11.111111f, 5}, 2300, 1080},
    {"insets on both sides and a bar below", 2400, 1080, {80, 40, 2240, 1040}, {80, 40, 2240, 1000},
     {0.0333333f, 0.0370370f, 0.9333333f, 0.9629630f}, {-10.370370f, -4.629630f}, {10.370370f, 5}, 2240, 1040},
    {"4:3 tablet", 2048, 1536, {0, 0, 2048, 1536}, {0, 0, 2048, 1536}, {0, 0, 1, 1}, {-6.666667f, -5},
     {6.666667f, 5}, 2048, 1536},
    {"18:9 portrait with a notch on top", 1080, 2160, {0, 0, 1080, 2060}, {0, 100, 1080, 1960},
     {0, 0, 1, 0.9537037f}, {-2.5f, -5}, {2.5f, 4.537037f}, 1080, 2060},
    {"a fractional safe area", 1920, 1080, {44.5f, 0, 1831.5f, 1080}, {44.5f, 0, 1831, 1080},
     {0.0231771f, 0, 0.9539063f, 1}, {-8.476852f, -5}, {8.481481f, 5}, 1831, 1080},
};

class SafeAreaAdjusterTest : public StartUpSceneTest {};

TEST_F(SafeAreaAdjusterTest, MapsTheSafeAreaOfEachScreen) {
    for (const SafeAreaCase& c : Cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // SetUp gives the root only once for the whole test, so it is given again after each
        // Restart.
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        LoadBoot(c.width, c.height, c.safeArea);
        const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance();
        ASSERT_NE(adjuster, nullptr) << "the boot scene places the adjuster";
        EXPECT_EQ(adjuster->ScreenSize(), Engine::Vector2(c.width, c.height));
        ExpectRect(adjuster->SymetricSafeArea(), c.symmetric, "symmetric safe area");
        ExpectRect(SafeAreaAdjuster::GetAdjustedViewportRect(), c.viewport, "viewport rectangle");
        EXPECT_NEAR(adjuster->mLowerLeft.x, c.lowerLeft.x, Tolerance);
        EXPECT_NEAR(adjuster->mLowerLeft.y, c.lowerLeft.y, Tolerance);
        EXPECT_NEAR(adjuster->mUpperRight.x, c.upperRight.x, Tolerance);
        EXPECT_NEAR(adjuster->mUpperRight.y, c.upperRight.y, Tolerance);
        EXPECT_EQ(adjuster->mLowerLeft.z, 0);
        ExpectRect(adjuster->AdjustedRect(),
                   {c.lowerLeft.x, c.lowerLeft.y, c.upperRight.x - c.lowerLeft.x, c.upperRight.y - c.lowerLeft.y},
                   "bounds");
        EXPECT_NEAR(adjuster->Width(), c.upperRight.x - c.lowerLeft.x, Tolerance);
        EXPECT_NEAR(adjuster->Height(), c.upperRight.y - c.lowerLeft.y, Tolerance);
        EXPECT_EQ(SafeAreaAdjuster::Screen_width(), c.safeWidth);
        EXPECT_EQ(SafeAreaAdjuster::Screen_height(), c.safeHeight);

        // The HUD's anchors place viewport points on the safe area: its corners land on the safe area's own.
        const Engine::Rect viewport = SafeAreaAdjuster::GetAdjustedViewportRect();
        const Engine::Vector2 low = SafeAreaAdjuster::PositionOnRect({0, 0}, viewport);
        const Engine::Vector2 high = SafeAreaAdjuster::PositionOnRect({1, 1}, viewport);
        // Wider than Tolerance, because scaling back to pixels gives values up to 2060, where
        // neighbouring floats already lie about 2.4e-4 apart.
        EXPECT_NEAR(low.x * c.width, c.safeArea.x, 1e-2f);
        EXPECT_NEAR(high.y * c.height, c.safeArea.y + c.safeArea.height, 1e-2f);
        // Input is counted from the safe area's corner: with the left notch, (110, 20) becomes
        // (10, 20).
        EXPECT_EQ(SafeAreaAdjuster::AdjustInput({c.safeArea.x + 10, c.safeArea.y + 20}), Engine::Vector2(10, 20));
    }
}

// The bounds are taken once, when the adjuster wakes; the rectangles read the safe area of the moment.
TEST_F(SafeAreaAdjusterTest, TheBoundsStayWhileTheRectanglesFollowTheSafeArea) {
    LoadBoot(2400, 1080);
    const SafeAreaAdjuster* adjuster = SafeAreaAdjuster::Instance();
    ASSERT_NE(adjuster, nullptr);
    // Set after the wake: bounds taken now would start at -10.185185, so -11.111111 below is the
    // value kept from the full screen.
    Engine::Screen::safeArea({100, 0, 2300, 1080});
    EXPECT_NEAR(adjuster->mLowerLeft.x, -11.111111f, Tolerance);
    ExpectRect(adjuster->SymetricSafeArea(), {100, 0, 2200, 1080}, "symmetric safe area");
    EXPECT_EQ(SafeAreaAdjuster::Screen_width(), 2300);
}

TEST_F(SafeAreaAdjusterTest, ASecondAdjusterRemovesItsObjectAndTheFirstSurvivesIntoTheTitle) {
    LoadBoot();
    SafeAreaAdjuster* first = SafeAreaAdjuster::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneObject()->name(), "SafeArea");

    Engine::SceneObject* copy = Engine::Instantiate(first->sceneObject());
    EXPECT_TRUE(copy->isDestroyed()) << "a second adjuster destroys its own object as it wakes";
    EXPECT_EQ(SafeAreaAdjuster::Instance(), first);
    Step();
    EXPECT_EQ(Engine::SceneObject::Find("SafeArea (Clone)"), nullptr);

    // The start-up check loads the title; the adjuster is kept for the HUD's anchors and the menus.
    for (int frame = 0; frame < 120 && Scene() != "MainMenu"; ++frame) Step();
    // The loop above also ends after 120 frames, so a start-up that never reaches the title fails
    // here instead of hanging.
    ASSERT_EQ(Scene(), "MainMenu");
    Step();
    EXPECT_EQ(SafeAreaAdjuster::Instance(), first);

    Engine::Object::Destroy(first->sceneObject());
    Step();
    EXPECT_EQ(SafeAreaAdjuster::Instance(), nullptr) << "the registration goes with its adjuster";
    EXPECT_EQ(SafeAreaAdjuster::GetAdjustedViewportRect(), (Engine::Rect{0, 0, 1, 1}))
        << "without an adjuster the rectangle is the engine screen's own safe area";
}

}  // namespace
