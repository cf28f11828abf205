// The campaign job's road through the title's screens by pad.
#include "app/TitleRoad.h"

#include <cmath>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/GamepadDevices.h"
#include "game/GameStarter.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/TitleMenu.h"

namespace {

using Button = Engine::GamepadDeviceButton;

constexpr int RestFrames = 3;  // between two presses
constexpr float TabletDpi = 264;  // 1080 pixels tall: about four inches

MenuManager* FirstManager() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

// The menu player 1 sees, settled (no change running) with an item highlighted; null otherwise.
Menu* SettledMenu() {
    MenuManager* manager = FirstManager();
    Menu* menu = manager && !manager->isChanging() ? manager->currentMenu() : nullptr;
    return menu && menu->selectedItem() && !menu->isTransitioning() ? menu : nullptr;
}

std::string NameOf(const Menu* menu) { return menu ? menu->sceneObject()->name() : "none"; }

const char* DifficultyItem(GameSessionTypes::Difficulty difficulty) {
    switch (difficulty) {
        case GameSessionTypes::Difficulty::Easy: return "Easy";
        case GameSessionTypes::Difficulty::Medium: return "Medium";
        case GameSessionTypes::Difficulty::Hard: return "Hard";
        case GameSessionTypes::Difficulty::Nightmare: return "Nightmare";
    }
    return "Medium";
}

}  // namespace

TitleRoad::TitleRoad(GameSessionTypes::Difficulty difficulty, std::FILE* out, bool coop)
    : _difficulty(difficulty), _coop(coop), _out(out) {}

TitleRoad::~TitleRoad() {
    if (_pad) Engine::GamepadDevices::QueueDetach(Engine::GamepadDeviceId{_pad});
}

void TitleRoad::Queue(int button, bool down) {
    Engine::GamepadDevices::QueueButton(Engine::GamepadDeviceId{_pad}, static_cast<Button>(button), down);
}

void TitleRoad::Fail(std::string why) {
    _fault = std::move(why);
    _stage = Stage::Failed;
    std::fprintf(_out, "campaign: the title road broke: %s\n", _fault.c_str());
}

void TitleRoad::Next(Stage stage) {
    _stage = stage;
    _stageFrames = 0;
}

std::string TitleRoad::Fault() const {
    if (!_fault.empty()) return _fault;
    std::vector<const char*> must = {"PauseMenu", "SelectSlotMenu", "DifficultyMenu"};
    if (_coop) must.insert(must.begin() + 1, {"MultiplayerMenu", "SplitScreenMenu"});
    for (const char* screen : must) {
        bool seen = false;
        for (const std::string& shown : _screens) seen = seen || shown == screen;
        if (!seen) return std::string("the ") + screen + " screen was skipped";
    }
    if (_stage != Stage::Done) return "the game was never started from the difficulty screen";
    return {};
}

bool TitleRoad::PressItem(const char* menuName, const std::string& item, int frame) {
    Menu* menu = SettledMenu();
    if (!menu || NameOf(menu) != menuName) return false;
    MenuElement* selected = menu->selectedItem();
    MenuElement* target = nullptr;
    for (MenuElement* element : menu->SortedMenuElements())
        if (element->sceneObject()->name() == item) target = element;
    if (!target) {
        Fail(std::string("the ") + menuName + " screen has no item " + item);
        return false;
    }
    if (selected == target) {
        std::fprintf(_out, "campaign: frame %d: title: %s/%s pressed\n", frame, menuName, item.c_str());
        Queue(static_cast<int>(Button::Action1), true);
        _held = static_cast<int>(Button::Action1);
        return true;
    }
    const Engine::Vector3 to = target->transform()->position() - selected->transform()->position();
    Button move = to.y > 0 ? Button::DPadUp : Button::DPadDown;
    if (std::fabs(to.y) < 1) move = to.x < 0 ? Button::DPadLeft : Button::DPadRight;  // side by side (a dialog's)
    Queue(static_cast<int>(move), true);
    _held = static_cast<int>(move);
    return false;
}

