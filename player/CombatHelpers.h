// Small helpers the weapons, projectiles and lightning share: surface layers, whether the session spans peers, and
// an actor's aim point.
#pragma once

#include "engine/core/Transform.h"
#include "framework/LayerPresets.h"
#include "game/GameSession.h"
#include "player/Actor.h"

namespace Combat {

// The layers hit effects, decals and ricochets are made on.
inline bool IsSurface(int layer) {
    return layer == LayerPresets::World() || layer == LayerPresets::Prop() || layer == LayerPresets::Door();
}

// A session exists and it is not offline.
inline bool IsNetworkedSession() { return GameSession::hasInstance() && !GameSession::isOffline(); }

// The actor's aim point, or its position when it has none.
inline Engine::Vector3 AimPoint(const Actor& actor) {
    const Engine::Transform* aim = actor.autoTargetPosition.get();
    return aim ? aim->position() : actor.transform()->position();
}

}  // namespace Combat
