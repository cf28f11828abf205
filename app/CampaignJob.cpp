// The campaign job: boot, the title's new-game call, the loading road, the first level's match states, and the
// scripted walks and the two-level road played from an input script.
#include "app/CampaignJob.h"
#include "app/CampaignRoad.h"

#include <cstdio>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "app/CampaignAchievements.h"
#include "app/HudLog.h"
#include "app/InputScript.h"
#include "app/RunResults.h"
#include "app/RunSeed.h"
#include "app/StopSignal.h"
#include "app/StoryLog.h"
#include "app/TitleRoad.h"
#include "enemies/AINodeMap.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyAI.h"
#include "enemies/EnemySpawner.h"
#include "enemies/EnemyWorld.h"
#include "enemies/ServerBoss.h"
#include "enemies/Turret.h"
#include "engine/core/EngineLoop.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/GamepadDevices.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/rendering/RenderLog.h"
#include "framework/LayerPresets.h"
#include "framework/SaveGameManager.h"
#include "framework/SaveSystem.h"
#include "game/Door.h"
#include "game/EndOfLevelController.h"
#include "game/EndSwitch.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelExit.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "game/ScoreController.h"
#include "game/SecretDoor.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "player/ActorHealth.h"
#include "player/DamageInfo.h"
#include "player/Lightning.h"
#include "player/Pickup.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerManager.h"
#include "player/PlayerMovement.h"
#include "player/Weapon.h"

namespace {

constexpr const char* TitleScene = "MainMenu";
constexpr int MinimumFrames = 1200;  // the road takes some 200 frames; this bounds a stuck one
// A continued game: the title, the walk into the elevator, the ending and its credits, and the title again come
// well within three minutes.
constexpr int ContinueLimitFrames = 3 * 60 * 60;
constexpr float DoorReach = 1.0f;       // metres from the player's eye to the exit door
constexpr float FacingCosine = 0.9f;    // within some 25 degrees of looking straight at the door
constexpr int FramesPerSecond = 60;
constexpr int MaxLocalScreens = 4;      // split screen's most local players, each with a menu manager
constexpr float NearMetres = 1.0f;      // a "wait near" is met this close to its object on the floor plane
constexpr int RoadMarginFrames = 60 * FramesPerSecond;  // the road may run a minute past the script's last event
constexpr int WaitLimitFrames = 4 * 60 * FramesPerSecond;  // a script's waits may hold it four minutes in all

Player* LocalPlayer() {
    const PlayerManager* players = PlayerManager::instance();
    return players ? players->GetLocalPlayer(0) : nullptr;
}

// Each campaign level the run plays, with the local players' kills and items, the secrets and the time, taken as
// the level ends or, for the level the run stops in, at the end.
class LevelRecords {
public:
    void Clear() {
        _levels.clear();
        _open = false;
    }

