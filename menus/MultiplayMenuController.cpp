// The multiplayer menus: the offline match starts, the customise menu, the room codes and the online flow.
#include "menus/MultiplayMenuController.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiControl.h"
#include "engine/network/RoomService.h"
#include "framework/DebugUtils.h"
#include "framework/GlobalSaveData.h"
#include "framework/RoutineUtils.h"
#include "framework/SaveGameManager.h"
#include "framework/Starter.h"
#include "game/CutsceneController.h"
#include "game/GameController.h"
#include "game/GameStarter.h"
#include "game/NameSanitizer.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuListLayout.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "rendering/QualityController.h"
#include "services/DetectHeadset.h"
#include "services/Orvane.h"

namespace {

using C = MultiplayMenuController;
using Option = MenuManager::MenuChangeOption;

// Works byte by byte. The lambda takes an unsigned char because toupper is undefined for negative
// values other than EOF, which bytes above 127 become where char is signed. Typed room codes pass
// through here before they are stored or used, so "abCd" and "ABCD" lead to the same room.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The first global record, which holds the hues and the voice settings these menus read and write.
// It is null when there is no save manager or no record, so callers must test it. The pointer is
// shared: a change made through it changes the save manager's own record, but it still takes
// SaveGlobalData to save it.
std::shared_ptr<GlobalSaveData> PlayerZeroRecord() {
    SaveGameManager* saves = SaveGameManager::instance();
    if (!saves || saves->globalSaveData.empty()) return nullptr;
    return saves->globalSaveData[0];
}

// The screen's native height in pixels: the quality controller's record in a level; on the title, which has no
// quality controller, the one the boot took before any resolution was lowered, else the screen as it is.
int NativeScreenHeight() {
    if (QualityController::hasInstance() && QualityController::nativeScreenHeight() > 0)
        return QualityController::nativeScreenHeight();
    // The smaller side is taken as the height, so a reading of 1080 by 1920 and one of 1920 by
    // 1080 both give 1080.
    if (Starter::nativeScreenHeight > 0)
        return std::min(Starter::nativeScreenWidth, Starter::nativeScreenHeight);
    return std::min(Engine::Screen::width(), Engine::Screen::height());
}

// Acts only when the object's own flag differs from the one wanted, because HeadsetWatch asks for
// the same state every frame. A null object is ignored, so callers can pass unset references.
void SetSceneObjectActive(Engine::SceneObject* object, bool active) {
    if (object && object->activeSelf() != active) object->SetActive(active);
}

}  // namespace

// The table is built once, by the static local's initialisation on the first call, and later calls
// return the same object. Each string is paired with the member it names, so a renamed member
// needs both halves looked at. The nested menus' tables below work the same way.
const Engine::TypeInfo& C::OnlineDeathmatchMenu::Type() {
    using R = OnlineDeathmatchMenu;
    static const auto info = Engine::TypeInfo::Define<R>("MultiplayMenuController::OnlineDeathmatchMenu")
                                 .Field("menu", &R::menu)
                                 .Field("inviteFriends", &R::inviteFriends)
                                 .Field("viewInvitesElement", &R::viewInvitesElement)
                                 .Field("automatch", &R::automatch);
    return info;
}

// The create and join menus have the same fields, so one list serves both tables. It begins with a
// dot because it continues the Define call it is written after, and it takes the type as R so that
// the member pointers are formed through the menu being described.
#define ROOM_CODE_MENU_FIELDS(R)                                 \
    .Field("menu", &R::menu)                                     \
        .Field("gameNameBox", &R::gameNameBox)                   \
        .Field("voiceChatToggle", &R::voiceChatToggle)           \
        .Field("microphoneToggle", &R::microphoneToggle)         \
        .Field("microphoneToggleParent", &R::microphoneToggleParent) \
        .Field("headphonesReqMessage", &R::headphonesReqMessage) \
        .Field("micToggleLock", &R::micToggleLock)

const Engine::TypeInfo& C::SendInviteMenu::Type() {
    static const auto info =
        Engine::TypeInfo::Define<SendInviteMenu>("MultiplayMenuController::SendInviteMenu")
            ROOM_CODE_MENU_FIELDS(SendInviteMenu);
    return info;
}

const Engine::TypeInfo& C::JoinNamedRoomMenu::Type() {
    static const auto info =
        Engine::TypeInfo::Define<JoinNamedRoomMenu>("MultiplayMenuController::JoinNamedRoomMenu")
            ROOM_CODE_MENU_FIELDS(JoinNamedRoomMenu);
    return info;
}
#undef ROOM_CODE_MENU_FIELDS

const Engine::TypeInfo& C::LanDeathmatchMenu::Type() {
    using R = LanDeathmatchMenu;
    static const auto info = Engine::TypeInfo::Define<R>("MultiplayMenuController::LanDeathmatchMenu")
                                 .Field("menu", &R::menu)
                                 .Field("hostGameButton", &R::hostGameButton)
                                 .Field("joinGameButton", &R::joinGameButton);
    return info;
}

const Engine::TypeInfo& C::SplitScreenMenu::Type() {
    using R = SplitScreenMenu;
    static const auto info = Engine::TypeInfo::Define<R>("MultiplayMenuController::SplitScreenMenu")
                                 .Field("menu", &R::menu)
                                 .Field("newCoopButton", &R::newCoopButton)
                                 .Field("loadCoopButton", &R::loadCoopButton);
    return info;
}

const Engine::TypeInfo& C::BotmatchModeMenu::Type() {
    using R = BotmatchModeMenu;
    static const auto info =
        Engine::TypeInfo::Define<R>("MultiplayMenuController::BotmatchModeMenu").Field("menu", &R::menu);
    return info;
}

const Engine::TypeInfo& C::MultiplayerMenu::Type() {
    using R = MultiplayerMenu;
    static const auto info = Engine::TypeInfo::Define<R>("MultiplayMenuController::MultiplayerMenu")
                                 .Field("menu", &R::menu)
                                 .Field("lanButton", &R::lanButton)
                                 .Field("onlineButton", &R::onlineButton)
                                 .Field("splitScreenButton", &R::splitScreenButton);
    return info;
}

const Engine::TypeInfo& C::CustomizeMenu::Type() {
    using R = CustomizeMenu;
    static const auto info = Engine::TypeInfo::Define<R>("MultiplayMenuController::CustomizeMenu")
                                 .Field("menu", &R::menu)
                                 .Field("primarySliderElement", &R::primarySliderElement)
                                 .Field("secondarySliderElement", &R::secondarySliderElement)
                                 .Field("illuminationSliderElement", &R::illuminationSliderElement)
                                 .Field("characterNameTextField", &R::characterNameTextField);
    return info;
}

// One list for the two map menus, used like the room code list above: a field added here appears
// in both tables at once, so both types must have it.
#define MAP_MENU_FIELDS(R)                                        \
    .Field("menu", &R::menu)                                      \
        .Field("numberOfPlayersElement", &R::numberOfPlayersElement) \
        .Field("numberOfPlayers", &R::numberOfPlayers)            \
        .Field("selectedMap", &R::selectedMap)

const Engine::TypeInfo& C::SplitscreenDeathmatchMenu::Type() {
    static const auto info =
        Engine::TypeInfo::Define<SplitscreenDeathmatchMenu>("MultiplayMenuController::SplitscreenDeathmatchMenu")
            MAP_MENU_FIELDS(SplitscreenDeathmatchMenu);
    return info;
}

