// The match and level state machine: the states' routines, their entry actions, restart, game over, the end of a
// level and the change to the next one.
#include "game/GameController.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "enemies/AINodeMap.h"
#include "enemies/EnemyWorld.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/network/RoomService.h"
#include "framework/DebugUtils.h"
#include "framework/ObjectTracker.h"
#include "framework/Routine.h"
#include "framework/RoutineUtils.h"
#include "framework/SaveGameManager.h"
#include "game/EndOfLevelController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelManager.h"
#include "game/LevelMetadata.h"
#include "game/MusicManager.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerView.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerTemplateList.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/Actor.h"
#include "player/ActorHealth.h"
#include "player/CameraController.h"
#include "player/CombatNetwork.h"
#include "player/Explosion.h"
#include "player/Player.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"
#include "rendering/DecalManager.h"
#include "services/Ads.h"
#include "services/Orvane.h"

namespace {

using State = GameController::State;
using Option = MenuManager::MenuChangeOption;

const Engine::Color HudYellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

// A scene running without a session counts as an offline single-player game with one local player;
// this lookup and the two like it below agree on that, so the routines need no separate case for
// it.
GameSession::GameMode GameKind() {
    const GameSession* session = GameSession::instance();
    return session ? session->gameMode : GameSession::GameMode::SinglePlayer;
}

GameSession::Connectivity Connectivity() {
    const GameSession* session = GameSession::instance();
    return session ? session->connectivity : GameSession::Connectivity::Offline;
}

bool IsMultiplayerGame() { return GameKind() == GameSession::GameMode::Multiplayer; }

int NumLocalPlayers() {
    const GameSession* session = GameSession::instance();
    return session ? session->numLocalPlayers : 1;
}

// Zero without a factory. The routines that wait for every manager compare their counter with
// this, so with no managers 0 < 0 is false and they go straight on.
int MenuManagerCount() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->Count() : 0;
}

void ForEachMenuManager(const std::function<void(MenuManager&)>& action) {
    if (const MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->ForEachMenuManager(action);
}

MenuManager* MenuManager0() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

void RegenerateMenuManagers(int count) {
    if (MenuManagerFactory* factory = MenuManagerFactory::instance()) factory->RegenerateMenuManagers(count);
}

std::string LoadedSceneName() { return Engine::SceneManager::GetActiveScene().name(); }

// The current level is found by the name of the active scene, not by the save, so the answer
// changes as soon as another scene is loaded.
std::shared_ptr<LevelMetadata::LevelDetails> CurrentLevel() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata ? metadata->GetCurrentLevel(LoadedSceneName()) : nullptr;
}

// Null means that nothing follows the loaded scene; FinishingRoutine and LoadingNextLevelRoutine
// both answer that by going back to the title.
std::shared_ptr<LevelMetadata::LevelDetails> NextLevel() {
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata ? metadata->GetNextLevel(CurrentLevel()) : nullptr;
}

bool IsCoopGame() { return GameKind() == GameSession::GameMode::Coop; }

// Loads each existing local player from the save's record of the same index.
void LoadPlayersFromSave(const SaveGame& save) {
    const PlayerManager* players = PlayerManager::instance();
    if (!players) return;
    // The smaller count wins: two local players and a save with one record load only the first,
    // and the second keeps what it spawned with. Missing players and empty records are skipped one
    // by one.
    const int count = std::min(NumLocalPlayers(), static_cast<int>(save.players.size()));
    for (int i = 0; i < count; ++i) {
        Player* player = players->GetLocalPlayer(i);
        if (player && save.players[i]) player->LoadFromSaveData(*save.players[i]);
    }
}

// Whether the save names the cutscene entry right before the scene's level.
bool SavedJustBefore(const SaveGame& save, const std::string& scene) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    const auto saved = metadata ? metadata->GetCurrentLevel(save.currentLevel) : nullptr;
    // Only a cutscene entry qualifies. A save naming an ordinary level before this one does not
    // count, and StartingRoutine then writes a new save without loading the old one.
    if (!saved || !saved->isCutscene) return false;
    const auto next = metadata->GetNextLevel(saved);
    return next && next->sceneName == scene;
}

}  // namespace

// The call names given to Remote are the same strings the RPC calls further down pass, odd
// spellings included, so renaming a handler means changing both places.
const Engine::TypeInfo& GameController::Type() {
    using G = GameController;
    using Engine::CallableBy;
    static const auto info =
        Engine::TypeInfo::Define<G, Engine::Behaviour>("GameController")
            .Enum(Engine::EnumInfo::Define<G::State>("GameController::State")
                      .Value("Initialising", G::State::Initialising)
                      .Value("Starting", G::State::Starting)
                      .Value("Playing", G::State::Playing)
                      .Value("Finishing", G::State::Finishing)
                      .Value("DisplayScores", G::State::DisplayScores)
                      .Value("LoadingNextLevel", G::State::LoadingNextLevel)
                      .Value("WaitingForPlayers", G::State::WaitingForPlayers)
                      .Value("WaitingForSync", G::State::WaitingForSync))
            .Message("OnApplicationPause", &G::OnApplicationPause)
            .Message("OnMultiplayerHostMigrated", &G::OnMultiplayerHostMigrated)
            // The order is the wire index of each call: keep it. Requests are checked against the participant
            // they name inside their handlers.
            .Remote("OnClientRequestSpawnPosition", &G::OnClientRequestSpawnPosition, CallableBy::Anyone)
            .Remote("OnServerIssueSpawnPosition", &G::OnServerIssueSpawnPosition, CallableBy::Host)
            .Remote("OnMutantRequestRecieved", &G::OnMutantRequestRecieved, CallableBy::Anyone)
            .Remote("OnRemoteSetMutant", &G::OnRemoteSetMutant, CallableBy::Host)
            .Remote("OnRemoteSetMutantNobody", &G::OnRemoteSetMutantNobody, CallableBy::Anyone)
            .Remote("OnGameControllerStateRequested", &G::OnGameControllerStateRequested, CallableBy::Anyone)
            .Remote("OnGameControllerStateReceived", &G::OnGameControllerStateReceived, CallableBy::Host)
            .Remote("OnRemoteGameOver", &G::OnRemoteGameOver, CallableBy::Host)
            .Remote("OnNetworkedExplosionCreated", &G::OnNetworkedExplosionCreated, CallableBy::Anyone,
                    {{3, 0, std::numeric_limits<float>::max()}});
    return info;
}

