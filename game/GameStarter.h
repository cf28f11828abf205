// GameStarter: the one road by which the menus start, load or continue a game, start a match and return every
// player to the title; one sits under each player's menu manager.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"

class MenuManager;

namespace Engine {
class TypeInfo;
}

class GameStarter : public Engine::Behaviour {
public:
    using Action = std::function<void()>;

    static constexpr const char* TransitionScene = "Transition";
    static constexpr const char* LevelCommonTag = "LevelCommon";

    Engine::Ref<MenuManager> menuManager;  // the owner, set in the scene
    bool isLoading = false;                // from the first step of a load until its scene is in
    bool playingCoop = false;              // only decides whether the title's walk-in shows the second player

    void StartNewSinglePlayerGame(int saveSlot, GameSession::Difficulty difficulty);
    void LoadSinglePlayerGame(int saveSlot);
    void ContinueSinglePlayerGame();
    void StartNewCoopGame(int saveSlot, GameSession::Difficulty difficulty);
    void LoadCoopGame(int saveSlot);
    void ContinueCoopGame();
    void StartNewMultiplayerGame(GameSession::Connectivity connectivity, GameSession::GameMode gameMode,
                                 GameSession::MultiplayerMode multiplayerMode, int numPlayers, int numBots,
                                 int fragLimit, const LevelMetadata::MultiplayerLevelDetails& multiplayLevelDetails);
    void StartNewMultiplayerGameImmediate(GameSession::Connectivity connectivity, GameSession::GameMode gameMode,
                                          GameSession::MultiplayerMode multiplayerMode, int numPlayers, int numBots,
                                          int fragLimit,
                                          const LevelMetadata::MultiplayerLevelDetails& multiplayLevelDetails);
    void LoadTitleScreen(bool shouldCheckForLostSaveProgress);
    void DoLoadTitleScreen();
    void CheckForLostSaveProgress(Action onSure);
    void ShowAllLoadingScreens(Action onFinish);

    void LoadFirstLevel();
    void LoadLevel(std::string levelName);
    // Kills the framework routines, replaces the scene by "Transition", destroys the persistent "LevelCommon"
    // object and forgets what the object tracker made.
    void ClearLevel();

    static const Engine::TypeInfo& Type();

private:
    // Both new-game starts: a fresh slot, the session set up, the first level loaded; nothing while a load runs.
    void StartNewGame(bool coop, int saveSlot, GameSession::Difficulty difficulty);
    void Continue(bool isCoop);
    void LoadSlot(bool isCoop, int saveSlot);
    // The starter that survives a return to the title: player 0's.
    GameStarter* TitleReturnStarter();
    void StartRoutineOnSelf(Engine::Enumerator routine);

    Engine::Enumerator HideAllMenusRoutine(Action onFinish);
    Engine::Enumerator ShowAllLoadingScreensRoutine(Action onFinish);
    Engine::Enumerator LoadRoutine(std::string levelName);
    Engine::Enumerator LoadTitleScreenRoutine();
    Engine::Enumerator LoadLevelAfterLoadingScreens(std::string levelName);
    Engine::Enumerator TitleAfterHiddenMenus();
};
