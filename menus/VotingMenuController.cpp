// The voting screen: the options' pictures and names, the ticks under them, the players' rows, the status line,
// the disconnect question and the way out, and the wait for the next match after the map's result.
#include "menus/VotingMenuController.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "engine/network/RoomService.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameModeMetadata.h"
#include "game/GameSession.h"
#include "game/GameStarter.h"
#include "game/LevelMetadata.h"
#include "game/NameSanitizer.h"
#include "hud/Language.h"
#include "menus/DialogController.h"
#include "menus/Menu.h"
#include "menus/MenuElement.h"
#include "menus/MenuHeading.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayMenuController.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "multiplayer/MultiplayerVotingSystem.h"
#include "player/PlayerColours.h"

using V = VotingMenuController;

// Mirrors one poll of the multiplayer voting system on screen. OnMenuShown attaches listeners and
// copies the options and the votes already cast; from then on votes change _playerToSelectedMap,
// and RefreshTicks brings the ticks in line with that map. Both maps are optionals, filled by
// OnMenuShown and reset by FinishPoll, and the methods that change votes test for them first.
// Update refreshes the status and player rows and watches _resultHeldAt, the start of the wait for
// the next match. A confirmed disconnect runs FinishPoll and then TakeTheWayOut.
const Engine::TypeInfo& VotingMenuController::Type() {
    static const auto info = Engine::TypeInfo::Define<V, Engine::Behaviour>("VotingMenuController")
                                 .Field("_playerTickTemplate", &V::_playerTickTemplate)
                                 .Field("_tickTemplate", &V::_tickTemplate)
                                 .Field("_tickSeparation", &V::_tickSeparation)
                                 .Field("_tickTransformsOnMap", &V::_tickTransformsOnMap)
                                 .Field("playerAvatars", &V::playerAvatars)
                                 .Field("_playerNames", &V::_playerNames)
                                 .Field("_menuManager", &V::_menuManager)
                                 .Field("_status", &V::_status)
                                 .Field("_mapImages", &V::_mapImages)
                                 .Field("_mapNames", &V::_mapNames)
                                 .Field("_defaultAvatarShader", &V::_defaultAvatarShader)
                                 .Field("_customAvatarShader", &V::_customAvatarShader)
                                 .Field("_defaultAvatarTexture", &V::_defaultAvatarTexture)
                                 .Field("_inviteButton", &V::_inviteButton)
                                 .Message("Map0Selected", &V::Map0Selected)
                                 .Message("Map1Selected", &V::Map1Selected)
                                 .Message("Map2Selected", &V::Map2Selected)
                                 .Message("DisconnectPressed", &V::DisconnectPressed)
                                 .Message("OnMenuShown", &V::OnMenuShown)
                                 .Message("OnMultiplayerDisconnected", &V::OnMultiplayerDisconnected)
                                 .Message("OnMultiplayerPlayerLeft", &V::OnMultiplayerPlayerLeft);
    return info;
}

