// HudLog: the runner's view of the local player's HUD: prints its lines as a player reads them when they change
// (health, ammunition, the centre message, each new line of the feed) and counts the kill lines that reached it.
#pragma once

#include <cstdio>
#include <string>

namespace HudLog {

// After a frame: prints what changed on local player 0's HUD since the last call, each as "hud: ..." (the format
// is in docs/hud.md).
void Frame(std::FILE* out);
// Kill lines ("killer [ICON] victim") the feed showed since the last reset.
int killLinesSeen();
// Whether every one of `kills` counted kills reached the feed; otherwise false with the reason.
bool KillsReachedFeed(int kills, std::string& reason);
// Forgets what was printed, for a new run.
void Reset();

}  // namespace HudLog
