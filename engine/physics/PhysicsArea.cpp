// Registers the colliders, bodies and the character controller, and runs the physics world with the engine.
#include "engine/physics/PhysicsArea.h"

#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace Engine {

// Registers the physics component types and ties the physics world's life to the engine's:
// starting creates it and steps it in the Fixed phase, stopping destroys it.
void RegisterPhysicsTypes() {
    RegisterType<Collider>();
    RegisterType<BoxCollider>();
    RegisterType<SphereCollider>();
    RegisterType<CapsuleCollider>();
    RegisterType<MeshCollider>();
    RegisterType<CharacterController>();
    RegisterType<Rigidbody>();
}

void StartPhysics(World& world) {
    PhysicsWorld::Create();
    // The hook looks the world up at each step instead of capturing it, and relies on one existing
    // whenever the phase runs.
    world.AddPhaseHook(FramePhase::Fixed, [] { PhysicsWorld::current()->Step(Time::fixedDeltaTime()); });
}

void StopPhysics() { PhysicsWorld::Destroy(); }

}  // namespace Engine