namespace {

constexpr const char* UnknownMapKey = "UI_ERROR_UNKNOWN_MAP";

// Gives null for an index outside the list as well as for an empty Ref, so callers need only one
// test when a list holds fewer entries than there are positions or rows.
template <class T>
T* At(const std::vector<Engine::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

void Show(Engine::Renderer* renderer, bool shown) {
    if (renderer) renderer->enabled(shown);
}

void ShowObject(Engine::Behaviour* component, bool shown) {
    if (component && component->sceneObject()->activeSelf() != shown) component->sceneObject()->SetActive(shown);
}

// A missing session counts as offline, so Update then leaves the status and the rows untouched.
bool Networked() {
    const GameSession* session = GameSession::instance();
    return session && session->connectivity != GameSession::Connectivity::Offline;
}

}  // namespace

void VotingMenuController::Awake() {
    // Each avatar is coloured on its own.
    for (const auto& avatar : playerAvatars)
        if (Engine::MeshRenderer* renderer = avatar.get()) renderer->material();
}

void VotingMenuController::OnDestroy() {
    if (MultiplayerVotingSystem* voting = _attachedTo.get()) {
        DetachVotes(*voting);
        voting->onVotingOptionsSet -= {this, &V::OnMultiplayerVotingOptionsSet};
        voting->onVotingResultRefused -= {this, &V::OnMultiplayerVoteRefused};
    }
}

// ---- Showing a poll ----

void VotingMenuController::OnMenuShown() {
    // The old ticks are destroyed while their map still exists; emplacing the new map first would
    // lose the only list of them.
    DestroyTicks();
    _playerToSelectedMap.emplace();
    _playerToTickObject.emplace();
    // Minus one means that no result is being waited for; Update and OnMultiplayerVoteResults both
    // go by the sign.
    _resultHeldAt = -1;
    _errorShown = false;
    for (int position = 0; position < std::min(NumPositions, static_cast<int>(_mapImages.size())); ++position)
        Show(At(_mapImages, position), false);
    MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    if (!voting) {
        RefreshTicks();
        return;
    }
    Attach(*voting);
    // Options come before votes, because ValidVote compares each position with _votingOptions.
    // With the previous poll's options still in place, votes would be kept or dropped by the wrong
    // list.
    OnMultiplayerVotingOptionsSet(voting->GetVotingOptions());
    for (const auto& [player, position] : voting->GetVotes())
        if (ValidVote(player, position)) (*_playerToSelectedMap)[player] = position;
    RefreshTicks();
}

void VotingMenuController::Attach(MultiplayerVotingSystem& voting) {
    // Every showing listens afresh; a listener left from an earlier showing is not doubled.
    if (MultiplayerVotingSystem* earlier = _attachedTo.get()) {
        DetachVotes(*earlier);
        earlier->onVotingOptionsSet -= {this, &V::OnMultiplayerVotingOptionsSet};
        earlier->onVotingResultRefused -= {this, &V::OnMultiplayerVoteRefused};
    }
    voting.onVoteCasted += {this, &V::OnMultiplayerVoteCast};
    voting.onVotingResults += {this, &V::OnMultiplayerVoteResults};
    voting.onVotingOptionsSet += {this, &V::OnMultiplayerVotingOptionsSet};
    voting.onVotingResultRefused += {this, &V::OnMultiplayerVoteRefused};
    _attachedTo = &voting;
}

// Covers only the vote and result listeners. FinishPoll uses it alone, so the options and refusal
// listeners stay attached until the next showing or OnDestroy takes them off.
void VotingMenuController::DetachVotes(MultiplayerVotingSystem& voting) {
    voting.onVoteCasted -= {this, &V::OnMultiplayerVoteCast};
    voting.onVotingResults -= {this, &V::OnMultiplayerVoteResults};
}

void VotingMenuController::OnMultiplayerVotingOptionsSet(const std::vector<int>& options) {
    _votingOptions = options;
    // With two options, positions 0 and 1 are filled, and those from 2 on have their picture and
    // name hidden.
    for (int position = 0; position < NumPositions; ++position) {
        if (position < static_cast<int>(_votingOptions.size())) {
            RefreshVoteButton(position);
            continue;
        }
        Show(At(_mapImages, position), false);
        if (Engine::GuiText* name = At(_mapNames, position)) ShowObject(name, false);
    }
    // Votes for a position the new options no longer hold lose their ticks.
    if (_playerToSelectedMap) {
        std::erase_if(*_playerToSelectedMap, [this](const auto& vote) { return !ValidVote(vote.first, vote.second); });
        RefreshTicks();
    }
}

// Needs a position below _votingOptions.size(), since the option is read without a check; the loop
// in OnMultiplayerVotingOptionsSet ensures that. The option itself is an index into
// multiplayerMaps during a map poll and into gameModes otherwise, so the same number means
// different things in the two polls.
void VotingMenuController::RefreshVoteButton(int position) {
    Engine::MeshRenderer* picture = At(_mapImages, position);
    Engine::GuiText* name = At(_mapNames, position);
    Show(picture, true);
    const int option = _votingOptions[static_cast<std::size_t>(position)];
    const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    if (voting && voting->isMapPoll()) {
        const LevelMetadata* metadata = LevelMetadata::instance();
        if (!metadata || option < 0 || option >= static_cast<int>(metadata->multiplayerMaps.size())) return;
        const auto& map = metadata->multiplayerMaps[static_cast<std::size_t>(option)];
        if (!map) return;
        if (picture) picture->material(dynamic_cast<Engine::Material*>(map->mapImage.get()));
        if (name) name->Text(map->displayName());
    } else {
        const GameModeMetadata* modes = GameModeMetadata::instance();
        if (!modes || option < 0 || option >= static_cast<int>(modes->gameModes.size())) return;
        const auto& mode = modes->gameModes[static_cast<std::size_t>(option)];
        if (picture) picture->material(dynamic_cast<Engine::Material*>(mode.iconImage.get()));
        if (name) name->Text(Language::Get(mode.nameTag));
    }
    ShowObject(name, true);
}

// ---- Votes and ticks ----

bool VotingMenuController::ValidVote(int playerIndex, int position) const {
    // Votes come from peers: a position names an anchor and an option the poll holds, a player a session index.
    if (playerIndex < 0 || playerIndex >= MultiplayerPlayer::MaxPlayers) return false;
    if (position < 0 || position >= numberOfMaps() || position >= NumPositions) return false;
    // With options {4, 7} position 1 passes and 2 is refused, provided numberOfMaps() and
    // NumPositions allow them. While no options are known, those two limits alone decide.
    return _votingOptions.empty() || position < static_cast<int>(_votingOptions.size());
}

void VotingMenuController::CastVote(int position) {
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) voting->CastVote(position);
}

