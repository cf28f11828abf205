// CampaignRoad: the story along the campaign road, as a person would follow it: each level with its play time and
// kills, the tutorial's steps and instructions, each cutscene's shots, the boss level's door cinematic and
// countdown, the credits and the return to the title. Run through the credits (--through credits), it demands every
// step of the episode in order and the save slot read back afterwards as the finished episode.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/Tutorial.h"

class CampaignRoad {
public:
    // Whether the run goes through the credits (--through credits); set by the job before the road.
    static bool& throughCredits();

    explicit CampaignRoad(std::FILE* out);
    ~CampaignRoad();
    CampaignRoad(const CampaignRoad&) = delete;
    CampaignRoad& operator=(const CampaignRoad&) = delete;

    // After each frame of the road.
    void Observe(int frame);
    // The road's verdict so far (0 passes) joined with the story's: through the credits, 1 unless every step came
    // in order and the slot reads as the finished episode. Prints the timeline's summary.
    int Judge(int roadResult) const;

private:
    void Step(const std::string& what);
    void WatchLevel();
    void WatchCutscene();
    void WatchInstructions();
    std::string Carried() const;

    std::FILE* _out;
    int _frame = 0;
    std::string _scene;
    std::vector<std::string> _steps;  // what happened, in order
    bool _inPlay = false;
    bool _ended = false;
    bool _doorCinematic = false;
    bool _bossBeaten = false;
    bool _countdown = false;
    int _shot = -1;
    bool _creditsRolling = false;
    float _creditsStarted = 0;
    bool _atTitle = false;
    std::string _carriedOut;    // what the players held as the last level ended
    std::string _carriedFrom;   // that level
    std::vector<std::string> _faults;
    decltype(Tutorial::stepStarted) _tutorialStep;  // the hooks this road replaced, given back as it ends
    decltype(Tutorial::elevatorReached) _tutorialEnd;
    std::vector<std::string> _bossLevels;    // scenes that held a boss
    std::vector<std::string> _tutorialLevels;  // scenes that held a tutorial
    std::vector<std::string> _instructions;    // each local player's instruction on screen at the last frame
    std::string _firstScene;
};