    // After each frame.
    void Observe() {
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

    // The levels played, the one the run stopped in taken as it stands.
    std::vector<RunResults::Level> Finish() {
        if (_open && _levels.back().level == Engine::SceneManager::GetActiveScene().name()) Take(_levels.back());
        _open = false;
        return _levels;
    }

private:
    static void Take(RunResults::Level& level) {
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

    std::vector<RunResults::Level> _levels;
    bool _open = false;  // the last level is being played
};

LevelRecords& Records() {
    static LevelRecords records;
    return records;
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

// Which enemies a sight search takes in: every living one, or only those that have arrived and been in the fight a
// while (the scripted aim's).
enum class Arrivals { Counted, LeftAlone };

// How long the scripted aim leaves an enemy alone once it is out of its arrival, as a player lets a newcomer come
// and show what it does before shooting it: NewcomerFrames, then for a brain's enemy until its first strike (its aim
// and shot, or a melee strike) is over, but never more than its most (one that never gets to strike is shot all the
// same). A gunner's first shot comes soon; an enemy with a melee weapon alone must first come across the arena.
constexpr int NewcomerFrames = 2 * FramesPerSecond;
constexpr int GunnerNewcomerMostFrames = 4 * FramesPerSecond;
constexpr int BrawlerNewcomerMostFrames = 8 * FramesPerSecond;

// Whether the enemy's brain is in a strike (see NewcomerFrames), or nothing when it has no brain (the walker and the
// turret fire whenever they see their target).
std::optional<bool> IsStriking(const Enemy& enemy) {
    const EnemyAI* brain = enemy.GetComponent<EnemyAI>();
    if (!brain) return std::nullopt;
    const EnemyAI::State state = brain->stateMachine.state();
    return state == EnemyAI::State::Aiming || state == EnemyAI::State::Attacking ||
           state == EnemyAI::State::MeleeAttacking;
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

// The nearest living enemy whose body a ray from `from` reaches before the level, a door or a prop: the direction
// toward its body, or nothing when none is in sight.
std::optional<Engine::Vector3> NearestEnemyInSight(const Engine::Vector3& from, Arrivals arrivals = Arrivals::Counted) {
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

// The level's fixed objects the road looks at every frame, found once per scene: a search of every component each
// frame costs more than the frame itself. Found again when the scene changes, when the engine is a new one (its
// frames count from the start again) or when one of them is gone.
struct LevelObjects {
    std::string scene;
    int frame = -1;
    Engine::Ref<ServerBoss> boss;
    Engine::Ref<EndSwitch> endSwitch;
    std::vector<Engine::Ref<Door>> doors;
    std::vector<Engine::Ref<SecretDoor>> walls;

    bool Lost() const {
        const auto gone = [](const auto& ref) { return !ref.get(); };
        return (hadBoss && !boss.get()) || (hadSwitch && !endSwitch.get()) || std::ranges::any_of(doors, gone) ||
               std::ranges::any_of(walls, gone);
    }
    bool hadBoss = false;
    bool hadSwitch = false;
};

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
        for (Door* door : Engine::FindObjectsOfType<Door>()) level.doors.emplace_back(door);
        for (SecretDoor* wall : Engine::FindObjectsOfType<SecretDoor>()) level.walls.emplace_back(wall);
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
    if (wait.what == "exposed") return OpenBoss().has_value();
    if (wait.what == "beaten") return BossBeaten();
    if (wait.what == "title") return Engine::SceneManager::GetActiveScene().name() == TitleScene && TitleMenu::hasInstance();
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
    held.stuck = walk && held.follower.get() == follower && Engine::Magnitude(at - held.last) < StuckMetres
                     ? held.stuck + 1
                     : 0;
    held.follower = follower;
    held.last = at;
    float strafe = aside ? 1.0f : 0.0f;
    if (held.stuck >= StuckFrames) strafe = (held.stuck / (FramesPerSecond / 2)) % 2 == 0 ? 1.0f : -1.0f;
    if (distance > 0.01f) TurnToward(*follower, apart / distance);
    Engine::GamepadDevices::QueueAxis(pad, Engine::GamepadDeviceAxis::LeftStickY, walk ? 1.0f : aside ? -1.0f : 0.0f);
    Engine::GamepadDevices::QueueAxis(pad, Engine::GamepadDeviceAxis::LeftStickX, strafe);
}

// Queues the script's next frame, aims for it when the script asks, and runs the frame. False, with the reason
// printed, once the script's waits have held it longer than the limit.
// A partner downed by the level (an enemy's shot), not by the script: the first local player goes to it as a player
// would, turning to it, walking up while farther than 3 m and backing off while the game does not yet see it in
// reach, and holds Cross until it is up. A road cannot foresee such a downing, and a partner left down bleeds out
// and takes the team with it. The script's clock holds meanwhile; the first pad's sticks, trigger and Cross are put
// back as the script left them once the partner is up. True while it runs.
struct Rescuing {
    bool active = false;
    float x = 0, y = 0, trigger = 0;  // the first pad as the script left it
    bool cross = false;
    bool scriptedDown = false;  // the partner is down by the script's own "down" line, which the script revives
};

// One run's rescue, started afresh with each script played.
Rescuing& RescueState() {
    static Rescuing state;
    return state;
}

bool Rescue(bool scriptedDown, std::FILE* out) {
    Rescuing& held = RescueState();
    const PlayerManager* players = PlayerManager::instance();
    Player* first = players ? players->GetLocalPlayer(0) : nullptr;
    const Player* partner = first ? first->GetCoopBuddy() : nullptr;
    const ActorHealth* health = partner ? partner->actorHealth.get() : nullptr;
    const ActorHealth* own = first ? first->actorHealth.get() : nullptr;
    const std::vector<Engine::GamepadDeviceId> pads = Engine::GamepadDevices::devices();
    const Engine::GamepadDevice* pad = pads.empty() ? nullptr : Engine::GamepadDevices::Find(pads.front());
    const bool wanted = !scriptedDown && health && health->isDowned && !health->isDead && own && !own->isDead &&
                        !own->isDowned && pad;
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
                second->actorHealth->InflictDamage(std::make_shared<DamageInfo>(
                    nullptr, nullptr, second->actorHealth->health + 1, at, at, Engine::Vector3(0, 0, 1), false, false,
                    -1));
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

// A level's steps on the road, in the order they must come.
enum class Step { SwitchPressed, Alarm, LockedDoorOpen, LevelEnded, BossBeaten, Count };

const char* StepName(Step step) {
    switch (step) {
        case Step::SwitchPressed: return "the end switch is pressed";
        case Step::Alarm: return "the alarm goes off, as the enemies hear it";
        case Step::LockedDoorOpen: return "the locked door opens";
        case Step::LevelEnded: return "the level ends";
        case Step::BossBeaten: return "the boss is beaten";
        default: return "?";
    }
}

// Watches one run of the road and prints its timeline: scenes, match states, the switch, the alarm, the doors,
// the music events, the end-of-level screens and the player's health and position each second. Each campaign
// level the road enters is judged on its own, against what that level holds as it comes into play.
class RoadWatch {
public:
    RoadWatch(std::string goal, std::FILE* out) : _goal(std::move(goal)), _out(out) {
        // The music manager's events pass through here on their way to the sound controller.
        MusicManager::EventSink& sink = MusicManager::fireEvent();
        _musicSink = sink;
        sink = [this](std::string_view name, int id) {
            std::fprintf(_out, "campaign: frame %d: music %.*s\n", _frame, static_cast<int>(name.size()), name.data());
            if (Level* level = Current()) level->music.emplace_back(name);
            return _musicSink ? _musicSink(name, id) : id;
        };
    }
    ~RoadWatch() {
        MusicManager::fireEvent() = _musicSink;
        Release();
    }
    RoadWatch(const RoadWatch&) = delete;
    RoadWatch& operator=(const RoadWatch&) = delete;

    // After each frame of play. False once the player has died.
    bool Observe(int frame) {
        _frame = frame;
        const std::string scene = Engine::SceneManager::GetActiveScene().name();
        if (scene != _scene) {
            _scene = scene;
            std::fprintf(_out, "campaign: frame %d: scene %s\n", frame, scene.c_str());
            _doors.clear();
            _pickups.clear();
            _weaponsHeld.clear();
            Enter(scene);
        }
        const GameController* controller = GameController::instance();
        const std::string state = controller ? std::string(GameController::StateName(controller->state())) : "none";
        const bool playing = controller && controller->state() == GameController::State::Playing;
        Level* level = Current();
        if (state != _state) {
            _state = state;
            std::fprintf(_out, "campaign: frame %d: match state %s\n", frame, state.c_str());
            if (level && controller && controller->state() == GameController::State::Finishing) {
                Reach(*level, Step::LevelEnded);
                CountScores(*level);
                _achievements.LevelFinished(level->scene, level->scoredKills.value_or(0), level->itemsFound.value_or(0),
                                            level->secretsFound.value_or(0));
                level->survivors = Survivors();
                level->enemiesComeBack = EnemiesComeBack();
                level->carried = Carried();
            }
        }
        const Player* player = LocalPlayer();
        // What the first frame in play asked of the device, counted since the frame before.
        if (playing && !_renderLogShown) {
            _renderLogShown = true;
            std::fprintf(_out, "campaign: frame %d: %s\n", frame, Engine::RenderLog::Summary().c_str());
        }
        Engine::RenderLog::Clear();
        if (level && level->played < 0 && playing && player) ReadContent(*level);
        if (level && level->played >= 0) {
            if (const EndSwitch* endSwitch = FixedObjects().endSwitch.get(); endSwitch && endSwitch->isPressed())
                Reach(*level, Step::SwitchPressed);
            // The alarm as the enemies see it: through their own look-up, which the level installs.
            if (EnemyWorld::isAlarmTriggered()) Reach(*level, Step::Alarm);
            if (BossBeaten()) Reach(*level, Step::BossBeaten);
        }
        for (const auto& door : FixedObjects().doors) {
            const std::string& name = door->sceneObject()->name();
            auto [at, added] = _doors.try_emplace(name, door->isOpen());
            if (!added && at->second != door->isOpen()) {
                at->second = door->isOpen();
                std::fprintf(_out, "campaign: frame %d: door %s %s\n", frame, name.c_str(), door->isOpen() ? "opens" : "shuts");
                if (level && door->isOpen() && door->isLocked) Reach(*level, Step::LockedDoorOpen);
            }
        }
        PressForScreens();
        WatchPickups();
        WatchSecrets();
        WatchBoss();
        CountKills();
        WatchLightning();

        const ActorHealth* health = player ? player->actorHealth.get() : nullptr;
        if (health && health->isDead && !_restartPending) {
            if (ScriptedDeaths() == _deathsTaken) {
                std::fprintf(_out, "campaign: frame %d: the player died\n", frame);
                return false;
            }
            // The script's death: the game restarts the level, which must come back as it was first played.
            _deathsTaken = ScriptedDeaths();
            _restartPending = true;
            std::fprintf(_out, "campaign: frame %d: the player died, as the script asked\n", frame);
        }
        WatchDowned(level);
        if (_restartPending && level && playing && health && !health->isDead) {
            _restartPending = false;
            CheckPutBack(*level);
        }
        if (frame % FramesPerSecond == 0 && player) {
            const Engine::Vector3 p = player->transform()->position();
            std::fprintf(_out, "campaign: second %d: %s, health %.0f, player at (%.2f, %.2f, %.2f), %d enemies, %d kills\n",
                         frame / FramesPerSecond, scene.c_str(), health ? static_cast<double>(health->health) : 0.0, p.x,
                         p.y, p.z, _alive, level ? level->kills : 0);

        }
        return true;
    }

    // The goal is reached once played with the player in it; an entry without play (the episode's end, back to the
    // title) once its menus are up.
    bool goalPlayed() const {
        // The title as the goal: the episode's end, back at its menus after the last entry.
        if (_goal == TitleScene && !_levels.empty() && _scene == TitleScene && TitleMenu::hasInstance()) return true;
        if (_levels.empty() || _levels.back().scene != _goal) return false;
        const Level& last = _levels.back();
        return last.played >= 0 || (last.cutscene && TitleMenu::hasInstance());
    }

    // 0 when every level the road entered before its goal was played to its end with each step its content calls
    // for, in order, and the goal was played; each level's record and each fault are printed.
    int Judge() const {
        int result = 0;
        for (std::size_t i = 0; i < _levels.size(); ++i) {
            const Level& level = _levels[i];
            // Only the goal, where the road stops, may be left unfinished.
            const bool goal = i + 1 == _levels.size() && level.scene == _goal;
            Print(level);
            if (!JudgeLevel(level, goal)) result = 1;
        }
        if (!_achievements.Report(_out)) result = 1;
        if (!goalPlayed()) {
            std::fprintf(_out, "campaign: the road broke: its goal %s was never reached\n", _goal.c_str());
            return 1;
        }
        if (result == 0) {
            const Level& first = _levels.front();
            const int switchAt = first.steps[static_cast<int>(Step::SwitchPressed)];
            const int alarmAt = first.steps[static_cast<int>(Step::Alarm)];
            if (_levels.back().cutscene)
                std::fprintf(_out, "campaign: the road reached %s, the campaign's end, at frame %d (alarm %d frames after "
                                   "the switch in %s)\n",
                             _goal.c_str(), _levels.back().loaded, alarmAt - switchAt, first.scene.c_str());
            else
                std::fprintf(_out, "campaign: the road reached %s in play at frame %d (alarm %d frames after the switch)\n",
                             _goal.c_str(), _levels.back().played, alarmAt - switchAt);
            if (const Player* player = LocalPlayer()) {
                const Engine::Vector3 p = player->transform()->position();
                const Engine::Vector3 f = player->transform()->forward();
                std::fprintf(_out, "campaign: the player stands in %s at (%.2f, %.2f, %.2f) facing (%.2f, %.2f, %.2f)\n",
                             _goal.c_str(), p.x, p.y, p.z, f.x, f.y, f.z);
            }
        }
        return result;
    }

private:
    CampaignAchievements _achievements;  // what the road earns, reported through the game's managers

    // One campaign level on the road: what it holds as it comes into play and what the road did there.
    struct Level {
        std::string scene;
        int loaded = -1;  // the frames it loaded and came into play with the player in it
        int played = -1;
        bool hasSwitch = false;
        bool hasLockedDoor = false;
        bool hasExit = false;
        bool hasBoss = false;
        bool cutscene = false;  // an entry the campaign passes through without play (the episode's end)
        bool nextIsCutscene = false;
        int enemies = 0;  // placed in the level as it came into play
        int spawners = 0;
        int pickups = 0;
        int secrets = 0;
        std::array<int, static_cast<int>(Step::Count)> steps{-1, -1, -1, -1, -1};
        int kills = 0;  // the enemies the road saw die, and the hits and pickups it saw
        int hits = 0;
        int pickupsTaken = 0;
        int secretsSeen = 0;  // secret areas the road saw a player find
        std::vector<std::string> survivors;  // the enemies still standing as the level ended
        bool enemiesComeBack = false;  // played on Nightmare, where dead enemies return and spawners refill
        std::optional<int> scoredKills;  // the score's counts, taken at the level's end
        std::optional<int> itemsFound;
        std::optional<int> secretsFound;
        std::vector<std::string> music;  // the music events fired while it was the scene, in order
        std::string musicCue;  // the level's own music, from its metadata entry
        std::map<std::string, std::pair<bool, bool>> doorsAtStart;  // see Doors()
        int restarts = 0;
        int downs = 0;  // local players downed, and revived, while it was played
        int revives = 0;
        std::string putBackFault;  // what the first restart that failed left out of place
        std::vector<SaveGame::PlayerSave> carried;  // each local player's health and weapons as the level ended
        std::optional<std::string> saveFault;  // the save read back as the next level loaded: empty when sound
    };

    // The enemies still in the fight: alive, with their health in force (a turret the boss's death put out has its
    // health switched off) and, for a turret, switched on.
    static std::vector<std::string> Survivors() {
        std::vector<std::string> names;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) {
            const ActorHealth* health = enemy->health();
            if (!health || health->isDead || !health->enabled() || enemy->hasDied()) continue;
            if (const Turret* turret = enemy->GetComponent<Turret>(); turret && !turret->isActivated()) continue;
            names.push_back(enemy->sceneObject()->name());
        }
        return names;
    }

    // Each local player's health, held weapon and inventory as they stand, in the save's own terms.
    static std::vector<SaveGame::PlayerSave> Carried() {
        std::vector<SaveGame::PlayerSave> carried;
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return carried;
        for (const Player* player : players->GetLocalPlayers()) {
            SaveGame::PlayerSave state;
            const ActorHealth* health = player->actorHealth.get();
            state.playerHealth = health ? health->health : 0;
            if (const PlayerInventory* inventory = player->inventory.get()) {
                state.currentWeaponIndex = inventory->GetWeaponIndex(player->currentWeapon.get());
                for (int i = 0; i < static_cast<int>(inventory->selectableWeapons.size()); ++i)
                    state.inventoryDetails.push_back(
                        {inventory->IsWeaponAvailable(i), inventory->GetAmmoCount(inventory->GetWeaponFromIndex(i))});
            }
            carried.push_back(std::move(state));
        }
        return carried;
    }

    // The save the level's end wrote, read from the save store as the title's slots read it: it must be valid for
    // the local players, name the level that loaded next, and carry each player alive with the weapons and
    // ammunition held as the level ended.
    void ReadSaveBack(Level& level, const std::string& next) {
        const auto fail = [&](std::string what) { level.saveFault = std::move(what); };
        const SaveGameManager* saves = SaveGameManager::instance();
        const GameSession* session = GameSession::instance();
        const bool coop = session && session->gameMode == GameSession::GameMode::Coop;
        const int numPlayers = std::max(1, session ? session->numLocalPlayers : 1);
        // The job starts every game on slot 0.
        const std::shared_ptr<SaveGame> save =
            saves ? Framework::SaveSystem::LoadGameData<SaveGame>(saves->GetSaveSlotIndex(coop, 0)) : nullptr;
        level.saveFault.emplace();
        if (!save) return fail("no save was stored");
        if (!SaveGameManager::IsSaveValid(save, numPlayers)) return fail("the stored save is no valid one");
        if (level.nextIsCutscene && next == TitleScene) {
            // The episode's end writes nothing: the slot keeps the finished level, as the start of it saved it.
            if (save->currentLevel != level.scene)
                return fail("the slot names " + save->currentLevel + " at the episode's end, not " + level.scene);
            std::fprintf(_out, "campaign: frame %d: %s's slot read back at the episode's end: %s, valid\n", _frame,
                         level.scene.c_str(), save->currentLevel.c_str());
            return;
        }
        const LevelMetadata* metadata = LevelMetadata::instance();
        int episode = -1, index = -1;
        const auto entry = metadata ? metadata->GetLevelIndex(level.scene, episode, index) : nullptr;
        const auto following = metadata ? metadata->GetNextLevel(entry) : nullptr;
        if (!following || save->currentLevel != following->sceneName || save->currentLevel != next)
            return fail("the save names " + save->currentLevel + ", the level after it is " +
                        (following ? following->sceneName : std::string("none")) + " and " + next + " loaded");
        std::string carried;
        for (int i = 0; i < numPlayers && i < static_cast<int>(level.carried.size()); ++i) {
            const SaveGame::PlayerSave& held = level.carried[static_cast<std::size_t>(i)];
            const SaveGame::PlayerSave& saved = *save->players[static_cast<std::size_t>(i)];
            const std::string who = "player " + std::to_string(i + 1);
            if (!(saved.playerHealth >= 1)) return fail(who + " is saved with health below 1");
            if (held.playerHealth >= 1 && saved.playerHealth != held.playerHealth)
                return fail(who + " is saved with health " + std::to_string(saved.playerHealth) + ", not the " +
                            std::to_string(held.playerHealth) + " held");
            if (saved.currentWeaponIndex != held.currentWeaponIndex)
                return fail(who + " is saved holding weapon " + std::to_string(saved.currentWeaponIndex) +
                            ", not the " + std::to_string(held.currentWeaponIndex) + " held");
            for (std::size_t w = 0; w < held.inventoryDetails.size(); ++w) {
                const SaveGame::InventorySave& had = held.inventoryDetails[w];
                const SaveGame::InventorySave kept =
                    w < saved.inventoryDetails.size() ? saved.inventoryDetails[w] : SaveGame::InventorySave{};
                if (kept.available != had.available || (had.available && kept.ammoCount != had.ammoCount))
                    return fail(who + "'s weapon " + std::to_string(w) + " is saved " +
                                (kept.available ? "held" : "not held") + " with " + std::to_string(kept.ammoCount) +
                                " rounds, it was " + (had.available ? "held" : "not held") + " with " +
                                std::to_string(had.ammoCount));
                if (had.available) carried += " " + std::to_string(w) + ":" + std::to_string(had.ammoCount);
            }
            carried += " (health " + std::to_string(static_cast<int>(saved.playerHealth)) + ", holding " +
                       std::to_string(saved.currentWeaponIndex) + ")";
        }
        std::fprintf(_out, "campaign: frame %d: %s's save read back: %s next, weapons and rounds%s\n", _frame,
                     level.scene.c_str(), save->currentLevel.c_str(), carried.c_str());
    }

    Level* Current() { return _levels.empty() || _levels.back().scene != _scene ? nullptr : &_levels.back(); }

    // A campaign level enters the road as it loads; a reload of the same level plays on in its entry.
    void Enter(const std::string& scene) {
        const LevelMetadata* metadata = LevelMetadata::instance();
        int episode = -1, index = -1;
        const auto entry = metadata ? metadata->GetLevelIndex(scene, episode, index) : nullptr;
        if (!entry) return;
        if (!_levels.empty() && _levels.back().scene == scene) return;
        if (!_levels.empty() && _levels.back().steps[static_cast<int>(Step::LevelEnded)] >= 0)
            ReadSaveBack(_levels.back(), scene);
        _levels.push_back({});
        _levels.back().scene = scene;
        _levels.back().loaded = _frame;
        _levels.back().musicCue = "Music_" + entry->musicName + "_Start";
        _levels.back().cutscene = entry->isCutscene;
        const auto next = metadata->GetNextLevel(entry);
        _levels.back().nextIsCutscene = next && next->isCutscene;
        if (_levels.size() == 1)
            for (const auto& [where, name] : MusicBeforeTheRoad())
                if (where == scene) _levels.back().music.push_back(name);
        if (_levels.size() > 1) std::fprintf(_out, "campaign: frame %d: the next level loads: %s\n", _frame, scene.c_str());
    }

    // What the level holds, read from its objects as it first comes into play.
    void ReadContent(Level& level) {
        level.played = _frame;
        level.hasSwitch = Engine::FindObjectOfType<EndSwitch>() != nullptr;
        for (const Door* door : Engine::FindObjectsOfType<Door>())
            if (door->isLocked) level.hasLockedDoor = true;
        level.hasExit = Engine::FindObjectOfType<LevelExit>() != nullptr;
        level.hasBoss = Engine::FindObjectOfType<ServerBoss>() != nullptr;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (IsAlive(*enemy)) ++level.enemies;
        level.spawners = static_cast<int>(Engine::FindObjectsOfType<EnemySpawner>().size());
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
            if (pickup->canPickup()) ++level.pickups;
        if (const LevelManager* manager = LevelManager::instance()) level.secrets = manager->secretsInLevel;
        level.doorsAtStart = Doors();
        std::fprintf(_out,
                     "campaign: frame %d: %s is played with the player in it: %d enemies, %d spawners, %d pickups, "
                     "%d secrets%s%s%s%s\n",
                     _frame, level.scene.c_str(), level.enemies, level.spawners, level.pickups, level.secrets,
                     level.hasBoss ? ", a boss" : "", level.hasSwitch ? ", an end switch" : "",
                     level.hasLockedDoor ? ", a locked door" : "", level.hasExit ? ", an exit" : "");
    }

    // Each door but the entrance (which a restart opens at once): whether it is open, and whether the grid node
    // in its doorway is closed.
    static std::map<std::string, std::pair<bool, bool>> Doors() {
        std::map<std::string, std::pair<bool, bool>> doors;
        const Door* entrance = LevelManager::GetDoorWithTag("Entrance");
        const AINodeMap* map = AINodeMap::instance();
        for (const Door* door : Engine::FindObjectsOfType<Door>()) {
            if (door == entrance) continue;
            const auto node = map ? map->GetClosestNode(door->transform()->position()) : nullptr;
            doors[door->sceneObject()->name()] = {door->isOpen(), node && node->closed};
        }
        return doors;
    }

    // After a restart: the level as it first came into play, its doors shut again with their grid nodes closed,
    // its placed enemies alive and its pickups offered, the switch and the alarm off.
    void CheckPutBack(Level& level) {
        ++level.restarts;
        std::string fault;
        const auto add = [&fault](const std::string& what) { fault += (fault.empty() ? "" : "; ") + what; };
        const auto doors = Doors();
        for (const auto& [name, was] : level.doorsAtStart) {
            const auto now = doors.find(name);
            if (now == doors.end()) {
                add("door " + name + " is gone");
                continue;
            }
            if (now->second.first != was.first) add("door " + name + (now->second.first ? " stands open" : " is shut"));
            if (now->second.second != was.second)
                add("door " + name + "'s grid node is " + (now->second.second ? "closed" : "open"));
        }
        int enemies = 0, pickups = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>())
            if (IsAlive(*enemy)) ++enemies;
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>())
            if (pickup->canPickup()) ++pickups;
        if (enemies != level.enemies)
            add(std::to_string(enemies) + " enemies alive, " + std::to_string(level.enemies) + " at the start");
        if (pickups != level.pickups)
            add(std::to_string(pickups) + " pickups offered, " + std::to_string(level.pickups) + " at the start");
        if (const EndSwitch* endSwitch = Engine::FindObjectOfType<EndSwitch>(); endSwitch && endSwitch->isPressed())
            add("the end switch stays pressed");
        if (EnemyWorld::isAlarmTriggered()) add("the alarm stays on");
        std::fprintf(_out, "campaign: frame %d: %s restarted: %d enemies, %d pickups, %d doors as at the start%s%s\n",
                     _frame, level.scene.c_str(), enemies, pickups, static_cast<int>(doors.size()),
                     fault.empty() ? "" : "; not put back: ", fault.c_str());
        if (!fault.empty() && level.putBackFault.empty()) level.putBackFault = fault;
        // The level's record starts again with it, as its score does.
        level.steps.fill(-1);
        level.kills = level.hits = level.pickupsTaken = level.downs = level.revives = level.secretsSeen = 0;
        _wallsBroken.clear();
        _secretsFound.clear();
    }

    // Each local player downed and revived by the game's own revive, printed and counted for the level.
    void WatchDowned(Level* level) {
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return;
        const std::vector<Player*> locals = players->GetLocalPlayers();
        for (std::size_t i = 0; i < locals.size(); ++i) {
            const ActorHealth* health = locals[i]->actorHealth.get();
            const bool downed = health && health->isDowned && !health->isDead;
            bool& was = _downed[static_cast<int>(i)];
            if (downed == was) continue;
            was = downed;
            const bool alive = health && !health->isDead;
            if (downed) std::fprintf(_out, "campaign: frame %d: player %d is downed\n", _frame, static_cast<int>(i) + 1);
            else if (alive)
                std::fprintf(_out, "campaign: frame %d: player %d is revived, health %.0f\n", _frame,
                             static_cast<int>(i) + 1, static_cast<double>(health->health));
            else std::fprintf(_out, "campaign: frame %d: player %d died while downed\n", _frame, static_cast<int>(i) + 1);
            if (!level) continue;
            if (downed) ++level->downs;
            else if (alive) ++level->revives;
        }
    }

    void Reach(Level& level, Step step) {
        int& at = level.steps[static_cast<int>(step)];
        if (at >= 0) return;
        at = _frame;
        std::fprintf(_out, "campaign: frame %d: %s: %s\n", _frame, level.scene.c_str(), StepName(step));
    }

    void Print(const Level& level) const {
        std::string steps;
        for (int i = 0; i < static_cast<int>(Step::Count); ++i) {
            if (level.steps[i] < 0) continue;
            steps += std::string(", ") + StepName(static_cast<Step>(i)) + " at frame " + std::to_string(level.steps[i]);
        }
        std::fprintf(_out, "campaign: level %s: %d kills (%d placed, %d spawners), %d hits, %d of %d pickups taken, "
                           "%d of %d secrets%s\n",
                     level.scene.c_str(), level.kills, level.enemies, level.spawners, level.hits, level.pickupsTaken,
                     level.pickups, level.secretsFound.value_or(0), level.secrets, steps.c_str());
        std::string music;
        for (const std::string& name : level.music) music += " " + name;
        std::fprintf(_out, "campaign: level %s: music%s\n", level.scene.c_str(), music.c_str());
    }

    // Whether the level's record holds what its content calls for; each fault printed. A level the road ended in
    // (the goal) need only have been played.
    bool JudgeLevel(const Level& level, bool goal) const {
        const auto fault = [&](const std::string& what) {
            std::fprintf(_out, "campaign: the road broke in %s: %s\n", level.scene.c_str(), what.c_str());
            return false;
        };
        // A cutscene is no level to play: the story's timeline judges its shots.
        if (level.cutscene) return true;
        if (level.played < 0) return fault("it was never played with the player in it");
        if (goal) {
            if (std::find(level.music.begin(), level.music.end(), level.musicCue) == level.music.end())
                return fault("its music cue " + level.musicCue + " never came");
            return true;
        }
        bool good = true;
        std::vector<Step> wanted;
        if (level.hasBoss) {
            // The boss's death sets the alarm off, which opens the way out to the switch.
            wanted.push_back(Step::BossBeaten);
            wanted.push_back(Step::Alarm);
            if (level.hasLockedDoor) wanted.push_back(Step::LockedDoorOpen);
            if (level.hasSwitch) wanted.push_back(Step::SwitchPressed);
        } else {
            if (level.hasSwitch) {
                wanted.push_back(Step::SwitchPressed);
                wanted.push_back(Step::Alarm);
            }
            if (level.hasLockedDoor) wanted.push_back(Step::LockedDoorOpen);
        }
        wanted.push_back(Step::LevelEnded);
        int previous = -1;
        for (const Step step : wanted) {
            const int at = level.steps[static_cast<int>(step)];
            if (at < 0) {
                good = fault(std::string(StepName(step)) + " never came");
                continue;
            }
            if (at < previous) good = fault(std::string(StepName(step)) + " came before the step ahead of it");
            previous = at;
        }
        if (!level.hasExit) good = fault("it has no level exit");
        if (level.enemies + level.spawners > 0 && level.hits == 0) good = fault("no shot hurt an enemy");
        if (level.enemies + level.spawners > 0 && level.kills == 0) good = fault("no enemy was killed");
        if (level.pickups > 0 && level.pickupsTaken == 0) good = fault("no pickup was taken");
        if (!level.survivors.empty()) {
            std::string names;
            for (const std::string& name : level.survivors) names += " " + name;
            // On Nightmare placed enemies come back after their death and spawners send new batches without end,
            // so a player leaves some standing however well it fights.
            if (level.enemiesComeBack)
                std::fprintf(_out, "campaign: level %s: %zu enemies outlived the road, as enemies come back on "
                                   "Nightmare:%s\n",
                             level.scene.c_str(), level.survivors.size(), names.c_str());
            else
                good = fault(std::to_string(level.survivors.size()) + " enemies outlived the road:" + names);
        }
        if (level.scoredKills && *level.scoredKills != level.kills)
            good = fault("the player's score counts " + std::to_string(*level.scoredKills) + " kills, the level saw " +
                         std::to_string(level.kills));
        if (level.itemsFound && *level.itemsFound != level.pickupsTaken)
            good = fault("the player's score counts " + std::to_string(*level.itemsFound) + " items found, " +
                         std::to_string(level.pickupsTaken) + " pickups were taken");
        // The level's music, the boss's own and its escape music where it has a boss, the alarm's cue where it has
        // a switch, then the level-end music unless the campaign ends with it.
        std::vector<std::string> cues{level.musicCue};
        if (level.hasBoss) cues.insert(cues.end(), {"Music_Boss_Start", "Music_Boss_Escape_Start"});
        if (level.hasSwitch || level.hasBoss) cues.emplace_back("Music_Game_FadeOnAlarm");
        if (!level.nextIsCutscene) cues.emplace_back("Music_Level_End_Start");
        auto heard = level.music.begin();
        for (const std::string& cue : cues) {
            heard = std::find(heard, level.music.end(), cue);
            if (heard == level.music.end()) {
                good = fault("the music cue " + cue + " never came in its order");
                break;
            }
            ++heard;
        }
        if (level.revives < level.downs)
            good = fault(std::to_string(level.downs - level.revives) + " downed players were never revived");
        if (!level.putBackFault.empty()) good = fault("its restart did not put it back: " + level.putBackFault);
        if (!level.saveFault) good = fault("no save was read back as the next level loaded");
        else if (!level.saveFault->empty()) good = fault("its save: " + *level.saveFault);
        if (level.secretsFound && *level.secretsFound != level.secretsSeen)
            good = fault("the score counts " + std::to_string(*level.secretsFound) + " secrets found, the road saw " +
                         std::to_string(level.secretsSeen) + " found");
        if (level.secretsFound && *level.secretsFound > level.secrets)
            good = fault("the score counts " + std::to_string(*level.secretsFound) + " secrets of the level's " +
                         std::to_string(level.secrets));
        return good;
    }

    // The end-of-level screens take the script's pad through their menus; this prints what shows and what the
    // script pressed.
    void PressForScreens() {
        bool pressed = false;
        for (const Engine::GamepadDeviceId id : Engine::GamepadDevices::devices()) {
            const Engine::GamepadDevice* device = Engine::GamepadDevices::Find(id);
            const bool down = device && device->IsPressed(Engine::GamepadDeviceButton::Action1);
            bool& was = _cross[id.value];
            if (down && !was) pressed = true;
            was = down;
        }
        const MenuManagerFactory* factory = MenuManagerFactory::instance();
        const MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        EndOfLevelController* screen = manager ? manager->endOfLevelController.get() : nullptr;
        if (!screen) return;
        const bool offered = _showingContinue;  // a press takes the button away in the frame it is made
        if (screen->isShowingEndOfLevelScreen() != _showingResults) {
            _showingResults = screen->isShowingEndOfLevelScreen();
            if (_showingResults) std::fprintf(_out, "campaign: frame %d: the end-of-level screen shows\n", _frame);
        }
        if (screen->isShowingContinueButton() != _showingContinue) {
            _showingContinue = screen->isShowingContinueButton();
            if (_showingContinue) std::fprintf(_out, "campaign: frame %d: the continue button shows\n", _frame);
        }
        if (pressed && offered)
            std::fprintf(_out, "campaign: frame %d: the script presses continue\n", _frame);
    }

    // At the level's end: the kills, items and secrets the score controller counted for the player, which must
    // match what the level saw (the player is the level's only killer).
    void CountScores(Level& level) {
        if (level.scoredKills) return;
        // Every local player's score: in split screen each kill counts for its killer and each item for its finder,
        // so the level's kills and items are the sums of theirs (a co-op weapon pickup both partners take is two).
        const ScoreController* scores = ScoreController::instance();
        const PlayerManager* players = PlayerManager::instance();
        int kills = 0, items = 0, combo = 0;
        if (scores && players)
            for (const Player* player : players->GetLocalPlayers())
                if (const auto score = player->playerInfo ? scores->GetScore(player->playerInfo) : nullptr) {
                    kills += score->enemiesKilled;
                    items += score->itemsFound;
                    combo = std::max(combo, score->maxCombo);
                }
        level.scoredKills = kills;
        level.itemsFound = items;
        level.secretsFound = scores ? scores->secretsFound : 0;
        const LevelManager* manager = LevelManager::instance();
        std::fprintf(_out, "campaign: frame %d: the player's score: %d kills, best combo %d, items found %d of %d\n",
                     _frame, kills, combo, items, manager ? manager->itemsInLevel : 0);
    }

    // A pickup that stops offering itself has been taken, and so has one that offered itself at the last frame and
    // is gone now (a one-off pickup, such as a weapon lying in the level, removes itself as it is taken); each
    // change of the player's held weapon is printed.
    void WatchPickups() {
        std::set<int> present;
        for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>()) {
            present.insert(pickup->GetInstanceID());
            auto [at, added] =
                _pickups.try_emplace(pickup->GetInstanceID(), SeenPickup{pickup->sceneObject()->name(), pickup->canPickup()});
            if (added || at->second.offered == pickup->canPickup()) continue;
            at->second.offered = pickup->canPickup();
            if (at->second.offered) continue;
            if (Level* level = Current()) ++level->pickupsTaken;
            std::fprintf(_out, "campaign: frame %d: pickup %s taken\n", _frame, pickup->sceneObject()->name().c_str());
        }
        for (auto at = _pickups.begin(); at != _pickups.end();) {
            if (present.count(at->first)) {
                ++at;
                continue;
            }
            if (at->second.offered) {
                if (Level* level = Current()) ++level->pickupsTaken;
                std::fprintf(_out, "campaign: frame %d: pickup %s taken\n", _frame, at->second.name.c_str());
            }
            at = _pickups.erase(at);
        }
        WatchKeptWeaponPickups();
        const Player* player = LocalPlayer();
        Weapon* held = player ? player->currentWeapon.get() : nullptr;
        const std::string name = held ? held->sceneObject()->name() : std::string();
        if (player && name != _held) {
            _held = name;
            std::fprintf(_out, "campaign: frame %d: the player holds %s\n", _frame, name.empty() ? "nothing" : name.c_str());
        }
        if (held && _counted.get() != held) {
            // Each shot of the held weapon is printed, after what the weapon's holder does with it.
            Release();
            _counted = held;
            _holderCall = held->onWeaponFire;
            held->onWeaponFire = [this, holder = _holderCall] {
                if (holder) holder();
                std::fprintf(_out, "campaign: frame %d: shot %d\n", _frame + 1, ++_shots);
            };
        }
    }

    // In co-op a weapon pickup stays offered until both partners hold its weapon, so the first partner's take shows
    // only in that player's inventory: a local player who gains a weapon while standing at an offered pickup of it
    // has taken that pickup. The weapons each player held when first seen are not takes.
    void WatchKeptWeaponPickups() {
        const PlayerManager* players = PlayerManager::instance();
        if (!players) return;
        for (const Player* player : players->GetLocalPlayers()) {
            const PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
            if (!inventory) continue;
            std::vector<bool> now;
            for (int i = 0; i < static_cast<int>(inventory->selectableWeapons.size()); ++i)
                now.push_back(inventory->IsWeaponAvailable(i));
            auto [at, added] = _weaponsHeld.try_emplace(player->GetInstanceID(), now);
            if (added) continue;
            for (int i = 0; i < static_cast<int>(now.size()); ++i) {
                if (!now[i] || (i < static_cast<int>(at->second.size()) && at->second[i])) continue;
                const Engine::Vector3 where = player->transform()->position();
                for (const Pickup* pickup : Engine::FindObjectsOfType<Pickup>()) {
                    const Weapon* weapon = pickup->_rewardedWeapon.get();
                    if (pickup->_rewardType != Pickup::RewardType::Weapon || !pickup->canPickup() || !weapon ||
                        weapon->weaponIndex() != i ||
                        Engine::Distance(pickup->transform()->position(), where) > KeptPickupReach)
                        continue;
                    if (Level* level = Current()) ++level->pickupsTaken;
                    std::fprintf(_out, "campaign: frame %d: pickup %s taken, kept for the partner\n", _frame,
                                 pickup->sceneObject()->name().c_str());
                    break;
                }
            }
            at->second = std::move(now);
        }
    }
    static constexpr float KeptPickupReach = 2.5f;  // metres from a pickup to the player who walked into it

    // The level boss's phases and each hit that counts against its stage, printed.
    void WatchBoss() {
        const ServerBoss* boss = FixedObjects().boss.get();
        if (!boss) return;
        static constexpr const char* Names[] = {"Inactive", "WakingUp", "Active", "Spawning", "Dying", "Dead"};
        const int state = static_cast<int>(boss->state());
        if (state != _bossState && state >= 0 && state < 6)
            std::fprintf(_out, "campaign: frame %d: the boss is %s\n", _frame, Names[state]);
        _bossState = state;
        const std::pair<int, float> health{boss->currentDamageState(), boss->currentHealth()};
        if (health != _bossHealth && health.first == _bossHealth.first && health.second < _bossHealth.second)
            std::fprintf(_out, "campaign: frame %d: hit the boss: stage %d health %.0f to %.0f\n", _frame,
                         health.first + 1, static_cast<double>(_bossHealth.second), static_cast<double>(health.second));
        else if (health.first != _bossHealth.first && _bossHealth.first >= 0)
            std::fprintf(_out, "campaign: frame %d: the boss's stage %d is gone\n", _frame, _bossHealth.first + 1);
        _bossHealth = health;
    }

    // Each breakable wall broken down and each secret area behind one found, printed; the finds are counted for
    // the level.
    void WatchSecrets() {
        for (const auto& wall : FixedObjects().walls) {
            const int id = wall->GetInstanceID();
            if (wall->opened() && _wallsBroken.insert(id).second)
                std::fprintf(_out, "campaign: frame %d: wall %s broken\n", _frame, wall->sceneObject()->name().c_str());
            if (!wall->doorFoundByAPlayer() || !_secretsFound.insert(id).second) continue;
            Level* level = Current();
            const int found = level ? ++level->secretsSeen : 0;
            std::fprintf(_out, "campaign: frame %d: secret %d found behind %s\n", _frame, found,
                         wall->sceneObject()->name().c_str());
        }
    }

    // Gives the counted weapon back its holder's own fire call, so nothing calls this watch once it is gone.
    void Release() {
        if (Weapon* weapon = _counted.get()) weapon->onWeaponFire = _holderCall;
        _counted = nullptr;
        _holderCall = nullptr;
    }

    // A lightning strobe that takes a player strikes it: each new hold of a player is one strike.
    void WatchLightning() {
        std::map<int, std::set<int>> held;
        for (const Lightning* lightning : Engine::FindObjectsOfType<Lightning>()) {
            std::set<int>& now = held[lightning->GetInstanceID()];
            for (const auto& actor : lightning->attacking) {
                const Player* player = actor ? actor->GetComponent<Player>() : nullptr;
                if (!player || !now.insert(player->GetInstanceID()).second) continue;
                const auto before = _lightningHolds.find(lightning->GetInstanceID());
                if (before != _lightningHolds.end() && before->second.count(player->GetInstanceID())) continue;
                const ActorHealth* health = player->actorHealth.get();
                std::fprintf(_out, "campaign: frame %d: lightning strikes %s: health %.0f\n", _frame,
                             player->sceneObject()->name().c_str(), health ? static_cast<double>(health->health) : 0.0);
            }
        }
        _lightningHolds = std::move(held);
    }

    // Each enemy of the level counts once as it dies (the frame after, it leaves the level).
    void CountKills() {
        _alive = 0;
        for (const Enemy* enemy : Engine::FindObjectsOfType<Enemy>()) {
            const ActorHealth* health = enemy->health();
            if (health) {
                auto [at, added] = _healths.try_emplace(enemy->GetInstanceID(), health->health);
                if (!added && health->health < at->second) {
                    if (Level* level = Current()) ++level->hits;
                    std::fprintf(_out, "campaign: frame %d: hit %s: health %.0f to %.0f\n", _frame,
                                 enemy->sceneObject()->name().c_str(), static_cast<double>(at->second),
                                 static_cast<double>(health->health));
                }
                at->second = health->health;
            }
            // The boss's dying sweep kills without the health: the enemy's own death counts as well.
            if (!enemy->hasDied() && (!health || !health->isDead)) {
                ++_alive;
                // One that has come back (on Nightmare the dead do) counts again at its next death.
                _killed.erase(enemy->GetInstanceID());
                continue;
            }
            if (!_killed.insert(enemy->GetInstanceID()).second) continue;
            Level* level = Current();
            const int kills = level ? ++level->kills : 0;
            std::fprintf(_out, "campaign: frame %d: kill %d: %s\n", _frame, kills, enemy->sceneObject()->name().c_str());
        }
    }

    std::string _goal;
    std::FILE* _out;
    std::set<int> _killed;  // the enemies counted, by instance id
    std::map<int, std::set<int>> _lightningHolds;  // the players each lightning held last frame, by instance id
    int _alive = 0;
    std::vector<Level> _levels;  // the campaign levels the road entered, in order
    int _deathsTaken = ScriptedDeaths();  // the script's deaths this watch has seen
    bool _restartPending = false;
    bool _renderLogShown = false;
    std::map<int, bool> _downed;  // whether each local player was downed at the last frame  // the player died as the script asked; the level's restart is awaited
    MusicManager::EventSink _musicSink;
    int _frame = 0;
    std::string _scene;
    std::string _state;
    std::map<std::string, bool> _doors;
    struct SeenPickup {
        std::string name;
        bool offered = false;  // whether it offered itself at the last frame
    };
    std::map<int, SeenPickup> _pickups;  // the scene's pickups, by instance id
    std::map<int, std::vector<bool>> _weaponsHeld;  // each local player's weapons at the last frame, by instance id
    int _bossState = -1;
    std::pair<int, float> _bossHealth{-1, 0};  // the boss's stage and the health left in it at the last frame
    std::set<int> _wallsBroken;  // the breakable walls seen broken, and those whose secret was seen found
    std::set<int> _secretsFound;
    std::string _held;  // the name of the weapon the player held at the last frame
    Engine::Ref<Weapon> _counted;  // the weapon whose shots are being counted
    std::function<void()> _holderCall;  // the counted weapon's own fire call
    std::map<int, float> _healths;  // each enemy's health at the last frame, by instance id
    int _shots = 0;
    std::map<int, bool> _cross;  // Cross held on each pad at the last frame
    bool _showingResults = false;
    bool _showingContinue = false;
};

// Plays the walk: the script's frame 1 is the first frame of play; it runs a second past the script's last line,
// so the player comes to rest. Prints the timeline, the kills and the player's place each second and judges where it
// ended against the exit door ("Exit" tag). 0 when it ends within reach, facing the door; 1 when not, when the
// player died or a wait held the script too long.
int Walk(InputScript& script) {
    RescueState() = {};
    RoadWatch watch({}, stdout);
    for (int frame = 1; script.clock() < script.lastFrame() + FramesPerSecond && !StopSignal::requested(); ++frame)
        if (!StepScript(script, stdout) || !watch.Observe(frame)) return 1;
    const Player* player = LocalPlayer();
    const Engine::SceneObject* door = Engine::SceneObject::FindWithTag("Exit");
    if (!player || !door) {
        std::printf("campaign: the walk has %s\n", player ? "no exit door" : "no player");
        return 1;
    }
    const Engine::Vector3 eye = player->eyePosition();
    const Engine::Vector3 toDoor = door->transform()->position() - eye;
    const float distance = Engine::Magnitude(toDoor);
    Engine::Vector3 forward = player->transform()->forward();
    Engine::Vector3 flat{toDoor.x, 0, toDoor.z};
    forward.y = 0;
    const float facing = Engine::Magnitude(flat) > 0 && Engine::Magnitude(forward) > 0
                             ? Engine::Dot(Engine::Normalize(flat), Engine::Normalize(forward))
                             : 1.0f;
    std::printf("campaign: the walk ended %.2f m from the exit door, facing it by %.2f\n", distance, facing);
    return distance <= DoorReach && facing >= FacingCosine ? 0 : 1;
}

GameStarter* TitleStarter() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    return manager ? manager->gameStarter.get() : nullptr;
}

// The asset folder with the scene files: the engine's own root, and no other, so a run never plays content it was
// not given.
std::filesystem::path FindAssets() {
    std::error_code ignored;
    const std::filesystem::path& root = Engine::Resources::root();
    if (!root.empty() && std::filesystem::is_directory(root / "Scenes", ignored)) return root;
    return {};
}

// Starts the game from the title as its menus do: a new single-player game, or a new co-op game from the
// split-screen menu with its player count, both on slot 0 at the difficulty chosen; with a level, the slot and the
// session are set up as for a new game and that level is loaded in place of the first, as the level select does.
bool StartGame(GameStarter& starter, const CampaignJob::Start& start, int frame, std::FILE* out) {
    const bool coop = start.localPlayers > 1;
    const char* kind = coop ? "co-op" : "single-player";
    GameSession* session = GameSession::instance();
    if (start.level.empty()) {
        std::fprintf(out, "campaign: frame %d: new %s game from the title\n", frame, kind);
        if (coop) starter.StartNewCoopGame(0, start.difficulty);
        else starter.StartNewSinglePlayerGame(0, start.difficulty);
    } else {
        SaveGameManager* saves = SaveGameManager::instance();
        if (!saves || !session) {
            std::fprintf(out, "campaign: the title has no save manager or session to start %s from\n",
                         start.level.c_str());
            return false;
        }
        std::fprintf(out, "campaign: frame %d: new %s game at %s from the level select\n", frame, kind,
                     start.level.c_str());
        saves->SelectSlot(coop, 0);
        if (coop ? static_cast<bool>(saves->GetMultiplayerSaveGame(0))
                 : static_cast<bool>(saves->GetSingleplayerSaveGame(0)))
            saves->Clear(coop, 0);
        if (coop) session->SetupSessionForCoop(start.difficulty);
        else session->SetupSessionForSinglePlayer(start.difficulty);
        starter.playingCoop = coop;
        starter.LoadLevel(start.level);
    }
    // The split-screen menu's player count, written into the session as that menu does; the co-op set-up makes
    // it two.
    if (coop && session) session->numLocalPlayers = start.localPlayers;
    return true;
}

// A new game at the first level goes through the title's screens by pad: main menu, save slot and difficulty, and
// for two players the multiplayer hub's split screen and its new co-op game before the slot. A chosen level (the
// level select) and more than two local players, which the split-screen co-op menu does not offer, are started as
// the game starter starts them.
bool ThroughTheMenus(const CampaignJob::Start& start) { return start.level.empty() && start.localPlayers <= 2; }

// The start of every campaign run: its records cleared, its seed, the asset root, the slower start-up's frames,
// then the first scene. False, with a line, when the asset folder holds no scenes.
bool Boot(const CampaignJob::Start& start, std::FILE* out) {
    Records().Clear();
    if (start.seed) RunSeed::Apply(*start.seed);
    const std::filesystem::path assets = FindAssets();
    if (assets.empty()) {
        std::fprintf(out, "campaign: the asset folder %s holds no scene files\n", Engine::Resources::root().c_str());
        return false;
    }
    Engine::Resources::SetRoot(assets);
    // A slower start-up: the engine runs frames before its first scene, so everything after comes that much later.
    for (int frame = 0; frame < start.bootDelay && !StopSignal::requested(); ++frame)
        Engine::EngineLoop::RunFrame();
    Engine::SceneManager::LoadScene("Boot");
    return true;
}

// One frame of a campaign run with its HUD lines and level records, and a line when the active scene changes;
// the frame's number.
int RunFrame(std::string& scene, std::FILE* out) {
    Engine::EngineLoop::RunFrame();
    HudLog::Frame(out);
    Records().Observe();
    const int now = Engine::Time::frameCount();
    if (const std::string active = Engine::SceneManager::GetActiveScene().name(); active != scene) {
        scene = active;
        std::fprintf(out, "campaign: frame %d: scene %s\n", now, scene.c_str());
    }
    return now;
}

}  // namespace

