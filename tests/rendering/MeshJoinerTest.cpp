// The mesh joiner: cells at their boundaries, chunk names, what takes part, a second join and the undo; geometry
// kept in the joiner's own space, chunks split before 16-bit indices run out, short coordinate lists padded, unit
// normals; and the first level's geometry joined as the level loads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/Renderer.h"
#include "rendering/MeshJoiner.h"
#include "tests/game/GameFlowTest.h"
#include "tests/rendering/RenderingFixture.h"

namespace {

using Engine::SceneObject;
using Engine::Vector3;

// The cases hang pieces under the Geometry object, join them and read the result back through the
// children of the combined root. No case steps a frame, so joins and resets must take effect at
// once.
class MeshJoinerTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        level = SceneObject::Create("Geometry");
        joiner = level->AddComponent<MeshJoiner>();
        quad = std::make_unique<Engine::Mesh>("Quad");
        quad->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        quad->normals = {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}};  // not unit length
        quad->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        quad->uv2 = quad->uv;
        quad->triangles = {0, 1, 2, 0, 2, 3};
        wall = std::make_unique<Engine::Material>("Wall");
        floor = std::make_unique<Engine::Material>("Floor");
    }

    // Adds a child of the joiner with its own renderer. The position is local to the joiner, since
    // the parent is set without keeping the world pose. A null mesh means the shared quad, so this
    // helper cannot make a piece without a mesh.
    SceneObject* Piece(const std::string& name, const Vector3& position, Engine::Material* material,
                       bool isStatic = true, int layer = 9, Engine::Mesh* mesh = nullptr) {
        SceneObject* piece = SceneObject::Create(name);
        piece->layer(layer);
        piece->transform()->SetParent(level->transform(), false);
        piece->transform()->localPosition(position);
        if (isStatic) Engine::StaticObject::MarkStatic(piece);
        piece->AddComponent<Engine::MeshFilter>()->sharedMesh(mesh ? mesh : quad.get());
        piece->AddComponent<Engine::MeshRenderer>()->sharedMaterial(material);
        return piece;
    }

    Engine::Transform* Combined(const char* name) const { return level->transform()->Find(name); }

    // Names come in child order; a missing root gives an empty list, which then fails the
    // comparison instead of crashing.
    std::vector<std::string> ChunkNames(const char* root) const {
        std::vector<std::string> names;
        if (Engine::Transform* t = Combined(root))
            for (Engine::Transform* child : t->children()) names.push_back(child->sceneObject()->name());
        return names;
    }

    // Null when the root or the chunk is missing, so callers assert on the result before they read
    // the mesh.
    const Engine::Mesh* ChunkMesh(const std::string& name) const {
        Engine::Transform* root = Combined(MeshJoiner::CombinedRenderersName);
        Engine::Transform* chunk = root ? root->Find(name) : nullptr;
        return chunk ? chunk->sceneObject()->GetComponent<Engine::MeshFilter>()->sharedMesh() : nullptr;
    }

    SceneObject* level = nullptr;
    MeshJoiner* joiner = nullptr;
    std::unique_ptr<Engine::Mesh> quad;
    std::unique_ptr<Engine::Material> wall, floor;
};

