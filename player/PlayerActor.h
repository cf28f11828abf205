// PlayerActor: the actor of a player character; a fatal hit downs it while its co-op partner stands.
#pragma once

#include "player/Actor.h"

class Player;

class PlayerActor : public Actor {
public:
    // Asks the object's player: only a co-op player whose partner is neither dead nor downed is revivable.
    bool isRevivable() const override;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;

private:
    Engine::Ref<Player> _player;
};
