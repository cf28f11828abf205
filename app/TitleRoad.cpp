// The campaign job's road through the title's screens by pad.
#include "app/TitleRoad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiText.h"
#include "engine/input/GamepadDevices.h"
#include "framework/SaveGame.h"
#include "framework/SaveGameManager.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "hud/Language.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "menus/PauseMenuController.h"
#include "menus/SelectSlotController.h"
#include "menus/TitleMenu.h"

namespace {

using Button = Engine::GamepadDeviceButton;

// A button queued in frame 10 is released in 11, frames 12 to 14 rest, and 15 is the first that
// may press again.
constexpr int RestFrames = 3;  // between two presses
constexpr float TabletDpi = 264;  // 1080 pixels tall: about four inches

// Looked up afresh at each use instead of being kept, and null while there is no factory, so
// callers must test it.
MenuManager* FirstManager() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

// The menu player 1 sees, settled (no change running) with an item highlighted; null otherwise.
Menu* SettledMenu() {
    // A highlight read in the middle of a change could belong to a menu that is leaving, so each
    // press waits until both the manager and the menu are still.
    MenuManager* manager = FirstManager();
    Menu* menu = manager && !manager->isChanging() ? manager->currentMenu() : nullptr;
    return menu && menu->selectedItem() && !menu->isTransitioning() ? menu : nullptr;
}

// Whether the menu holds an item of that name, shown or not.
bool HasItem(const Menu* menu, const std::string& item) {
    // Searches inactive elements too and climbs each match's parents to see if it lies under this
    // menu, since other menus may hold an item of the same name. PressItem uses it to tell an item
    // that is off from one that does not exist.
    for (const MenuElement* element : Engine::FindObjectsOfType<MenuElement>(true)) {
        if (element->sceneObject()->name() != item) continue;
        for (const Engine::Transform* at = element->transform(); at; at = at->parent())
            if (at == menu->transform()) return true;
    }
    return false;
}

// Null gives "none", so a caller can compare the name of a menu that may be missing without
// testing it first.
std::string NameOf(const Menu* menu) { return menu ? menu->sceneObject()->name() : "none"; }

const char* DifficultyItem(GameSessionTypes::Difficulty difficulty) {
    switch (difficulty) {
        case GameSessionTypes::Difficulty::Easy: return "Easy";
        case GameSessionTypes::Difficulty::Medium: return "Medium";
        case GameSessionTypes::Difficulty::Hard: return "Hard";
        case GameSessionTypes::Difficulty::Nightmare: return "Nightmare";
    }
    // Reached only by a value outside the four enumerators.
    return "Medium";
}

}  // namespace

TitleRoad::TitleRoad(GameSessionTypes::Difficulty difficulty, std::FILE* out, bool coop)
    : _difficulty(difficulty), _coop(coop), _out(out) {}

// The difficulty is only a filler here: the continue road never enters the Difficulty or Start
// stage, where it is read.
TitleRoad::TitleRoad(ContinueFinished, std::FILE* out, bool coop)
    : _difficulty(GameSessionTypes::Difficulty::Medium), _coop(coop), _continue(true), _out(out) {}

// A device id of 0 means the road has no pad. A road that failed or was dropped halfway still
// holds one, and it is unplugged here; a finished road has already cleared the id.
TitleRoad::~TitleRoad() {
    if (_pad) Engine::GamepadDevices::QueueDetach(Engine::GamepadDeviceId{_pad});
}

void TitleRoad::Queue(int button, bool down) {
    Engine::GamepadDevices::QueueButton(Engine::GamepadDeviceId{_pad}, static_cast<Button>(button), down);
}

// Keeps the reason for Fault() and stops the road for good, as Step returns at once in this stage.
// The pad stays plugged in until the destructor.
void TitleRoad::Fail(std::string why) {
    _fault = std::move(why);
    _stage = Stage::Failed;
    std::fprintf(_out, "campaign: the title road broke: %s\n", _fault.c_str());
}

