// The level exit's registration and its test that every player stands inside.
#include "game/LevelExit.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "game/GameController.h"
#include "player/PlayerManager.h"

const Engine::TypeInfo& LevelExit::Type() {
    static const auto info =
        Engine::TypeInfo::Define<LevelExit, Engine::Behaviour>("LevelExit").Field("size", &LevelExit::size);
    return info;
}

bool LevelExit::Contains(const Engine::Vector3& point) const {
    const Engine::Vector3 local = transform()->InverseTransformPoint(point);
    return std::fabs(local.x) <= size.x / 2 && std::fabs(local.y) <= size.y / 2 &&
           std::fabs(local.z) <= size.z / 2;
}

void LevelExit::Update() {
    GameController* controller = GameController::instance();
    PlayerManager* players = PlayerManager::instance();
    if (!controller || !players || controller->state() != GameController::State::Playing) return;
    const auto objects = players->GetPlayerObjects();
    if (objects.empty()) return;
    for (const Engine::SceneObject* object : objects)
        if (!Contains(object->transform()->position())) return;
    controller->EndLevel();
}
