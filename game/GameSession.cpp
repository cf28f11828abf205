// The game session: registration, set-ups, derived values, screen rotation, invitations, and the exchange of
// session details, ready flags and colours between peers.
#include "game/GameSession.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeInfo.h"
#include "framework/BuildPrefs.h"
#include "framework/GlobalSaveData.h"
#include "framework/SaveGameManager.h"
#include "framework/DebugUtils.h"
#include "framework/RoutineUtils.h"
#include "game/NameSanitizer.h"
#include "game/ScoreController.h"
#include "hud/HUD.h"
#include "hud/Language.h"
#include "menus/DialogController.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerView.h"
#include "player/CameraController.h"
#include "services/Analytics.h"

// Holds the settings of the current game on one object that outlives scene changes, and lets
// network peers agree on them. The set-up methods fill the settings and the static queries read
// them back. A joining client asks the host, which answers that participant with the modes, frag
// limit, voted map and version, then with the ready state. Ready messages are gathered by the
// peers that receive them, but only the host decides that everyone is ready. Colours travel as
// hues, on connecting and again to a newcomer. Details, ready messages and colours are stored only
// after their sender is checked.
const Engine::TypeInfo& GameSession::Type() {
    using G = GameSession;
    // Built on the first call and shared afterwards. OnRemoteAllPlayersReady takes its value
    // without looking at the sender, so the limit on who may call it lives in this table; the
    // handlers open to anyone compare the sender themselves.
    static const auto info = Engine::TypeInfo::Define<G, Engine::Behaviour>("GameSession")
                                 .Enum<G::GameMode>()
                                 .Enum<G::MultiplayerMode>()
                                 .Enum<G::Connectivity>()
                                 .Enum<G::Difficulty>()
                                 .Enum<G::InviteStatus>()
                                 .Field("gameMode", &G::gameMode)
                                 .Field("multiplayerMode", &G::multiplayerMode)
                                 .Field("autoEnableBots", &G::autoEnableBots)
                                 .Field("enableBotAI", &G::enableBotAI)
                                 .Field("connectivity", &G::connectivity)
                                 .Field("difficulty", &G::difficulty)
                                 .Field("numLocalPlayers", &G::numLocalPlayers)
                                 .Field("numBots", &G::numBots)
                                 .Field("fragLimit", &G::fragLimit)
                                 .Message("OnMultiplayerConnected", &G::OnMultiplayerConnected)
                                 .Message("OnMultiplayerDisconnected", &G::OnMultiplayerDisconnected)
                                 .Message("OnMultiplayerPlayerJoined", &G::OnMultiplayerPlayerJoined)
                                 .Message("OnMultiplayerPlayerLeft", &G::OnMultiplayerPlayerLeft)
                                 .Message("OnMultiplayerHostMigrated", &G::OnMultiplayerHostMigrated)
                                 // The order is the wire index of each call: keep it.
                                 .Remote("OnSessionDetailsRequest", &G::OnSessionDetailsRequest,
                                         Engine::CallableBy::Anyone)
                                 .Remote("OnSessionDetailsRequestResponse", &G::OnSessionDetailsRequestResponse,
                                         Engine::CallableBy::Host)
                                 .Remote("OnRemotePlayerReady", &G::OnRemotePlayerReady, Engine::CallableBy::Anyone)
                                 .Remote("OnRemoteAllPlayersReady", &G::OnRemoteAllPlayersReady,
                                         Engine::CallableBy::Host)
                                 .Remote("OnRemotePlayerSetColours", &G::OnRemotePlayerSetColours,
                                         Engine::CallableBy::Anyone);
    return info;
}

void GameSession::Awake() {
    SingletonBehaviour::Awake();
    // A second session object stops here, before it is made persistent or looks up its view.
    if (instance() != this) return;
    Engine::Object::DontDestroyOnLoad(sceneObject());
    _multiplayerView = GetComponent<MultiplayerView>();
    _votedMap.clear();
    _readyPlayers.clear();
    _playerColours.clear();
}

void GameSession::Start() {
    if (instance() != this) return;
    StartCoroutine(StartRoutine());
}

// Both calls come before the only suspension; the yield is what makes this function a coroutine
// that StartCoroutine can take.
Engine::Enumerator GameSession::StartRoutine() {
    Analytics::StartGame();
    EnableScreenRotation();
    co_yield nullptr;
}