const Engine::TypeInfo& C::BotmatchMapMenu::Type() {
    static const auto info =
        Engine::TypeInfo::Define<BotmatchMapMenu>("MultiplayMenuController::BotmatchMapMenu")
            MAP_MENU_FIELDS(BotmatchMapMenu);
    return info;
}
#undef MAP_MENU_FIELDS

// The message strings are the names by which methods are called from outside the code, so they
// must keep their spelling, odd ones included: BindStartButton, for one, writes "BeginMPGame" into
// a button. HostGame and Automatch are overloaded, and the casts pick the form without arguments;
// without them the member pointer would be ambiguous.
const Engine::TypeInfo& MultiplayMenuController::Type() {
    static const auto info =
        Engine::TypeInfo::Define<C, Engine::Behaviour>("MultiplayMenuController")
            .Enum<GameSession::MultiplayerMode>()
            .Field("_gameModeElement", &C::_gameModeElement)
            .Field("difficultyElement", &C::difficultyElement)
            .Field("_numberOfPlayers", &C::_numberOfPlayers)
            .Field("_fragLimit", &C::_fragLimit)
            .Field("_mapSelect", &C::_mapSelect)
            .Field("_startGameButton", &C::_startGameButton)
            .Field("_coopMenu", &C::_coopMenu)
            .Field("_deathmatchMenu", &C::_deathmatchMenu)
            .Field("_numberOfPlayersContainer", &C::_numberOfPlayersContainer)
            .Field("_gameStarter", &C::_gameStarter)
            .Field("searchingForRoom", &C::searchingForRoom)
            .Field("_connectionSearchStart", &C::_connectionSearchStart)
            .Field("_onlineDeathmatchMenu", &C::_onlineDeathmatchMenu)
            .Field("_sendInviteMenu", &C::_sendInviteMenu)
            .Field("_joinNamedRoomMenu", &C::_joinNamedRoomMenu)
            .Field("_lanDeathmatchMenu", &C::_lanDeathmatchMenu)
            .Field("_splitScreenMenu", &C::_splitScreenMenu)
            .Field("_botmatchModeMenu", &C::_botmatchModeMenu)
            .Field("_multiplayerMenu", &C::_multiplayerMenu)
            .Field("_customizeMenu", &C::_customizeMenu)
            .Field("_splitscreenDeathmatchMenu", &C::_splitscreenDeathmatchMenu)
            .Field("_botmatchMapMenu", &C::_botmatchMapMenu)
            .Field("selectedMultiplayerMode", &C::selectedMultiplayerMode)
            .Message("BotmatchSelected", &C::BotmatchSelected)
            .Message("SplitScreenSelected", &C::SplitScreenSelected)
            .Message("LanSelected", &C::LanSelected)
            .Message("OnlineSelected", &C::OnlineSelected)
            .Message("SelectMulitplayerMode_Deathmatch", &C::SelectMulitplayerMode_Deathmatch)
            .Message("SelectMulitplayerMode_Instakill", &C::SelectMulitplayerMode_Instakill)
            .Message("SelectMulitplayerMode_Mutant", &C::SelectMulitplayerMode_Mutant)
            .Message("ShowBotmatchModeMenu", &C::ShowBotmatchModeMenu)
            .Message("ShowSplitScreenMenu", &C::ShowSplitScreenMenu)
            .Message("ShowCreateNamedRoom", &C::ShowCreateNamedRoom)
            .Message("ShowJoinNamedRoom", &C::ShowJoinNamedRoom)
            .Message("BotmatchMapMenuBackPressed", &C::BotmatchMapMenuBackPressed)
            .Message("SplitScreenDeathmatchBackPressed", &C::SplitScreenDeathmatchBackPressed)
            .Message("BotmatchModeMenuBackPressed", &C::BotmatchModeMenuBackPressed)
            .Message("SplitscreenMenuBackPressed", &C::SplitscreenMenuBackPressed)
            .Message("StartBotmatch", &C::StartBotmatch)
            .Message("StartSplitScreenMultiplayer", &C::StartSplitScreenMultiplayer)
            .Message("ShareRoomName", &C::ShareRoomName)
            .Message("FocusCharacterText", &C::FocusCharacterText)
            .Message("ViewInvites", &C::ViewInvites)
            .Message("HostGame", static_cast<void (C::*)()>(&C::HostGame))
            .Message("JoinNamedRoom", &C::JoinNamedRoom)
            .Message("CreateNamedRoom", &C::CreateNamedRoom)
            .Message("Automatch", static_cast<void (C::*)()>(&C::Automatch))
            .Message("JoinInvitedGame", &C::JoinInvitedGame)
            .Message("ShowVotingMenu", &C::ShowVotingMenu)
            .Message("BeginMPGame", &C::BeginMPGame)
            .Message("OnProxyMenuShown", &C::OnProxyMenuShown)
            .Message("OnProxyMenuHidden", &C::OnProxyMenuHidden)
            .Message("OnMultiplayerConnected", &C::OnMultiplayerConnected)
            .Message("OnMultiplayerPlayerWaitingToJoin", &C::OnMultiplayerPlayerWaitingToJoin)
            .Message("OnMultiplayerDisconnected", &C::OnMultiplayerDisconnected);
    return info;
}

// --- where the controller sits ---

