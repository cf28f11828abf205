// The camera as data: viewport and aspect, built and set projections, the conversions between world, viewport and
// screen points, and which camera is the main one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/testing/EngineTest.h"

using Engine::Camera;
using Engine::Rect;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Each test starts on a 1600 x 800 screen, aspect 2, with one camera looking along +Z from the
// origin. That camera carries no tag, which the main-camera test relies on, and it counts as one
// of the live cameras.
class CameraTest : public Engine::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Screen::SetResolution(1600, 800);
        camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    }

    Camera* camera = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// The aspect is the viewport's width over its height in pixels: 1600 / 800 = 2, then 1600 / 400 =
// 4 on the upper half. The value of 0.5 set by hand survives the next viewport change, and the
// reset works the ratio out from the viewport in force by then.
TEST_F(CameraTest, AspectFollowsTheViewportUntilSetAndAgainAfterReset) {
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    camera->rect(Rect{0, 0.5f, 1, 0.5f});
    EXPECT_FLOAT_EQ(camera->aspect(), 4.0f);
    camera->aspect(0.5f);
    camera->rect(Rect{0, 0, 1, 1});
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
}

TEST_F(CameraTest, ViewportIsKeptInsideTheScreen) {
    // The rectangle is cut at the screen's edges, not shifted: x runs from 0.75 to 1.75 and keeps
    // 1 - 0.75 = 0.25 of width, y runs from -0.5 to 1.5 and keeps 0 to 1. In pixels that is 0.75 x
    // 1600 = 1200 and 0.25 x 1600 = 400.
    camera->rect(Rect{0.75f, -0.5f, 1, 2});
    EXPECT_EQ(camera->rect(), (Rect{0.75f, 0, 0.25f, 1}));
    EXPECT_EQ(camera->pixelRect(), (Rect{1200, 0, 400, 800}));
}

TEST_F(CameraTest, PointsOnTheFieldOfViewsEdgesMapToTheViewportsEdges) {
    camera->rect(Rect{0.5f, 0, 0.5f, 1});  // 800 x 800 pixels from x = 800
    // The square viewport makes the horizontal angle 90 degrees too, so at any depth the view
    // reaches as far sideways and upwards as it is deep.
    camera->fieldOfView = 90;
    const float depth = 10;
    // Straight ahead is the viewport's centre; at 45 degrees up or right, its top or right edge.
    ExpectNear(camera->WorldToScreenPoint({0, 0, depth}), {1200, 400, depth});
    ExpectNear(camera->WorldToScreenPoint({0, depth, depth}), {1200, 800, depth});
    ExpectNear(camera->WorldToScreenPoint({depth, 0, depth}), {1600, 400, depth});
    // The bottom left corner is (0, 0) in viewport units, while z stays the depth in world units.
    ExpectNear(camera->WorldToViewportPoint({-depth, -depth, depth}), {0, 0, depth});
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripInEveryProjection) {
    camera->transform()->position({3, 2, -5});
    camera->transform()->rotation(Engine::Euler(10, 30, 0));
    // All four points lie in front of the turned camera, so the perspective divide has a positive
    // depth to work with.
    const Vector3 points[] = {{3, 2, 5}, {0, 0, 0}, {10, -3, 20}, {4, 2.5f, -1}};
    for (const bool orthographic : {false, true}) {
        // The second viewport is the top left quarter, so the way back must undo an offset of 400
        // pixels in y as well as the halved scale.
        for (const Rect viewport : {Rect{0, 0, 1, 1}, Rect{0, 0.5f, 0.5f, 0.5f}}) {
            SCOPED_TRACE(testing::Message() << "orthographic " << orthographic << " x " << viewport.x);
            camera->orthographic = orthographic;
            camera->rect(viewport);
            for (const Vector3& point : points) {
                const Vector3 screen = camera->WorldToScreenPoint(point);
                ExpectNear(camera->ScreenToWorldPoint(screen), point, 2e-3f);
            }
        }
    }
}

TEST_F(CameraTest, ScreenDepthIsTheDistanceAlongTheForwardAxis) {
    camera->transform()->rotation(Engine::Euler(0, 90, 0));  // looking along +X
    // Only the part along the view axis counts: the point is about 7.35 away in a straight line,
    // but its depth is its x, 7.
    EXPECT_NEAR(camera->WorldToScreenPoint({7, 1, 2}).z, 7.0f, 1e-4f);
    // A point behind the camera gets a negative depth, so the sign tells it from one in front.
    EXPECT_LT(camera->WorldToScreenPoint({-3, 0, 0}).z, 0.0f);
}

