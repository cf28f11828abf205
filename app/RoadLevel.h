// RoadLevel: one campaign level as the road's watch keeps it: what the level holds as it comes into play, what the
// road did there, and the judgement of the one against the other.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/SaveGame.h"

// One campaign level on the road: what it holds as it comes into play and what the road did there, its record
// printed and judged against what it holds.
struct RoadLevel {
    // A level's steps on the road, in the order they must come.
    enum class Step { SwitchPressed, Alarm, LockedDoorOpen, LevelEnded, BossBeaten, Count };
    static const char* StepName(Step step);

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
    int pickupsTaken = 0;                // takes: in co-op a weapon pickup is taken by each partner
    std::set<int> pickupsGone;           // the level's pickups taken at least once, by instance id
    int secretsSeen = 0;                 // secret areas the road saw a player find
    std::vector<std::string> survivors;  // the enemies still standing as the level ended
    bool enemiesComeBack = false;        // played on Nightmare, where dead enemies return and spawners refill
    std::optional<int> scoredKills;      // the score's counts, taken at the level's end
    std::optional<int> itemsFound;
    std::optional<int> secretsFound;
    std::vector<std::string> music;  // the music events fired while it was the scene, in order
    std::string musicCue;            // the level's own music, from its metadata entry
    std::map<std::string, std::pair<bool, bool>> doorsAtStart;  // each door's open and locked as it came into play
    int restarts = 0;
    int downs = 0;  // local players downed, and revived, while it was played
    int revives = 0;
    std::string putBackFault;                   // what the first restart that failed left out of place
    std::vector<SaveGame::PlayerSave> carried;  // each local player's health and weapons as the level ended
    std::optional<std::string> saveFault;       // the save read back as the next level loaded: empty when sound

    // Prints its record: the kills, hits, pickups and secrets with the steps reached, then the music heard.
    void Print(std::FILE* out) const;
    // Whether the record holds what its content calls for; each fault printed. A level the road ended in (the goal)
    // need only have been played.
    bool Judge(std::FILE* out, bool goal) const;
};
