// The boss level's scripted moments: the self-destruct sequence after the boss dies and the door cinematic when
// the players reach the boss door.
#include "game/BossLevelScript.h"

#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/rendering/Camera.h"
#include "enemies/EnemyWorld.h"
#include "enemies/ServerBoss.h"
#include "framework/DebugUtils.h"
#include "framework/RoutineUtils.h"
#include "game/CinematicPlayer.h"
#include "game/Door.h"
#include "game/GameSession.h"
#include "game/KVDialogSystem.h"
#include "game/LevelManager.h"
#include "game/MusicManager.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "player/CameraController.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/PlayerWeapon.h"
#include "player/Weapon.h"

namespace {

// Two coroutines, begun by messages, carry out the boss level's scripted moments; the small
// helpers ahead of them reach a player's HUD, menus, weapon and controls, and pass over whatever a
// player object lacks. The countdown may be started any number of times, while a flag guards the
// door cinematic until a level restart clears it. The cinematic takes control away, moves and
// hides the players, shows actors in their place, works the door and then undoes the hiding. Its
// steps depend on that order, since each visible change is timed against the black screen. Both
// moments find the boss door by its distance to a marker.
Player* PlayerOf(Engine::SceneObject* object) { return object ? object->GetComponent<Player>() : nullptr; }

HUD* HudOf(Engine::SceneObject* object) {
    const Player* player = PlayerOf(object);
    return player ? player->playerHUD.get() : nullptr;
}

// The menu manager of a local player; a remote copy (a networked partner) has none.
MenuManager* MenuManagerOf(Engine::SceneObject* object) {
    const Player* player = PlayerOf(object);
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    if (!player || !factory || !player->playerInfo || !player->playerInfo->isLocal) return nullptr;
    return factory->GetMenuManager(player->playerInfo->localPlayerIndex);
}

void SayToAll(const std::vector<Engine::SceneObject*>& players, const std::string& text,
              KVDialogSystem::Character speaker, bool useStatic) {
    for (Engine::SceneObject* object : players) {
        const HUD* hud = HudOf(object);
        // A player without a HUD (a remote copy) is passed over.
        if (KVDialogSystem* dialog = hud ? hud->dialogSystem.get() : nullptr)
            dialog->SayOneOff(text, speaker, useStatic, false);
    }
}

// Weapon and movement are switched separately, so an object with just one of the two still has
// that one changed. DoorSequence uses this to take control away before the fade.
void EnableControl(Engine::SceneObject* object, bool enable) {
    if (!object) return;
    if (PlayerWeapon* weapon = object->GetComponent<PlayerWeapon>()) weapon->enabled(enable);
    if (PlayerMovement* movement = object->GetComponent<PlayerMovement>()) movement->enabled(enable);
}

// Falls back to index 0 when the manager, the player or the inventory is missing, so an actor
// standing in for a player that is not local still gets a weapon index.
int HeldWeaponIndex(int localIndex) {
    const PlayerManager* players = PlayerManager::instance();
    const Player* player = players ? players->GetLocalPlayer(localIndex) : nullptr;
    const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
    return inventory ? inventory->GetWeaponIndex(player->currentWeapon.get()) : 0;
}

// The actor has been inactive since Awake, so its object has to be switched on here as well as
// placed. The index names the local player whose weapon is copied, not the actor's slot; the
// caller keeps the two in step.
void PlayActor(CinematicPlayer* actor, const Engine::Vector3& at, int localIndex) {
    if (!actor) return;
    actor->transform()->position(at);
    actor->sceneObject()->SetActive(true);
    if (Engine::Animation* animation = actor->anim()) animation->Play();
    actor->SetWeapon(HeldWeaponIndex(localIndex));
}

void PlayCamera(Engine::Camera* camera) {
    if (!camera) return;
    camera->sceneObject()->SetActive(true);
    // The camera's rig above it carries the move.
    if (Engine::Animation* animation = camera->GetComponentInParent<Engine::Animation>()) animation->Play();
}

// Switches the component's whole object on or off, not the component alone. References that were
// never set may be passed in, which lets Awake and DoorSequence call it without checks.
void SetActive(Engine::Component* component, bool active) {
    if (component) component->sceneObject()->SetActive(active);
}

}  // namespace

// The registered strings are the names that messages and stored fields go by. The spelling
// "Seqeunce" is part of two of them, so renaming a method's string means changing its senders too.
const Engine::TypeInfo& BossLevelScript::Type() {
    using B = BossLevelScript;
    static const auto info = Engine::TypeInfo::Define<B, Engine::Behaviour>("BossLevelScript")
                                 .Field("_doorPosition", &B::_doorPosition)
                                 .Field("_cinematicCamera01", &B::_cinematicCamera01)
                                 .Field("_cinematicCamera02", &B::_cinematicCamera02)
                                 .Field("_playerActor", &B::_playerActor)
                                 .Field("_endOfIntroTransform", &B::_endOfIntroTransform)
                                 .Message("StartCountdownSeqeunce", &B::StartCountdownSeqeunce)
                                 .Message("StartDoorSeqeunce", &B::StartDoorSeqeunce)
                                 .Message("OnRestartLevel", &B::OnRestartLevel);
    return info;
}

