// ScoreLog: the runner's view of the screens between two matches: the score screen and the voting screen of local
// player 0, printed as a person reads them ("score: ..." and "vote: ..." lines, the format in
// docs/scores-and-votes.md), and each poll's counted votes as this peer saw them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace ScoreLog {

// The score screen as shown now: its heading, the map and one line a row; nothing when it is not shown.
std::string DescribeScoreScreen();
// The voting screen as shown now: its heading, each option with the names of the players whose ticks sit under it
// (left to right), and the status line; empty when it is not shown or shows no option.
std::string DescribeVoteScreen();

// After a frame: prints the score and voting screens of local player 0 when what they show changed, and a
// "vote: counted ..." line at the end of each poll. Follow() starts listening to the voting system.
void Follow();
void Frame(std::FILE* out);
// The "vote: counted" lines printed since Follow, in order.
int pollsCounted();
// Whether the map poll's result has been heard since Follow.
bool mapChosen();
// Forgets everything, for a new run.
void Reset();

// Runs frames from the end of play until the match has shown its score screen and, in a networked match, both polls
// of the vote have ended and the next match is loading. On the host the job stands in for the start button: it ends
// each poll once every peer's vote is counted; a scripted voter (a player without a bot brain) presses the first
// option of each poll. False with the reason when a screen never came within the limit.
bool FollowToNextRound(const std::function<void()>& runFrame, bool networked, bool scriptedVoter, int maxFrames,
                       std::string& reason);

}  // namespace ScoreLog