MenuManager* MultiplayMenuController::menuManager() const {
    // A manager above this object wins; failing that, player 0's manager from the factory is used.
    // The result is null when neither exists, and callers test for it. It is looked up on each
    // call and not stored, so a manager the factory has since destroyed or replaced is not held on
    // to here.
    if (MenuManager* above = sceneObject()->GetComponentInParent<MenuManager>()) return above;
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

Menu* MultiplayMenuController::MultiMenu() const { return _onlineDeathmatchMenu.menu.get(); }

// A living GameController is what tells a level from the title. The back buttons branch on it,
// because the same menus are used in both places.
bool MultiplayMenuController::InLevel() const { return GameController::hasInstance(); }

// The usual way to a menu, with the manager's default options. A menu that has no manager yet is
// first initialised with the one about to show it. A missing manager or menu is logged and nothing
// is shown.
void MultiplayMenuController::ShowMenu(Menu* menu) {
    MenuManager* manager = menuManager();
    if (!manager || !menu) {
        DebugUtils::LogWarning("MultiplayMenuController: no menu manager or menu to show");
        return;
    }
    if (!menu->menuManager) menu->Init(manager);
    manager->Show(menu);
}

// Differs from ShowMenu in leaving no entry in the history: it is used after an error dialog or a
// cancelled reconnection, where coming back to the online menu is not a step forward that a later
// back action should retrace.
void MultiplayMenuController::ShowOnlineMenu() {
    MenuManager* manager = menuManager();
    Menu* menu = _onlineDeathmatchMenu.menu.get();
    if (!manager || !menu) return;
    if (!menu->menuManager) menu->Init(manager);
    manager->Show(menu, {Option::DoNotRecordHistory});
}

// --- waking and starting ---

void MultiplayMenuController::Awake() {
    // These are only the values for the time until Start, which changes the mode to Coop. The
    // multiplayer mode and the connectivity stay as set here until a button changes them.
    _selectedMode = GameSession::GameMode::SinglePlayer;
    selectedMultiplayerMode = GameSession::MultiplayerMode::Deathmatch;
    _selectedConnectivity = GameSession::Connectivity::Offline;
    // Both option groups are made active first and then dismissed without a transition, so they
    // begin present but put away. RefreshElements later brings in the one that fits the mode. An
    // unset group is skipped.
    for (MenuListLayout* group : {_coopMenu.get(), _deathmatchMenu.get()}) {
        if (!group) continue;
        SetSceneObjectActive(group->sceneObject(), true);
        group->DismissImmediate();
    }
    Multiplayer::allowHostMigration = true;

    // A missing key and a stored empty string are treated alike: a code is generated and stored at
    // once, so the next run finds it. Either way both boxes below open with the same code.
    std::string code = Engine::PlayerPrefs::GetString(RoomNamePlayerPref);
    if (!Engine::PlayerPrefs::HasKey(RoomNamePlayerPref) || code.empty()) {
        // The code's draws leave the game's random sequence where it was: a first run plays as any other.
        const Engine::Random::State before = Engine::Random::state();
        code = Multiplayer::GenerateRoomName();
        Engine::Random::state(before);
        Engine::PlayerPrefs::SetString(RoomNamePlayerPref, code);
    }
    // The text is set before the listener is added, so filling the box here does not run
    // MirrorRoomCode. The join box below follows the same order.
    if (Engine::GuiTextField* create = _sendInviteMenu.gameNameBox.get()) {
        create->Text(code);
        create->AddChangeDelegate({this, &C::OnCreateBoxChanged});
    }
    if (Engine::GuiTextField* join = _joinNamedRoomMenu.gameNameBox.get()) {
        join->Text(code);
        join->AddChangeDelegate({this, &C::OnJoinBoxChanged});
    }

    // Player 0's menu manager serves the title's multiplayer menus; code outside the menus finds this controller
    // there.
    if (MenuManager* manager = menuManager(); manager && !manager->multiplayerMenuController)
        manager->multiplayerMenuController = this;
    BindStartButton();
}

// Called from Awake and again from Start, since the manager or its voting menu may not be there at
// the first try. Once a button is held, further calls return at once, so a button assigned in the
// scene is never replaced.
void MultiplayMenuController::BindStartButton() {
    // The host's start button sits on the voting screen of the menu manager's template, which cannot name this
    // scene's controller: the controller takes the button and points it at itself.
    if (_startGameButton) return;
    MenuManager* manager = menuManager();
    Menu* voting = manager ? manager->votingMenu.get() : nullptr;
    Engine::Transform* start = voting ? voting->sceneObject()->transform()->Find(StartButtonName) : nullptr;
    MenuElement* element = start ? start->sceneObject()->GetComponent<MenuElement>() : nullptr;
    if (!element) return;
    // Stored only after the element has been found: a failed search leaves the reference null, and
    // the next call searches again.
    _startGameButton = element;
    if (Engine::GuiControl* button = start->sceneObject()->GetComponent<Engine::GuiControl>()) {
        // The button reaches the controller by name, so this string must match the "BeginMPGame"
        // message in Type(). The compiler does not check it.
        button->scriptWithMethodToInvoke = Engine::Ref<Engine::Behaviour>(this);
        button->methodToInvoke = "BeginMPGame";
    }
}

void MultiplayMenuController::Start() {
    // A second chance for a manager that did not exist during Awake. A manager that already has a
    // multiplayer controller keeps it, so the first to claim it stays.
    if (MenuManager* manager = menuManager(); manager && !manager->multiplayerMenuController)
        manager->multiplayerMenuController = this;
    BindStartButton();
    // One handler serves all three sliders and tells them apart by the element it is given. Unset
    // sliders are skipped, so a scene may leave some out.
    for (MenuElement* slider : {_customizeMenu.primarySliderElement.get(), _customizeMenu.secondarySliderElement.get(),
                                _customizeMenu.illuminationSliderElement.get()})
        if (slider) slider->onValueChanged += {this, &C::ColourSliderChanged};
    for (RoomCodeMenu* menu : {static_cast<RoomCodeMenu*>(&_sendInviteMenu), static_cast<RoomCodeMenu*>(&_joinNamedRoomMenu)}) {
        if (MenuElement* voice = menu->voiceChatToggle.get()) voice->onValueChanged += {this, &C::VoiceChatChanged};
        if (MenuElement* mic = menu->microphoneToggle.get()) mic->onValueChanged += {this, &C::MicrophoneToggleChanged};
    }
    _selectedMode = GameSession::GameMode::Coop;
    // The listener goes on before the value is written, so if the write raises a change,
    // HandleGameModeElementonValueChanged runs and the option groups match Coop from the start.
    if (MenuElement* mode = _gameModeElement.get()) {
        mode->onValueChanged += {this, &C::HandleGameModeElementonValueChanged};
        mode->intValue(static_cast<int>(GameSession::GameMode::Coop));
    }
    if (MenuElement* difficulty = difficultyElement.get()) difficulty->intValue(1);
    if (MenuElement* frags = _fragLimit.get()) frags->intValue(10);
    if (MenuElement* map = _mapSelect.get()) map->intValue(0);
    if (MenuElement* players = _numberOfPlayers.get()) {
        players->maxValue(2);
        players->intValue(4);
    }
    if (MenuElementBase* container = _numberOfPlayersContainer.get()) container->elementEnabled(false);
    // Passes the stored name on at the start, so the room client has a nickname even if the player
    // never opens the customise menu.
    if (const SaveGameManager* saves = SaveGameManager::instance()) SetPlayerName(saves->PlayerName());
}

// The flag records that the handler was really added. Without a session nothing is added, and
// OnDisable then has nothing to remove; with the flag set, a second add is refused, which would
// otherwise run OnSessionDetailsReceived twice for one event.
void MultiplayMenuController::OnEnable() {
    if (GameSession* session = GameSession::instance(); session && !_sessionListenerAttached) {
        session->OnSessionDetailsReceived += {this, &C::OnSessionDetailsReceived};
        _sessionListenerAttached = true;
    }
}

void MultiplayMenuController::OnDisable() {
    // The voting screen outlives the title's menus: its start button goes with the controller that answers it.
    if (MenuElement* start = _startGameButton.get()) {
        start->sceneObject()->SetActive(false);
        // Kept in step with the button. If it stayed true, Update would see no difference after
        // the controller is enabled again and would leave the button hidden.
        _startEnabled = false;
    }
    if (GameSession* session = GameSession::instance(); session && _sessionListenerAttached) {
        session->OnSessionDetailsReceived -= {this, &C::OnSessionDetailsReceived};
        _sessionListenerAttached = false;
    }
}

// --- the room codes ---

void MultiplayMenuController::MirrorRoomCode(Engine::GuiTextField* typedIn, Engine::GuiTextField* other) {
    // Writing the other box raises its own change: that echo must not write back into the box typed in.
    if (!typedIn || _mirroring) return;
    _mirroring = true;
    // Typing "ab12" in the join box stores "AB12" and writes "AB12" into the create box, while the
    // join box still reads "ab12". Rewriting the box being typed in would interfere with the
    // typing. When the other box already holds the code, the write is skipped.
    const std::string code = UpperCase(typedIn->text());
    Engine::PlayerPrefs::SetString(RoomNamePlayerPref, code);
    // The box typed in keeps its text as typed; the other shows the code as it will be used.
    if (other && other->text() != code) other->Text(code);
    _mirroring = false;
}

void MultiplayMenuController::OnJoinBoxChanged(Engine::GuiTextField* field) {
    MirrorRoomCode(field, _sendInviteMenu.gameNameBox.get());
}

void MultiplayMenuController::OnCreateBoxChanged(Engine::GuiTextField* field) {
    MirrorRoomCode(field, _joinNamedRoomMenu.gameNameBox.get());
}

// --- buttons of the offline menus ---

void MultiplayMenuController::SetConnectivity(GameSession::Connectivity connectivity) {
    // The group is chosen by the mode, not by the connectivity, so a caller that changes the mode
    // must do so before calling, as BotmatchSelected does. The split-screen, LAN and online
    // buttons leave the mode alone and get the group of whatever mode was chosen earlier.
    _selectedConnectivity = connectivity;
    const bool coop = _selectedMode == GameSession::GameMode::Coop;
    if (MenuListLayout* group = _coopMenu.get()) group->elementEnabled(coop);
    if (MenuListLayout* group = _deathmatchMenu.get()) group->elementEnabled(!coop);
}

void MultiplayMenuController::BotmatchSelected() {
    _selectedMode = GameSession::GameMode::Multiplayer;
    SetConnectivity(GameSession::Connectivity::Offline);
}
void MultiplayMenuController::SplitScreenSelected() { SetConnectivity(GameSession::Connectivity::Offline); }
void MultiplayMenuController::LanSelected() { SetConnectivity(GameSession::Connectivity::LAN); }
void MultiplayMenuController::OnlineSelected() {
    SetConnectivity(GameSession::Connectivity::Online);
    ShowMenu(_onlineDeathmatchMenu.menu.get());
}

namespace {
// The choice is kept twice. The controller's copy is what the offline starts and HostGame use; the
// session's copy is updated as well when there is a session, and without one only the controller
// remembers it.
void SelectMode(MultiplayMenuController& controller, GameSession::MultiplayerMode mode) {
    controller.selectedMultiplayerMode = mode;
    if (GameSession* session = GameSession::instance()) session->multiplayerMode = mode;
}
}  // namespace

void MultiplayMenuController::SelectMulitplayerMode_Deathmatch() {
    SelectMode(*this, GameSession::MultiplayerMode::Deathmatch);
}
void MultiplayMenuController::SelectMulitplayerMode_Instakill() {
    SelectMode(*this, GameSession::MultiplayerMode::Instakill);
}
void MultiplayMenuController::SelectMulitplayerMode_Mutant() { SelectMode(*this, GameSession::MultiplayerMode::Mutant); }

void MultiplayMenuController::ShowBotmatchModeMenu() { ShowMenu(_botmatchModeMenu.menu.get()); }
void MultiplayMenuController::ShowSplitScreenMenu() { ShowMenu(_splitScreenMenu.menu.get()); }
void MultiplayMenuController::ShowCreateNamedRoom() { ShowMenu(_sendInviteMenu.menu.get()); }
void MultiplayMenuController::ShowJoinNamedRoom() { ShowMenu(_joinNamedRoomMenu.menu.get()); }

// In a level the mode menu is shown directly; on the title the map menu performs its own back
// action. The split-screen counterpart below makes the same choice with its own pair of menus.
void MultiplayMenuController::BotmatchMapMenuBackPressed() {
    if (InLevel()) ShowBotmatchModeMenu();
    else if (Menu* menu = _botmatchMapMenu.menu.get()) menu->PerformBackAction();
}

void MultiplayMenuController::SplitScreenDeathmatchBackPressed() {
    if (InLevel()) ShowSplitScreenMenu();
    else if (Menu* menu = _splitscreenDeathmatchMenu.menu.get()) menu->PerformBackAction();
}

// In a level, going back means leaving for the title, through the controller's own game starter or
// else the manager's; with neither, nothing happens. On the title the back action is that of the
// multiplayer hub, not of the mode menu. The split-screen menu shares this method, so a change
// here affects both.
void MultiplayMenuController::BotmatchModeMenuBackPressed() {
    if (InLevel()) {
        if (GameStarter* starter = _gameStarter.get()) starter->LoadTitleScreen(true);
        else if (MenuManager* manager = menuManager(); manager && manager->gameStarter)
            manager->gameStarter->LoadTitleScreen(true);
    } else if (Menu* hub = _multiplayerMenu.menu.get()) {
        hub->PerformBackAction();
    }
}

void MultiplayMenuController::SplitscreenMenuBackPressed() { BotmatchModeMenuBackPressed(); }

int MultiplayMenuController::selectedNumberOfPlayers() const {
    const MenuElement* players = _numberOfPlayers.get();
    return players ? players->intValue() : 0;
}

// The map an element's value names; none (logged) when the value lies outside the level data's maps.
const LevelMetadata::MultiplayerLevelDetails* MultiplayMenuController::MapAt(const MenuElement* element) const {
    const LevelMetadata* metadata = LevelMetadata::instance();
    if (!metadata || !element) {
        DebugUtils::LogWarning("MultiplayMenuController: no level data or map choice to start a match on");
        return nullptr;
    }
    const int index = element->intValue();
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    // The last test catches an empty entry within range. With three maps, 0 to 2 can pass, while
    // -1 and 3 are logged and give null. The map returned belongs to the level data, not to the
    // caller.
    if (index < 0 || static_cast<std::size_t>(index) >= metadata->multiplayerMaps.size() ||
        !metadata->multiplayerMaps[static_cast<std::size_t>(index)]) {
        DebugUtils::LogWarning("MultiplayMenuController: the map choice ", index, " names no multiplayer map");
        return nullptr;
    }
    return metadata->multiplayerMaps[static_cast<std::size_t>(index)].get();
}

// A missing element or a value below 1 falls back to DefaultFragLimit, so a match is not started
// with a limit of zero. The 10 written in Start passes through as 10.
int MultiplayMenuController::MatchFragLimit() const {
    const MenuElement* frags = _fragLimit.get();
    return frags && frags->intValue() >= 1 ? frags->intValue() : DefaultFragLimit;
}

void MultiplayMenuController::StartBotmatch() {
    if (const auto* map = MapAt(_botmatchMapMenu.selectedMap.get())) InternalStartBotmatch(*map);
}

void MultiplayMenuController::StartSplitScreenMultiplayer() {
    if (const auto* map = MapAt(_splitscreenDeathmatchMenu.selectedMap.get())) InternalStartSplitScreenMultiplayer(*map);
}

namespace {
// The controller's own starter comes first, then the manager's, and null when neither is set,
// which callers must test. OnSessionDetailsReceived passes an empty reference on purpose of this
// order: it then gets the manager's starter alone.
GameStarter* StarterOf(const Engine::Ref<GameStarter>& own, const MenuManager* manager) {
    if (GameStarter* starter = own.get()) return starter;
    return manager ? manager->gameStarter.get() : nullptr;
}
}  // namespace

void MultiplayMenuController::InternalStartBotmatch(const LevelMetadata::MultiplayerLevelDetails& map) {
    GameStarter* starter = StarterOf(_gameStarter, menuManager());
    if (!starter) {
        DebugUtils::LogWarning("MultiplayMenuController: no game starter for the bot match");
        return;
    }
    const MenuElement* players = _botmatchMapMenu.numberOfPlayers.get();
    // The menu's number includes the person playing, so 4 players make 3 bots. A missing element
    // counts as 1 and gives none, and a value of 0 would give -1, which the lower bound turns into
    // 0.
    const int bots = std::max(0, (players ? players->intValue() : 1) - 1);
    starter->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                     selectedMultiplayerMode, 1, bots, MatchFragLimit(), map);
}

