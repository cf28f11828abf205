// The enemy mover: the rigid body's grounded drop, hover correction and turn dead zone, the character controller's
// turn and ground clamp, and the kick when hurt.
#include <gtest/gtest.h>

#include <filesystem>

#include "EnemyFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "player/DamageInfo.h"

using EnemyTesting::EnemyTest;
using Engine::Vector3;

namespace {

class EnemyMovementTest : public EnemyTest {
protected:
    // A mover on a kinematic rigid body at the position.
    static EnemyMovement* BodyMover(const Vector3& position) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Flyer");
        object->transform()->position(position);
        auto* body = object->AddComponent<Engine::Rigidbody>();
        body->isKinematic(true);
        body->useGravity(false);
        return object->AddComponent<EnemyMovement>();
    }
    static EnemyMovement* ControllerMover(const Vector3& position) {
        Engine::SceneObject* object = Engine::SceneObject::Create("Walker");
        object->transform()->position(position);
        object->AddComponent<Engine::CharacterController>();
        return object->AddComponent<EnemyMovement>();
    }
};

TEST_F(EnemyMovementTest, AGroundedBodyDropsBeforeItMovesOnAndAHoveringOneHoldsItsHeight) {
    struct Case {
        const char* label;
        bool grounded;
        float height;
        float yOffset;
        float expectedVerticalVelocity;
        bool movesSideways;
    };
    const Case cases[] = {
        {"grounded at 0.2: drops only", true, 0.2f, 0, -0.2f, false},
        {"grounded at 0.05: drops and moves", true, 0.05f, 0, -0.05f, true},
        {"hovering 0.5 too high", false, 0, -0.5f, -0.5f, true},
        {"hovering within 0.01", false, -0.495f, -0.5f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EnemyMovement* mover = BodyMover(Vector3(0, c.height, 0));
        mover->_isGrounded = c.grounded;
        mover->yOffset = c.yOffset;
        mover->_acceleration = 1e6f;  // the blend reaches the target in one step
        mover->inputMovement = Vector3(0, 0, 1);
        Step(2);  // one fixed step
        // One or two fixed steps, each closing 2% of the gap.
        EXPECT_NEAR(mover->velocity.y, c.expectedVerticalVelocity, 0.015f);
        EXPECT_EQ(mover->velocity.z > 1, c.movesSideways);
        Engine::Object::DestroyImmediate(mover->sceneObject());
    }
}

TEST_F(EnemyMovementTest, ASmallTurnInputTurnsAControllerButNotABody) {
    EnemyMovement* body = BodyMover(Vector3(0, 0, 0));
    EnemyMovement* walker = ControllerMover(Vector3(5, 1, 0));
    body->inputTurn = walker->inputTurn = 0.05f;
    Step(30);
    EXPECT_NEAR(Engine::EulerAngles(body->transform()->rotation()).y, 0, 1e-3f);
    EXPECT_GT(Engine::EulerAngles(walker->transform()->rotation()).y, 1);
}

TEST_F(EnemyMovementTest, TheKickIsCappedAndFlat) {
    EnemyMovement* mover = BodyMover(Vector3(0, 0, 0));
    mover->_maxDamageKickback = 2;
    auto hit = std::make_shared<DamageInfo>();
    hit->damageAmount = 500;
    hit->fromPosition = Vector3(-3, 4, 0);
    mover->OnDamageInflicted(hit);
    EXPECT_NEAR(mover->velocity.x, 2, 1e-4f);
    EXPECT_EQ(mover->velocity.y, 0);

    mover->OnRestartLevel();
    EXPECT_EQ(mover->velocity, Vector3(0, 0, 0));
}

// The campaign's troopers walk on character controllers, which no gravity pulls down: lifted off the floor (by a
// step, a kick or a spawn point above it), each one must be held at the floor height as it moves.
TEST_F(EnemyMovementTest, TheCampaignsTroopersAreHeldAtTheFloorHeight) {
    Engine::Resources::SetRoot(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets");
    Engine::SceneManager::LoadScene("E1M1");
    Step();
    Engine::SceneObject* spawned =
        Engine::Instantiate(Engine::SceneFile::LoadTemplate("Enemies/E1Trooper"), Vector3(2, 0, 18),
                            Engine::QuaternionIdentity);
    for (Engine::SceneObject* trooper :
         {spawned, Engine::SceneObject::Find("TrooperWest"), Engine::SceneObject::Find("TrooperEast")}) {
        ASSERT_NE(trooper, nullptr);
        SCOPED_TRACE(trooper->name());
        // The mover alone: the brain would switch it off while the trooper idles.
        trooper->GetComponent<EnemyAI>()->enabled(false);
        auto* mover = trooper->GetComponent<EnemyMovement>();
        mover->enabled(true);
        Vector3 lifted = trooper->transform()->position();
        lifted.y = 0.6f;
        trooper->transform()->position(lifted);
        mover->inputMovement = Vector3(0, 0, 0.2f);
        Step(6);
        // Held toward 0.01: down to the floor, which its controller keeps its skin's width away.
        const float skin = trooper->GetComponent<Engine::CharacterController>()->skinWidth();
        EXPECT_GE(trooper->transform()->position().y, EnemyMovement::GroundClampHeight - 1e-3f);
        EXPECT_LE(trooper->transform()->position().y, skin + 1e-3f);
    }
}

TEST_F(EnemyMovementTest, AClampedControllerIsHeldAtTheFloorHeight) {
    EnemyMovement* walker = ControllerMover(Vector3(0, 2, 0));
    walker->_clampToGround = true;
    Step(2);  // one fixed step
    EXPECT_NEAR(walker->transform()->position().y, EnemyMovement::GroundClampHeight, 1e-3f);
}

}  // namespace