// With no session the answer is false, so "not offline" doesn't prove that a network game runs.
// ChangeMutant therefore also asks whether the peer is connected.
bool GameSession::isOffline() {
    const GameSession* session = instance();
    return session && session->connectivity == Connectivity::Offline;
}

bool GameSession::isBotmatch() {
    const GameSession* session = instance();
    return session && session->gameMode == GameMode::Multiplayer && session->numBots > 0;
}

bool GameSession::isDeathmatch() {
    const GameSession* session = instance();
    // The campaign set-ups leave multiplayerMode at its last value, so the game mode has to be
    // tested too; otherwise a campaign played after a deathmatch would still answer true. The two
    // queries below do the same.
    return session && session->gameMode == GameMode::Multiplayer &&
           session->multiplayerMode == MultiplayerMode::Deathmatch;
}

bool GameSession::isInstakill() {
    const GameSession* session = instance();
    return session && session->gameMode == GameMode::Multiplayer &&
           session->multiplayerMode == MultiplayerMode::Instakill;
}

bool GameSession::isMutant() {
    const GameSession* session = instance();
    return session && session->gameMode == GameMode::Multiplayer &&
           session->multiplayerMode == MultiplayerMode::Mutant;
}

int GameSession::BackButton() { return Engine::Application::isEditor() ? EditorBackKey : DeviceBackKey; }

bool GameSession::isConsoleBuild() { return BuildPrefs::GetBool("isConsoleBuild", false); }

std::string GameSession::networkCompatibilityVersion() {
    // Only the room-based backend speaks the protocol that the build's version names; any other reads the default.
    if (!dynamic_cast<const EngineMultiplayerBackend*>(Multiplayer::backend()))
        return DefaultNetworkCompatibilityVersion;
    return BuildPrefs::GetString(NetworkCompatibilityVersionKey, DefaultNetworkCompatibilityVersion);
}

// Falls back to the normal multipliers whenever there is no better answer: no session, no metadata
// asset or an unknown difficulty. Medium is answered before the asset is looked up, so it works
// without one.
LevelMetadata::DifficultyMultipliers GameSession::CurrentDifficultyMultipliers() {
    const GameSession* session = instance();
    if (!session) return LevelMetadata::normalDifficultyMultipliers();
    if (session->difficulty == Difficulty::Medium) return LevelMetadata::normalDifficultyMultipliers();
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!metadata) return LevelMetadata::normalDifficultyMultipliers();
    // Medium has already returned above, so the default case and its warning are reached only by a
    // value that has no multipliers here.
    switch (session->difficulty) {
        case Difficulty::Easy: return metadata->easyDifficultyMultipliers;
        case Difficulty::Hard: return metadata->hardDifficultyMultipliers;
        case Difficulty::Nightmare: return metadata->nightmareDifficultyMultipliers;
        default: break;
    }
    DebugUtils::LogWarning("GameSession: difficulty ", static_cast<int>(session->difficulty),
                           " has no multipliers; neutral ones are used");
    return LevelMetadata::normalDifficultyMultipliers();
}

// Sets only what a campaign for one needs: multiplayerMode, fragLimit and enableBotAI keep the
// values of an earlier match.
void GameSession::SetupSessionForSinglePlayer(Difficulty value) {
    gameMode = GameMode::SinglePlayer;
    connectivity = Connectivity::Offline;
    numLocalPlayers = 1;
    difficulty = value;
    numBots = 0;
    Analytics::Event("SinglePlayerGame:" + Engine::EnumToString(difficulty), "", false);
}

void GameSession::SetupSessionForCoop(Difficulty value) {
    gameMode = GameMode::Coop;
    connectivity = Connectivity::Offline;
    difficulty = value;
    numLocalPlayers = 2;
    // The participant registry makes one local record per bot as well: a bot match before must not leave bots in
    // the campaign.
    numBots = 0;
    DisableScreenRotation();
    Analytics::Event("CoopGame:" + Engine::EnumToString(difficulty), "", false);
}