// Cinematic cameras and actors stay off until DoorSequence switches them on; left active, they
// would show during normal play.
void BossLevelScript::Awake() {
    SetActive(_cinematicCamera01.get(), false);
    SetActive(_cinematicCamera02.get(), false);
    // Both bounds are needed: a list with one actor stops after entry 0, and entries past the
    // second are left as they are.
    for (int i = 0; i < 2 && i < static_cast<int>(_playerActor.size()); ++i) SetActive(_playerActor[i].get(), false);
}

Engine::Transform* BossLevelScript::FindClosestTransform(const Engine::Vector3& target,
                                                         const std::vector<Engine::Transform*>& source) {
    return ServerBoss::FindClosest(target, source);
}

// The low bit of the index picks the side and the next bit picks the row. Index 0 gives x -0.75, z
// -0.75; index 1 gives 0.75, -0.75; index 2 gives -0.75, 0.75; index 3 gives 0.75, 0.75. Index 4
// would land on the corner of index 0. The offset is turned with the transform, so the square
// follows its facing.
Engine::Vector3 BossLevelScript::CoopPlacement(const Engine::Transform& around, int localIndex) {
    const float x = localIndex % 2 == 0 ? -CornerOffset : CornerOffset;
    const float z = (localIndex / 2) % 2 == 0 ? -CornerOffset : CornerOffset;
    return around.position() + around.TransformDirection(Engine::Vector3{x, 0, z});
}

// Searches the doors afresh on every call. The nearest search works on transforms, so the door is
// fetched back from the winner's object. The result is null without a marker or without a door in
// the level, and both callers handle that.
Door* BossLevelScript::BossDoor() const {
    const Engine::Transform* marker = _doorPosition.get();
    if (!marker) return nullptr;
    std::vector<Engine::Transform*> doors;
    for (Door* door : Engine::FindObjectsOfType<Door>()) doors.push_back(door->transform());
    Engine::Transform* nearest = FindClosestTransform(marker->position(), doors);
    return nearest ? nearest->sceneObject()->GetComponent<Door>() : nullptr;
}

void BossLevelScript::ShowHUDMessage(const std::string& message) {
    for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects())
        if (HUD* hud = HudOf(object)) hud->ShowGenericMessage(message, {});
}

void BossLevelScript::StartCountdownSeqeunce() {
    ++_countdownsStarted;
    StartCoroutine(CountdownSeqeunce());
}

// With LineGap at 0.5, the warning comes at 0.5 seconds, the alarm and the door lock at 1.0, and
// the Agent's line at 1.5. The alarm has to precede the lock, because it would otherwise open the
// door just shut. A missing door is logged and the Agent's line still follows.
Engine::Enumerator BossLevelScript::CountdownSeqeunce() {
    const std::vector<Engine::SceneObject*> players = EnemyWorld::GetPlayerObjects();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    SayToAll(players, Language::Get("DLG_BOSS_DESTRUCT"), KVDialogSystem::Character::Noise, false);
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    if (LevelManager* level = LevelManager::instance()) level->TriggerAlarm();
    // The alarm has just opened the locked doors; the boss door stays shut behind the players.
    if (Door* door = BossDoor()) {
        door->isLocked = true;
        door->Close();
    } else {
        DebugUtils::LogError("The boss level has no door to lock behind the players");
    }
    co_yield RoutineUtils::WaitForGameSecondsRoutine(LineGap);
    SayToAll(players, Language::Get("DLG_BOSS_AGENT"), KVDialogSystem::Character::Agent, true);
}

// The flag is set before the coroutine starts, so a second trigger, such as another player
// arriving, returns early without stopping the music again or adding to the count.
void BossLevelScript::StartDoorSeqeunce() {
    if (_doorSequenceActivated) return;
    _doorSequenceActivated = true;
    ++_doorSequencesStarted;
    if (MusicManager* music = MusicManager::instance()) music->StopMusicSlow();
    StartCoroutine(DoorSequence());
}

// Re-arms the door cinematic for the next attempt. The two counters are left alone, so they add up
// over all attempts.
void BossLevelScript::OnRestartLevel() { _doorSequenceActivated = false; }

