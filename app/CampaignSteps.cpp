// The campaign job's steps: the level records, the script's waits and aim targets, the scripted follower and
// rescue, and one step of a script.
#include "app/CampaignSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "app/CampaignJob.h"
#include "app/HudLog.h"
#include "app/InputScript.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemySpawner.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/GamepadDevices.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/LayerPresets.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"

namespace CampaignSteps {

namespace {

constexpr float NearMetres = 1.0f;  // a "wait near" is met this close to its object on the floor plane
constexpr int WaitLimitFrames = 4 * 60 * FramesPerSecond;  // a script's waits may hold it four minutes in all

}  // namespace

Player* LocalPlayer() {
    const PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(0) : nullptr;
}

LevelRecords& Records() {
    static LevelRecords records;
    return records;
}

void LevelRecords::Clear() {
    _levels.clear();
    _open = false;
}

void LevelRecords::Observe() {
    const std::string scene = Engine::SceneManager::GetActiveScene().name();
    const LevelMetadata* metadata = LevelMetadata::instance();
    int episode = -1, index = -1;
    const bool isLevel = metadata && metadata->GetLevelIndex(scene, episode, index);
    const GameController* controller = GameController::instance();
    // A level enters the record as it is first played; a restart of it plays on in the same entry.
    if (isLevel && controller && controller->state() == GameController::State::Playing &&
        (_levels.empty() || _levels.back().level != scene)) {
        _levels.push_back({});
        _levels.back().level = scene;
        _open = true;
    }
    if (!_open || _levels.back().level != scene) return;
    if (controller && controller->state() == GameController::State::Finishing) {
        Take(_levels.back());
        _levels.back().finished = true;
        _open = false;
    }
}

std::vector<RunResults::Level> LevelRecords::Finish() {
    if (_open && _levels.back().level == Engine::SceneManager::GetActiveScene().name()) Take(_levels.back());
    _open = false;
    return _levels;
}

void LevelRecords::Take(RunResults::Level& level) {
    level.kills = level.items = 0;
    const ScoreController* scores = ScoreController::instance();
    if (const PlayerManager* players = PlayerManager::instance(); players && scores)
        for (const Player* player : players->GetLocalPlayers())
            if (player->playerInfo && player->playerInfo->isLocal)
                if (const auto score = scores->GetScore(player->playerInfo)) {
                    level.kills += score->enemiesKilled;
                    level.items += score->itemsFound;
                }
    level.secrets = scores ? scores->secretsFound : 0;
    if (const LevelManager* manager = LevelManager::instance()) {
        level.enemies = manager->enemiesInLevel;
        level.itemsInLevel = manager->itemsInLevel;
        level.secretsInLevel = manager->secretsInLevel;
        level.seconds = manager->GameTimeSinceLevelStart();
    }
}

// The music events fired on the way into the first level's play, with the scene each came in, so the road can
// judge that level's own cues too.
std::vector<std::pair<std::string, std::string>>& MusicBeforeTheRoad() {
    static std::vector<std::pair<std::string, std::string>> heard;
    return heard;
}

bool IsAlive(const Enemy& enemy) {
    const ActorHealth* health = enemy.health();
    return !health || !health->isDead;
}

namespace {

// Where the scripted aim points on an enemy: its aim point when it has one, else the middle of its collider.
Engine::Vector3 BodyCentre(const Enemy& enemy) {
    if (enemy.autoTargetPosition) return enemy.autoTargetPosition->position();
    if (const Engine::Collider* collider = enemy.GetComponent<Engine::Collider>()) return collider->bounds().center;
    return enemy.transform()->position();
}

// Whether the enemy is still arriving: coming out of its spawner or teleporter. A hit on it then only starts its
// arrival over, so a player waits until it is out.
bool IsArriving(const Enemy& enemy) {
    const EnemyAI* brain = enemy.GetComponent<EnemyAI>();
    return brain && brain->stateMachine.state() == EnemyAI::State::Deploying;
}

// How long the scripted aim leaves an enemy alone once it is out of its arrival, as a player lets a newcomer come
// and show what it does before shooting it: NewcomerFrames, then for a brain's enemy until its first strike (its aim
// and shot, or a melee strike) is over, but never more than its most (one that never gets to strike is shot all the
// same). A gunner's first shot comes soon; an enemy with a melee weapon alone must first come across the arena.
constexpr int NewcomerFrames = 2 * FramesPerSecond;
constexpr int GunnerNewcomerMostFrames = 4 * FramesPerSecond;
constexpr int BrawlerNewcomerMostFrames = 8 * FramesPerSecond;

// Whether the enemy's brain is in a strike (see NewcomerFrames), or nothing when it has no brain (the walker and the
// turret fire whenever they see their target). An aim with no gun to fire (the crawler's) shows no strike.
std::optional<bool> IsStriking(const Enemy& enemy) {
    const EnemyAI* brain = enemy.GetComponent<EnemyAI>();
    if (!brain) return std::nullopt;
    const EnemyAI::State state = brain->stateMachine.state();
    const bool shooting = state == EnemyAI::State::Aiming || state == EnemyAI::State::Attacking;
    return (shooting && enemy.weapon) || state == EnemyAI::State::MeleeAttacking;
}

// Whether the scripted aim still leaves the enemy alone (see NewcomerFrames). What each enemy has done since it was
// first found out of its arrival is kept per scene.
bool IsNewcomer(const Enemy& enemy) {
    struct Newcomer {
        int readySince = 0;   // the frame it was first found out of its arrival
        bool struck = false;  // seen in its first strike
        bool done = false;    // that strike is over, or its time is up
    };
    static std::string scene;
    static int lastFrame = -1;
    static std::map<int, Newcomer> newcomers;  // by instance id
    const int now = Engine::Time::frameCount();
    std::string active = Engine::SceneManager::GetActiveScene().name();
    if (active != scene || now < lastFrame) {
        newcomers.clear();
        scene = std::move(active);
    }
    lastFrame = now;
    if (IsArriving(enemy)) {
        newcomers.erase(enemy.GetInstanceID());
        return true;
    }
    Newcomer& newcomer = newcomers.try_emplace(enemy.GetInstanceID(), Newcomer{now}).first->second;
    if (newcomer.done) return false;
    const std::optional<bool> striking = IsStriking(enemy);
    newcomer.struck = newcomer.struck || striking.value_or(true);
    const int since = now - newcomer.readySince;
    const EnemyAI* brain = enemy.GetComponent<EnemyAI>();
    const int most = !brain ? NewcomerFrames : enemy.weapon ? GunnerNewcomerMostFrames : BrawlerNewcomerMostFrames;
    newcomer.done = since >= most || (since >= NewcomerFrames && newcomer.struck && !striking.value_or(false));
    return !newcomer.done;
}

}  // namespace

// The nearest living enemy whose body a ray from `from` reaches before the level, a door or a prop: the direction
// toward its body, or nothing when none is in sight.
std::optional<Engine::Vector3> NearestEnemyInSight(const Engine::Vector3& from, Arrivals arrivals) {
    const auto mask = static_cast<std::uint32_t>(LayerPresets::MonsterMask() | LayerPresets::WorldMask() |
                                                 LayerPresets::DoorMask() | LayerPresets::PropMask());
    float nearest = Engine::Infinity;
    Engine::Vector3 aim{};
    for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) {
        if (!IsAlive(*enemy) || (arrivals == Arrivals::LeftAlone && IsNewcomer(*enemy))) continue;
        const Engine::Vector3 point = BodyCentre(*enemy);
        const float distance = Engine::Magnitude(point - from);
        if (distance < 0.01f || distance >= nearest) continue;
        Engine::RaycastHit hit;
        if (!Engine::Physics::Raycast(from, (point - from) / distance, hit, distance + 1, mask)) continue;
        const Engine::SceneObject* hitObject = hit.sceneObject();
        if (!hitObject || hitObject->GetComponentInParent<Enemy>() != enemy) continue;
        nearest = distance;
        aim = (point - from) / distance;
    }
    if (nearest == Engine::Infinity) return std::nullopt;
    return aim;
}

