// MultiplayMenuController: the multiplayer menus of one menu manager: the hub with its LAN, online and split-screen
// entries, the bot-match mode and map menus, the split-screen menus, the LAN menu, the online menu with its
// create-room and join-room menus, and the customise menu (colours and name). It starts the offline matches, keeps
// the two room-code boxes in step, and runs the online flow: room join and creation, automatch, invitations, the
// LAN host, the room search with its time-out, the session events and the error dialogs.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gui/GuiTextField.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "multiplayer/Multiplayer.h"

class EngineMultiplayerBackend;
class GameStarter;
class Menu;
class MenuElement;
class MenuElementBase;
class MenuListLayout;
class MenuManager;
class MultiplayerPlayer;

namespace Engine {
class SceneObject;
class TypeInfo;
}  // namespace Engine

class MultiplayMenuController : public Engine::Behaviour {
public:
    struct SerializedMenu {
        Engine::Ref<Menu> menu;
    };
    struct OnlineDeathmatchMenu : SerializedMenu {
        Engine::Ref<MenuElement> inviteFriends;
        Engine::Ref<MenuElement> viewInvitesElement;
        Engine::Ref<MenuElement> automatch;
        static const Engine::TypeInfo& Type();
    };
    // The create-room and join-room menus share their fields.
    struct RoomCodeMenu : SerializedMenu {
        Engine::Ref<Engine::GuiTextField> gameNameBox;  // the room code
        Engine::Ref<MenuElement> voiceChatToggle;
        Engine::Ref<MenuElement> microphoneToggle;
        Engine::Ref<MenuListLayout> microphoneToggleParent;
        Engine::Ref<Engine::SceneObject> headphonesReqMessage;
        Engine::Ref<Engine::SceneObject> micToggleLock;
    };
    struct SendInviteMenu : RoomCodeMenu {
        static const Engine::TypeInfo& Type();
    };
    struct JoinNamedRoomMenu : RoomCodeMenu {
        static const Engine::TypeInfo& Type();
    };
    struct LanDeathmatchMenu : SerializedMenu {
        Engine::Ref<MenuElement> hostGameButton;
        Engine::Ref<MenuElement> joinGameButton;
        static const Engine::TypeInfo& Type();
    };
    struct SplitScreenMenu : SerializedMenu {
        Engine::Ref<MenuElement> newCoopButton;
        Engine::Ref<MenuElement> loadCoopButton;
        static const Engine::TypeInfo& Type();
    };
    struct BotmatchModeMenu : SerializedMenu {
        static const Engine::TypeInfo& Type();
    };
    struct MultiplayerMenu : SerializedMenu {
        Engine::Ref<MenuElement> lanButton;
        Engine::Ref<MenuElement> onlineButton;
        Engine::Ref<MenuElement> splitScreenButton;
        static const Engine::TypeInfo& Type();
    };
    struct CustomizeMenu : SerializedMenu {
        Engine::Ref<MenuElement> primarySliderElement;  // hues, 0 to 255
        Engine::Ref<MenuElement> secondarySliderElement;
        Engine::Ref<MenuElement> illuminationSliderElement;
        Engine::Ref<Engine::GuiTextField> characterNameTextField;
        static const Engine::TypeInfo& Type();
    };
    // The split-screen deathmatch and bot-match map menus share their fields.
    struct MapMenu : SerializedMenu {
        Engine::Ref<MenuElementBase> numberOfPlayersElement;
        Engine::Ref<MenuElement> numberOfPlayers;
        Engine::Ref<MenuElement> selectedMap;  // an index into the level data's multiplayer maps
    };
    struct SplitscreenDeathmatchMenu : MapMenu {
        static const Engine::TypeInfo& Type();
    };
    struct BotmatchMapMenu : MapMenu {
        static const Engine::TypeInfo& Type();
    };

    static constexpr const char* RoomNamePlayerPref = "MP_ROOM_NAME";
    // The voting screen's child that is the host's start button.
    static constexpr const char* StartButtonName = "Start";
    static constexpr float ConnectionSearchTimeout = 15;  // seconds of real time
    static constexpr float JoinGameDelay = 0.4f;          // seconds of real time before a listed room is joined
    // The screen height below which split screen is too cramped to offer.
    static constexpr float MinSplitScreenInches = 3.5f;
    // A bot match and a split-screen match play to this many frags unless the menu holds a frag-limit item.
    static constexpr int DefaultFragLimit = 15;
    // The invitation's link: the publishing firm's page of the game.
    static constexpr const char* GameLink = "https://www.orvane-games.com/kelvane";

    Engine::Ref<MenuElement> _gameModeElement;
    Engine::Ref<MenuElement> difficultyElement;
    Engine::Ref<MenuElement> _numberOfPlayers;
    Engine::Ref<MenuElement> _fragLimit;
    Engine::Ref<MenuElement> _mapSelect;
    Engine::Ref<MenuElement> _startGameButton;
    Engine::Ref<MenuListLayout> _coopMenu;
    Engine::Ref<MenuListLayout> _deathmatchMenu;
    Engine::Ref<MenuElementBase> _numberOfPlayersContainer;
    Engine::Ref<GameStarter> _gameStarter;
    bool searchingForRoom = false;
    float _connectionSearchStart = 0;  // real seconds since start-up
    OnlineDeathmatchMenu _onlineDeathmatchMenu;
    SendInviteMenu _sendInviteMenu;
    JoinNamedRoomMenu _joinNamedRoomMenu;
    LanDeathmatchMenu _lanDeathmatchMenu;
    SplitScreenMenu _splitScreenMenu;
    BotmatchModeMenu _botmatchModeMenu;
    MultiplayerMenu _multiplayerMenu;
    CustomizeMenu _customizeMenu;
    SplitscreenDeathmatchMenu _splitscreenDeathmatchMenu;
    BotmatchMapMenu _botmatchMapMenu;
    GameSession::MultiplayerMode selectedMultiplayerMode = GameSession::MultiplayerMode::Deathmatch;

