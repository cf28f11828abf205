// HudLog: the runner's view of the local player's HUD: follows its lines as a player reads them when they change
// (health, ammunition, the centre message, each new line of the feed), printing them when the run asks (--hud),
// and counts the kill lines that reached it.
#pragma once

#include <cstdio>
#include <string>

namespace HudLog {

// After a frame: follows what changed on local player 0's HUD since the last call and, when shown, prints each
// change to `out` as "hud: ..." (the format is in docs/hud.md).
void Frame(std::FILE* out);
// Whether Frame prints the lines; off until a run asks, so a run's results are not mostly HUD lines.
void Show(bool shown);
// Kill lines ("killer [ICON] victim") the feed showed since the last reset.
int killLinesSeen();
// Whether every one of `kills` counted kills reached the feed; otherwise false with the reason.
bool KillsReachedFeed(int kills, std::string& reason);
// Forgets what was seen, for a new run; whether the lines are shown stays.
void Reset();

}  // namespace HudLog