// The switch has no default, so a compiler can point out a state added without a name; "Unknown"
// is left for values outside the enum.
std::string_view GameController::StateName(State state) {
    switch (state) {
        case State::Initialising: return "Initialising";
        case State::Starting: return "Starting";
        case State::Playing: return "Playing";
        case State::Finishing: return "Finishing";
        case State::DisplayScores: return "DisplayScores";
        case State::LoadingNextLevel: return "LoadingNextLevel";
        case State::WaitingForPlayers: return "WaitingForPlayers";
        case State::WaitingForSync: return "WaitingForSync";
    }
    return "Unknown";
}

// Builds the state machine and ties each state to its routine. OnStateEnter does the one-off work
// of a change, the routine does what takes time, and SetState moves between them.
void GameController::Awake() {
    SingletonBehaviour::Awake();
    // A duplicate stops here and never gets a state machine, which is why Start and SetState test
    // for one.
    if (instance() != this) return;
    _multiplayerView = GetComponent<MultiplayerView>();
    stateMachine = std::make_unique<FSM<State>>(State::Initialising);
    stateMachine->onStateEnter += {this, &GameController::OnStateEnter};
    stateMachine->onStateUpdate[State::Initialising] = {this, &GameController::InitialisingRoutine};
    stateMachine->onStateUpdate[State::Starting] = {this, &GameController::StartingRoutine};
    stateMachine->onStateUpdate[State::Playing] = {this, &GameController::PlayingRoutine};
    stateMachine->onStateUpdate[State::Finishing] = {this, &GameController::FinishingRoutine};
    stateMachine->onStateUpdate[State::DisplayScores] = {this, &GameController::DisplayScoresRoutine};
    stateMachine->onStateUpdate[State::LoadingNextLevel] = {this, &GameController::LoadingNextLevelRoutine};
    stateMachine->onStateUpdate[State::WaitingForPlayers] = {this, &GameController::WaitingForPlayersRoutine};
    stateMachine->onStateUpdate[State::WaitingForSync] = {this, &GameController::WaitingForSyncRoutine};
    _spawnPositionRequests.clear();
    _isRestartingLevel = false;
    AttachLevelToCameras();
    // The enemies' spawners watch for players only while the match is being played.
    EnemyWorld::SetPlayingLookup([] {
        // With no controller in the scene the match counts as being played, so spawners still work
        // in a level run on its own.
        const GameController* controller = instance();
        return !controller || controller->state() == State::Playing;
    });
    // Networked projectiles tell the other peers of their explosions through the registered controller.
    CombatNetwork::createNetworkedExplosion = [](const Engine::SceneObject* explosionTemplate,
                                                 const Engine::Vector3& position, Actor* owner, float damage,
                                                 int weaponIndex) {
        // The controller is looked up at each call instead of being captured, so the hook never
        // holds a pointer to one that is gone.
        if (GameController* controller = instance())
            controller->CreateNetworkedExplosion(explosionTemplate, owner, position, damage, weaponIndex);
    };
}

// Hands the cameras two lookups instead of values. They ask for the level and the controller at
// the moment of use, so they stay right when the next level brings another LevelManager.
void GameController::AttachLevelToCameras() {
    // Missing spawn points keep their place in the list: the transition shots count through all of them.
    CameraController::level.spawnPoints = [] {
        std::vector<Engine::Transform*> points;
        if (const LevelManager* level = LevelManager::instance())
            for (const auto& point : level->spawnPoints())
                points.push_back(point ? point->transform() : nullptr);
        return points;
    };
    CameraController::level.isMatchPlaying = [] {
        const GameController* controller = instance();
        return !controller || controller->state() == State::Playing;
    };
}

void GameController::Start() {
    // Only the registered controller drives the machine; a duplicate has none and is on its way out.
    if (instance() != this || !stateMachine) return;
    // Started in Start, after Awake has registered every state's routine.
    StartCoroutine(stateMachine->UpdateRoutine());
}

void GameController::OnDestroy() {
    // A duplicate going away must not clear the hooks that the registered controller still uses.
    if (instance() == this) {
        CameraController::level = {};
        CombatNetwork::createNetworkedExplosion = nullptr;
    }
    SingletonBehaviour::OnDestroy();
    // Asked after the base class has done its part, so the spawners' lookup is removed only when
    // no controller is registered any more.
    if (!hasInstance()) EnemyWorld::SetPlayingLookup(nullptr);
}

void GameController::SetState(State value) {
    if (stateMachine) stateMachine->state(value);
}

// Runs on each change of state, before `_previousState` is updated at the end, so the code here
// uses `oldState`. The routines read `_previousState` to learn how they were reached.
void GameController::OnStateEnter(State oldState, State newState) {
    DebugUtils::Log("Game controller state changed from ", StateName(oldState), " to ", StateName(newState));
    switch (newState) {
        case State::WaitingForPlayers:
            if (CameraController* cameras = CameraController::instance()) cameras->ShowTransitionCamera();
            // Every manager is hidden in a pass of its own before any loading menu is shown.
            ForEachMenuManager([](MenuManager& manager) { manager.Hide(); });
            ForEachMenuManager([](MenuManager& manager) {
                manager.Show(manager.loadingMenu.get(),
                             {Option::DismissLogo, Option::DoNotFadeInBlur, Option::DoNotBringInLogo});
            });
            break;
        case State::DisplayScores:
            if (GameSession::isMutant()) currentMutantInfo = nullptr;
            if (IsMultiplayerGame()) {
                ScoreController* scores = ScoreController::instance();
                // Only the host sends the scores out, so that all peers end on its numbers.
                if (Multiplayer::isHost() && scores) scores->SendScoresToAllPlayers();
                if (CameraController* cameras = CameraController::instance()) cameras->ShowTransitionCamera();
                // A client that joins while the host is at the scores comes here from
                // WaitingForSync. It gets no winner menu, and DisplayScoresRoutine skips the wait
                // that would give time to read it.
                if (oldState != State::WaitingForSync) {
                    const std::string title = "#!" + (scores ? scores->GetWinnerName() : std::string()) +
                                              Language::Get("UI_MULTIPLAYER_WINNER");
                    ForEachMenuManager([&title](MenuManager& manager) {
                        if (Menu* menu = manager.scoreMenu.get()) {
                            menu->menuName = title;
                            manager.Show(menu, {Option::DoNotFadeInBlur});
                        }
                    });
                }
                // The voting and map menus that follow need a free cursor.
                Engine::Input::cursorLockState(Engine::CursorLockMode::None);
            }
            break;
        case State::Playing:
            currentMutantInfo = nullptr;
            if (!IsMultiplayerGame())
                if (LevelManager* level = LevelManager::instance()) level->StartEntranceSequence(_isRestartingLevel);
            _isRestartingLevel = false;
            break;
        default:
            break;
    }
    // Written last: StartingRoutine uses it to tell an arrival from the previous level, and
    // DisplayScoresRoutine to tell a joiner.
    _previousState = oldState;
}

