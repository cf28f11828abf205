// Level of detail: the screen-size thresholds with equality, the measure against the camera's own pixel size, empty
// slots, the out-of-view alternation and scene arrays of the wrong length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Renderer.h"
#include "rendering/LOD.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

// Feeds models of chosen size to the level-of-detail component and checks the level it picks,
// which renderers are on and how many change events it raised. Levels 0 to 2 stand for the three
// renderers, most detailed first, and level 3 for hidden. Most tests measure directly through
// MeasureHeight; one lets Step do it against the main camera. The component remembers its level
// between measurements and raises an event just on a change, so event counts depend on the order
// of the steps.
class LODTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        auto* cameraObject = Engine::SceneObject::Create("Camera");
        cameraObject->tag(Engine::Camera::MainCameraTag);
        camera = cameraObject->AddComponent<Engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;  // ten units of height on screen

        model = Engine::SceneObject::Create("Model");
        model->transform()->position({0, 0, 10});
        lod = model->AddComponent<LOD>();
        for (int i = 0; i < 3; ++i) {
            auto* level = Engine::SceneObject::Create("Level " + std::to_string(i));
            // The false keeps the level's local pose, so it moves to the model's place and does
            // not stay where it was created.
            level->transform()->SetParent(model->transform(), false);
            renderers.push_back(level->AddComponent<Engine::MeshRenderer>());
            lod->_renderers[static_cast<std::size_t>(i)] = renderers.back();
        }
        // Sizes rise while levels fall: index 2 (0.6) is the threshold of level 0, index 1 (0.3)
        // that of level 1 and index 0 (0.1) that of level 2.
        lod->_LODSizes = {0.1f, 0.3f, 0.6f};
        // Added last, so the count begins with what the test itself does.
        lod->LODLevelChangedEvent.AddListener([this](LOD*) { ++changes; });
    }

    // A model this many units high (and thin), measured against the camera.
    int MeasureHeight(float height, const Engine::Camera& against) {
        // Only 0.01 wide, so the height gives the larger fraction and decides the measure: 5 units
        // of the 10 in view read 0.5.
        lod->bounds(Engine::Bounds({0, 0, 10}, {0.01f, height, 0.01f}));
        lod->RecalcLOD(against);
        return lod->level();
    }

    // Goes by the fixture's own list, not by the component's slots, so a renderer taken out of its
    // slot is still reported.
    std::vector<bool> Enabled() const {
        std::vector<bool> on;
        for (const auto* r : renderers) on.push_back(r->enabled());
        return on;
    }

    Engine::Camera* camera = nullptr;
    Engine::SceneObject* model = nullptr;
    LOD* lod = nullptr;
    std::vector<Engine::Renderer*> renderers;
    int changes = 0;
};

// The cases run on one component from large to small: 0.7 keeps the starting level 0, then 0.5,
// 0.2 and 0.05 each move one level on, which makes three events.
TEST_F(LODTest, TheFirstThresholdMetPicksTheLevelAndTinyModelsHide) {
    const struct {
        float height;  // units of the ten on screen
        int level;
        std::vector<bool> enabled;
    } cases[] = {
        {7.0f, 0, {true, false, false}},
        {5.0f, 1, {false, true, false}},   // half the screen
        {2.0f, 2, {false, false, true}},
        {0.5f, 3, {false, false, false}},  // below 0.1 of the screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(MeasureHeight(c.height, *camera), c.level);
        EXPECT_NEAR(lod->percentageSizeOnScreen, c.height / 10, 1e-4f);
        EXPECT_EQ(Enabled(), c.enabled);
        EXPECT_EQ(lod->currentRenderer(), c.level < 3 ? renderers[static_cast<std::size_t>(c.level)] : nullptr);
    }
    EXPECT_EQ(changes, 3) << "level 0 was already the level";
}

TEST_F(LODTest, AThresholdIsMetWhenTheSizeEqualsIt) {
    MeasureHeight(6.0f, *camera);
    // The measured float may differ from 0.6f in its last bits, so equality is tested with the
    // measure itself.
    const float measured = lod->percentageSizeOnScreen;
    EXPECT_NEAR(measured, 0.6f, 1e-4f);

    lod->_LODSizes[2] = measured;  // exactly the measure
    EXPECT_EQ(MeasureHeight(6.0f, *camera), 0);
    // The next float up is the smallest threshold this size fails to reach, so the choice falls
    // through to level 1.
    lod->_LODSizes[2] = std::nextafter(measured, 1.0f);
    EXPECT_EQ(MeasureHeight(6.0f, *camera), 1);
}