void MultiplayMenuController::InternalStartSplitScreenMultiplayer(const LevelMetadata::MultiplayerLevelDetails& map) {
    GameStarter* starter = StarterOf(_gameStarter, menuManager());
    if (!starter) {
        DebugUtils::LogWarning("MultiplayMenuController: no game starter for the split-screen match");
        return;
    }
    // Split screen here is a fixed two local players and no bots, whatever number the menu's own
    // player element shows. Only the map, the mode and the frag limit come from the menus.
    starter->StartNewMultiplayerGame(GameSession::Connectivity::Offline, GameSession::GameMode::Multiplayer,
                                     selectedMultiplayerMode, 2, 0, MatchFragLimit(), map);
}

void MultiplayMenuController::ShareRoomName() {
    Engine::RoomClient& client = Engine::RoomService::client();
    std::string code;
    // Inside a room the room's real name is shared, since the box may have been edited after
    // joining. Outside one, the box's code is shared in upper case, the same form CreateNamedRoom
    // would create. When neither source is available the code stays empty.
    if (client.InRoom()) {
        if (const auto room = client.currentRoom()) code = room->name;
    } else if (const Engine::GuiTextField* box = _sendInviteMenu.gameNameBox.get()) {
        code = UpperCase(box->text());
    }
    code = NameSanitizer::Sanitize(code);
    Orvane::SetIconSize(Orvane::IconSize::Small);
    Orvane::Share("", std::string("Challenge me in Kelvane! (") + GameLink + ")\nJoin multiplayer room \"" + code + "\"",
                  "");
}