Engine::Enumerator GameController::InitialisingRoutine() {
    if (LevelManager* level = LevelManager::instance()) level->Reset();
    // Only a networked multiplayer match has others to wait for. The campaign, co-op and an
    // offline match against bots or on a split screen go straight to Starting.
    const bool networkedMatch = IsMultiplayerGame() && Connectivity() != GameSession::Connectivity::Offline;
    SetState(networkedMatch ? State::WaitingForPlayers : State::Starting);
    co_return;
}

// Prepares the level, the players and the save, then either starts play at once or waits until
// every local player has pressed continue. Both ways end in ContinueNextLevel, which sets the
// Playing state.
Engine::Enumerator GameController::StartingRoutine() {
    DebugUtils::LogDebug("Game controller starting routine begin");
    Orvane::LogEvent("play", 0, 0, 0, "", "", "");
    // A campaign level loaded by LoadingNextLevelRoutine, and a restart, come here without passing
    // through Initialising, so the level has to be reset here as well.
    if (LevelManager* level = LevelManager::instance()) level->Reset();
    if (const auto current = CurrentLevel()) ReportLevelStart(current->sceneName);

    PlayerManager* players = PlayerManager::instance();
    // On a restart the first local player still exists, and neither cameras nor players are made
    // again.
    if (players && !players->GetLocalPlayer(0)) {
        if (CameraController* cameras = CameraController::instance()) cameras->CreatePlayerCameras();
        players->SpawnLocalPlayers();
    }

    if (IsMultiplayerGame()) {
        Multiplayer::OnStart();
        if (GameSession* session = GameSession::instance()) session->StartMultiplayer();
    } else {
        const SaveGameManager* saves = SaveGameManager::instance();
        const std::shared_ptr<SaveGame> save = saves ? saves->currentSave() : nullptr;
        const std::string scene = LoadedSceneName();
        // A save that names this very scene holds what the players had on entering it, so it is
        // loaded and not overwritten.
        if (save && save->currentLevel == scene) {
            LoadPlayersFromSave(*save);
        } else if (save && SavedJustBefore(*save, scene)) {
            // Reached through a cutscene: the players keep what they carried into it, and the slot then names
            // this level.
            LoadPlayersFromSave(*save);
            CreateSaveGame();
        } else {
            CreateSaveGame();
        }
    }

    // A restart arrives from Playing and a first level from Initialising: neither has an
    // end-of-level screen up, so there is no button to wait for.
    if (IsMultiplayerGame() || _previousState != State::LoadingNextLevel) {
        ContinueNextLevel();
        co_return;
    }

    // A campaign level reached from the previous one: every local player presses continue. The count is shared
    // with the buttons, which may be pressed after this routine is gone.
    auto continues = std::make_shared<int>(0);
    const int managers = MenuManagerCount();
    // Each manager adds one to the count, by its player's press or at once when it has no screen.
    // With two managers and one press the count is 1 and the loop below keeps waiting.
    ForEachMenuManager([continues, managers](MenuManager& manager) {
        EndOfLevelController* endOfLevel = manager.endOfLevelController.get();
        if (!endOfLevel) {
            ++*continues;  // a manager without the screen cannot hold the others up
            return;
        }
        const Engine::Ref<MenuManager> self(&manager);
        endOfLevel->ShowContinueButton([continues, managers, self] {
            ++*continues;
            // The manager may have gone between the offer and the press, so it is asked for again
            // here. The waiting dialog makes sense only if somebody else still has to press.
            MenuManager* pressed = self.get();
            DialogController* dialog = pressed ? pressed->dialogController.get() : nullptr;
            if (managers > 1 && dialog)
                dialog->ShowDialog("UI_WAITING_FOR_PLAYERS", DialogController::DialogType::None, {}, {},
                                   "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre,
                                   Option::DoNotBringInLogo);
        });
    });
    while (*continues < MenuManagerCount()) co_yield nullptr;

    // Co-op players are not shown this ad. The routine gives the ad one frame before it first asks
    // whether one is showing, then holds the level back until it is gone.
    if (GameKind() == GameSession::GameMode::SinglePlayer) {
        Ads::ShowAd();
        co_yield nullptr;
        while (Ads::isAdShowing()) co_yield nullptr;
    }
    ContinueNextLevel();
}

// The last step of Starting: music, scores, menus and the mutant role are put in order before the
// state turns to Playing.
void GameController::ContinueNextLevel() {
    if (MusicManager* music = MusicManager::instance()) music->StartLevelMusic();
    ScoreController* scores = ScoreController::instance();
    // A client clears its own scores first and then asks the host for the running ones, so someone
    // joining mid-match ends up with the host's numbers and not with zeros.
    if (scores) scores->ResetScores();
    if (IsMultiplayerGame() && !Multiplayer::isHost() && Multiplayer::isConnected() && scores) scores->RequestScores();

    // The open menus are hidden before the managers are regenerated.
    ForEachMenuManager([](MenuManager& manager) { manager.Hide(); });
    RegenerateMenuManagers(-1);

    if (GameSession::isMutant()) {
        // The host, or an offline game, starts the round itself and announces it on the first
        // player's HUD. A client may be joining a round in which somebody already holds the role,
        // so it asks instead.
        if (GameSession::isOffline() || Multiplayer::isHost()) {
            const CameraController* cameras = CameraController::instance();
            HUD* hud = cameras && !cameras->playerHUDs.empty() ? cameras->playerHUDs[0].get() : nullptr;
            if (hud) hud->ShowCenterMessage(Language::Get("HUD_FREE_FOR_ALL"), FreeForAllMessageSeconds, HudYellow);
        }
        else
            RequestMutantState();
    }
    SetState(State::Playing);
}

// Deals with invites that arrive during offline play. It leaves at once in a networked match,
// without a menu manager, or while a menu is open, so the invite dialog never opens on top of
// another menu.
Engine::Enumerator GameController::PlayingRoutine() {
    MenuManager* manager = MenuManager0();
    if (Connectivity() != GameSession::Connectivity::Offline || !manager || manager->isOpen()) co_return;
    GameSession* session = GameSession::instance();
    if (!session) co_return;
    if (session->inviteStatus() == GameSession::InviteStatus::Invited) {
        session->ShowInviteDialog();
        co_return;
    }
    if (session->inviteStatus() == GameSession::InviteStatus::InviteAccepted) {
        // An accepted invite leaves the running game by way of the title screen.
        if (GameStarter* starter = manager->gameStarter.get()) starter->LoadTitleScreen(false);
        // Holds on until the session has dealt with the invite, so the title is not loaded a
        // second time for the same one. The session is checked on each pass because it may
        // disappear during the change.
        while (GameSession::hasInstance() &&
               GameSession::instance()->inviteStatus() == GameSession::InviteStatus::InviteAccepted)
            co_yield nullptr;
    }
}

