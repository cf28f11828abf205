// The score menu's rows: names, frags, deaths, colours, avatars and the mutant's mark.
#include "menus/ScoreMenuController.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiSprite.h"
#include "engine/gui/GuiText.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Renderer.h"
#include "engine/rendering/Shader.h"
#include "engine/rendering/Texture.h"
#include "framework/DebugUtils.h"
#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/LevelMetadata.h"
#include "game/NameSanitizer.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "menus/MenuManager.h"
#include "multiplayer/BotInfo.h"
#include "multiplayer/MultiplayerPlayer.h"
#include "player/Player.h"
#include "player/PlayerColours.h"
#include "player/PlayerInfo.h"
#include "player/PlayerManager.h"

using S = ScoreMenuController;

// Fills the score menu from the sorted scores and keeps it up to date while it is shown.
// OnMenuShown() attaches a listener to the current score controller and draws once; each frag
// change then leads through OnScoreChange() to another UpdateTexts(), until hiding or destruction
// detaches the listener. UpdateTexts() keeps no row state between calls: it sets the map name,
// fills a row per score up to the limit, and blanks the rest. Unset texts and avatars are passed
// over, so a partly wired menu still shows what it has.
const Engine::TypeInfo& ScoreMenuController::Type() {
    static const auto info = Engine::TypeInfo::Define<S, Engine::Behaviour>("ScoreMenuController")
                                 .Field("_playerNames", &S::_playerNames)
                                 .Field("_fragsText", &S::_fragsText)
                                 .Field("_deathsText", &S::_deathsText)
                                 .Field("_mapName", &S::_mapName)
                                 .Field("_playerAvatars", &S::_playerAvatars)
                                 .Field("_mutantAvatar", &S::_mutantAvatar)
                                 .Field("_menuManager", &S::_menuManager)
                                 .Field("_mutantPlayer", &S::_mutantPlayer)
                                 .Field("_selectedPlayer", &S::_selectedPlayer)
                                 .Field("_otherPlayers", &S::_otherPlayers)
                                 .Field("_defaultAvatarTexture", &S::_defaultAvatarTexture)
                                 .Field("_customAvatarShader", &S::_customAvatarShader)
                                 .Field("_defaultAvatarShader", &S::_defaultAvatarShader)
                                 .Message("OnMenuShown", &S::OnMenuShown)
                                 .Message("OnMenuHidden", &S::OnMenuHidden);
    return info;
}

