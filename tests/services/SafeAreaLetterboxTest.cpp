// The boot scene's letterbox: its four screen textures cover what lies outside the safe area, then it puts its
// object away; a second letterbox removes itself with an error.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/gui/GUITexture.h"
#include "engine/rendering/Camera.h"
#include "services/SafeAreaLetterbox.h"
#include "tests/services/StartUpSceneTest.h"

namespace {

using Engine::LogLevel;

// Checks the letterbox in its two phases. LoadBoot only wakes it, which is enough for the
// registration and the refusal of a copy; the textures are measured after one more Step, when it
// has started. Both tests reach it through the static Instance.
class SafeAreaLetterboxTest : public StartUpSceneTest {};

TEST_F(SafeAreaLetterboxTest, CoversTheScreenOutsideTheSafeAreaThenPutsItselfAway) {
    // The insets are 100 at the left, 2400 - (100 + 2200) = 100 at the right, 40 below and 1080 -
    // (40 + 1000) = 40 above.
    LoadBoot(2400, 1080, Engine::Rect{100, 40, 2200, 1000});
    SafeAreaLetterbox* letterbox = SafeAreaLetterbox::Instance();
    ASSERT_NE(letterbox, nullptr) << "the boot scene places the letterbox";
    Engine::GUITexture* left = letterbox->left.get();
    Engine::GUITexture* right = letterbox->right.get();
    Engine::GUITexture* up = letterbox->up.get();
    Engine::GUITexture* down = letterbox->down.get();
    ASSERT_TRUE(left && right && up && down) << "the scene gives the letterbox its four textures";

    Step();  // it starts
    EXPECT_EQ(left->pixelInset(), (Engine::Rect{0, 0, 100, 1080}));
    EXPECT_EQ(right->pixelInset(), (Engine::Rect{2300, 0, 100, 1080}));
    // The side strips take the full height and these two the full width, so they overlap in the
    // corners; y runs upwards, which puts the upper strip at 40 + 1000 = 1040.
    EXPECT_EQ(up->pixelInset(), (Engine::Rect{0, 1040, 2400, 40}));
    EXPECT_EQ(down->pixelInset(), (Engine::Rect{0, 0, 2400, 40}));
    EXPECT_FALSE(letterbox->sceneObject()->activeSelf());

    Engine::Camera* camera = letterbox->GetComponent<Engine::Camera>();
    ASSERT_NE(camera, nullptr);
    letterbox->SetEnabled(false);
    EXPECT_FALSE(camera->enabled());
    letterbox->SetEnabled(true);
    EXPECT_TRUE(camera->enabled());
}

TEST_F(SafeAreaLetterboxTest, ASecondLetterboxDestroysItsOwnObject) {
    LoadBoot();
    SafeAreaLetterbox* first = SafeAreaLetterbox::Instance();
    ASSERT_NE(first, nullptr);
    // Copied with no Step after the load, so the first letterbox has not started and has not yet
    // put its object away.
    Engine::SceneObject* copy = Engine::Instantiate(first->sceneObject());
    EXPECT_TRUE(copy->isDestroyed());
    EXPECT_TRUE(log().Contains("Destroyed second instance of SafeAreaLetterbox", LogLevel::Error));
    EXPECT_EQ(SafeAreaLetterbox::Instance(), first);
}

}  // namespace
