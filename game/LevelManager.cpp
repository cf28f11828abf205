// The level manager: spawn points and their choice, the alarm, the level's totals and play clock, and the
// elevator sequences with the carry-over of the players' poses into the next level.
#include "game/LevelManager.h"

#include <algorithm>
#include <cmath>

#include "enemies/AINodeMap.h"
#include "enemies/AINodePath.h"
#include "enemies/Enemy.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWorld.h"
#include "enemies/Turret.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Physics.h"
#include "framework/DebugUtils.h"
#include "framework/GameTime.h"
#include "framework/LayerPresets.h"
#include "game/AlarmSiren.h"
#include "game/Door.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "game/LevelExit.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "game/SecretDoor.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/PlayerBot.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "player/PlayerUtils.h"
#include "engine/rendering/Material.h"
#include "rendering/UVAnimationManager.h"

namespace {

// Runs the level around the players: where they spawn, which path leads to the current goal, what
// the alarm sets off and how the elevator rides begin and end. Reset must run for each level,
// since it gathers the spawn points, builds the paths from them and counts the totals.
// TriggerAlarm then switches the goal from the end switch to the exit and rebuilds the paths. The
// exit sequence finally starts a routine that waits for the next level's spawn points and sets the
// players down there in the same arrangement.
bool IsMultiplayerGame() {
    const GameSession* session = GameSession::instance();
    return session && session->gameMode == GameSession::GameMode::Multiplayer;
}

// Sight tests start one unit above the marker, so a point at (3, 0, 5) is tested from (3, 1, 5)
// and not from floor level.
Engine::Vector3 TestPoint(const Engine::Transform& point) { return point.position() + Engine::Vector3Up; }

// A cost-to-goal path toward the grid node closest to the goal; null without a goal, a grid or such a node.
std::shared_ptr<AINodePath> PathToward(const Engine::Component* goal, bool ignoreClosedNodes) {
    const AINodeMap* map = AINodeMap::instance();
    if (!goal || !map) return nullptr;
    std::shared_ptr<AINode> node = map->GetClosestNode(goal->transform()->position());
    return node ? std::make_shared<AINodePath>(node, ignoreClosedNodes) : nullptr;
}

}  // namespace

const Engine::TypeInfo& LevelManager::Type() {
    static const auto info = Engine::TypeInfo::Define<LevelManager, Engine::Behaviour>("LevelManager")
                                 .Field("_elevatorShaftMaterial", &LevelManager::_elevatorShaftMaterial)
                                 .Field("isAlarmTriggered", &LevelManager::isAlarmTriggered)
                                 .Field("enemiesInLevel", &LevelManager::enemiesInLevel)
                                 .Field("itemsInLevel", &LevelManager::itemsInLevel)
                                 .Field("secretsInLevel", &LevelManager::secretsInLevel);
    return info;
}

void LevelManager::Awake() {
    SingletonBehaviour::Awake();
    // A second manager stops here, before it can touch the lookups that the current one has set.
    if (instance() != this) return;
    _lastPlayerSpawnPoints.clear();
    // Bots follow whichever level manager is the level's at the time they ask.
    PlayerBot::SetCurrentPathLookup([]() -> const AINodePath* {
        const LevelManager* manager = instance();
        return manager ? manager->GetCurrentPath() : nullptr;
    });
    // The enemies hear the alarm of whichever level manager is the level's.
    EnemyWorld::SetAlarmLookup([] {
        const LevelManager* manager = instance();
        return manager && manager->isAlarmTriggered;
    });
}

void LevelManager::OnDestroy() {
    // The scroll speed is kept in the UV animation manager's record, not in this object, so it has
    // to be set back to zero here.
    SetElevatorMovement(0);
    SingletonBehaviour::OnDestroy();
    // Asked after the base class has run, so the alarm lookup is removed only when no other
    // manager has taken over.
    if (!hasInstance()) EnemyWorld::SetAlarmLookup(nullptr);
}

void LevelManager::LateUpdate() { _gameTimeSinceLevelStart += GameTime::deltaTime(); }

