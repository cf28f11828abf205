// The networked peer's road through the online menus and the room's voting screen.
#include "app/DeathmatchJobOnlineRoad.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiTextField.h"
#include "engine/network/RoomService.h"
#include "game/GameStarter.h"
#include "game/NameSanitizer.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuManager.h"
#include "menus/MenuManagerFactory.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/EngineMultiplayerBackend.h"
#include "multiplayer/Multiplayer.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerVotingSystem.h"

namespace {

// A vote the host has not echoed back after this many frames (two wall seconds of a paced match) is pressed again.
constexpr int VoteRetryFrames = 480;

// Looked up afresh on each call. Null means there is no factory yet or it gave no manager, which
// Frame takes as a reason to wait, not as a failure.
MenuManager* PlayerZeroMenus() {
    const MenuManagerFactory* factory = MenuManagerFactory::instance();
    return factory ? factory->GetMenuManager(0) : nullptr;
}

// The room's members that spoke the game's protocol: a silent one is removed by the host in time, and never counts.
int GreetedPlayers() {
    // Without a backend object the count falls back to the session's own player list.
    const EngineMultiplayerBackend* backend = Engine::FindObjectOfType<EngineMultiplayerBackend>();
    return backend ? backend->greetedPlayers() : static_cast<int>(Multiplayer::players().size());
}

}  // namespace

// Turns a dialog's key into the reason kept in _lost. An unknown key is passed on as it is, so the
// result is never empty; Frame relies on that, since a non-empty _lost is what ends the road.
std::string DeathmatchJobOnlineRoad::DialogCause(const std::string& key, const std::string& room) {
    if (key == "UI_ERROR_ROOMDOESNTEXIST") return "there is no room " + room;
    if (key == "UI_ERROR_ROOM_EXISTS") return "a room " + room + " is open already";
    if (key == "UI_ERROR_TOOMANYCONNECTED") return "the room " + room + " is full";
    if (key == "UI_ERROR_FAILEDTOCONNECT_TIMEOUT") return "the room service found no room in 15 s";
    if (key == "UI_ERROR_FAILEDTOCONNECT_NO_INTERNET") return "the device has no internet";
    if (key == "UI_ERROR_CONNECTIONLOST") return "the connection to the room service was lost";
    if (key == "UI_ERROR_VERSION_MISMATCH" || key == "UI_ERROR_FAILEDTOCONNECT_OLD_HOST")
        return "the host runs another version of the game";
    return "the menus showed " + key;
}

std::vector<std::string> DeathmatchJobOnlineRoad::PlayersPresent() {
    // The room's members as the room service lists them: a client knows them before the host's session does.
    std::vector<std::string> names;
    // Outside a room the list comes back empty. Names go through the sanitizer, so compare them
    // only with sanitized names.
    if (const auto room = Engine::RoomService::client().currentRoom())
        for (const Engine::RoomMember& member : room->members) names.push_back(NameSanitizer::Sanitize(member.nickname));
    return names;
}

// Queues only the button going down; the next Frame call queues the release. Just one held button
// is remembered, so a second Press before that release would leave the first button down.
void DeathmatchJobOnlineRoad::Press(Button button) {
    Engine::GamepadDevices::QueueButton(_pad, button, true);
    _held = true;
    _heldButton = button;
}

// The flag makes a repeated call harmless. A Frame call after this one would attach a pad again,
// unless the road is already lost.
void DeathmatchJobOnlineRoad::Leave() {
    if (_attached) Engine::GamepadDevices::QueueDetach(_pad);
    _attached = false;
}

// Finds where the wanted map or mode stands among the poll's options. A return of 0 can also mean
// no poll or a list still filling, so read optionsComplete before using the position.
int DeathmatchJobOnlineRoad::WantedPosition(bool& optionsComplete) const {
    const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    optionsComplete = false;
    if (!voting || !voting->pollIsOpen()) return 0;
    const std::vector<int>& options = voting->GetVotingOptions();
    // A source shorter than the poll's slots can't fill them: with only 2 entries to choose from,
    // 2 options already make a complete list.
    const int expected =
        std::min(MultiplayerVotingSystem::NumOptions, MultiplayerVotingSystem::SourceLength(voting->isMapPoll()));
    optionsComplete = expected > 0 && static_cast<int>(options.size()) >= expected;
    const int wanted = voting->isMapPoll() ? _settings.wantedMap : _settings.wantedMode;
    const auto found = std::find(options.begin(), options.end(), wanted);
    // A choice the poll does not offer falls back to the first option, so this peer still votes
    // and the poll is not held up.
    return found == options.end() ? 0 : static_cast<int>(found - options.begin());
}