// Each stage gets its own frame allowance, so the count starts again with the change.
void TitleRoad::Next(Stage stage) {
    _stage = stage;
    _stageFrames = 0;
}

// A recorded failure comes first, then the first required screen that was never seen, then a road
// that has not finished. Only whether a screen was seen is checked, not the order of the screens.
std::string TitleRoad::Fault() const {
    if (!_fault.empty()) return _fault;
    // The list for a new single-player game, replaced below for the other roads. Co-op replaces
    // the continue list too, and adds the difficulty screen only for a new game.
    std::vector<const char*> must = {"PauseMenu", "SelectSlotMenu", "DifficultyMenu"};
    if (_continue) must = {"PauseMenu"};
    if (_coop) must = {"PauseMenu", "MultiplayerMenu", "SplitScreenMenu", "SelectSlotMenu"};
    if (_coop && !_continue) must.push_back("DifficultyMenu");
    for (const char* screen : must) {
        bool seen = false;
        for (const std::string& shown : _screens) seen = seen || shown == screen;
        if (!seen) return std::string("the ") + screen + " screen was skipped";
    }
    if (_stage != Stage::Done)
        return _continue ? "the saved game was never continued"
                         : "the game was never started from the difficulty screen";
    if (_continue && _continued.empty()) return "the continued save was never read";
    return {};
}

// Checks in turn that there is a save, that the slot screen shows it as filled, that the campaign
// knows its level and that this level ends its episode. The first check to fail breaks the road
// with its own reason.
bool TitleRoad::ReadsFinished(const SaveGame* save, const std::string& slotText, int frame) {
    const LevelMetadata* metadata = LevelMetadata::instance();
    // Slot text may span several lines; breaks become " / " so that the report stays on one line.
    std::string shown = slotText;
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at))
        shown.replace(at, 1, " / ");
    if (!save) {
        Fail("slot " + std::to_string(_slot + 1) + " holds no game to continue (it reads \"" + shown + "\")");
        return false;
    }
    if (slotText.empty() || slotText == Language::Get("UI_EMPTY_SLOT")) {
        Fail("slot " + std::to_string(_slot + 1) + " reads \"" + shown + "\" on the slot screen, though it holds " +
             save->currentLevel);
        return false;
    }
    // GetLevelIndex fills both numbers; they are used only after the entry it returns has been
    // tested.
    int episode = -1, index = -1;
    const auto entry = metadata ? metadata->GetLevelIndex(save->currentLevel, episode, index) : nullptr;
    if (!entry) {
        Fail("the slot names " + save->currentLevel + ", no entry of the campaign");
        return false;
    }
    const auto& levels = metadata->episodes[static_cast<std::size_t>(episode)].levels;
    // The index counts from 0: in an episode of five levels, index 4 gives 4 + 1 = 5 and passes,
    // while index 3 fails as "entry 4 of 5".
    if (index + 1 != static_cast<int>(levels.size())) {
        Fail("the slot names " + save->currentLevel + ", entry " + std::to_string(index + 1) + " of " +
             std::to_string(levels.size()) + " of its episode: the episode is not finished");
        return false;
    }
    // Set only here, so a filled _continued also tells the Continue and LoadSlot stages that the
    // save has been read and need not be read again.
    _continued = save->currentLevel;
    std::fprintf(_out, "campaign: frame %d: title: slot %d reads \"%s\": %s, its episode's last entry, finished\n",
                 frame, _slot + 1, shown.c_str(), _continued.c_str());
    return true;
}