void LevelManager::Reset() {
    isAlarmTriggered = false;
    // Has to come before FindPaths, which aims the entrance path at the first spawn point found
    // here.
    FindSpawnPoints();
    FindPaths();
    _gameTimeSinceLevelStart = 0;
    // The level's enemies: those placed in it and those its spawners will make. A count read from a scene file
    // below zero adds nothing.
    enemiesInLevel = static_cast<int>(Engine::FindObjectsOfType<Enemy>().size());
    // With 4 enemies placed and spawners set to 3 and -1, the total is 4 + 3 + 0 = 7.
    for (const EnemySpawner* spawner : Engine::FindObjectsOfType<EnemySpawner>())
        enemiesInLevel += std::max(0, spawner->numToSpawn());
    itemsInLevel = static_cast<int>(Engine::FindObjectsOfType<Pickup>().size());
    secretsInLevel = static_cast<int>(Engine::FindObjectsOfType<SecretDoor>().size());
}

void LevelManager::FindSpawnPoints() {
    // The remembered points belong to the list being replaced, so they would wrongly steer the
    // next choice of spawn point.
    _lastPlayerSpawnPoints.clear();
    _spawnPoints.clear();
    for (Engine::SceneObject* point : Engine::SceneObject::FindObjectsWithTag(SpawnPointTag))
        _spawnPoints.emplace_back(point);
    // Turns the spawn points toward the entrance door in quarter turns, so players face the way
    // out of the elevator. In multiplayer the pass below replaces these rotations.
    if (const Door* entrance = GetDoorWithTag(EntranceTag)) {
        const Engine::Vector3 door = entrance->transform()->position();
        for (const auto& ref : _spawnPoints)
            if (Engine::SceneObject* point = ref.get())
                point->transform()->rotation(GetRightAngleRotation(door - point->transform()->position()));
    }
    if (!IsMultiplayerGame()) return;
    const auto mask = static_cast<std::uint32_t>(LayerPresets::WorldMask() | LayerPresets::DoorMask() |
                                                 LayerPresets::PropMask());
    for (const auto& ref : _spawnPoints) {
        Engine::SceneObject* point = ref.get();
        if (!point) continue;
        const Engine::Vector3 origin = TestPoint(*point->transform());
        // Looks along four directions and keeps the one with the longest view before a world, door
        // or prop surface. With hits at 4, 12, none and 12, the point turns to 90 degrees: the
        // miss is ignored and the second 12 is not longer. If no ray hits, it stays at 0.
        float best = 0;
        float bestAngle = 0;
        for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const Engine::Vector3 direction = Engine::AngleAxis(angle, Engine::Vector3Up) * Engine::Vector3Forward;
            Engine::RaycastHit hit;
            // Only a strictly longer view replaces the kept one; a ray that hits nothing does not count.
            if (Engine::Physics::Raycast(origin, direction, hit, Engine::Infinity, mask) &&
                hit.distance > best) {
                best = hit.distance;
                bestAngle = angle;
            }
        }
        point->transform()->rotation(Engine::AngleAxis(bestAngle, Engine::Vector3Up));
    }
}

// Replaces all three paths, dropping this manager's hold on the old ones. A raw pointer from
// GetCurrentPath must therefore not be kept across this call; ask for it again.
void LevelManager::FindPaths() {
    _pathToEndSwitch = PathToward(Engine::FindObjectOfType<EndSwitch>(), false);
    _pathToLevelExit = PathToward(Engine::FindObjectOfType<LevelExit>(), false);
    _pathToLevelEntrance = nullptr;
    if (!_spawnPoints.empty())
        if (const Engine::SceneObject* first = _spawnPoints.front().get())
            _pathToLevelEntrance = PathToward(first->transform(), true);
}

const AINodePath* LevelManager::GetCurrentPath() const {
    const GameController* controller = GameController::instance();
    if (!controller || controller->state() != GameController::State::Playing) return nullptr;
    // May still be null in Playing, when no path to that goal could be built.
    return isAlarmTriggered ? _pathToLevelExit.get() : _pathToEndSwitch.get();
}

