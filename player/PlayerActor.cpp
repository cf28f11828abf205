// The player character's actor, which answers the revive rule through the object's player.
#include "player/PlayerActor.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "player/Player.h"

void PlayerActor::Awake() {
    Actor::Awake();
    _player = GetComponent<Player>();
}

bool PlayerActor::isRevivable() const {
    const Player* player = _player.get();
    return player && player->isRevivable();
}

const Engine::TypeInfo& PlayerActor::Type() {
    static const auto info = Engine::TypeInfo::Define<PlayerActor, Actor>("PlayerActor");
    return info;
}