bool LevelObjects::Lost() const {
    const auto gone = [](const auto& ref) { return !ref.get(); };
    return (hadBoss && !boss.get()) || (hadSwitch && !endSwitch.get()) || std::ranges::any_of(doors, gone) ||
           std::ranges::any_of(walls, gone);
}

const LevelObjects& FixedObjects() {
    static LevelObjects level;
    std::string scene = Engine::SceneManager::GetActiveScene().name();
    const int frame = Engine::Time::frameCount();
    if (scene != level.scene || frame < level.frame || level.Lost()) {
        level = LevelObjects{};
        level.scene = std::move(scene);
        level.boss = Engine::FindObjectOfType<ServerBoss>();
        level.endSwitch = Engine::FindObjectOfType<EndSwitch>();
        level.hadBoss = level.boss.get() != nullptr;
        level.hadSwitch = level.endSwitch.get() != nullptr;
        for (Door* door : Engine::FindObjectsOfType<Door>())
            level.doors.emplace_back(door);
        for (SecretDoor* wall : Engine::FindObjectsOfType<SecretDoor>())
            level.walls.emplace_back(wall);
    }
    level.frame = frame;
    return level;
}

// The level's boss while hits on it count: the middle of its hit box, or nothing.
std::optional<Engine::Vector3> OpenBoss() {
    const ServerBoss* boss = FixedObjects().boss.get();
    const Engine::Collider* hitBox = boss ? boss->_hitBox.get() : nullptr;
    if (!hitBox || !boss->vulnerable() || !hitBox->enabled()) return std::nullopt;
    return hitBox->bounds().center;
}

