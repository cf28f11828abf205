// The shipped enemy templates: each one, placed on a floor with a player in sight, is carried by its mover toward
// the player, and each has a body the weapons' rays can hit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EnemyFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "enemies/Walker.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;
using NavigationTesting::GridSpec;

namespace {

class EnemyTemplatesTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                   "assets");
        Load(GridSpec::Open(8, 8));
        Engine::SceneObject* floor = Engine::SceneObject::Create("Floor");
        floor->layer(LayerPresets::World());
        floor->transform()->position(Vector3(10, -0.5f, 10));
        floor->AddComponent<Engine::BoxCollider>()->size(Vector3(60, 1, 60));
    }

    static Engine::SceneObject* Place(const std::string& name, const Vector3& at) {
        return Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/" + name), at,
                                   Engine::QuaternionIdentity);
    }

    static float FlatDistance(const Vector3& a, const Vector3& b) {
        return Engine::Distance(Vector3(a.x, 0, a.z), Vector3(b.x, 0, b.z));
    }
};

TEST_F(EnemyTemplatesTest, EachEnemyMovesTowardAPlayerOnTheFloor) {
    const Vector3 start(3, 0, 3);
    const Vector3 target(18, 0, 18);
    for (const char* name : {"E1Trooper", "Crawler", "Flyer", "Tank", "Walker"}) {
        SCOPED_TRACE(name);
        Actor* player = AddPlayer(target);
        Engine::SceneObject* enemy = Place(name, start);
        ASSERT_NE(enemy, nullptr);
        // The walker's body moves only while its walk clip lifts a foot; with no clips here, one toe stays up.
        if (Walker* walker = enemy->GetComponent<Walker>()) {
            ASSERT_FALSE(walker->_toeJoints.empty());
            walker->_toeJoints[0]->localPosition(Vector3(-1, 0.5f, 0));
        }
        const float before = FlatDistance(enemy->transform()->position(), target);
        Step(180);  // 3 s
        const Vector3 at = enemy->transform()->position();
        EXPECT_LT(FlatDistance(at, target), before - 3) << at.x << ", " << at.z;
        EXPECT_NEAR(at.y, 0, 0.1f);  // on the floor, not sunk into it nor lifted off
        Engine::Object::DestroyImmediate(enemy);
        Engine::Object::DestroyImmediate(player->sceneObject());
        players.clear();
    }
}

// A ray from the front at body height meets the enemy's own collider, so the players can shoot it.
TEST_F(EnemyTemplatesTest, EachEnemyHasABodyTheWeaponsHit) {
    for (const char* name : {"Crawler", "Flyer", "Tank", "Walker"}) {
        SCOPED_TRACE(name);
        Engine::SceneObject* enemy = Place(name, Vector3(0, 0, 0));
        const Engine::Collider* body = enemy->GetComponentInChildren<Engine::Collider>();
        ASSERT_NE(body, nullptr);
        const float height = std::string(name) == "Flyer" ? 2.5f : 0.6f;
        Engine::RaycastHit hit;
        EXPECT_TRUE(Engine::Physics::Raycast(Vector3(0, height, -10), Vector3(0, 0, 1), hit, 20,
                                             1u << LayerPresets::Monster()));
        EXPECT_EQ(hit.collider(), body);
        Engine::Object::DestroyImmediate(enemy);
    }
}

}  // namespace
