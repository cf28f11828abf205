// EnemyWorld: what the enemies ask of the game flow and the participant registry (the players, whether the match
// is being played, whether the level's alarm has gone off), with look-ups the game flow installs.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/Math.h"

struct AINode;
class Actor;

namespace Engine {
class SceneObject;
}

class EnemyWorld {
public:
    using PlayerObjectsLookup = std::function<std::vector<Engine::SceneObject*>()>;
    using FlagLookup = std::function<bool()>;

    // The player objects in the registry's order. Until a look-up is installed: the registry's own list of the
    // participants' spawned player objects.
    static std::vector<Engine::SceneObject*> GetPlayerObjects();
    // Whether the match is being played. Until installed: true.
    static bool isPlaying();
    // Whether a level manager exists and its alarm has gone off. Until installed: false.
    static bool isAlarmTriggered();
    // Whether the level holds the final boss (spawners then never refill). Until installed: whether a ServerBoss
    // is in the scene.
    static bool isBossLevel();
    // Whether a player who is not dead stands within the distance of the position.
    static bool IsNearToPlayers(const Engine::Vector3& position, float distance);

    // Of the players neither dead nor downed, the one nearest the eye, the earlier on equal distances. With
    // `checkSight`, only players whose closest node `fromNode` sees and whom a ray from the eye reaches past the
    // World and Door layers; their aim point is their position raised by `aimHeight`. Null when none qualifies.
    static Actor* NearestStandingPlayer(const AINode* fromNode, const Engine::Vector3& eye, float aimHeight,
                                        bool checkSight);

    static void SetPlayerObjectsLookup(PlayerObjectsLookup lookup);
    static void SetPlayingLookup(FlagLookup lookup);
    static void SetAlarmLookup(FlagLookup lookup);
    static void SetBossLevelLookup(FlagLookup lookup);
};
