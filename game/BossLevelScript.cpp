// The boss level's self-destruct sequence: the warning line, the alarm, the boss door locked shut, the Agent.
#include "game/BossLevelScript.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "enemies/EnemyWorld.h"
#include "enemies/ServerBoss.h"
#include "framework/RoutineUtils.h"
#include "game/Door.h"
#include "game/KVDialogSystem.h"
#include "game/LevelManager.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "player/Player.h"

namespace {

void SayToAll(const std::vector<Engine::SceneObject*>& players, const std::string& text,
              KVDialogSystem::Character speaker, bool useStatic) {
    for (Engine::SceneObject* object : players) {
        const Player* player = object ? object->GetComponent<Player>() : nullptr;
        const HUD* hud = player ? player->playerHUD.get() : nullptr;
        // A player without a HUD (a remote copy) is passed over.
        if (KVDialogSystem* dialog = hud ? hud->dialogSystem.get() : nullptr)
            dialog->SayOneOff(text, speaker, useStatic, false);
    }
}

}  // namespace

Engine::Transform* BossLevelScript::FindClosestTransform(const Engine::Vector3& target,
                                                         const std::vector<Engine::Transform*>& source) {
    return ServerBoss::FindClosest(target, source);
}

Door* BossLevelScript::BossDoor() const {
    const Engine::Transform* marker = _doorPosition.get();
    if (!marker) return nullptr;
    std::vector<Engine::Transform*> doors;
    for (Door* door : Engine::FindObjectsOfType<Door>()) doors.push_back(door->transform());
    Engine::Transform* nearest = FindClosestTransform(marker->position(), doors);
    return nearest ? nearest->sceneObject()->GetComponent<Door>() : nullptr;
}

void BossLevelScript::StartCountdownSeqeunce() {
    ++_countdownsStarted;
    StartCoroutine(CountdownSeqeunce());
}

Engine::Enumerator BossLevelScript::CountdownSeqeunce() {
    const std::vector<Engine::SceneObject*> players = EnemyWorld::GetPlayerObjects();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    SayToAll(players, Language::Get("DLG_BOSS_DESTRUCT"), KVDialogSystem::Character::Noise, false);
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    if (LevelManager* level = LevelManager::instance()) level->TriggerAlarm();
    if (Door* door = BossDoor()) {
        door->isLocked = true;
        door->Close();
    }
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    SayToAll(players, Language::Get("DLG_BOSS_AGENT"), KVDialogSystem::Character::Agent, true);
}

const Engine::TypeInfo& BossLevelScript::Type() {
    static const auto info = Engine::TypeInfo::Define<BossLevelScript, Engine::Behaviour>("BossLevelScript")
                                 .Field("_doorPosition", &BossLevelScript::_doorPosition);
    return info;
}
