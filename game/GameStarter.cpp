// Starting, loading and continuing games and returning to the title: the save slot, the session, the loading
// screens, clearing the running level and the asynchronous load.
#include "game/GameStarter.h"

#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "framework/DebugUtils.h"
#include "framework/ObjectTracker.h"
#include "framework/Routine.h"
#include "framework/SaveGameManager.h"
#include "game/GameSession.h"
#include "menus/DialogController.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"
#include "multiplayer/Multiplayer.h"
#include "player/PlayerManager.h"
#include "rendering/QualityController.h"

namespace {

using Option = MenuManager::MenuChangeOption;

// Turns a menu choice into a running level or a return to the title scene. A start picks a save
// slot or match settings, fills in the GameSession and calls LoadLevel(), whose coroutine waits
// for the loading screens of all menu managers, clears the old level and awaits the new scene. The
// way to the title first hides the menus and regenerates the managers, then shows the screens and
// clears in the same way. StartNewGame() and LoadSlot() refuse while isLoading is set, so each
// path that ends a load has to clear it.
int MenuManagerCount() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->Count() : 0;
}

// Does nothing without a factory. MenuManagerCount() is 0 in that case too, so a routine that
// counts finished managers against it ends at once instead of waiting forever.
void ForEachMenuManager(const std::function<void(MenuManager&)>& action) {
    if (const MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->ForEachMenuManager(action);
}

// The scene name of a saved level, when it is a campaign entry of the metadata; empty otherwise. The title scene,
// which ends an episode, is no level to continue at.
std::string CampaignScene(const std::string& savedLevel) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    // GetLevelIndex() reports the position through these two; only the entry it returns is used
    // here.
    int episode = -1, level = -1;
    const auto entry = metadata ? metadata->GetLevelIndex(savedLevel, episode, level) : nullptr;
    // The entry is tested first because it can be non-null only when the metadata is, which makes
    // the metadata-> behind it valid. The name returned is the metadata's own, not the saved text.
    return entry && entry->sceneName != metadata->titleScreenSceneName ? entry->sceneName : std::string();
}

}  // namespace

const Engine::TypeInfo& GameStarter::Type() {
    static const auto info = Engine::TypeInfo::Define<GameStarter, Engine::Behaviour>("GameStarter")
                                 .Field("menuManager", &GameStarter::menuManager)
                                 .Field("isLoading", &GameStarter::isLoading)
                                 .Field("playingCoop", &GameStarter::playingCoop);
    return info;
}

// The load and title routines start here as coroutines of this behaviour, not as framework
// routines: ClearLevel() kills all of those in the middle of a load, and the load has to carry on
// past it.
void GameStarter::StartRoutineOnSelf(Engine::Enumerator routine) { StartCoroutine(std::move(routine)); }

