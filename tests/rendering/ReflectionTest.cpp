// The mirror's matrices against hand-worked values, the mirror camera's pose, the keywords switched at quality 2
// and 3, and the overlay camera seeing only its layers of what its camera sees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/Shader.h"
#include "game/GameSession.h"
#include "rendering/CoopDisplayEffect.h"
#include "rendering/ReflectionEffect.h"
#include "tests/rendering/RenderingFixture.h"

using Engine::Matrix4x4;
using Engine::Vector3;
using Engine::Vector4;

namespace {

// A matrix written by rows, as the hand working lays it out.
Matrix4x4 Rows(const float r[4][4]) {
    // The identity is only a starting value: the loops below overwrite all sixteen cells.
    Matrix4x4 m(1.0f);
    // Matrix4x4 is indexed column first, so the indices swap on the way in. Without the swap the
    // floor's 4 would land in the bottom row instead of the translation column.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m[column][row] = r[row][column];
    return m;
}

// EXPECT rather than ASSERT lets one run report each cell that differs, named by its row and
// column.
void ExpectMatrixNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-5f) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance) << "row " << row << " column " << column;
}

// One object carries both the camera and the effect, so a test sets fields on the effect, calls
// camera->Render() and reads the outcome from the effect, the mirror camera or the render log.
class ReflectionTest : public RenderingTest {
protected:
    void SetUp() override {
        // The base goes first: it starts the engine, points it at the assets and turns on the log
        // that Steps() and Entries() read.
        RenderingTest::SetUp();
        Engine::SceneObject* object = Engine::SceneObject::Create("Eye");
        camera = object->AddComponent<Engine::Camera>();
        reflection = object->AddComponent<ReflectionEffect>();
    }

    // Both pointers come from AddComponent in SetUp; the fixture only borrows them and never
    // deletes them.
    Engine::Camera* camera = nullptr;
    ReflectionEffect* reflection = nullptr;
};

}  // namespace

TEST_F(ReflectionTest, TheReflectionMatrixMirrorsInThePlane) {
    // The floor y = 2 (normal up, d = -2): y goes to 4 - y, x and z stay.
    Matrix4x4 m(1.0f);
    // A plane is (normal, d) with normal . p + d = 0 on it, so d = -2 puts the floor at y = 2. A
    // point at y = 5 goes to -5 + 4 = -1.
    ReflectionEffect::CalculateReflectionMatrix(m, {0, 1, 0, -2});
    const float floor[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 4}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, Rows(floor));
    // A tilted plane through the origin with normal (0.6, 0.8, 0): 1 - 2a² = 0.28, -2ab = -0.96, 1 - 2b² = -0.28.
    ReflectionEffect::CalculateReflectionMatrix(m, {0.6f, 0.8f, 0, 0});
    // The matrix still holds the floor's values when the second call is made, so this also
    // requires each old cell to be replaced: the 4 in the second row must become 0.
    const float tilted[4][4] = {{0.28f, -0.96f, 0, 0}, {-0.96f, -0.28f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, Rows(tilted));
    // The tip of the unit normal must land on its opposite: x = 0.28 * 0.6 - 0.96 * 0.8 = -0.6 and
    // y = -0.96 * 0.6 - 0.28 * 0.8 = -0.8.
    const Vector4 mirrored = m * Vector4(0.6f, 0.8f, 0, 1);
    EXPECT_NEAR(mirrored.x, -0.6f, 1e-5f);
    EXPECT_NEAR(mirrored.y, -0.8f, 1e-5f);
}