// Queues at most one button a call, so a stage calls it frame after frame until the highlight has
// reached the item. False means "not yet" as well as "failed"; after a failure the stage is
// already Failed.
bool TitleRoad::PressItem(const char* menuName, const std::string& item, int frame) {
    Menu* menu = SettledMenu();
    if (!menu || NameOf(menu) != menuName) return false;
    MenuElement* selected = menu->selectedItem();
    MenuElement* target = nullptr;
    for (MenuElement* element : menu->SortedMenuElements())
        if (element->sceneObject()->name() == item) target = element;
    // The highlight passes over an item that is off (the menu's list leaves it out), so the pad never reaches it.
    if (!target && HasItem(menu, item)) {
        Fail(std::string("the ") + menuName + " screen's item " + item + " is off");
        return false;
    }
    if (!target) {
        Fail(std::string("the ") + menuName + " screen has no item " + item);
        return false;
    }
    if (!target->elementEnabled()) {
        Fail(std::string("the ") + menuName + " screen's item " + item + " is off");
        return false;
    }
    if (selected == target) {
        std::fprintf(_out, "campaign: frame %d: title: %s/%s pressed\n", frame, menuName, item.c_str());
        Queue(static_cast<int>(Button::Action1), true);
        _held = static_cast<int>(Button::Action1);
        return true;
    }
    // Only the direction counts, as the highlight is read again before the next press. An offset
    // of (0, -80) gives down; (120, 0.5) is less than one unit apart in height, so it gives right.
    const Engine::Vector3 to = target->transform()->position() - selected->transform()->position();
    Button move = to.y > 0 ? Button::DPadUp : Button::DPadDown;
    if (std::fabs(to.y) < 1) move = to.x < 0 ? Button::DPadLeft : Button::DPadRight;  // side by side (a dialog's)
    Queue(static_cast<int>(move), true);
    // Remembered so that the next Step lets the button go. The result stays false because moving
    // the highlight does not finish the stage.
    _held = static_cast<int>(move);
    return false;
}

