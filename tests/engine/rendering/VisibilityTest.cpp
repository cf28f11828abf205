// Which renderers the cameras see, as the frame's render works it out: a camera's frustum and culling mask against
// each renderer's world bounds, any of several cameras (split screen) enough, and nothing seen without a camera; a
// mesh renderer's bounds are its mesh filter's mesh's box, wherever the object's pivot lies.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Frustum.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Visibility.h"
#include "engine/testing/EngineTest.h"

using Engine::SceneObject;
using Engine::Vector3;

namespace {

class VisibilityTest : public Engine::Testing::EngineTest {
protected:
    // A camera at the origin looking along +Z: 60 degrees high on the 16:9 screen, 0.3 m to 100 m.
    static Engine::Camera* MakeCamera(const char* name) {
        auto* camera = SceneObject::Create(name)->AddComponent<Engine::Camera>();
        camera->farClipPlane = 100;
        return camera;
    }
    static Engine::Renderer* MakeBox(const Vector3& at, const Vector3& size, int layer = 0) {
        SceneObject* object = SceneObject::Create("Box");
        object->layer(layer);
        object->transform()->position(at);
        auto* renderer = object->AddComponent<Engine::MeshRenderer>();
        renderer->localBounds = Engine::Bounds({0, 0, 0}, size);
        return renderer;
    }
    // A mesh of the box's eight corners, with no box of its own, as a mesh file reads.
    static std::unique_ptr<Engine::Mesh> MakeMesh(const Vector3& low, const Vector3& high) {
        auto mesh = std::make_unique<Engine::Mesh>("Block");
        for (int i = 0; i < 8; ++i)
            mesh->vertices.push_back({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
        return mesh;
    }
    // A prop as the levels hold one: a mesh filter with the mesh beside a mesh renderer, its pivot at `at`.
    static Engine::MeshRenderer* MakeProp(const Vector3& at, Engine::Mesh* mesh) {
        SceneObject* object = SceneObject::Create("Prop");
        object->transform()->position(at);
        object->AddComponent<Engine::MeshFilter>()->sharedMesh(mesh);
        return object->AddComponent<Engine::MeshRenderer>();
    }
};

}  // namespace

TEST_F(VisibilityTest, ARendererIsSeenWhenItsBoundsMeetTheViewOnALayerTheCameraDraws) {
    // At 10 m the view reaches 5.77 m up and 10.26 m to each side.
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 size;
        int layer;
        bool seen;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, {1, 1, 1}, 0, true},
        {"behind the camera", {0, 0, -10}, {1, 1, 1}, 0, false},
        {"closer than the near plane", {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, 0, false},
        {"past the far plane", {0, 0, 101}, {1, 1, 1}, 0, false},
        {"off to the right", {12, 0, 10}, {1, 1, 1}, 0, false},
        {"its middle off to the right, its side in view", {11, 0, 10}, {2, 2, 2}, 0, true},
        {"above the view", {0, 7, 10}, {1, 1, 1}, 0, false},
        {"a box around the camera", {0, 0, 0}, {4, 4, 4}, 0, true},
        {"a point in view", {1, 1, 10}, {0, 0, 0}, 0, true},
        {"straight ahead on a culled layer", {0, 0, 10}, {1, 1, 1}, 9, false},
    };
    Engine::Camera* camera = MakeCamera("Camera");
    camera->cullingMask = ~(1u << 9);
    std::vector<Engine::Renderer*> renderers;
    for (const Case& c : cases) renderers.push_back(MakeBox(c.at, c.size, c.layer));
    Step();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(renderers[i]->isVisible(), cases[i].seen) << cases[i].name;
}

TEST_F(VisibilityTest, AnyEnabledCameraIsEnoughAndTheAnswerFollowsTheCamerasFrameByFrame) {
    // Split screen: the left half looks ahead, the right half looks back.
    Engine::Camera* ahead = MakeCamera("Ahead");
    ahead->rect({0, 0, 0.5f, 1});
    Engine::Camera* back = MakeCamera("Back");
    back->rect({0.5f, 0, 0.5f, 1});
    back->transform()->rotation(Engine::Euler(0, 180, 0));
    Engine::Renderer* front = MakeBox({0, 0, 10}, {1, 1, 1});
    Engine::Renderer* rear = MakeBox({0, 0, -10}, {1, 1, 1});
    Step();
    EXPECT_TRUE(front->isVisible());
    EXPECT_TRUE(rear->isVisible());

    back->enabled(false);
    Step();
    EXPECT_TRUE(front->isVisible());
    EXPECT_FALSE(rear->isVisible()) << "a disabled camera sees nothing";

    ahead->transform()->rotation(Engine::Euler(0, 180, 0));
    Step();
    EXPECT_FALSE(front->isVisible());
    EXPECT_TRUE(rear->isVisible()) << "the turned camera sees what is behind";

    ahead->rect({0, 0, 0, 1});
    Step();
    EXPECT_FALSE(rear->isVisible()) << "a camera with an empty viewport draws nothing";

    ahead->rect({0, 0, 1, 1});
    rear->enabled(false);
    EXPECT_FALSE(rear->isVisible()) << "no camera draws a disabled renderer";
    rear->enabled(true);
    Step();
    EXPECT_TRUE(rear->isVisible());

    SceneObject::DestroyImmediate(ahead->sceneObject());
    SceneObject::DestroyImmediate(back->sceneObject());
    Step();
    EXPECT_FALSE(front->isVisible());
    EXPECT_FALSE(rear->isVisible()) << "without a camera nothing is seen";
}

TEST_F(VisibilityTest, AnOrthographicViewSeesItsBoxAndAPassByHandSeesWhatItsCamerasSee) {
    Engine::Camera* hud = MakeCamera("Hud");
    hud->orthographic = true;
    hud->orthographicSize = 1;
    hud->nearClipPlane = -10;
    hud->farClipPlane = 10;
    hud->enabled(false);  // the pass below is made by hand
    Engine::Renderer* inside = MakeBox({1.5f, 0.9f, 0}, {0.1f, 0.1f, 0.1f});
    Engine::Renderer* outside = MakeBox({1.9f, 0, 0}, {0.1f, 0.1f, 0.1f});  // the view is 1.78 wide each side
    Engine::Renderer* behind = MakeBox({0, 0, -11}, {0.1f, 0.1f, 0.1f});
    Engine::Visibility::Update({hud});
    EXPECT_TRUE(inside->isVisible());
    EXPECT_FALSE(outside->isVisible());
    EXPECT_FALSE(behind->isVisible());

    const Engine::Frustum frustum = Engine::Frustum::FromMatrix(hud->projectionMatrix() * hud->worldToCameraMatrix());
    EXPECT_TRUE(frustum.Intersects(Engine::Bounds({-1.7f, -0.95f, 9.9f}, {0, 0, 0})));
    EXPECT_FALSE(frustum.Intersects(Engine::Bounds({0, 1.1f, 0}, {0.1f, 0.1f, 0.1f})));
}

TEST_F(VisibilityTest, BoundsKeptFromAnEarlierPassFollowWhatMovesTheRenderer) {
    // Each case starts in view, seen by a first pass, then one change takes it out of view before the next.
    struct Case {
        const char* name;
        void (*change)(Engine::Renderer& renderer, Engine::Transform& parent);
    };
    const Case cases[] = {
        {"its parent moves", [](Engine::Renderer&, Engine::Transform& parent) { parent.position({0, 0, -20}); }},
        {"its grandparent turns",
         [](Engine::Renderer&, Engine::Transform& parent) {
             parent.parent()->rotation(Engine::Euler(0, 180, 0));
         }},
        {"it moves itself", [](Engine::Renderer& r, Engine::Transform&) { r.transform()->localPosition({30, 0, 0}); }},
        {"its local box moves", [](Engine::Renderer& r, Engine::Transform&) { r.localBounds.center = {0, 0, -30}; }},
        {"it leaves its parent", [](Engine::Renderer& r, Engine::Transform&) { r.transform()->SetParent(nullptr, false); }},
    };
    MakeCamera("Camera");
    for (const Case& c : cases) {
        SceneObject* root = SceneObject::Create("Root");
        SceneObject* holder = SceneObject::Create("Holder");
        holder->transform()->SetParent(root->transform(), false);
        holder->transform()->localPosition({0, 0, 22});
        // 10 m ahead, through its parent; 12 m behind the camera on its own.
        Engine::Renderer* renderer = MakeBox({0, 0, -12}, {1, 1, 1});
        renderer->transform()->SetParent(holder->transform(), false);
        Step();
        ASSERT_TRUE(renderer->isVisible()) << c.name;
        Step();
        ASSERT_TRUE(renderer->isVisible()) << c.name << ": kept bounds, nothing moved";
        c.change(*renderer, *holder->transform());
        Step();
        EXPECT_FALSE(renderer->isVisible()) << c.name;
        Engine::Object::Destroy(root);
        Engine::Object::Destroy(renderer->sceneObject());
        Step();
    }
}

TEST_F(VisibilityTest, AMeshRendererIsSeenWhereItsMeshIsNotWhereItsPivotIs) {
    // The camera at the origin looks along +Z; at 10 m the view reaches 10.26 m to each side.
    struct Case {
        const char* name;
        Vector3 pivot;
        Vector3 low, high;  // the mesh's corners, about the pivot
        Engine::Vector3 turn;
        bool seen;
    };
    const Case cases[] = {
        {"a wall whose pivot is off to the right, its length in view", {20, 0, 10}, {-15, 0, -0.1f}, {0, 3, 0.1f}, {}, true},
        {"a wall whose pivot is behind the camera, its far end ahead", {0, 0, -5}, {-1, 0, 0}, {1, 3, 20}, {}, true},
        {"a lift whose pivot is under the floor, the cage in view", {0, -8, 10}, {-1, 6, -1}, {1, 10, 1}, {}, true},
        {"a pivot ahead with the mesh behind the camera", {0, 0, 10}, {-1, 0, -25}, {1, 3, -15}, {}, false},
        {"a pivot ahead with the mesh off to the left", {0, 0, 10}, {-40, 0, -1}, {-30, 3, 1}, {}, false},
        {"a pivot ahead with a mesh turned behind the camera", {0, 0, 5}, {-1, 0, 15}, {1, 3, 20}, {0, 180, 0}, false},
        {"a mesh turned from the side into view", {15, 0, 10}, {-1, 0, -1}, {1, 3, 14}, {0, -90, 0}, true},
    };
    MakeCamera("Camera");
    std::vector<std::unique_ptr<Engine::Mesh>> meshes;
    std::vector<Engine::Renderer*> renderers;
    for (const Case& c : cases) {
        meshes.push_back(MakeMesh(c.low, c.high));
        renderers.push_back(MakeProp(c.pivot, meshes.back().get()));
        renderers.back()->transform()->rotation(Engine::Euler(c.turn.x, c.turn.y, c.turn.z));
    }
    Step();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(renderers[i]->isVisible(), cases[i].seen) << cases[i].name;
        const Engine::Bounds box = renderers[i]->localBounds;
        EXPECT_EQ(box.min(), cases[i].low) << cases[i].name;
        EXPECT_EQ(box.max(), cases[i].high) << cases[i].name;
    }
}

