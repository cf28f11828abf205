// Lighting utilities: the probe grid's thinning by row and by cluster, the grid's wall tests in a closed room, the
// light sample with and without probes, ambient folded into the probes; and queued mesh draws each keeping their
// own texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Graphics.h"
#include "engine/rendering/GraphicsSettings.h"
#include "engine/rendering/LightProbes.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Texture.h"
#include "rendering/ApplyAmbientToSH2.h"
#include "rendering/GenerateLightProbes.h"
#include "rendering/GraphicsUtils.h"
#include "rendering/LightUtils.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

// Adds one factory to RenderingTest; each case sets up its own points, walls, probes or meshes and
// works its expected values out from them.
class LightingTest : public RenderingTest {
protected:
    GenerateLightProbes* Generator() {
        return SceneObject::Create("Probes")->AddComponent<GenerateLightProbes>();
    }
};

TEST_F(LightingTest, ARowOfPointsOneStepApartIsKept) {
    GenerateLightProbes* generator = Generator();
    std::vector<Vector3> row;
    // Neighbours are exactly one step apart, so the two end points have one neighbour and the
    // inner four have two, short of the four at which thinning starts.
    for (int i = 0; i < 6; ++i) row.push_back({static_cast<float>(i), 0, 0});
    generator->Optimise(row);
    EXPECT_EQ(row.size(), 6u) << "each has at most two neighbours";
}

TEST_F(LightingTest, ACrowdedClusterIsThinnedInListOrder) {
    GenerateLightProbes* generator = Generator();
    // A centre with four neighbours at one step, then the four: the centre goes first, after which none has four.
    std::vector<Vector3> cluster = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    generator->Optimise(cluster);
    // Whole lists are compared, so the survivors must also keep their order. With the centre gone,
    // the nearest remaining pair, such as (1, 0, 0) and (0, 0, 1), is about 1.41 apart.
    EXPECT_EQ(cluster, (std::vector<Vector3>{{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}}));

    // A filled 3 x 3 square: the walk removes points while they have four or more neighbours left.
    std::vector<Vector3> square;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z) square.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    generator->Optimise(square);
    EXPECT_LT(square.size(), 9u);
    for (const Vector3& p : square) {
        int near = 0;
        // 1.1 lies between the step of 1 and the diagonal of about 1.41, so only neighbours along
        // an axis count, with some room for rounding. Comparing by value leaves out the point
        // itself, which works because no two points are equal.
        for (const Vector3& q : square)
            if (q != p && Engine::Distance(p, q) < 1.1f) ++near;
        EXPECT_LT(near, 4);
    }
}

TEST_F(LightingTest, TheGridKeepsPointsNearWallsInsideAClosedRoomOnly) {
    const int world = Engine::Layers::NameToLayer("World");
    // A room of six walls around x, y, z from 0 to 4.
    const struct {
        // Each box is 1 thick and centred half a unit outside the room, which puts its inner face
        // on 0 or 4: the floor at y = -0.5 spans -1 to 0. The other two sides span -1 to 5, so the
        // boxes overlap at the corners and leave no gap.
        Vector3 centre, size;
    } walls[] = {{{2, -0.5f, 2}, {6, 1, 6}}, {{2, 4.5f, 2}, {6, 1, 6}}, {{-0.5f, 2, 2}, {1, 6, 6}},
                 {{4.5f, 2, 2}, {1, 6, 6}},  {{2, 2, -0.5f}, {6, 6, 1}}, {{2, 2, 4.5f}, {6, 6, 1}}};
    for (const auto& w : walls) {
        SceneObject* wall = SceneObject::Create("Wall");
        wall->layer(world);
        wall->transform()->position(w.centre);
        wall->AddComponent<Engine::BoxCollider>()->size(w.size);
    }
    // Hands the poses just set to physics; the ray checks below run without a frame stepped in
    // between.
    Engine::Physics::SyncTransforms();
    GenerateLightProbes* generator = Generator();
    generator->_gridSize = 1;
    generator->_width = 6;  // reaches past the room on x
    generator->_length = 4;
    generator->_height = 4;
    // From the middle, the wall's inner face at x = 4 is 2 away. The next ray starts beyond its
    // outer face at x = 5 and points away from it.
    EXPECT_TRUE(generator->RayHitsWall({2, 2, 2}, {1, 0, 0}));
    EXPECT_FALSE(generator->RayHitsWall({5.5f, 2, 2}, {1, 0, 0})) << "nothing beyond the room";

    generator->Generate();
    const auto* group = generator->GetComponent<Engine::LightProbeGroup>();
    ASSERT_NE(group, nullptr);
    // An empty group would let the loop below pass without checking a point.
    ASSERT_FALSE(group->probePositions.empty());
    for (const Vector3& p : group->probePositions) {
        EXPECT_LT(p.x, 4) << "inside the room";
        // Within 1 (the default clearance x 2) of a wall.
        const float nearest = std::min({p.x, 4 - p.x, p.y, 4 - p.y, p.z, 4 - p.z});
        // The middle of the room (2, 2, 2) would give 2 and fail, while (1, 2, 2) gives 1 and
        // passes.
        EXPECT_LE(nearest, 1.0f);
    }
}