// The order matters: note the screen, release a held button, rest, check the limits, and only then
// act for the stage. A press is thus always released before another one is queued.
void TitleRoad::Step(int frame) {
    if (_stage == Stage::Done || _stage == Stage::Failed) return;
    MenuManager* manager = FirstManager();
    // Done before the early returns below, so a screen that shows only during a release or a rest
    // is still noted. A menu that stays up is added once, not once a frame.
    if (const Menu* shown = manager ? manager->currentMenu() : nullptr)
        if (_screens.empty() || _screens.back() != NameOf(shown)) _screens.push_back(NameOf(shown));
    if (_held >= 0) {
        Queue(_held, false);
        _held = -1;
        _rest = RestFrames;
        return;
    }
    if (_rest > 0) {
        --_rest;
        return;
    }
    // Release and rest frames returned earlier and do not count toward the limit. Loading is left
    // out because it tests the same limit itself, with a reason that fits a game that never began.
    if (++_stageFrames > StageLimitFrames && _stage != Stage::Loading) {
        Fail("stuck " + std::to_string(StageLimitFrames) + " frames with player 1's menus on " +
             NameOf(manager ? manager->currentMenu() : nullptr));
        return;
    }
    // A game started by anything but the road's own presses leaves the title before its screens were passed.
    if (_stage != Stage::Loading && _stage != Stage::Title &&
        Engine::SceneManager::GetActiveScene().name() != "MainMenu") {
        Fail(_continue ? "the title was left before the road's continue was pressed"
                       : "the title was left before the difficulty screen's start was pressed");
        return;
    }
    switch (_stage) {
        case Stage::Title:
            // Waits for a settled menu before plugging in the pad, so the road begins with a
            // highlight it can move.
            if (!TitleMenu::hasInstance() || !SettledMenu()) return;
            _pad = Engine::GamepadDevices::QueueAttach("Wireless Controller").value;
            std::fprintf(_out, "campaign: frame %d: title: a pad is plugged in for the menus\n", frame);
            // A dpi of 0 or less is caught before the division. With a shorter side of 1080
            // pixels, 420 dpi gives about 2.6 inches and is replaced, while 96 dpi gives 11.25 and
            // is kept.
            if (const float dpi = Engine::Screen::dpi();
                _coop && (dpi <= 0 || static_cast<float>(std::min(Engine::Screen::width(), Engine::Screen::height())) /
                                              dpi < MultiplayMenuController::MinSplitScreenInches)) {
                // The hub offers split screen on a tablet's screen only (3.5 inches tall or more): the co-op road
                // plays on one, unless the screen is one already (a window on a desktop's display).
                Engine::Screen::dpi(TabletDpi);
                std::fprintf(_out, "campaign: frame %d: title: the screen is a tablet's, %g dpi\n", frame,
                             static_cast<double>(TabletDpi));
            }
            // Co-op is tested first because both co-op roads begin at the multiplayer item; they
            // part at the split-screen stage.
            Next(_coop ? Stage::Multiplayer : _continue ? Stage::Continue : Stage::NewGame);
            // Gives the new pad a few frames before its first press.
            _rest = RestFrames;
            return;
        case Stage::NewGame:
            if (PressItem("PauseMenu", "NewGame", frame)) Next(Stage::Slot);
            return;
        case Stage::Multiplayer:
            if (PressItem("PauseMenu", "Multiplayer", frame)) Next(Stage::SplitScreen);
            return;
        case Stage::SplitScreen:
            // New game and continue share the road up to this hub and separate here.
            if (PressItem("MultiplayerMenu", "SplitScreen", frame)) Next(_continue ? Stage::LoadCoop : Stage::NewCoop);
            return;
        case Stage::NewCoop:
            if (PressItem("SplitScreenMenu", "NewCoop", frame)) Next(Stage::Slot);
            return;
        case Stage::Slot:
            // The first slot, as the job always played in; a game saved there is overwritten at the question.
            if (PressItem("SelectSlotMenu", "Slot" + std::to_string(_slot), frame)) Next(Stage::Overwrite);
            return;
        case Stage::Overwrite: {
            // The slot's press leads to one of two screens: the difficulty screen directly, or the
            // dialog that has to be answered first. While neither has settled, nothing is pressed
            // and the stage waits.
            const Menu* menu = SettledMenu();
            if (NameOf(menu) == "DifficultyMenu") Next(Stage::Difficulty);
            else if (NameOf(menu) == "DialogMenu" && PressItem("DialogMenu", "Ok", frame)) Next(Stage::Difficulty);
            return;
        }
        case Stage::Difficulty:
            // Choosing the difficulty does not leave this screen; Start is a separate item on it,
            // pressed in the next stage.
            if (PressItem("DifficultyMenu", DifficultyItem(_difficulty), frame)) Next(Stage::Start);
            return;
        case Stage::Start:
            // Nightmare brings up one more dialog to confirm before the load; the other
            // difficulties go straight to Loading.
            if (PressItem("DifficultyMenu", "Start", frame))
                Next(_difficulty == GameSessionTypes::Difficulty::Nightmare ? Stage::Nightmare : Stage::Loading);
            return;
        case Stage::Nightmare:
            if (PressItem("DialogMenu", "Ok", frame)) Next(Stage::Loading);
            return;
        case Stage::Continue: {
            // The main menu's continue goes on with the selected single-player slot: read first as its slot screen
            // reads it, then pressed once it is on.
            Menu* menu = SettledMenu();
            // A menu that is not settled reads "none" and returns here, so the menu is not null
            // below.
            if (NameOf(menu) != "PauseMenu") return;
            const PauseMenuController* pause = menu->GetComponent<PauseMenuController>();
            const MenuElement* item = pause ? pause->continueButton.get() : nullptr;
            if (_continued.empty()) {
                const SaveGameManager* saves = SaveGameManager::instance();
                const TitleMenu* title = TitleMenu::instance();
                const SelectSlotController* slots = title ? title->_selectSlotController.get() : nullptr;
                // The slot the continue takes: the selected one, whose save it is (the first slot when it holds
                // none).
                const std::shared_ptr<SaveGame> save = saves ? saves->currentSingleplayerSave() : nullptr;
                // Slot 0 stands when there is no save, as the loop then does not run. Otherwise
                // the loop goes on until GetSaveSlotIndex gives a negative number and finds the
                // slot by the identity of its save object, not by its contents.
                _slot = 0;
                for (int slot = 0; save && saves->GetSaveSlotIndex(false, slot) >= 0; ++slot)
                    if (saves->GetSingleplayerSaveGame(slot) == save) _slot = slot;
                // The slot was worked out from the saves, so it is checked against the screen's
                // own texts before it is used as an index.
                if (!slots || _slot >= static_cast<int>(slots->slotTexts.size())) {
                    Fail("the slot screen has no slot " + std::to_string(_slot + 1));
                    return;
                }
                const Engine::GuiText* text = slots->slotTexts[static_cast<std::size_t>(_slot)].get();
                // A missing text object is passed on as empty text, which ReadsFinished refuses
                // when there is a save. After a failure the road must not go on to press Continue.
                if (!ReadsFinished(save.get(), text ? text->text() : "", frame)) return;
            }
            // Tested here as well as in PressItem so that the reason can name the save that should
            // have made the item available.
            if (!item || !item->elementEnabled()) {
                Fail("the main menu's Continue is off over a slot that holds " + _continued);
                return;
            }
            if (PressItem("PauseMenu", "Continue", frame)) Next(Stage::Loading);
            return;
        }
        case Stage::LoadCoop:
            if (PressItem("SplitScreenMenu", "LoadCoop", frame)) Next(Stage::LoadSlot);
            return;
        case Stage::LoadSlot: {
            // The co-op slots as the slot screen shows them after the load co-op item: the first one, read, then
            // chosen.
            const Menu* menu = SettledMenu();
            // The load item's press may still be changing menus; the slot texts are read only once
            // the slot screen has settled.
            if (NameOf(menu) != "SelectSlotMenu") return;
            if (_continued.empty()) {
                const TitleMenu* title = TitleMenu::instance();
                const SelectSlotController* slots = title ? title->_selectSlotController.get() : nullptr;
                // Nothing on the co-op road changes _slot, so this is still the first slot, number
                // 0.
                if (!slots || _slot >= static_cast<int>(slots->slotTexts.size())) {
                    Fail("the slot screen has no slot " + std::to_string(_slot + 1));
                    return;
                }
                const Engine::GuiText* text = slots->slotTexts[static_cast<std::size_t>(_slot)].get();
                // The save pointer handed over holds for the length of this call; ReadsFinished
                // copies the level's name and keeps no pointer to the save.
                if (!ReadsFinished(slots->GetSaveGame(_slot).get(), text ? text->text() : "", frame)) return;
            }
            if (PressItem("SelectSlotMenu", "Slot" + std::to_string(_slot), frame)) Next(Stage::Loading);
            return;
        }
        case Stage::Loading: {
            // The pad goes once the walk into the elevator has begun: the game has started.
            const TitleMenu* title = TitleMenu::instance();
            const GameStarter* starter = manager ? manager->gameStarter.get() : nullptr;
            // Any one of the three signs is enough: the elevator walk, the starter loading, or a
            // scene other than MainMenu. A start that skips the walk is therefore noticed too.
            if ((title && title->isPlayingElevatorAnimation()) || (starter && starter->isLoading) ||
                Engine::SceneManager::GetActiveScene().name() != "MainMenu") {
                Engine::GamepadDevices::QueueDetach(Engine::GamepadDeviceId{_pad});
                // Cleared so that the destructor does not queue a second detach for the same pad.
                _pad = 0;
                std::fprintf(_out, "campaign: frame %d: title: the game starts; the menus' pad is unplugged\n", frame);
                Next(Stage::Done);
            } else if (_stageFrames > StageLimitFrames) {
                // Reached when none of the signs came within the limit; the reason names the press
                // that had no effect.
                Fail(_continue ? "the continue began no game" : "the difficulty screen's start began no game");
            }
            return;
        }
        // Step returns at its top for these two, so they are listed only to have the switch name
        // each stage.
        case Stage::Done:
        case Stage::Failed: return;
    }
}
