// The physics facade's registration with the engine, and the physics world it starts and stops.
#pragma once

namespace Engine {

class World;

void RegisterPhysicsTypes();
void StartPhysics(World& world);  // makes the physics world and steps it in the Fixed phase
void StopPhysics();

}  // namespace Engine