// Takes one of four ways out: multiplayer tears down its players and goes to the scores, a missing
// next entry goes to the title, a cutscene is loaded without an end-of-level screen, and an
// ordinary level plays its exit sequence first.
Engine::Enumerator GameController::FinishingRoutine() {
    if (IsMultiplayerGame()) {
        // Cameras and players go before the tracked objects are cleared, and the menus shrink to
        // one manager because the scores are shown once, not per player.
        if (CameraController* cameras = CameraController::instance()) cameras->DestroyPlayerCameras();
        if (PlayerManager* players = PlayerManager::instance()) players->DestroyPlayerObjects();
        ObjectTracker::Clear();
        RegenerateMenuManagers(1);
        SetState(State::DisplayScores);
        co_return;
    }

    const auto next = NextLevel();
    if (!next) {
        ReturnToTitleForMissingNextLevel();
        while (state() == State::Finishing) co_yield nullptr;
        co_return;
    }
    // A cutscene follows directly: neither the exit sequence nor DisplayScores takes place, and
    // the change waits only for the loading screen to come in.
    if (next->isCutscene) {
        RegenerateMenuManagers(1);
        if (MenuManager* manager = MenuManager0()) {
            const Engine::Ref<GameController> self(this);
            manager->ShowLoadingScreen(
                [self] {
                    // The callback may arrive late, so it changes the state only if the controller
                    // still exists and is still in Finishing.
                    GameController* controller = self.get();
                    if (controller && controller->state() == State::Finishing)
                        controller->SetState(State::LoadingNextLevel);
                },
                true);
        }
        const GameSession* session = GameSession::instance();
        DebugUtils::Log("Finished the game on ",
                        session ? Engine::EnumToString(session->difficulty) : std::string("Medium"), " difficulty");
        while (state() == State::Finishing) co_yield nullptr;
        co_return;
    }
    LevelManager* level = LevelManager::instance();
    if (level) {
        Engine::Coroutine exit = level->StartExitSequence();
        // The results wait until the exit sequence has run to its end.
        co_yield exit;
    }
    SetState(State::DisplayScores);
}

// Leaves the state as it is. The calling routines stay in a waiting loop afterwards, so the level
// change does not carry on while the title loads.
void GameController::ReturnToTitleForMissingNextLevel() {
    DebugUtils::LogError("The level ", LoadedSceneName(), " has no entry after it; returning to the title");
    RegenerateMenuManagers(1);
    MenuManager* manager = MenuManager0();
    if (!manager) return;
    // The title is loaded from the loading screen's callback, by which time the manager may be
    // gone; the reference lets the callback notice.
    const Engine::Ref<MenuManager> owner(manager);
    manager->ShowLoadingScreen(
        [owner] {
            MenuManager* live = owner.get();
            if (GameStarter* starter = live ? live->gameStarter.get() : nullptr) starter->LoadTitleScreen(false);
        },
        true);
}

// Multiplayer never gets past its own branch, as the vote or the map menus move the match on. The
// campaign waits for every end-of-level screen and then starts loading.
Engine::Enumerator GameController::DisplayScoresRoutine() {
    if (MusicManager* music = MusicManager::instance()) {
        music->StopLevelMusic();
        music->StartLevelEndMusic();
    }
    if (IsMultiplayerGame()) {
        if (_previousState != State::WaitingForSync) co_yield Engine::WaitForSeconds(DisplayScoresWaitSeconds);
        Ads::ShowAd();
        co_yield nullptr;
        const GameSession* session = GameSession::instance();
        // Networked players vote on the next match; offline ones pick a map themselves, from the
        // bot menu if the session has bots and from the split-screen menu otherwise.
        if (Connectivity() != GameSession::Connectivity::Offline) {
            // The vote's result leaves this state through OnMapVotingResults.
            if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) {
                voting->BeginPoll();
                voting->onVotingResults += {this, &GameController::OnMapVotingResults};
            }
            ForEachMenuManager([](MenuManager& manager) {
                if (Menu* menu = manager.votingMenu.get()) manager.Show(menu, {Option::DoNotFadeInBlur});
            });
        } else {
            const bool bots = session && session->numBots > 0;
            ForEachMenuManager([bots](MenuManager& manager) {
                Menu* menu = bots ? manager.botmatchMapMenu.get() : manager.splitScreenDeathmatchMenu.get();
                if (menu) manager.Show(menu, {Option::DoNotFadeInBlur});
            });
        }
        // An offline match leaves through the map menus, which start the next match and replace this controller.
        while (true) co_yield nullptr;
    }

    // Shared with the screens' callbacks, which may run after this routine has ended. With two
    // managers, one of them without a screen, the count begins at 1 and the loop ends when the
    // other one's icon is in.
    auto finished = std::make_shared<int>(0);
    ForEachMenuManager([finished](MenuManager& manager) {
        EndOfLevelController* endOfLevel = manager.endOfLevelController.get();
        if (!endOfLevel) {
            ++*finished;
            return;
        }
        endOfLevel->ShowEndOfLevelScreen([finished] { ++*finished; });
    });
    while (*finished < MenuManagerCount()) co_yield nullptr;
    // The end-of-level screens stay up while the next level loads. StartingRoutine puts the
    // continue button on them afterwards.
    SetState(State::LoadingNextLevel);
}

// The number passed in is not used: LoadingNextLevelRoutine reads the chosen map from the session.
void GameController::OnMapVotingResults(int) {
    if (state() != State::DisplayScores) {
        DebugUtils::LogError("Received results from a map vote but not in display scores?");
        return;
    }
    // The mode poll is followed by the map poll: only the map's result moves on. Every loading screen's callback
    // moves the state on only while it is still DisplayScores, so a late one cannot restart a load.
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) {
        // Leaving before the handler is removed keeps it subscribed for the map poll that comes
        // next.
        if (!voting->isMapPoll()) return;
        voting->onVotingResults -= {this, &GameController::OnMapVotingResults};
    }
    const Engine::Ref<GameController> self(this);
    ForEachMenuManager([self](MenuManager& manager) {
        manager.ShowLoadingScreen(
            [self] {
                GameController* controller = self.get();
                if (controller && controller->state() == State::DisplayScores)
                    controller->SetState(State::LoadingNextLevel);
            },
            true);
    });
}