// Whether the level's boss has gone through its whole death (false in a level without one).
bool BossBeaten() {
    const ServerBoss* boss = FixedObjects().boss.get();
    return boss && boss->state() == ServerBoss::State::Dead;
}

// The deaths the script has asked for so far; the road's watcher takes each as expected, not as a failure.
int& ScriptedDeaths() {
    static int deaths = 0;
    return deaths;
}

// Whether the session's enemies come back: on Nightmare the dead return and spawners refill without end.
bool EnemiesComeBack() {
    const GameSession* session = GameSession::instance();
    return session && session->difficulty == GameSession::Difficulty::Nightmare;
}

namespace {

// What a script's "wait" line waits for, in the level as it stands.
bool WaitIsMet(const InputScript::Wait& wait) {
    // Where the enemies come back a level is never clear for long: there the fight ends, as a player's would, once
    // no enemy is left in sight.
    if (wait.what == "clear" && !EnemiesComeBack()) {
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (IsAlive(*enemy)) return false;
        // A spawner that has seen a player sends the rest of its batch, one at a time, however long that takes.
        for (const EnemySpawner* spawner : Engine::FindObjectsOfType<EnemySpawner>())
            if (spawner->activated() && spawner->numToSpawn() > 0) return false;
        return true;
    }
    if (wait.what == "exposed") {
        // A boss already dying (its last stage shot down while the player fought what it sent) opens no more.
        const ServerBoss* boss = FixedObjects().boss.get();
        const bool pastHits = boss && (boss->state() == ServerBoss::State::Dying || boss->state() == ServerBoss::State::Dead);
        return pastHits || OpenBoss().has_value();
    }
    if (wait.what == "sighted") {
        // A turret has opened on the first local player: it holds the player as its target with its laser on.
        const Player* player = LocalPlayer();
        if (!player) return false;
        for (const Turret* turret : Engine::FindObjectsOfType<Turret>()) {
            const Actor* target = turret->currentTarget.get();
            if (turret->state() == Turret::State::Active && target && target->sceneObject() == player->sceneObject())
                return true;
        }
        return false;
    }
    if (wait.what == "beaten") return BossBeaten();
    if (wait.what == "title")
        return Engine::SceneManager::GetActiveScene().name() == TitleScene && TitleMenu::hasInstance();
    if (wait.what == "revived") {
        const PlayerManager* players = PlayerManager::instance();
        if (players)
            for (const Player* player : players->GetLocalPlayers())
                if (player->actorHealth && player->actorHealth->isDowned) return false;
        return true;
    }
    if (wait.what == "reach") {
        // The game's own judgement: the first local player faces its downed partner through the game's target
        // search, within reach, so holding Cross revives it. Met at once when no partner is downed.
        const PlayerManager* players = PlayerManager::instance();
        const Player* first = players ? players->GetLocalPlayer(0) : nullptr;
        const Player* partner = first ? first->GetCoopBuddy() : nullptr;
        const ActorHealth* health = partner ? partner->actorHealth.get() : nullptr;
        if (!health || !health->isDowned || health->isDead) return true;
        return first->CanPerformRevive();
    }
    if (wait.what == "playing") {
        const GameController* controller = GameController::instance();
        const Player* player = LocalPlayer();
        const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
        return controller && controller->state() == GameController::State::Playing && health && !health->isDead;
    }
    if (wait.what == "paused") {
        // The game's own pause over the level: the first player's pause menu is the menu it shows.
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        return manager && manager->pauseMenu && manager->currentMenu() == manager->pauseMenu.get();
    }
    if (wait.what == "results" || wait.what == "continue") {
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        const EndOfLevelController* screen = manager ? manager->endOfLevelController.get() : nullptr;
        if (!screen) return false;
        return wait.what == "results" ? screen->isShowingEndOfLevelScreen() : screen->isShowingContinueButton();
    }
    if (wait.what == "unseen" || wait.what == "clear") {
        const Player* player = LocalPlayer();
        return player && !NearestEnemyInSight(player->eyePosition());
    }
    if (wait.what == "near") {
        const Player* player = LocalPlayer();
        const Engine::SceneObject* object = Engine::SceneObject::Find(wait.name);
        if (!player || !object) return false;
        Engine::Vector3 apart = object->transform()->position() - player->transform()->position();
        apart.y = 0;
        return Engine::Magnitude(apart) <= NearMetres;
    }
    for (const auto& door : FixedObjects().doors)
        if (door->sceneObject()->name() == wait.name) return door->isOpen();
    // A breakable wall is open once broken down.
    for (const auto& wall : FixedObjects().walls)
        if (wall->sceneObject()->name() == wait.name) return wall->opened();
    return false;
}

}  // namespace