void GameStarter::CheckForLostSaveProgress(Action onSure) {
    const GameSession* session = GameSession::instance();
    // With no player manager, or in a multiplayer match, there is no progress to ask about, so the
    // action runs at once, before this call returns. Otherwise it runs later, from the dialog, and
    // callers must capture nothing that may be gone by then.
    if (!PlayerManager::hasInstance() || (session && session->gameMode == GameSession::GameMode::Multiplayer)) {
        if (onSure) onSure();
        return;
    }
    MenuManager* manager = menuManager.get();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    // Without a dialog the action is dropped, not run: progress is not thrown away without the
    // player's consent.
    if (!dialog) {
        DebugUtils::LogError("GameStarter: no dialog to ask about unsaved progress; nothing is started");
        return;
    }
    dialog->ShowDialog("UI_UNSAVED_PROGRESS", DialogController::DialogType::OkBack, std::move(onSure), {},
                       "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre, Option::None);
}

void GameStarter::StartNewSinglePlayerGame(int saveSlot, GameSession::Difficulty difficulty) {
    DebugUtils::LogDebug("loading ", isLoading);
    StartNewGame(false, saveSlot, difficulty);
}

void GameStarter::StartNewCoopGame(int saveSlot, GameSession::Difficulty difficulty) {
    StartNewGame(true, saveSlot, difficulty);
}

void GameStarter::StartNewGame(bool coop, int saveSlot, GameSession::Difficulty difficulty) {
    playingCoop = coop;
    // Guarded for both kinds, so a second press during a load starts nothing.
    if (isLoading) return;
    SaveGameManager* saves = SaveGameManager::instance();
    GameSession* session = GameSession::instance();
    if (!saves || !session) {
        DebugUtils::LogError("GameStarter: a new game needs the save manager and the session");
        return;
    }
    saves->SelectSlot(coop, saveSlot);
    // Co-op saves are kept among the multiplayer saves, so the kind decides which getter is asked.
    // An existing save in the slot is cleared before the session is set up, and the new game does
    // not inherit its progress.
    const bool saved = coop ? static_cast<bool>(saves->GetMultiplayerSaveGame(saveSlot))
                            : static_cast<bool>(saves->GetSingleplayerSaveGame(saveSlot));
    if (saved) saves->Clear(coop, saveSlot);
    if (coop)
        session->SetupSessionForCoop(difficulty);
    else
        session->SetupSessionForSinglePlayer(difficulty);
    LoadFirstLevel();
}

void GameStarter::LoadSinglePlayerGame(int saveSlot) { LoadSlot(false, saveSlot); }
void GameStarter::LoadCoopGame(int saveSlot) { LoadSlot(true, saveSlot); }

void GameStarter::LoadSlot(bool isCoop, int saveSlot) {
    playingCoop = isCoop;
    if (isLoading) return;
    SaveGameManager* saves = SaveGameManager::instance();
    if (!saves) return;
    // The slot has to be selected before Continue(), which takes no slot number and reads the
    // manager's current save of that kind.
    saves->SelectSlot(isCoop, saveSlot);
    const auto save = isCoop ? saves->GetMultiplayerSaveGame(saveSlot) : saves->GetSingleplayerSaveGame(saveSlot);
    // An empty slot only logs and leaves the player where they are, while a save whose level is
    // unknown gets as far as Continue() and ends at the title.
    if (!save) {
        DebugUtils::LogError("Trying to load a slot that doesn't exist!");
        return;
    }
    Continue(isCoop);
}

void GameStarter::ContinueSinglePlayerGame() { Continue(false); }
void GameStarter::ContinueCoopGame() { Continue(true); }

void GameStarter::Continue(bool isCoop) {
    playingCoop = isCoop;
    SaveGameManager* saves = SaveGameManager::instance();
    GameSession* session = GameSession::instance();
    // A missing save manager gives a null save, a null save gives an empty scene name, and the one
    // test below catches both along with an unknown level.
    const auto save = !saves ? nullptr : isCoop ? saves->currentMultiplayerSave() : saves->currentSingleplayerSave();
    // The saved level comes from the preference store: only a campaign entry the metadata knows is loaded.
    const std::string scene = save ? CampaignScene(save->currentLevel) : std::string();
    if (!session || scene.empty()) {
        DebugUtils::LogError("The selected slot holds no game to continue; returning to the title");
        isLoading = false;
        LoadTitleScreen(false);
        return;
    }
    // The difficulty comes from the save, so a continued game keeps the one it was started with.
    if (isCoop) session->SetupSessionForCoop(save->difficulty);
    else session->SetupSessionForSinglePlayer(save->difficulty);
    LoadLevel(scene);
}

void GameStarter::StartNewMultiplayerGame(GameSession::Connectivity connectivity, GameSession::GameMode gameMode,
                                          GameSession::MultiplayerMode multiplayerMode, int numPlayers, int numBots,
                                          int fragLimit,
                                          const LevelMetadata::MultiplayerLevelDetails& multiplayLevelDetails) {
    const Engine::Ref<GameStarter> self(this);
    // The details are copied because the dialog may answer long after the caller's reference has
    // ended. The starter is held through a Ref for the same reason and looked up again when the
    // answer comes.
    const LevelMetadata::MultiplayerLevelDetails details = multiplayLevelDetails;
    CheckForLostSaveProgress([=] {
        if (GameStarter* starter = self.get())
            starter->StartNewMultiplayerGameImmediate(connectivity, gameMode, multiplayerMode, numPlayers, numBots,
                                                      fragLimit, details);
    });
}

void GameStarter::StartNewMultiplayerGameImmediate(
    GameSession::Connectivity connectivity, GameSession::GameMode gameMode,
    GameSession::MultiplayerMode multiplayerMode, int numPlayers, int numBots, int fragLimit,
    const LevelMetadata::MultiplayerLevelDetails& multiplayLevelDetails) {
    playingCoop = gameMode == GameSession::GameMode::Coop;
    DebugUtils::Log("Starting multiplayer game ", Engine::EnumToString(gameMode));
    GameSession* session = GameSession::instance();
    if (!session) return;
    session->SetupSessionForMultiplayer(gameMode, multiplayerMode, connectivity, numPlayers, numBots, fragLimit);
    // Co-op ignores the level details and begins at the first campaign level; a versus match loads
    // the named map. SinglePlayer matches neither branch, so the session is set up but nothing is
    // loaded.
    if (gameMode == GameSession::GameMode::Coop) LoadFirstLevel();
    else if (gameMode == GameSession::GameMode::Multiplayer) LoadLevel(multiplayLevelDetails.sceneName);
}

void GameStarter::LoadFirstLevel() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    // The order of the tests matters: each front() is reached only after its list is known not to
    // be empty, and the last test rejects a null level entry.
    if (!metadata || metadata->episodes.empty() || metadata->episodes.front().levels.empty() ||
        !metadata->episodes.front().levels.front()) {
        DebugUtils::LogError("The level metadata names no first level; nothing is loaded");
        return;
    }
    LoadLevel(metadata->episodes.front().levels.front()->sceneName);
}

