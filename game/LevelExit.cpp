// The level exit's list of players inside and its test that all of them are.
#include "game/LevelExit.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "framework/LayerPresets.h"
#include "game/GameController.h"
#include "player/Player.h"
#include "player/PlayerManager.h"

namespace {

// Ends the level once all the players stand in the exit volume. Trigger events keep the list of
// players inside: entering adds a player once and leaving removes them. Each entry on the player
// layer then compares that list with the player manager's objects, and the game controller is told
// to end the level if nobody is absent.
Player* PlayerOf(const Engine::Collider* collider) {
    if (!collider || collider->sceneObject()->layer() != LayerPresets::Player()) return nullptr;
    return collider->sceneObject()->GetComponent<Player>();
}

}  // namespace

const Engine::TypeInfo& LevelExit::Type() {
    static const auto info = Engine::TypeInfo::Define<LevelExit, Engine::Behaviour>("LevelExit");
    return info;
}

bool LevelExit::Listed(const Player* player) const {
    return std::ranges::any_of(_playersInExit, [player](const Engine::Ref<Player>& p) { return p.get() == player; });
}

void LevelExit::Awake() { _playersInExit.clear(); }

void LevelExit::OnTriggerEnter(Engine::Collider* other) {
    if (!other || other->sceneObject()->layer() != LayerPresets::Player()) return;
    // A player already listed is not added again, so one erase on leaving is enough.
    if (Player* player = PlayerOf(other); player && !Listed(player))
        _playersInExit.emplace_back(player);
    CheckForAllPlayers();
}

void LevelExit::OnTriggerExit(Engine::Collider* other) {
    if (Player* player = PlayerOf(other)) std::erase(_playersInExit, Engine::Ref<Player>(player));
}

void LevelExit::CheckForAllPlayers() {
    const PlayerManager* players = PlayerManager::instance();
    GameController* controller = GameController::instance();
    if (!players || !controller) return;
    int counted = 0;
    for (const Engine::SceneObject* object : players->GetPlayerObjects()) {
        Player* player = object->GetComponent<Player>();
        if (!player) continue;
        // One absent player settles it. With two players and one inside, the loop returns here and
        // waits for the next entry.
        if (!Listed(player)) return;
        ++counted;
    }
    // With no player at all there is nobody to have reached the exit.
    if (counted > 0) controller->EndLevel();
}