// True for the online or LAN menu itself, and for a menu whose history links to either of them.
// The null tests on the two menus come first, so an unset one takes no part in the comparison. No
// menu at all counts as false.
bool MultiplayMenuController::UsingCustomPlayerColours(const Menu* menu) const {
    const Menu* online = _onlineDeathmatchMenu.menu.get();
    const Menu* lan = _lanDeathmatchMenu.menu.get();
    if (!menu) return false;
    if ((online && menu == online) || (lan && menu == lan)) return true;
    return (online && menu->VerifyMenuLinkInHistory(online)) || (lan && menu->VerifyMenuLinkInHistory(lan));
}

// --- the game-mode element and the option groups ---

void MultiplayMenuController::HandleGameModeElementonValueChanged(MenuElement* element) {
    if (!element) return;
    const int value = element->intValue();
    // A cast to the enumeration would accept any integer, so a value outside its first and last
    // mode is dropped here, leaving the mode and the groups as they were.
    if (value < static_cast<int>(GameSession::GameMode::SinglePlayer) ||
        value > static_cast<int>(GameSession::GameMode::Multiplayer))
        return;
    _selectedMode = static_cast<GameSession::GameMode>(value);
    RefreshElements();
}

void MultiplayMenuController::RefreshElements() {
    const bool coop = _selectedMode == GameSession::GameMode::Coop;
    // One group is enabled and the other disabled on each pass. Coop selects the co-op group; any
    // other mode, SinglePlayer included, selects the deathmatch group. The deathmatch group is
    // handled first in both cases.
    for (auto [group, enable] : {std::pair{_deathmatchMenu.get(), !coop}, std::pair{_coopMenu.get(), coop}}) {
        if (!group) continue;
        group->elementEnabled(enable);
        if (enable) {
            // The elements hear OnMenuShown before their group comes in; on the other branch
            // OnMenuHidden follows the dismissal. The messages are sent by hand because the groups
            // are layouts switched inside a menu and not menus shown by the manager.
            group->sceneObject()->BroadcastMessage(Engine::Msg<"OnMenuShown">, {},
                                                   Engine::SendMessageOptions::DontRequireReceiver);
            group->BringInImmediate();
        } else {
            group->DismissImmediate();
            group->sceneObject()->BroadcastMessage(Engine::Msg<"OnMenuHidden">, {},
                                                   Engine::SendMessageOptions::DontRequireReceiver);
        }
    }
}

// --- the customise menu ---

void MultiplayMenuController::SetPlayerName(const std::string& name) {
    // The name is cleaned once and the same result goes to the multiplayer player, if there is one
    // yet, and to the room client, so the two cannot disagree. Both Start and the name field's
    // validation come through here.
    const std::string shown = NameSanitizer::Sanitize(name);
    if (const auto self = Multiplayer::player()) self->name = shown;
    Engine::RoomService::client().SetNickname(shown);
}

// The element's address decides which hue is written. Values are held to 0 to 255, so 300 would be
// stored as 255. An element that is none of the three sliders returns before the save, and so does
// a call without a record.
void MultiplayMenuController::ColourSliderChanged(MenuElement* element) {
    const auto record = PlayerZeroRecord();
    if (!record || !element) return;
    const int hue = std::clamp(element->intValue(), 0, 255);
    if (element == _customizeMenu.primarySliderElement.get()) record->primaryColourHue = hue;
    else if (element == _customizeMenu.secondarySliderElement.get()) record->secondaryColourHue = hue;
    else if (element == _customizeMenu.illuminationSliderElement.get()) record->illuminationColourHue = hue;
    else return;
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->SaveGlobalData();
}

// Set on the name field while the customise menu is shown and taken off when it is hidden. The
// returned text is what the field goes on showing, so the cleaned name is passed on separately and
// never written back over the typing.
std::string MultiplayMenuController::CharacterNameValidation(Engine::GuiTextField*, std::string text, int&) {
    // The field keeps what was typed; what others see and what is stored is the name without markup, capped.
    const std::string name = NameSanitizer::Sanitize(text);
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->PlayerName(name);
    SetPlayerName(name);
    return text;
}

// --- menus shown and hidden ---