// Turns the player's look (yaw on the body, pitch on the look pivot, as the sticks do) to the direction.
void TurnToward(Player& player, const Engine::Vector3& aim) {
    PlayerMovement* movement = player.GetComponent<PlayerMovement>();
    if (!movement || !movement->lookVector()) return;
    const Engine::Vector3 forward = player.transform()->forward();
    float yaw = std::atan2(aim.x, aim.z) - std::atan2(forward.x, forward.z);
    yaw = std::remainder(yaw, 2 * Engine::Pi);
    float pitch = movement->lookVector()->localEulerAngles().x;
    if (pitch > 90) pitch -= 360;
    const float wanted = -std::asin(std::clamp(aim.y, -1.0f, 1.0f)) * Engine::Rad2Deg;
    movement->OnLookDelta({yaw, (wanted - pitch) * Engine::Deg2Rad});
}

namespace {

// The scripted follower: the pad's player turns to the first local player and walks after it with the pad's left
// stick, standing still within a metre and a quarter and backing off to one side (facing the leader, stepping back
// and strafing) when closer than 0.9 m, so it makes way for the leader even in a corridor too narrow to step
// aside in. Nothing while either is gone.
void Follow(Engine::GamepadDeviceId pad) {
    constexpr float FollowMetres = 1.25f;
    constexpr float AsideMetres = 0.9f;
    constexpr float StuckMetres = 0.005f;  // moved less than this in a frame while walking: held
    constexpr int StuckFrames = 5;
    const PlayerManager* players = PlayerManager::instance();
    Player* leader = players ? players->GetLocalPlayer(0) : nullptr;
    Player* follower = nullptr;
    if (players)
        for (Player* player : players->GetLocalPlayers())
            if (player != leader) follower = player;
    if (!leader || !follower) return;
    Engine::Vector3 apart = leader->transform()->position() - follower->transform()->position();
    apart.y = 0;
    const float distance = Engine::Magnitude(apart);
    const bool walk = distance > FollowMetres;
    const bool aside = distance < AsideMetres;
    // A follower that walks and has not moved is held on a corner (a doorway's, a corridor's mouth): it strafes,
    // one way for half a second and then the other, until it slides off.
    static struct {
        Engine::Ref<Player> follower;
        Engine::Vector3 last{};
        int stuck = 0;
    } held;
    const Engine::Vector3 at = follower->transform()->position();
    held.stuck =
        walk && held.follower.get() == follower && Engine::Magnitude(at - held.last) < StuckMetres ? held.stuck + 1 : 0;
    held.follower = follower;
    held.last = at;
    float strafe = aside ? 1.0f : 0.0f;
    if (held.stuck >= StuckFrames) strafe = (held.stuck / (FramesPerSecond / 2)) % 2 == 0 ? 1.0f : -1.0f;
    if (distance > 0.01f) TurnToward(*follower, apart / distance);
    Engine::GamepadDevices::QueueAxis(pad, Engine::GamepadDeviceAxis::LeftStickY, walk ? 1.0f : aside ? -1.0f : 0.0f);
    Engine::GamepadDevices::QueueAxis(pad, Engine::GamepadDeviceAxis::LeftStickX, strafe);
}

}  // namespace

// One run's rescue, started afresh with each script played.
Rescuing& RescueState() {
    static Rescuing state;
    return state;
}