    GameSession::GameMode selectedMode() const { return _selectedMode; }
    void selectedMode(GameSession::GameMode value) { _selectedMode = value; }
    GameSession::Connectivity selectedConnectivity() const { return _selectedConnectivity; }
    int selectedNumberOfPlayers() const;
    Menu* MultiMenu() const;
    bool startEnabled() const { return _startEnabled; }
    static bool askedToSignInYet() { return _askedToSignInYet; }
    // The run-wide flag back to its first value, for a fresh engine.
    static void ResetStatics() { _askedToSignInYet = false; }

    // Buttons.
    void BotmatchSelected();
    void SplitScreenSelected();
    void LanSelected();
    void OnlineSelected();
    void SelectMulitplayerMode_Deathmatch();
    void SelectMulitplayerMode_Instakill();
    void SelectMulitplayerMode_Mutant();
    void ShowBotmatchModeMenu();
    void ShowSplitScreenMenu();
    void ShowCreateNamedRoom();
    void ShowJoinNamedRoom();
    void BotmatchMapMenuBackPressed();
    void SplitScreenDeathmatchBackPressed();
    void BotmatchModeMenuBackPressed();
    void SplitscreenMenuBackPressed();
    void StartBotmatch();
    void StartSplitScreenMultiplayer();
    void ShareRoomName();
    void FocusCharacterText() {}
    void ViewInvites() {}

    // The online buttons.
    void HostGame() { HostGame(GameSession::Connectivity::LAN); }
    void JoinNamedRoom();
    void CreateNamedRoom();
    void Automatch() { Automatch(false); }
    void JoinInvitedGame();
    void ShowVotingMenu();
    void BeginMPGame();

    void SetConnectivity(GameSession::Connectivity connectivity);
    void HandleGameModeElementonValueChanged(MenuElement* element);
    void RefreshElements();
    void ColourSliderChanged(MenuElement* element);
    std::string CharacterNameValidation(Engine::GuiTextField* field, std::string text, int& insertionPoint);
    void VoiceChatChanged(MenuElement*) {}
    void MicrophoneToggleChanged(MenuElement*) {}
    void InternalStartBotmatch(const LevelMetadata::MultiplayerLevelDetails& map);
    void InternalStartSplitScreenMultiplayer(const LevelMetadata::MultiplayerLevelDetails& map);
    bool UsingCustomPlayerColours(const Menu* menu) const;

    // The online flow.
    bool FindMPBackend(EngineMultiplayerBackend*& backend);
    void HostGame(GameSession::Connectivity connectivity);
    void JoinGame(const std::string& room, GameSession::Connectivity connectivity);
    void Automatch(bool inviteFriends);
    void ShowFailedToConnectDialog(const std::string& reason);
    // The client must update when its own version is the older one; otherwise the host is the older one.
    void ShowVersionError(bool needsUpdate);
    void OnSessionDetailsReceived();
    // The dialog key a disconnection with this error shows; empty for none (NoError). ConnectionLost names the
    // key shown when no backend can reconnect.
    static std::string DisconnectErrorKey(Multiplayer::Error error);

    // Messages.
    void OnProxyMenuShown(Menu* menu);
    void OnProxyMenuHidden(Menu* menu);
    void OnMultiplayerConnected();
    void OnMultiplayerPlayerWaitingToJoin(std::shared_ptr<MultiplayerPlayer> player);
    void OnMultiplayerDisconnected(Multiplayer::Error error);

    // The menu manager this controller serves: the one above it, else local player 0's.
    MenuManager* menuManager() const;

    static const Engine::TypeInfo& Type();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void BindStartButton();
    void ShowMenu(Menu* menu);
    void ShowOnlineMenu();
    void OnlineSettings();
    void SearchStart();
    bool InternetReachable();
    // A waiting dialog with Back only; Back disconnects and closes it.
    void ShowWaitingDialog(const std::string& key);
    void ShowErrorDialog(const std::string& key);
    void CancelWait();
    void OnJoinBoxChanged(Engine::GuiTextField* field);
    void OnCreateBoxChanged(Engine::GuiTextField* field);
    void MirrorRoomCode(Engine::GuiTextField* typedIn, Engine::GuiTextField* other);
    void SetPlayerName(const std::string& name);
    void HeadsetWatch();
    const LevelMetadata::MultiplayerLevelDetails* MapAt(const MenuElement* element) const;
    int MatchFragLimit() const;
    bool InLevel() const;

    GameSession::GameMode _selectedMode = GameSession::GameMode::SinglePlayer;
    GameSession::Connectivity _selectedConnectivity = GameSession::Connectivity::Offline;
    bool _startEnabled = true;
    // Set while an invitation is followed: its search may end on the time-out but reaches no room of its own.
    bool _followingInvite = false;
    bool _sessionListenerAttached = false;
    bool _mirroring = false;
    // The session was set up through these menus: they, not the level, take it into the match.
    bool _sessionFromMenus = false;  // one room-code box is being written from the other
    static inline bool _askedToSignInYet = false;
};