void MultiplayMenuController::OnProxyMenuShown(Menu* menu) {
    // With null turned away here, a menu reference left unset in the scene can never match in the
    // comparisons below. Each comparison is its own test, so a menu assigned to two roles gets the
    // treatment of both.
    if (!menu) return;
    if (menu == _customizeMenu.menu.get()) {
        const auto record = PlayerZeroRecord();
        // The sliders take their positions from the record each time the menu is shown. Without a
        // record they keep their present values, and ColourSliderChanged would store nothing
        // either.
        if (record) {
            if (MenuElement* s = _customizeMenu.primarySliderElement.get()) s->intValue(record->primaryColourHue);
            if (MenuElement* s = _customizeMenu.secondarySliderElement.get()) s->intValue(record->secondaryColourHue);
            if (MenuElement* s = _customizeMenu.illuminationSliderElement.get())
                s->intValue(record->illuminationColourHue);
        }
        if (Engine::GuiTextField* field = _customizeMenu.characterNameTextField.get()) {
            const SaveGameManager* saves = SaveGameManager::instance();
            if (saves) {
                // The name is written before the validation delegate is set, and OnProxyMenuHidden
                // has removed the earlier one, so filling the field does not count as typing and
                // saves nothing.
                field->Text(saves->PlayerName());
                field->editable = saves->UsingEditableName();
            }
            field->SetValidationDelegate({this, &C::CharacterNameValidation});
        }
    }
    if (menu == _splitScreenMenu.menu.get())
        if (MenuElement* load = _splitScreenMenu.loadCoopButton.get()) {
            // The co-op slot is chosen for one run only, so after a restart none is: any co-op slot holding a game
            // offers the load, whose slot screen then takes the slot.
            const SaveGameManager* saves = SaveGameManager::instance();
            bool saved = saves && saves->currentMultiplayerSave() != nullptr;
            // A negative slot index marks the end of the co-op slots and ends the loop. The search
            // also stops at the first slot that holds a game, and it is skipped when the current
            // save already answered the question or there is no save manager.
            for (int slot = 0; saves && !saved && saves->GetSaveSlotIndex(true, slot) >= 0; ++slot)
                saved = saves->GetMultiplayerSaveGame(slot) != nullptr;
            load->elementEnabled(saved);
        }
    if (menu == _sendInviteMenu.menu.get() || menu == _joinNamedRoomMenu.menu.get()) {
        // The two menus are different types, so both sides are cast to their common base to give
        // the conditional one type. It must stay a reference: the code works on the controller's
        // own menu, not on a copy.
        RoomCodeMenu& room = menu == _sendInviteMenu.menu.get() ? static_cast<RoomCodeMenu&>(_sendInviteMenu)
                                                                : static_cast<RoomCodeMenu&>(_joinNamedRoomMenu);
        if (const auto record = PlayerZeroRecord()) {
            if (MenuElement* voice = room.voiceChatToggle.get()) voice->booleanValue(record->voiceChat);
            if (MenuElement* mic = room.microphoneToggle.get()) mic->booleanValue(record->microphoneEnabled);
        }
    }
    if (menu == _botmatchMapMenu.menu.get())
        if (MenuElementBase* players = _botmatchMapMenu.numberOfPlayersElement.get()) players->elementEnabled(true);
    if (menu == _onlineDeathmatchMenu.menu.get() && !_askedToSignInYet) {
        // Set at the first showing, so what follows happens once for each controller. On a console
        // build the two invitation elements are switched off then, and nothing in this controller
        // switches them on again.
        _askedToSignInYet = true;
        if (GameSession::isConsoleBuild()) {
            if (MenuElement* invite = _onlineDeathmatchMenu.inviteFriends.get()) invite->elementEnabled(false);
            if (MenuElement* view = _onlineDeathmatchMenu.viewInvitesElement.get()) view->elementEnabled(false);
        }
    }
    if (menu == _multiplayerMenu.menu.get() && !GameSession::isConsoleBuild() && !Engine::Application::isEditor())
        if (MenuElement* split = _multiplayerMenu.splitScreenButton.get()) {
            const float dpi = Engine::Screen::dpi();
            // A density of zero or less means the size cannot be worked out, and it counts as too
            // small; testing it first also avoids the division. Otherwise pixels over density
            // gives inches: 1080 pixels at 400 dpi make 2.7, which is compared with
            // MinSplitScreenInches. The button is only ever switched off here, so one disabled
            // elsewhere stays disabled.
            const bool tooSmall = dpi <= 0 || static_cast<float>(NativeScreenHeight()) / dpi < MinSplitScreenInches;
            if (tooSmall) split->elementEnabled(false);
        }
}

// Takes the validation delegate off again, so later changes to the field no longer rename the
// player, and then saves the global data once for the whole visit. Other menus being hidden need
// nothing.
void MultiplayMenuController::OnProxyMenuHidden(Menu* menu) {
    if (!menu || menu != _customizeMenu.menu.get()) return;
    if (Engine::GuiTextField* field = _customizeMenu.characterNameTextField.get()) field->SetValidationDelegate({});
    if (SaveGameManager* saves = SaveGameManager::instance()) saves->SaveGlobalData();
}

// --- each frame ---

void MultiplayMenuController::HeadsetWatch() {
    // Runs every frame, so plugging in or pulling out a headset shows at once. Without one, both
    // room menus show the message and the lock, and their microphone toggles are turned off.
    const bool headset = DetectHeadset::Detect();
    for (RoomCodeMenu* room : {static_cast<RoomCodeMenu*>(&_sendInviteMenu), static_cast<RoomCodeMenu*>(&_joinNamedRoomMenu)}) {
        SetSceneObjectActive(room->headphonesReqMessage.get(), !headset);
        SetSceneObjectActive(room->micToggleLock.get(), !headset);
        // The toggle is written only while it is on; otherwise each frame without a headset would
        // set it anew.
        if (!headset)
            if (MenuElement* mic = room->microphoneToggle.get(); mic && mic->booleanValue()) mic->booleanValue(false);
    }
    // The record is cleared as well as the toggles, because OnProxyMenuShown copies this flag into
    // the toggle and would otherwise turn the microphone back on. The change is not saved here.
    if (!headset)
        if (const auto record = PlayerZeroRecord()) record->microphoneEnabled = false;
}

// Does three things in a fixed order: the headset check, the end of a running search, by arrival
// or by time-out, and the host's start button. The search part is idle unless SearchStart has set
// its flag.
void MultiplayMenuController::Update() {
    HeadsetWatch();
    Engine::RoomClient& client = Engine::RoomService::client();
    if (searchingForRoom) {
        // A followed invitation reaches its room through the session's join: until then it waits like any search.
        const bool inRoom = client.InRoom() && !_followingInvite;
        if (inRoom || (_followingInvite && Multiplayer::isConnected())) {
            searchingForRoom = false;
            _followingInvite = false;
        } else if (Engine::Time::realtimeSinceStartup() - _connectionSearchStart > ConnectionSearchTimeout) {
            // Both flags are cleared before the disconnection, so the next frame cannot time out
            // the same search again. The wait is measured in real time, so a paused or slowed game
            // does not lengthen it.
            searchingForRoom = false;
            _followingInvite = false;
            Multiplayer::Disconnect();
            ShowFailedToConnectDialog("TIMEOUT");
        }
    }
    if (client.InRoom()) {
        const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
        // The start button needs the room's master client, at least two players, a voting system
        // and a vote cast: a host alone in the room does not see it. The state is compared with
        // the last one applied, so the object is switched only when the answer changes. Outside a
        // room the button is left as it was.
        const bool show = client.IsMasterClient() && Multiplayer::players().size() >= 2 && voting &&
                          voting->anyVoteCasted();
        if (show != _startEnabled) {
            if (MenuElement* start = _startGameButton.get()) start->sceneObject()->SetActive(show);
            _startEnabled = show;
        }
    }
}

// --- the online flow ---

bool MultiplayMenuController::FindMPBackend(EngineMultiplayerBackend*& backend) {
    // The caller's pointer is written in either case: null with false when no backend is found, or
    // the backend with true. On success it has already been made the current one, so callers can
    // use it directly. The failure is logged here but no dialog is shown.
    backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    if (!backend) {
        DebugUtils::LogError("No multiplayer backend available");
        return false;
    }
    Multiplayer::SwitchBackend(backend);
    return true;
}

// Shows the dialog itself when the network cannot be reached, so the flows that begin with this
// test only have to return.
bool MultiplayMenuController::InternetReachable() {
    if (Engine::RoomService::internetReachable) return true;
    ShowFailedToConnectDialog("NO_INTERNET");
    return false;
}