// Takes at most one step per call and is meant to be called once a frame. True means the match has
// begun loading; false means either still on the way or lost, and _lost tells the two apart.
bool DeathmatchJobOnlineRoad::Frame() {
    if (!_lost.empty()) return false;
    // Latched: it stays true if the connection drops later, so it records that the service
    // answered at some time.
    if (Engine::RoomService::client().IsConnected()) _serviceAnswered = true;
    if (!_attached) {
        _pad = Engine::GamepadDevices::QueueAttach("Wireless Controller");
        _attached = true;
        return false;
    }
    // The release comes before any look at the menus and takes the whole call, so each press is a
    // separate down and up, and the next decision is made a frame later.
    if (_held) {
        Engine::GamepadDevices::QueueButton(_pad, _heldButton, false);
        _held = false;
        return _started;
    }
    if (_started) return true;
    MenuManager* manager = PlayerZeroMenus();
    if (!manager) return false;
    // Checked ahead of dialogs and menus, and remembered in _started because isLoading need not
    // stay set.
    if (const GameStarter* starter = manager->gameStarter.get(); starter && starter->isLoading) {
        _started = true;
        return true;
    }

    // A dialog of the online flow: a failure ends the road with its cause; the connecting dialog is waited out.
    if (const DialogController* dialog = manager->dialogController.get(); dialog && dialog->Shown()) {
        const std::string& key = dialog->dialogText();
        if (key.rfind("UI_ERROR_", 0) == 0) _lost = DialogCause(key, _settings.roomCode);
        return false;
    }
    // During a change of menu nothing is pressed, as the input could land on the wrong screen.
    const Menu* menu = !manager->isChanging() ? manager->currentMenu() : nullptr;
    if (!menu) return false;
    const std::string name = menu->sceneObject()->name();
    const std::vector<MenuElement*> items = menu->SortedMenuElements();
    const auto item = [&items](const std::string& wanted) -> MenuElement* {
        for (MenuElement* element : items)
            if (element->sceneObject()->name() == wanted) return element;
        return nullptr;
    };
    const bool creating = name == "CreateRoomMenu";
    std::string target;
    if (name == "MainMenu" || name == "PauseMenu") {
        target = "Multiplayer";
    } else if (name == "MultiplayerMenu") {
        target = "Online";
    } else if (name == "OnlineMenu") {
        target = _settings.host ? "CreateRoom" : "JoinRoom";
    } else if (creating || name == "JoinRoomMenu") {
        // Set once Go is pressed. Without it, Go would be pressed again while this menu is still
        // showing.
        if (_asked) return false;  // the room is on its way; its dialog or the voting screen comes next
        const MultiplayMenuController* controller = manager->multiplayerMenuController.get();
        const auto& box = creating ? controller->_sendInviteMenu.gameNameBox : controller->_joinNamedRoomMenu.gameNameBox;
        Engine::GuiTextField* field = controller ? box.get() : nullptr;
        if (!field) {
            _lost = "the menu " + name + " has no room code box";
            return false;
        }
        // The box's text decides the step: while it differs from the code the road moves to the
        // box and types, and on a later call the match turns the target to Go.
        target = field->text() == _settings.roomCode ? "Go" : "RoomCode";
        if (target == "RoomCode" && menu->selectedItem() == item("RoomCode")) {
            // The device's keyboard, opened on the selected box, types the code over what the box held.
            while (!field->text().empty()) field->Backspace();
            field->InsertText(_settings.roomCode);
            return false;
        }
    } else if (name == "VotingMenu") {
        const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
        if (!voting || !voting->pollIsOpen()) return false;
        bool complete = false;
        const int position = WantedPosition(complete);
        // A partial list could lack the wanted option and give position 0, casting the vote for
        // the wrong one.
        if (!complete) return false;
        const int frame = Engine::Time::frameCount();
        if (!voting->myVoteCasted()) {
            // A negative _voteFrame means no vote has been pressed yet. After a press at frame
            // 1000 the road stays quiet until frame 1480, then presses again if the vote is still
            // not counted.
            if (_voteFrame >= 0 && frame - _voteFrame < VoteRetryFrames) return false;
            target = "Option" + std::to_string(position);
        } else if (_settings.host && _startsPressed == (voting->isMapPoll() ? 1 : 0) &&
                   GreetedPlayers() >= _settings.players && voting->allVotesCasted()) {
            // The host starts each poll once: _startsPressed must be 0 in the mode poll and 1 in
            // the map poll that follows, so the count also keeps the button from being pressed
            // twice in one poll.
            target = MultiplayMenuController::StartButtonName;
            if (!item(target)) return false;  // the button shows the frame after the votes are in
        } else {
            return false;
        }
    } else {
        return false;  // a screen the road does not cross: wait for it to go
    }
    MenuElement* goal = item(target);
    // Unlike the start button, which may appear late, any other missing item ends the road.
    if (!goal) {
        _lost = "the menu " + name + " has no item " + target;
        return false;
    }
    const MenuElement* selected = menu->selectedItem();
    if (selected != goal) {
        // Steps one item per press through the sorted order. From index 1 to a goal at index 3
        // that is two presses down, each followed by its release; with nothing selected it starts
        // with down.
        const auto at = [&items](const MenuElement* e) { return std::find(items.begin(), items.end(), e) - items.begin(); };
        Press(!selected || at(goal) > at(selected) ? Button::DPadDown : Button::DPadUp);
        return false;
    }
    Press(Button::Action1);
    // Recorded only when the goal itself is confirmed, not on the moves towards it, so the vote's
    // retry time runs from the confirming press.
    if (target == "Go") _asked = true;
    else if (target == MultiplayMenuController::StartButtonName) ++_startsPressed;
    else if (target.rfind("Option", 0) == 0) _voteFrame = Engine::Time::frameCount();
    return false;
}
