// The pause menu's items: what each does, and which are on where the menu is shown.
#include "menus/PauseMenuController.h"

#include <utility>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "framework/DebugUtils.h"
#include "framework/SaveGameManager.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/SelectSlotController.h"
#include "menus/TitleMenu.h"
#include "multiplayer/Multiplayer.h"
#include "player/PlayerManager.h"
#include "rendering/TransitionCamera.h"
#include "services/Toolbox.h"

// Handles presses on the pause menu's items, the menu's showing and hiding, and the back key.
// Handlers that change something pass SameFrameCheck() first and reach the menu system through
// manager(), which may be null. On showing, EnableItems() works out from the save, session, level
// and title which items are on. A new game or load chosen over a level takes a longer path:
// LeaveForSlotScreen() stores the wish and goes to the title, where Update() keeps calling
// OpenSlotScreenOnTitle() until the main menu has settled.
const Engine::TypeInfo& PauseMenuController::Type() {
    using P = PauseMenuController;
    // Built on the first call only; later calls return the same description.
    static const auto info = Engine::TypeInfo::Define<P, Engine::Behaviour>("PauseMenuController")
                                 .Field("_gameStarter", &P::_gameStarter)
                                 .Field("pauseMenu", &P::pauseMenu)
                                 .Field("_selectSlotController", &P::_selectSlotController)
                                 .Field("continueButton", &P::continueButton)
                                 .Field("newGameButton", &P::newGameButton)
                                 .Field("loadGameButton", &P::loadGameButton)
                                 .Field("multiplayerButton", &P::multiplayerButton)
                                 .Field("quitButton", &P::quitButton)
                                 .Field("backToTitleButton", &P::backToTitleButton)
                                 .Field("voiceChatToggle", &P::voiceChatToggle)
                                 .Field("microphoneToggle", &P::microphoneToggle)
                                 .Field("_lastInteractionFrame", &P::_lastInteractionFrame)
                                 .Message("ContinuePressed", &P::ContinuePressed)
                                 .Message("NewGameSelected", &P::NewGameSelected)
                                 .Message("LoadGameSelected", &P::LoadGameSelected)
                                 .Message("OnQuitPressed", &P::OnQuitPressed)
                                 .Message("OnBackToTitlePressed", &P::OnBackToTitlePressed)
                                 .Message("OnDebugMenuPressed", &P::OnDebugMenuPressed)
                                 .Message("ShowAchievements", &P::ShowAchievements)
                                 .Message("OnMenuShown", &P::OnMenuShown)
                                 .Message("OnMenuHidden", &P::OnMenuHidden);
    return info;
}

// Goes through the menu rather than keeping a manager of its own. The result is null when no menu
// is set or the menu has no manager, so callers test it before use.
MenuManager* PauseMenuController::manager() const {
    const Menu* menu = pauseMenu.get();
    return menu ? menu->menuManager.get() : nullptr;
}

// Either toggle may be unset: it then gets no listener, and the other is still hooked up.
void PauseMenuController::Start() {
    if (MenuElement* toggle = voiceChatToggle.get())
        toggle->onValueChanged.AddListener({this, &PauseMenuController::OnVoiceChatToggleChanged});
    if (MenuElement* toggle = microphoneToggle.get())
        toggle->onValueChanged.AddListener({this, &PauseMenuController::OnMicrophoneToggleChanged});
}

// Lets an interaction through only when at least two frames have passed since the last one that
// acted. After one acts on frame 100, calls on 100 and 101 return true and are dropped; one on 102
// returns false and becomes the new mark. Asking is therefore not free of effect: a false result
// stores the frame, so call it once per handler, before any work.
bool PauseMenuController::SameFrameCheck() {
    const int frame = Engine::Time::frameCount();
    // A dropped interaction leaves the mark alone, so repeated presses cannot push the waiting
    // time further out.
    if (frame - _lastInteractionFrame < 2) return true;
    _lastInteractionFrame = frame;
    return false;
}

void PauseMenuController::ContinuePressed() {
    if (SameFrameCheck()) return;
    // A player manager means the menu lies over a running level, so continuing is just closing it.
    // Without one, the game starter has to bring the single-player game up.
    if (PlayerManager::hasInstance()) {
        if (MenuManager* menus = manager()) menus->Hide();
        return;
    }
    if (GameStarter* starter = _gameStarter.get()) starter->ContinueSinglePlayerGame();
}

void PauseMenuController::NewGameSelected() {
    if (SameFrameCheck()) return;
    // With a slot controller at hand it is only told the mode, true for a new game and false for a
    // load. Without one, the wish goes by way of the title, and only if there is a level to leave.
    if (SelectSlotController* slots = _selectSlotController.get()) slots->newGameSelected(true);
    else if (PlayerManager::hasInstance())
        LeaveForSlotScreen(SlotScreen::NewGame);
}