// Gives null both when no object carries the tag and when the tagged object has no Door, so
// callers test only once.
Door* LevelManager::GetDoorWithTag(std::string_view tag) {
    Engine::SceneObject* object = Engine::SceneObject::FindWithTag(tag);
    return object ? object->GetComponent<Door>() : nullptr;
}

// Snaps a direction to the nearest of the four horizontal axes, ignoring height. For (3, 0, -5)
// the z part is larger and negative, so the result faces back. A tie goes to the x axis, and a
// zero vector ends up facing right.
Engine::Quaternion LevelManager::GetRightAngleRotation(const Engine::Vector3& lookDirection) {
    Engine::Vector3 axis;
    if (std::fabs(lookDirection.x) < std::fabs(lookDirection.z))
        axis = lookDirection.z >= 0 ? Engine::Vector3Forward : Engine::Vector3Back;
    else
        axis = lookDirection.x < 0 ? Engine::Vector3Left : Engine::Vector3Right;
    return Engine::LookRotation(axis, Engine::Vector3Up);
}

// Gives the key under which a participant's last spawn point is remembered. In a networked session
// it is the match-wide player index, since local indices could repeat between machines; otherwise,
// or without a multiplayer player, it is the local index.
int LevelManager::ParticipantKey(const PlayerInfo& playerInfo) const {
    const GameSession* session = GameSession::instance();
    const bool networked = session && session->connectivity != GameSession::Connectivity::Offline;
    if (networked && playerInfo.multiplayerPlayer) return playerInfo.multiplayerPlayer->playerIndex;
    return playerInfo.localPlayerIndex;
}

// Outside multiplayer this gives the first live spawn point. In multiplayer it picks at random
// among points that are out of the players' sight, not near them and not recently used, and falls
// back to the most remote point when none qualifies. Null comes back only when the level has no
// live spawn point.
Engine::Transform* LevelManager::GetSpawnPosition(const std::shared_ptr<PlayerInfo>& playerInfo) {
    std::vector<Engine::Transform*> points;
    for (const auto& ref : _spawnPoints)
        if (Engine::SceneObject* point = ref.get()) points.push_back(point->transform());
    if (points.empty()) {
        DebugUtils::LogError("The level has no spawn point");
        return nullptr;
    }
    if (!IsMultiplayerGame()) return points.front();

    // Without player info the key is 0, which is shared with the participant whose index is 0.
    const int key = playerInfo ? ParticipantKey(*playerInfo) : 0;
    std::vector<Engine::Transform*> candidates;
    for (Engine::Transform* point : points) {
        const Engine::Vector3 test = TestPoint(*point);
        if (PlayerUtils::IsVisibleToPlayers(test) || PlayerUtils::IsNearToPlayers(test, NearPlayerDistance)) continue;
        bool excluded = false;
        for (const auto& [otherKey, last] : _lastPlayerSpawnPoints) {
            const Engine::Transform* lastPoint = last.get();
            if (!lastPoint) continue;
            // Holds for the participant's own last point too, so nobody gets the same point twice
            // running while another candidate is left.
            if (lastPoint == point) excluded = true;
            else if (otherKey != key && PlayerUtils::IsVisible(test, TestPoint(*lastPoint))) excluded = true;
            if (excluded) break;
        }
        if (!excluded) candidates.push_back(point);
    }
    Engine::Transform* picked = nullptr;
    if (!candidates.empty()) {
        // The upper bound is the list's size and is itself left out, so the result is a valid
        // index.
        picked = candidates[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())))];
    } else {
        DebugUtils::LogDebug("All spawn positions are visible or recent. Picking furthest one available");
        float bestScore = -1;
        for (Engine::Transform* point : points) {
            // A point's score is its smallest distance to a player or to another participant's
            // last point. One that is 12 from the players but 4 from such a point scores 4 and
            // loses to one with 7 and 9, which scores 7.
            float score = PlayerUtils::GetDistanceToClosestPlayer(point->position());
            for (const auto& [otherKey, last] : _lastPlayerSpawnPoints)
                if (const Engine::Transform* lastPoint = last.get(); lastPoint && otherKey != key)
                    score = std::min(score, Engine::Distance(point->position(), lastPoint->position()));
            if (!picked || score > bestScore) {
                picked = point;
                bestScore = score;
            }
        }
    }
    // Remembered at once, so the next participant to ask already steers clear of this point, even
    // before a player stands there.
    _lastPlayerSpawnPoints[key] = picked;
    return picked;
}