TEST_F(VisibilityTest, AMeshRenderersBoxFollowsItsObjectAndItsMesh) {
    // Each case starts with a 2 m crate 10 m ahead, seen by a first pass; one change takes it out of view.
    struct Fixture {
        Engine::MeshRenderer* renderer;
        Engine::MeshFilter* filter;
        Engine::Mesh* elsewhere;  // a mesh 30 m to the side of its pivot
    };
    struct Case {
        const char* name;
        void (*change)(Fixture& prop);
    };
    const Case cases[] = {
        {"the object moves behind the camera", [](Fixture& p) { p.renderer->transform()->position({0, 0, -10}); }},
        {"its parent turns it round",
         [](Fixture& p) {
             SceneObject* holder = SceneObject::Create("Holder");
             p.renderer->transform()->SetParent(holder->transform(), true);
             holder->transform()->rotation(Engine::Euler(0, 180, 0));
         }},
        {"the filter is given another mesh", [](Fixture& p) { p.filter->sharedMesh(p.elsewhere); }},
        {"its own copy of the mesh is moved and recalculated",
         [](Fixture& p) {
             Engine::Mesh* own = p.filter->mesh();
             for (Vector3& v : own->vertices) v.x += 30;
             own->RecalculateBounds();
         }},
        {"the mesh is given a box of its own", [](Fixture& p) {
             p.filter->sharedMesh()->bounds = Engine::Bounds({0, 0, -40}, {1, 1, 1});
         }},
    };
    MakeCamera("Camera");
    for (const Case& c : cases) {
        const std::unique_ptr<Engine::Mesh> crate = MakeMesh({-1, -1, -1}, {1, 1, 1});
        const std::unique_ptr<Engine::Mesh> elsewhere = MakeMesh({29, -1, -1}, {31, 1, 1});
        Engine::MeshRenderer* renderer = MakeProp({0, 0, 10}, crate.get());
        Fixture prop{renderer, renderer->GetComponent<Engine::MeshFilter>(), elsewhere.get()};
        Step();
        ASSERT_TRUE(renderer->isVisible()) << c.name;
        c.change(prop);
        Step();
        EXPECT_FALSE(renderer->isVisible()) << c.name;
        Engine::Object::Destroy(renderer->sceneObject());
        Step();
    }
}

