// The enemy tests' fixture: players with health on a small grid, enemies with brain and mover, and the game-flow
// look-ups the enemies read, set per test.
#pragma once

#include <vector>

#include "NavigationFixture.h"
#include "enemies/AIBase.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemyMovement.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWorld.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"

namespace EnemyTesting {

using Engine::Vector3;

// Opens the brain base's protected skills to the tests.
class TestBrain : public AIBase {
public:
    using AIBase::FindTarget;
    using AIBase::FollowNodes;
    using AIBase::HasCoarseLineOfSight;
    using AIBase::HasFineLineOfSight;
    using AIBase::MoveToPosition;
    using AIBase::PickNewNode;
    int previousNodeIndex() const { return _previousNodeIndex; }
    static const Engine::TypeInfo& Type() {
        static const auto info = Engine::TypeInfo::Define<TestBrain, AIBase>("TestBrain");
        return info;
    }
};

class EnemyTest : public NavigationTesting::NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        Engine::RegisterType<TestBrain>();
        EnemyWorld::SetPlayerObjectsLookup([this] {
            std::vector<Engine::SceneObject*> objects;
            for (const auto& p : players)
                if (p) objects.push_back(p->sceneObject());
            return objects;
        });
        EnemyWorld::SetAlarmLookup([this] { return alarm; });
        EnemyWorld::SetPlayingLookup([this] { return playing; });
    }

    // A player with health and a capsule on the Player layer, listed in the registry's order.
    Actor* AddPlayer(const Vector3& position) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Player " + std::to_string(players.size() + 1));
        object->layer(LayerPresets::Player());
        object->transform()->position(position);
        object->AddComponent<ActorHealth>();
        object->AddComponent<Engine::CapsuleCollider>();
        Actor* actor = object->AddComponent<Actor>();
        players.push_back(actor);
        return actor;
    }

    // An enemy with actor, mover and the brain of type T, on the Monster layer, without collider.
    template <class T>
    static T* AddEnemy(const Vector3& position, bool rigidbody = true) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Enemy");
        object->layer(LayerPresets::Monster());
        object->transform()->position(position);
        if (rigidbody) {
            auto* body = object->AddComponent<Engine::Rigidbody>();
            body->isKinematic(true);
            body->useGravity(false);
        }
        object->AddComponent<ActorHealth>();
        object->AddComponent<Enemy>();
        object->AddComponent<EnemyMovement>();
        return object->AddComponent<T>();
    }

    static ActorHealth* HealthOf(Actor* actor) { return actor->health(); }

    std::vector<Engine::Ref<Actor>> players;
    bool alarm = false;
    bool playing = true;
};

}  // namespace EnemyTesting