void LevelManager::TriggerAlarm() {
    // Makes repeated calls harmless: doors, sirens and music react once until Reset or the exit
    // sequence clears the flag.
    if (isAlarmTriggered) return;
    // Set before anything is woken, because the enemies' alarm lookup reads this flag.
    isAlarmTriggered = true;
    for (Door* door : Engine::FindObjectsOfType<Door>())
        if (door->isLocked) door->Open(false);
    for (EnemySpawner* spawner : Engine::FindObjectsOfType<EnemySpawner>()) spawner->Unlock();
    for (AlarmSiren* siren : Engine::FindObjectsOfType<AlarmSiren>()) siren->Activate();
    for (Turret* turret : Engine::FindObjectsOfType<Turret>()) turret->Activate();
    // Rebuilt after the locked doors have been told to open, because the paths to the switch and
    // the exit avoid closed nodes.
    FindPaths();
    if (MusicManager* music = MusicManager::instance()) music->FadeMusicOnAlarm();
}

void LevelManager::StartEntranceSequence(bool isRestartingLevel) { StartCoroutine(EnterLevelRoutine(isRestartingLevel)); }

Engine::Coroutine LevelManager::StartExitSequence() { return StartCoroutine(ExitLevelRoutine()); }

Engine::Enumerator LevelManager::EnterLevelRoutine(bool isRestartingLevel) {
    if (!isRestartingLevel && !IsMultiplayerGame()) {
        SetElevatorMovement(1);
        co_yield Engine::WaitForSeconds(2);
        ShakeAllPlayers(0.1f, 0.5f);
        SetElevatorMovement(0);
        co_yield Engine::WaitForSeconds(0.5f);
        const LevelMetadata* metadata = LevelMetadata::instance();
        const auto details =
            metadata ? metadata->GetCurrentLevel(Engine::SceneManager::GetActiveScene().name()) : nullptr;
        if (details && !details->levelIntroDialog.empty()) {
            const std::string message = Language::Get(details->levelIntroDialog);
            if (const PlayerManager* players = PlayerManager::instance())
                for (Player* player : players->GetLocalPlayers()) {
                    HUD* hud = player ? player->playerHUD.get() : nullptr;
                    // The returned handle is not waited on, so the door opens while the line may
                    // still be playing.
                    if (KVDialogSystem* dialog = hud ? hud->dialogSystem.get() : nullptr)
                        dialog->SayOneOff(message, details->dialogCharacter, true, false);
                }
            co_yield Engine::WaitForSeconds(0.5f);
        }
    }
    if (Door* entrance = GetDoorWithTag(EntranceTag)) entrance->Open(false);
}

// Closes the exit, waits 3 seconds, then shakes the players and scrolls the shaft for 2 more. The
// shaft is left moving at the end; the next ride in or OnDestroy stops it.
Engine::Enumerator LevelManager::ExitLevelRoutine() {
    // Quiets the alarm for the enemies, who read this flag through the lookup.
    isAlarmTriggered = false;
    if (Door* exit = GetDoorWithTag(ExitTag)) exit->Close();
    co_yield Engine::WaitForSeconds(3);
    ShakeAllPlayers(0.1f, 0.5f);
    SetElevatorMovement(1);
    co_yield Engine::WaitForSeconds(2);
    co_yield nullptr;
    // Started on its own and not yielded, so whoever waits on the exit sequence isn't held up
    // until the next level is ready.
    StartCoroutine(RepositionPlayersRoutine());
}