TEST_F(CameraTest, RaysLeaveFromTheNearPlaneThroughTheScreenPoint) {
    camera->transform()->position({1, 1, 1});
    const Engine::Ray centre = camera->ScreenPointToRay({800, 400, 0});
    ExpectNear(centre.origin, {1, 1, 1 + camera->nearClipPlane});
    ExpectNear(centre.direction, {0, 0, 1});
    const Engine::Ray corner = camera->ScreenPointToRay({1600, 800, 0});
    const Vector3 far = corner.GetPoint(50);
    // The expected z is the computed one, so this compares x and y alone: a point 50 units along
    // the corner's ray must land on that corner again.
    ExpectNear(camera->WorldToScreenPoint(far), {1600, 800, camera->WorldToScreenPoint(far).z}, 0.05f);
}

TEST_F(CameraTest, ViewportPointsScaleIntoThePixelRect) {
    camera->rect(Rect{0.5f, 0.5f, 0.5f, 0.5f});
    // The viewport's corner (0, 0) lands on its first pixel, 0.5 x 1600 and 0.5 x 800, and the
    // depth of 3 passes through unscaled.
    ExpectNear(camera->ViewportToScreenPoint({0, 0, 3}), {800, 400, 3});
    ExpectNear(camera->ViewportToScreenPoint({1, 1, 0}), {1600, 800, 0});
}

TEST_F(CameraTest, ASetProjectionHoldsUntilResetThenFollowsTheFieldOfViewAgain) {
    const Engine::Matrix4x4 built = camera->projectionMatrix();
    const Engine::Matrix4x4 custom(2.0f);
    camera->projectionMatrix(custom);
    // The new angle has no effect on the matrix while a custom one is set, but it is kept and used
    // by the rebuild after the reset.
    camera->fieldOfView = 30;
    EXPECT_EQ(camera->projectionMatrix(), custom);
    camera->ResetProjectionMatrix();
    EXPECT_FALSE(camera->hasCustomProjection());
    // A narrower field of view magnifies: the vertical scale grows to 1 / tan(15 degrees).
    EXPECT_NEAR(camera->projectionMatrix()[1][1], 1.0f / std::tan(glm::radians(15.0f)), 1e-4f);
    EXPECT_NE(camera->projectionMatrix(), built);
}

TEST_F(CameraTest, TheMainCameraIsTheFirstLiveOneTaggedMainCamera) {
    // The fixture's camera is live but untagged, so it is not the main one; it is the third in the
    // count below.
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject* first = SceneObject::Create("First");
    first->tag(Camera::MainCameraTag);
    auto* firstCamera = first->AddComponent<Camera>();
    SceneObject* second = SceneObject::Create("Second");
    second->tag(Camera::MainCameraTag);
    auto* secondCamera = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), firstCamera);
    EXPECT_EQ(Camera::allCamerasCount(), 3);

    firstCamera->enabled(false);
    EXPECT_EQ(Camera::main(), secondCamera);
    // Deactivating the object rules its camera out just as disabling the component does, which
    // leaves no candidate until the first camera is enabled again.
    second->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    firstCamera->enabled(true);
    EXPECT_EQ(Camera::main(), firstCamera);
    Engine::Object::DestroyImmediate(first);
    EXPECT_EQ(Camera::main(), nullptr);
    // The second camera still exists on its inactive object, yet only the fixture's is counted.
    EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(CameraTest, ACopyKeepsTheViewportAndSettings) {
    camera->rect(Rect{0, 0.5f, 0.5f, 0.5f});
    camera->fieldOfView = 42;
    camera->cullingMask = 0x0Fu;
    camera->clearFlags = Engine::CameraClearFlags::Depth;
    const Camera* copy = Engine::Instantiate(camera->sceneObject())->GetComponent<Camera>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->rect(), camera->rect());
    EXPECT_EQ(copy->fieldOfView, 42);
    EXPECT_EQ(copy->cullingMask, 0x0Fu);
    EXPECT_EQ(copy->clearFlags, Engine::CameraClearFlags::Depth);
}