TEST_F(MeshJoinerTest, ObjectsFallIntoTheCellOfTheirPosition) {
    const struct {
        float x;
        // A cell is 15 wide and named by its lower edge, which belongs to it: 14.9 rounds down to
        // 0 and 15 starts the next cell. Below zero it also rounds down, so -0.1 gives -15;
        // cutting off the fraction would give 0.
        float cell;
    } cases[] = {{14.9f, 0}, {15, 15}, {-0.1f, -15}, {0, 0}, {-15, -15}, {29.99f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(joiner->CellOf({c.x, c.x, c.x}), Vector3(c.cell, c.cell, c.cell));
    }
}

TEST_F(MeshJoinerTest, ChunksGoByCellLayerAndMaterialAndAreNamedSo) {
    // A's z of -29 falls in the cell from -30 to -15, as do the -20 and -16 below, so A is set
    // apart from B by x alone. B and C share cell, layer and material; D differs from them by
    // material and E by layer.
    Piece("A", {1, 0, -29}, wall.get());
    Piece("B", {16, 0, -20}, wall.get());
    Piece("C", {17, 1, -16}, wall.get());
    Piece("D", {17, 1, -16}, floor.get());
    Piece("E", {17, 1, -16}, wall.get(), true, 10);
    SceneObject* loose = Piece("Loose", {2, 0, 2}, wall.get(), false);
    joiner->JoinRenderers();

    // Chunks are expected in the order in which their first piece was added.
    const std::vector<std::string> expected = {
        "Combined mesh-(0.0, 0.0, -30.0)/9:Wall",
        "Combined mesh-(15.0, 0.0, -30.0)/9:Wall",
        "Combined mesh-(15.0, 0.0, -30.0)/9:Floor",
        "Combined mesh-(15.0, 0.0, -30.0)/10:Wall",
    };
    EXPECT_EQ(ChunkNames(MeshJoiner::CombinedRenderersName), expected);
    const Engine::Mesh* pair = ChunkMesh(expected[1]);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->vertices.size(), 8u) << "B and C in one mesh";
    // B's four vertices come first, so C's indices are raised by 4.
    EXPECT_EQ(pair->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    Engine::Transform* chunk = Combined(MeshJoiner::CombinedRenderersName)->Find(expected[3]);
    EXPECT_EQ(chunk->sceneObject()->layer(), 10);
    // The chunk sits at its cell's corner in the joiner's space, so its vertices are relative to
    // that corner.
    EXPECT_EQ(chunk->localPosition(), Vector3(15, 0, -30));
    EXPECT_TRUE(Engine::StaticObject::IsStatic(chunk->sceneObject()));
    EXPECT_EQ(chunk->sceneObject()->GetComponent<Engine::MeshRenderer>()->sharedMaterial(), wall.get());

    EXPECT_TRUE(loose->GetComponent<Engine::MeshRenderer>()->enabled()) << "a non-static piece keeps its renderer";
    EXPECT_EQ(joiner->originalRenderers().size(), 5u);
    for (const auto& r : joiner->originalRenderers()) EXPECT_FALSE(r->enabled());
}

TEST_F(MeshJoinerTest, JoinedGeometryStaysWhereTheSourceWasUnderAMovedAndTurnedJoiner) {
    level->transform()->SetPositionAndRotation({100, 5, -40}, Engine::Euler(0, 90, 0));
    level->transform()->localScale({2, 2, 2});
    SceneObject* piece = Piece("Panel", {3, 0, 1}, wall.get());
    piece->transform()->localRotation(Engine::Euler(0, 30, 0));
    joiner->JoinRenderers();

    // The cell follows from the local position (3, 0, 1). In the world the piece stands at (102,
    // 5, -46), which would have named the cell (90, 0, -60).
    const std::string name = "Combined mesh-(0.0, 0.0, 0.0)/9:Wall";
    const Engine::Mesh* mesh = ChunkMesh(name);
    ASSERT_NE(mesh, nullptr);
    const Engine::Transform* chunk = Combined(MeshJoiner::CombinedRenderersName)->Find(name);
    for (std::size_t i = 0; i < quad->vertices.size(); ++i) {
        const Vector3 source = piece->transform()->TransformPoint(quad->vertices[i]);
        // With a single piece in the chunk, joined vertex i matches the quad's vertex i. Both are
        // compared in world space, because chunk and piece have different origins.
        const Vector3 joined = chunk->TransformPoint(mesh->vertices[i]);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(joined[axis], source[axis], 1e-3f) << "vertex " << i;
        const Vector3 worldNormal = chunk->TransformDirection(mesh->normals[i]);
        EXPECT_NEAR(Engine::Magnitude(mesh->normals[i]), 1, 1e-5f) << "unit length again";
        // The quad's normals point along +z with length 2, so +z is the direction to expect; the
        // joiner's equal scale on all axes does not bend it.
        const Vector3 expected = piece->transform()->TransformDirection({0, 0, 1});
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(worldNormal[axis], expected[axis], 1e-4f);
    }
}

TEST_F(MeshJoinerTest, AChunkThatWouldPassSixteenBitIndicesCarriesOnInANewOne) {
    auto big = std::make_unique<Engine::Mesh>("Big");
    // Two of these make 80000 vertices, more than the 65536 that 16-bit indices can address, and
    // both pieces share cell, layer and material.
    big->vertices.assign(40000, Vector3(0, 0, 0));
    // The triangles use the first and last vertices; had the second mesh been appended to the
    // first, its last index would be 79999.
    big->triangles = {0, 1, 2, 39997, 39998, 39999};
    Piece("First", {1, 0, 1}, wall.get(), true, 9, big.get());
    Piece("Second", {2, 0, 2}, wall.get(), true, 9, big.get());
    joiner->JoinRenderers();
    const auto names = ChunkNames(MeshJoiner::CombinedRenderersName);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Combined mesh-(0.0, 0.0, 0.0)/9:Wall (2)");
    for (const auto& name : names) {
        const Engine::Mesh* mesh = ChunkMesh(name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_LE(mesh->vertices.size(), Engine::Mesh::MaxVertices16);
        EXPECT_EQ(mesh->triangles, big->triangles) << "each chunk's indices start from its own first vertex";
    }
}

TEST_F(MeshJoinerTest, ShortCoordinateListsArePaddedToTheVertices) {
    auto bare = std::make_unique<Engine::Mesh>("Bare");
    bare->vertices = quad->vertices;
    bare->triangles = quad->triangles;
    Piece("Textured", {1, 0, 1}, wall.get());
    Piece("Bare", {2, 0, 2}, wall.get(), true, 9, bare.get());
    joiner->JoinRenderers();
    const Engine::Mesh* mesh = ChunkMesh("Combined mesh-(0.0, 0.0, 0.0)/9:Wall");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertices.size(), 8u);
    EXPECT_EQ(mesh->uv.size(), 8u);
    EXPECT_EQ(mesh->uv2.size(), 8u);
    EXPECT_EQ(mesh->normals.size(), 8u);
    EXPECT_EQ(mesh->uv[2], Engine::Vector2(1, 1));
    // The textured piece fills vertices 0 to 3 and the bare one 4 to 7. Index 6 is therefore the
    // bare piece's third vertex, padded with zero, where the quad's own value is (1, 1).
    EXPECT_EQ(mesh->uv[6], Engine::Vector2(0, 0));
}

TEST_F(MeshJoinerTest, OnlyStaticEnabledSolidCollidersJoinAndAMissingMeshIsReported) {
    // Leaves the position at the joiner's origin and adds no renderer, so the four pieces fall in
    // one cell and differ only in trigger, enabled and mesh.
    auto makeCollider = [&](const std::string& name, bool trigger, bool enabled, Engine::Mesh* mesh) {
        SceneObject* piece = SceneObject::Create(name);
        piece->layer(9);
        piece->transform()->SetParent(level->transform(), false);
        Engine::StaticObject::MarkStatic(piece);
        auto* collider = piece->AddComponent<Engine::MeshCollider>();
        collider->sharedMesh(mesh);
        collider->isTrigger(trigger);
        collider->enabled(enabled);
        return collider;
    };
    auto* solid = makeCollider("Solid", false, true, quad.get());
    auto* trigger = makeCollider("Trigger", true, true, quad.get());
    auto* off = makeCollider("Off", false, false, quad.get());
    auto* empty = makeCollider("Empty", false, true, nullptr);
    joiner->JoinColliders();

    // Collider chunks go by cell and layer alone, so no material follows the layer.
    EXPECT_EQ(ChunkNames(MeshJoiner::CombinedCollidersName),
              (std::vector<std::string>{"Combined mesh-(0.0, 0.0, 0.0)/9"}));
    EXPECT_FALSE(solid->enabled());
    // A collider without a mesh adds no geometry, but it is recorded and switched off like the
    // solid one, which makes the two counted below.
    EXPECT_FALSE(empty->enabled());
    EXPECT_TRUE(trigger->enabled()) << "triggers are neither joined nor disabled";
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(joiner->originalColliders().size(), 2u);
    EXPECT_TRUE(log().Contains("No mesh for object Empty"));

    joiner->ResetColliders();
    EXPECT_TRUE(solid->enabled());
    EXPECT_EQ(Combined(MeshJoiner::CombinedCollidersName), nullptr);
}

TEST_F(MeshJoinerTest, ASecondJoinReplacesTheFirstAndResetUndoesIt) {
    Piece("A", {1, 0, 1}, wall.get());
    Piece("B", {2, 0, 2}, floor.get());
    joiner->JoinRenderers();
    // Joins again without a reset. The first join left its combined meshes as static children
    // under the joiner, so a join that did not remove them first would gather them as sources.
    joiner->JoinRenderers();
    int roots = 0;
    for (Engine::Transform* child : level->transform()->children())
        if (child->sceneObject()->name() == MeshJoiner::CombinedRenderersName) ++roots;
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(ChunkNames(MeshJoiner::CombinedRenderersName).size(), 2u) << "the old combined meshes were not gathered";
    // The first join switched both pieces off, so the second has to take them in again or the list
    // would come out empty.
    EXPECT_EQ(joiner->originalRenderers().size(), 2u);

    joiner->ResetRenderers();
    EXPECT_EQ(Combined(MeshJoiner::CombinedRenderersName), nullptr);
    for (Engine::MeshRenderer* r : level->GetComponentsInChildren<Engine::MeshRenderer>()) EXPECT_TRUE(r->enabled());
    EXPECT_TRUE(joiner->originalRenderers().empty());
}

// Loads the game's own levels instead of building pieces by hand, so it rests on GameFlowTest.
class LevelGeometryTest : public GameFlowTest {};

// Every level's geometry joins its static surfaces as the level loads: each surface's cube once, its own
// renderers switched off.
TEST_F(LevelGeometryTest, EachLevelJoinsItsStaticGeometryAsItLoads) {
    for (const char* level : {"E1M1", "E1M2", "E1M3", "MP01", "MP02"}) {
        SCOPED_TRACE(level);
        Engine::SceneManager::LoadScene(level);
        Step(2);
        SceneObject* geometry = SceneObject::Find("Geometry");
        // A failed assert leaves the whole test, so the levels after it go unchecked; the trace
        // names the one that failed.
        ASSERT_NE(geometry, nullptr);
        const MeshJoiner* joiner = geometry->GetComponent<MeshJoiner>();
        ASSERT_NE(joiner, nullptr) << "the level's geometry carries the joiner";
        Engine::Transform* combined = geometry->transform()->Find(MeshJoiner::CombinedRenderersName);
        ASSERT_NE(combined, nullptr) << "joined when the level started";
        EXPECT_GE(combined->childCount(), 2) << "the floor and the walls, in cells of 15 units";
        EXPECT_GE(joiner->originalRenderers().size(), 8u);
        for (const auto& r : joiner->originalRenderers()) EXPECT_FALSE(r->enabled());
        std::size_t vertices = 0;
        for (Engine::Transform* chunk : combined->children())
            vertices += chunk->sceneObject()->GetComponent<Engine::MeshFilter>()->sharedMesh()->vertices.size();
        // A cube counts eight vertices here, so eight surfaces must give 64. A smaller sum means a
        // surface was lost, a larger one that something was joined twice.
        EXPECT_EQ(vertices, joiner->originalRenderers().size() * 8) << "every surface's cube, once";
    }
}

}  // namespace