void TitleRoad::Step(int frame) {
    if (_stage == Stage::Done || _stage == Stage::Failed) return;
    MenuManager* manager = FirstManager();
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
    if (++_stageFrames > StageLimitFrames && _stage != Stage::Loading) {
        Fail("stuck " + std::to_string(StageLimitFrames) + " frames with player 1's menus on " +
             NameOf(manager ? manager->currentMenu() : nullptr));
        return;
    }
    // A game started by anything but the road's own presses leaves the title before its screens were passed.
    if (_stage != Stage::Loading && _stage != Stage::Title &&
        Engine::SceneManager::GetActiveScene().name() != "MainMenu") {
        Fail("the title was left before the difficulty screen's start was pressed");
        return;
    }
    switch (_stage) {
        case Stage::Title:
            if (!TitleMenu::hasInstance() || !SettledMenu()) return;
            _pad = Engine::GamepadDevices::QueueAttach("Wireless Controller").value;
            std::fprintf(_out, "campaign: frame %d: title: a pad is plugged in for the menus\n", frame);
            if (_coop) {
                // The hub offers split screen on a tablet's screen only (3.5 inches tall or more): the co-op road
                // plays on one.
                Engine::Screen::dpi(TabletDpi);
                std::fprintf(_out, "campaign: frame %d: title: the screen is a tablet's, %g dpi\n", frame,
                             static_cast<double>(TabletDpi));
            }
            Next(_coop ? Stage::Multiplayer : Stage::NewGame);
            _rest = RestFrames;
            return;
        case Stage::NewGame:
            if (PressItem("PauseMenu", "NewGame", frame)) Next(Stage::Slot);
            return;
        case Stage::Multiplayer:
            if (PressItem("PauseMenu", "Multiplayer", frame)) Next(Stage::SplitScreen);
            return;
        case Stage::SplitScreen:
            if (PressItem("MultiplayerMenu", "SplitScreen", frame)) Next(Stage::NewCoop);
            return;
        case Stage::NewCoop:
            if (PressItem("SplitScreenMenu", "NewCoop", frame)) Next(Stage::Slot);
            return;
        case Stage::Slot:
            // The first slot, as the job always played in; a game saved there is overwritten at the question.
            if (PressItem("SelectSlotMenu", "Slot" + std::to_string(_slot), frame)) Next(Stage::Overwrite);
            return;
        case Stage::Overwrite: {
            const Menu* menu = SettledMenu();
            if (NameOf(menu) == "DifficultyMenu") Next(Stage::Difficulty);
            else if (NameOf(menu) == "DialogMenu" && PressItem("DialogMenu", "Ok", frame)) Next(Stage::Difficulty);
            return;
        }
        case Stage::Difficulty:
            if (PressItem("DifficultyMenu", DifficultyItem(_difficulty), frame)) Next(Stage::Start);
            return;
        case Stage::Start:
            if (PressItem("DifficultyMenu", "Start", frame))
                Next(_difficulty == GameSessionTypes::Difficulty::Nightmare ? Stage::Nightmare : Stage::Loading);
            return;
        case Stage::Nightmare:
            if (PressItem("DialogMenu", "Ok", frame)) Next(Stage::Loading);
            return;
        case Stage::Loading: {
            // The pad goes once the walk into the elevator has begun: the game has started.
            const TitleMenu* title = TitleMenu::instance();
            const GameStarter* starter = manager ? manager->gameStarter.get() : nullptr;
            if ((title && title->isPlayingElevatorAnimation()) || (starter && starter->isLoading) ||
                Engine::SceneManager::GetActiveScene().name() != "MainMenu") {
                Engine::GamepadDevices::QueueDetach(Engine::GamepadDeviceId{_pad});
                _pad = 0;
                std::fprintf(_out, "campaign: frame %d: title: the game starts; the menus' pad is unplugged\n", frame);
                Next(Stage::Done);
            } else if (_stageFrames > StageLimitFrames) {
                Fail("the difficulty screen's start began no game");
            }
            return;
        }
        case Stage::Done:
        case Stage::Failed: return;
    }
}