bool CampaignJob::Aim(Player& player, std::string_view target) {
    PlayerMovement* movement = player.GetComponent<PlayerMovement>();
    const Weapon* weapon = player.currentWeapon.get();
    if (!movement || !movement->lookVector()) return false;
    const Engine::Vector3 from = weapon ? weapon->transform()->position() : player.eyePosition();
    std::optional<Engine::Vector3> direction;
    if (target == InputScript::EnemyTarget) {
        direction = NearestEnemyInSight(from, Arrivals::LeftAlone);
    } else if (target == InputScript::BossTarget) {
        // The boss while it is open, its hits counting only then; what it sends in between.
        if (const std::optional<Engine::Vector3> boss = OpenBoss(); boss && Engine::Magnitude(*boss - from) > 0.01f)
            direction = Engine::Normalize(*boss - from);
        else
            direction = NearestEnemyInSight(from, Arrivals::LeftAlone);
    } else if (target == InputScript::BuddyTarget) {
        // The other local player's body, a metre above its feet.
        const PlayerManager* players = PlayerManager::instance();
        if (players)
            for (const Player* other : players->GetLocalPlayers())
                if (other != &player) {
                    const Engine::Vector3 to = other->transform()->position() + Engine::Vector3(0, 1, 0) - from;
                    if (Engine::Magnitude(to) > 0.01f) direction = Engine::Normalize(to);
                    break;
                }
    } else if (const Engine::SceneObject* object = Engine::SceneObject::Find(target)) {
        const Engine::Vector3 to = object->transform()->position() - from;
        if (Engine::Magnitude(to) > 0.01f) direction = Engine::Normalize(to);
    }
    if (!direction) return false;
    TurnToward(player, *direction);
    return true;
}