// Records one vote per player: voting again overwrites the old position, and RefreshTicks then
// moves the tick. A vote that arrives after FinishPoll finds no map and is dropped.
void VotingMenuController::MapSelectedBy(int playerIndex, int position) {
    if (!_playerToSelectedMap) return;
    if (!ValidVote(playerIndex, position)) {
        DebugUtils::LogWarning("VotingMenuController: vote of player ", playerIndex, " for position ", position,
                               " ignored: the screen has ", numberOfMaps(), " positions and ", _votingOptions.size(),
                               " options");
        return;
    }
    (*_playerToSelectedMap)[playerIndex] = position;
    RefreshTicks();
}

// Empties the votes but keeps the map in place, so new votes are still accepted; RefreshTicks then
// destroys the ticks, as none has a vote left.
void VotingMenuController::ResetTicks() {
    if (!_playerToSelectedMap) return;
    _playerToSelectedMap->clear();
    _resultHeldAt = -1;
    RefreshTicks();
}

// Works in three steps: group the players by position, place a tick for each, and remove ticks
// without a vote. If local player 2 and player 0 both chose position 1 and _tickSeparation is 20,
// list 1 is {2, 0} and their ticks sit at x 0 and 20 under anchor 1.
void VotingMenuController::RefreshTicks() {
    if (!_playerToSelectedMap || !_playerToTickObject) return;
    const auto local = Multiplayer::player();
    // Without a local player the index is -1, which matches no vote that passed ValidVote, so new
    // ticks all come from _tickTemplate.
    const int localIndex = local ? local->playerIndex : -1;
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(numberOfMaps()));
    for (const auto& [player, position] : *_playerToSelectedMap) {
        if (position < 0 || position >= numberOfMaps()) continue;
        auto& list = lists[static_cast<std::size_t>(position)];
        if (player == localIndex) list.insert(list.begin(), player);
        else list.push_back(player);
    }
    for (int anchor = 0; anchor < numberOfMaps(); ++anchor) {
        // numberOfMaps() must not exceed the size of _tickTransformsOnMap, which is indexed here
        // without a check.
        Engine::Transform* at = _tickTransformsOnMap[static_cast<std::size_t>(anchor)].get();
        const auto& list = lists[static_cast<std::size_t>(anchor)];
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int player = list[k];
            // A tick that already exists is reused and only moved. TickOf also gives null when the
            // object has been destroyed, so such a tick is made anew and replaces the dead entry.
            Engine::SceneObject* tick = TickOf(player);
            if (!tick) {
                const Engine::SceneObject* from =
                    player == localIndex ? _playerTickTemplate.get() : _tickTemplate.get();
                if (!from) continue;
                tick = Engine::Instantiate(from);
                if (!tick) continue;
                (*_playerToTickObject)[player] = tick;
            }
            if (!at) continue;
            tick->transform()->SetParent(at, false);
            tick->transform()->localPosition({static_cast<float>(k) * static_cast<float>(_tickSeparation), 0, 0});
            tick->transform()->localScale({1, 1, 1});
        }
    }
    // erase returns the next iterator, so the loop steps forward by hand only when an entry is
    // kept. Entries go when the player has no vote or the object is gone.
    for (auto it = _playerToTickObject->begin(); it != _playerToTickObject->end();) {
        if (_playerToSelectedMap->contains(it->first) && it->second.get()) {
            ++it;
            continue;
        }
        if (Engine::SceneObject* tick = it->second.get()) Engine::Object::Destroy(tick);
        it = _playerToTickObject->erase(it);
    }
}

Engine::SceneObject* VotingMenuController::TickOf(int playerIndex) const {
    if (!_playerToTickObject) return nullptr;
    const auto found = _playerToTickObject->find(playerIndex);
    return found == _playerToTickObject->end() ? nullptr : found->second.get();
}

