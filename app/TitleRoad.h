// TitleRoad: the campaign job's way from the title into a new game by the pad alone, as a player goes: the main
// menu's new game (or, for split-screen co-op, its multiplayer item, the hub's split screen and the new co-op game),
// the first save slot (answering the overwrite question when it holds a game), the difficulty and its start. Each
// press is a pad button through the engine's device input; the road prints each press and fails when a screen it
// must pass was never shown.
// Its other way continues the game an earlier run saved: the main menu's continue (for split-screen co-op, the
// multiplayer item, the hub's split screen, the load co-op game and the first slot), after reading that the save
// it continues names its episode's last entry, the finished episode.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameSessionTypes.h"

struct SaveGame;

class TitleRoad {
public:
    static constexpr int StageLimitFrames = 600;  // ten seconds at most on one screen

    TitleRoad(GameSessionTypes::Difficulty difficulty, std::FILE* out, bool coop = false);
    // The continue road: the finished episode's save, continued.
    struct ContinueFinished {};
    TitleRoad(ContinueFinished, std::FILE* out, bool coop);
    ~TitleRoad();
    TitleRoad(const TitleRoad&) = delete;
    TitleRoad& operator=(const TitleRoad&) = delete;

    // After each frame: looks at player 1's menus and queues the pad's next event for the next frame.
    void Step(int frame);
    // Start was pressed on the difficulty screen (or the continue, or the slot to load) and the game's load
    // began; the road's pad is gone again, so a script's pads take the first places.
    bool done() const { return _stage == Stage::Done; }
    bool failed() const { return _stage == Stage::Failed; }
    // The screens the road saw shown, in order ("PauseMenu", "SelectSlotMenu", "DifficultyMenu"; in co-op
    // "MultiplayerMenu" and "SplitScreenMenu" between the first two; continuing, "PauseMenu" alone, or in co-op
    // the same first four).
    const std::vector<std::string>& screens() const { return _screens; }
    // Empty when every screen was passed by the pad; otherwise what was skipped or where the road stuck.
    std::string Fault() const;
    // Continuing: the scene the continued save names, read as the continue was pressed; empty before.
    const std::string& continued() const { return _continued; }

private:
    enum class Stage {
        Title,
        NewGame,
        Multiplayer,
        SplitScreen,
        NewCoop,
        Slot,
        Overwrite,
        Difficulty,
        Start,
        Nightmare,
        Continue,
        LoadCoop,
        LoadSlot,
        Loading,
        Done,
        Failed
    };

    // Moves the highlight of the shown menu toward the item, pressing Cross once it is on it; true once pressed.
    bool PressItem(const char* menu, const std::string& item, int frame);
    void Queue(int button, bool down);
    void Fail(std::string why);
    void Next(Stage stage);
    // Continuing: true when the save about to be continued names its episode's last entry (kept in _continued);
    // otherwise fails the road. `slotText` is what the slot screen reads for it.
    bool ReadsFinished(const SaveGame* save, const std::string& slotText, int frame);

    GameSessionTypes::Difficulty _difficulty;
    bool _coop = false;
    bool _continue = false;  // the continue road
    std::FILE* _out;
    Stage _stage = Stage::Title;
    int _stageFrames = 0;
    int _pad = 0;            // the road's own pad (a device id), attached once the title is up
    int _held = -1;          // the button held down since the last frame, let go in this one
    int _rest = 0;           // frames to wait before the next press, so the menu takes every one
    int _slot = 0;  // the save slot it plays in
    std::vector<std::string> _screens;
    std::string _fault;
    std::string _continued;
};