int CampaignJob::PlayRoad(InputScript& script, std::FILE* out) {
    RescueState() = {};
    RoadWatch watch(script.goalScene(), out);
    CampaignRoad story(out);
    const int lastFrame = script.lastFrame() + RoadMarginFrames;
    for (int frame = 1; script.clock() < lastFrame && !watch.goalPlayed() && !StopSignal::requested(); ++frame) {
        if (!StepScript(script, out) || !watch.Observe(frame)) return story.Judge(1);
        story.Observe(frame);
    }
    return story.Judge(watch.Judge());
}

bool CampaignJob::ReachFirstLevel(int frames, std::FILE* out) { return ReachFirstLevel(frames, out, Start{}); }

bool CampaignJob::ReachFirstLevel(int frames, std::FILE* out, const Start& start) {
    if (!Boot(start, out)) return false;
    // The music events pass through here on their way to the sound controller while the level is reached.
    MusicBeforeTheRoad().clear();
    MusicManager::EventSink& sink = MusicManager::fireEvent();
    struct Restore {
        MusicManager::EventSink& sink;
        MusicManager::EventSink previous;
        ~Restore() { sink = std::move(previous); }
    } restore{sink, sink};
    sink = [&restore](std::string_view name, int id) {
        MusicBeforeTheRoad().emplace_back(Engine::SceneManager::GetActiveScene().name(), std::string(name));
        return restore.previous ? restore.previous(name, id) : id;
    };
    std::string scene;
    bool started = false;
    bool hasState = false;
    GameController::State state = GameController::State::Initialising;
    std::string firstLevel;
    std::optional<TitleRoad> road;  // the pad's way through the title's screens, when the game starts there
    for (int frame = 0; frame < frames && !StopSignal::requested(); ++frame) {
        Engine::RenderLog::Clear();
        const int now = RunFrame(scene, out);
        if (const GameController* controller = GameController::instance()) {
            if (!hasState || controller->state() != state) {
                hasState = true;
                state = controller->state();
                std::fprintf(out, "campaign: frame %d: match state %s\n", now,
                            std::string(GameController::StateName(state)).c_str());
            }
        } else {
            hasState = false;
        }
        // The title's new-game button, once the title and its menus are up.
        if (!started && scene == TitleScene && TitleMenu::hasInstance()) {
            if (GameStarter* starter = TitleStarter()) {
                if (!start.level.empty()) {
                    firstLevel = start.level;
                } else if (const LevelMetadata* metadata = LevelMetadata::instance();
                           metadata && !metadata->episodes.empty() && !metadata->episodes.front().levels.empty()) {
                    firstLevel = metadata->episodes.front().levels.front()->sceneName;
                }
                if (ThroughTheMenus(start)) {
                    const bool coop = start.localPlayers > 1;
                    std::fprintf(out, "campaign: frame %d: new %s game through the title's menus\n", now,
                                 coop ? "co-op" : "single-player");
                    road.emplace(start.difficulty, out, coop);
                } else if (!StartGame(*starter, start, now, out)) {
                    break;
                }
                started = true;
            }
        }
        if (road) {
            road->Step(now);
            if (road->failed()) break;
        }
        if (hasState && state == GameController::State::Playing && !firstLevel.empty() && scene == firstLevel) {
            if (road && !road->Fault().empty()) {
                std::fprintf(out, "campaign: the road broke: %s\n", road->Fault().c_str());
                return false;
            }
            std::fprintf(out, "campaign: reached Playing in %s at frame %d\n", scene.c_str(), now);
            // What the frame that reached play asked of the device.
            std::fprintf(out, "campaign: %s\n", Engine::RenderLog::Summary().c_str());
            return true;
        }
    }
    std::fprintf(out, "campaign: the road broke: %s, last scene %s, match state %s\n",
                 started ? "the game was started" : "no game was started from the title", scene.c_str(),
                 hasState ? std::string(GameController::StateName(state)).c_str() : "none");
    return false;
}