TEST_F(ReflectionTest, TheCameraSpacePlaneAndTheObliqueNearPlane) {
    // A camera at the origin with no turn: its space is the world's with z negated.
    reflection->m_ClipPlaneOffset = 0.5f;
    // The point (0, 1, 0) moves 0.5 along the normal to y = 1.5, and w is minus the dot product of
    // that point and the normal.
    const Vector4 plane = reflection->CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, 1);
    EXPECT_NEAR(plane.x, 0, 1e-6f);
    EXPECT_NEAR(plane.y, 1, 1e-6f);
    EXPECT_NEAR(plane.z, 0, 1e-6f);
    EXPECT_NEAR(plane.w, -1.5f, 1e-6f) << "the plane y = 1.5 once lifted by the offset";
    // The side sign flips the finished plane but not the direction of the offset. Lifting along
    // the flipped normal would give y = 0.5 and w = 0.5 instead of 1.5.
    const Vector4 below = reflection->CameraSpacePlane(camera, {0, 1, 0}, {0, 1, 0}, -1);
    EXPECT_NEAR(below.y, -1, 1e-6f);
    EXPECT_NEAR(below.w, 1.5f, 1e-6f);

    // Zero must give exactly 0, not 1: the working below relies on it for the second component of
    // q.
    EXPECT_EQ(ReflectionEffect::sgn(3), 1);
    EXPECT_EQ(ReflectionEffect::sgn(-0.1f), -1);
    EXPECT_EQ(ReflectionEffect::sgn(0), 0);

    // The identity projection and the plane (1, 0, 0, 1): q = (1, 0, 1, 1), clip . q = 2, c = clip, and the third
    // row becomes c minus the fourth row, (1, 0, 0, 0).
    Matrix4x4 projection(1.0f);
    ReflectionEffect::CalculateObliqueMatrix(projection, {1, 0, 0, 1});
    const float oblique[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(projection, Rows(oblique));
    // Points on the clip plane land on the near plane (z / w = -1).
    Matrix4x4 perspective = camera->projectionMatrix();
    const Vector4 clip(0, 1, 0, -0.5f);  // y = 0.5 in camera space
    ReflectionEffect::CalculateObliqueMatrix(perspective, clip);
    // The point satisfies y - 0.5 = 0 and lies in front of the camera, which looks down negative
    // z. The new third row is c minus the fourth, so on the plane z = 0 - w, whatever x and depth
    // are chosen.
    const Vector4 onPlane = perspective * Vector4(0.3f, 0.5f, -4, 1);
    EXPECT_NEAR(onPlane.z / onPlane.w, -1, 1e-4f);
}

TEST_F(ReflectionTest, ACameraLookingStraightDownGetsAMirrorBelowThePlaneLookingUp) {
    // The mirror camera exists only from quality 3, as the next test shows for level 2.
    Engine::QualitySettings::SetQualityLevel(3);
    camera->transform()->position({1, 5, 2});
    camera->transform()->eulerAngles({90, 30, 0});
    reflection->m_ClipPlaneOffset = 0;
    camera->Render();
    Engine::Camera* mirror = reflection->reflectionCameraFor(camera);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->targetTexture.get(), reflection->reflectionTexture());
    EXPECT_EQ(mirror->cullingMask & ReflectionEffect::AlwaysHiddenLayer, 0u);
    // The mirror camera is put back at the camera's place after its render; its view matrix is the mirrored one.
    const Vector3 mirroredEye = Vector3(mirror->cameraToWorldMatrix() * Vector4(0, 0, 0, 1));
    EXPECT_NEAR(mirroredEye.x, 1, 1e-4f);
    EXPECT_NEAR(mirroredEye.y, -5, 1e-4f);
    EXPECT_NEAR(mirroredEye.z, 2, 1e-4f);
    // These are Euler angles in degrees, not a direction; a pitch of -90 reads back as 270.
    const Vector3 up = Vector3(mirror->transform()->eulerAngles());
    EXPECT_NEAR(up.x, 270, 1e-3f) << "the pitch negated: it looks up";
    // Mirroring reverses triangle winding, so culling is a global state that must be back to
    // normal afterwards, or later renders would drop their front faces.
    EXPECT_FALSE(Engine::GL::invertCulling());
    EXPECT_FALSE(ReflectionEffect::s_InsideWater);
}