Engine::Enumerator BossLevelScript::DoorSequence() {
    Door* door = BossDoor();
    if (!door) DebugUtils::LogError("The boss level has no door for its cinematic");
    // The door is looked up once and held as a reference, because it is used again after several
    // waits; each use asks the reference anew. With no door the cinematic still runs to its end,
    // which is what gives the players back their control.
    const Engine::Ref<Door> doorRef(door);
    // This list is fixed for the whole cinematic: the players hidden below are the same ones
    // brought back at the end, and entries whose object has gone are skipped.
    std::vector<Engine::Ref<Engine::SceneObject>> players;
    for (Engine::SceneObject* object : EnemyWorld::GetPlayerObjects()) players.emplace_back(object);

    for (const auto& object : players) {
        if (MenuManager* menus = MenuManagerOf(object.get())) menus->FadeInBlack(FadeToBlack);
        EnableControl(object.get(), false);
    }
    // The fade takes 0.5 seconds and this wait 0.75, which leaves about 0.25 seconds of full black
    // before the players are moved out of sight.
    co_yield RoutineUtils::WaitForGameSecondsRoutine(BlackHold);

    if (const Engine::Transform* end = _endOfIntroTransform.get()) {
        const GameSession* session = GameSession::instance();
        const PlayerManager* manager = PlayerManager::instance();
        // Co-op goes through the player infos because the local index there chooses each player's
        // corner. In other modes every player gets the exact position of the end transform.
        // Without that transform nobody is moved.
        if (session && session->gameMode == GameSession::GameMode::Coop && manager) {
            for (const auto& info : manager->GetAllPlayerInfos()) {
                Player* player = info ? info->player.get() : nullptr;
                if (!player) continue;
                player->transform()->SetPositionAndRotation(CoopPlacement(*end, info->localPlayerIndex),
                                                            end->rotation());
            }
        } else {
            for (const auto& object : players)
                if (Engine::SceneObject* live = object.get())
                    live->transform()->SetPositionAndRotation(end->position(), end->rotation());
        }
    }

    // The fade from black begins here, and no wait comes before the actors and cameras are set up
    // below, so the picture returns on the cinematic and not on the players' own view.
    for (const auto& object : players) {
        Engine::SceneObject* live = object.get();
        if (!live) continue;
        live->SetActive(false);
        if (HUD* hud = HudOf(live)) hud->EnableHUDCamera(false);
        if (MenuManager* menus = MenuManagerOf(live)) menus->FadeOutBlack(FadeFromBlack);
    }

    CinematicPlayer* actor0 = _playerActor.size() > 0 ? _playerActor[0].get() : nullptr;
    CinematicPlayer* actor1 = _playerActor.size() > 1 ? _playerActor[1].get() : nullptr;
    if (const Engine::Transform* marker = _doorPosition.get()) {
        // The count is that of the list taken at the start. One player gets a single actor on the
        // marker and the first camera; any other count gets two actors, 0.75 to each side and so
        // 1.5 apart, with the cameras sharing a split screen.
        if (players.size() == 1) {
            PlayActor(actor0, marker->position(), 0);
            PlayCamera(_cinematicCamera01.get());
            SetActive(_cinematicCamera02.get(), false);
        } else {
            PlayActor(actor0, marker->position() + marker->right() * ActorOffset, 0);
            PlayActor(actor1, marker->position() - marker->right() * ActorOffset, 1);
            PlayCamera(_cinematicCamera01.get());
            PlayCamera(_cinematicCamera02.get());
            CameraController::ApplyCameraSplitScreen(_cinematicCamera01.get(), 0);
            CameraController::ApplyCameraSplitScreen(_cinematicCamera02.get(), 1);
        }
    }
    if (CameraController* cameras = CameraController::instance()) cameras->HidePlayerCameras();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(BeforeDoorOpens);

    if (Door* live = doorRef.get()) {
        // No later step here clears the lock, so the door keeps it after closing.
        live->isLocked = true;
        live->Open(false);
    }
    co_yield RoutineUtils::WaitForGameSecondsRoutine(DoorOpenTime);
    if (Door* live = doorRef.get()) live->Close();
    co_yield RoutineUtils::WaitForGameSecondsRoutine(AfterDoorCloses);

    // Undoes the earlier loops: the object is made active again, then weapon, HUD camera and
    // movement are switched back on. This comes 1 + 6 + 2 = 9 seconds after the actors appear. A
    // step added to the hiding loops needs its counterpart here.
    for (const auto& object : players) {
        Engine::SceneObject* live = object.get();
        if (!live) continue;
        live->SetActive(true);
        if (PlayerWeapon* weapon = live->GetComponent<PlayerWeapon>()) weapon->enabled(true);
        if (HUD* hud = HudOf(live)) hud->EnableHUDCamera(true);
        if (PlayerMovement* movement = live->GetComponent<PlayerMovement>()) movement->enabled(true);
    }
    SetActive(actor0, false);
    SetActive(actor1, false);
    if (CameraController* cameras = CameraController::instance()) cameras->ShowPlayerCameras();
    SetActive(_cinematicCamera01.get(), false);
    SetActive(_cinematicCamera02.get(), false);
}