TEST_F(LightingTest, TheLightSampleIsWhiteWithoutProbesAndProbePlusAmbientWithThem) {
    auto* renderer = SceneObject::Create("Mark")->AddComponent<Engine::MeshRenderer>();
    EXPECT_EQ(LightUtils::SampleLight(renderer, {0, 0, 0}, {0, 1, 0}), Engine::Color(1, 1, 1, 1));

    // Positions and baked probes are parallel lists: the red probe belongs to x = 0 and the blue
    // one to x = 10.
    Engine::LightProbes::positions() = {{0, 0, 0}, {10, 0, 0}};
    Engine::SphericalHarmonicsL2 red, blue;
    red.AddAmbientLight({0.5f, 0, 0, 1});
    blue.AddAmbientLight({0, 0, 0.25f, 1});
    Engine::LightProbes::bakedProbes() = {red, blue};
    Engine::RenderSettings::ambientLight({0.1f, 0.1f, 0.1f, 0});
    // Probes are present by now, so the white comes from the missing renderer.
    EXPECT_EQ(LightUtils::SampleLight(nullptr, {0, 0, 0}, {0, 1, 0}), Engine::Color(1, 1, 1, 1));
    // The point is 9 from the red probe and 1 from the blue. Red comes out as the ambient 0.1
    // alone, so the nearest probe is used without blending, and blue as 0.25 + 0.1 = 0.35.
    const Engine::Color near = LightUtils::SampleLight(renderer, {9, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(near.r, 0.1f, 1e-5f);
    EXPECT_NEAR(near.b, 0.35f, 1e-5f);
    EXPECT_NEAR(near.a, 1, 1e-5f);
}

TEST_F(LightingTest, AmbientIsAddedToEveryBakedProbeWhenTheComponentWakes) {
    Engine::LightProbes::positions() = {{0, 0, 0}, {1, 0, 0}};
    Engine::LightProbes::bakedProbes() = {Engine::SphericalHarmonicsL2{}, Engine::SphericalHarmonicsL2{}};
    Engine::RenderSettings::ambientLight({0.2f, 0.3f, 0.4f, 1});
    // Probes and ambient have to be set before this line, since the component does its work while
    // being added and no frame is stepped before the checks.
    SceneObject::Create("Level")->AddComponent<ApplyAmbientToSH2>();
    // Ambient light is the same from all sides, so three unlike directions must give one colour; a
    // term that varied with direction would show up here.
    for (const auto& probe : Engine::LightProbes::bakedProbes())
        for (const Vector3& d : {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)}) {
            const Engine::Color c = probe.Evaluate(d);
            EXPECT_NEAR(c.r, 0.2f, 1e-5f);
            EXPECT_NEAR(c.g, 0.3f, 1e-5f);
            EXPECT_NEAR(c.b, 0.4f, 1e-5f);
        }
}

TEST_F(LightingTest, EachQueuedSubMeshKeepsItsOwnTextureAndTheSharedMaterialIsLeftAlone) {
    auto mesh = std::make_unique<Engine::Mesh>("Crate");
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetSubMeshes({{0, 1, 2}, {1, 3, 2}});
    auto wood = std::make_unique<Engine::Texture2D>(4, 4, Engine::TextureFormat::ARGB32, false);
    auto metal = std::make_unique<Engine::Texture2D>(4, 4, Engine::TextureFormat::ARGB32, false);
    auto first = std::make_unique<Engine::Material>("Wood");
    first->mainTexture(wood.get());
    auto second = std::make_unique<Engine::Material>("Metal");
    second->mainTexture(metal.get());
    auto outline = std::make_unique<Engine::Material>("Outline");

    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform()->position({1, 2, 3});
    crate->AddComponent<Engine::MeshFilter>()->sharedMesh(mesh.get());
    crate->AddComponent<Engine::MeshRenderer>()->sharedMaterials = {first.get(), second.get()};
    // The outline material does the drawing, yet each draw is to carry the texture of the
    // renderer's material for its submesh.
    GraphicsUtils::DrawSceneObjectScaled(crate, {2, 2, 2}, outline.get(), nullptr, 4);

    const auto& draws = Engine::Graphics::queuedDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].mainTexture.get(), wood.get());
    EXPECT_EQ(draws[1].mainTexture.get(), metal.get());
    EXPECT_EQ(draws[1].subMesh, 1);
    EXPECT_EQ(draws[0].layer, 4);
    EXPECT_EQ(outline->mainTexture(), nullptr) << "the shared material keeps its own texture";
    const Engine::Matrix4x4 expected = Engine::TRS({1, 2, 3}, Engine::QuaternionIdentity, {2, 2, 2});
    EXPECT_EQ(draws[0].matrix, expected);
    Step();
    EXPECT_TRUE(Engine::Graphics::queuedDraws().empty()) << "queued for one frame";
}