void GameSession::SetupSessionForMultiplayer(GameMode mode, MultiplayerMode newMultiplayerMode,
                                             Connectivity newConnectivity, int numPlayers, int newNumBots,
                                             int newFragLimit) {
    gameMode = mode;
    multiplayerMode = newMultiplayerMode;
    connectivity = newConnectivity;
    numLocalPlayers = numPlayers;
    numBots = newNumBots;
    fragLimit = newFragLimit;
    enableBotAI = true;
    // The screen is locked only for several local players without bots: two players and no bots
    // lock it, while one player, or two with three bots, leave the orientation as it is.
    if (numPlayers >= 2 && newNumBots <= 0) DisableScreenRotation();
    Analytics::Event("MultiplayerGame:" + Engine::EnumToString(connectivity), "", false);
}

void GameSession::StartMultiplayer() {
    CameraController* cameras = CameraController::instance();
    if (!cameras) {
        DebugUtils::LogWarning("GameSession: no camera controller to announce the frag limit");
        return;
    }
    // Copied so that the callback carries a plain number and needs no pointer back to the session.
    const int frags = fragLimit;
    cameras->EachHUD([frags](HUD& hud) { hud.DisplayFragsToWinText(frags); });
}

void GameSession::UnlockAchievement(const std::string&) {}

void GameSession::EnableScreenRotation() { Engine::Screen::orientation(Engine::ScreenOrientation::AutoRotation); }

// Fixes the screen in one of the two landscape positions. LandscapeLeft is kept; every other
// reading, portrait and AutoRotation included, ends as LandscapeRight.
void GameSession::DisableScreenRotation() {
    // The engine reports no physical device orientation; the orientation on screen stands in for it.
    const bool heldLandscapeLeft = Engine::Screen::orientation() == Engine::ScreenOrientation::LandscapeLeft;
    Engine::Screen::orientation(heldLandscapeLeft ? Engine::ScreenOrientation::LandscapeLeft
                                                  : Engine::ScreenOrientation::LandscapeRight);
}

void GameSession::OnMultiplayerInvited(std::string invitationId) {
    // Once an invitation is accepted, a later one can't replace its id. Until then the newest
    // invitation wins.
    if (_inviteStatus == InviteStatus::InviteAccepted) return;
    _inviteStatus = InviteStatus::Invited;
    _awaitingInviteId = std::move(invitationId);
}

// The invitation's question: with its inviter's name when the service gave one ("Friend has invited you ..."),
// shown as it is ("#!"), else the sentence that names nobody. The name is cleaned and capped again here, as every
// name shown is, whoever set it.
std::string GameSession::InviteDialogText() const {
    const std::string inviter = NameSanitizer::Sanitize(_awaitingInviter);
    // A name that cleaning reduces to nothing is handled like a missing one, so the sentence never
    // shows a gap.
    if (inviter.empty()) return "UI_INVITED_TO_MULTIPLAYER";
    return "#!" + ScoreController::ReplaceAll(Language::Get("UI_INVITED_TO_MULTIPLAYER_BY"), "<PLAYER>", inviter);
}

void GameSession::ShowInviteDialog() {
    // The status is reset before anything can fail, so the same invitation isn't offered twice.
    // Going back leaves it at None, and so does a missing dialog.
    _inviteStatus = InviteStatus::None;
    MenuManagerFactory* factory = MenuManagerFactory::instance();
    MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) {
        DebugUtils::LogWarning("GameSession: no dialog of player 1 to show the invitation on");
        return;
    }
    // The callbacks run later, when the session or the dialog may be gone. They hold references,
    // resolve them at that moment and do nothing if the object no longer exists.
    const Engine::Ref<GameSession> self(this);
    const Engine::Ref<DialogController> dialogRef(dialog);
    dialog->ShowDialog(
        InviteDialogText(), DialogController::DialogType::OkBack,
        [self, dialogRef] {
            if (DialogController* shown = dialogRef.get()) shown->HideDialog();
            // Acceptance is recorded when the delay has run, not when the button is pressed, so
            // code that watches the status still sees None in between.
            RoutineUtils::AfterRealSecondsRoutine(InviteAcceptDelay, [self] {
                if (GameSession* session = self.get()) session->_inviteStatus = InviteStatus::InviteAccepted;
            });
        },
        [dialogRef] {
            if (DialogController* shown = dialogRef.get()) shown->HideDialog();
        },
        "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre,
        MenuManager::MenuChangeOption::None);
}

