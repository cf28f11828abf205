// RoadWatch: watches one run of a campaign road or walk and prints its timeline: scenes, match states, the switch,
// the alarm, the doors, the music events, the end-of-level screens and the player's health and position each
// second. Each campaign level the road enters is judged on its own, against what that level holds as it comes into
// play.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class RoadWatch {
public:
    // Watches toward `goal`, the scene the road ends in (empty for a walk), printing to `out`.
    RoadWatch(std::string goal, std::FILE* out);
    ~RoadWatch();
    RoadWatch(const RoadWatch&) = delete;
    RoadWatch& operator=(const RoadWatch&) = delete;

    // After each frame of play. False once the player has died.
    bool Observe(int frame);
    // The goal is reached once played with the player in it; an entry without play (the episode's end, back to the
    // title) once its menus are up.
    bool goalPlayed() const;
    // 0 when every level the road entered before its goal was played to its end with each step its content calls
    // for, in order, and the goal was played; each level's record and each fault are printed.
    int Judge() const;

private:
    class Watch;  // the watch's state and its checks, kept with them in RoadWatch.cpp
    std::unique_ptr<Watch> _watch;
};