void PauseMenuController::LoadGameSelected() {
    if (SameFrameCheck()) return;
    if (SelectSlotController* slots = _selectSlotController.get()) slots->newGameSelected(false);
    else if (PlayerManager::hasInstance())
        LeaveForSlotScreen(SlotScreen::LoadGame);
}

// The work happens in the callback given to CheckForLostSaveProgress(), not on return from this
// method. Callers must not assume that the level is being left once it returns.
void PauseMenuController::LeaveForSlotScreen(SlotScreen wanted) {
    GameStarter* starter = _gameStarter.get();
    if (!starter) {
        DebugUtils::LogError("PauseMenuController: no game starter to leave the level with");
        return;
    }
    // Set only on OK: a player who answers Back stays in the level, and a later way to the title opens no slots.
    const Engine::Ref<PauseMenuController> self(this);
    // The callback may run after this call has ended, so it holds references and tests both
    // objects again instead of trusting raw pointers.
    const Engine::Ref<GameStarter> held(starter);
    starter->CheckForLostSaveProgress([self, held, wanted] {
        // Stored before the title starts loading, so the wish is in place when the title's menu
        // comes up.
        if (PauseMenuController* pause = self.get()) pause->_slotScreenOnTitle = wanted;
        if (GameStarter* s = held.get()) s->LoadTitleScreen(false);
    });
}

// Once the title's main menu is in and its items point at the title's screens, the item the player chose over the
// level is pressed, so the slot screen records it as the item that led there (a load, or a new game). A load with
// nothing to load leaves the player on the main menu.
void PauseMenuController::OpenSlotScreenOnTitle() {
    MenuManager* menus = manager();
    // Until all of these hold, the method returns with the wish untouched and the next Update()
    // tries again. Waiting for isChanging() to end keeps the press from landing in the middle of a
    // menu change.
    if (_slotScreenOnTitle == SlotScreen::None || !TitleMenu::hasInstance() || !menus ||
        menus->currentMenu() != pauseMenu.get() || menus->isChanging())
        return;
    // Reads and clears the wish in one step, before the checks below. If one of them fails the
    // wish is dropped, not retried every frame: a stored LoadGame gives newGame false, picks
    // loadGameButton, and ends here when that item is off.
    const bool newGame = std::exchange(_slotScreenOnTitle, SlotScreen::None) == SlotScreen::NewGame;
    SelectSlotController* slots = _selectSlotController.get();
    MenuElement* item = (newGame ? newGameButton : loadGameButton).get();
    if (!slots || !item || !item->elementEnabled()) return;
    // The mode is set before the press, so the slot controller already knows it when the item
    // reacts.
    slots->newGameSelected(newGame);
    item->OnPressedIndirectly();
}

void PauseMenuController::OnQuitPressed() {
    if (SameFrameCheck()) return;
    MenuManager* menus = manager();
    // The dialog belongs to the menu manager, so a missing menu, manager or dialog all end in the
    // same error and the game goes on.
    DialogController* dialog = menus ? menus->dialogController.get() : nullptr;
    if (!dialog) {
        DebugUtils::LogError("PauseMenuController: no dialog to ask about quitting");
        return;
    }
    dialog->ShowDialog(
        "UI_QUIT_TEXT", DialogController::DialogType::OkBack,
        [] {
            DebugUtils::Log("Quitting");
            Toolbox::Quit();
        },
        {}, "UI_QUIT_CONFIRM", "UI_QUIT_BACK", DialogController::TextAlignment::Centre,
        MenuManager::MenuChangeOption::None);
}

void PauseMenuController::OnBackToTitlePressed() {
    if (SameFrameCheck()) return;
    GameStarter* starter = _gameStarter.get();
    if (!starter) return;
    const GameSession* session = GameSession::instance();
    // No session counts as not multiplayer. That case passes true to LoadTitleScreen() at once; a
    // multiplayer game asks here first and passes false from the callback, as LeaveForSlotScreen()
    // does after its own check.
    if (!session || session->gameMode != GameSession::GameMode::Multiplayer) {
        starter->LoadTitleScreen(true);
        return;
    }
    MenuManager* menus = manager();
    DialogController* dialog = menus ? menus->dialogController.get() : nullptr;
    if (!dialog) return;
    const Engine::Ref<GameStarter> held(starter);
    dialog->ShowDialog(
        "UI_BACK_TO_TITLE_TEXT", DialogController::DialogType::OkBack,
        [held] {
            if (GameStarter* s = held.get()) s->LoadTitleScreen(false);
        },
        {}, "UI_DIALOG_OK", "UI_DIALOG_BACK", DialogController::TextAlignment::Centre,
        MenuManager::MenuChangeOption::None);
}