int CampaignJob::PlayContinue(std::FILE* out, const Start& start) {
    if (!Boot(start, out)) return 1;
    // The story judges what the continue lands in as it judges the end of a whole road: every shot and the credits
    // in order, back at the title, the slot still the finished episode's.
    struct Through {
        bool previous = CampaignRoad::throughCredits();
        Through() { CampaignRoad::throughCredits() = true; }
        ~Through() { CampaignRoad::throughCredits() = previous; }
    } through;
    const bool coop = start.localPlayers > 1;
    CampaignRoad story(out);
    std::optional<TitleRoad> road;
    std::string scene, landed;
    for (int frame = 0; frame < ContinueLimitFrames && !StopSignal::requested(); ++frame) {
        const int now = RunFrame(scene, out);
        if (!road && scene == TitleScene && TitleMenu::hasInstance() && TitleStarter()) {
            std::fprintf(out, "campaign: frame %d: the saved %s game continued through the title's menus\n", now,
                         coop ? "co-op" : "single-player");
            road.emplace(TitleRoad::ContinueFinished{}, out, coop);
        }
        if (!road) continue;
        road->Step(now);
        if (road->failed()) return 1;
        if (!road->done()) continue;
        if (landed.empty()) {
            if (const std::string fault = road->Fault(); !fault.empty()) {
                std::fprintf(out, "campaign: the road broke: %s\n", fault.c_str());
                return 1;
            }
            // The walk into the elevator and the loading screens come first.
            if (scene == TitleScene || scene == "Transition") continue;
            landed = scene;
            if (landed != road->continued()) {
                std::fprintf(out, "story: the road broke: the continue landed in %s, not %s, which the slot names\n",
                             landed.c_str(), road->continued().c_str());
                return 1;
            }
            std::fprintf(out, "story: %7.2f s (frame %d): the title's continue lands in %s, the episode's last entry\n",
                         static_cast<double>(Engine::Time::time()), now, landed.c_str());
        }
        story.Observe(now);
        if (scene == TitleScene && TitleMenu::hasInstance()) break;
    }
    if (landed.empty()) {
        std::fprintf(out, "campaign: the road broke: %s, last scene %s\n",
                     road ? "the continue loaded nothing" : "the title never came up", scene.c_str());
        return 1;
    }
    return story.Judge(0);
}