PlayerColours GameSession::GetMultiplayerColours(const std::shared_ptr<MultiplayerPlayer>& player) const {
    // The local player's colours come straight from the settings, so they are right even before
    // any colour message has arrived. The null test comes first because a null argument would
    // otherwise match a missing local participant.
    if (player && player == Multiplayer::player()) {
        const Hues own = LocalPlayerHues();
        return PlayerColours::CreateFromHues(own.primary, own.secondary, own.illumination);
    }
    if (const auto stored = _playerColours.find(player); player && stored != _playerColours.end())
        return stored->second;
    // Reached for a participant whose hues haven't arrived and for a null one. Both get the
    // default colours of player 1, or default-constructed ones without the asset.
    const LevelMetadata* metadata = LevelMetadata::instance();
    return metadata ? metadata->defaultPlayer1Colours : PlayerColours{};
}

GameSession::Hues GameSession::LocalPlayerHues() {
    // The first local player's settings record holds the hues; its first values when there is none yet.
    const SaveGameManager* saves = SaveGameManager::instance();
    if (!saves || saves->globalSaveData.empty() || !saves->globalSaveData[0]) return Hues{};
    const GlobalSaveData& settings = *saves->globalSaveData[0];
    return Hues{settings.primaryColourHue, settings.secondaryColourHue, settings.illuminationColourHue};
}

// The failure is logged here, so the senders below just return on null.
MultiplayerView* GameSession::view() const {
    MultiplayerView* found = _multiplayerView.get();
    if (!found) DebugUtils::LogError("GameSession: no MultiplayerView beside the session to send through");
    return found;
}

// Two nulls don't count as a match: an unknown sender or a message that names nobody is refused.
// The log writes -1 for whichever is missing.
bool GameSession::SentBy(const std::shared_ptr<MultiplayerPlayer>& expected, const char* call) const {
    const auto& sender = MultiplayerView::sender();
    if (sender && expected && sender == expected) return true;
    DebugUtils::LogWarning("Session: ", call, " from player ", sender ? sender->playerIndex : -1,
                           " refused: it may come from player ", expected ? expected->playerIndex : -1, " only");
    return false;
}

bool GameSession::IsFromHost() {
    const auto host = Multiplayer::hostPlayer();
    // Without the first test, a missing sender would equal a missing host and pass.
    return host && MultiplayerView::sender() == host;
}

void GameSession::RequestSessionDetailsFromHost() {
    // The host already holds the details, so only a connected client asks. It names itself in the
    // call because the host answers the participant named.
    if (!Multiplayer::isConnected() || Multiplayer::isHost()) return;
    const auto local = Multiplayer::player();
    MultiplayerView* through = view();
    if (!through || !local) return;
    through->RPC("OnSessionDetailsRequest", RemoteCallMode::Server, local);
}

void GameSession::OnSessionDetailsRequest(std::shared_ptr<MultiplayerPlayer> fromPlayer) {
    if (!Multiplayer::isHost()) {
        DebugUtils::LogWarning("Session: a details request reached a peer that is not the host; ignored");
        return;
    }
    // The answer goes to the participant named, so it must be the one asking.
    if (!SentBy(fromPlayer, "OnSessionDetailsRequest")) return;
    MultiplayerView* through = view();
    if (!through) return;
    // The details go first, then the overall flag, then one message for each ready participant, as
    // the newcomer missed the earlier ones. With players 0 and 2 ready out of three, it gets the
    // details, false and two ready messages. Enums travel as integers, which the receiver checks
    // against their range.
    through->RPC("OnSessionDetailsRequestResponse", fromPlayer, static_cast<int>(gameMode),
                 static_cast<int>(multiplayerMode), fragLimit, _votedMap, networkCompatibilityVersion());
    through->RPC("OnRemoteAllPlayersReady", fromPlayer, _allPlayersReady);
    // A copy: the sends may run handlers here that change the set.
    const std::set<int> ready = _readyPlayers;
    for (const int index : ready)
        if (const auto participant = Multiplayer::GetPlayerFromIndex(index))
            through->RPC("OnRemotePlayerReady", fromPlayer, participant);
}

bool GameSession::NeedsUpdate(const std::string& ownVersion, const std::string& hostVersion) {
    // Read the same way on every device, whatever its language's decimal mark.
    const auto read = [](const std::string& text, double& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole text: reading "1.2.3" stops after 1.2, short of the end,
        // and fails.
        return error == std::errc{} && end == text.data() + text.size() && !text.empty();
    };
    double own = 0, host = 0;
    return read(ownVersion, own) && read(hostVersion, host) && own < host;
}