// Finds the next scene, saves, clears what belongs to the old level and loads the new one by way
// of the transition scene. Where no scene can be loaded it goes back to the title and waits, so
// that no later step runs.
Engine::Enumerator GameController::LoadingNextLevelRoutine() {
    std::string sceneName;
    if (IsMultiplayerGame()) {
        const GameSession* session = GameSession::instance();
        const LevelMetadata* metadata = LevelMetadata::instance();
        sceneName = session ? session->votedMap() : std::string();
        // Only a map the metadata knows is loaded, whatever a host named.
        if (!metadata || !metadata->GetMultiplayerDetails(sceneName)) {
            DebugUtils::LogError("The voted map \"", sceneName, "\" is not a known map; returning to the title");
            MenuManager* manager = MenuManager0();
            if (GameStarter* starter = manager ? manager->gameStarter.get() : nullptr) starter->LoadTitleScreen(false);
            while (true) co_yield nullptr;
        }
    } else {
        // Has to be worked out while the finished level is still the active scene, because
        // CurrentLevel goes by the scene's name and would find something else once the transition
        // scene is loaded.
        const auto next = NextLevel();
        if (!next) {
            ReturnToTitleForMissingNextLevel();
            while (true) co_yield nullptr;
        }
        sceneName = next->sceneName;
        // An episode whose last entry names the title scene ends there: the game starter takes the players back to
        // the title as the pause menu's button does, clearing the level, and the slot keeps the level last played.
        if (const LevelMetadata* metadata = LevelMetadata::instance(); sceneName == metadata->titleScreenSceneName) {
            DebugUtils::Log("The episode is over: back to the title");
            MenuManager* manager = MenuManager0();
            if (GameStarter* starter = manager ? manager->gameStarter.get() : nullptr) starter->LoadTitleScreen(false);
            while (true) co_yield nullptr;
        }
        // The slot is saved under the coming level before the old scene is dropped, while the
        // players who carry things over still exist. StartingRoutine loads them again from a save
        // that names its scene. Without a selected slot nothing is written.
        if (SaveGameManager* saves = SaveGameManager::instance(); saves && saves->IsSaveSlotSelected(IsCoopGame()))
            saves->Save(next);
    }

    ObjectTracker::Clear();
    if (DecalManager* decals = DecalManager::instance()) decals->Reset();
    // The end-of-level screens have already copied their numbers into texts, so clearing the
    // scores here does not change what they show.
    if (ScoreController* scores = ScoreController::instance()) scores->ResetScores();
    if (GameSession* session = GameSession::instance()) session->ResetPlayerReadyMessages();
    Routine::KillAllRoutines();
    co_yield nullptr;

    Engine::SceneManager::LoadScene(GameStarter::TransitionScene);
    co_yield nullptr;

    DebugUtils::Log("Loading next level: ", sceneName);
    const std::shared_ptr<Engine::AsyncOperation> load = Engine::SceneManager::LoadSceneAsync(sceneName);
    if (!load) {
        // The players would wait in the empty transition scene for ever: back to the title instead.
        DebugUtils::LogError("The next level ", sceneName, " could not be loaded; returning to the title");
        MenuManager* manager = MenuManager0();
        if (GameStarter* starter = manager ? manager->gameStarter.get() : nullptr) starter->LoadTitleScreen(false);
        while (true) co_yield nullptr;
    }
    // Resumes when the scene is loaded, so the state below begins in the new level.
    co_yield load;
    // Multiplayer goes back to Initialising, where a networked match waits for its players again.
    // The campaign goes straight to Starting, which sees LoadingNextLevel as the previous state
    // and therefore offers the continue button.
    SetState(IsMultiplayerGame() ? State::Initialising : State::Starting);
}

