// The small scene components: the blob shadow's alpha table and its refresh before a render, the weighted material
// pick at its edges, particle effects handed to the tracker, the sky dome, the clamps and the material swap.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/FlatSprite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/Renderer.h"
#include "framework/ObjectTracker.h"
#include "rendering/BlobShadow.h"
#include "rendering/SceneHelpers.h"
#include "tests/game/GameFlowTest.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

class SceneHelpersTest : public RenderingTest {};

TEST_F(SceneHelpersTest, TheBlobShadowFadesWithTheSquareOfTheHeight) {
    // The expected values fit 1 / (height² × fallOff), held to maxAlpha: height 2 with a fallOff
    // of 0.5 gives 1 / (4 × 0.5) = 0.5, and height 4 gives 1/16. Height 0, where the division has
    // no finite result, gives the maximum, while a source just below the plane gives no shadow at
    // all.
    const struct {
        float height, fallOff, maxAlpha, alpha;
    } cases[] = {
        {1, 1, 1, 1},      {2, 1, 1, 0.25f}, {0.5f, 1, 1, 1},  // 4 clamped to the maximum
        {0, 1, 0.6f, 0.6f}, {-0.01f, 1, 1, 0}, {2, 0.5f, 1, 0.5f}, {4, 1, 1, 0.0625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_NEAR(BlobShadow::AlphaFor(c.height, c.fallOff, c.maxAlpha), c.alpha, 1e-6f);
    }
}

TEST_F(SceneHelpersTest, TheShadowLiesUnderItsSourceAndFollowsItBeforeEachRender) {
    SceneObject* actor = SceneObject::Create("Actor");
    // The shadow lies at 0.01, so 2.01 puts the source exactly 2 above it and the alpha at 1/4.
    // Measured from zero it would be about 0.2475, outside the tolerance below.
    actor->transform()->position({3, 2.01f, 4});
    SceneObject* shadowObject = SceneObject::Create("Shadow");
    // Pitched and yawed on purpose, so that the check on the flattened forward has a tilt to
    // remove.
    shadowObject->transform()->rotation(Engine::Euler(30, 45, 0));
    auto* sprite = shadowObject->AddComponent<Engine::FlatSprite>();
    // Starts fully opaque, so the quarter alpha read later can only have been written by the
    // shadow.
    sprite->SetColor({0, 0, 0, 1});
    shadowObject->AddComponent<Engine::MeshRenderer>();
    auto* shadow = shadowObject->AddComponent<BlobShadow>();
    shadow->_samplePosition = actor->transform();
    // Without a camera nothing would render, and the render's hook is what moves the shadow.
    SceneObject::Create("Camera")->AddComponent<Engine::Camera>();
    Step();
    EXPECT_EQ(shadowObject->transform()->position(), Vector3(3, 0.01f, 4));
    EXPECT_NEAR(sprite->color.a, 0.25f, 1e-4f) << "two above the floor: a quarter";
    const Vector3 forward = shadowObject->transform()->forward();
    EXPECT_NEAR(forward.y, 0, 1e-5f) << "its forward flattened to the floor";

    // One above the shadow's plane gives 1 / 1² = 1, so the alpha has to rise again from the
    // quarter of the first frame.
    actor->transform()->position({-1, 1.01f, 0});
    Step();  // the render's hook moves it
    EXPECT_EQ(shadowObject->transform()->position(), Vector3(-1, 0.01f, 0));
    EXPECT_NEAR(sprite->color.a, 1, 1e-4f);
}

TEST_F(SceneHelpersTest, TheWeightedPickGivesEachShareItsRangeAndTheSourceTheTop) {
    auto source = std::make_unique<Engine::Material>("Tiles");
    auto cracked = std::make_unique<Engine::Material>("Cracked");
    auto stained = std::make_unique<Engine::Material>("Stained");
    RandomizeMaterials::MaterialAliasSet set;
    set.sourceMaterial = source.get();
    // With no weight of its own the source has an empty range, and the alias covers 0 up to but
    // not including 1. A draw equal to the total lies past the last alias and falls back to the
    // source.
    set.sourceWeight = 0;
    set.aliases = {{cracked.get(), 1}};
    EXPECT_EQ(set.GetReplacementMaterial(0), cracked.get());
    EXPECT_EQ(set.GetReplacementMaterial(0.999f), cracked.get());
    EXPECT_EQ(set.GetReplacementMaterial(1), source.get()) << "r at the total";

    // The source takes the first range and the aliases follow in list order: 0 to 2 is the source,
    // 2 to 3 cracked, 3 to 4 stained. A range includes its lower end, so exactly 2 is already
    // cracked.
    set.sourceWeight = 2;
    set.aliases = {{cracked.get(), 1}, {stained.get(), 1}};
    EXPECT_EQ(set.totalWeight(), 4);
    EXPECT_EQ(set.GetReplacementMaterial(1.99f), source.get());
    EXPECT_EQ(set.GetReplacementMaterial(2), cracked.get());
    EXPECT_EQ(set.GetReplacementMaterial(3), stained.get());
}

TEST_F(SceneHelpersTest, RandomizingGivesEveryUseOfASourceTheSamePick) {
    auto source = std::make_unique<Engine::Material>("Tiles");
    auto other = std::make_unique<Engine::Material>("Other");
    auto cracked = std::make_unique<Engine::Material>("Cracked");
    SceneObject* root = SceneObject::Create("Room");
    auto* randomizer = root->AddComponent<RandomizeMaterials>();
    RandomizeMaterials::MaterialAliasSet set;
    set.sourceMaterial = source.get();
    set.sourceWeight = 1;
    set.aliases = {{cracked.get(), 1}};
    randomizer->_aliasSets = {set};
    std::vector<Engine::MeshRenderer*> renderers;
    for (int i = 0; i < 6; ++i) {
        SceneObject* tile = SceneObject::Create("Tile");
        tile->transform()->SetParent(root->transform(), false);
        renderers.push_back(tile->AddComponent<Engine::MeshRenderer>());
        // The second slot holds a material that no alias set names, to show that randomizing
        // replaces slot by slot.
        renderers.back()->sharedMaterials = {source.get(), other.get()};
    }
    randomizer->Randomize(7);
    // Either material may win at equal weights, so the first tile's result serves as the reference
    // and the test only asks that the other tiles agree with it.
    const Engine::Material* pick = renderers[0]->sharedMaterials[0].get();
    for (const auto* r : renderers) {
        EXPECT_EQ(r->sharedMaterials[0].get(), pick);
        EXPECT_EQ(r->sharedMaterials[1].get(), other.get()) << "a material without a set is left";
    }
}

TEST_F(SceneHelpersTest, AParticleEffectGoesToTheTrackerOnceNothingPlays) {
    SceneObject* never = SceneObject::Create("Never played");
    auto* idle = never->AddComponent<Engine::ParticleSystem>();
    // Not playing on awake and stopped as well, the system has nothing running when the cleanup
    // first looks, which counts as finished even though it never played.
    idle->playOnAwake = false;
    idle->Stop();
    auto* neverCleanup = never->AddComponent<AutoDestroyParticles>();
    Step();
    EXPECT_TRUE(neverCleanup->systemsHaveFinished()) << "handed over on its first frame";

    // The game's spark template: a short run, then gone through the tracker.
    SceneObject* sparks = ObjectTracker::TrackedInstantiate(Engine::SceneFile::LoadTemplate("Effects/Sparks"), {0, 0, 0},
                                                            Engine::QuaternionIdentity);
    ASSERT_NE(sparks, nullptr);
    // The effect may be destroyed while the test steps. The reference then reads as null, where
    // the raw pointer would dangle.
    Engine::Ref<SceneObject> alive = sparks;
    Step(10);
    EXPECT_TRUE(alive.get() && alive->activeSelf()) << "still playing";
    // Frames run at 60 a second, so the first check falls at about 0.17 seconds and the second at
    // about 0.83.
    Step(40);
    // Holds whether the effect was destroyed or merely switched off, by itself or through an
    // inactive parent.
    EXPECT_FALSE(alive.get() && alive->activeInHierarchy()) << "half a second later it is gone";
}

TEST_F(SceneHelpersTest, TheSkyFollowsTheDrawingCameraAndTheClampsHoldTheirHeights) {
    auto cube = std::make_unique<Engine::Mesh>("Cube");
    // These corners span only 2 units, so the huge bounds checked below cannot come from the
    // shared mesh.
    cube->vertices = {{-1, -1, -1}, {1, 1, 1}};
    SceneObject* sky = SceneObject::Create("Sky");
    sky->AddComponent<Engine::MeshFilter>()->sharedMesh(cube.get());
    sky->AddComponent<Engine::MeshRenderer>();
    sky->AddComponent<CustomSkybox>()->_rotationSpeed = 60;
    SceneObject* cameraObject = SceneObject::Create("Camera");
    cameraObject->transform()->position({5, 6, 7});
    // The dome is scaled to 199.9, just inside this far plane, so that the plane does not cut it
    // off.
    cameraObject->AddComponent<Engine::Camera>()->farClipPlane = 200;

    const int world = Engine::Layers::NameToLayer("World");
    SceneObject* ceiling = SceneObject::Create("Ceiling");
    ceiling->layer(world);
    ceiling->transform()->position({0, 4.5f, 0});
    // The box is 1 high around 4.5, so its underside is at 4.5 - 0.5 = 4, the height expected of
    // the lamp.
    ceiling->AddComponent<Engine::BoxCollider>()->size({10, 1, 10});
    // Gives physics the ceiling's new position at once, so that a query from here on finds the box
    // in its place.
    Engine::Physics::SyncTransforms();
    SceneObject* lamp = SceneObject::Create("Lamp");
    lamp->transform()->position({1, 2, 1});
    lamp->AddComponent<ClampToCeiling>();
    SceneObject* grime = SceneObject::Create("Grime");
    // The position has to be set before the component is added, because the clamp acts on waking
    // and is checked before any frame runs.
    grime->transform()->position({1, 3, 1});
    grime->AddComponent<ClampToGround>();
    EXPECT_NEAR(grime->transform()->position().y, 0.01f, 1e-6f) << "already when it wakes";

    Step(30);
    EXPECT_EQ(sky->transform()->position(), Vector3(5, 6, 7));
    EXPECT_NEAR(sky->transform()->localScale().x, 199.9f, 1e-3f);
    EXPECT_NEAR(Engine::EulerAngles(sky->transform()->rotation()).y, 30, 0.1f) << "60 degrees a second for half a second";
    // The enlarged bounds sit on the sky's own copy, which leaves the cube usable by others at its
    // real size.
    const Engine::Mesh* own = sky->GetComponent<Engine::MeshFilter>()->sharedMesh();
    EXPECT_NE(own, cube.get()) << "its own copy of the mesh";
    EXPECT_EQ(own->bounds.size(), Vector3(10000, 10000, 10000));
    EXPECT_NEAR(lamp->transform()->position().y, 4, 1e-4f);
    // Lifted again after waking, to show that the clamp is repeated while frames run and is not a
    // single correction.
    grime->transform()->position({1, 2, 1});
    Step();
    EXPECT_NEAR(grime->transform()->position().y, 0.01f, 1e-6f);
}

class FirstLevelTest : public GameFlowTest {};

TEST_F(FirstLevelTest, TheSecretWallWearsTheWallsMaterial) {
    Engine::SceneManager::LoadScene("E1M1");
    Step();
    SceneObject* secret = SceneObject::Find("SecretWall");
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(secret->GetComponent<ReplaceMaterials>(), nullptr);
    const auto* renderer = secret->GetComponent<Engine::MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    // Compares addresses, so an equal-looking copy of the wall material would not pass.
    EXPECT_EQ(renderer->sharedMaterials[0].get(), Engine::Resources::Load<Engine::Material>("Geometry/Wall"));
}

}  // namespace