void GameStarter::LoadLevel(std::string levelName) {
    // From the title the load waits for the elevator animation and starts in its callback;
    // anywhere else it starts directly.
    if (TitleMenu* title = TitleMenu::instance()) {
        if (MenuManager* manager = menuManager.get()) manager->Hide({Option::DoNotFadeInBlur, Option::DoNotFadeOutBlur});
        const Engine::Ref<GameStarter> self(this);
        title->PlayEnterElevatorAnimation(
            [self, levelName] {
                if (GameStarter* starter = self.get())
                    starter->StartRoutineOnSelf(starter->LoadLevelAfterLoadingScreens(levelName));
            },
            playingCoop);
        return;
    }
    StartRoutineOnSelf(LoadLevelAfterLoadingScreens(std::move(levelName)));
}

// The name is taken by value because a coroutine keeps its parameters across suspensions, and a
// reference could outlive the caller's string. The screens come first so that they cover the
// clearing of the level.
Engine::Enumerator GameStarter::LoadLevelAfterLoadingScreens(std::string levelName) {
    co_yield ShowAllLoadingScreensRoutine(nullptr);
    co_yield LoadRoutine(levelName);
}

void GameStarter::ShowAllLoadingScreens(Action onFinish) {
    StartRoutineOnSelf(ShowAllLoadingScreensRoutine(std::move(onFinish)));
}

Engine::Enumerator GameStarter::ShowAllLoadingScreensRoutine(Action onFinish) {
    // The counter is shared with the callbacks, so it stays valid even if one of them fires after
    // this routine is gone. With two managers the loop waits at 0 and 1 and goes on at 2.
    auto shown = std::make_shared<int>(0);
    ForEachMenuManager([shown](MenuManager& manager) { manager.ShowLoadingScreen([shown] { ++*shown; }, true); });
    while (*shown < MenuManagerCount()) co_yield nullptr;
    if (onFinish) onFinish();
}

Engine::Enumerator GameStarter::HideAllMenusRoutine(Action onFinish) {
    auto hidden = std::make_shared<int>(0);
    ForEachMenuManager([hidden](MenuManager& manager) {
        // A closed manager has no menu to dismiss, so it counts as hidden at once; waiting for its
        // callback could hang the loop.
        if (!manager.isOpen()) {
            ++*hidden;
            return;
        }
        // Set before Hide(), so that a menu dismissed immediately is still counted.
        manager.menuDismissedTempAction = [hidden] { ++*hidden; };
        manager.Hide({Option::DoNotFadeOutBlur});
    });
    while (*hidden < MenuManagerCount()) co_yield nullptr;
    if (onFinish) onFinish();
}