// Holds a networked match back until every participant is connected and has reported ready. A
// client that has not joined yet is sent to WaitingForSync first.
Engine::Enumerator GameController::WaitingForPlayersRoutine() {
    if (!Multiplayer::isConnected()) {
        // If the session has gone offline in the meantime, there is nobody to wait for and the
        // match simply starts. If it still counts as networked, the player is told of the failed
        // connection and taken to the title.
        if (Connectivity() == GameSession::Connectivity::Offline) {
            SetState(State::Starting);
            co_return;
        }
        MenuManager* manager = MenuManager0();
        DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
        if (dialog) {
            const Engine::Ref<MenuManager> owner(manager);
            dialog->ShowDialog(
                "UI_ERROR_FAILEDTOCONNECT", DialogController::DialogType::Ok,
                [owner] {
                    MenuManager* live = owner.get();
                    if (GameStarter* starter = live ? live->gameStarter.get() : nullptr)
                        starter->LoadTitleScreen(false);
                },
                {}, "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre, Option::None);
        }
        while (true) co_yield nullptr;
    }
    const std::shared_ptr<MultiplayerPlayer> local = Multiplayer::player();
    if (local && local->state == MultiplayerPlayer::ConnectionState::WaitingToJoin) {
        if (!Multiplayer::isHost()) {
            // A client joining a running match learns the host's state first.
            RequestGameControllerState();
            co_return;
        }
        // The host has nobody to ask for a state, so it joins directly.
        Multiplayer::RequestJoin();
    }
    while (true) {
        // Sent again on each pass, so a peer that arrived after an earlier message still hears of
        // this one.
        if (GameSession* session = GameSession::instance()) session->SendPlayerReadyMessage();
        bool allConnected = true;
        for (const auto& participant : Multiplayer::players())
            if (!participant || participant->state != MultiplayerPlayer::ConnectionState::Connected)
                allConnected = false;
        const GameSession* session = GameSession::instance();
        const bool stillWaiting = !allConnected || !session || !session->allPlayersReady();
        // The wait runs in real time and comes between the check and its result: even when all are
        // ready at the first look, the match starts one interval later. Without a session,
        // `stillWaiting` stays true.
        co_yield RoutineUtils::WaitForRealSeconds(WaitingRepeatSeconds);
        if (!stillWaiting) {
            SetState(State::Starting);
            co_return;
        }
    }
}

Engine::Enumerator GameController::WaitingForSyncRoutine() {
    // Asks the host again each time this routine runs, in case an earlier request or answer was
    // lost. The answer, not this routine, moves the state on, through
    // OnGameControllerStateReceived.
    RequestGameControllerState();
    co_yield RoutineUtils::WaitForRealSeconds(WaitingRepeatSeconds);
}

void GameController::EndLevel() {
    // The check makes repeated calls harmless: only the first one, made during play, starts the
    // ending.
    if (state() == State::Playing) SetState(State::Finishing);
}

void GameController::GameOver() {
    const bool offline = Connectivity() == GameSession::Connectivity::Offline;
    // In a networked match only the host decides that the game is over; clients learn of it
    // through OnRemoteGameOver. A second call finds the state already at Finishing.
    if ((!offline && !Multiplayer::isHost()) || state() != State::Playing) return;
    SetState(State::Finishing);
    if (!offline) {
        if (MultiplayerView* view = _multiplayerView.get()) view->RPC("OnRemoteGameOver", RemoteCallMode::Others);
        if (ScoreController* scores = ScoreController::instance()) scores->SendScoresToAllPlayers();
    }
}

// Puts the loaded scene back without loading it again: tracked objects, node counts, every
// object's own restart handler, then the players. Going through Starting from Playing skips the
// continue button.
void GameController::RestartLevel() {
    if (state() != State::Playing) return;
    // Kept until the Playing state is entered, where the entrance sequence reads it.
    _isRestartingLevel = true;
    ObjectTracker::Reset();
    // Counts left by brains that no longer stand on a node (switched off, or gone without letting go) are cleared
    // before the restart message puts the brains back.
    if (AINodeMap* map = AINodeMap::instance()) map->ResetOccupants();
    Engine::SceneObject::SendMessageToAll(Engine::Msg<"OnRestartLevel">, {},
                                          Engine::SendMessageOptions::DontRequireReceiver);
    const SaveGameManager* saves = SaveGameManager::instance();
    // Loaded after the restart message, so that what the objects reset on it does not overwrite
    // the saved players.
    if (const std::shared_ptr<SaveGame> save = saves ? saves->currentSave() : nullptr) LoadPlayersFromSave(*save);
    SetState(State::Starting);
}

void GameController::CreateSaveGame() {
    SaveGameManager* saves = SaveGameManager::instance();
    // Without a selected slot nothing is written; single-player and co-op are asked about
    // separately.
    if (!saves || !saves->IsSaveSlotSelected(IsCoopGame())) return;
    const auto current = CurrentLevel();
    if (!current) {
        DebugUtils::LogWarning("The scene ", LoadedSceneName(), " is no level of the metadata; nothing is saved");
        return;
    }
    saves->Save(current);
}

// Reads the digits from the fourth character on: "E1M8" gives 8 and "E1M10" gives 10, while the
// episode digit is ignored, so "E2M3" gives 3 just as "E1M3" does.
bool GameController::ParseLevelNumber(std::string_view levelName, int& number) {
    // A name shorter than four characters has nothing from its fourth on.
    if (levelName.size() < 4 || levelName.front() != 'E') return false;
    const std::string_view digits = levelName.substr(3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Every character has to be used up, so "E1M1a" is refused. By then `number` may already hold
    // 1, and callers must go by the returned value.
    return error == std::errc() && end == digits.data() + digits.size();
}

void GameController::ReportLevelStart(std::string_view levelName) {
    // The name decides, not the game mode: one beginning with 'E' is reported as a campaign level,
    // any other as multiplayer. An 'E' name without a readable number is not reported at all.
    if (!levelName.empty() && levelName.front() == 'E') {
        int number = 0;
        if (!ParseLevelNumber(levelName, number)) return;
        DebugUtils::Log("Reporting level start: Level Started ", number);
        Orvane::LogEvent("Level Started", number, 0, 0, "", "", "");
        return;
    }
    DebugUtils::Log("Reporting level start: Multiplayer Started");
    // The room service is asked only in a session: an offline match is in no room.
    bool inRoom = false, listed = false;
    if (Multiplayer::backend()) {
        const Engine::RoomClient& client = Engine::RoomService::client();
        inRoom = client.InRoom();
        const auto room = client.currentRoom();
        listed = room && room->isVisible;
    }
    Orvane::LogEvent("Multiplayer Started", 0, 0, 0, RoomKind(inRoom, listed), "", "");
}

// Whether a room is listed matters only inside one: (false, true) still gives "Bot", (true, true)
// "Automatch" and (true, false) "Invite".
std::string GameController::RoomKind(bool inRoom, bool roomIsListed) {
    if (!inRoom) return "Bot";
    return roomIsListed ? "Automatch" : "Invite";
}

// Offline and on the host the callback runs before this returns. A client sends a request and
// queues it, and the callback runs when the host's answer arrives. Without a callback nothing is
// asked for.
void GameController::RequestSpawnPoint(std::shared_ptr<PlayerInfo> playerInfo, SpawnCallback onRequestFulfilled) {
    if (!onRequestFulfilled) return;
    if (Connectivity() == GameSession::Connectivity::Offline || Multiplayer::isHost()) {
        Engine::Vector3 position{0, 0, 0};
        Engine::Quaternion rotation = Engine::QuaternionIdentity;
        GetSpawnPosition(playerInfo, position, rotation);
        onRequestFulfilled(position, rotation);
        return;
    }
    SpawnRequest request{std::move(playerInfo), std::move(onRequestFulfilled)};
    // Sent before it is queued because sending stamps `sentAt`, which has to be in the copy that
    // Update later checks.
    SendSpawnRequest(request);
    _spawnPositionRequests.push_back(std::move(request));
}

void GameController::GetSpawnPosition(const std::shared_ptr<PlayerInfo>& playerInfo, Engine::Vector3& position,
                                      Engine::Quaternion& rotation) const {
    DebugUtils::LogDebug("Calculating spawn position for ", playerInfo ? playerInfo->name() : std::string());
    LevelManager* level = LevelManager::instance();
    Engine::Transform* point = level ? level->GetSpawnPosition(playerInfo) : nullptr;
    // The player is still placed when the level or its points are missing, so the request is
    // always answered.
    if (!point) {
        DebugUtils::LogError("The level has no spawn point; the player starts at the origin");
        position = {0, 0, 0};
        rotation = Engine::QuaternionIdentity;
    } else {
        position = point->position();
        rotation = point->rotation();
    }
    if (IsCoopGame()) {
        int index = 0;
        if (const PlayerManager* players = PlayerManager::instance()) {
            const auto& all = players->GetAllPlayerInfos();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i] == playerInfo) index = static_cast<int>(i);
        }
        // Spreads co-op players over the corners of a square around the point, turned with its
        // rotation. Players 0 to 3 get (-1.5, -1.5), (1.5, -1.5), (-1.5, 1.5) and (1.5, 1.5) in x
        // and z, and player 4 shares the first corner again. A player not in the list counts as
        // index 0.
        const Engine::Vector3 offset{((index % 2) * 2 - 1) * 1.5f, 0.0f, (((index / 2) % 2) * 2 - 1) * 1.5f};
        position += rotation * offset;
    }
    position.x += 0.001f;
    position.z += 0.001f;
}

void GameController::OnApplicationPause(bool paused) {
    // Opens the pause menu only for an offline match in play. A networked one runs on for the
    // others, and the other states have screens of their own.
    if (!paused || state() != State::Playing || Connectivity() != GameSession::Connectivity::Offline) return;
    ForEachMenuManager([](MenuManager& manager) {
        // A manager with a menu already open keeps it.
        if (!manager.isOpen() && manager.pauseMenu) manager.Show(manager.pauseMenu.get());
    });
}