namespace {

// The road the options ask for, to its exit code.
// In a window with no script, the player plays on from the first level until the window is closed.
int PlayOn(std::FILE* out) {
    std::string scene = Engine::SceneManager::GetActiveScene().name();
    while (!StopSignal::requested()) RunFrame(scene, out);
    return 0;
}

int PlayCampaign(const RunnerOptions& options) {
    CampaignJob::Start start;
    start.level = options.level;
    start.localPlayers = options.localPlayers;
    start.difficulty = options.difficulty;
    start.seed = options.seed;
    start.bootDelay = options.bootDelay;
    if (options.continueGame) return CampaignJob::PlayContinue(stdout, start);
    CampaignRoad::throughCredits() = options.through == "credits";
    if (!CampaignJob::ReachFirstLevel(MinimumFrames, stdout, start)) return 1;
    if (options.inputFile.empty()) return options.window ? PlayOn(stdout) : 0;
    std::string error;
    std::optional<InputScript> script = InputScript::Load(options.inputFile, error);
    if (!script) {
        std::printf("campaign: input script %s: %s\n", options.inputFile.c_str(), error.c_str());
        return 2;
    }
    if (!script->goalScene().empty()) {
        std::printf("campaign: the road to %s by %s: %d events to frame %d\n", script->goalScene().c_str(),
                    options.inputFile.c_str(), script->eventCount(), script->lastFrame());
        return CampaignJob::PlayRoad(*script, stdout);
    }
    std::printf("campaign: walking by %s: %d events to frame %d\n", options.inputFile.c_str(), script->eventCount(),
                script->lastFrame());
    return Walk(*script);
}

}  // namespace

int CampaignJob::Run(const RunnerOptions& options) {
    if (std::string error; !RunnerOptions::CheckContent(options, error)) {
        std::fprintf(stderr, "game: %s\n", error.c_str());
        return 2;
    }
    const StoryLog::Follow story(stdout);
    const int result = PlayCampaign(options);
    if (options.resultsFile.empty()) return result;
    RunResults::Campaign campaign;
    campaign.difficulty = RunnerOptions::DifficultyName(options.difficulty);
    campaign.localPlayers = options.localPlayers;
    campaign.levels = Records().Finish();
    std::string error;
    if (!RunResults::WriteAtomically(options.resultsFile, RunResults::ToJson(campaign, result == 0), error)) {
        std::fprintf(stderr, "game: the results file: %s\n", error.c_str());
        return result == 0 ? 1 : result;
    }
    return result;
}
