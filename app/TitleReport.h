// TitleReport: what a player would see of the title once the game has booted, read from the game's own objects:
// the scene, each local player's menu on screen with its title, and the music playing.
#pragma once

#include <cstdio>

class TitleReport {
public:
    // Writes the report's lines, each led by "title: ", to `out`; false when the title is not up.
    static bool Print(std::FILE* out);
};