// The choice goes to the controller and, when there is one, to the session. The session's copies
// matter later: OnSessionDetailsReceived starts the match from them and not from the controller's
// fields.
void MultiplayMenuController::OnlineSettings() {
    _selectedMode = GameSession::GameMode::Multiplayer;
    _selectedConnectivity = GameSession::Connectivity::Online;
    if (GameSession* session = GameSession::instance()) {
        session->connectivity = GameSession::Connectivity::Online;
        session->gameMode = GameSession::GameMode::Multiplayer;
    }
}

// Marks the session as one begun from these menus. Without that mark,
// OnMultiplayerPlayerWaitingToJoin and OnSessionDetailsReceived ignore what they are told. Calling
// this again restarts the time-out, since the start time is overwritten.
void MultiplayMenuController::SearchStart() {
    _sessionFromMenus = true;
    searchingForRoom = true;
    _connectionSearchStart = Engine::Time::realtimeSinceStartup();
}

// The answer to the back button of a waiting dialog. The flags go first, so Update does not report
// a time-out for a search the player has already given up.
void MultiplayMenuController::CancelWait() {
    searchingForRoom = false;
    _followingInvite = false;
    Multiplayer::Disconnect();
    if (MenuManager* manager = menuManager())
        if (DialogController* dialog = manager->dialogController.get()) dialog->HideDialog();
}

void MultiplayMenuController::ShowWaitingDialog(const std::string& key) {
    MenuManager* manager = menuManager();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) {
        DebugUtils::LogWarning("MultiplayMenuController: no dialog to show ", key, " on");
        return;
    }
    // The dialog belongs to the menu manager and may still be up when this controller is gone. The
    // callback therefore holds a reference and asks it at the moment of the press; a captured raw
    // pointer could dangle by then.
    const Engine::Ref<MultiplayMenuController> self(this);
    dialog->ShowDialog(key, DialogController::DialogType::Back, {}, [self] {
        if (MultiplayMenuController* controller = self.get()) controller->CancelWait();
    });
}

// Confirming the dialog leads to the online menu whatever went wrong, so the errors reported this
// way share one way back. When there is no dialog, the warning is all that happens and the menu
// stays as it is.
void MultiplayMenuController::ShowErrorDialog(const std::string& key) {
    MenuManager* manager = menuManager();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) {
        DebugUtils::LogWarning("MultiplayMenuController: no dialog to show ", key, " on");
        return;
    }
    const Engine::Ref<MultiplayMenuController> self(this);
    dialog->ShowDialog(key, DialogController::DialogType::Ok, [self] {
        if (MultiplayMenuController* controller = self.get()) controller->ShowOnlineMenu();
    });
}

void MultiplayMenuController::ShowFailedToConnectDialog(const std::string& reason) {
    // The reason is the tail of a localisation key: "TIMEOUT" gives
    // "UI_ERROR_FAILEDTOCONNECT_TIMEOUT". A new reason therefore needs a text under the key formed
    // this way.
    ShowErrorDialog("UI_ERROR_FAILEDTOCONNECT_" + reason);
}

void MultiplayMenuController::ShowVersionError(bool needsUpdate) {
    ShowErrorDialog(needsUpdate ? "UI_ERROR_VERSION_MISMATCH" : "UI_ERROR_FAILEDTOCONNECT_OLD_HOST");
}

void MultiplayMenuController::JoinNamedRoom() {
    if (!InternetReachable()) return;
    EngineMultiplayerBackend* backend = nullptr;
    if (!FindMPBackend(backend)) return;
    Engine::GuiTextField* join = _joinNamedRoomMenu.gameNameBox.get();
    const std::string code = UpperCase(join ? join->text() : std::string());
    backend->JoinNamedRoom(code);
    // If this changes the create box, its listener mirrors the code back, so the join box too ends
    // up in upper case: after joining with "ab12", both read "AB12".
    if (Engine::GuiTextField* create = _sendInviteMenu.gameNameBox.get()) create->Text(code);
    Engine::PlayerPrefs::SetString(RoomNamePlayerPref, code);
    OnlineSettings();
    ShowWaitingDialog("UI_MULTIPLAYER_CONNECTING");
    SearchStart();
}

void MultiplayMenuController::CreateNamedRoom() {
    if (!InternetReachable()) return;
    EngineMultiplayerBackend* backend = nullptr;
    if (!FindMPBackend(backend)) return;
    Engine::GuiTextField* create = _sendInviteMenu.gameNameBox.get();
    const std::string code = UpperCase(create ? create->text() : std::string());
    // The session settings, the dialog and the search clock are all in place before the backend is
    // asked. An answer that arrives during CreateNamedRoom then finds a running search to end, and
    // is not overwritten by a dialog or a clock started after it.
    OnlineSettings();
    ShowWaitingDialog("UI_MULTIPLAYER_CONNECTING");
    SearchStart();
    Engine::PlayerPrefs::SetString(RoomNamePlayerPref, code);
    if (Engine::GuiTextField* join = _joinNamedRoomMenu.gameNameBox.get()) join->Text(code);
    backend->CreateNamedRoom(code);
}

void MultiplayMenuController::Automatch(bool) {
    if (!InternetReachable()) return;
    OnlineSettings();
    EngineMultiplayerBackend* backend = nullptr;
    if (!FindMPBackend(backend)) return;
    // No room code is involved here; the backend is left to find the match. The dialog and the
    // clock again come before the request, so a quick answer can end the wait.
    ShowWaitingDialog("UI_MULTIPLAYER_SEARCHING");
    SearchStart();
    backend->FindMatch();
}

void MultiplayMenuController::JoinInvitedGame() {
    GameSession* session = GameSession::instance();
    std::string room;
    if (session) {
        session->inviteStatus(GameSession::InviteStatus::None);
        // The id may be empty. No backend is then asked from here, and the dialog waits for a
        // connection made elsewhere or for the time-out.
        room = session->awaitingInviteId();
    }
    // An invitation accepted during a cutscene leaves it: the player is on the way to a room.
    if (CutsceneController* cutscene = CutsceneController::instance()) cutscene->SkipCutscene();
    OnlineSettings();
    ShowWaitingDialog("UI_MULTIPLAYER_CONNECTING");
    // An invitation the service never answers would leave this dialog up for good: it waits as long as any room
    // search, then ends on the time-out dialog.
    SearchStart();
    // While this is set, Update does not take being in a room as having arrived; only a
    // multiplayer connection ends the search. This matters when the player is still in some other
    // room as the invitation is followed. The time-out applies all the same.
    _followingInvite = true;
    EngineMultiplayerBackend* backend = nullptr;
    if (!room.empty() && FindMPBackend(backend)) backend->JoinNamedRoom(room);
}

void MultiplayMenuController::HostGame(GameSession::Connectivity connectivity) {
    EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    if (!backend) {
        DebugUtils::LogError("No multiplayer backend available");
        return;
    }
    _selectedMode = GameSession::GameMode::Multiplayer;
    _selectedConnectivity = connectivity;
    if (GameSession* session = GameSession::instance()) {
        session->connectivity = connectivity;
        session->multiplayerMode = selectedMultiplayerMode;
    }
    // The session's connectivity and mode have been written by now, and the backend is made
    // current before it starts. StartServer comes last, so calls it leads to find everything set,
    // the menus' mark on the session included.
    Multiplayer::SwitchBackend(backend);
    _sessionFromMenus = true;
    backend->StartServer();
}