// Carries the players' arrangement in the exit elevator over to the next level's first spawn
// point. It records the exit's pose in a temporary object, waits for the new level, then converts
// each position and facing from that frame to the spawn point's.
Engine::Enumerator LevelManager::RepositionPlayersRoutine() {
    const Door* exitDoor = GetDoorWithTag(ExitTag);
    const LevelExit* levelExit = Engine::FindObjectOfType<LevelExit>();
    PlayerManager* players = PlayerManager::instance();
    if (!levelExit || !players) {
        DebugUtils::LogWarning("The level has no level exit; the players keep their poses into the next level");
        co_return;
    }
    std::vector<Engine::Ref<Engine::SceneObject>> objects;
    // Held as references, so a player object destroyed during the wait reads as null and is
    // skipped.
    for (Engine::SceneObject* object : players->GetPlayerObjects()) objects.emplace_back(object);
    std::vector<Engine::Vector3> offsetPositions(objects.size()), offsetDirections(objects.size());

    Engine::SceneObject* temporary = Engine::SceneObject::Create(TemporaryExitName);
    // Parented to this manager, so the recorded pose doesn't depend on the exit's own object,
    // which belongs to the level being left.
    temporary->transform()->SetParent(transform(), false);
    temporary->transform()->SetPositionAndRotation(levelExit->transform()->position(),
                                                   levelExit->transform()->rotation());
    // Turned toward the exit door just as spawn points are turned toward the entrance, so a player
    // facing the one door ends up facing the other.
    if (exitDoor)
        temporary->transform()->rotation(
            GetRightAngleRotation(exitDoor->transform()->position() - temporary->transform()->position()));
    const Engine::Ref<Engine::SceneObject> exitFrame(temporary);

    // Placed once the next level's own spawn points have been turned by its reset, so the carried pose is laid
    // on the spawn point the level really uses.
    while (true) {
        const GameController* controller = GameController::instance();
        // The emptiness test must stay ahead of front(), which is undefined on an empty list.
        // Comparing scenes keeps the old level's spawn points from being accepted.
        if (controller && controller->state() == GameController::State::Starting && _spawnPoints.size() > 0 &&
            _spawnPoints.front().get() && _spawnPoints.front()->scene() == Engine::SceneManager::GetActiveScene())
            break;
        co_yield nullptr;
    }
    Engine::Transform* frame = exitFrame ? exitFrame->transform() : nullptr;
    Engine::Transform* spawn = _spawnPoints.front()->transform();
    if (frame) {
        // A player 1 to the right and 2 ahead of the exit frame is placed 1 to the right and 2
        // ahead of the spawn point. Every offset is taken before anyone is moved.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Engine::SceneObject* object = objects[i].get();
            if (!object) continue;
            offsetPositions[i] = frame->InverseTransformPoint(object->transform()->position());
            offsetDirections[i] = frame->InverseTransformDirection(object->transform()->forward());
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            Engine::SceneObject* object = objects[i].get();
            if (!object) continue;
            Engine::Vector3 position = spawn->TransformPoint(offsetPositions[i]);
            // The carried height is dropped in favour of a fixed one just above zero, so a
            // difference in height between exit and spawn point doesn't matter.
            position.y = RepositionHeight;
            object->transform()->SetPositionAndRotation(
                position, Engine::LookRotation(spawn->TransformDirection(offsetDirections[i]), Engine::Vector3Up));
        }
        Engine::Object::Destroy(exitFrame.get());
    }
}

void LevelManager::SetElevatorMovement(float speed) {
    // The shaft's walls scroll through the animated copy a scene's UV animation made of their material.
    if (!UVAnimationManager::hasInstance()) return;
    const auto* material = dynamic_cast<const Engine::Material*>(_elevatorShaftMaterial.get());
    if (!material) return;
    // A material without an animated copy has no record, and the call then changes nothing. The
    // speed goes into the second component, so the texture moves along one axis only.
    if (auto* record = UVAnimationManager::instance()->GetAnimatedMaterial(material)) record->frameOffset = {0, speed};
}

void LevelManager::ShakeAllPlayers(float intensity, float duration) {
    PlayerManager* players = PlayerManager::instance();
    if (!players) return;
    // Objects without a Player component are passed over.
    for (Engine::SceneObject* object : players->GetPlayerObjects())
        if (Player* player = object->GetComponent<Player>()) player->ShakeScreen(intensity, duration);
}
