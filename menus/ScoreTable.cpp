// The plain score table: three columns of the sorted scores with colour tags.
#include "menus/ScoreTable.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/gui/GuiText.h"
#include "game/NameSanitizer.h"
#include "game/PlayerScore.h"
#include "game/ScoreController.h"
#include "player/PlayerInfo.h"

// Shows all scores as three parallel text columns. Start() attaches to the score controller and
// hides the table; Show() attaches again if needed, rebuilds the texts and activates the object.
// While it is active, each frag change rebuilds the columns through OnScoreChange(). Detach()
// removes the listener from the controller it was added to.
const Engine::TypeInfo& ScoreTable::Type() {
    static const auto info = Engine::TypeInfo::Define<ScoreTable, Engine::Behaviour>("ScoreTable")
                                 .Field("_playerNames", &ScoreTable::_playerNames)
                                 .Field("_playerKills", &ScoreTable::_playerKills)
                                 .Field("_playerDeaths", &ScoreTable::_playerDeaths)
                                 .Field("_headingColor", &ScoreTable::_headingColor)
                                 .Field("_localPlayerColor", &ScoreTable::_localPlayerColor)
                                 .Field("_otherPlayerColor", &ScoreTable::_otherPlayerColor)
                                 .Message("Show", &ScoreTable::Show)
                                 .Message("Hide", &ScoreTable::Hide);
    return info;
}

void ScoreTable::Start() {
    Attach();
    Hide();
}

void ScoreTable::OnDestroy() { Detach(); }

void ScoreTable::Attach() {
    ScoreController* scores = ScoreController::instance();
    // Already attached to this controller, or there is none and none was attached. Going on would
    // add the listener a second time.
    if (scores == _listeningTo.get()) return;
    // Done before the null test, so a listener on an earlier controller is removed even when there
    // is no new one.
    Detach();
    if (!scores) return;
    scores->onFragScoreChange += {this, &ScoreTable::OnScoreChange};
    _listeningTo = scores;
}

void ScoreTable::Detach() {
    if (ScoreController* scores = _listeningTo.get()) scores->onFragScoreChange -= {this, &ScoreTable::OnScoreChange};
    _listeningTo = nullptr;
}

void ScoreTable::Show() {
    // The controller may have been replaced, or have appeared, since Start().
    Attach();
    // Filled before activation, since changes were ignored while the table was hidden.
    UpdateTexts();
    sceneObject()->SetActive(true);
}

void ScoreTable::Hide() { sceneObject()->SetActive(false); }

void ScoreTable::OnScoreChange() {
    if (sceneObject()->activeInHierarchy()) UpdateTexts();
}

// The columns line up only because every score adds exactly one line to each. A score with 7 frags
// and 2 deaths adds "7[br]" to kills and "2[br]" to deaths, each after its colour tag; without
// player info the name line is empty but still there. With no score controller only the headings
// remain.
void ScoreTable::UpdateTexts() {
    const std::string heading = ScoreController::ColourTag(_headingColor);
    std::string names = heading + "Name[br]";
    std::string kills = heading + "Kills[br]";
    std::string deaths = heading + "Deaths[br]";
    if (const ScoreController* controller = ScoreController::instance())
        for (const auto& score : controller->GetSortedScores()) {
            const PlayerInfo* player = score->playerInfo.get();
            const bool local = player && player->isLocal && player->localPlayerIndex == _playerIndex;
            const std::string tag = ScoreController::ColourTag(local ? _localPlayerColor : _otherPlayerColor);
            // A name between two colour tags must not bring tags or breaks of its own.
            names += tag + (player ? NameSanitizer::Sanitize(player->name()) : std::string()) + "[br]";
            kills += tag + std::to_string(score->frags) + "[br]";
            deaths += tag + std::to_string(score->deaths) + "[br]";
        }
    if (Engine::GuiText* text = _playerNames.get()) text->Text(names);
    if (Engine::GuiText* text = _playerKills.get()) text->Text(kills);
    if (Engine::GuiText* text = _playerDeaths.get()) text->Text(deaths);
}