namespace {

bool Rescue(bool scriptedDown, std::FILE* out) {
    Rescuing& held = RescueState();
    const PlayerManager* players = PlayerManager::instance();
    Player* first = players ? players->GetLocalPlayer(0) : nullptr;
    const Player* partner = first ? first->GetCoopBuddy() : nullptr;
    const ActorHealth* health = partner ? partner->actorHealth.get() : nullptr;
    const ActorHealth* own = first ? first->actorHealth.get() : nullptr;
    const std::vector<Engine::GamepadDeviceId> pads = Engine::GamepadDevices::devices();
    const Engine::GamepadDevice* pad = pads.empty() ? nullptr : Engine::GamepadDevices::Find(pads.front());
    const bool wanted =
        !scriptedDown && health && health->isDowned && !health->isDead && own && !own->isDead && !own->isDowned && pad;
    using Axis = Engine::GamepadDeviceAxis;
    if (!wanted) {
        if (held.active && pad) {
            Engine::GamepadDevices::QueueAxis(pads.front(), Axis::LeftStickX, held.x);
            Engine::GamepadDevices::QueueAxis(pads.front(), Axis::LeftStickY, held.y);
            Engine::GamepadDevices::QueueAxis(pads.front(), Axis::RightTrigger, held.trigger);
            Engine::GamepadDevices::QueueButton(pads.front(), Engine::GamepadDeviceButton::Action1, held.cross);
            std::fprintf(out, "campaign: the road goes on after the rescue\n");
        }
        held.active = false;
        return false;
    }
    if (!held.active) {
        held.active = true;
        held.x = pad->GetAxis(Axis::LeftStickX);
        held.y = pad->GetAxis(Axis::LeftStickY);
        held.trigger = pad->GetAxis(Axis::RightTrigger);
        held.cross = pad->IsPressed(Engine::GamepadDeviceButton::Action1);
        std::fprintf(out, "campaign: the partner is down: the first player goes to revive it\n");
    }
    CampaignJob::Aim(*first, InputScript::BuddyTarget);
    const float distance = Engine::Distance(first->transform()->position(), partner->transform()->position());
    const bool reach = first->CanPerformRevive();
    Engine::GamepadDevices::QueueAxis(pads.front(), Axis::LeftStickX, 0);
    Engine::GamepadDevices::QueueAxis(pads.front(), Axis::LeftStickY, distance > 3 ? 1.0f : reach ? 0.0f : -1.0f);
    Engine::GamepadDevices::QueueAxis(pads.front(), Axis::RightTrigger, 0);
    Engine::GamepadDevices::QueueButton(pads.front(), Engine::GamepadDeviceButton::Action1, reach);
    return true;
}

}  // namespace

bool StepScript(InputScript& script, std::FILE* out) {
    bool& scriptedDown = RescueState().scriptedDown;
    if (scriptedDown) {
        const PlayerManager* players = PlayerManager::instance();
        const Player* second = players ? players->GetLocalPlayer(1) : nullptr;
        if (!second || !second->actorHealth || !second->actorHealth->isDowned) scriptedDown = false;
    }
    if (Rescue(scriptedDown, out)) {
        if (script.following()) Follow(*script.following());
        Engine::EngineLoop::RunFrame();
        Records().Observe();
        return true;
    }
    script.QueueStep(WaitIsMet);
    if (script.waitedFrames() > WaitLimitFrames) {
        const InputScript::Wait& wait = script.waitingFor();
        std::fprintf(out, "campaign: the script waited in vain for %s%s%s\n", wait.what.c_str(),
                     wait.name.empty() ? "" : " ", wait.name.c_str());
        return false;
    }
    bool onTarget = false;
    if (!script.aimTarget().empty())
        if (Player* player = LocalPlayer()) onTarget = CampaignJob::Aim(*player, script.aimTarget());
    script.aimOnTarget(onTarget);
    if (script.following()) Follow(*script.following());
    // The script's downing: a hit past the second local player's health through the game's own damage, which
    // downs a player whose partner can revive it.
    if (script.TakeDown())
        if (const PlayerManager* players = PlayerManager::instance())
            if (Player* second = players->GetLocalPlayer(1); second && second->actorHealth) {
                scriptedDown = true;
                const Engine::Vector3 at = second->transform()->position();
                second->actorHealth->InflictDamage(
                    std::make_shared<DamageInfo>(nullptr, nullptr, second->actorHealth->health + 1, at, at,
                                                 Engine::Vector3(0, 0, 1), false, false, -1));
            }
    // The script's death: a fatal hit on the local player, after which the game's own restart follows.
    if (script.TakeDeath())
        if (Player* player = LocalPlayer(); player && player->actorHealth) {
            ++ScriptedDeaths();
            player->actorHealth->KillImmediate();
        }
    Engine::EngineLoop::RunFrame();
    HudLog::Frame(stdout);
    Records().Observe();
    return true;
}

}  // namespace CampaignSteps
