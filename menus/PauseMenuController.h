// PauseMenuController: drives the pause menu's items (continue, new game, load game, multiplayer, back to title,
// quit) on the title, where the same menu is the main menu, and over a level; which items are on depends on where
// the menu is shown.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class GameStarter;
class Menu;
class MenuElement;
class MenuManager;
class SelectSlotController;

namespace Engine {
class TypeInfo;
}

class PauseMenuController : public Engine::Behaviour {
public:
    Engine::Ref<GameStarter> _gameStarter;
    Engine::Ref<Menu> pauseMenu;  // its manager is the one acted on
    // The save-slot screen; the title's own screens are handed over by the title when it opens this menu.
    Engine::Ref<SelectSlotController> _selectSlotController;
    Engine::Ref<MenuElement> continueButton;
    Engine::Ref<MenuElement> newGameButton;
    Engine::Ref<MenuElement> loadGameButton;
    Engine::Ref<MenuElement> multiplayerButton;
    Engine::Ref<MenuElement> quitButton;
    Engine::Ref<MenuElement> backToTitleButton;
    Engine::Ref<MenuElement> voiceChatToggle;
    Engine::Ref<MenuElement> microphoneToggle;
    int _lastInteractionFrame = 0;  // frame of the last interaction that acted

    // What the title opens once its main menu is in: the slot screen a new game or a load asked for over a level.
    enum class SlotScreen { None, NewGame, LoadGame };
    SlotScreen slotScreenOnTitle() const { return _slotScreenOnTitle; }

    void ContinuePressed();
    void NewGameSelected();
    void LoadGameSelected();
    void OnQuitPressed();
    void OnBackToTitlePressed();
    void OnDebugMenuPressed();
    void ShowAchievements();
    void OnVoiceChatToggleChanged(MenuElement* element);
    void OnMicrophoneToggleChanged(MenuElement* element);
    void OnMenuShown();
    void OnMenuHidden();
    // True when an interaction already acted this frame or the last one: the new one is ignored.
    bool SameFrameCheck();

    static const Engine::TypeInfo& Type();

protected:
    void Start() override;
    void Update() override;

private:
    MenuManager* manager() const;
    void EnableItems();
    // Over a level the slot screens are not at hand (they are the title's): after the unsaved-progress question the
    // game goes back to the title, which opens the slot screen for a new game or a load.
    void LeaveForSlotScreen(SlotScreen wanted);
    void OpenSlotScreenOnTitle();

    SlotScreen _slotScreenOnTitle = SlotScreen::None;  // this menu manager outlives the level, so the title reads it
};
