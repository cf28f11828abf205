// The project settings and device state the engine keeps: layers, the collision matrix, screen and application.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Layers.h"
#include "engine/core/Screen.h"
#include "engine/testing/EngineTest.h"

using Engine::Layers;

// Sets engine-wide settings through static calls and reads them back, often through a different
// call than the one that set them. The layer test runs without an engine, so it resets the layer
// tables itself before it changes them. The device tests run on the engine fixture, and Restart
// shows that a new engine drops what the previous one was told.
TEST(LayersTest, NamesMasksAndTheCollisionMatrix) {
    Layers::ResetToDefaults();
    Layers::SetLayerName(9, "Monster");
    EXPECT_EQ(Layers::NameToLayer("Monster"), 9);
    EXPECT_EQ(Layers::NameToLayer("Nothing"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1) << "an unnamed layer is not found by the empty name";
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    EXPECT_EQ(Layers::LayerToName(32), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    // A name without a layer adds no bit, so the mask is 1 + 512 = 513.
    EXPECT_EQ(Layers::GetMask({"Default", "Monster", "Nothing"}), (1u << 0) | (1u << 9));

    EXPECT_FALSE(Layers::GetIgnoreLayerCollision(9, 0));
    Layers::IgnoreLayerCollision(9, 0);
    EXPECT_TRUE(Layers::GetIgnoreLayerCollision(0, 9)) << "the matrix is symmetric";
    EXPECT_EQ(Layers::CollisionMask(9) & 1u, 0u);
    // Layer 31 is the top bit of the mask, hence the unsigned literals.
    EXPECT_EQ(Layers::CollisionMask(31) & (1u << 31), 1u << 31);
    Layers::IgnoreLayerCollision(9, 0, false);
    EXPECT_FALSE(Layers::GetIgnoreLayerCollision(0, 9));
    Layers::IgnoreLayerCollision(40, 0);  // out of range: ignored
    // A layer out of range gets an empty mask, so it collides with nothing.
    EXPECT_EQ(Layers::CollisionMask(40), 0u);
}

class DeviceStateTest : public Engine::Testing::EngineTest {};

TEST_F(DeviceStateTest, EveryEngineStartsFromTheDefaults) {
    Engine::Application::isDevelopmentBuild(false);
    Engine::Application::targetFrameRate(30);
    Engine::Screen::SetResolution(800, 600);
    Restart();
    EXPECT_TRUE(Engine::Application::isDevelopmentBuild());
    EXPECT_EQ(Engine::Application::targetFrameRate(), -1);
    EXPECT_EQ(Engine::Application::platform(), Engine::RuntimePlatform::Android);
    EXPECT_EQ(Engine::Application::persistentDataPath(), dataFolder());
    EXPECT_EQ(Engine::Screen::width(), 1920);
}

TEST_F(DeviceStateTest, TheSafeAreaFollowsTheScreenUntilItIsSet) {
    Engine::Screen::SetResolution(1280, 720);
    EXPECT_EQ(Engine::Screen::safeArea(), (Engine::Rect{0, 0, 1280, 720}));
    Engine::Screen::safeArea(Engine::Rect{40, 0, 1200, 720});
    // The explicit area is kept as given: a new resolution neither rescales nor replaces it.
    Engine::Screen::SetResolution(1920, 1080);
    EXPECT_EQ(Engine::Screen::safeArea(), (Engine::Rect{40, 0, 1200, 720}));
}