TEST_F(ReflectionTest, QualityTwoKeepsTheCubeMapAndQualityThreeSwitchesToThePlanarImageForTheOwnViewOnly) {
    Engine::QualitySettings::SetQualityLevel(2);
    camera->Render();
    // The cube map pair is set both before and after the camera's own render, so the keywords end
    // as they began.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"keyword CUBEMAP_REFLECTION on", "keyword PLANAR_REFLECTION off",
                                                 "render Eye", "keyword CUBEMAP_REFLECTION on",
                                                 "keyword PLANAR_REFLECTION off"}));
    EXPECT_EQ(reflection->reflectionCameraFor(camera), nullptr) << "no mirror camera below quality 3";

    Engine::QualitySettings::SetQualityLevel(3);
    // Drops the quality 2 steps so the list below holds a single frame.
    Engine::RenderLog::Clear();
    camera->Render();
    std::vector<std::string> steps;
    for (const std::string& line : Steps())
        steps.push_back(line.rfind("render Water Refl Camera id", 0) == 0 ? "render mirror" : line);
    // The order matters: the mirror image must be drawn and published before the planar keyword
    // goes on for Eye, and the cube map keywords return after it so other cameras don't sample
    // this view's image.
    EXPECT_EQ(steps, (std::vector<std::string>{"alloc 256x256", "render mirror", "global _ReflectionPlaneTex",
                                               "keyword CUBEMAP_REFLECTION off", "keyword PLANAR_REFLECTION on",
                                               "render Eye", "keyword CUBEMAP_REFLECTION on",
                                               "keyword PLANAR_REFLECTION off"}));
    EXPECT_EQ(reflection->reflectionTexture()->name(), "__WaterReflection" + std::to_string(reflection->GetInstanceID()));
    EXPECT_TRUE(reflection->reflectionTexture()->isPowerOfTwo);
    EXPECT_EQ(Engine::QualitySettings::pixelLightCount(), 4) << "per-pixel lights are given back";

    reflection->m_TextureSize = 128;
    camera->Render();
    EXPECT_EQ(reflection->reflectionTexture()->width, 128) << "a new size remakes the texture";
    // Disabling the effect must let go of both the texture and the mirror camera.
    reflection->enabled(false);
    EXPECT_EQ(reflection->reflectionTexture(), nullptr);
    EXPECT_EQ(reflection->reflectionCameraFor(camera), nullptr);
}

TEST_F(ReflectionTest, TheCoopOverlaySeesOnlyItsLayersOfTheCamerasViewAndOnlyInACoopGame) {
    auto* session = Engine::SceneObject::Create("GameSession")->AddComponent<GameSession>();
    auto* overlay = camera->sceneObject()->AddComponent<CoopDisplayEffect>();
    overlay->drawLayers = 0b1110;
    camera->cullingMask = 0b0111;
    camera->rect({0, 0.5f, 1, 0.5f});
    Engine::Camera* effect = overlay->GetEffectCamera(camera);
    ASSERT_NE(effect, nullptr);
    // The overlay keeps the layers set in both masks: 1110 & 0111 = 0110.
    EXPECT_EQ(effect->cullingMask, 0b0110u);
    EXPECT_FLOAT_EQ(effect->rect().y, 0.5f);
    // A second request returns the same camera, so repeated frames don't pile up new ones.
    EXPECT_EQ(overlay->GetEffectCamera(camera), effect);

    camera->Render();
    for (const auto& e : Entries(Engine::RenderLogKind::Render)) EXPECT_TRUE(e.tag.empty()) << "not a co-op game";
    session->gameMode = GameSession::GameMode::Coop;
    // Without the clear, the earlier scene render would still be in the log and the count below
    // would be 3.
    Engine::RenderLog::Clear();
    camera->Render();
    const auto renders = Entries(Engine::RenderLogKind::Render);
    // This has to stop the test on a mismatch, since the next line indexes the second entry.
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[1].tag, "RenderType") << "drawn after the scene with the replacement shader";
}