TEST_F(VisibilityTest, AMeshRenderersBoxSetByHandHoldsAndOneWithoutAMeshKeepsItsOwn) {
    // The co-op bodies' wide box, which split-screen cameras must never cull, over a mesh off to the side.
    MakeCamera("Camera");
    const std::unique_ptr<Engine::Mesh> aside = MakeMesh({40, 0, -1}, {42, 2, 1});
    Engine::MeshRenderer* wide = MakeProp({0, 0, 10}, aside.get());
    Step();
    ASSERT_FALSE(wide->isVisible()) << "its mesh is out of view";
    wide->localBounds = Engine::Bounds({0, 0, 0}, Vector3(200));
    Step();
    EXPECT_TRUE(wide->isVisible()) << "the box written by hand holds over the mesh's";
    const std::unique_ptr<Engine::Mesh> other = MakeMesh({50, 0, -1}, {52, 2, 1});
    wide->GetComponent<Engine::MeshFilter>()->sharedMesh(other.get());
    Step();
    EXPECT_TRUE(wide->isVisible()) << "and over a new mesh's";

    Engine::Renderer* bare = MakeBox({0, 0, 10}, {1, 1, 1});
    bare->sceneObject()->AddComponent<Engine::MeshFilter>();
    Step();
    EXPECT_TRUE(bare->isVisible()) << "a filter without a mesh leaves the given box";
    EXPECT_EQ(bare->localBounds.size(), Vector3(1, 1, 1));
}