// ---- Match networking: spawn points, the mutant role, a joiner's state, game over, explosions ----

namespace {

// The record of a participant, as the participant manager lists it; none when it lists none.
std::shared_ptr<PlayerInfo> InfoOf(const std::shared_ptr<MultiplayerPlayer>& participant) {
    const PlayerManager* players = PlayerManager::instance();
    if (!players || !participant) return nullptr;
    for (const auto& info : players->GetAllPlayerInfos())
        if (info && info->multiplayerPlayer == participant) return info;
    return nullptr;
}

// Compares the participant objects themselves, not names or indices, so a player who left is not
// mistaken for one who took the same index.
bool InSession(const std::shared_ptr<MultiplayerPlayer>& participant) {
    for (const auto& member : Multiplayer::players())
        if (member == participant) return true;
    return false;
}

}  // namespace

// Remote calls that name a participant must come from that same participant, so no peer can ask in
// another's name. Both have to be present; a refused call is logged, with -1 standing for a
// missing one.
bool GameController::SentByNamed(const std::shared_ptr<MultiplayerPlayer>& named, const char* call) {
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    if (sender && named && sender == named) return true;
    DebugUtils::LogWarning("Game controller: ", call, " from player ", sender ? sender->playerIndex : -1,
                           " names player ", named ? named->playerIndex : -1, "; ignored");
    return false;
}

void GameController::SendSpawnRequest(SpawnRequest& request) {
    // Stamped on each sending, so a repeated request gets the full time again.
    request.sentAt = Engine::Time::realtimeSinceStartup();
    MultiplayerView* view = _multiplayerView.get();
    // The request names the player's own participant where there is one and the local participant
    // otherwise; the host refuses it unless that is also the sender.
    const std::shared_ptr<MultiplayerPlayer> participant =
        request.playerInfo && request.playerInfo->multiplayerPlayer ? request.playerInfo->multiplayerPlayer
                                                                     : Multiplayer::player();
    if (view) view->RPC("OnClientRequestSpawnPosition", RemoteCallMode::Server, participant);
}

void GameController::Update() {
    // An answer names no player: a request the host never answers would take the next one's answer. So one left
    // unanswered too long is dropped and asked again, at the back of the queue.
    if (_spawnPositionRequests.empty() || Multiplayer::isHost()) return;
    const float now = Engine::Time::realtimeSinceStartup();
    // Looking at the front is enough: requests are added at the back as they are sent, so the
    // front one is the oldest.
    if (now - _spawnPositionRequests.front().sentAt < SpawnRequestTimeout) return;
    SpawnRequest stale = std::move(_spawnPositionRequests.front());
    // Taken out before it is asked again, because RequestSpawnPoint appends to the same queue:
    // with A and B waiting and A too old, the queue becomes B, A.
    _spawnPositionRequests.erase(_spawnPositionRequests.begin());
    DebugUtils::LogWarning("Spawn position request for ", stale.playerInfo ? stale.playerInfo->name() : std::string(),
                           " was not answered; asking again");
    RequestSpawnPoint(std::move(stale.playerInfo), std::move(stale.onRequestFulfilled));
}

// The host's side of a spawn request: it works out the place from its own record of the player and
// answers that player alone.
void GameController::OnClientRequestSpawnPosition(std::shared_ptr<MultiplayerPlayer> player) {
    if (!Multiplayer::isHost() || !SentByNamed(player, "OnClientRequestSpawnPosition")) return;
    const std::shared_ptr<PlayerInfo> info = InfoOf(player);
    if (!info) {
        DebugUtils::LogError("Request for spawn point for non existant player!");
        return;
    }
    Engine::Vector3 position{0, 0, 0};
    Engine::Quaternion rotation = Engine::QuaternionIdentity;
    GetSpawnPosition(info, position, rotation);
    DebugUtils::LogDebug("Issuing spawn point to player ", player->playerIndex, " - ", player->name, " at ", position,
                    " / ", rotation);
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnServerIssueSpawnPosition", player, position, rotation);
}

void GameController::OnServerIssueSpawnPosition(Engine::Vector3 spawnPosition, Engine::Quaternion spawnRotation) {
    if (_spawnPositionRequests.empty()) {
        DebugUtils::LogWarning("Spawn position issued from server but not requested!");
        return;
    }
    // Answers carry no name, so each is given to the oldest request still open.
    SpawnRequest request = std::move(_spawnPositionRequests.front());
    // Removed before the callback runs, since the callback may ask for another spawn point and
    // change the queue.
    _spawnPositionRequests.erase(_spawnPositionRequests.begin());
    if (request.onRequestFulfilled) request.onRequestFulfilled(spawnPosition, spawnRotation);
}

void GameController::OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer>) {
    // The new host knows nothing of requests sent to the old one, so all are made again. They are
    // moved to a list of their own first, because RequestSpawnPoint may append to the member while
    // the loop runs. A peer that has become the host itself answers them at once.
    std::vector<SpawnRequest> pending = std::move(_spawnPositionRequests);
    _spawnPositionRequests.clear();
    for (SpawnRequest& request : pending)
        RequestSpawnPoint(std::move(request.playerInfo), std::move(request.onRequestFulfilled));
}

void GameController::RequestMutantState() {
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnMutantRequestRecieved", RemoteCallMode::Server, Multiplayer::player());
}

void GameController::OnMutantRequestRecieved(std::shared_ptr<MultiplayerPlayer> player) {
    if (!Multiplayer::isHost() || !SentByNamed(player, "OnMutantRequestRecieved")) return;
    MultiplayerView* view = _multiplayerView.get();
    if (!view) return;
    // The other branch reads through `currentMutantInfo`, so it depends on nobodyIsMutant being
    // true whenever that is null.
    if (nobodyIsMutant())
        view->RPC("OnRemoteSetMutantNobody", player);
    else
        view->RPC("OnRemoteSetMutant", player, currentMutantInfo->multiplayerPlayer);
}

// A participant without a record gives null here, which leaves nobody as the mutant.
void GameController::OnRemoteSetMutant(std::shared_ptr<MultiplayerPlayer> newMutant) { SetMutant(InfoOf(newMutant)); }