void VotingMenuController::DestroyTicks() {
    if (!_playerToTickObject) return;
    for (const auto& [player, tick] : *_playerToTickObject)
        if (Engine::SceneObject* object = tick.get()) Engine::Object::Destroy(object);
    _playerToTickObject->clear();
}

void VotingMenuController::StartMapVote() {
    MenuManager* manager = _menuManager.get();
    if (MenuHeading* heading = manager ? manager->logoElement.get() : nullptr)
        heading->SetHeadingText("UI_MULTIPLAYER_VOTE_MAP", nullptr);
}

void VotingMenuController::SetAvatar(int playerIndex, Engine::Texture* texture) {
    if (!texture) return;
    Engine::MeshRenderer* avatar = At(playerAvatars, playerIndex);
    if (Engine::Material* material = avatar ? avatar->material() : nullptr) material->mainTexture(texture);
}

void VotingMenuController::OnMultiplayerVoteResults(int) {
    // The map's result starts the next match (the poll is still the map poll while its result is told): the
    // screen waits for it, but not for ever.
    const MultiplayerVotingSystem* voting = _attachedTo.get();
    // Only the first result sets the time, so a repeated one cannot push the timeout back.
    if (voting && voting->isMapPoll() && _resultHeldAt < 0)
        _resultHeldAt = Engine::Time::realtimeSinceStartup();
}

void VotingMenuController::OnMultiplayerVoteRefused(int result) {
    DebugUtils::LogError("VotingMenuController: the host's result ", result, " names no ",
                         _attachedTo.get() && _attachedTo->isMapPoll() ? "map" : "mode", " this game knows");
    ShowUnknownMapError();
}

void VotingMenuController::ShowUnknownMapError() {
    // A refused result and a timed-out wait both end here; the flag lets only the first one
    // through until OnMenuShown clears it.
    if (_errorShown) return;
    _errorShown = true;
    _resultHeldAt = -1;
    MenuManager* manager = _menuManager.get();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    // The dialog's callback may run after this controller is gone, so it holds a Ref and tests it
    // instead of capturing this.
    const Engine::Ref<VotingMenuController> self(this);
    // This peer cannot follow the host into the next match: it leaves the session rather than wait on its own.
    Multiplayer::Disconnect();
    FinishPoll();
    if (!dialog) {
        TakeTheWayOut();
        return;
    }
    dialog->ShowDialog(UnknownMapKey, DialogController::DialogType::Ok, [self] {
        if (VotingMenuController* controller = self.get()) controller->TakeTheWayOut();
    });
}

// ---- Per frame ----

bool VotingMenuController::IsCurrentMenu() const {
    const MenuManager* manager = _menuManager.get();
    // Without the middle test, a manager that has neither a voting menu nor a current menu would
    // compare null with null and count as current.
    return manager && manager->votingMenu.get() && manager->currentMenu() == manager->votingMenu.get();
}

void VotingMenuController::Update() {
    // The wait is measured in real time, so a paused or slowed game clock does not stretch it. A
    // result taken at 100 s raises the error in the first frame after 100 + NextMatchTimeout, if
    // this menu is still current.
    if (_resultHeldAt >= 0) {
        if (!IsCurrentMenu()) _resultHeldAt = -1;  // the next match's loading screen took over
        else if (Engine::Time::realtimeSinceStartup() - _resultHeldAt > NextMatchTimeout) ShowUnknownMapError();
    }
    if (Networked()) UpdateStatusAndPlayers();
}

