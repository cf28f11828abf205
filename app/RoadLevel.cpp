// A campaign level's record on the road: printed, and judged against what the level holds.
#include "app/RoadLevel.h"

#include <algorithm>

// These words serve both the printed record and the faults, so each must read well before "at
// frame N" and before "never came".
const char* RoadLevel::StepName(Step step) {
    switch (step) {
        case Step::SwitchPressed:
            return "the end switch is pressed";
        case Step::Alarm:
            return "the alarm goes off, as the enemies hear it";
        case Step::LockedDoorOpen:
            return "the locked door opens";
        case Step::LevelEnded:
            return "the level ends";
        case Step::BossBeaten:
            return "the boss is beaten";
        default:
            return "?";
    }
}

void RoadLevel::Print(std::FILE* out) const {
    std::string reached;
    // The steps are printed in the order of the enum, not of their frames; a negative frame means
    // the step was never reached.
    for (int i = 0; i < static_cast<int>(Step::Count); ++i) {
        if (steps[i] < 0) continue;
        reached += std::string(", ") + StepName(static_cast<Step>(i)) + " at frame " + std::to_string(steps[i]);
    }
    // An unset secret count prints as 0 here, whereas Judge skips its secret checks when it is
    // unset.
    std::fprintf(out,
                 "campaign: level %s: %d kills (%d placed, %d spawners), %d hits, %d of %d pickups taken, "
                 "%d of %d secrets%s\n",
                 scene.c_str(), kills, enemies, spawners, hits, static_cast<int>(pickupsGone.size()), pickups,
                 secretsFound.value_or(0), secrets, reached.c_str());
    std::string heard;
    for (const std::string& name : music)
        heard += " " + name;
    std::fprintf(out, "campaign: level %s: music%s\n", scene.c_str(), heard.c_str());
}

// A cutscene, a level never played and a goal run are settled at once. Otherwise the checks go on
// after a fault, so one run prints all it finds, and a single fault is enough to return false.
bool RoadLevel::Judge(std::FILE* out, bool goal) const {
    // Returns false so that a caller can print and fail in one statement; good is never set back
    // to true.
    const auto fault = [&](const std::string& what) {
        std::fprintf(out, "campaign: the road broke in %s: %s\n", scene.c_str(), what.c_str());
        return false;
    };
    // A cutscene is no level to play: the story's timeline judges its shots.
    if (cutscene) return true;
    if (played < 0) return fault("it was never played with the player in it");
    // On a goal run the level's own music cue is the only further demand; the steps, kills, scores
    // and save below are not judged.
    if (goal) {
        if (std::find(music.begin(), music.end(), musicCue) == music.end())
            return fault("its music cue " + musicCue + " never came");
        return true;
    }
    bool good = true;
    std::vector<Step> wanted;
    if (hasBoss) {
        // The boss's death sets the alarm off, which opens the way out to the switch.
        wanted.push_back(Step::BossBeaten);
        wanted.push_back(Step::Alarm);
        if (hasLockedDoor) wanted.push_back(Step::LockedDoorOpen);
        if (hasSwitch) wanted.push_back(Step::SwitchPressed);
    } else {
        // Without a boss the order is reversed: the switch comes first and sets off the alarm. A
        // level with neither switch nor locked door needs only its end.
        if (hasSwitch) {
            wanted.push_back(Step::SwitchPressed);
            wanted.push_back(Step::Alarm);
        }
        if (hasLockedDoor) wanted.push_back(Step::LockedDoorOpen);
    }
    wanted.push_back(Step::LevelEnded);
    int previous = -1;
    for (const Step step : wanted) {
        const int at = steps[static_cast<int>(step)];
        // A missing step leaves previous alone, so the next one is measured against the last step
        // that did come.
        if (at < 0) {
            good = fault(std::string(StepName(step)) + " never came");
            continue;
        }
        // Steps in the same frame are in order, as only a smaller frame is a fault. With frames
        // 900, 880 and 890 only the second is faulted, because previous then moves back to 880.
        if (at < previous) good = fault(std::string(StepName(step)) + " came before the step ahead of it");
        previous = at;
    }
    if (!hasExit) good = fault("it has no level exit");
    // A level with no placed enemies and no spawners is excused from hits and kills.
    if (enemies + spawners > 0 && hits == 0) good = fault("no shot hurt an enemy");
    if (enemies + spawners > 0 && kills == 0) good = fault("no enemy was killed");
    if (pickups > 0 && pickupsTaken == 0) good = fault("no pickup was taken");
    if (!survivors.empty()) {
        std::string names;
        for (const std::string& name : survivors)
            names += " " + name;
        // On Nightmare placed enemies come back after their death and spawners send new batches without end,
        // so a player leaves some standing however well it fights.
        if (enemiesComeBack)
            std::fprintf(out,
                         "campaign: level %s: %zu enemies outlived the road, as enemies come back on "
                         "Nightmare:%s\n",
                         scene.c_str(), survivors.size(), names.c_str());
        else
            good = fault(std::to_string(survivors.size()) + " enemies outlived the road:" + names);
    }
    // The score is compared only when one was recorded; an unset count is no fault.
    if (scoredKills && *scoredKills != kills)
        good = fault("the player's score counts " + std::to_string(*scoredKills) + " kills, the level saw " +
                     std::to_string(kills));
    if (itemsFound && *itemsFound != pickupsTaken)
        good = fault("the player's score counts " + std::to_string(*itemsFound) + " items found, " +
                     std::to_string(pickupsTaken) + " pickups were taken");
    // The level's music, the boss's own and its escape music where it has a boss, the alarm's cue where it has
    // a switch, then the level-end music unless the campaign ends with it.
    std::vector<std::string> cues{musicCue};
    if (hasBoss) cues.insert(cues.end(), {"Music_Boss_Start", "Music_Boss_Escape_Start"});
    if (hasSwitch || hasBoss) cues.emplace_back("Music_Game_FadeOnAlarm");
    if (!nextIsCutscene) cues.emplace_back("Music_Level_End_Start");
    // Each search starts just after the last match, so the cues must come in this order but other
    // music may lie between them: A, X, B satisfies A then B, while B, A does not.
    auto heard = music.begin();
    for (const std::string& cue : cues) {
        heard = std::find(heard, music.end(), cue);
        if (heard == music.end()) {
            good = fault("the music cue " + cue + " never came in its order");
            // Nothing is left to search once a cue is missing, so going on would only blame the
            // cues after it as well.
            break;
        }
        ++heard;
    }
    // Two downs and one revival leave one player to report.
    if (revives < downs) good = fault(std::to_string(downs - revives) + " downed players were never revived");
    if (!putBackFault.empty()) good = fault("its restart did not put it back: " + putBackFault);
    // Three states: unset when no save was read back, empty when the save was right, otherwise the
    // text of what was wrong with it.
    if (!saveFault)
        good = fault("no save was read back as the next level loaded");
    else if (!saveFault->empty())
        good = fault("its save: " + *saveFault);
    if (secretsFound && *secretsFound != secretsSeen)
        good = fault("the score counts " + std::to_string(*secretsFound) + " secrets found, the road saw " +
                     std::to_string(secretsSeen) + " found");
    // Checked apart from the count above, since the score and the road may agree on a number
    // larger than the level holds.
    if (secretsFound && *secretsFound > secrets)
        good = fault("the score counts " + std::to_string(*secretsFound) + " secrets of the level's " +
                     std::to_string(secrets));
    return good;
}