namespace {

// Gives null for an index outside the list as well as for an empty reference. With two names
// wired, row 3 yields null and the null-tolerant helpers below skip it.
template <class T>
T* At(const std::vector<Engine::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

void SetText(Engine::GuiText* text, const std::string& value) {
    if (text) text->Text(value);
}

void SetColour(Engine::GuiText* text, const Engine::Color& colour) {
    if (text) text->SetColor(colour);
}

// The default avatar painted in a player's three colours.
void PaintDefault(Engine::Material& material, Engine::Texture* texture, const Engine::Shader* shader,
                  const PlayerColours& colours) {
    material.mainTexture(texture);
    // With no shader set, the material keeps the one it has and only the texture and colours
    // change.
    if (shader) material.shaderName = shader->name();
    material.SetColor("_Color", colours.primaryColour);
    material.SetColor("_SecondaryColor", colours.secondaryColour);
    material.SetColor("_IllumColor", colours.illuminationColour);
}

}  // namespace

// The rows are filled even without a score controller; they then come out blank.
void ScoreMenuController::OnMenuShown() {
    if (ScoreController* scores = ScoreController::instance()) {
        // A second showing without a hiding between keeps one listener.
        Detach();
        scores->onFragScoreChange += {this, &S::OnScoreChange};
        _listeningTo = scores;
    }
    UpdateTexts();
}

// Changes made while hidden are not followed; the next showing rebuilds every row.
void ScoreMenuController::OnMenuHidden() { Detach(); }

void ScoreMenuController::OnDestroy() { Detach(); }

// Can be called repeatedly: after the first call the reference is empty and nothing happens. If
// the score controller has gone, there is no list left to remove the listener from and only the
// reference is reset.
void ScoreMenuController::Detach() {
    if (ScoreController* scores = _listeningTo.get()) scores->onFragScoreChange -= {this, &S::OnScoreChange};
    _listeningTo = nullptr;
}

bool ScoreMenuController::isListening() const {
    const ScoreController* scores = _listeningTo.get();
    // The cast is needed because the listener was registered with a non-const pointer; here it
    // serves only for comparison.
    return scores && scores->onFragScoreChange.Contains({const_cast<S*>(this), &S::OnScoreChange});
}

void ScoreMenuController::OnScoreChange() {
    // A menu that is inactive, itself or through a parent, skips the work; OnMenuShown() catches
    // up later.
    if (sceneObject()->activeInHierarchy()) UpdateTexts();
}

int ScoreMenuController::ManagerPlayerIndex() const {
    const MenuManager* manager = _menuManager.get();
    // Without a manager the menu counts as player 0's, so that player's row is the highlighted
    // one.
    return manager ? manager->playerIndex() : 0;
}

// Can run at any time, also with no level data, scores or match. Every row gets its texts, and its
// avatar's visibility, set anew, because the order may have changed since the last call and a row
// may now belong to someone else.
void ScoreMenuController::UpdateTexts() {
    std::string mapName;
    // Only multiplayer level details carry the name wanted here. With any other kind, or none, the
    // string stays empty and clears a name left from before.
    if (const LevelMetadata* metadata = LevelMetadata::instance())
        if (const auto map = std::dynamic_pointer_cast<LevelMetadata::MultiplayerLevelDetails>(
                metadata->currentLevelDetails()))
            mapName = map->displayName();
    SetText(_mapName.get(), mapName);

    const ScoreController* controller = ScoreController::instance();
    const std::vector<std::shared_ptr<PlayerScore>> scores =
        controller ? controller->GetSortedScores() : std::vector<std::shared_ptr<PlayerScore>>{};
    Engine::GuiSprite* mutantAvatar = _mutantAvatar.get();
    Engine::Renderer* mutantRenderer = mutantAvatar ? mutantAvatar->renderer() : nullptr;
    // Hidden first and turned on again only by a mutant row. Otherwise the mark would stay behind
    // when the mutant changes, falls below the last row, or the match ends.
    if (mutantRenderer) mutantRenderer->enabled(false);

    const GameController* match = GameController::instance();
    const bool playing = match && match->state() == GameController::State::Playing;
    const bool mutantMatch = GameSession::isMutant();
    const GameSession* session = GameSession::instance();
    const bool networked = session && session->connectivity != GameSession::Connectivity::Offline;
    const int ownIndex = ManagerPlayerIndex();
    // With six scores the first four are shown; with two, rows 0 and 1 are filled and the loop at
    // the end blanks rows 2 and 3.
    const int rows = std::min(NumRows, static_cast<int>(scores.size()));

    for (int r = 0; r < rows; ++r) {
        const PlayerScore& score = *scores[static_cast<std::size_t>(r)];
        const PlayerInfo* player = score.playerInfo.get();
        Engine::GuiText* name = At(_playerNames, r);
        Engine::GuiText* frags = At(_fragsText, r);
        Engine::GuiText* deaths = At(_deathsText, r);
        Engine::MeshRenderer* avatar = At(_playerAvatars, r);
        const Player* spawned = player ? player->player.get() : nullptr;
        // The mark needs a match in play and a spawned player. In any other state of the match,
        // the same player gets an ordinary row.
        const bool mutantRow = playing && mutantMatch && spawned && spawned->isMutant();

        // Names come from peers and players: shown without markup and capped.
        SetText(name, player ? NameSanitizer::Sanitize(player->name()) : std::string());
        SetText(frags, std::to_string(score.frags));
        SetText(deaths, std::to_string(score.deaths));
        const bool own = player && player->isLocal && player->localPlayerIndex == ownIndex;
        // Being the mutant outranks being one's own: a player who is the mutant sees that row in
        // the mutant colour, not the highlight.
        const Engine::Color colour = mutantRow ? _mutantPlayer : own ? _selectedPlayer : _otherPlayers;
        for (Engine::GuiText* cell : {name, frags, deaths}) SetColour(cell, colour);

        if (mutantRow) {
            // The mutant avatar takes the place of the row's own, so that one is switched off and
            // lends only its position.
            if (avatar) avatar->enabled(false);
            if (mutantRenderer) mutantRenderer->enabled(true);
            if (mutantAvatar && avatar) mutantAvatar->transform()->position(avatar->transform()->position());
            continue;
        }
        if (!avatar) continue;
        // An earlier update may have switched it off, for a mutant or an empty row.
        avatar->enabled(true);
        Engine::Material* material = avatar->material();
        // Without a material or player info there is nothing to paint from, and the avatar keeps
        // its last look.
        if (!material || !player) continue;
        // True only when a session exists, which is why session can be used below without another
        // test.
        if (networked) {
            // Session players carry no profile picture here: every avatar shows the player's colours.
            if (player->multiplayerPlayer)
                PaintDefault(*material, _defaultAvatarTexture.get(), _defaultAvatarShader.get(),
                             session->GetMultiplayerColours(player->multiplayerPlayer));
            continue;
        }
        // A bot wears its own profile's colours; a local player the profile at its local number, when there is one.
        const BotInfo* profile = player->botInfo.get();
        const PlayerManager* players = PlayerManager::instance();
        const int index = player->localPlayerIndex;
        // The bot's own profile comes first. Otherwise the local number is checked against the
        // list before use: with three profiles, number 2 takes the last, while 3 or -1 takes none
        // and ends in the warning.
        if (!profile && players && index >= 0 && index < static_cast<int>(players->botInfo().size()))
            profile = players->botInfo()[static_cast<std::size_t>(index)].get();
        if (!profile) {
            DebugUtils::LogWarning("ScoreMenuController: no bot profile ", index, " for the avatar of row ", r);
            continue;
        }
        PaintDefault(*material, _defaultAvatarTexture.get(), _defaultAvatarShader.get(), profile->colours);
    }
    // Continues where the filled rows stopped, so players who have left do not linger on the menu.
    for (int r = rows; r < NumRows; ++r) {
        SetText(At(_playerNames, r), "");
        SetText(At(_fragsText, r), "");
        SetText(At(_deathsText, r), "");
        if (Engine::MeshRenderer* avatar = At(_playerAvatars, r)) avatar->enabled(false);
    }
}