// Works as a chain of gates: sender, then version, then the range of each value. The settings are
// written only after the last one, so refused details leave the session as it was. A version
// mismatch also ends the connection, while bad values only drop the message.
void GameSession::OnSessionDetailsRequestResponse(int receivedGameMode, int receivedMultiplayerMode,
                                                  int receivedFragLimit, std::string receivedVotedMap,
                                                  std::string versionNumber) {
    if (!IsFromHost()) {
        DebugUtils::LogWarning("Session: session details from a peer that is not the host refused");
        return;
    }
    // The version comes first: a host of another version may well send values this build does not know.
    const std::string ownVersion = networkCompatibilityVersion();
    if (versionNumber != ownVersion) {
        // The versions are known to differ here; this only settles which message the player sees,
        // the one for an outdated own build or the other.
        const bool needsUpdate = NeedsUpdate(ownVersion, versionNumber);
        DebugUtils::LogWarning("Session: the host runs version ", NameSanitizer::Sanitize(versionNumber),
                               ", this peer ", ownVersion, "; disconnecting");
        Multiplayer::Disconnect();
        MenuManagerFactory* factory = MenuManagerFactory::instance();
        MenuManager* manager = factory ? factory->GetMenuManager(0) : nullptr;
        MultiplayMenuController* menu = manager ? manager->multiplayerMenuController.get() : nullptr;
        if (menu) menu->ShowVersionError(needsUpdate);
        else DebugUtils::LogWarning("Session: no multiplayer menu of player 1 to show the version error on");
        return;
    }
    // Checked before the casts below, which would accept any integer. The bounds are named
    // enumerators, so a mode added after Multiplayer or Mutant is refused until the bound is
    // moved.
    const bool validGameMode = receivedGameMode >= static_cast<int>(GameMode::SinglePlayer) &&
                               receivedGameMode <= static_cast<int>(GameMode::Multiplayer);
    const bool validMultiplayerMode = receivedMultiplayerMode >= static_cast<int>(MultiplayerMode::Deathmatch) &&
                                      receivedMultiplayerMode <= static_cast<int>(MultiplayerMode::Mutant);
    // The voted map becomes a scene to load: only a map the metadata lists, spelt exactly so.
    const LevelMetadata* metadata = LevelMetadata::instance();
    // An empty name passes and means that no map has been voted for. The length is tested before
    // the lookup, so an overlong name never reaches the metadata.
    const bool validMap = receivedVotedMap.empty() ||
                          (receivedVotedMap.size() <= MaxSceneNameLength && metadata &&
                           metadata->GetMultiplayerDetails(receivedVotedMap) != nullptr);
    if (!validGameMode || !validMultiplayerMode || receivedFragLimit < 1 || !validMap) {
        DebugUtils::LogWarning("Session: session details refused: game mode ", receivedGameMode,
                               ", multiplayer mode ", receivedMultiplayerMode, ", frag limit ", receivedFragLimit,
                               ", voted map \"", NameSanitizer::Sanitize(receivedVotedMap), "\"");
        return;
    }
    gameMode = static_cast<GameMode>(receivedGameMode);
    multiplayerMode = static_cast<MultiplayerMode>(receivedMultiplayerMode);
    fragLimit = receivedFragLimit;
    _votedMap = std::move(receivedVotedMap);
    // Invoked last, so a listener finds all four values already in place.
    if (!OnSessionDetailsReceived.empty()) OnSessionDetailsReceived.Invoke();
}

void GameSession::SendPlayerReadyMessage() {
    const auto local = Multiplayer::player();
    MultiplayerView* through = view();
    if (!through || !local) return;
    // Sent to all, this peer included, so its own readiness is recorded by the same handler as
    // everyone else's.
    through->RPC("OnRemotePlayerReady", RemoteCallMode::All, local);
}