void GameController::OnRemoteSetMutantNobody() {
    // Any peer may say so once the mutant has left; otherwise only the host decides who holds the role.
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    const bool fromHost = sender && sender == Multiplayer::hostPlayer();
    const bool mutantLeft = currentMutantInfo && !InSession(currentMutantInfo->multiplayerPlayer);
    // Besides the host's word, a call is accepted from anyone if the mutant is no longer in the
    // session, or if nobody holds the role anyway and nothing would change.
    if (!fromHost && !mutantLeft && !nobodyIsMutant()) {
        DebugUtils::LogWarning("Game controller: OnRemoteSetMutantNobody from player ",
                               sender ? sender->playerIndex : -1, ", who is not the host; ignored");
        return;
    }
    SetMutant(nullptr);
}

void GameController::RequestGameControllerState() {
    // Set before the request goes out, because OnGameControllerStateReceived drops any answer that
    // finds another state.
    SetState(State::WaitingForSync);
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnGameControllerStateRequested", RemoteCallMode::Server, Multiplayer::player());
}

// Sends the state as its number, so all peers must agree on the order of the enum's values.
void GameController::OnGameControllerStateRequested(std::shared_ptr<MultiplayerPlayer> fromPlayer) {
    if (!Multiplayer::isHost() || !SentByNamed(fromPlayer, "OnGameControllerStateRequested")) return;
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnGameControllerStateReceived", fromPlayer, static_cast<int>(state()));
}

// Translates the host's state into the one a joiner should enter. A host in Initialising, or
// waiting itself, sends the joiner to WaitingForPlayers, and one at the end of a match sends it to
// the scores. False is returned only when the host is changing level and the joiner does not have
// the voted map loaded.
bool GameController::JoinerStateFor(int hostState, bool votedMapIsLoaded, State& result) {
    switch (hostState) {
        case static_cast<int>(State::Initialising):
        case static_cast<int>(State::WaitingForPlayers):
        case static_cast<int>(State::WaitingForSync): result = State::WaitingForPlayers; return true;
        case static_cast<int>(State::Finishing):
        case static_cast<int>(State::DisplayScores): result = State::DisplayScores; return true;
        case static_cast<int>(State::LoadingNextLevel):
            result = State::WaitingForPlayers;
            return votedMapIsLoaded;
        // Starting and Playing end up here, as does any number outside the enum: the joiner goes
        // through Starting to set up its own players and cameras.
        default: result = State::Starting; return true;
    }
}

void GameController::OnGameControllerStateReceived(int stateInt) {
    // Requests are repeated, so several answers may come in; only the first one that finds the
    // client waiting counts.
    if (state() != State::WaitingForSync) return;
    Multiplayer::RequestJoin();
    const GameSession* session = GameSession::instance();
    // Tells JoinerStateFor whether this client already stands in the map the host is moving to.
    const bool votedMapIsLoaded = session && session->votedMap() == LoadedSceneName();
    State next = State::Starting;
    if (!JoinerStateFor(stateInt, votedMapIsLoaded, next)) {
        DebugUtils::LogError("UH OH! Tried to join the game whilst the server was switching level?");
        Multiplayer::Disconnect();
        return;
    }
    SetState(next);
}

void GameController::OnRemoteGameOver() {
    // A game over reaches only a match that runs: not a client loading, waiting or already at the scores.
    const State current = state();
    if (current != State::Starting && current != State::Playing) {
        DebugUtils::LogWarning("Game controller: remote game over in ", StateName(current), "; ignored");
        return;
    }
    // From here the client follows the same way as the host, through FinishingRoutine to the
    // scores.
    SetState(State::Finishing);
}

// Tells the other peers of an explosion. The template and the owner are sent as a list index and a
// view id, since pointers mean nothing on another machine; nothing is created here for this peer
// itself.
void GameController::CreateNetworkedExplosion(const Engine::SceneObject* explosionTemplate, Actor* owner,
                                              const Engine::Vector3& position, float damage, int weaponIndex) {
    if (!explosionTemplate || !owner) {
        DebugUtils::LogError("Explosion template or owner is null");
        return;
    }
    const MultiplayerTemplateList* templates = MultiplayerTemplateList::instance();
    const int index = templates ? templates->GetTemplateIndex(explosionTemplate) : -1;
    const MultiplayerView* ownerView = owner->GetComponent<MultiplayerView>();
    // Both numbers are needed to find the same objects on the other side, so an explosion lacking
    // either is not sent.
    if (index == -1 || !ownerView) {
        DebugUtils::LogError("Template ", explosionTemplate->name(), " not on sync list or ", owner->sceneObject()->name(),
                             " has no multiplayer view");
        return;
    }
    if (MultiplayerView* view = _multiplayerView.get())
        view->RPC("OnNetworkedExplosionCreated", RemoteCallMode::Others, index, ownerView->viewID(), position, damage,
                  weaponIndex);
}

void GameController::OnNetworkedExplosionCreated(int templateIndex, int viewID, Engine::Vector3 position, float damage,
                                                 int weaponIndex) {
    const MultiplayerTemplateList* templates = MultiplayerTemplateList::instance();
    const Engine::SceneObject* explosionTemplate = templates ? templates->GetTemplateFromIndex(templateIndex) : nullptr;
    if (!explosionTemplate) return;
    const std::shared_ptr<MultiplayerPlayer>& sender = MultiplayerView::sender();
    // The list holds other network-creatable objects too (the player): this call makes explosions only.
    if (!explosionTemplate->GetComponent<Explosion>()) {
        const int senderIndex = sender ? sender->playerIndex : -1;
        // insert reports whether the index is new, so each sender is logged once however many such
        // calls it makes.
        if (_nonExplosionSenders.insert(senderIndex).second)
            DebugUtils::LogWarning("Game controller: player ", senderIndex, " asked for ", explosionTemplate->name(),
                                   " as an explosion; refused, and its later such calls are not logged");
        return;
    }
    MultiplayerView* ownerView = MultiplayerView::FindReceived(viewID);
    // The owner's view may already be gone on this peer, in which case the explosion is left out.
    if (!ownerView) return;
    // The blast is credited to the owner's actor: only that owner's peer may set one off.
    if (!sender || sender != ownerView->owner() || !std::isfinite(damage) || damage < 0) {
        DebugUtils::LogWarning("Game controller: explosion for view ", viewID, " from player ",
                               sender ? sender->playerIndex : -1, " refused");
        return;
    }
    Actor* owner = ownerView->GetComponent<Actor>();
    // The rotation is not sent; the template's own is used. Creating the object through the
    // tracker lets the level's clean-up find it again.
    Engine::SceneObject* created =
        ObjectTracker::TrackedInstantiate(explosionTemplate, position, explosionTemplate->transform()->rotation());
    if (!created) return;
    // Damage, owner and weapon are written onto the new copy, so the shared template stays
    // unchanged.
    if (auto* explosion = created->GetComponent<Explosion>()) {
        explosion->damage = damage;
        explosion->owner = owner;
        explosion->weaponIndex = weaponIndex;
    }
}