void MultiplayMenuController::JoinGame(const std::string& room, GameSession::Connectivity connectivity) {
    EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    if (!backend) {
        DebugUtils::LogError("No multiplayer backend available");
        return;
    }
    _selectedMode = GameSession::GameMode::Multiplayer;
    _selectedConnectivity = connectivity;
    if (GameSession* session = GameSession::instance()) session->connectivity = connectivity;
    Multiplayer::SwitchBackend(backend);
    _sessionFromMenus = true;
    ShowWaitingDialog("UI_MULTIPLAYER_CONNECTING");
    // The lambda is meant for after the delay, when this method has long returned. The room name
    // is therefore copied, as the parameter is only a reference, and the backend is held through a
    // reference that is tested again before use.
    const Engine::Ref<EngineMultiplayerBackend> target(backend);
    RoutineUtils::AfterRealSecondsRoutine(JoinGameDelay, [target, room] {
        if (EngineMultiplayerBackend* live = target.get()) live->Connect(room);
    });
}

// Reaching the vote means the search has succeeded, so its flags are cleared first and Update
// cannot time out a player who is already there. The poll begins before the screen is shown, and
// it begins even when there is no voting menu to show.
void MultiplayMenuController::ShowVotingMenu() {
    searchingForRoom = false;
    _followingInvite = false;
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) voting->BeginPoll();
    MenuManager* manager = menuManager();
    Menu* voting = manager ? manager->votingMenu.get() : nullptr;
    if (!voting) {
        DebugUtils::LogWarning("MultiplayMenuController: no voting menu to show");
        return;
    }
    manager->Show(voting);
}

// Answers the host's start button, which BindStartButton connected by name. It only closes the
// poll; the match itself is not started in this method, and without a voting system nothing
// happens.
void MultiplayMenuController::BeginMPGame() {
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) voting->EndPoll();
}

void MultiplayMenuController::OnMultiplayerConnected() { DebugUtils::Log("Multiplayer is now connected!"); }

// The pointers are compared, so only the local player's own turn to join is acted on and other
// players' are ignored. The host has nobody to ask, so it joins and goes to the vote at once. A
// client first asks the host for the session's details and carries on in OnSessionDetailsReceived.
void MultiplayMenuController::OnMultiplayerPlayerWaitingToJoin(std::shared_ptr<MultiplayerPlayer> player) {
    // A session these menus did not set up (one made through the backend directly) joins its match in the level,
    // not here.
    if (!_sessionFromMenus || !player || player != Multiplayer::player()) return;
    if (Multiplayer::isHost()) {
        Multiplayer::RequestJoin();
        ShowVotingMenu();
        return;
    }
    DebugUtils::LogDebug("Requesting session details from host");
    if (GameSession* session = GameSession::instance()) session->RequestSessionDetailsFromHost();
}

void MultiplayMenuController::OnSessionDetailsReceived() {
    if (!_sessionFromMenus || Multiplayer::isHost()) return;
    GameSession* session = GameSession::instance();
    if (!session) return;
    // No voted map means that the vote is still open: the client is shown the voting screen and
    // asks to join. Once a map is named, the code below skips the vote and goes straight to
    // starting that match.
    if (session->votedMap().empty()) {
        ShowVotingMenu();
        Multiplayer::RequestJoin();
        return;
    }
    const LevelMetadata* metadata = LevelMetadata::instance();
    // A missing level table and an unknown map name both end up as null, so the one test below
    // covers them.
    const auto details = metadata ? metadata->GetMultiplayerDetails(session->votedMap()) : nullptr;
    if (!details) {
        // A map this build does not know: the client cannot follow the host, so it leaves rather than wait on the
        // connecting dialog for good.
        DebugUtils::LogError("Could not determine level details for map ", NameSanitizer::Sanitize(session->votedMap()));
        Multiplayer::Disconnect();
        ShowErrorDialog("UI_ERROR_FAILEDTOCONNECT");
        return;
    }
    GameStarter* starter = StarterOf({}, menuManager());
    if (!starter) {
        DebugUtils::LogWarning("MultiplayMenuController: no game starter to join the match");
        return;
    }
    // The client brings one local player and no bots. Everything else comes from the session's
    // values and the voted map, not from the choices last made in this client's own menus.
    starter->StartNewMultiplayerGame(session->connectivity, session->gameMode, session->multiplayerMode, 1, 0,
                                     session->fragLimit, *details);
}

// There is no default label, so a compiler can warn when a new error has no case. The return after
// the switch covers a value outside the enumeration with the general message. NoError gives an
// empty key, which never reaches a dialog because OnMultiplayerDisconnected returns first.
std::string MultiplayMenuController::DisconnectErrorKey(Multiplayer::Error error) {
    switch (error) {
        case Multiplayer::Error::NoError: return {};
        case Multiplayer::Error::FailedToConnect: return "UI_ERROR_FAILEDTOCONNECT";
        case Multiplayer::Error::ConnectionLost: return "UI_ERROR_CONNECTIONLOST";
        case Multiplayer::Error::NetworkUnavailable: return "UI_ERROR_NETWORKUNAVAILABLE";
        case Multiplayer::Error::FailedToAuthenticate: return "UI_ERROR_FAILEDTOAUTHENTICATE";
        case Multiplayer::Error::RoomAlreadyExists: return "UI_ERROR_ROOM_EXISTS";
        case Multiplayer::Error::TooManyConnected: return "UI_ERROR_TOOMANYCONNECTED";
        case Multiplayer::Error::RoomDoesntExist: return "UI_ERROR_ROOMDOESNTEXIST";
    }
    return "UI_ERROR_FAILEDTOCONNECT";
}

void MultiplayMenuController::OnMultiplayerDisconnected(Multiplayer::Error error) {
    searchingForRoom = false;
    _followingInvite = false;
    // A lost connection keeps the mark, because a session that is recovered is still the one begun
    // from these menus. Any other ending clears it, including an ordinary one without an error,
    // which then returns without a dialog.
    if (error != Multiplayer::Error::ConnectionLost) _sessionFromMenus = false;
    if (error == Multiplayer::Error::NoError) return;
    if (error == Multiplayer::Error::ConnectionLost) {
        // With a backend, the lost connection is retried and the reconnecting dialog takes the
        // place of the error. Without one, control falls through to the error dialog with
        // "UI_ERROR_CONNECTIONLOST". When there is no dialog to show, the retry still goes on.
        if (EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>()) {
            backend->Reconnect();
            MenuManager* manager = menuManager();
            DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
            if (!dialog) return;
            const Engine::Ref<MultiplayMenuController> self(this);
            // The controller and the backend are held and tested separately, since either may be
            // gone when Back is pressed. The retry is cancelled before the online menu is shown,
            // and a missing controller does not keep it from being cancelled.
            const Engine::Ref<EngineMultiplayerBackend> target(backend);
            dialog->ShowDialog("UI_MULTIPLAYER_RECONNECTING", DialogController::DialogType::Back, {}, [self, target] {
                if (EngineMultiplayerBackend* live = target.get()) live->CancelReconnect();
                if (MultiplayMenuController* controller = self.get()) controller->ShowOnlineMenu();
            });
            return;
        }
    }
    ShowErrorDialog(DisconnectErrorKey(error));
}