TEST_F(LODTest, TheMeasureIsAFractionOfTheCamerasOwnViewport) {
    // The top half of a split screen: a model half its view high still reads a half, not a quarter of the screen.
    camera->rect({0, 0.5f, 1, 0.5f});
    // Measured against the whole screen, 5 units would read 0.25 and give level 2.
    EXPECT_EQ(MeasureHeight(5.0f, *camera), 1);
    EXPECT_NEAR(lod->percentageSizeOnScreen, 0.5f, 1e-4f);

    // The wider side counts when it is the larger fraction: 16 units across a 17.8-unit-wide view.
    camera->rect({0, 0, 1, 1});
    lod->bounds(Engine::Bounds({0, 0, 10}, {16.0f, 0.01f, 0.01f}));
    lod->RecalcLOD(*camera);
    // 16 / 17.78 is 0.9, far above the height's 0.001, and meets the 0.6 of level 0.
    EXPECT_NEAR(lod->percentageSizeOnScreen, 16.0f / (10.0f * 1920 / 1080), 1e-4f);
    EXPECT_EQ(lod->level(), 0);
}

TEST_F(LODTest, AnEmptySlotLeavesEveryRendererOffButReportsTheLevel) {
    lod->_renderers[1] = nullptr;
    EXPECT_EQ(MeasureHeight(5.0f, *camera), 1);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, false})) << "the slot's renderer is no longer the LOD's";
    // Switched off by hand, then the level goes to 0 and back to 1, so that a real change happens;
    // nothing may switch it on again.
    renderers[1]->enabled(false);
    MeasureHeight(7.0f, *camera);
    MeasureHeight(5.0f, *camera);
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(lod->currentRenderer(), nullptr);
}

// While its renderer reports itself unseen, the model goes to level 3 on one measurement and back
// to 1 on the next. The first measurement raised one event and the four alternations four more,
// hence five.
TEST_F(LODTest, AModelOutOfViewAlternatesWithHiddenAndKeepsItsRendererOn) {
    MeasureHeight(5.0f, *camera);
    ASSERT_EQ(lod->level(), 1);
    renderers[1]->isVisible(false);
    std::vector<int> levels;
    for (int frame = 0; frame < 4; ++frame) levels.push_back(MeasureHeight(5.0f, *camera));
    EXPECT_EQ(levels, (std::vector<int>{3, 1, 3, 1}));
    EXPECT_TRUE(renderers[1]->enabled()) << "left on, so that it can report being seen again";
    EXPECT_EQ(changes, 5);
}

TEST_F(LODTest, SettingTheCurrentLevelRaisesNoEvent) {
    lod->level(0);
    EXPECT_EQ(changes, 0);
    lod->level(2);
    lod->level(2);
    EXPECT_EQ(changes, 1);
}

// Both arrays are cut to two entries. Too few sizes stop the measuring altogether, while too few
// renderers do not: level 2 is still chosen and has no renderer.
TEST_F(LODTest, SceneArraysOfTheWrongLengthAreReportedAndNotRead) {
    lod->_LODSizes = {0.1f, 0.3f};
    lod->_renderers.resize(2);
    lod->level(1);
    // Setting level 1 by hand raised an event, which must not count against the frames that
    // follow.
    changes = 0;
    Step(3);  // measured against the main camera each frame
    EXPECT_EQ(lod->level(), 1) << "without three thresholds the model is not measured";
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(log().Contains("needs three level-of-detail sizes, has 2"));

    lod->_LODSizes = {0.1f, 0.3f, 0.6f};
    EXPECT_EQ(MeasureHeight(2.0f, *camera), 2) << "a missing renderer slot counts as empty";
    EXPECT_EQ(lod->currentRenderer(), nullptr);
}

// The bounds are a centre and a full size. The local centre (0, 1, 0) plus the model's position
// (3, 0, 10) gives (3, 1, 10), and boundsCenter keeps the offset from the model. A height of 2 out
// of 10 reads 0.2.
TEST_F(LODTest, RecalcBoundsMeasuresTheMostDetailedRenderer) {
    renderers[0]->localBounds = Engine::Bounds({0, 1, 0}, {2, 2, 2});
    model->transform()->position({3, 0, 10});
    lod->RecalcBounds();
    EXPECT_EQ(lod->bounds().center, Engine::Vector3(3, 1, 10));
    EXPECT_EQ(lod->boundsCenter, Engine::Vector3(0, 1, 0));
    lod->RecalcLOD(*camera);
    EXPECT_NEAR(lod->percentageSizeOnScreen, 0.2f, 1e-4f);
}

}  // namespace
