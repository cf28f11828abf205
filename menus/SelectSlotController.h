// SelectSlotController: the save-slot screen: the three slots with their level, difficulty and a face of the saved
// health, and the choice of one for a new game or a load. Co-op or single-player slots, and new game or load, follow
// from the menus that led to the screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class GameStarter;
class HUDFace;
class Menu;
class MenuElement;
struct SaveGame;

namespace Engine {
class GuiSprite;
class GuiText;
class TypeInfo;
}  // namespace Engine

class SelectSlotController : public Engine::Behaviour {
public:
    Engine::Ref<GameStarter> _gameStarter;
    Engine::Ref<Menu> _selectSlotMenu;
    Engine::Ref<Menu> difficultyMenu;
    Engine::Ref<MenuElement> _loadButton;             // the load-game button that leads to the slot menu
    Engine::Ref<MenuElement> _splitScreenLoadButton;  // the load-co-op-game button that leads to it
    Engine::Ref<Menu> _splitScreenMenu;               // in the slot menu's history: the slots are co-op slots
    std::vector<Engine::Ref<Engine::GuiSprite>> slotEmptyHeadSprites;
    std::vector<Engine::Ref<HUDFace>> slotHeadSprites;  // its length is the number of slots shown
    std::vector<Engine::Ref<Engine::GuiText>> slotTexts;
    int _selectedSlot = -1;

    Menu* selectSlotMenu() const { return _selectSlotMenu.get(); }
    int selectedSlot() const { return _selectedSlot; }
    bool newGameSelected() const { return _newGameSelected; }
    void newGameSelected(bool value) { _newGameSelected = value; }

    void RefreshSaveSlots();
    // The slot's save, co-op when the split-screen menu led here; null for an empty or unusable slot.
    std::shared_ptr<SaveGame> GetSaveGame(int slot) const;
    void SelectSlot(int slot);
    void Slot0Selected() { SelectSlot(0); }
    void Slot1Selected() { SelectSlot(1); }
    void Slot2Selected() { SelectSlot(2); }
    void OnMenuShown() { RefreshSaveSlots(); }
    // Its own starter, or else that of the manager that shows the slot menu.
    GameStarter* Starter() const;

    static const Engine::TypeInfo& Type();

protected:
    void Start() override { RefreshSaveSlots(); }

private:
    bool IsCoop() const;
    void ShowDifficultyMenu();
    bool _newGameSelected = false;
};
