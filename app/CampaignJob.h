// CampaignJob: the runner's road from boot through the title into the first level's play, and on by a script.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/RunnerOptions.h"
#include "game/GameSessionTypes.h"

class InputScript;
class Player;

class CampaignJob {
public:
    // Boots, starts the game the options choose from the title as its menus do (single-player or co-op, the
    // difficulty, the first level or --level's), and runs until that level is Playing; prints each scene and
    // match-state change with its frame. 0 when Playing was reached, 1 otherwise, 2 when a choice names content
    // the asset folder lacks. The engine is running when called; the caller shuts it down.
    // With an input script it then plays it: a script with a goal scene as the road (PlayRoad), any other as a walk
    // judged by where it ends (within 1 m of the "Exit" door, facing it). With --results, each level played and
    // the outcome are written to the file at the end.
    static int Run(const RunnerOptions& options);

    // How the game is started from the title: the choices of the difficulty, split-screen and level menus.
    struct Start {
        std::string level;  // the level to start at, as the level select does; empty: a new game's first level
        int localPlayers = 1;  // 2 to 4: split-screen co-op, each local player with a player of its own
        GameSessionTypes::Difficulty difficulty = GameSessionTypes::Difficulty::Medium;
        std::optional<int> seed;  // the random seed the run starts from; none: the engine's own
        int bootDelay = 0;  // frames that pass with no scene before the first scene loads, as on a slow start-up
    };

    // The boot, the title and the game started as `start` says, printed to `out`; true once its level (the first
    // one unless `start` names another) is Playing.
    static bool ReachFirstLevel(int frames, std::FILE* out, const Start& start);
    static bool ReachFirstLevel(int frames, std::FILE* out);
    // Plays the script from the first frame of play, running past its end (a minute at most) until its goal scene
    // is played with the player in it; prints the timeline and each level's record to `out`. Each campaign level
    // the road enters is judged against what it holds as it comes into play: before the goal, its end switch, the
    // alarm, its locked door's opening and its end in that order (those it has), a hit and a kill when it holds
    // enemies, a pickup taken when it holds pickups, and the score's kills, items and secrets matching what the
    // road saw. 0 when every level passes and the goal is played; 1 when one fails, or the player died.
    static int PlayRoad(InputScript& script, std::FILE* out);
    // The second run over a finished game's data folder: boots to the title and continues the saved game by pad
    // as a player does (the main menu's continue; in co-op the split-screen menu's load co-op game and the first
    // slot), then follows what the continue loads to its end. 0 when the slot read as the finished episode, the
    // game landed in the scene it names (the episode's last entry) and that entry's shots and credits played back
    // to the title with the slot still finished; 1 otherwise. `start` gives the local players (1 or 2), the seed
    // and the boot delay.
    static int PlayContinue(std::FILE* out, const Start& start);
    // The scripted aim: turns the player's look (yaw on the body, pitch on the look pivot, as the sticks do)
    // straight from the held weapon at the nearest living enemy whose body a ray reaches before the level, a door
    // or a prop (InputScript::EnemyTarget), the other local player (BuddyTarget), the level boss's hit box
    // while it is open and else that enemy (BossTarget), or at the named scene object. Leaves the look alone when there is none;
    // true when it turned to a target.
    static bool Aim(Player& player, std::string_view target);
};