Engine::Enumerator GameStarter::LoadRoutine(std::string levelName) {
    isLoading = true;
    DebugUtils::Log("Loading level ", levelName);
    co_yield nullptr;
    ClearLevel();
    const std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(levelName);
    if (!load) {
        // An unknown scene never completes: the flag is cleared and the players go back to the title.
        isLoading = false;
        DebugUtils::LogError("The level ", levelName, " could not be loaded; returning to the title");
        DoLoadTitleScreen();
        co_return;
    }
    co_yield load;
    isLoading = false;
}

void GameStarter::ClearLevel() {
    // Framework routines stop before the scene goes, so none is left to run against objects of the
    // old level.
    Routine::KillAllRoutines();
    Engine::SceneManager::LoadScene(TransitionScene);
    // The quality controller sits on LevelCommon: taken before the destroy hides it, used while it still exists
    // (the object goes at the end of the frame).
    QualityController* quality = QualityController::instance();
    if (Engine::SceneObject* levelCommon = Engine::SceneObject::FindWithTag(LevelCommonTag))
        Engine::Object::Destroy(levelCommon);
    // What the tracker made lives under the persistent holder and would outlast the level.
    ObjectTracker::Clear();
    // Split screen draws every view, so it runs a quality level lower.
    if (quality) {
        const GameSession* session = GameSession::instance();
        // Two or more local players give -1; one player, or no session, gives 0.
        quality->SetToDefaultQuality(session && session->numLocalPlayers >= 2 ? -1 : 0);
    }
}

void GameStarter::LoadTitleScreen(bool shouldCheckForLostSaveProgress) {
    if (!shouldCheckForLostSaveProgress) {
        DoLoadTitleScreen();
        return;
    }
    const Engine::Ref<GameStarter> self(this);
    CheckForLostSaveProgress([self] {
        if (GameStarter* starter = self.get()) starter->DoLoadTitleScreen();
    });
}

GameStarter* GameStarter::TitleReturnStarter() {
    const MenuManager* own = menuManager.get();
    // Player 0's starter, or one without a manager, answers with itself. That also ends the
    // hand-over in DoLoadTitleScreen(), where the chosen starter runs the same test again.
    if (!own || own->playerIndex() <= 0) return this;
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* first = factory ? factory->GetMenuManager(0) : nullptr;
    GameStarter* starter = first ? first->gameStarter.get() : nullptr;
    return starter ? starter : this;
}

void GameStarter::DoLoadTitleScreen() {
    // Another player's manager goes when the managers shrink to one: player 0's starter runs the return.
    if (GameStarter* survivor = TitleReturnStarter(); survivor != this) {
        survivor->DoLoadTitleScreen();
        return;
    }
    // Any state but Disconnected is ended, so a connection still being made does not follow the
    // player to the title.
    if (Multiplayer::connectionState() != Multiplayer::ConnectionState::Disconnected) Multiplayer::Disconnect();
    StartRoutineOnSelf(TitleAfterHiddenMenus());
}

Engine::Enumerator GameStarter::TitleAfterHiddenMenus() {
    // The menus are hidden while the old managers still exist, since their callbacks are what the
    // wait counts. The loading screens come after the regeneration, or they would vanish with the
    // managers that showed them.
    co_yield HideAllMenusRoutine(nullptr);
    if (GameSession* session = GameSession::instance()) session->numLocalPlayers = 1;
    if (MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->RegenerateMenuManagers(-1);
    co_yield ShowAllLoadingScreensRoutine(nullptr);
    co_yield LoadTitleScreenRoutine();
}

Engine::Enumerator GameStarter::LoadTitleScreenRoutine() {
    isLoading = true;
    // Has to come before ClearLevel(), which reads the player count to pick the quality: a
    // leftover 2 would lower it for the title.
    if (GameSession* session = GameSession::instance()) session->numLocalPlayers = 1;
    ClearLevel();
    if (MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->RegenerateMenuManagers(-1);
    const LevelMetadata* metadata = LevelMetadata::instance();
    const std::string title = metadata ? metadata->titleScreenSceneName : std::string();
    const std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(title);
    if (load) co_yield load;
    else DebugUtils::LogError("The title scene \"", title, "\" could not be loaded");
    // Cleared after a failed load as well; left set, it would block every later new game or slot
    // load.
    isLoading = false;
}
