// The enemies' look-ups of the game flow and the participant registry, reset with every engine.
#include "enemies/EnemyWorld.h"

#include "engine/core/EngineLoop.h"
#include "enemies/AINodeMap.h"
#include "enemies/ServerBoss.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "framework/LayerPresets.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/PlayerManager.h"

namespace {

// Answers the enemies' questions about players and match state through four replaceable callbacks
// kept in one static object. A getter uses its callback when one is installed and a built-in
// default otherwise. IsNearToPlayers and NearestStandingPlayer both go through GetPlayerObjects,
// so a players look-up changes their results too. An engine reset empties the four callbacks
// together, after which they have to be installed again.
struct Lookups {
    EnemyWorld::PlayerObjectsLookup players;
    EnemyWorld::FlagLookup playing;
    EnemyWorld::FlagLookup alarm;
    EnemyWorld::FlagLookup bossLevel;
};

// The static flag's initialiser runs once, so repeated calls add no second reset. The reset
// assigns over the same object: references handed out earlier stay valid but then see empty
// functions.
Lookups& Installed() {
    static Lookups lookups;
    static const bool resetRegistered = [] {
        Engine::EngineLoop::AddReset([] { lookups = Lookups{}; });
        return true;
    }();
    (void)resetRegistered;
    return lookups;
}

}  // namespace

std::vector<Engine::SceneObject*> EnemyWorld::GetPlayerObjects() {
    if (const auto& lookup = Installed().players) return lookup();
    const PlayerManager* registry = PlayerManager::instance();
    return registry ? registry->GetPlayerObjects() : std::vector<Engine::SceneObject*>{};
}

bool EnemyWorld::isPlaying() {
    const auto& lookup = Installed().playing;
    return lookup ? lookup() : true;
}

bool EnemyWorld::isAlarmTriggered() {
    const auto& lookup = Installed().alarm;
    return lookup ? lookup() : false;
}

bool EnemyWorld::isBossLevel() {
    const auto& lookup = Installed().bossLevel;
    // Without a look-up the scene is searched again on each call.
    return lookup ? lookup() : Engine::FindObjectOfType<ServerBoss>() != nullptr;
}

bool EnemyWorld::IsNearToPlayers(const Engine::Vector3& position, float distance) {
    for (Engine::SceneObject* object : GetPlayerObjects()) {
        if (!object) continue;
        // An object without ActorHealth still counts here, and so does a downed player;
        // NearestStandingPlayer turns both away.
        const ActorHealth* health = object->GetComponent<ActorHealth>();
        if (health && health->isDead) continue;
        // Compares squares to spare the root: a distance of 3 accepts a squared length up to and
        // including 9.
        if (Engine::SqrMagnitude(object->transform()->position() - position) <= distance * distance) return true;
    }
    return false;
}

Actor* EnemyWorld::NearestStandingPlayer(const AINode* fromNode, const Engine::Vector3& eye, float aimHeight,
                                         bool checkSight) {
    Actor* best = nullptr;
    float bestDistance = 0;
    for (Engine::SceneObject* object : GetPlayerObjects()) {
        Actor* actor = object ? object->GetComponent<Actor>() : nullptr;
        const ActorHealth* health = actor ? actor->health() : nullptr;
        if (!health || health->isDead || health->isDowned) continue;
        if (checkSight && !AINodeMap::CanSee(fromNode, actor->GetClosestNode().get())) continue;
        const Engine::Vector3 aim = actor->transform()->position() + Engine::Vector3(0, aimHeight, 0);
        const float distance = Engine::Distance(eye, aim);
        // An eye exactly on the aim point skips the ray, which also keeps the division by the
        // distance from dividing by zero.
        if (checkSight && distance > 0 &&
            Engine::Physics::Raycast(eye, (aim - eye) / distance, distance,
                                     LayerPresets::WorldMask() | LayerPresets::DoorMask()))
            continue;
        if (!best || distance < bestDistance) {
            best = actor;
            bestDistance = distance;
        }
    }
    return best;
}

void EnemyWorld::SetPlayerObjectsLookup(PlayerObjectsLookup lookup) { Installed().players = std::move(lookup); }
void EnemyWorld::SetPlayingLookup(FlagLookup lookup) { Installed().playing = std::move(lookup); }
void EnemyWorld::SetAlarmLookup(FlagLookup lookup) { Installed().alarm = std::move(lookup); }
void EnemyWorld::SetBossLevelLookup(FlagLookup lookup) { Installed().bossLevel = std::move(lookup); }