void PauseMenuController::OnDebugMenuPressed() {
    if (SameFrameCheck()) return;
    // The transition camera is shown before anything is torn down, and the scene load comes last,
    // once the session, the common level objects and the menu have been dealt with.
    if (TransitionCamera* black = TransitionCamera::instance()) black->Show();
    Multiplayer::Disconnect();
    if (Engine::SceneObject* levelCommon = Engine::SceneObject::FindWithTag(GameStarter::LevelCommonTag))
        Engine::Object::Destroy(levelCommon);
    if (MenuManager* menus = manager()) menus->Hide();
    Engine::SceneManager::LoadScene("DebugMenu");
}

void PauseMenuController::ShowAchievements() { DebugUtils::Log("Show achievements"); }

void PauseMenuController::OnVoiceChatToggleChanged(MenuElement*) {}
void PauseMenuController::OnMicrophoneToggleChanged(MenuElement*) {}

void PauseMenuController::OnMenuShown() {
    // Showing counts as an interaction too: when it acts, it sets the mark, and a press in this
    // frame or the next does not reach an item's action.
    if (SameFrameCheck()) return;
    MenuManager* menus = manager();
    const Menu* shown = menus ? menus->beingBroughtInMenu() : nullptr;
    DebugUtils::Log("Pause menu shown: ", shown ? shown->sceneObject()->name() : std::string("none"));
    TitleMenu* title = TitleMenu::instance();
    if (MenuElement* item = continueButton.get()) {
        if (title) {
            // The same menu also serves over levels, so the item may still carry the buttons added
            // there. Clearing them keeps Circle and Start from continuing a game on the title.
            item->boundButtons.clear();
        } else {
            // Added at every showing: the same-frame guard keeps a press of both from acting twice.
            item->boundButtons.push_back(Gamepad::Button::Circle);
            item->boundButtons.push_back(Gamepad::Button::Start);
        }
    }
    if (title) title->PlayInbetweens(true);
    EnableItems();
    if (title) title->FadePlayerColour(-1);
}

// Works from the state at the moment of the call, so a later change shows only after another call.
// In a single-player level with a current save, continue, new game, load and back to title are on
// and quit is off. On the title with no save, session or game controller, only new game,
// multiplayer and quit are on.
void PauseMenuController::EnableItems() {
    const SaveGameManager* saves = SaveGameManager::instance();
    const GameSession* session = GameSession::instance();
    const bool save = saves && saves->currentSingleplayerSave() != nullptr;
    const bool inLevel = PlayerManager::hasInstance();
    // Any mode other than single-player counts as shared, but only inside a level; there, new game
    // and load are off.
    const bool shared = inLevel && session && session->gameMode != GameSession::GameMode::SinglePlayer;
    // An online multiplayer session whose connection is gone: continue goes off, since there is no
    // game to return to, and the multiplayer item comes on even away from the title.
    const bool lost = session && session->gameMode == GameSession::GameMode::Multiplayer &&
                      session->connectivity == GameSession::Connectivity::Online && !Multiplayer::isConnected();
    const bool onTitle = TitleMenu::hasInstance();
    const MenuManager* menus = manager();
    const auto enable = [](const Engine::Ref<MenuElement>& item, bool on) {
        if (MenuElement* element = item.get()) element->elementEnabled(on);
    };
    enable(continueButton, !lost && (save || shared || GameController::hasInstance()));
    enable(newGameButton, !shared);
    enable(loadGameButton, save && !shared);
    enable(multiplayerButton, lost || onTitle);
    // In a shared level only the menu of player 0 offers the way to the title, so the other
    // players' menus cannot end the level for everyone.
    enable(backToTitleButton, shared ? menus && menus->playerIndex() == 0 : inLevel);
    enable(quitButton, !inLevel);
}

void PauseMenuController::OnMenuHidden() {
    if (SameFrameCheck()) return;
    MenuManager* menus = manager();
    const Menu* shown = menus ? menus->beingBroughtInMenu() : nullptr;
    DebugUtils::Log("Pause menu hidden: ", shown ? shown->sceneObject()->name() : std::string("none"));
    if (TitleMenu* title = TitleMenu::instance()) title->PlayInbetweens(false);
}

void PauseMenuController::Update() {
    // Comes before the early returns below, which would otherwise skip it on every frame without a
    // back key press.
    OpenSlotScreenOnTitle();
    MenuManager* menus = manager();
    // The key counts only while this menu is the current one; in a submenu or dialog it is ignored
    // here.
    if (!menus || menus->currentMenu() != pauseMenu.get() || !pauseMenu) return;
    if (!Engine::Input::GetKeyDown(static_cast<Engine::KeyCode>(GameSession::BackButton()))) return;
    // With a game controller there is a game to go back to, so the key closes the menu. Without
    // one it quits at once, without the dialog that OnQuitPressed() shows.
    if (GameController::hasInstance()) {
        menus->Hide();
        return;
    }
    DebugUtils::Log("Quitting game");
    Toolbox::Quit();
}
