// LevelExit: the trigger volume in the exit elevator; the level ends once every participant's player stands inside.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Player;
namespace Engine {
class TypeInfo;
}

class LevelExit : public Engine::Behaviour {
public:
    // Ends the level (in Playing only) when every player is listed inside; downed and dead ones count too.
    void CheckForAllPlayers();
    const std::vector<Engine::Ref<Player>>& playersInExit() const { return _playersInExit; }

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    bool Listed(const Player* player) const;

    // Kept across a level restart: the players leaving the volume take themselves off.
    std::vector<Engine::Ref<Player>> _playersInExit;
};
