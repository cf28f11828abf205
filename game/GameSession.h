// GameSession: the settings of the game being played, kept for the whole run, and the exchange of session
// details, ready flags and colours between the peers of a networked match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "framework/SingletonBehaviour.h"
#include "game/GameSessionTypes.h"
#include "game/LevelMetadata.h"
#include "multiplayer/Multiplayer.h"
#include "player/PlayerColours.h"

class MultiplayerPlayer;
class MultiplayerView;

namespace Engine {
class TypeInfo;
}

class GameSession : public SingletonBehaviour<GameSession> {
public:
    using GameMode = GameSessionTypes::GameMode;
    using MultiplayerMode = GameSessionTypes::MultiplayerMode;
    using Connectivity = GameSessionTypes::Connectivity;
    using Difficulty = GameSessionTypes::Difficulty;
    using InviteStatus = GameSessionTypes::InviteStatus;

    static constexpr int EditorBackKey = 8;   // Backspace
    static constexpr int DeviceBackKey = 27;  // Escape, the Android back button
    static constexpr float InviteAcceptDelay = 0.25f;  // seconds of real time
    static constexpr const char* DefaultNetworkCompatibilityVersion = "1.1";
    static constexpr const char* NetworkCompatibilityVersionKey = "engineNetworkCompatibilityVersion";
    // The longest voted map a host may name.
    static constexpr std::size_t MaxSceneNameLength = 128;

    GameMode gameMode = GameMode::SinglePlayer;
    MultiplayerMode multiplayerMode = MultiplayerMode::Deathmatch;
    bool autoEnableBots = false;  // development builds: local players driven by bot brains
    bool enableBotAI = true;
    Connectivity connectivity = Connectivity::Offline;
    Difficulty difficulty = Difficulty::Easy;
    int numLocalPlayers = 1;  // 1 to 4
    int numBots = 0;
    int fragLimit = 1;

    // Raised when a client has stored the host's session details.
    Engine::Event<> OnSessionDetailsReceived;

    // The scene name of the next multiplayer map; empty between matches.
    const std::string& votedMap() const { return _votedMap; }
    void votedMap(std::string value) { _votedMap = std::move(value); }
    InviteStatus inviteStatus() const { return _inviteStatus; }
    void inviteStatus(InviteStatus value) { _inviteStatus = value; }
    const std::string& awaitingInviteId() const { return _awaitingInviteId; }
    void awaitingInviteId(std::string value) { _awaitingInviteId = std::move(value); }
    // Who sent the awaited invitation, as the room service names them, cleaned for showing; empty when unknown.
    const std::string& awaitingInviter() const { return _awaitingInviter; }
    void awaitingInviter(std::string value) { _awaitingInviter = std::move(value); }
    // Set by the host's declaration that every participant is ready.
    bool allPlayersReady() const { return _allPlayersReady; }

    // Each reads the registered session; false without one.
    static bool isOffline();
    static bool isBotmatch();
    static bool isDeathmatch();
    static bool isInstakill();
    static bool isMutant();
    bool isTabletSplitScreen() const { return numLocalPlayers > 1; }
    // The engine key code of the back key.
    static int BackButton();
    static bool isConsoleBuild();
    // The build's compatibility version while the room-based backend is active, "1.1" otherwise.
    static std::string networkCompatibilityVersion();
    // The multipliers of the session's difficulty; neutral without a session or level metadata.
    static LevelMetadata::DifficultyMultipliers CurrentDifficultyMultipliers();

    void SetupSessionForSinglePlayer(Difficulty difficulty);
    void SetupSessionForCoop(Difficulty difficulty);
    void SetupSessionForMultiplayer(GameMode gameMode, MultiplayerMode multiplayerMode, Connectivity connectivity,
                                    int numPlayers, int numBots, int fragLimit);

    // Every local player's HUD announces the frag limit.
    void StartMultiplayer();
    static void UnlockAchievement(const std::string& achievementId);
    static void EnableScreenRotation();
    static void DisableScreenRotation();

    void OnMultiplayerInvited(std::string invitationId);
    // Asks player 1 about the awaiting invitation, naming its inviter when it has one.
    void ShowInviteDialog();
    // The dialog's text: the localised sentence with the inviter's cleaned name in it, shown as it is ("#!..."),
    // or the key of the sentence that names nobody.
    std::string InviteDialogText() const;

    // The colours to draw a participant with: the local one's own hues, then what the participant sent, else the
    // level metadata's first default colours.
    PlayerColours GetMultiplayerColours(const std::shared_ptr<MultiplayerPlayer>& player) const;

    // A joining client asks the host for its session details; nothing on the host or when not connected.
    void RequestSessionDetailsFromHost();
    // Host: answers the asking participant, and only the participant who asked, with the details, the ready flag
    // and the participants already ready.
    void OnSessionDetailsRequest(std::shared_ptr<MultiplayerPlayer> fromPlayer);
    // Client, from the host only: a different version disconnects and shows the version error; otherwise valid
    // details are stored and OnSessionDetailsReceived is raised.
    void OnSessionDetailsRequestResponse(int receivedGameMode, int receivedMultiplayerMode, int receivedFragLimit,
                                         std::string receivedVotedMap, std::string versionNumber);

    // Tells every peer, this one included, that the local participant is ready.
    void SendPlayerReadyMessage();
    // From the participant itself, or from the host relaying it.
    void OnRemotePlayerReady(std::shared_ptr<MultiplayerPlayer> player);
    // Host: declares all ready once every listed participant has reported; never declares false.
    void CheckIfAllPlayersAreReady();
    // From the host only.
    void OnRemoteAllPlayersReady(bool areReady);
    void ResetPlayerReadyMessages();

    // Tells every peer, this one included, the local participant's three hues.
    void SendPlayerColours();
    // From the participant the colours belong to only; hues are clamped to 0 to 255.
    void OnRemotePlayerSetColours(std::shared_ptr<MultiplayerPlayer> player, int primary, int secondary, int illum);

    void OnMultiplayerConnected();
    void OnMultiplayerDisconnected(Multiplayer::Error error);
    void OnMultiplayerPlayerJoined(std::shared_ptr<MultiplayerPlayer> player);
    void OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player);
    void OnMultiplayerHostMigrated(std::shared_ptr<MultiplayerPlayer> newHost);

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;

private:
    struct Hues {
        int primary = 0;
        int secondary = 0;
        int illumination = 0;
    };

    Engine::Enumerator StartRoutine();
    // The hues of local player 0's settings record.
    static Hues LocalPlayerHues();
    // Whether the version the host sent asks this client to update; false when either does not read as a number.
    static bool NeedsUpdate(const std::string& ownVersion, const std::string& hostVersion);
    // Refuses, with one log line, a call whose sender is not the one the call needs.
    bool SentBy(const std::shared_ptr<MultiplayerPlayer>& expected, const char* call) const;
    // Whether the running call came from the session's current host.
    static bool IsFromHost();
    MultiplayerView* view() const;

    std::string _votedMap;
    InviteStatus _inviteStatus = InviteStatus::None;
    std::string _awaitingInviteId;
    std::string _awaitingInviter;
    std::set<int> _readyPlayers;  // participant indexes, 0 to 31
    Engine::Ref<MultiplayerView> _multiplayerView;
    // Colours received from other peers, by participant record.
    std::map<std::shared_ptr<MultiplayerPlayer>, PlayerColours> _playerColours;
    bool _allPlayersReady = false;
};