void GameSession::OnRemotePlayerReady(std::shared_ptr<MultiplayerPlayer> player) {
    if (!player) {
        DebugUtils::LogWarning("Session: a ready message without a participant ignored");
        return;
    }
    // A participant reports for itself; the host also relays the ready ones to a newcomer.
    if (MultiplayerView::sender() != player && !IsFromHost()) {
        // Called only for its log entry; the refusal is already decided, so the result isn't used.
        SentBy(player, "OnRemotePlayerReady");
        return;
    }
    if (player->playerIndex < 0 || player->playerIndex >= MultiplayerPlayer::MaxPlayers) {
        DebugUtils::LogWarning("Session: a ready message for player index ", player->playerIndex, " ignored");
        return;
    }
    DebugUtils::Log("Session: player ", NameSanitizer::Sanitize(player->name), " => ", player->playerIndex,
                    " is ready");
    // A set, so a participant who repeats the message counts once. Clients fill theirs too, which
    // lets one of them take over as host.
    _readyPlayers.insert(player->playerIndex);
    if (Multiplayer::isHost()) CheckIfAllPlayersAreReady();
}

// Looks for a present participant who isn't ready, rather than comparing counts. With players 0, 1
// and 3 present and 0 and 1 ready, it stops at 3; once 3 reports, it sends true to everyone. A
// repeated ready message can send true again, which just sets the same flag.
void GameSession::CheckIfAllPlayersAreReady() {
    if (!Multiplayer::isHost()) return;
    for (const auto& participant : Multiplayer::players())
        if (participant && !_readyPlayers.contains(participant->playerIndex)) return;
    if (MultiplayerView* through = view()) through->RPC("OnRemoteAllPlayersReady", RemoteCallMode::All, true);
}

// The host sets its own flag here as well, through the message it sends to all, and later passes
// it to newcomers in OnSessionDetailsRequest.
void GameSession::OnRemoteAllPlayersReady(bool areReady) {
    _allPlayersReady = areReady;
    DebugUtils::LogDebug("Session: all players are ready? ", areReady);
}

// Clears this peer's view only; no message tells the others.
void GameSession::ResetPlayerReadyMessages() {
    _readyPlayers.clear();
    _allPlayersReady = false;
}

void GameSession::SendPlayerColours() {
    const auto local = Multiplayer::player();
    MultiplayerView* through = view();
    if (!through || !local) return;
    const Hues own = LocalPlayerHues();
    // The three hues are sent rather than finished colours; each receiver builds the colours from
    // them.
    through->RPC("OnRemotePlayerSetColours", RemoteCallMode::All, local, own.primary, own.secondary,
                 own.illumination);
}

void GameSession::OnRemotePlayerSetColours(std::shared_ptr<MultiplayerPlayer> player, int primary, int secondary,
                                           int illum) {
    // A participant can set only its own colours. The check also rules out null, so the map never
    // gets a null key.
    if (!SentBy(player, "OnRemotePlayerSetColours")) return;
    // Hues outside 0 to 255 are pulled to the nearest end: 300 becomes 255 and -5 becomes 0. A
    // later message replaces the earlier colours.
    _playerColours[player] = PlayerColours::CreateFromHues(std::clamp(primary, 0, 255), std::clamp(secondary, 0, 255),
                                                           std::clamp(illum, 0, 255));
}

void GameSession::OnMultiplayerConnected() {
    // Ready flags from an earlier room must not count in this one, where the same indices may
    // belong to other participants.
    ResetPlayerReadyMessages();
    SendPlayerColours();
}

void GameSession::OnMultiplayerDisconnected(Multiplayer::Error) {
    // The voted map and the colours end with the connection. The ready flags stay until the next
    // connection or an explicit reset.
    _votedMap.clear();
    _playerColours.clear();
}

void GameSession::OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player) {
    const auto local = Multiplayer::player();
    MultiplayerView* through = view();
    if (!player || !local || !through) return;
    const Hues own = LocalPlayerHues();
    // The newcomer wasn't there for the earlier broadcast, so this peer repeats its hues to that
    // participant alone.
    through->RPC("OnRemotePlayerSetColours", player, local, own.primary, own.secondary, own.illumination);
}

void GameSession::OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player) {
    if (!player) return;
    // Left in the set, the index would make a later participant who is given the same number count
    // as ready at once.
    _readyPlayers.erase(player->playerIndex);
    // The one who left may have been the last who wasn't ready, and no further ready message would
    // come to trigger the check.
    if (Multiplayer::isHost()) CheckIfAllPlayersAreReady();
}

void GameSession::OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer>) {
    // The former host may have gone before announcing that all are ready. The new one checks again
    // with the ready messages it has gathered itself.
    if (Multiplayer::isHost()) CheckIfAllPlayersAreReady();
}
