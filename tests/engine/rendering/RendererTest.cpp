// Renderers, materials, lines and trails as data: own and shared materials, properties by name, world bounds, and
// the points a line and a trail hold.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/LineRenderer.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/TrailRenderer.h"
#include "engine/testing/EngineTest.h"

using Engine::Material;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// Sets up small scenes in code and asserts on the state the components report back, without
// looking at a picture. Tests create scene objects, add a component, write its state through a
// setter and read it through the getter, often an overload of the same name. Renderers take plain
// pointers to materials the tests hold as locals, while a copy handed out by material() goes when
// its renderer's object is destroyed. Only the trail test calls Step(), because its points are
// gathered and aged as frames pass; the other answers come straight from the calls.
class RendererTest : public Engine::Testing::EngineTest {};

}  // namespace

TEST_F(RendererTest, MaterialPropertiesReadBackByNameAndCopiesAreIndependent) {
    Material original("Body");
    EXPECT_FALSE(original.HasProperty("_Color"));
    // Reading a property that was never set gives a clear colour instead of failing.
    EXPECT_EQ(original.GetColor("_Color"), Engine::ColorClear);
    original.SetColor("_Color", {1, 0, 0, 1});
    original.SetFloat("_mutantPreyHealth", 0.5f);
    original.mainTextureOffset({0.25f, 0});

    Material copy(original);
    // Overwriting the copied colour shows that the two property sets are separate; the float and
    // the texture offset, left alone, show that the values came across.
    copy.SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(copy.name(), "Body");
    EXPECT_NE(copy.GetInstanceID(), original.GetInstanceID());
    EXPECT_EQ(original.color(), (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(copy.color(), (Engine::Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(copy.GetFloat("_mutantPreyHealth"), 0.5f);
    EXPECT_EQ(copy.GetTextureOffset("_MainTex"), (Engine::Vector2{0.25f, 0}));
}

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnceAndSharedOnesStayUntouched) {
    Material shared("Skin");
    auto* a = SceneObject::Create("A")->AddComponent<Engine::MeshRenderer>();
    auto* b = SceneObject::Create("B")->AddComponent<Engine::MeshRenderer>();
    a->sharedMaterial(&shared);
    b->sharedMaterial(&shared);

    // The first call clones the shared material and puts the clone in the renderer's slot, which
    // is why sharedMaterial() returns the clone too from then on.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &shared);
    EXPECT_EQ(own->name(), "Skin (Instance)");
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(a->sharedMaterial(), own);
    own->color({0, 0, 1, 1});
    EXPECT_EQ(b->sharedMaterial(), &shared);
    // The shared material never had a colour set, so the property would exist here only if the
    // write to the copy had leaked through.
    EXPECT_FALSE(shared.HasProperty("_Color"));

    // A Ref compares equal to null once its object is destroyed, which the raw pointer could not
    // show.
    Engine::Ref<Material> kept = own;
    Engine::Object::DestroyImmediate(a->sceneObject());
    EXPECT_EQ(kept, nullptr);
}

// A respawning body swaps in an effect's material and gives its shared one back every life, and then takes its own
// copy again: the copy is made afresh from the shared material, in the object it had, however many lives pass.
TEST_F(RendererTest, AnOwnCopyTakenAgainAfterASwapBackIsMadeAfreshInTheSameObject) {
    Material shared, effect;
    shared.name("Skin");
    shared.color({1, 0, 0, 1});
    auto* body = SceneObject::Create("Body")->AddComponent<Engine::SkinnedMeshRenderer>();
    body->sharedMaterial(&shared);
    Material* first = body->material();
    Engine::Ref<Material> kept = first;
    for (int life = 0; life < 100; ++life) {
        // Turns the copy blue, so a copy reused without being reset would still have blue 1 in the
        // check below, where the shared material has 0.
        body->material()->color({0, 0, 1, 1});
        body->sharedMaterial(&effect);
        body->sharedMaterial(&shared);
        Material* again = body->material();
        ASSERT_EQ(again, first) << "life " << life;
        EXPECT_EQ(again->color().b, 0) << "the copy starts from the shared material, not the last life's changes";
        EXPECT_EQ(again->name(), "Skin (Instance)");
    }
    EXPECT_EQ(shared.color().b, 0);
    // A second slot copying the same material while the first still shows its copy gets one of its own.
    body->sharedMaterials.emplace_back(&shared);
    // materials() gives each slot its own copy: the first slot keeps the one it already shows, so
    // the second cannot be handed that object as well.
    const std::vector<Material*> both = body->materials();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first);
    EXPECT_NE(both[1], first);
    EXPECT_NE(kept, nullptr);
}

TEST_F(RendererTest, WithoutMaterialsThereIsNoOwnCopy) {
    auto* renderer = SceneObject::Create("Bare")->AddComponent<Engine::Renderer>();
    EXPECT_EQ(renderer->material(), nullptr);
    EXPECT_TRUE(renderer->materials().empty());
    EXPECT_TRUE(renderer->isVisible());
    // No frame is stepped in this test, so the flag holds what was written and no camera pass
    // replaces it.
    renderer->isVisible(false);
    EXPECT_FALSE(renderer->isVisible());
}

TEST_F(RendererTest, WorldBoundsHoldTheMovedTurnedAndScaledBox) {
    SceneObject* object = SceneObject::Create("Crate");
    auto* renderer = object->AddComponent<Engine::SkinnedMeshRenderer>();
    renderer->localBounds = Engine::Bounds({0, 1, 0}, {2, 2, 4});
    object->transform()->position({10, 0, 0});
    object->transform()->rotation(Engine::Euler(0, 90, 0));
    object->transform()->localScale({2, 2, 2});
    // The centre (0, 1, 0) doubles to (0, 2, 0), stays put under a turn about Y and moves to (10,
    // 2, 0). The size (2, 2, 4) doubles to (4, 4, 8), and the quarter turn swaps x and z, giving
    // (8, 4, 4).
    const Engine::Bounds world = renderer->bounds();
    EXPECT_NEAR(world.center.x, 10, 1e-4f);
    EXPECT_NEAR(world.center.y, 2, 1e-4f);
    EXPECT_NEAR(world.size().x, 8, 1e-4f);  // the 4-long side turned onto x, doubled
    EXPECT_NEAR(world.size().z, 4, 1e-4f);
}

TEST_F(RendererTest, LinePointsOutsideTheLineAreRefused) {
    auto* line = SceneObject::Create("Tracer")->AddComponent<Engine::LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    line->SetPosition(1, {0, 0, 30});
    // With two points the valid indices are 0 and 1, so 2 is the first one past the end. This call
    // and the next each log one error and leave the points as they were.
    line->SetPosition(2, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    EXPECT_EQ(log().Count(Engine::LogLevel::Error), 2);
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 30}));
    EXPECT_EQ(line->positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 0, 30}}));
    // A negative count is taken as zero, leaving an empty line.
    line->positionCount(-3);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST_F(RendererTest, TrailDropsPointsAsItMovesAndForgetsThemAfterItsTime) {
    SceneObject* object = SceneObject::Create("Rocket");
    auto* trail = object->AddComponent<Engine::TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    // The object moves 0.25 a frame, so every second frame is far enough from the last point to
    // add one. The final position, 2.25, is only 0.25 past the point at 2 and adds none.
    for (int i = 0; i < 10; ++i) {
        object->transform()->position({0, 0, 0.25f * static_cast<float>(i)});
        Step();
    }
    // Points at least half a unit apart: z = 0, 0.5, 1, 1.5, 2.
    ASSERT_EQ(trail->positionCount(), 5);
    EXPECT_EQ(trail->GetPosition(4), (Vector3{0, 0, 2}));
    // Emission must stop first: an emitting trail that has run empty starts again with a point
    // where it stands, as the single step further down shows.
    trail->emitting = false;
    Step(40);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    Step();
    EXPECT_EQ(trail->positionCount(), 1);
    // Deactivating the object clears the trail at once, with no frame needed in between.
    object->SetActive(false);
    EXPECT_EQ(trail->positionCount(), 0);
}
