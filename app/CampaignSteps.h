// CampaignSteps: what the campaign job's scripted roads and walks do and look at each frame: the levels played and
// their records, the level's enemies, boss and fixed objects as the script's waits and aim see them, the scripted
// follower and rescue, and one step of a script.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RunResults.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class Door;
class EndSwitch;
class Enemy;
class InputScript;
class Player;
class SecretDoor;
class ServerBoss;

namespace CampaignSteps {

inline constexpr const char* TitleScene = "MainMenu";
inline constexpr int FramesPerSecond = 60;

Player* LocalPlayer();

// Each campaign level the run plays, with the local players' kills and items, the secrets and the time, taken as
// the level ends or, for the level the run stops in, at the end.
class LevelRecords {
public:
    void Clear();
    // After each frame.
    void Observe();
    // The levels played, the one the run stopped in taken as it stands.
    std::vector<RunResults::Level> Finish();

private:
    static void Take(RunResults::Level& level);

    std::vector<RunResults::Level> _levels;
    bool _open = false;  // the last level is being played
};

LevelRecords& Records();

// The music events fired on the way into the first level's play, with the scene each came in, so the road can
// judge that level's own cues too.
std::vector<std::pair<std::string, std::string>>& MusicBeforeTheRoad();

bool IsAlive(const Enemy& enemy);

// Which enemies a sight search takes in: every living one, or only those that have arrived and been in the fight a
// while (the scripted aim's).
enum class Arrivals { Counted, LeftAlone };

// The nearest living enemy whose body a ray from `from` reaches before the level, a door or a prop: the direction
// toward its body, or nothing when none is in sight.
std::optional<Engine::Vector3> NearestEnemyInSight(const Engine::Vector3& from, Arrivals arrivals = Arrivals::Counted);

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
    bool hadBoss = false;
    bool hadSwitch = false;

    bool Lost() const;  // one of them is gone
};

const LevelObjects& FixedObjects();

// The level's boss while hits on it count: the middle of its hit box, or nothing.
std::optional<Engine::Vector3> OpenBoss();
// Whether the level's boss has gone through its whole death (false in a level without one).
bool BossBeaten();
// The deaths the script has asked for so far; the road's watcher takes each as expected, not as a failure.
int& ScriptedDeaths();
// Whether the session's enemies come back: on Nightmare the dead return and spawners refill without end.
bool EnemiesComeBack();

// Turns the player's look (yaw on the body, pitch on the look pivot, as the sticks do) to the direction.
void TurnToward(Player& player, const Engine::Vector3& aim);

// A partner downed by the level (an enemy's shot), not by the script: the first local player goes to it as a player
// would, turning to it, walking up while farther than 3 m and backing off while the game does not yet see it in
// reach, and holds Cross until it is up. A road cannot foresee such a downing, and a partner left down bleeds out
// and takes the team with it. The script's clock holds meanwhile; the first pad's sticks, trigger and Cross are put
// back as the script left them once the partner is up.
struct Rescuing {
    bool active = false;
    float x = 0, y = 0, trigger = 0;  // the first pad as the script left it
    bool cross = false;
    bool scriptedDown = false;  // the partner is down by the script's own "down" line, which the script revives
};

// One run's rescue, started afresh with each script played.
Rescuing& RescueState();

// Queues the script's next frame, aims for it when the script asks, and runs the frame. False, with the reason
// printed, once the script's waits have held it longer than the limit.
bool StepScript(InputScript& script, std::FILE* out);

}  // namespace CampaignSteps