void VotingMenuController::UpdateStatusAndPlayers() {
    Engine::RoomClient& client = Engine::RoomService::client();
    const auto room = client.InRoom() ? client.currentRoom() : std::nullopt;
    // Outside a room the session counts as private: the invite button shows and the status line is
    // hidden.
    const bool isPublic = room && room->isVisible;
    if (MenuElement* invite = _inviteButton.get()) ShowObject(invite, !isPublic);
    Engine::GuiText* status = _status.get();
    if (status) ShowObject(status, isPublic);
    const MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance();
    if (status && isPublic && voting && voting->isActiveAndEnabled()) {
        // The order decides the text: a player alone in the session reads that others are awaited
        // even after voting, then a cast vote or a closed poll blanks the line, and only an open
        // choice shows the prompt.
        if (Multiplayer::players().size() <= 1) status->Text(Language::Get("UI_WAITING_FOR_PLAYERS"));
        else if (voting->myVoteCasted() || !voting->pollIsOpen()) status->Text("");
        else status->Text(Language::Get(voting->isMapPoll() ? "UI_MULTIPLAYER_VOTE_MAP" : "UI_MULTIPLAYER_VOTE_MODE"));
    } else if (status) {
        ShowObject(status, false);
    }
    const GameSession* session = GameSession::instance();
    for (int index = 0; index < NumPlayerRows; ++index) {
        const auto player = Multiplayer::GetPlayerFromIndex(index);
        Engine::GuiText* name = At(_playerNames, index);
        Engine::MeshRenderer* avatar = At(playerAvatars, index);
        // A row without a player is cleared each frame, so someone who leaves disappears from it
        // without an event.
        if (!player) {
            if (name) name->Text("");
            ShowObject(avatar, false);
            continue;
        }
        ShowObject(avatar, true);
        // Names come from peers, so they pass through NameSanitizer before they are shown; a
        // player still connecting gets a fixed text.
        if (name)
            name->Text(player->state == MultiplayerPlayer::ConnectionState::Connecting
                           ? std::string("Connecting..")
                           : NameSanitizer::Sanitize(player->name));
        Engine::Material* material = avatar ? avatar->material() : nullptr;
        if (!material) continue;
        // Session players carry no profile picture here: every avatar shows the player's colours.
        material->mainTexture(_defaultAvatarTexture.get());
        if (const Engine::Shader* shader = _defaultAvatarShader.get()) material->shaderName = shader->name();
        if (session) {
            const PlayerColours colours = session->GetMultiplayerColours(player);
            material->SetColor("_Color", colours.primaryColour);
            material->SetColor("_SecondaryColor", colours.secondaryColour);
            material->SetColor("_IllumColor", colours.illuminationColour);
        }
    }
}

// ---- Leaving ----

void VotingMenuController::DisconnectPressed() {
    MenuManager* manager = _menuManager.get();
    DialogController* dialog = manager ? manager->dialogController.get() : nullptr;
    if (!dialog) return;
    const Engine::Ref<VotingMenuController> self(this);
    dialog->ShowDialog("UI_MULTIPLAYER_ASK_DISCONNECT", DialogController::DialogType::OkBack, [self] {
        // Disconnecting does not depend on the controller, so it happens even if the screen is
        // gone when the player confirms. FinishPoll comes before the way out, so the votes are
        // cleared before another menu shows.
        Multiplayer::Disconnect();
        if (VotingMenuController* controller = self.get()) {
            controller->FinishPoll();
            controller->TakeTheWayOut();
        }
    });
}

void VotingMenuController::TakeTheWayOut() {
    MenuManager* manager = _menuManager.get();
    if (!manager) return;
    // During a game the way out is the title screen; the method returns here even when no
    // GameStarter is found, so the online menu is not opened over a running game.
    if (GameController::hasInstance()) {
        if (GameStarter* starter = manager->GetComponentInChildren<GameStarter>(true)) starter->LoadTitleScreen(false);
        return;
    }
    // In the front end the player goes back to the multiplayer controller's online menu, whichever screen led here.
    const MultiplayMenuController* multiplayer = manager->multiplayerMenuController.get();
    Menu* online = multiplayer ? multiplayer->MultiMenu() : nullptr;
    if (!online) {
        DebugUtils::LogError("VotingMenuController: no online menu to go back to");
        manager->Hide();
        return;
    }
    manager->Show(online, {MenuManager::MenuChangeOption::DoNotRecordHistory});
}

void VotingMenuController::OnMultiplayerDisconnected(Multiplayer::Error error) {
    // A disconnect without an error is left to the code that asked for it, as DisconnectPressed
    // and ShowUnknownMapError call TakeTheWayOut themselves.
    if (error == Multiplayer::Error::NoError) return;
    TakeTheWayOut();
}

void VotingMenuController::OnMultiplayerPlayerLeft(std::shared_ptr<MultiplayerPlayer> player) {
    if (!_playerToSelectedMap || !player) return;
    _playerToSelectedMap->erase(player->playerIndex);
    RefreshTicks();
}

// The ticks go first, while their map still exists. Resetting both optionals then makes
// MapSelectedBy, ResetTicks and RefreshTicks return at once until OnMenuShown fills them again,
// and the voting system is put back to a mode poll.
void VotingMenuController::FinishPoll() {
    DestroyTicks();
    _playerToSelectedMap.reset();
    _playerToTickObject.reset();
    _resultHeldAt = -1;
    if (MultiplayerVotingSystem* voting = MultiplayerVotingSystem::instance()) {
        voting->isMapPoll(false);
        DetachVotes(*voting);
    }
}
