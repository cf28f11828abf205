// Scene rendering upkeep: joining a level of 2,000 static renderers into cells, and a frame of play with 500 decal
// placements at the limit and 200 UV-animated materials advancing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSetUp.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/gui/FlatSprite.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "rendering/DecalManager.h"
#include "rendering/MeshJoiner.h"
#include "rendering/UVAnimationManager.h"

namespace {

// A level of 2,000 cube renderers over 200 x 200 units in four materials: the joiner's whole join and undo.
void BM_JoinLevelOf2000Renderers(benchmark::State& state) {
    Bench::GameEngine engine;
    auto cube = std::make_unique<Engine::Mesh>("Cube");
    // The corner coordinates are the three low bits of i, so i = 5 gives (1, 0, 1). They repeat
    // after eight, and the 24 vertices pass over the cube's corners three times.
    for (int i = 0; i < 24; ++i) {
        cube->vertices.push_back({static_cast<float>(i % 2), static_cast<float>(i / 2 % 2), static_cast<float>(i / 4 % 2)});
        cube->normals.push_back({0, 1, 0});
        cube->uv.push_back({0, 0});
        cube->uv2.push_back({0, 0});
    }
    // Twelve triangles make 36 indices. The modulo keeps them inside the 24 vertices: the last
    // triangle, i = 11, is 22, 23, 0.
    for (int i = 0; i < 12; ++i) cube->triangles.insert(cube->triangles.end(), {i * 2 % 24, (i * 2 + 1) % 24, (i * 2 + 2) % 24});
    std::vector<std::unique_ptr<Engine::Material>> materials;
    for (int m = 0; m < 4; ++m) materials.push_back(std::make_unique<Engine::Material>("Material " + std::to_string(m)));

    Engine::SceneObject* level = Engine::SceneObject::Create("Geometry");
    auto* joiner = level->AddComponent<MeshJoiner>();
    for (int i = 0; i < 2000; ++i) {
        Engine::SceneObject* piece = Engine::SceneObject::Create("Piece");
        piece->transform()->SetParent(level->transform(), false);
        // Rows of 45 pieces, 4.4 units apart: piece 1999 lies in column 19 of row 44, at x = 83.6
        // and z = 193.6.
        piece->transform()->localPosition({static_cast<float>(i % 45) * 4.4f, 0, static_cast<float>(i / 45) * 4.4f});
        Engine::StaticObject::MarkStatic(piece);
        // The pieces share one mesh and, by i % 4, four materials of 500 pieces each. They get
        // plain pointers, so `cube` and `materials` must stay alive while the joiner runs.
        piece->AddComponent<Engine::MeshFilter>()->sharedMesh(cube.get());
        piece->AddComponent<Engine::MeshRenderer>()->sharedMaterial(materials[static_cast<std::size_t>(i % 4)].get());
    }
    // The reset is timed with the join and gives the next round the separate renderers to join
    // again.
    for (auto _ : state) {
        joiner->JoinRenderers();
        joiner->ResetRenderers();
    }
}

// One frame of play: 500 marks placed on a floor against the limit of 10 (probe rays, proximity, eviction), and
// 200 animated materials (a third of each kind) advanced by the frame.
void BM_FrameOf500DecalsAnd200AnimatedMaterials(benchmark::State& state) {
    Bench::GameEngine engine;
    const int world = Engine::Layers::NameToLayer("World");
    Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
    floor->layer(world);
    // With a box one unit high, this puts the floor's top at y = 0, the height of the hit points
    // below.
    floor->transform()->position({0, -0.5f, 0});
    floor->AddComponent<Engine::BoxCollider>()->size({200, 1, 200});
    Engine::Physics::SyncTransforms();
    auto* decals = Engine::SceneObject::Create("LevelCommon")->AddComponent<DecalManager>();
    // The mask has one bit per layer, here the floor's alone: layer 8 would give 256.
    decals->_decalSurfaceMask = 1 << world;
    Engine::SceneObject* mark = Engine::SceneObject::CreateTemplate("Mark");
    mark->AddComponent<Engine::FlatSprite>()->SetSize(0.3f, 0.3f);

    std::vector<std::unique_ptr<Engine::Material>> sources;
    for (int i = 0; i < 200; ++i) {
        sources.push_back(std::make_unique<Engine::Material>("Animated " + std::to_string(i)));
        // The kinds take turns by i % 3, giving 67, 67 and 66 materials. `sources` keeps them
        // alive for the manager, which is handed plain pointers.
        UVAnimationManager::instance()->Add(sources.back().get(), static_cast<UVAnimationManager::AnimationType>(i % 3),
                                            {0.25f, 0.1f}, 0.1f);
    }
    // The new objects have their first frame here, outside the measured time.
    Engine::EngineLoop::RunFrame();

    // The count runs on from one frame to the next, so a frame doesn't place its marks where the
    // last one did.
    int shot = 0;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i, ++shot) {
            Engine::RaycastHit hit;
            // The points stay within 48 units of the middle in x and 44 in z, well inside the
            // 200-unit floor. As 97 and 89 share no factor, a point returns only after 8,633
            // shots, about 17 frames. Shot 100 lands at (-45, 0, -33).
            hit.point = {static_cast<float>(shot % 97) - 48, 0, static_cast<float>(shot % 89) - 44};
            hit.normal = {0, 1, 0};
            DecalManager::CreateDecal(mark, hit);
        }
        Engine::EngineLoop::RunFrame();
    }
}

}  // namespace

BENCHMARK(BM_JoinLevelOf2000Renderers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf500DecalsAnd200AnimatedMaterials)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