TEST_F(LightingTest, AnExtraTransformAppliesAfterTheFiltersOwn) {
    auto mesh = std::make_unique<Engine::Mesh>("Quad");
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->triangles = {0, 1, 2};
    auto material = std::make_unique<Engine::Material>("Ghost");
    SceneObject* object = SceneObject::Create("Object");
    object->transform()->position({1, 0, 0});
    auto* filter = object->AddComponent<Engine::MeshFilter>();
    filter->sharedMesh(mesh.get());
    GraphicsUtils::DrawMeshTransformed(filter, {0, 5, 0}, Engine::Euler(0, 90, 0), {1, 1, 1}, material.get(), nullptr, 0);
    GraphicsUtils::DrawMesh(filter, {0, 5, 0}, Engine::QuaternionIdentity, {1, 1, 1}, material.get(), nullptr, 0);
    const auto& draws = Engine::Graphics::queuedDraws();
    ASSERT_EQ(draws.size(), 2u);
    // The mesh origin goes to (1, 0, 0) by the filter's own pose, to (0, 0, -1) by the 90 degree
    // turn and to (0, 5, -1) by the offset. Applied the other way round it would end at (1, 5, 0).
    const Engine::Vector4 origin = draws[0].matrix * Engine::Vector4(0, 0, 0, 1);
    EXPECT_NEAR(origin.x, 0, 1e-5f);
    EXPECT_NEAR(origin.y, 5, 1e-5f);
    EXPECT_NEAR(origin.z, -1, 1e-5f) << "the filter's offset turned by the extra rotation";
    const Engine::Vector4 own = draws[1].matrix * Engine::Vector4(0, 0, 0, 1);
    EXPECT_NEAR(own.x, 0, 1e-5f) << "DrawMesh ignores the filter's own pose";
    EXPECT_EQ(draws[1].mainTexture.get(), nullptr);
}

}  // namespace
